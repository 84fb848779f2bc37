// The database upgrades and setup changes that every version 2 run applies before its
// command: the columns and the sales database's BANKKORT table the posting settlement
// needs, the main database's SAFTKODE table the cash-register file reads (with its
// delivered defaults), the suite scheduler's row that starts the job, and the renaming
// or removal of what the job's first generation left behind. Every step looks before it
// changes, so a second run changes nothing but repeating the clean-up statements.
#pragma once

#include "engine/Miljoe.h"

namespace sirko {

class TBaseDBFunksjoner;

// Makes the ledger's history of shipped files (DAZIRAZUZSSENDT) where it is missing:
// by the upgrade, and by the export under either configuration.
void SikreRegnskapsfiler(TBaseDBFunksjoner& hoved, TDialekt dialekt);

class TDatabaseoppgradering {
public:
    explicit TDatabaseoppgradering(const TMiljoe& miljoe);

    // Databaseoppgraderinger, then OppsettEndringer.
    void OppgraderOppsett();
    void Databaseoppgraderinger();
    void OppsettEndringer();

private:
    void OppgraderHoveddatabasen();
    void OppgraderSalgsdatabasen();
    // Copies the main database's bank card types that the sales database lacks, so a
    // copy that stopped halfway is finished by the next run.
    void KopierBankkort(TBaseDBFunksjoner& salg);
    void LeggTilTidsstyringVedBehov(TDataAccessLayer& lag);

    const TMiljoe& miljoe_;
};

} // namespace sirko
