// The settlement report window: controls, period rules, show, print and requests.
#include "FinansOppgjoerRapportFrm.h"

#include "rendering/CustomReportViewFrame.h"
#include "rendering/RapportViser.h"
#include "rendering/Skriver.h"
#include "services/Loggdm.h"
#include "services/ParametereDM.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace sirko {

namespace {

// The posting settlements of a date range, for the settlement choice.
inline constexpr const char* kSqlKonteringsoppgjoer =
    "select * from konteringsoppgjoer where oppgjoerfordato>=:fradato and "
    "oppgjoerfordato<:tildato";

// Day number 0 of TDateTime in the two conversions below; whole days are counted from this date.
const QDate kNullDag(1899, 12, 30);

QDate TilQDate(TDateTime d) {
    // floor drops the time of day, also for negative values. Example: 2.75 gives kNullDag plus 2
    // days, while -0.5 gives the day before kNullDag.
    return kNullDag.addDays(static_cast<qint64>(std::floor(d)));
}

TDateTime FraQDate(const QDate& d) {
    // Gives whole days with no time part, so FraQDate(TilQDate(d)) keeps the date of d.
    return static_cast<TDateTime>(kNullDag.daysTo(d));
}

QString Q(const std::string& tekst) {
    return QString::fromStdString(tekst);
}

QDateEdit* LagDatoFelt(QWidget* eier, const char* navn) {
    auto* felt = new QDateEdit(eier);
    // The object name lets callers and tests find each field.
    felt->setObjectName(QString::fromLatin1(navn));
    felt->setCalendarPopup(true); // the calendar shows week numbers
    felt->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    felt->calendarWidget()->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    return felt;
}

} // namespace

TfrmFinansOppgjoerRapport::TMeldingsvisning& TfrmFinansOppgjoerRapport::Meldingsvisning() {
    // A function-local static shared by every window. While it is empty, Melding opens a real
    // modal box.
    static TMeldingsvisning visning;
    return visning;
}

