// The settlement report window driven as a user would, on the xcb platform under an X
// server (tests/rendering/PrivatSkjerm.h): the report list and period choices a
// definition asks for, "Vis" into the view frame, the information boxes of an empty
// period and an undefined report, printing without data, the export through the view
// frame, a report request through the window, and a screenshot of the shown report.
#include "PosteringsButikk.h"

#include "reporting/FinansOppgjoerRapportFrm.h"

#include "rendering/CustomReportViewFrame.h"
#include "rendering/EksportDlgFrm.h"
#include "rendering/PrivatSkjerm.h"
#include "rendering/QtMiljoe.h"
#include "rendering/RapportViser.h"
#include "services/ParametereDM.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace sirko {
namespace {

// Initialized once, before any test runs, as a namespace-scope constant; SetUp only touches it
// through a void cast.
const bool kPaaSkjerm = testing::VisesPaaSkjerm("RapportVindu");

// Runs `svar` on the next modal dialog of type T once it is showing.
template <typename T> void SvarPaaDialog(std::function<void(T*)> svar) {
    // The caller's next step opens the dialog modally and blocks, so the answer is polled from a
    // timer that fires every 20 ms inside the dialog's own event loop.
    auto* tidtaker = new QTimer;
    tidtaker->setInterval(20);
    QObject::connect(tidtaker, &QTimer::timeout, [tidtaker, svar] {
        // qobject_cast yields null while no modal widget is active or while it is of another type,
        // so the tick just waits for the next one.
        if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped before svar runs, so one dialog is answered once even if it stays active
            // while svar works.
            tidtaker->stop();
            // deleteLater rather than delete, because the timer is still delivering the timeout
            // that runs this lambda.
            tidtaker->deleteLater();
            svar(d);
        }
    });
    tidtaker->start();
}

// Window fixture over the posting store: it needs an xcb display, adds a report with a user-chosen
// period, turns export on, records message boxes in meldinger instead of showing them, and builds
// a fresh window for each test.
class RapportVindu : public PosteringsRapport {
protected:
    void SetUp() override {
        (void)kPaaSkjerm;
        // An ASSERT in SetUp ends the test here, before the base fixture's SetUp touches the
        // store.
        ASSERT_TRUE(testing::SkjermFeil().empty()) << testing::SkjermFeil();
        SikreSkjermApplikasjon();
        // Guards against the application having started on another Qt platform.
        ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb");
        PosteringsRapport::SetUp();
        // A report whose period the user may choose, over the posting lines.
        store_.AddRapport({.RapportNavn = "Posteringer",
                           .Beskrivelse = "Posteringer for perioden",
                           .Periode = 3,
                           .KanOverstyrePeriode = true,
                           .DataFetch = "[Posteringslinjer:9210]SQL(9211)"});
        // ExportsTheShownReportThroughTheViewFrame relies on this flag to find the view frame's
        // export button shown.
        store_.SetParameter("FLGVISRAPPORTEKSPORT", "T", 4);
        // Critical boxes are recorded as "FEIL: ", every other icon as "INFO: ", so tests compare
        // the exact texts and no modal box blocks the run.
        auto melding = [this](QMessageBox::Icon ikon, const QString& tekst) {
            meldinger.push_back((ikon == QMessageBox::Critical ? "FEIL: " : "INFO: ") +
                                tekst.toStdString());
        };
        // Both hooks are static and outlive the fixture; TearDown clears them so no later test
        // calls a lambda holding this fixture's `this`.
        TfrmFinansOppgjoerRapport::Meldingsvisning() = melding;
        TfrmEksportDlg::Meldingsvisning() = melding;
        parametere_.SetLayer(DataAccessLayerClass("Sirko"));
        vindu = std::make_unique<TfrmFinansOppgjoerRapport>(
            TMiljoe{.LagKlasse = DataAccessLayerClass,
                    .Parametere = &parametere_,
                    .ProgramMappe = store_.ProgramFolder()});
    }
    void TearDown() override {
        // The window goes first, so a message it raises while closing still reaches the recorder.
        vindu.reset();
        TfrmFinansOppgjoerRapport::Meldingsvisning() = nullptr;
        TfrmEksportDlg::Meldingsvisning() = nullptr;
    }

    TZRBParams parametere_;
    std::vector<std::string> meldinger;
    std::unique_ptr<TfrmFinansOppgjoerRapport> vindu;
};

