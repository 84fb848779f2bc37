/*
 * Works out, from a day's list of written files alone, what the ledger holds and which reversals
 * it still needs. NettoIRegnskapet lets each shipped reversal cancel one shipped posting file of
 * the ZNR it takes back. SkyldigeReverseringer starts from the shipped files of replaced
 * settlements the store reverses and drops each one a reversal that counts already covers.
 * VentendeReverseringer adds the targets of unshipped reversals written for live settlements.
 * Every answer is a list of ZNRs in ascending order.
 */
#include "Regnskapsfiler.h"

#include <algorithm>
#include <map>

namespace sirko {
namespace {

// Shipped reversals per settlement they take back.
std::map<int, int> SendteReverseringer(const TDagensRegnskap& dag) {
    std::map<int, int> antall;
    for (const TRegnskapsfil& fil : dag.Filer)
        if (fil.Reverserer && fil.Sendt) ++antall[*fil.Reverserer];
    return antall;
}

// A reversal that will still reach the ledger: shipped, or waiting for a live settlement
// (one waiting for a replaced settlement is never shipped).
bool Gjelder(const TDagensRegnskap& dag, const TRegnskapsfil& fil) {
    return fil.Sendt || !dag.Slettede.count(fil.Znr);
}

} // namespace

std::vector<int> NettoIRegnskapet(const TDagensRegnskap& dag) {
    std::map<int, int> reversert = SendteReverseringer(dag);
    std::vector<int> netto;
    for (const TRegnskapsfil& fil : dag.Filer) {
        if (fil.Reverserer || !fil.Sendt) continue;
        // This is a count, not a flag: two shipped files of ZNR 4 and one shipped reversal of 4
        // leave ZNR 4 in the answer once.
        if (reversert[fil.Znr] > 0) {
            --reversert[fil.Znr];
            continue;
        }
        netto.push_back(fil.Znr);
    }
    std::sort(netto.begin(), netto.end());
    return netto;
}

std::vector<int> SkyldigeReverseringer(const TDagensRegnskap& dag) {
    std::set<int> skyldige;
    for (const TRegnskapsfil& fil : dag.Filer)
        if (!fil.Reverserer && fil.Sendt && dag.Slettede.count(fil.Znr) &&
            dag.SkalReverseres.count(fil.Znr))
            skyldige.insert(fil.Znr);
    for (const TRegnskapsfil& fil : dag.Filer)
        if (fil.Reverserer && Gjelder(dag, fil)) skyldige.erase(*fil.Reverserer);
    return {skyldige.begin(), skyldige.end()};
}

std::vector<int> VentendeReverseringer(const TDagensRegnskap& dag) {
    std::set<int> venter;
    for (int znr : SkyldigeReverseringer(dag))
        venter.insert(znr);
    for (const TRegnskapsfil& fil : dag.Filer)
        if (fil.Reverserer && !fil.Sendt && !dag.Slettede.count(fil.Znr))
            venter.insert(*fil.Reverserer);
    return {venter.begin(), venter.end()};
}

} // namespace sirko
