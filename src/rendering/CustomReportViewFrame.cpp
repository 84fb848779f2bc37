// The report view frame's controls and rules. The page number shows the viewer's
// page whenever a report is held; without one the buttons do nothing at all, so the
// number a user last saw stays.
#include "CustomReportViewFrame.h"

#include "EksportDlgFrm.h"
#include "RapportViser.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace sirko {

namespace {
// Builds one flat toolbar button owned by eier, with its object name matching the member it is
// stored in; vippe makes it checkable, which the four zoom buttons use and the page and export
// buttons do not.
QToolButton* LagKnapp(QWidget* eier, const char* navn, const QString& tekst, const QString& hint,
                      bool vippe) {
    auto* b = new QToolButton(eier);
    b->setObjectName(QString::fromLatin1(navn));
    b->setText(tekst);
    b->setToolTip(hint);
    b->setCheckable(vippe);
    b->setAutoRaise(true);
    return b;
}
} // namespace

// The viewer starts in page-width mode with its percentage preset to 100; a percentage from the
// combo replaces that only once the percentage button or the combo is used.
TFrameCustomReportView::TFrameCustomReportView(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("FrameCustomReportView"));
    resize(427, 341);
    ppViewer = new TRapportViser(this);
    ppViewer->SettZoomInnstilling(TZoomInnstilling::SideBredde);
    ppViewer->SettZoomProsent(100);

    // The toolbar row, fixed at 26 pixels high, sits under the viewer and holds every control in
    // the order they are added below.
    auto* linje = new QWidget(this);
    linje->setFixedHeight(26);
    auto* rad = new QHBoxLayout(linje);
    rad->setContentsMargins(2, 0, 2, 0);
    rad->setSpacing(2);
    btnFirst = LagKnapp(linje, "btnFirst", QStringLiteral("<<"), QString(), false);
    btnPrior = LagKnapp(linje, "btnPrior", QStringLiteral("<"), QString(), false);
    // Shows "1" until a report is held; after that, only OppdaterSidenummer changes it.
    pnlPageNumber = new QLabel(QStringLiteral("1"), linje);
    pnlPageNumber->setObjectName(QStringLiteral("pnlPageNumber"));
    pnlPageNumber->setFrameShape(QFrame::Panel);
    pnlPageNumber->setFrameShadow(QFrame::Sunken);
    pnlPageNumber->setAlignment(Qt::AlignCenter);
    pnlPageNumber->setMinimumWidth(36);
    btnNext = LagKnapp(linje, "btnNext", QStringLiteral(">"), QString(), false);
    btnLast = LagKnapp(linje, "btnLast", QStringLiteral(">>"), QString(), false);
    btnWholePage =
        LagKnapp(linje, "btnWholePage", QStringLiteral("▣"), QStringLiteral("Hele siden"), true);
    btnPageWidth =
        LagKnapp(linje, "btnPageWidth", QStringLiteral("↔"), QStringLiteral("Side bredde"), true);
    btn100Percent =
        LagKnapp(linje, "btn100Percent", QStringLiteral("1:1"), QStringLiteral("100% Zoom"), true);
    SpeedButton1 =
        LagKnapp(linje, "SpeedButton1", QStringLiteral("%"), QStringLiteral("Genrell Zoom"), true);
    cbProsent = new QComboBox(linje);
    cbProsent->setObjectName(QStringLiteral("cbProsent"));
    // Entries are written both as "300%" and as "200 %". BrukProsent keeps only the digits, so
    // both forms give a plain number, for example "125 %" gives 125.
    cbProsent->addItems({QStringLiteral("300%"), QStringLiteral("275%"), QStringLiteral("250%"),
                         QStringLiteral("225%"), QStringLiteral("200 %"), QStringLiteral("175 %"),
                         QStringLiteral("150 %"), QStringLiteral("125 %"), QStringLiteral("100 %"),
                         QStringLiteral("75 %"), QStringLiteral("50 %"), QStringLiteral("25 %")});
    cbProsent->setCurrentText(QStringLiteral("125 %"));
    // Disabled until the percentage button is pressed, and disabled again by any other zoom
    // button.
    cbProsent->setEnabled(false);
    btnExport = LagKnapp(linje, "btnExport", QStringLiteral("Eksport"),
                         QStringLiteral("Eksporter data til fil"), false);
    // Hidden until SettVisEksport(true) is called.
    btnExport->setVisible(false);
    for (QWidget* w : std::initializer_list<QWidget*>{
             btnFirst, btnPrior, pnlPageNumber, btnNext, btnLast, btnWholePage, btnPageWidth,
             btn100Percent, SpeedButton1, cbProsent, btnExport})
        rad->addWidget(w);
    // The stretch keeps the controls packed at the left end of the row.
    rad->addStretch(1);

    auto* kolonne = new QVBoxLayout(this);
    kolonne->setContentsMargins(0, 0, 0, 0);
    kolonne->setSpacing(0);
    // Stretch factor 1 gives the viewer all spare height, while the toolbar row keeps its fixed
    // height.
    kolonne->addWidget(ppViewer, 1);
    kolonne->addWidget(linje);

    connect(btnFirst, &QToolButton::clicked, this, &TFrameCustomReportView::FoersteSide);
    connect(btnPrior, &QToolButton::clicked, this, &TFrameCustomReportView::ForrigeSide);
    connect(btnNext, &QToolButton::clicked, this, &TFrameCustomReportView::NesteSide);
    connect(btnLast, &QToolButton::clicked, this, &TFrameCustomReportView::SisteSide);
    // Each fixed zoom mode lifts the other zoom buttons, sets the viewer's mode and disables the
    // combo, because a percentage only counts in the Prosent mode.
    connect(btnWholePage, &QToolButton::clicked, this, [this] {
        ZoomKnapp(btnWholePage);
        ppViewer->SettZoomInnstilling(TZoomInnstilling::HeleSiden);
        cbProsent->setEnabled(false);
    });
    connect(btnPageWidth, &QToolButton::clicked, this, [this] {
        ZoomKnapp(btnPageWidth);
        ppViewer->SettZoomInnstilling(TZoomInnstilling::SideBredde);
        cbProsent->setEnabled(false);
    });
    connect(btn100Percent, &QToolButton::clicked, this, [this] {
        ZoomKnapp(btn100Percent);
        ppViewer->SettZoomInnstilling(TZoomInnstilling::Prosent100);
        cbProsent->setEnabled(false);
    });
    // Switching to the percentage mode applies the combo's current entry at once (125 at first),
    // so the view changes before the user picks anything.
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        ZoomKnapp(SpeedButton1);
        ppViewer->SettZoomInnstilling(TZoomInnstilling::Prosent);
        BrukProsent();
        cbProsent->setEnabled(true);
    });
    // The user can pick only while the combo is enabled, so a choice here is applied in the
    // percentage mode.
    connect(cbProsent, &QComboBox::activated, this, [this] {
        cbProsent->setEnabled(true);
        BrukProsent();
    });
    connect(btnExport, &QToolButton::clicked, this, &TFrameCustomReportView::btnExportClick);
    // Keeps the label in step when the viewer changes page on its own, not only through the four
    // page buttons.
    connect(ppViewer, &TRapportViser::SideEndret, this,
            &TFrameCustomReportView::OppdaterSidenummer);
}

