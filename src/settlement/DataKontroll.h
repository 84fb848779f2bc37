// The decisions of the posting settlement's guards, apart from the database so that
// they can be reasoned about and tested on their own: whether posting data carries
// anything, what the penny rounding of one sales point must do, and whether a
// settlement may be approved. The store (DazirazuzsOppgjoerLager.h) reads the sums,
// asks these functions and writes what they decide.
#pragma once

#include "core/ClientDataSet.h"
#include "core/Currency.h"

#include <functional>
#include <optional>
#include <string>

namespace sirko {

class TLogg;

// The account whose credit line takes a sales point's penny difference.
inline constexpr int kOreavrundingKonto = 7771;

// Whole øre toward zero: 12.3456 -> 12.34, -12.3456 -> -12.34.
inline Currency TrunkerTilOre(Currency beloep) {
    return beloep.TruncToOere();
}

// The amount as the log writes it: the machine's decimal separator, no trailing zeros
// ("0,03", "1", "-0,5").
std::string BeloepSomLoggtekst(Currency beloep);

// False, with a warning in the log, when the posting data has no rows or its only row
// carries no amount; true otherwise.
bool SjekkData(const TClientDataSet& data, TLogg& logg);

enum class TAvrundingArt {
    IngenDifferanse,   // debit and credit agree to the øre
    ForStorDifferanse, // beyond the tolerance: left for approval to refuse
    OppdaterLinje,     // the sales point's rounding line takes the difference
    OpprettLinje,      // a new rounding line takes the difference
};

struct TOreavrunding {
    TAvrundingArt Art = TAvrundingArt::IngenDifferanse;
    Currency Differanse; // debit minus credit, each truncated to whole øre
    Currency NyttBeloep; // the rounding line's credit amount after the change
};

// What the penny rounding does for one sales point with these sums, given the credit
// amount of its rounding line when it has one. A difference equal to the tolerance is
// still corrected. A rounding line whose new amount is 0 is set to 0, so that the
// sales point balances.
TOreavrunding VurderOreavrunding(Currency debet, Currency kredit,
                                 std::optional<Currency> avrundingslinje, Currency toleranse);

enum class TGodkjenningsutfall {
    Godkjent,
    FinnesIkke,  // no settlement or no lines
    IkkeBalanse, // debit and credit differ in whole øre
    TallAvviker, // receipt payments and settlement payments disagree
};

// The totals of a settlement as approval reads them.
struct TOppgjoerSummer {
    Currency Debet, Kredit;
};

// Forced approval passes any settlement that has lines; otherwise debit and credit
// must agree in whole øre and, when the figures are to be verified, tallErGodkjent
// (asked only then) must answer true.
TGodkjenningsutfall VurderGodkjenning(const std::optional<TOppgjoerSummer>& summer, bool tving,
                                      bool verifiserTall,
                                      const std::function<bool()>& tallErGodkjent);

} // namespace sirko
