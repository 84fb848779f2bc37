// The one context every unit below the entry points works with: how to make layers and
// on which databases, the parameter store, the log, the program folder, the database
// product, the clock, and what the program says about itself to the staff and to the
// posting files. The entry points build it once from the start-up modules; tests build
// it from their own store. No unit that takes it reaches program-wide state.
#pragma once

#include "core/DateTime.h"
#include "db/BaseDataAccessLayer.h"
#include "db/DBFunksjoner.h"
#include "db/Dialekt.h"

#include <functional>
#include <string>

namespace sirko {

class TZRBParams;
class TLogg;

// The two store databases, by their logical names: the main store (settlements,
// generic fields, definitions, parameters, log) and the sales store (receipts). The
// program's are DatabaseNames 0 and 1.
struct TDatabasenavn {
    std::string Hoved = "Sirko";
    std::string Salg = "SirkoStoreVaresalg";
};

// An event message of the given kind: heading, text, receiver node, sender node.
using TSendMelding = std::function<void(int type, const std::string& overskrift,
                                        const std::string& tekst, int mottaker, int avsender)>;

// The moment by a run's clock; an empty clock is the program clock.
inline TDateTime NaaEtter(const std::function<TDateTime()>& klokke) {
    return klokke ? klokke() : Now();
}

struct TMiljoe {
    TDataAccessLayerClass LagKlasse;
    TDatabasenavn Databaser;
    // The parameter store and the log; either may be null where a unit can do without
    // (no thresholds or settings, nothing logged). The posting job requires both.
    TZRBParams* Parametere = nullptr;
    TLogg* Logg = nullptr;
    std::string ProgramMappe;            // ends with "/"
    TDialekt Dialekt = TDialekt::SQLite; // of the main database
    TDBFunksjonerClass DBFunksjoner;
    // The clock every decision of a run is taken by; empty: the program clock.
    std::function<TDateTime()> Klokke;
    TSendMelding SendMelding; // none: nothing is sent
    // The posting file's appversion ("major.minor.release.build"), host (the machine's
    // IPv4 address, empty when none was found) and hostname.
    std::string Programversjon = "0.0.0.0";
    std::string Nettverksadresse;
    std::string Maskinnavn = "Unknown";

    bool ErMSSQL() const { return Dialekt == TDialekt::MSSQL; }
    TDateTime Naa() const { return NaaEtter(Klokke); }
};

} // namespace sirko
