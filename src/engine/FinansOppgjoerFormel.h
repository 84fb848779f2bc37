// An extended formula of a figures column: a generic-field number (3000-3999) or a
// goods-sales figure (4000-4005), optionally restricted by selectors, for example
// "4000(VGR:100-199;AVD:3)". Tolk reads the text stored in a report definition; the
// value computations then add the period and the cashier, till or settlement they
// stand for. Selector values are kept as written (a single number, a range "a-b" or a
// list "a,b,c") and become SQL only through LagSQLBetingelse, always as bound
// parameters: the values come from stored definitions and must never change what a
// statement does. Whole numbers are 64-bit, since EAN codes have 13 digits.
#pragma once

#include "core/DateTime.h"
#include "core/Exceptions.h"
#include "core/Variant.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sirko {

// A formula that cannot be read; the message names the reason.
class EFormelFeil : public Exception {
public:
    using Exception::Exception;
};

class TFinansOppgjoerFormel {
public:
    int64_t FormelKode = 0;
    std::string Ean;
    std::string Vgr;
    std::string VareNr;
    std::string Avd;
    TDateTime TilDato = -1; // -1: no period
    TDateTime FraDato = -1;
    int64_t KassererNr = 0; // 0: no restriction, likewise below
    int64_t KasseNr = 0;
    int64_t ZNr = 0;
    std::string VareType;
    int64_t AnsattNr = 0;

    // Reads "code" or "code(SELECTOR:value;...)". Raises EFormelFeil "Feilet ved
    // tolkning av formel: <reason>".
    static TFinansOppgjoerFormel Tolk(std::string_view formel);
};

// A whole decimal number with an optional sign and nothing else (no blanks), read
// without regard to the machine's locale; nullopt when the text is not one or does not
// fit in 64 bits.
std::optional<int64_t> LesHeltall(std::string_view tekst);

// Splits a range at its first "-": (the text before, the text after).
std::pair<std::string, std::string> DelFraTil(std::string_view verdi);

// The text followed by " AND " when it is not empty, else the empty text.
std::string LeggTilAnd(const std::string& tekst);

// The SQL condition of one selector value on a column, with a ":v<n>" marker for every
// value and the values appended to parametre in the order of the markers in the text
// (n counts parametre, so markers stay unique in a statement built up piece by piece).
// Quoted columns (text columns) get the values as text, others as whole numbers where
// they read as one. Empty when the value is blank; " AND " in front when medAnd.
//   single a    C=:v1
//   range a-b   C>=:v1 AND C<=:v2
//   list a,b    C IN (:v1,:v2)            quoted: ((C=:v1) OR (C=:v2) )
// Every form ends in one blank.
std::string LagSQLBetingelse(const std::string& verdi, const std::string& kolonne, bool sitert,
                             bool medAnd, std::vector<Variant>& parametre);

} // namespace sirko
