// The business day: a store's day of sales runs from DOGNFORSKYVNING hours past the
// midnight of its date to the same hour of the next day, so that the night kiosk's
// sales after midnight belong to the day before. Every window on receipts by day, and
// every "is the day over", is made here, so the job, the settlement, the figure check,
// the plan and the cash-register file read the same receipts for a date.
#pragma once

#include "core/DateTime.h"

namespace sirko {

class TZRBParams;

// One date's business day, the half-open window [Start, Slutt).
struct TSalgsdoegn {
    TDateTime Dato = 0;  // the whole date the day is named by
    TDateTime Start = 0; // its first instant
    TDateTime Slutt = 0; // the first instant of the next business day

    bool Inneholder(TDateTime tidspunkt) const { return tidspunkt >= Start && tidspunkt < Slutt; }
    // Over once its last instant has passed: no receipt can still join it.
    bool ErOver(TDateTime naa) const { return naa >= Slutt; }
};

// The store's rule: how many hours past midnight a business day starts.
class TSalgsdoegnregel {
public:
    explicit TSalgsdoegnregel(int timer) : timer_(timer) {}
    // DOGNFORSKYVNING as the store sets it.
    static TSalgsdoegnregel FraParametere(TZRBParams& parametere);

    // The business day of a date (its time of day does not count).
    TSalgsdoegn Doegn(TDateTime dato) const;
    // The date whose business day holds the moment.
    TDateTime DatoFor(TDateTime tidspunkt) const;
    // The last date whose business day is over at the moment.
    TDateTime SisteAvsluttede(TDateTime naa) const { return DatoFor(naa) - 1; }
    int Timer() const { return timer_; }

private:
    TDateTime Start(TDateTime dato) const { return dato + timer_ / 24.0; }

    int timer_;
};

} // namespace sirko
