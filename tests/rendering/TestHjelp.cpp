// Test helpers. QT_HASH_SEED must be fixed before Qt's first hash is seeded, which is
// before any test body runs, so it is set by a static initialiser here; it makes PDF
// files byte-stable between runs.
#include "TestHjelp.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace sirko::testing {

namespace {
const bool kHashFroe = [] {
    setenv("QT_HASH_SEED", "0", 1);
    return true;
}();
} // namespace

TTempMappe::TTempMappe() {
    (void)kHashFroe;
    std::string mal = (std::filesystem::temp_directory_path() / "sirko-rendering-XXXXXX").string();
    if (mkdtemp(mal.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    sti_ = mal;
}

TTempMappe::~TTempMappe() {
    std::error_code ec;
    std::filesystem::remove_all(sti_, ec);
}

TKjoering Kjoer(const std::string& kommando) {
    TKjoering k;
    FILE* p = popen(kommando.c_str(), "r");
    if (p == nullptr) return k;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        k.Utdata.append(buf, n);
    int status = pclose(p);
    k.Kode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return k;
}

std::string LesFil(const std::string& fil) {
    std::ifstream in(fil, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool FilFinnes(const std::string& fil) {
    return std::filesystem::exists(fil);
}

int Forekomster(const std::string& tekst, const std::string& bit) {
    int n = 0;
    for (size_t pos = tekst.find(bit); pos != std::string::npos;
         pos = tekst.find(bit, pos + bit.size()))
        ++n;
    return n;
}

} // namespace sirko::testing

// fontconfig keeps its configuration for the life of the process, allocated once,
// and libcups's PPD cache (built when Qt asks a queue for its paper sizes) loses a
// few option names per printer; on xcb, Qt's D-Bus thread tries once for a session
// bus and libdbus keeps the read buffer of that failed attempt. LeakSanitizer reports
// these at exit although nothing grows with the work done.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:_ppdCacheCreateWithPPD\nleak:libdbus-1.so\n";
}
