// Shared helpers of the rendering tests: a temporary folder, running the poppler
// tools and reading files back.
#pragma once

#include <string>

namespace sirko::testing {

class TTempMappe {
public:
    TTempMappe();
    ~TTempMappe();
    const std::string& Sti() const { return sti_; }
    std::string Fil(const std::string& navn) const { return sti_ + "/" + navn; }

private:
    std::string sti_;
};

struct TKjoering {
    int Kode = -1;
    std::string Utdata;
};
// Runs a shell command and captures standard output.
TKjoering Kjoer(const std::string& kommando);
std::string LesFil(const std::string& fil);
bool FilFinnes(const std::string& fil);
int Forekomster(const std::string& tekst, const std::string& bit);

} // namespace sirko::testing
