// The report view frame and the export dialog driven as a user would, on the xcb
// platform under an X server (PrivatSkjerm.h): navigation, zoom rules, export through
// the dialog and its save dialog, grid mode, and a screenshot of a rendered page in
// the frame as the server shows it. Modal dialogs are answered from timers, as a user
// would answer them.
#include "PrivatSkjerm.h"
#include "RapportData.h"
#include "TestHjelp.h"

#include "rendering/CustomReportViewFrame.h"
#include "rendering/DataSetModell.h"
#include "rendering/EksportDlgFrm.h"
#include "rendering/QtMiljoe.h"
#include "rendering/RapportViser.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace sirko::testing {
namespace {

// Evaluated during static initialization, before any fixture runs. SetUp names it only to keep it
// referenced. SetUp then fails if the Qt application already exists on a platform other than xcb.
const bool kPaaSkjerm = VisesPaaSkjerm("Visning");

// Runs `svar` on the next modal dialog of type T once it is showing.
template <typename T> void SvarPaaDialog(std::function<void(T*)> svar) {
    // The timer has no parent and outlives this call. It must be armed before the call that opens
    // the dialog, because that call blocks in the dialog's modal loop until the dialog closes. The
    // timer polls from inside that loop every 20 ms.
    auto* tidtaker = new QTimer;
    tidtaker->setInterval(20);
    QObject::connect(tidtaker, &QTimer::timeout, [tidtaker, svar] {
        // qobject_cast yields null when no modal widget is active or it is of another type, so the
        // timer keeps polling. If no dialog of type T ever appears, it polls forever.
        if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped before `svar` runs. `svar` may open a nested modal loop, as the export test
            // does with the save dialog, and inside that loop this timer would otherwise fire
            // again on the same dialog.
            tidtaker->stop();
            tidtaker->deleteLater();
            svar(d);
        }
    });
    tidtaker->start();
}

class Visning : public ::testing::Test {
protected:
    void SetUp() override {
        (void)kPaaSkjerm;
        // An empty error text means an X display was found. ASSERT ends the test here, so nothing
        // below runs without one.
        ASSERT_TRUE(SkjermFeil().empty()) << "no X display for the window tests: " << SkjermFeil();
        SikreSkjermApplikasjon();
        ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb")
            << "the Qt application was made before the X display was chosen";
        meldinger.clear();
        // The hook returns a reference that can be assigned. Replacing it records each message
        // instead of showing a box. The prefix "FEIL: " marks Critical and "INFO: " marks every
        // other icon, so tests compare whole strings.
        TfrmEksportDlg::Meldingsvisning() = [this](QMessageBox::Icon ikon, const QString& tekst) {
            meldinger.push_back((ikon == QMessageBox::Critical ? "FEIL: " : "INFO: ") +
                                tekst.toStdString());
        };
        // The navigation test relies on this demo report spanning at least 10 pages.
        demo = LagDemoRapport(200);
        frame = std::make_unique<TFrameCustomReportView>();
        // A fixed size keeps the viewer rectangle, and so the screenshot checks, the same on each
        // run.
        frame->resize(800, 1000);
    }
    void TearDown() override {
        // Cleared because the installed lambda captures `this`, which dies with the fixture.
        TfrmEksportDlg::Meldingsvisning() = nullptr;
        // Export tests change the working directory, so it is put back for the next test.
        QDir::setCurrent(startMappe);
    }

    // The report is set, the viewer refreshed, and only then the first page chosen. Before the
    // refresh, no pages exist to go to.
    void VisRapport() {
        frame->ppViewer->SettRapport(demo->Rapport.get());
        frame->ppViewer->Oppfrisk();
        frame->FoersteSide();
    }
    QString Side() const { return frame->pnlPageNumber->text(); }

    // Captured when the fixture object is built, before SetUp or the test body changes the working
    // directory.
    const QString startMappe = QDir::currentPath();
    std::vector<std::string> meldinger;
    std::unique_ptr<TDemoRapport> demo;
    std::unique_ptr<TFrameCustomReportView> frame;
    TTempMappe mappe;
};

// With no report set, every navigation button leaves the page label exactly as it was.
TEST_F(Visning, NavigationWithoutAReportChangesNothing) {
    frame->pnlPageNumber->setText("4");
    for (QToolButton* b : {frame->btnFirst, frame->btnNext, frame->btnLast, frame->btnPrior})
        QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(Side(), "4");
}

