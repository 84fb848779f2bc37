// What the ledger holds and is owed for a day, from the history of the files written
// and shipped alone: every shipped version but the live one has a shipped reversal.
#include "settlement/Regnskapsfiler.h"

#include <gtest/gtest.h>

namespace sirko {
namespace {

TRegnskapsfil Fil(int znr, bool sendt) {
    return {"QYDazirazuz20240301-1-" + std::to_string(znr) + ".xml", znr, std::nullopt, sendt};
}

TRegnskapsfil Reversering(int znr, int reverserer, bool sendt) {
    return {"QYDazirazuz20240301-1-" + std::to_string(znr) + "-R" + std::to_string(reverserer) +
                ".xml",
            znr, reverserer, sendt};
}

TEST(Regnskapsfiler, TheLedgerIsOwedAReversalOfEveryShippedVersionButTheLiveOne) {
    const struct {
        const char* hva;
        TDagensRegnskap dag;
        std::vector<int> netto, skyldige, venter;
    } tilfeller[] = {
        {"one version, shipped", {{Fil(1, true)}, {}, {}}, {1}, {}, {}},
        {"one version, waiting to ship", {{Fil(1, false)}, {}, {}}, {}, {}, {}},
        {"replaced before it shipped: nothing to take back",
         {{Fil(1, false)}, {1}, {1}},
         {},
         {},
         {}},
        {"replaced after it shipped: reversal owed, the replacement waits",
         {{Fil(1, true)}, {1}, {1}},
         {1},
         {1},
         {1}},
        {"the reversal written for the live replacement, not yet shipped",
         {{Fil(1, true), Reversering(3, 1, false), Fil(3, false)}, {1}, {1}},
         {1},
         {},
         {1}},
        {"reversal and replacement shipped: the day nets to the replacement",
         {{Fil(1, true), Reversering(3, 1, true), Fil(3, true)}, {1}, {1}},
         {3},
         {},
         {}},
        // A re-post killed after its commit and run again: 3 never shipped, 4 replaced it;
        // the reversal written for 3 is void with it, and 4 owes the reversal of 1.
        {"a replacement replaced again before it shipped",
         {{Fil(1, true), Reversering(3, 1, false), Fil(3, false)}, {1, 3}, {1, 3}},
         {1},
         {1},
         {1}},
        {"a reversal that reached the ledger before its replacement was replaced",
         {{Fil(1, true), Reversering(3, 1, true), Fil(3, false)}, {1, 3}, {1, 3}},
         {},
         {},
         {}},
        {"two versions shipped and both replaced: both reversed",
         {{Fil(1, true), Reversering(3, 1, true), Fil(3, true)}, {1, 3}, {1, 3}},
         {3},
         {3},
         {3}},
        // A ledger that replaces by key: the store chose no reversal.
        {"replaced by key", {{Fil(1, true), Fil(3, true)}, {1}, {}}, {1, 3}, {}, {}},
        {"booked twice by an earlier version, mended by the owed reversal",
         {{Fil(1, true), Fil(4, true)}, {1, 3}, {1, 3}},
         {1, 4},
         {1},
         {1}},
    };
    for (const auto& t : tilfeller) {
        SCOPED_TRACE(t.hva);
        EXPECT_EQ(NettoIRegnskapet(t.dag), t.netto);
        EXPECT_EQ(SkyldigeReverseringer(t.dag), t.skyldige);
        EXPECT_EQ(VentendeReverseringer(t.dag), t.venter);
    }
}

// Shipping what a day owes, step by step, always ends with the live version alone.
TEST(Regnskapsfiler, ShippingWhatIsOwedLeavesTheLiveVersionAlone) {
    TDagensRegnskap dag{{Fil(1, true), Reversering(3, 1, false), Fil(3, false)}, {1, 3}, {1, 3}};
    // 5 is the live replacement: its export writes the reversals owed, then its own file.
    for (int znr : SkyldigeReverseringer(dag))
        dag.Filer.push_back(Reversering(5, znr, false));
    dag.Filer.push_back(Fil(5, false));
    // Stage two: only files of the live settlement ship, reversals first.
    for (TRegnskapsfil& fil : dag.Filer)
        if (fil.Reverserer && fil.Znr == 5) fil.Sendt = true;
    EXPECT_EQ(VentendeReverseringer(dag), std::vector<int>{});
    dag.Filer.back().Sendt = true;
    EXPECT_EQ(NettoIRegnskapet(dag), std::vector<int>{5});
    EXPECT_EQ(SkyldigeReverseringer(dag), std::vector<int>{});
}

} // namespace
} // namespace sirko
