// The store suite's default parameter catalogue: 547 rows of type, name, default
// value, description, category and label, in the order in which an empty PARAMETERE
// table receives them (that order becomes NR). The table is data, not code, so that
// the order, the counts per type and per category and the text limits (description 50
// and label 30 characters) can be checked as a whole. A few defaults are not fixed
// texts but are computed at install time (the current time, the program-files folder).
#pragma once

#include <span>
#include <string_view>

namespace sirko {

// PARAMETERTYPE values as stored.
enum TParamType : int { ptString = 0, ptInteger = 1, ptFloat = 2, ptDateTime = 3, ptBoolean = 4 };

// Where a row's default comes from: the fixed text, or a value taken at install time.
enum class TKatalogStandard {
    Fast,         // the text in Verdi
    Naa,          // the current date and time in the regional format
    Programmappe, // the program-files folder + "VazuZurur/Settlement/"
};

struct TParamKatalogRad {
    int Type;
    std::string_view Navn;
    std::string_view Verdi;
    std::string_view Beskrivelse;
    int Kategori;
    std::string_view Ledetekst;
    TKatalogStandard Standard;
};

// All catalogue rows in catalogue order.
std::span<const TParamKatalogRad> ParameterKatalog();

} // namespace sirko
