// Reads what a cash-register file needs from the store: the master data, and the
// registers that sold in the period.
#pragma once

#include "saft/SaftGrunnlag.h"

#include "engine/Miljoe.h"

#include <memory>

namespace sirko::saft {

class TSaftUttrekk {
public:
    explicit TSaftUttrekk(const TMiljoe& miljoe);
    ~TSaftUttrekk();

    // The master data of the period's first to last business day (inclusive).
    TSaftGrunnlag LesGrunnlag(TDateTime fra, TDateTime til);

private:
    const TMiljoe& miljoe_;
    std::unique_ptr<TDataAccessLayer> hoved_, salg_;
};

} // namespace sirko::saft
