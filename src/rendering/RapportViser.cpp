// Viewer zoom: 100 % means the page at its paper size on a 96 dpi screen; page width
// and whole page follow the viewport as the window is resized.
#include "RapportViser.h"

#include "RapportKomponent.h"

#include <QLabel>
#include <QPixmap>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace sirko {

namespace {
// Pixels per millimetre on a 96 dpi screen, about 3.78. At 100 % a page 210 mm wide comes out
// about 794 pixels wide.
constexpr double kSkjermPikslerPerMm = 96.0 / 25.4;
// Skala subtracts this margin from both sides of the viewport, and Tegn adds it to the label's
// minimum size, so a fitted page never touches the viewport's edges.
constexpr int kSideMarg = 12; // space around the page in the viewer, pixels
} // namespace

// With a resizable widget the label fills the viewport, so AlignCenter centres the page. Tegn sets
// a minimum size on the label, and scroll bars appear once the page is larger than the viewport.
TRapportViser::TRapportViser(QWidget* parent) : QScrollArea(parent), flate_(new QLabel) {
    setObjectName(QStringLiteral("ppViewer"));
    setBackgroundRole(QPalette::Window);
    flate_->setAlignment(Qt::AlignCenter);
    flate_->setBackgroundRole(QPalette::Window);
    setWidget(flate_);
    setWidgetResizable(true);
    setAlignment(Qt::AlignCenter);
}

void TRapportViser::SettRapport(TRapportKomponent* rapport) {
    rapport_ = rapport;
    // Drops the old report's pages, so nothing shown belongs to the previous report until Oppfrisk
    // renders the new one.
    Toem();
}

void TRapportViser::Oppfrisk() {
    if (rapport_ == nullptr) return;
    VisDokument(rapport_->Render());
}

void TRapportViser::VisDokument(std::shared_ptr<const TRapportDokument> dok) {
    dok_ = std::move(dok);
    // Every new document opens on its first page. SideEndret is emitted even when the page number
    // stays 1.
    side_ = 0;
    Tegn();
    emit SideEndret(GjeldendeSide());
}

void TRapportViser::Toem() {
    dok_.reset();
    side_ = 0;
    flate_->clear();
}

int TRapportViser::SideAntall() const {
    return dok_ ? static_cast<int>(dok_->Sider.size()) : 0;
}

void TRapportViser::GaaTilSide(int side) {
    // The empty check is needed because std::clamp needs an upper bound of at least 1. Example:
    // with 7 pages, GaaTilSide(9) clamps to 7, giving side_ 6.
    if (!dok_ || dok_->Sider.empty()) return;
    int ny = std::clamp(side, 1, SideAntall()) - 1;
    // Asking for the current page does nothing: no redraw, no scroll reset and no signal.
    if (ny == side_) return;
    side_ = ny;
    Tegn();
    verticalScrollBar()->setValue(0);
    emit SideEndret(GjeldendeSide());
}

void TRapportViser::FoersteSide() {
    GaaTilSide(1);
}
void TRapportViser::ForrigeSide() {
    // On page 1 this asks for page 0, which clamps back to 1 and so changes nothing.
    GaaTilSide(GjeldendeSide() - 1);
}
void TRapportViser::NesteSide() {
    GaaTilSide(GjeldendeSide() + 1);
}
void TRapportViser::SisteSide() {
    GaaTilSide(SideAntall());
}

void TRapportViser::SettZoomInnstilling(TZoomInnstilling zoom) {
    zoom_ = zoom;
    Tegn();
}

void TRapportViser::SettZoomProsent(int prosent) {
    prosent_ = std::max(1, prosent);
    Tegn();
}

double TRapportViser::Skala() const {
    // Without a document the page is taken as A4 (210 × 297 mm).
    const double bredde = dok_ ? dok_->Bredde / 10.0 : 210.0;
    const double hoeyde = dok_ ? dok_->Hoeyde / 10.0 : 297.0;
    const QSize vindu = viewport()->size() - QSize(2 * kSideMarg, 2 * kSideMarg);
    switch (zoom_) {
    case TZoomInnstilling::HeleSiden:
        // Example: a 818 × 600 viewport leaves 794 × 576. That gives min(3.78, 1.94) = 1.94 px/mm,
        // so height decides. The 0.1 floor keeps a tiny viewport from giving a zero or negative
        // scale.
        return std::max(0.1, std::min(vindu.width() / bredde, vindu.height() / hoeyde));
    case TZoomInnstilling::SideBredde:
        return std::max(0.1, vindu.width() / bredde);
    case TZoomInnstilling::Prosent100:
        return kSkjermPikslerPerMm;
    case TZoomInnstilling::Prosent:
        break;
    }
    // Example: 150 % gives 3.78 × 1.5 ≈ 5.67 px/mm.
    return kSkjermPikslerPerMm * prosent_ / 100.0;
}

void TRapportViser::Tegn() {
    if (!dok_ || dok_->Sider.empty()) {
        flate_->clear();
        return;
    }
    // Only the shown page is rendered, at the current scale. The image is remade on every page,
    // zoom or fitted-size change.
    QImage bilde = SideBilde(*dok_, side_, Skala());
    flate_->setPixmap(QPixmap::fromImage(bilde));
    flate_->setMinimumSize(bilde.size() + QSize(2 * kSideMarg, 2 * kSideMarg));
}

void TRapportViser::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // Only the fitted zooms depend on the viewport size; fixed zooms keep their image when the
    // window resizes.
    if (zoom_ == TZoomInnstilling::HeleSiden || zoom_ == TZoomInnstilling::SideBredde) Tegn();
}

} // namespace sirko