TfrmFinansOppgjoerRapport::TfrmFinansOppgjoerRapport(TMiljoe miljoe, QWidget* eier)
    : QWidget(eier), miljoe_(std::move(miljoe)) {
    setObjectName(QStringLiteral("frmFinansOppgjoerRapport"));
    setWindowTitle(QStringLiteral("frmFinansOppgjoerRapport"));
    resize(1042, 450);

    Label1 = new QLabel(QStringLiteral("Månedsoppgjør"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont tittelFont(QStringLiteral("Arial"));
    tittelFont.setPixelSize(21); // 16 points at 96 pixels per inch
    tittelFont.setBold(true);
    Label1->setFont(tittelFont);

    lblRapport = new QLabel(QStringLiteral("Velg Rapport"), this);
    lblRapport->setObjectName(QStringLiteral("lblRapport"));
    cmbRapportListe = new QComboBox(this);
    cmbRapportListe->setObjectName(QStringLiteral("cmbRapportListe"));
    lblRapport->setBuddy(cmbRapportListe);
    lblZNr = new QLabel(QStringLiteral("ZNr"), this);
    lblZNr->setObjectName(QStringLiteral("lblZNr"));
    cmbZNR = new QComboBox(this);
    cmbZNR->setObjectName(QStringLiteral("cmbZNR"));

    rgPeriode = new QGroupBox(QStringLiteral(" Periode "), this);
    rgPeriode->setObjectName(QStringLiteral("rgPeriode"));
    rgPeriodeKnapper = new QButtonGroup(this);
    auto* periodeRad = new QHBoxLayout(rgPeriode);
    // Each button's id is the period kind it chooses.
    int id = static_cast<int>(TPeriodeType::Dag);
    // The ids run on from Dag in the order Dag, Uke, Måned, Fra - Til. The cast in
    // ValgtPeriodeType relies on TPeriodeType listing its kinds after Dag in this same order.
    for (const char* tekst : {"Dag", "Uke", "Måned", "Fra - Til"}) {
        auto* knapp = new QRadioButton(QString::fromUtf8(tekst), rgPeriode);
        rgPeriodeKnapper->addButton(knapp, id++);
        periodeRad->addWidget(knapp);
    }

    dtpDato1 = LagDatoFelt(this, "dtpDato1");
    dtpDato2 = LagDatoFelt(this, "dtpDato2");
    btnVis = new QPushButton(QStringLiteral("&Vis"), this);
    btnVis->setObjectName(QStringLiteral("btnVis"));
    btnUtskrift = new QToolButton(this);
    btnUtskrift->setObjectName(QStringLiteral("btnUtskrift"));
    btnUtskrift->setToolTip(QStringLiteral("Utskrift"));
    btnUtskrift->setText(QStringLiteral("Utskrift"));

    // The command bar: title at the left, the choices right-aligned in the order
    // report, settlement, period, dates, show, print.
    auto* linje = new QHBoxLayout;
    linje->addWidget(Label1);
    linje->addStretch(1);
    for (QWidget* w :
         std::initializer_list<QWidget*>{lblRapport, cmbRapportListe, lblZNr, cmbZNR, rgPeriode,
                                         dtpDato1, dtpDato2, btnVis, btnUtskrift})
        linje->addWidget(w);

    TabControl1 = new QTabBar(this);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    frame = new TFrameCustomReportView(this);
    auto* hoved = new QVBoxLayout(this);
    hoved->addLayout(linje);
    hoved->addWidget(TabControl1);
    hoved->addWidget(frame, 1);

    // The runner is made before the viewer gets its report, because the viewer keeps a raw pointer
    // to the runner's report object.
    kjoerer_ = std::make_unique<TRapportKjoerer>(miljoe_);
    frame->ppViewer->SettRapport(&kjoerer_->Rapport());
    TZRBParams* p = miljoe_.Parametere;
    // Export shows only when the parameter exists and is true; without parameters it stays hidden.
    frame->SettVisEksport(p && p->ParamExists("FLGVISRAPPORTEKSPORT") &&
                          p->ReadBoolean("FLGVISRAPPORTEKSPORT"));
    const QDate idag = TilQDate(Date());
    dtpDato1->setDate(idag);
    dtpDato2->setDate(idag);
    // The settlement choice stays hidden until VisRapporter selects the one report that uses it.
    lblZNr->hide();
    cmbZNR->hide();

    connect(btnVis, &QPushButton::clicked, this, [this] { btnVisClick(); });
    connect(btnUtskrift, &QToolButton::clicked, this, [this] { btnUtskriftClick(); });
    // Every click on a period button clears the viewer and sets whether the second date is shown.
    connect(rgPeriodeKnapper, &QButtonGroup::idClicked, this, [this](int) { rgPeriodeClick(); });
    // dateChanged fires on each edit, not only when the calendar closes, and both date fields go
    // through the same handler.
    connect(dtpDato1, &QDateEdit::dateChanged, this, [this](QDate) { dtpDato1CloseUp(); });
    connect(dtpDato2, &QDateEdit::dateChanged, this, [this](QDate) { dtpDato1CloseUp(); });
    // No button is checked yet, so ValgtPeriodeType gives Rapportens and the second date starts
    // hidden.
    rgPeriodeClick();
}

TfrmFinansOppgjoerRapport::~TfrmFinansOppgjoerRapport() {
    // The members, kjoerer_ among them, are destroyed before QWidget deletes the child frame.
    // Clearing the pointer first keeps the viewer from holding a destroyed report.
    frame->ppViewer->SettRapport(nullptr);
}

TPeriodeType TfrmFinansOppgjoerRapport::ValgtPeriodeType() const {
    const int id = rgPeriodeKnapper->checkedId();
    // checkedId is -1 when no button is checked, for example right after VisRapporter clears them
    // all.
    return id < 0 ? TPeriodeType::Rapportens : static_cast<TPeriodeType>(id);
}

TDateTime TfrmFinansOppgjoerRapport::Dato1() const {
    return FraQDate(dtpDato1->date());
}

TDateTime TfrmFinansOppgjoerRapport::Dato2() const {
    // An invalid second date reads as day 0.
    return dtpDato2->date().isValid() ? FraQDate(dtpDato2->date()) : 0;
}

void TfrmFinansOppgjoerRapport::SettDatoer(TDateTime d1, TDateTime d2) {
    dtpDato1->setDate(TilQDate(d1));
    dtpDato2->setDate(TilQDate(d2));
}

void TfrmFinansOppgjoerRapport::Melding(QMessageBox::Icon ikon, const QString& tekst) {
    // Tests install a Meldingsvisning so that no modal box blocks them.
    if (Meldingsvisning()) {
        Meldingsvisning()(ikon, tekst);
        return;
    }
    QMessageBox boks(ikon, windowTitle(), tekst, QMessageBox::Ok, this);
    boks.exec();
}

void TfrmFinansOppgjoerRapport::ToemViser() {
    frame->ppViewer->Toem();
}

std::string TfrmFinansOppgjoerRapport::UtfoerRapportForespoersel(const std::string& linje) {
    const TRapportForespoersel f = LesRapportForespoersel(linje);
    // The requested report becomes the only one listed, so ValgtRapportIndeks gives 0. The runner
    // then writes or prints it and returns the file name.
    VisRapporter({f.RapportNavn});
    return kjoerer_->Utfoer(f);
}

void TfrmFinansOppgjoerRapport::VisRapporter(const std::vector<std::string>& navn) {
    // Tabs and the report list are rebuilt from nothing on every call.
    while (TabControl1->count() > 0)
        TabControl1->removeTab(0);
    cmbRapportListe->clear();
    rapportNavnListe_ = navn;
    for (const auto& n : navn)
        cmbRapportListe->addItem(Q(n));
    cmbRapportListe->setCurrentIndex(navn.empty() ? -1 : 0);
    // With exactly one report, the list and its label are hidden and ValgtRapportIndeks ignores
    // the combo box.
    const bool velg = navn.size() != 1;
    cmbRapportListe->setVisible(velg);
    lblRapport->setVisible(velg);

    rgPeriode->hide();
    // An exclusive group cannot show no checked button. Turning exclusivity off for a moment lets
    // every button be unchecked.
    rgPeriodeKnapper->setExclusive(false);
    for (auto* knapp : rgPeriodeKnapper->buttons())
        knapp->setChecked(false);
    rgPeriodeKnapper->setExclusive(true);

    if (!navn.empty()) {
        if (const TRapport* r =
                kjoerer_->Definisjoner().FinnRapport(RapportNavn(ValgtRapportIndeks()))) {
            // The report's Periode is used as a button id. A kind without a button leaves all
            // buttons unchecked.
            if (auto* knapp = rgPeriodeKnapper->button(r->Periode)) knapp->setChecked(true);
            rgPeriode->setVisible(r->KanOverstyrePeriode);
            // Only the report with exactly this name offers the settlement-number choice.
            const bool znr = r->Navn == "Dazirazuzsrapport";
            lblZNr->setVisible(znr);
            cmbZNR->setVisible(znr);
            if (navn.size() == 1) Label1->setText(Q(r->Beskrivelse));
        }
    }
    // Brings the second date's visibility and the settlement list in line with the new report's
    // period.
    rgPeriodeClick();
    dtpDato1CloseUp();
}

int TfrmFinansOppgjoerRapport::ValgtRapportIndeks() const {
    return rapportNavnListe_.size() == 1 ? 0 : cmbRapportListe->currentIndex();
}

std::string TfrmFinansOppgjoerRapport::RapportNavn(int indeks) const {
    if (indeks < 0 || indeks >= static_cast<int>(rapportNavnListe_.size())) return {};
    return rapportNavnListe_[static_cast<size_t>(indeks)];
}

void TfrmFinansOppgjoerRapport::KjoerRapport(TPeriodeType periodeType, bool ikkeVis) {
    ToemViser();
    // When no button is checked, the kind stays Rapportens for the runner.
    if (periodeType == TPeriodeType::Rapportens) periodeType = ValgtPeriodeType();
    int znr = -1;
    // isVisibleTo(this) asks whether the control is shown within the window. It holds even while
    // the window itself is hidden, as during request runs.
    if (cmbZNR->isVisibleTo(this)) {
        bool ok = false;
        const int valgt = cmbZNR->currentText().toInt(&ok);
        const TRapportPeriode p = BeregnPeriode(periodeType, Dato1(), Dato2(), 0, 0);
        // The list is refilled for the period, keeping the chosen number selected when it is still
        // in range, otherwise the first entry.
        FyllZnrListe(ok ? valgt : -1, p.TilDato, p.FraDato);
        znr = cmbZNR->currentText().toInt(&ok);
        // An empty list gives empty text, which fails toInt, so the run gets -1.
        if (!ok) znr = -1;
    }
    kjoerer_->KjoerRapport(RapportNavn(ValgtRapportIndeks()), periodeType, Dato1(), Dato2(), 0,
                           znr);
    if (!ikkeVis) {
        // The report pointer is set again before Oppfrisk renders the new data and the frame turns
        // to page 1.
        frame->ppViewer->SettRapport(&kjoerer_->Rapport());
        frame->ppViewer->Oppfrisk();
        frame->FoersteSide();
    }
    // The dates of this run are remembered, so an unchanged date event only refills the settlement
    // list and keeps the report shown.
    forrigeFraDato_ = Dato1();
    forrigeTilDato_ = Dato2();
}

void TfrmFinansOppgjoerRapport::FyllZnrListe(int znr, TDateTime til, TDateTime fra) {
    // With the choice hidden, the list is left as it is and no query runs.
    if (!cmbZNR->isVisibleTo(this)) return;
    cmbZNR->clear();
    auto lag = miljoe_.LagKlasse("Sirko");
    auto rader = lag->OpenQueryParams(
        kSqlKonteringsoppgjoer,
        std::vector<Variant>{Variant::FromDateTime(fra), Variant::FromDateTime(til + 1)});
    int valgt = 0;
    for (rader->First(); !rader->Eof(); rader->Next()) {
        const int nr = rader->FieldByName("ZNR").AsInteger();
        // Picks the row index of the wanted number; without a match the first settlement is
        // selected.
        if (nr == znr) valgt = cmbZNR->count();
        cmbZNR->addItem(QString::number(nr));
    }
    // An empty list gets index -1, so it shows no text.
    cmbZNR->setCurrentIndex(cmbZNR->count() ? valgt : -1);
}

void TfrmFinansOppgjoerRapport::btnVisClick() {
    try {
        // The run is counted in RAPLOGG before it starts, so failed runs are counted too.
        kjoerer_->TellKjoering(RapportNavn(ValgtRapportIndeks()), "RAPLOGG", false);
        KjoerRapport(TPeriodeType::Rapportens, false);
        // An empty result is reported only after the run, while the viewer already shows the empty
        // report.
        if (!kjoerer_->HarData())
            Melding(QMessageBox::Information, QStringLiteral("Ingen data for valgt periode"));
    } catch (const ERapportIkkeDefinert&) {
        Melding(QMessageBox::Information,
                QStringLiteral("Rapporten er ikke definert i databasen.\r\n\r\n"
                               "Rapportdefinisjoner må lastes inn fra egne .CDS filer."));
    } catch (const std::exception& e) {
        Melding(QMessageBox::Critical, QStringLiteral("Feilet ved visning av rapport: ") +
                                           QString::fromStdString(e.what()));
    }
}

void TfrmFinansOppgjoerRapport::btnUtskriftClick() {
    // Printing needs data from an earlier Vis; without it the user is told and nothing is sent.
    if (!kjoerer_->HarData()) {
        Melding(QMessageBox::Information, QStringLiteral("Ingen data for valgt periode"));
        return;
    }
    TRapportKomponent& rapport = kjoerer_->Rapport();
    // The report's device type is saved so that printing to the printer device does not change how
    // later runs output.
    const std::string enhet = rapport.DeviceType;
    rapport.DeviceType = kEnhetSkriver;
    rapport.ShowPrintDialog = true;
    try {
        VelgSkriverOgSkrivUt(rapport, RapportNavn(ValgtRapportIndeks()));
    } catch (const std::exception& e) {
        Melding(QMessageBox::Critical, QStringLiteral("Feilet ved utskrift av rapport: ") +
                                           QString::fromStdString(e.what()));
    }
    // Restored also after a caught error, since the handler above does not rethrow.
    rapport.DeviceType = enhet;
}

void TfrmFinansOppgjoerRapport::rgPeriodeClick() {
    // A period change clears the viewer, so the report shown never belongs to other settings.
    ToemViser();
    // "Fra - Til" shows the second date; the layout keeps the rest in order.
    dtpDato2->setVisible(ValgtPeriodeType() == TPeriodeType::FraTil);
}

void TfrmFinansOppgjoerRapport::dtpDato1CloseUp() {
    const TDateTime d1 = Dato1();
    const TDateTime d2 = Dato2();
    // The same dates as last time only refill the settlement list. The shown report is kept,
    // because the period did not change.
    if (d1 == forrigeFraDato_ && d2 == forrigeTilDato_) {
        FyllZnrListe(-1, forrigeTilDato_, forrigeFraDato_);
        return;
    }
    forrigeFraDato_ = d1;
    forrigeTilDato_ = d2;
    // isVisibleTo is used so the check works even while the window itself is hidden.
    if (!dtpDato2->isVisibleTo(this)) {
        // The hidden second date follows the first, so "Fra - Til" starts from it and a
        // run remembers the dates it was made for.
        const QSignalBlocker stille(dtpDato2);
        dtpDato2->setDate(dtpDato1->date());
        // The remembered end date is d1 rather than the read d2, because the hidden second date
        // has just been set to the first.
        forrigeTilDato_ = d1;
    }
    // New dates clear the viewer, and the settlement list is filled for the new range.
    ToemViser();
    FyllZnrListe(-1, forrigeTilDato_, forrigeFraDato_);
}

} // namespace sirko
