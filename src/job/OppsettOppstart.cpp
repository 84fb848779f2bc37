// Reads the program-wide modules once per operation; they live until the program ends.
// A session application lock on SQL Server stays with the session, so the posting job
// of the same run takes it again without waiting.
#include "OppsettOppstart.h"

#include "core/Felles.h"
#include "core/SirkoApplication.h"
#include "db/DBFunksjoner.h"
#include "db/DBHlpr.h"
#include "db/SQLConnection.h"
#include "db/dbxMaindm.h"
#include "engine/GenFelt.h"
#include "services/Loggdm.h"
#include "services/MeldingDef.h"
#include "services/MeldingXml.h"
#include "services/Ny_IP.h"
#include "services/ParametereDM.h"

namespace sirko {

namespace {

// The machine's address is looked up once per run (it reads the adapter list).
const std::string& NettverksadresseEnGang() {
    static const std::string adresse = ChosenIpAddress();
    return adresse;
}

} // namespace

TMiljoe MiljoeFraOppstart() {
    return TMiljoe{
        .LagKlasse = DataAccessLayerClass,
        .Databaser = {DatabaseNames[0], DatabaseNames[1]},
        .Parametere = ZRBParams,
        .Logg = Logg,
        .ProgramMappe = SirkoApplication().ExePath,
        .Dialekt = DialektAv(*DBHlpr()),
        .DBFunksjoner = DBFunksjonerClass,
        .SendMelding =
            [](int type, const std::string& overskrift, const std::string& tekst, int mottaker,
               int avsender) {
                SendMelding({SirkoApplication().ExePath, XmlMeldingerPaa(ZRBParams)}, type,
                            overskrift, tekst, 0, avsender, mottaker);
            },
        .Programversjon = GetVersionString(),
        .Nettverksadresse = NettverksadresseEnGang(),
        .Maskinnavn = GetComputerNameText(),
    };
}

std::unique_ptr<TJobbLaas> TaButikkensJobbLaas() {
    TSQLConnection* hoved = dmdbxMain ? dmdbxMain->ConnectionByIndex(0) : nullptr;
    if (hoved && hoved->DriverName == "SQLite")
        return TJobbLaas::TaFil(hoved->Params.Value("Database") + ".zuridirad.lock");
    return TJobbLaas::TaIDatabasen(CreateDataAccessLayer(DatabaseNames[0]));
}

bool ButikkenHoldesAvEnKjoering() {
    TSQLConnection* hoved = dmdbxMain ? dmdbxMain->ConnectionByIndex(0) : nullptr;
    return hoved && hoved->DriverName == "SQLite" &&
           TJobbLaas::HoldesFil(hoved->Params.Value("Database") + ".zuridirad.lock");
}

} // namespace sirko
