// The demo store: a small grocery chain store with a café and a night kiosk, drawn
// from a seeded generator so that the same seed always gives the same store. It
// writes the master data once (company, sales points, tills, cashiers, departments
// with revenue accounts, goods groups, articles, payment means with accounts, the
// deposit and account parameters) and then one business day at a time: the receipts
// and the cashier, till and day settlements the tills would have made of them.
//
// A day's receipts run from 06:00 to 22:30, and the kiosk sells on until 03:00 the
// next morning, which still belongs to the business day (DOGNFORSKYVNING 3). Every
// receipt's lines equal its payments (a cancelled receipt has no payments), and the
// settlements are sums of the receipts, beside what a till keeps of its own (line
// corrections, drawer openings without a sale, cash paid in and out); only the counted
// cash may fall short. The
// store is closed on Sundays, and one day near the end was changed after it was
// settled (its cashier and day settlements carry a later ENDRET).
//
// The store can be seen at a moment (Til): only what exists then is written, receipts
// rung up before it and settlements made before it; a later call with Fra at that
// moment adds what happened since. Each day is drawn the same whatever the window, so
// a store written night by night ends as the one written at once.
#pragma once

#include "core/DateTime.h"
#include "demobutikk/ButikkRader.h"

#include <cstdint>
#include <optional>
#include <random>

namespace sirko::demo {

struct TDemoValg {
    int Dager = 21;
    int BongerPerDag = 0; // 0: 600-1,500 by weekday
    TDateTime SisteDag = 0;
    uint64_t Froe = 1;
    // The window of time written: from Fra (the master data is then there already) up
    // to, not including, Til. Unset: from the beginning, to the end of the last day.
    std::optional<TDateTime> Fra, Til;
};

// What one generated day holds.
struct TDagSummer {
    int Bonger = 0; // receipts, cancelled ones included
    int Linjer = 0;
    int KassererOppgjoer = 0;
};

class TDemobutikk {
public:
    TDemobutikk(rader::TButikkRader& rader, const TDemoValg& valg);

    // The master data and parameters; once per store.
    void FyllGrunndata();
    // One business day; a Sunday stays empty.
    TDagSummer FyllDag(TDateTime dag);

    // The first day of the run and the day that was changed after it was settled, and
    // when it was changed.
    TDateTime FoersteDag() const;
    TDateTime EndretDag() const;
    TDateTime EndretTid() const;
    // Whether something that happened at this moment lies in the window written.
    bool IVinduet(TDateTime tid) const;

private:
    rader::TButikkRader& rader_;
    TDemoValg valg_;
};

// Fills the store the layer reaches with the demo store: the master data, then the
// days of valg, each in one database transaction. The layer is on the main store,
// which has the sales store attached, so that one transaction holds both files.
// Answers the number of receipts written.
int FyllButikk(TDataAccessLayer& lag, const TDemoValg& valg);

// The check digit of a GS1 number (GLN, EAN-13) given without it.
int Gs1Kontrollsiffer(int64_t utenKontrollsiffer);
// The check digit of a Norwegian organisation number given its first eight digits;
// -1 when those digits have none (remainder 1).
int OrgnrKontrollsiffer(int foersteAatte);

} // namespace sirko::demo