TEST_F(Visning, NavigationButtonsWalkThePages) {
    VisRapport();
    const int sider = frame->ppViewer->SideAntall();
    ASSERT_GE(sider, 10);
    EXPECT_EQ(Side(), "1");
    QTest::mouseClick(frame->btnPrior, Qt::LeftButton);
    EXPECT_EQ(Side(), "1") << "no page before the first";
    QTest::mouseClick(frame->btnNext, Qt::LeftButton);
    QTest::mouseClick(frame->btnNext, Qt::LeftButton);
    EXPECT_EQ(Side(), "3");
    QTest::mouseClick(frame->btnLast, Qt::LeftButton);
    EXPECT_EQ(Side(), QString::number(sider));
    QTest::mouseClick(frame->btnNext, Qt::LeftButton);
    EXPECT_EQ(Side(), QString::number(sider));
    QTest::mouseClick(frame->btnPrior, Qt::LeftButton);
    EXPECT_EQ(Side(), QString::number(sider - 1));
    QTest::mouseClick(frame->btnFirst, Qt::LeftButton);
    EXPECT_EQ(Side(), "1");
}

// SpeedButton1 stands for percentage mode. The combo box is enabled only in that mode, or when a
// percentage is picked from it.
TEST_F(Visning, ZoomButtonsFormOneGroupAndPercentagesApply) {
    VisRapport();
    TRapportViser& v = *frame->ppViewer;
    auto bildeBredde = [&] { return qobject_cast<QLabel*>(v.widget())->pixmap().width(); };
    EXPECT_FALSE(frame->cbProsent->isEnabled());
    EXPECT_EQ(frame->cbProsent->currentText(), "125 %");

    QTest::mouseClick(frame->SpeedButton1, Qt::LeftButton);
    EXPECT_TRUE(frame->cbProsent->isEnabled());
    EXPECT_EQ(v.ZoomInnstilling(), TZoomInnstilling::Prosent);
    EXPECT_EQ(v.ZoomProsent(), 125);

    const std::pair<int, int> valg[] = {{4, 200}, {9, 75}, {0, 300}};
    for (auto [indeks, prosent] : valg) {
        frame->cbProsent->setCurrentIndex(indeks);
        // setCurrentIndex does not emit activated, since Qt emits that only on user interaction.
        // The signal is sent by hand so the frame's handler runs as if a user had chosen the
        // entry.
        emit frame->cbProsent->activated(indeks);
        EXPECT_EQ(v.ZoomProsent(), prosent);
    }
    frame->cbProsent->setCurrentIndex(8);
    emit frame->cbProsent->activated(8);
    // The pixmap width at index 8 (100 %) is the reference for both the 200 % check and the 100 %
    // button check.
    const int ved100 = bildeBredde();
    frame->cbProsent->setCurrentIndex(4);
    emit frame->cbProsent->activated(4);
    // For example, 600 px at 100 % should give 1198 to 1202 px at 200 %, allowing for rounding.
    EXPECT_NEAR(bildeBredde(), 2 * ved100, 2) << "200 % draws the page twice as wide";

    QTest::mouseClick(frame->btnWholePage, Qt::LeftButton);
    EXPECT_EQ(v.ZoomInnstilling(), TZoomInnstilling::HeleSiden);
    EXPECT_FALSE(frame->cbProsent->isEnabled());
    EXPECT_TRUE(frame->btnWholePage->isChecked());
    EXPECT_FALSE(frame->SpeedButton1->isChecked());
    // Clicking a checked zoom button again unchecks it, so the group allows all of its buttons to
    // be up at once.
    QTest::mouseClick(frame->btnWholePage, Qt::LeftButton);
    for (QToolButton* b :
         {frame->btnWholePage, frame->btnPageWidth, frame->btn100Percent, frame->SpeedButton1})
        EXPECT_FALSE(b->isChecked()) << "all may be up";

    QTest::mouseClick(frame->btn100Percent, Qt::LeftButton);
    EXPECT_EQ(v.ZoomInnstilling(), TZoomInnstilling::Prosent100);
    EXPECT_NEAR(bildeBredde(), ved100, 2);
    // Index 10 is 50 %. Picking it while in 100 % mode switches to percentage mode.
    frame->cbProsent->setCurrentIndex(10);
    emit frame->cbProsent->activated(10);
    EXPECT_TRUE(frame->cbProsent->isEnabled()) << "choosing a percentage enables the box again";
    EXPECT_EQ(v.ZoomProsent(), 50);
}

