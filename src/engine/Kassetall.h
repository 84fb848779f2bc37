// What a day's cashier settlements say per payment means: the amount expected from the
// sales and the amount counted. Kept with a posting settlement when it is made, so that
// a later change of the day's cashier settlements is told by its figures (a recount of
// the cash moves the cash difference the posting books), never by when a row was
// touched.
#pragma once

#include "core/Currency.h"

#include <map>
#include <string>
#include <vector>

namespace sirko {

struct TBetalingsmiddeltall {
    Currency Forventet; // BELOEP of the cashier settlements
    Currency Talt;      // BELOEPOPPTALT
    Currency Differanse() const { return Talt - Forventet; }
    bool operator==(const TBetalingsmiddeltall&) const = default;
};

// Per payment means (BETALINGSMIDDELNR).
using TKassetall = std::map<int, TBetalingsmiddeltall>;

struct TKassetallendring {
    int Betalingsmiddel = 0;
    TBetalingsmiddeltall Foer, Naa;
};

// The payment means whose figures differ, in number order; a means missing on one side
// counts as zero there.
std::vector<TKassetallendring> Kassetallendringer(const TKassetall& foer, const TKassetall& naa);

Currency SumForventet(const TKassetall& tall);

// A short stable mark of the figures (16 hex digits), to remember which state was told.
std::string Fingeravtrykk(const TKassetall& tall);

} // namespace sirko