// A click has already set the pressed button's own state; clicking a button that is down lifts it,
// so all four can end up raised.
void TFrameCustomReportView::ZoomKnapp(QToolButton* knapp) {
    // One group: the button pressed is down (or up again, all may be up), the rest up.
    for (QToolButton* b : {btnWholePage, btnPageWidth, btn100Percent, SpeedButton1})
        if (b != knapp) b->setChecked(false);
}

// The flag is stored in visEksport_ as well as deciding whether the button is shown.
void TFrameCustomReportView::SettVisEksport(bool flagg) {
    visEksport_ = flagg;
    btnExport->setVisible(flagg);
}

// The label is updated right after the move, so it does not depend on the viewer also sending
// SideEndret.
void TFrameCustomReportView::FoersteSide() {
    if (!ppViewer->HarRapport()) return;
    ppViewer->FoersteSide();
    OppdaterSidenummer();
}

void TFrameCustomReportView::ForrigeSide() {
    if (!ppViewer->HarRapport()) return;
    ppViewer->ForrigeSide();
    OppdaterSidenummer();
}

void TFrameCustomReportView::NesteSide() {
    if (!ppViewer->HarRapport()) return;
    ppViewer->NesteSide();
    OppdaterSidenummer();
}

void TFrameCustomReportView::SisteSide() {
    if (!ppViewer->HarRapport()) return;
    ppViewer->SisteSide();
    OppdaterSidenummer();
}

// Without a report the label keeps the last number shown.
void TFrameCustomReportView::OppdaterSidenummer() {
    if (ppViewer->HarRapport()) pnlPageNumber->setText(QString::number(ppViewer->GjeldendeSide()));
}

// An index below 0 means no entry is selected, and the zoom is left as it is. If no digits remain,
// toInt fails and the zoom also stays.
void TFrameCustomReportView::BrukProsent() {
    if (cbProsent->currentIndex() < 0) return;
    const QString siffer =
        cbProsent->currentText().remove(QRegularExpression(QStringLiteral("[^0-9]")));
    bool ok = false;
    const int prosent = siffer.toInt(&ok);
    if (ok && prosent >= 0) ppViewer->SettZoomProsent(prosent);
}

// Opens the export dialog modally in mode 0 with this frame's viewer as its source; exec returns
// only when the dialog is closed.
void TFrameCustomReportView::btnExportClick() {
    TfrmEksportDlg dialog(this);
    dialog.SettEksportModus(0);
    dialog.Viewer = ppViewer;
    dialog.exec();
}

} // namespace sirko
