// Reads what a cash-register file needs from the store: the master data, the code
// mapping and the settlements once, the history each register carried into the
// period, and then one register's business day of receipts at a time, as the writer
// asks for it.
#pragma once

#include "saft/SaftGrunnlag.h"
#include "saft/SaftSkriver.h"
#include "saft/ZRapport.h"

#include "engine/Miljoe.h"

#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

namespace sirko::saft {

class TSaftUttrekk {
public:
    explicit TSaftUttrekk(const TMiljoe& miljoe);
    ~TSaftUttrekk();

    // The master data and settlements of the period's first to last business day
    // (inclusive). A payment means the receipts use and BETALINGSMIDDEL lacks, or a code
    // of SAFTKODE the standard does not have, raises an error naming it.
    TSaftGrunnlag LesGrunnlag(TDateTime fra, TDateTime til);
    TGrandtotaler LesGrandtotaler(const TSaftGrunnlag& grunnlag);
    std::vector<TZBong> LesRegisterdag(const TSaftGrunnlag& grunnlag, int salgssted, int kasse,
                                       TDateTime dag);

private:
    TSaftKodetabell LesKoder(std::vector<std::string>& advarsler);
    std::map<std::pair<int, int>, TKasse> LesKasseoppgjoer(const TSaftGrunnlag& g);
    void LesKassereroppgjoer(TSaftGrunnlag& g);

    const TMiljoe& miljoe_;
    std::unique_ptr<TDataAccessLayer> hoved_, salg_;
    std::map<int, std::string> artikkelgruppe_; // article -> its group
    std::unordered_set<int> utenforMvaloven_;   // articles whose 0 % sales are outside it
};

} // namespace sirko::saft
