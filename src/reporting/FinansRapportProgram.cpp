// finansrapport: start-up and the report request without a window.
#include "FinansRapportProgram.h"

#include "FinansOppgjoerRapportFrm.h"

#include "core/DiagnosticLog.h"
#include "core/SirkoApplication.h"
#include "db/DBFunksjoner.h"
#include "db/DBHlpr.h"
#include "db/dbXDataAccessLayer.h"
#include "db/dbxMaindm.h"
#include "rendering/QtMiljoe.h"

#include <QApplication>

#include <algorithm>
#include <ostream>

namespace sirko {

// Sets the global data-access factory, the program folder and the diagnostic log, connects
// databases 0, 1 and 2, then binds the log and the parameters to database 0 using the dialect read
// after connecting.
TFinansrapportOppstart::TFinansrapportOppstart() {
    DataAccessLayerClass = TdbXDataAccessLayer::Factory();
    programMappe_ = SirkoApplication().ExePath;
    ConfigureDiagnosticLog(false, programMappe_);
    tilkoblinger_ = std::make_unique<TdmdbxMain>();
    for (int indeks : {0, 1, 2})
        tilkoblinger_->ConnectDatabase(indeks, tilkoblinger_->UseMSSQL());
    const TDialekt dialekt = DialektAv(*DBHlpr());
    logg_.SetLayer(DataAccessLayerClass(DatabaseNames[0]), dialekt);
    parametere_.SetLayer(DataAccessLayerClass(DatabaseNames[0]), dialekt);
}

TFinansrapportOppstart::~TFinansrapportOppstart() = default;

// Any std::exception thrown during start-up becomes one line on feil and a null result; every
// caller then returns 1.
std::unique_ptr<TFinansrapportOppstart> TFinansrapportOppstart::Aapne(std::ostream& feil) {
    try {
        return std::make_unique<TFinansrapportOppstart>();
    } catch (const std::exception& e) {
        feil << "finansrapport: databasene kunne ikke åpnes: " << e.what() << "\n";
        return nullptr;
    }
}

// Builds a fresh environment on each call from the first two database names, reading the dialect
// anew.
TMiljoe TFinansrapportOppstart::Miljoe() {
    return TMiljoe{.LagKlasse = DataAccessLayerClass,
                   .Databaser = {DatabaseNames[0], DatabaseNames[1]},
                   .Parametere = &parametere_,
                   .Logg = &logg_,
                   .ProgramMappe = programMappe_,
                   .Dialekt = DialektAv(*DBHlpr()),
                   .DBFunksjoner = DBFunksjonerClass};
}

// Opens the databases, parses the request line, imports delivered definitions and runs the
// request; a non-empty result from Utfoer is printed on ut.
int KjoerRapportForespoersel(const std::string& linje, std::ostream& ut, std::ostream& feil) {
    const auto oppstart = TFinansrapportOppstart::Aapne(feil);
    if (!oppstart) return 1;
    try {
        const TRapportForespoersel f = LesRapportForespoersel(linje);
        // The temporary store exists only for the import and is destroyed at the end of this
        // statement.
        TdmFinansRapportDefinisjoner(DataAccessLayerClass, oppstart->ProgramMappe(),
                                     &oppstart->Logg())
            .ImporterDefinisjoner();
        TRapportKjoerer kjoerer(oppstart->Miljoe());
        const std::string fil = kjoerer.Utfoer(f);
        if (!fil.empty()) ut << fil << "\n";
    } catch (const std::exception& e) {
        std::string melding = e.what();
        std::replace(melding.begin(), melding.end(), '\n', ' ');
        std::replace(melding.begin(), melding.end(), '\r', ' ');
        // The flattened message is logged and printed, so the request's failure appears in both
        // places.
        oppstart->Logg().LogError(kModulRapport, "Rapportforespørsel feilet: " + melding);
        feil << "finansrapport: " << melding << "\n";
        return 2;
    }
    return 0;
}

int KjoerRapportVindu(std::ostream& feil) {
    try {
        // The screen is checked before the databases are opened, so a missing display returns 1
        // without connecting.
        SikreSkjermApplikasjon();
    } catch (const ESkjerm& e) {
        feil << "finansrapport: " << e.what() << "\n";
        return 1;
    }
    const auto oppstart = TFinansrapportOppstart::Aapne(feil);
    if (!oppstart) return 1;
    // Definitions are imported before the window is built, so the lists it shows already include
    // delivered files.
    TdmFinansRapportDefinisjoner(DataAccessLayerClass, oppstart->ProgramMappe(), &oppstart->Logg())
        .ImporterDefinisjoner();
    TfrmFinansOppgjoerRapport vindu(oppstart->Miljoe());
    vindu.VisRapporter(RapporterForVinduet(vindu.Kjoerer().Definisjoner().Rapporter()));
    vindu.show();
    // The exit code is the one QApplication's event loop returns when the window's session ends.
    return QApplication::exec();
}

} // namespace sirko
