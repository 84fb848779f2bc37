/*
 * Compares two per-payment-means figure maps, sums their expected amounts and turns figures into a
 * short mark. Kassetallendringer merges the numbers of both maps, so a means found on only one
 * side is still compared. Fingeravtrykk hashes only the non-zero rows, so adding an all-zero means
 * leaves the mark unchanged.
 */
#include "Kassetall.h"

#include <cstdint>
#include <cstdio>
#include <set>

namespace sirko {

std::vector<TKassetallendring> Kassetallendringer(const TKassetall& foer, const TKassetall& naa) {
    // A std::set keeps each number once and in ascending order, which is the order the changes are
    // returned in.
    std::set<int> numre;
    for (const auto& [nr, tall] : foer)
        numre.insert(nr);
    for (const auto& [nr, tall] : naa)
        numre.insert(nr);
    const auto finn = [](const TKassetall& t, int nr) {
        const auto funnet = t.find(nr);
        return funnet == t.end() ? TBetalingsmiddeltall{} : funnet->second;
    };
    std::vector<TKassetallendring> endringer;
    for (int nr : numre) {
        const TKassetallendring e{nr, finn(foer, nr), finn(naa, nr)};
        // Uses the defaulted ==, so a means is dropped when both Forventet and Talt match,
        // including one that is absent on one side and all zero on the other.
        if (!(e.Foer == e.Naa)) endringer.push_back(e);
    }
    return endringer;
}

Currency SumForventet(const TKassetall& tall) {
    Currency sum;
    for (const auto& [nr, t] : tall)
        sum += t.Forventet;
    return sum;
}

std::string Fingeravtrykk(const TKassetall& tall) {
    // FNV-1a over the figures as exact text, the zero figures left out.
    std::uint64_t h = 14695981039346656037ull;
    const auto ta = [&](const std::string& tekst) {
        for (unsigned char c : tekst) {
            h ^= c;
            h *= 1099511628211ull;
        }
    };
    for (const auto& [nr, t] : tall) {
        if (t.Forventet == Currency() && t.Talt == Currency()) continue;
        ta(std::to_string(nr) + ":" + t.Forventet.ToString(4, '.') + "/" + t.Talt.ToString(4, '.') +
           ";");
    }
    char tekst[17];
    // The %016llx format pads to 16 digits, so a hash of 0xff gives "00000000000000ff" and the
    // buffer holds exactly 16 digits plus the terminator.
    std::snprintf(tekst, sizeof tekst, "%016llx", static_cast<unsigned long long>(h));
    return tekst;
}

} // namespace sirko
