// The Qt application object that every rendering path needs: fonts, QPdfWriter and
// QPrinter all need a QGuiApplication, and the viewer and dialogs need widgets. The
// posting job runs unattended, often from a scheduler that hands down a DISPLAY whose
// X server is long gone; Qt ends the process when it cannot open the display it is
// told to use. So batch work never touches a display, and a program that shows
// windows checks its display first and learns of a missing one as an exception.
#pragma once

#include "core/Exceptions.h"

#include <QFont>

namespace sirko {

// No display to show windows on.
class ESkjerm : public Exception {
public:
    using Exception::Exception;
};

// For batch work (the job, report requests, anything printed to a file): creates the
// process's QApplication on first use on the offscreen platform, whatever DISPLAY or
// QT_QPA_PLATFORM say; no-op when an application exists. A program that shows
// windows calls SikreSkjermApplikasjon before any rendering.
void SikreQtApplikasjon();

// For a program that shows windows: creates the QApplication on the platform
// QT_QPA_PLATFORM names, else Qt's own choice, once the X display in DISPLAY has
// answered. Raises ESkjerm naming DISPLAY when there is no display to open, or when
// the process's application already runs without one.
void SikreSkjermApplikasjon();

// True when windows can be shown to a person (not offscreen/minimal).
bool HarSynligSkjerm();

// The report font: DejaVu Sans named explicitly, sized in pixels of the page's
// logical unit, without shaping so that a PDF's text reads back character for
// character (no ligatures), and without hinting so that widths measured for layout
// hold on every device.
QFont RapportFont(double pikselStoerrelse, bool fet = false);

} // namespace sirko
