// The version of the delivered install script. The main script names its version in a
// marker line ("-- konteringsversjon = 3.0.1"); the installed version is the parameter
// DAZIRAZUZVERSJON, which the script itself writes. Versions compare part by part as
// numbers, major first, so 2.0.10 is newer than 2.0.9.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <vector>

namespace sirko {

inline constexpr const char* kVersjonsmerke = "konteringsversjon = ";

struct TSkriptversjon {
    int Hoved = 0;
    int Under = 0;
    int Rettelse = 0;

    auto operator<=>(const TSkriptversjon&) const = default;
    // "major.minor.patch"
    std::string Tekst() const;
};

// Three decimal integers separated by "."; blanks around a part are allowed. Anything
// else (a missing or extra part, a sign, a letter) raises EConvertError naming the text.
TSkriptversjon LesSkriptversjon(const std::string& tekst);

// The text after the marker in the first line that holds it (exact, case-sensitive):
// at most 20 characters, trimmed. None when no line holds the marker.
std::optional<std::string> FinnVersjonsmerke(const std::vector<std::string>& linjer);

} // namespace sirko
