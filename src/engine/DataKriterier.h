// The run criteria of a report run: the period, the sales point and the optional
// selections (ZNR, deposit goods groups and departments, airport code, external
// name). -1 means "not given" for the five selection numbers; the sales point starts at
// 0, the store itself, until a sales point loop sets it. The posting data fills the deposit
// numbers from stored parameters; the report window fills what its user chose.
#pragma once

#include "core/DateTime.h"

#include <string>

namespace sirko {

struct TBaseCriteria {
    virtual ~TBaseCriteria() = default;
    TDateTime FraDato = 0;
    TDateTime TilDato = 0;
    int UtsalgsstedNr = 0;
};

struct TDynRapCriteria : TBaseCriteria {
    int ZNr = -1;
    int VaregruppeNrPantInn = -1;
    int AvdelingsNrPantInn = -1;
    int VaregruppeNrPantUt = -1;
    int AvdelingsNrPantUt = -1;
    std::string Flyplasskode;
    std::string EksternNavn;
};

} // namespace sirko
