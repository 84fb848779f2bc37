// TfrmFinansOppgjoerRapport: the settlement report window. The staff pick a report
// (when several are offered), a period kind (day, week, month, from-to) and the
// dates, press "&Vis" to see the report in the embedded view frame, print it on the
// station's printer or export it through the frame's export dialog. The window also
// performs report requests (UtfoerRapportForespoersel), the way the nightly job has
// the posting report written, without being shown.
//
// The work is the report runner's (TRapportKjoerer): the window owns one, with its
// definition store, figures module and report object, and adds the controls.
#pragma once

#include "RapportKjoerer.h"

#include <QMessageBox>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabBar;
class QToolButton;

namespace sirko {

class TFrameCustomReportView;

class TfrmFinansOppgjoerRapport : public QWidget {
    Q_OBJECT
public:
    explicit TfrmFinansOppgjoerRapport(TMiljoe miljoe, QWidget* eier = nullptr);
    ~TfrmFinansOppgjoerRapport() override;

    // Reads and performs a request line (raises for a malformed one, for an undefined
    // report and for output errors); returns the file written, empty when printed.
    std::string UtfoerRapportForespoersel(const std::string& linje);
    void VisRapporter(const std::vector<std::string>& navn);
    // Runs the selected report for a period kind (0: the kind chosen in rgPeriode);
    // unless ikkeVis, shows it in the view frame. Raises ERapportIkkeDefinert.
    void KjoerRapport(TPeriodeType periodeType, bool ikkeVis);
    int ValgtRapportIndeks() const;
    std::string RapportNavn(int indeks) const;
    // Refills the settlement choice for the days fra to til and selects znr when found.
    void FyllZnrListe(int znr, TDateTime til, TDateTime fra);

    void btnVisClick();
    void btnUtskriftClick();
    void rgPeriodeClick();
    void dtpDato1CloseUp();

    TRapportKjoerer& Kjoerer() { return *kjoerer_; }
    // The kind of the checked button; the report's own when none is checked.
    TPeriodeType ValgtPeriodeType() const;
    TDateTime Dato1() const;
    TDateTime Dato2() const;
    void SettDatoer(TDateTime d1, TDateTime d2);

    QLabel* Label1;
    QLabel* lblRapport;
    QComboBox* cmbRapportListe;
    QLabel* lblZNr;
    QComboBox* cmbZNR;
    QGroupBox* rgPeriode;
    QButtonGroup* rgPeriodeKnapper;
    QDateEdit* dtpDato1;
    QDateEdit* dtpDato2;
    QPushButton* btnVis;
    QToolButton* btnUtskrift;
    QTabBar* TabControl1;
    TFrameCustomReportView* frame;

    // Where information and error boxes go; tests replace it to read the texts.
    using TMeldingsvisning = std::function<void(QMessageBox::Icon, const QString&)>;
    static TMeldingsvisning& Meldingsvisning();

private:
    void Melding(QMessageBox::Icon ikon, const QString& tekst);
    void ToemViser();

    TMiljoe miljoe_;
    std::unique_ptr<TRapportKjoerer> kjoerer_;
    std::vector<std::string> rapportNavnListe_;
    TDateTime forrigeFraDato_ = 0, forrigeTilDato_ = 0;
};

} // namespace sirko