TEST_F(RapportVindu, OffersTheReportsAndThePeriodChoicesTheirDefinitionsAskFor) {
    vindu->VisRapporter({"Dazirazuzsrapport_v2", "Posteringer"});
    EXPECT_TRUE(vindu->cmbRapportListe->isVisibleTo(vindu.get()));
    EXPECT_EQ(vindu->cmbRapportListe->count(), 2);
    // The first name in the list is selected.
    EXPECT_EQ(vindu->RapportNavn(vindu->ValgtRapportIndeks()), "Dazirazuzsrapport_v2");
    EXPECT_FALSE(vindu->rgPeriode->isVisibleTo(vindu.get())) << "the posting report is a day";
    EXPECT_FALSE(vindu->cmbZNR->isVisibleTo(vindu.get())) << "only Dazirazuzsrapport has it";
    // An index past the list gives an empty name.
    EXPECT_EQ(vindu->RapportNavn(5), "");

    vindu->VisRapporter({"Posteringer"});
    // With a single report the list is hidden, index 0 is selected and Label1 shows its
    // description.
    EXPECT_FALSE(vindu->cmbRapportListe->isVisibleTo(vindu.get()));
    EXPECT_EQ(vindu->ValgtRapportIndeks(), 0);
    EXPECT_EQ(vindu->Label1->text(), "Posteringer for perioden");
    EXPECT_TRUE(vindu->rgPeriode->isVisibleTo(vindu.get()));
    // The stored Periode 3 is the month kind, as the request line "R,3" also reads.
    EXPECT_EQ(vindu->ValgtPeriodeType(), TPeriodeType::Maaned) << "the stored kind";
    EXPECT_FALSE(vindu->dtpDato2->isVisibleTo(vindu.get()));

    // The button ids in rgPeriodeKnapper are the TPeriodeType values, so the cast picks the radio
    // button of that kind.
    QTest::mouseClick(vindu->rgPeriodeKnapper->button(static_cast<int>(TPeriodeType::FraTil)),
                      Qt::LeftButton);
    EXPECT_TRUE(vindu->dtpDato2->isVisibleTo(vindu.get())) << "Fra - Til shows the second date";
    QTest::mouseClick(vindu->rgPeriodeKnapper->button(static_cast<int>(TPeriodeType::Dag)),
                      Qt::LeftButton);
    EXPECT_FALSE(vindu->dtpDato2->isVisibleTo(vindu.get()));
}

TEST_F(RapportVindu, AHiddenSecondDateTakesTheFirst) {
    vindu->VisRapporter({"Posteringer"});
    vindu->SettDatoer(kDag - 10, kDag);
    ASSERT_FALSE(vindu->dtpDato2->isVisibleTo(vindu.get()));
    // While the second date is hidden it follows the first: kDag - 10, then kDag - 10 + 3 = kDag -
    // 7.
    EXPECT_EQ(vindu->Dato2(), kDag - 10);
    vindu->dtpDato1->setDate(vindu->dtpDato1->date().addDays(3));
    EXPECT_EQ(vindu->Dato2(), kDag - 7);

    // "Fra - Til" starts from the first date; the second then keeps its own.
    QTest::mouseClick(vindu->rgPeriodeKnapper->button(static_cast<int>(TPeriodeType::FraTil)),
                      Qt::LeftButton);
    // Switching to "Fra - Til" copies kDag - 7 into the second date; from then on only it moves,
    // to kDag - 5.
    EXPECT_EQ(vindu->Dato2(), kDag - 7);
    vindu->dtpDato2->setDate(vindu->dtpDato2->date().addDays(2));
    EXPECT_EQ(vindu->Dato1(), kDag - 7);
    EXPECT_EQ(vindu->Dato2(), kDag - 5);
}

TEST_F(RapportVindu, ShowRunsTheChosenPeriodIntoTheViewFrame) {
    vindu->VisRapporter({"Posteringer"});
    vindu->SettDatoer(kDag - 10, kDag);
    QTest::mouseClick(vindu->btnVis, Qt::LeftButton);
    EXPECT_TRUE(meldinger.empty()) << meldinger.front();
    const TRapportPeriode& p = vindu->Kjoerer().Periode();
    // The month kind starts on the first day of the first date's month, so kDag - 10 lies in
    // January 2024 here.
    EXPECT_EQ(p.FraDato, EncodeDate(2024, 1, 1)) << "the month of the first date";
    EXPECT_EQ(p.TilDato, kDag);
    // The six posting lines of the store, the same count the in-process run finds.
    EXPECT_EQ(vindu->Kjoerer().Figurer().cdsData()->RecordCount(), 6);
    ASSERT_NE(vindu->frame->ppViewer->Dokument(), nullptr);
    EXPECT_EQ(vindu->frame->ppViewer->SideAntall(), 1);
    EXPECT_EQ(vindu->frame->pnlPageNumber->text(), "1");

    // A change of period clears the viewer; "Fra - Til" runs exactly the two dates.
    QTest::mouseClick(vindu->rgPeriodeKnapper->button(static_cast<int>(TPeriodeType::FraTil)),
                      Qt::LeftButton);
    // Any change of period kind drops the shown document.
    EXPECT_EQ(vindu->frame->ppViewer->Dokument(), nullptr);
    vindu->SettDatoer(kDag + 1, kDag + 5);
    QTest::mouseClick(vindu->btnVis, Qt::LeftButton);
    // Days after kDag hold no postings, so Vis reports an empty period instead of showing pages.
    EXPECT_EQ(meldinger, std::vector<std::string>{"INFO: Ingen data for valgt periode"});
    EXPECT_EQ(vindu->Kjoerer().Periode().FraDato, kDag + 1);
    EXPECT_EQ(vindu->Kjoerer().Periode().TilDato, kDag + 5);
}

