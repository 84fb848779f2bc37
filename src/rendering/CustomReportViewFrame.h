// TFrameCustomReportView: the panel that the settlement report window embeds to show
// a rendered report page by page, with page navigation, four zoom buttons (whole
// page, page width, 100 %, chosen percentage) and an optional export button. The
// controls keep the names the window and its tests address them by (btnFirst,
// cbProsent, ppViewer, ...). The zoom buttons behave as one group in which at most
// one is down and all may be up.
#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QToolButton;

namespace sirko {

class TRapportViser;

class TFrameCustomReportView : public QWidget {
    Q_OBJECT
public:
    explicit TFrameCustomReportView(QWidget* owner = nullptr);

    bool VisEksport() const { return visEksport_; }
    void SettVisEksport(bool flagg);

    void FoersteSide();
    void ForrigeSide();
    void NesteSide();
    void SisteSide();
    void OppdaterSidenummer();
    void BrukProsent();

    TRapportViser* ppViewer;
    QToolButton *btnFirst, *btnPrior, *btnNext, *btnLast;
    QLabel* pnlPageNumber;
    QToolButton *btnWholePage, *btnPageWidth, *btn100Percent, *SpeedButton1;
    QComboBox* cbProsent;
    QToolButton* btnExport;

    // The export dialog is modal; it is opened here so callers and tests share one path.
    void btnExportClick();

private:
    void ZoomKnapp(QToolButton* knapp);

    bool visEksport_ = false;
};

} // namespace sirko
