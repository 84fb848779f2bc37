// Built into every executable that draws text with Qt. fontconfig (under Qt's fonts)
// keeps its configuration for the life of the process, allocated once; the leak checker
// of sanitizer builds would report it at every exit. The suppression is expected, so
// its summary is not printed either.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
