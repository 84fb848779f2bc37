// What the accounting folder has received of one day, and what it is still owed. Every
// posting file and reversal the export writes is kept in the settlement store with its
// settlement and, once shipped, the moment it reached the accounting folder. From that
// history alone, never from the flags of the run that posted a day again, each run
// derives which reversals the ledger is owed, so that a day posted again, whatever
// failed or was killed on the way, nets to exactly one live settlement in the ledger:
// every shipped version but the live one has a shipped reversal.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sirko {

// One file written for a day: a settlement's posting file, or the reversal of a replaced
// settlement that its replacement's export wrote before its own file.
struct TRegnskapsfil {
    std::string Navn;              // without folder
    int Znr = 0;                   // the settlement whose export wrote it
    std::optional<int> Reverserer; // a reversal: the settlement it takes back
    bool Sendt = false;            // whole in the accounting folder
};

// What the store knows of one day's ledger.
struct TDagensRegnskap {
    std::vector<TRegnskapsfil> Filer;
    std::set<int> Slettede;       // the day's replaced settlements
    std::set<int> SkalReverseres; // replaced settlements the store reverses in the ledger
};

// The settlements the accounting folder holds net: each shipped posting file that no
// shipped reversal takes back, in ZNR order (once per shipped posting file).
std::vector<int> NettoIRegnskapet(const TDagensRegnskap& dag);

// The replaced settlements whose reversal must still be written: their posting file is
// shipped, the store reverses them, and no reversal of them is shipped or waits to be
// shipped for a settlement that is still live.
std::vector<int> SkyldigeReverseringer(const TDagensRegnskap& dag);

// The reversals the live settlement's posting file must wait for: owed and not written,
// or written for a live settlement and not shipped; empty when it may ship.
std::vector<int> VentendeReverseringer(const TDagensRegnskap& dag);

} // namespace sirko
