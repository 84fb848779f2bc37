// Built into every executable that draws text with Qt. fontconfig (under Qt's fonts)
// keeps its configuration for the life of the process, allocated once; the leak checker
// of sanitizer builds would report it at every exit.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}
