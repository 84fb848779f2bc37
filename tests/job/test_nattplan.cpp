// The catch-up's decisions as pure functions: which days a night settles and in which
// order, and where the next night's missing-day scan may begin.
#include "job/Nattplan.h"

#include <gtest/gtest.h>

namespace sirko {
namespace {

TEST(Nattplan, UnfinishedThenChangedThenMissingEachOnce) {
    const struct {
        const char* navn;
        TNattbilde bilde;
        std::vector<int> plan;
    } tilfeller[] = {
        {"nothing new", {.HoeyesteBong = 40, .SisteDag = 14}, {}},
        {"new receipts of settled days only",
         {.NyeBonger = {{13, 31}, {14, 35}}, .SisteDag = 14, .Oppgjorte = {13, 14}},
         {}},
        {"the order of the three kinds, not of the days",
         {.Uferdige = {12}, .Endrede = {8, 11}, .NyeBonger = {{13, 31}, {14, 35}}, .SisteDag = 14},
         {12, 8, 11, 13, 14}},
        {"a day met twice is taken once",
         {.Uferdige = {12}, .Endrede = {12, 13}, .NyeBonger = {{13, 31}}, .SisteDag = 14},
         {12, 13}},
        {"a late receipt of a day long ago is missing like yesterday's",
         {.NyeBonger = {{2, 40}, {14, 31}}, .SisteDag = 14},
         {2, 14}},
        {"a day whose business day is not over waits",
         {.NyeBonger = {{14, 31}, {15, 38}}, .SisteDag = 14},
         {14}},
        {"no receipts at all: no scan", {.Uferdige = {5}}, {5}},
    };
    for (const auto& t : tilfeller) {
        SCOPED_TRACE(t.navn);
        EXPECT_EQ(Nattplan(t.bilde), t.plan);
    }
}

// The plan of a run (-PLAN) tells why each day is taken: by its first kind.
TEST(Nattplan, EachDayIsTakenForTheFirstReasonThatNamesIt) {
    const TNattbilde bilde{.Uferdige = {12},
                           .Endrede = {12, 8},
                           .NyeBonger = {{8, 20}, {12, 21}, {13, 22}},
                           .SisteDag = 14,
                           .Oppgjorte = {12}};
    std::vector<std::pair<int, TNattgrunn>> poster;
    for (const TNattpost& post : NattplanMedGrunner(bilde))
        poster.emplace_back(post.Dag, post.Grunn);
    EXPECT_EQ(poster,
              (std::vector<std::pair<int, TNattgrunn>>{
                  {12, TNattgrunn::Uferdig}, {8, TNattgrunn::Endret}, {13, TNattgrunn::Mangler}}));
}

// The mark passes every new receipt of a settled day and stops below the first new
// receipt of a day still without a settlement, whichever day's receipts came first.
TEST(Nattplan, TheMarkStopsBelowTheFirstNewReceiptOfADayWithoutSettlement) {
    const TNattbilde bilde{
        .NyeBonger = {{2, 47}, {13, 31}, {14, 40}, {15, 45}}, .HoeyesteBong = 50, .SisteDag = 14};
    const struct {
        const char* navn;
        std::set<int> oppgjorte;
        int64_t merke;
    } tilfeller[] = {
        {"every day settled: up to the highest receipt read", {2, 13, 14, 15}, 50},
        {"today's business day not over holds it", {2, 13, 14}, 44},
        {"a day that failed holds it below its first new receipt", {2, 14, 15}, 30},
        {"a late receipt's day not settled holds it", {13, 14, 15}, 46},
    };
    for (const auto& t : tilfeller) {
        SCOPED_TRACE(t.navn);
        EXPECT_EQ(NyttMerke(bilde, t.oppgjorte), t.merke);
    }
    EXPECT_EQ(NyttMerke({.HoeyesteBong = 50}, {}), 50) << "nothing new: it stays at the highest";
}

} // namespace
} // namespace sirko
