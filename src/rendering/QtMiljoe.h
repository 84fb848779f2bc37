// The Qt application object that every rendering path needs: fonts, QPdfWriter and
// QPrinter all need a QGuiApplication, and the viewer and dialogs need widgets. The
// posting job runs unattended on machines without a display; there Qt would abort the
// process when it cannot open one, so the program picks the "offscreen" platform
// itself before the application object exists.
#pragma once

#include <QFont>

namespace sirko {

// Creates the process's QApplication on first use (no-op when one exists); a program
// that wants an application object of its own creates it before any rendering. Without a
// display (no DISPLAY, no WAYLAND_DISPLAY) and no QT_QPA_PLATFORM chosen by the
// caller, the offscreen platform is selected.
void SikreQtApplikasjon();

// True when windows can be shown to a person (not offscreen/minimal).
bool HarSynligSkjerm();

// The report font: DejaVu Sans named explicitly, sized in pixels of the page's
// logical unit, without shaping so that a PDF's text reads back character for
// character (no ligatures), and without hinting so that widths measured for layout
// hold on every device.
QFont RapportFont(double pikselStoerrelse, bool fet = false);

} // namespace sirko