TEST_F(Visning, ScreenshotShowsARenderedPageInTheFrame) {
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    VisRapport();
    QTest::mouseClick(frame->btnWholePage, Qt::LeftButton);
    QApplication::processEvents();
    // repaint paints synchronously, so the frame is drawn before the grab is requested.
    frame->repaint(); // the grab below goes over the same connection, after this paint
    // The viewer's rectangle in frame coordinates, which match pixel positions in the image
    // grabbed from the frame's window.
    const QRect visning(frame->ppViewer->mapTo(frame.get(), QPoint(0, 0)), frame->ppViewer->size());

    // Taken from the X server, so it shows what reached the screen. The page is the
    // white area in the viewer (the viewer's own background is grey); text is what is
    // dark inside it.
    QImage bilde;
    QRect side;
    int hvite = 0, moerke = 0;
    // Grabs the window and takes the bounding box of pixels lighter than 250 inside the viewer,
    // counting them. It then counts pixels darker than 80 inside that box. It is done once more
    // than 300 dark pixels exist and the box is shorter than the viewer.
    auto Maal = [&] {
        bilde = frame->screen()->grabWindow(frame->winId()).toImage();
        side = QRect();
        hvite = moerke = 0;
        for (int y = visning.top(); y <= visning.bottom(); ++y)
            for (int x = visning.left(); x <= visning.right(); ++x)
                if (bilde.valid(x, y) && bilde.pixelColor(x, y).lightness() > 250) {
                    // Uniting one-pixel rectangles builds the bounding box. For example, white
                    // pixels at (10,10) and (20,40) give a box spanning x 10 to 20 and y 10 to 40.
                    side |= QRect(x, y, 1, 1);
                    ++hvite;
                }
        for (int y = side.top(); y <= side.bottom(); ++y)
            for (int x = side.left(); x <= side.right(); ++x)
                if (bilde.pixelColor(x, y).lightness() < 80) ++moerke;
        return moerke > 300 && side.height() < visning.height();
    };
    (void)QTest::qWaitFor(Maal, 5000); // the checks below say what was missing
    const std::string fil = std::string(SIRKO_BINARY_DIR) + "/rendering-frame-screenshot.png";
    EXPECT_TRUE(bilde.save(QString::fromStdString(fil))) << fil;

    EXPECT_GT(side.width() * side.height(), visning.width() * visning.height() / 4)
        << "page visible, see " << fil;
    EXPECT_LT(side.height(), visning.height()) << "the whole page fits, see " << fil;
    // A4 is 297 by 210 mm, a ratio of about 1.414. A page 420 px wide should therefore be 582 to
    // 607 px tall.
    EXPECT_NEAR(double(side.height()) / side.width(), 297.0 / 210.0, 0.03)
        << "an A4 page, see " << fil;
    EXPECT_GT(hvite, side.width() * side.height() / 2)
        << "the page is mostly white paper, see " << fil;
    EXPECT_GT(moerke, 300) << "text on the page, see " << fil;
    // The export button stays hidden unless SettVisEksport(true) is called, as in the next test.
    EXPECT_TRUE(frame->btnExport->isHidden());
}

TEST_F(Visning, ExportButtonExportsThroughTheDialogAsPdf) {
    VisRapport();
    frame->SettVisEksport(true);
    EXPECT_TRUE(frame->VisEksport());
    EXPECT_FALSE(frame->btnExport->isHidden());
    // The bare name typed below is expected to become a file in the temp folder, so the working
    // directory is pointed there first.
    QDir::setCurrent(QString::fromStdString(mappe.Sti()));

    QString filnavnEtterValg;
    // This answer opens a second modal dialog. It therefore arms its own answer for the save
    // dialog before clicking btnFilnavn, since the click blocks until that dialog closes.
    SvarPaaDialog<TfrmEksportDlg>([&](TfrmEksportDlg* dlg) {
        // Mode 0 is the report mode. Its type list starts with EXCEL, and index 1 is PDF.
        EXPECT_EQ(dlg->EksportModus(), 0);
        EXPECT_EQ(dlg->cmbEksportTyper->currentText(), "EXCEL");
        dlg->cmbEksportTyper->setCurrentIndex(1); // PDF
        SvarPaaDialog<QFileDialog>([](QFileDialog* fd) {
            EXPECT_EQ(fd->windowTitle(), "Lagre eksport fil");
            EXPECT_EQ(fd->selectedNameFilter(), "PDF (.pdf) (*.pdf)");
            // "fileNameEdit" is the object name of the name field in Qt's own, non-native file
            // dialog.
            fd->findChild<QLineEdit*>("fileNameEdit")->setText("rapport");
            QMetaObject::invokeMethod(fd, "accept");
        });
        QTest::mouseClick(dlg->btnFilnavn, Qt::LeftButton);
        // Read after the save dialog has closed, so it holds the path the dialog produced.
        filnavnEtterValg = dlg->edtFilnavn->text();
        QTest::mouseClick(dlg->btnEksporter, Qt::LeftButton);
    });
    // The button handler returns only after the modal export dialog closes. The checks below
    // therefore see the finished export.
    frame->btnExportClick();

    const std::string pdf = mappe.Fil("rapport.pdf");
    EXPECT_EQ(filnavnEtterValg.toStdString(), pdf) << "a bare name gets the type's ending";
    EXPECT_EQ(meldinger, (std::vector<std::string>{"INFO: Rapporten ble eksportert til " + pdf}));
    // pdftotext with "-" writes the text to standard output. The report's title must appear in it.
    EXPECT_NE(Kjoer("pdftotext '" + pdf + "' -").Utdata.find("Månedsoppgjør"), std::string::npos);
    EXPECT_EQ(demo->Rapport->DeviceType, "PDFFile") << "the device stays as set";
    EXPECT_TRUE(demo->Rapport->ShowPrintDialog) << "print dialog setting restored";
    EXPECT_FALSE(demo->Rapport->AllowPrintToFile);
}

