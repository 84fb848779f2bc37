// Creation of the process's Qt application, chosen so batch runs need no display.
// The argument vector must outlive the application object, hence the statics.
#include "QtMiljoe.h"

#include <QApplication>
#include <QGuiApplication>

#include <cstdlib>
#include <cstring>

namespace sirko {

namespace {
bool TomMiljoeVariabel(const char* navn) {
    const char* v = std::getenv(navn);
    return v == nullptr || *v == '\0';
}
} // namespace

void SikreQtApplikasjon() {
    if (QCoreApplication::instance() != nullptr) return;
    if (TomMiljoeVariabel("QT_QPA_PLATFORM") && TomMiljoeVariabel("DISPLAY") &&
        TomMiljoeVariabel("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char navn[] = "zuridirad";
    static char* argv[] = {navn, nullptr};
    // Never freed: Qt's own statics must outlive every report object of the process.
    new QApplication(argc, argv);
}

bool HarSynligSkjerm() {
    const QString plattform = QGuiApplication::platformName();
    return !plattform.isEmpty() && plattform != QLatin1String("offscreen") &&
           plattform != QLatin1String("minimal");
}

QFont RapportFont(double pikselStoerrelse, bool fet) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(qMax(1, qRound(pikselStoerrelse)));
    font.setBold(fet);
    font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferNoShaping | QFont::PreferOutline));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

} // namespace sirko
