// The business day as one value: its bounds, the date a moment belongs to, and when it
// is over, at the edges where a receipt could be counted for two days or for none.
#include "engine/Salgsdoegn.h"

#include <gtest/gtest.h>

namespace sirko {
namespace {

const TDateTime kDag = EncodeDate(2026, 3, 7); // a Saturday

TDateTime Klokken(TDateTime dag, int timer, int minutter = 0, int sekunder = 0) {
    return dag + EncodeTime(timer, minutter, sekunder, 0);
}

TEST(Salgsdoegn, RunsFromTheShiftPastMidnightToTheSameHourOfTheNextDay) {
    const TSalgsdoegn doegn = TSalgsdoegnregel(3).Doegn(kDag + 0.7);
    EXPECT_EQ(doegn.Dato, kDag);
    EXPECT_EQ(doegn.Start, Klokken(kDag, 3));
    EXPECT_EQ(doegn.Slutt, Klokken(kDag + 1, 3));
    EXPECT_EQ(doegn.Slutt, TSalgsdoegnregel(3).Doegn(kDag + 1).Start) << "no gap, no overlap";
    EXPECT_EQ(TSalgsdoegnregel(0).Doegn(kDag).Slutt, kDag + 1);
}

// Every moment belongs to exactly one date, the one whose window holds it.
TEST(Salgsdoegn, AMomentBelongsToTheDayWhoseWindowHoldsIt) {
    const struct {
        int timer;
        TDateTime tidspunkt;
        TDateTime dato;
    } tilfeller[] = {
        {3, Klokken(kDag + 1, 1, 30), kDag},     // the night kiosk after midnight
        {3, Klokken(kDag + 1, 2, 59, 59), kDag}, // the last second
        {3, Klokken(kDag + 1, 3), kDag + 1},     // the next day's first instant
        {3, Klokken(kDag, 12), kDag},
        {0, Klokken(kDag + 1, 1, 30), kDag + 1},
        {0, kDag + 1, kDag + 1},
        {5, Klokken(kDag + 1, 5), kDag + 1}, // hours that are no exact fraction
        {5, Klokken(kDag + 1, 4, 59, 59), kDag},
        {7, Klokken(kDag + 1, 7), kDag + 1},
    };
    for (const auto& t : tilfeller) {
        SCOPED_TRACE(FormatDateTime("dd.mm.yyyy hh:nn:ss", t.tidspunkt) + " skift " +
                     std::to_string(t.timer));
        const TSalgsdoegnregel regel(t.timer);
        EXPECT_EQ(regel.DatoFor(t.tidspunkt), t.dato);
        EXPECT_TRUE(regel.Doegn(t.dato).Inneholder(t.tidspunkt));
        EXPECT_FALSE(regel.Doegn(t.dato - 1).Inneholder(t.tidspunkt));
        EXPECT_FALSE(regel.Doegn(t.dato + 1).Inneholder(t.tidspunkt));
    }
}

TEST(Salgsdoegn, IsOverAtTheNextDaysStartAndNotBefore) {
    const TSalgsdoegnregel regel(3);
    EXPECT_FALSE(regel.Doegn(kDag).ErOver(Klokken(kDag + 1, 2, 59, 59)));
    EXPECT_TRUE(regel.Doegn(kDag).ErOver(Klokken(kDag + 1, 3)));
    EXPECT_EQ(regel.SisteAvsluttede(Klokken(kDag + 1, 2, 59, 59)), kDag - 1);
    EXPECT_EQ(regel.SisteAvsluttede(Klokken(kDag + 1, 3, 30)), kDag);
}

} // namespace
} // namespace sirko
