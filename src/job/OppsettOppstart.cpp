// Reads the program-wide modules once per operation; they live until the program ends.
#include "OppsettOppstart.h"

#include "core/SirkoApplication.h"
#include "db/DBHlpr.h"
#include "services/Loggdm.h"
#include "services/ParametereDM.h"

namespace sirko {

TOppsettDialekt OppsettDialekt(const TDBHelper& dialekt) {
    if (dialekt.IsMSSQL()) return TOppsettDialekt::MSSQL;
    return dialekt.IsSQLite() ? TOppsettDialekt::SQLite : TOppsettDialekt::InterBase;
}

TOppsettmiljoe OppsettmiljoeFraOppstart() {
    return TOppsettmiljoe{
        .LagKlasse = DataAccessLayerClass,
        .HovedDatabase = DatabaseNames[0],
        .SalgsDatabase = DatabaseNames[1],
        .Parametere = *ZRBParams,
        .Logg = *Logg,
        .ProgramMappe = SirkoApplication().ExePath,
        .Dialekt = OppsettDialekt(*DBHlpr()),
        .DBFunksjoner = DBFunksjonerClass,
    };
}

} // namespace sirko
