// The report viewer: shows the pages of a report one at a time, at a zoom chosen as
// whole page, page width, 100 % or a percentage. Pages are drawn by the same code as
// PDF and printer output (RapportSider), as an image at the zoom's resolution; only
// the shown page is kept as an image, so a long report costs one page of memory.
#pragma once

#include "RapportSider.h"

#include <QScrollArea>

#include <memory>

class QLabel;

namespace sirko {

class TRapportKomponent;

enum class TZoomInnstilling { HeleSiden, SideBredde, Prosent100, Prosent };

class TRapportViser : public QScrollArea {
    Q_OBJECT
public:
    explicit TRapportViser(QWidget* parent = nullptr);

    // The report shown; the viewer does not own it.
    void SettRapport(TRapportKomponent* rapport);
    TRapportKomponent* Rapport() const { return rapport_; }
    bool HarRapport() const { return rapport_ != nullptr; }
    // Renders the report's current data and shows the first page.
    void Oppfrisk();
    void VisDokument(std::shared_ptr<const TRapportDokument> dok);
    // Drops the rendered pages (the report stays set).
    void Toem();
    const TRapportDokument* Dokument() const { return dok_.get(); }

    int SideAntall() const;
    int GjeldendeSide() const { return side_ + 1; } // 1-based; 1 when empty
    void FoersteSide();
    void ForrigeSide();
    void NesteSide();
    void SisteSide();
    void GaaTilSide(int side); // 1-based, clamped

    TZoomInnstilling ZoomInnstilling() const { return zoom_; }
    void SettZoomInnstilling(TZoomInnstilling zoom);
    int ZoomProsent() const { return prosent_; }
    void SettZoomProsent(int prosent);
    // Pixels per millimetre at the current zoom and viewport size.
    double Skala() const;

signals:
    void SideEndret(int side);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Tegn();

    TRapportKomponent* rapport_ = nullptr;
    std::shared_ptr<const TRapportDokument> dok_;
    QLabel* flate_;
    int side_ = 0;
    TZoomInnstilling zoom_ = TZoomInnstilling::SideBredde;
    int prosent_ = 100;
};

} // namespace sirko
