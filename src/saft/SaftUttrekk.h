// Reads what a cash-register file needs from the store: the master data once, the
// totals each register carried into the period, and then one register's business
// day at a time, as the writer asks for it.
#pragma once

#include "saft/SaftGrunnlag.h"
#include "saft/SaftSkriver.h"
#include "saft/ZRapport.h"

#include "engine/Miljoe.h"

#include <map>
#include <memory>
#include <vector>

namespace sirko::saft {

class TSaftUttrekk {
public:
    explicit TSaftUttrekk(const TMiljoe& miljoe);
    ~TSaftUttrekk();

    // The master data of the period's first to last business day (inclusive).
    TSaftGrunnlag LesGrunnlag(TDateTime fra, TDateTime til);
    TGrandtotaler LesGrandtotaler(const TSaftGrunnlag& grunnlag);
    std::vector<TZBong> LesRegisterdag(const TSaftGrunnlag& grunnlag, int salgssted, int kasse,
                                       TDateTime dag);

private:
    const TMiljoe& miljoe_;
    std::unique_ptr<TDataAccessLayer> hoved_, salg_;
    std::map<int, std::string> artikkelgruppe_; // article -> its group
};

} // namespace sirko::saft
