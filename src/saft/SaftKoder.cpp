#include "saft/SaftKoder.h"

#include "core/Text.h"

#include <array>
#include <cmath>
#include <utility>

namespace sirko::saft {

std::optional<std::string> StandardMvaKode(double prosent) {
    static const std::array<std::pair<double, const char*>, 4> kKoder = {
        {{25, "3"}, {15, "31"}, {12, "33"}, {0, "5"}}};
    for (const auto& [sats, kode] : kKoder)
        if (std::abs(prosent - sats) < 0.0005) return kode;
    return std::nullopt;
}

std::string Betalingstype(const std::string& navn, bool kontant) {
    if (kontant) return "12001";
    const std::string n = LowerCase(navn);
    const auto har = [&n](const char* ord) { return n.find(ord) != std::string::npos; };
    // Order matters: "gavekort" and "kredittkort" are cards of their own kind.
    if (har("gavekort") || har("gift")) return "12005";
    if (har("kreditt") || har("credit")) return "12003";
    if (har("pant")) return "12008";
    if (har("mobil") || har("vipps")) return "12011";
    if (har("kort") || har("card")) return "12002";
    if (har("kontant") || har("cash")) return "12001";
    return "12999";
}

} // namespace sirko::saft
