// What the setup import and the database upgrades work with: the layer class and the
// two store databases, the parameter store, the log, the program folder and the
// database product. The entry fills it from the start-up modules; tests fill it with
// their own store, so the units below never reach program-wide state.
#pragma once

#include "db/BaseDataAccessLayer.h"
#include "db/DBFunksjoner.h"

#include <string>

namespace sirko {

class TZRBParams;
class TLogg;

// The product behind the connections. InterBase cannot be reached on this platform;
// its statements are kept for the store's older servers and tested against a
// recording layer.
enum class TOppsettDialekt { MSSQL, SQLite, InterBase };

struct TOppsettmiljoe {
    TDataAccessLayerClass LagKlasse;
    std::string HovedDatabase = "Sirko";
    std::string SalgsDatabase = "SirkoStoreVaresalg";
    TZRBParams& Parametere;
    TLogg& Logg;
    std::string ProgramMappe; // ends with "/"
    TOppsettDialekt Dialekt = TOppsettDialekt::SQLite;
    TDBFunksjonerClass DBFunksjoner;
};

} // namespace sirko
