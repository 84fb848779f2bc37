// Creation of the process's Qt application: offscreen for batch work, on a display
// checked beforehand for windows. The argument vector must outlive the application
// object, hence the statics.
#include "QtMiljoe.h"

#include <QApplication>
#include <QGuiApplication>

#include <spdlog/spdlog.h>

#include <xcb/xcb.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace sirko {

namespace {

std::string MiljoeVariabel(const char* navn) {
    const char* v = std::getenv(navn);
    return v != nullptr ? v : "";
}

// Qt's own remarks (a missing XDG_RUNTIME_DIR under cron, font fallbacks) belong in the
// diagnostic log, not on the standard error that the scheduler mails to the staff.
void QtMelding(QtMsgType type, const QMessageLogContext&, const QString& tekst) {
    const std::string t = "Qt: " + tekst.toStdString();
    switch (type) {
    case QtDebugMsg:
    case QtInfoMsg:
        spdlog::debug(t);
        break;
    case QtWarningMsg:
        spdlog::warn(t);
        break;
    default:
        spdlog::error(t);
        break;
    }
}

// `plattform` empty: QT_QPA_PLATFORM or Qt's default decides. A given platform
// overrides QT_QPA_PLATFORM, as Qt's own -platform option does.
void LagApplikasjon(const char* plattform) {
    static char navn[] = "zuridirad";
    static char plattformValg[] = "-platform";
    static std::string plattformNavn;
    static char* argv[] = {navn, nullptr, nullptr, nullptr};
    static int argc = 1;
    if (plattform != nullptr) {
        plattformNavn = plattform;
        argv[1] = plattformValg;
        argv[2] = plattformNavn.data();
        argc = 3;
    }
    qInstallMessageHandler(QtMelding);
    // Never freed: Qt's own statics must outlive every report object of the process.
    new QApplication(argc, argv);
    // Qt sets the whole C locale from the environment. Numbers are read and written
    // with a decimal point throughout the program and its libraries (parameters,
    // SQL, XML), so number formatting goes back to the C locale.
    std::setlocale(LC_NUMERIC, "C");
}

const char* XcbFeil(int kode) {
    switch (kode) {
    case XCB_CONN_CLOSED_PARSE_ERR:
        return "ugyldig skjermnavn";
    case XCB_CONN_CLOSED_INVALID_SCREEN:
        return "skjermen finnes ikke på X-serveren";
    default:
        return "ingen X-server svarer eller forbindelsen ble avvist";
    }
}

// Qt's xcb platform ends the process when it cannot connect; asking the X server
// first turns that into an exception.
void KrevXSkjerm() {
    const std::string skjerm = MiljoeVariabel("DISPLAY");
    if (skjerm.empty()) throw ESkjerm("Ingen skjerm å vise vinduer på: DISPLAY er ikke satt");
    xcb_connection_t* forbindelse = xcb_connect(skjerm.c_str(), nullptr);
    const int feil = xcb_connection_has_error(forbindelse);
    xcb_disconnect(forbindelse);
    if (feil != 0) throw ESkjerm("Kan ikke åpne skjermen DISPLAY=" + skjerm + ": " + XcbFeil(feil));
}

// The X display is checked whenever Qt will use xcb: chosen by name, or left to Qt
// outside a Wayland session.
bool BrukerX() {
    const std::string valgt = MiljoeVariabel("QT_QPA_PLATFORM");
    if (!valgt.empty()) return valgt.rfind("xcb", 0) == 0;
    return MiljoeVariabel("WAYLAND_DISPLAY").empty();
}

} // namespace

void SikreQtApplikasjon() {
    if (QCoreApplication::instance() != nullptr) return;
    LagApplikasjon("offscreen");
}

void SikreSkjermApplikasjon() {
    if (QCoreApplication::instance() != nullptr) {
        if (!HarSynligSkjerm())
            throw ESkjerm("Programmet kjører uten skjerm (plattform " +
                          QGuiApplication::platformName().toStdString() +
                          "); vinduer kan ikke vises");
        return;
    }
    if (BrukerX()) KrevXSkjerm();
    LagApplikasjon(nullptr);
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
