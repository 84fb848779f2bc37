// Windows are driven under a real X server. A test suite that shows widgets marks
// itself with VisesPaaSkjerm; when a run selects any of its tests, the process gets an
// X display and makes its Qt application on Qt's xcb platform before the first test
// runs (one per process, and batch work would make it offscreen). Without DISPLAY the
// process starts its own Xvfb, which it stops at the end. A run of only batch tests
// keeps no display, so PDF output is tested that way too.
#pragma once

#include <string>

namespace sirko::testing {

// Registers a suite that shows widgets; meant for a namespace-scope initialiser.
bool VisesPaaSkjerm(const char* testSuite);

// Why no X display could be provided; empty when there is one.
const std::string& SkjermFeil();

} // namespace sirko::testing