TEST_F(RapportVindu, AnUndefinedReportAndPrintingWithoutDataSaySo) {
    vindu->VisRapporter({"Finnesikke", "Posteringer"});
    // Finnesikke is index 0, so Vis says the report is undefined; printing then finds nothing
    // shown.
    QTest::mouseClick(vindu->btnVis, Qt::LeftButton);
    QTest::mouseClick(vindu->btnUtskrift, Qt::LeftButton);
    EXPECT_EQ(meldinger,
              (std::vector<std::string>{"INFO: Rapporten er ikke definert i databasen.\r\n\r\n"
                                        "Rapportdefinisjoner må lastes inn fra egne .CDS filer.",
                                        "INFO: Ingen data for valgt periode"}));
}

TEST_F(RapportVindu, ExportsTheShownReportThroughTheViewFrame) {
    EXPECT_FALSE(vindu->frame->btnExport->isHidden()) << "FLGVISRAPPORTEKSPORT offers export";
    vindu->VisRapporter({"Dazirazuzsrapport_v2"});
    vindu->SettDatoer(kDag, kDag);
    QTest::mouseClick(vindu->btnVis, Qt::LeftButton);
    ASSERT_TRUE(meldinger.empty()) << meldinger.front();

    const std::string pdf = ut_.Fil("vist.pdf");
    // Scheduled before btnExportClick, which opens the dialog modally and returns only once the
    // dialog has closed.
    SvarPaaDialog<TfrmEksportDlg>([&](TfrmEksportDlg* dlg) {
        dlg->cmbEksportTyper->setCurrentIndex(1); // PDF
        dlg->edtFilnavn->setText(QString::fromStdString(pdf));
        QTest::mouseClick(dlg->btnEksporter, Qt::LeftButton);
    });
    vindu->frame->btnExportClick();
    // The export dialog reports through its own hook, which SetUp points at the same recorder.
    EXPECT_EQ(meldinger, std::vector<std::string>{"INFO: Rapporten ble eksportert til " + pdf});
    EXPECT_NE(testing::Kjoer("pdftotext '" + pdf + "' -").Utdata.find("Bankinnskudd"),
              std::string::npos);
}

TEST_F(RapportVindu, PerformsARequestWithoutBeingShown) {
    // The "%" in the folder stands for a blank, and the .xml name takes the format's extension:
    // "pdf%mappe" gives "pdf mappe/QY15.pdf".
    const std::string fil = vindu->UtfoerRapportForespoersel(
        "Dazirazuzsrapport_v2,Dato:31.01.2024,PDF:\"" + ut_.Sti() + "/pdf%mappe\",QY15.xml");
    EXPECT_EQ(fil, ut_.Sti() + "/pdf mappe/QY15.pdf");
    EXPECT_FALSE(vindu->isVisible());
    EXPECT_EQ(Filer(ut_.Sti() + "/pdf mappe"), std::vector<std::string>{"QY15.pdf"});
    // DOC is no known format word, so the line is refused with the request error.
    EXPECT_THROW(vindu->UtfoerRapportForespoersel("Dazirazuzsrapport_v2,Dato:31.01.2024,DOC:/x"),
                 ERapportForespoersel);
}

TEST_F(RapportVindu, Screenshot) {
    vindu->VisRapporter({"Dazirazuzsrapport_v2", "Posteringer"});
    vindu->SettDatoer(kDag, kDag);
    vindu->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(vindu.get()));
    QTest::mouseClick(vindu->btnVis, Qt::LeftButton);
    // Page width changes the layout; the 200 ms wait lets the view repaint before the grab.
    QTest::mouseClick(vindu->frame->btnPageWidth, Qt::LeftButton);
    QTest::qWait(200);
    const QPixmap bilde = vindu->screen()->grabWindow(vindu->winId());
    // Saved in the build folder, so the image can be looked at after the run.
    const std::string fil = std::string(SIRKO_BINARY_DIR) + "/reporting-window-screenshot.png";
    ASSERT_TRUE(bilde.save(QString::fromStdString(fil)));
    EXPECT_GT(bilde.width(), 900) << fil;
}

} // namespace
} // namespace sirko
