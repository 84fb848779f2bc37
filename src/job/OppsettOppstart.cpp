// Reads the program-wide modules once per operation; they live until the program ends.
// A session application lock on SQL Server stays with the session, so the posting job
// of the same run takes it again without waiting.
#include "OppsettOppstart.h"

#include "core/SirkoApplication.h"
#include "db/DBHlpr.h"
#include "db/SQLConnection.h"
#include "db/dbxMaindm.h"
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

std::unique_ptr<TJobbLaas> TaButikkensJobbLaas() {
    TSQLConnection* hoved = dmdbxMain ? dmdbxMain->ConnectionByIndex(0) : nullptr;
    if (hoved && hoved->DriverName == "SQLite")
        return TJobbLaas::TaFil(hoved->Params.Value("Database") + ".zuridirad.lock");
    auto lag = CreateDataAccessLayer(DatabaseNames[0]);
    return TJobbLaas::TaIDatabasen(*lag);
}

} // namespace sirko
