// What the posting settlement needs from the program that runs it: how to make
// layers and on which databases, the parameter store, the log, the program folder
// (definition files, the posting data record, the posting files), how to send an event
// message to the staff, and what the posting files say about the program and the
// machine. The job fills it from the start-up modules; tests fill it from a store.
#pragma once

#include "db/BaseDataAccessLayer.h"
#include "db/DBFunksjoner.h"
#include "engine/GenFelt.h"

#include <functional>
#include <string>

namespace sirko {

class TZRBParams;
class TLogg;

// An event message of the given kind: heading, text, receiver node, sender node.
using TSendMelding = std::function<void(int type, const std::string& overskrift,
                                        const std::string& tekst, int mottaker, int avsender)>;

struct TPosteringsmiljoe {
    TDataAccessLayerClass LagKlasse;
    std::string HovedDatabase = "Sirko";
    std::string SalgsDatabase = "SirkoStoreVaresalg";
    TZRBParams& Parametere;
    TLogg& Logg;
    std::string ProgramMappe; // ends with "/"
    bool ErMSSQL = false;
    // The product behind the main database: the generic field layout and the setup's
    // statements depend on it.
    TGenFeltDialekt Dialekt = TGenFeltDialekt::SQLite;
    TDBFunksjonerClass DBFunksjoner;
    TSendMelding SendMelding; // none: nothing is sent
    // The posting file's appversion ("major.minor.release.build"), host (the machine's
    // IPv4 address, empty when none was found) and hostname.
    std::string Programversjon = "0.0.0.0";
    std::string Nettverksadresse;
    std::string Maskinnavn = "Unknown";
};

} // namespace sirko