TEST_F(Visning, ExportDialogEdgeCases) {
    VisRapport();
    auto dlg = std::make_unique<TfrmEksportDlg>();
    dlg->SettEksportModus(0);
    dlg->Viewer = frame->ppViewer;

    // Empty name: the save dialog opens; cancelling it exports nothing and says nothing.
    bool spurt = false;
    // With an empty file name, exporting first asks for one.
    SvarPaaDialog<QFileDialog>([&](QFileDialog* fd) {
        spurt = true;
        fd->reject();
    });
    dlg->btnEksporterClick();
    EXPECT_TRUE(spurt);
    EXPECT_TRUE(meldinger.empty());

    // A folder that cannot be written: the report error box with the cause.
    dlg->cmbEksportTyper->setCurrentIndex(1);
    // No file can be created under /proc, so the export fails with an error.
    dlg->edtFilnavn->setText("/proc/ingen/mappe/rapport.pdf");
    dlg->btnEksporterClick();
    ASSERT_EQ(meldinger.size(), 1u);
    // rfind(prefix, 0) == 0 tests whether the message starts with the prefix. The system's cause
    // after the final colon varies and is not compared.
    EXPECT_EQ(meldinger[0].rfind(
                  "FEIL: Det oppsto en feil ved eksportering av rapport.\r\n\r\nFeilmelding: "
                  "Kan ikke opprette filen /proc/ingen/mappe/rapport.pdf: ",
                  0),
              0u)
        << meldinger[0];
    EXPECT_TRUE(demo->Rapport->ShowPrintDialog) << "restored after a failure too";

    // The working folder comes back whatever folder was visited meanwhile.
    const QString foer = QDir::currentPath();
    // The dialog was made while `foer` was current. Destroying it brings that folder back even
    // though the working directory moved to the temp folder in between.
    QDir::setCurrent(QString::fromStdString(mappe.Sti()));
    dlg.reset();
    EXPECT_EQ(QDir::currentPath(), foer);

    TfrmEksportDlg annen;
    // An unknown mode fills no export types, leaving the box empty.
    annen.SettEksportModus(7);
    EXPECT_EQ(annen.cmbEksportTyper->count(), 0);
    EXPECT_EQ(annen.cmbEksportTyper->currentText(), "");
}

TEST_F(Visning, GridModeWritesSylk) {
    TClientDataSet& ds = *demo->Seksjoner[2];
    TDataSetModell modell(&ds);
    QTableView grid;
    grid.setModel(&modell);
    TfrmEksportDlg dlg;
    // Mode 1 is the grid mode, with SYLK as its only type.
    dlg.SettEksportModus(1);
    EXPECT_EQ(dlg.cmbEksportTyper->count(), 1);
    EXPECT_EQ(dlg.cmbEksportTyper->currentText(), "SYLK / EXCEL");
    dlg.Grid = &grid;
    // The title holds a semicolon and a non-ASCII letter, to test escaping and encoding in the
    // file.
    dlg.GridTittel = "Betalinger; Økern";
    const std::string fil = mappe.Fil("grid.slk");
    dlg.edtFilnavn->setText(QString::fromStdString(fil));
    dlg.btnEksporterClick();
    EXPECT_EQ(meldinger, (std::vector<std::string>{"INFO: Datagrid ble eksportert til " + fil}));
    const std::string s = LesFil(fil);
    // rfind(..., 0) == 0 is a starts-with test. A SYLK file opens with an ID record.
    EXPECT_EQ(s.rfind("ID;P", 0), 0u);
    EXPECT_NE(s.find("C;Y1;X1;K\"Betalinger;; \xD8kern\"\r\n"), std::string::npos)
        << "Windows-1252, ; doubled";
    // Text cells are quoted. The integer and the decimal below are written unquoted, with a point
    // as the decimal sign.
    EXPECT_NE(s.find("C;Y2;X2;K\"NAVN\""), std::string::npos);
    EXPECT_NE(s.find("C;Y3;X3;K1\r\n"), std::string::npos) << "integers stay numbers";
    EXPECT_NE(s.find("C;Y4;X4;K-5.5\r\n"), std::string::npos);
    // The file ends with the SYLK end record and a CRLF.
    EXPECT_EQ(s.substr(s.size() - 3), "E\r\n");
}

} // namespace
} // namespace sirko::testing
