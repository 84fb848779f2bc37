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
        {"nothing to do",
         {.FoersteDag = 10, .SisteDag = 14, .Oppgjorte = {10, 11, 13, 14}, .MedBonger = {}},
         {}},
        {"the order of the three kinds, not of the days",
         {.Uferdige = {12},
          .Endrede = {8, 11},
          .FoersteDag = 10,
          .SisteDag = 14,
          .Oppgjorte = {10, 11, 12},
          .MedBonger = {13, 14}},
         {12, 8, 11, 13, 14}},
        {"a day met twice is taken once",
         {.Uferdige = {12},
          .Endrede = {12, 13},
          .FoersteDag = 10,
          .SisteDag = 14,
          .Oppgjorte = {10, 11, 12},
          .MedBonger = {13}},
         {12, 13}},
        {"a day without receipts is not missing, nor one past the last day",
         {.FoersteDag = 10, .SisteDag = 12, .Oppgjorte = {10}, .MedBonger = {11, 13}},
         {11}},
        {"no receipts at all: no scan", {.Uferdige = {5}, .FoersteDag = 0, .SisteDag = -1}, {5}},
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
                           .FoersteDag = 10,
                           .SisteDag = 14,
                           .Oppgjorte = {12},
                           .MedBonger = {8, 13}};
    std::vector<std::pair<int, TNattgrunn>> poster;
    for (const TNattpost& post : NattplanMedGrunner(bilde))
        poster.emplace_back(post.Dag, post.Grunn);
    EXPECT_EQ(poster,
              (std::vector<std::pair<int, TNattgrunn>>{
                  {12, TNattgrunn::Uferdig}, {8, TNattgrunn::Endret}, {13, TNattgrunn::Mangler}}));
}

TEST(Nattplan, TheMarkStopsAtTheFirstDayWithReceiptsAndNoSettlement) {
    EXPECT_EQ(NyttMerke(10, 14, {10, 11, 12, 13, 14}, {}), 15) << "all settled";
    EXPECT_EQ(NyttMerke(10, 14, {10, 12}, {13}), 13) << "closed days pass, 13 holds it";
    EXPECT_EQ(NyttMerke(10, 14, {}, {}), 15) << "a closed week passes";
    EXPECT_EQ(NyttMerke(10, 9, {}, {}), 10) << "nothing to look at";
}

} // namespace
} // namespace sirko
