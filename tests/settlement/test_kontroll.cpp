// The guards' decisions without a database: penny rounding of one sales point and
// approval of a settlement's totals.
#include "settlement/DataKontroll.h"

#include <gtest/gtest.h>

#include <optional>

namespace sirko {
namespace {

// Parse takes decimal text, so cases can give amounts finer than an øre, such as "1000.004".
Currency Kr(const char* tekst) {
    return Currency::Parse(tekst);
}

// One sales point's debit and credit totals, its rounding-line amount if it has one, and the
// expected kind, difference and new line amount.
struct TAvrundingCase {
    const char* Navn;
    const char* Debet;
    const char* Kredit;
    std::optional<const char*> Avrundingslinje;
    TAvrundingArt Art;
    const char* Differanse;
    const char* NyttBeloep;
};

class PennyRounding : public ::testing::TestWithParam<TAvrundingCase> {};

TEST_P(PennyRounding, DecidesForOneSalesPoint) {
    const auto& c = GetParam();
    std::optional<Currency> linje;
    if (c.Avrundingslinje) linje = Kr(*c.Avrundingslinje);
    // The last argument is the tolerance, one krone in every case.
    const TOreavrunding r = VurderOreavrunding(Kr(c.Debet), Kr(c.Kredit), linje, Kr("1"));
    EXPECT_EQ(r.Art, c.Art);
    EXPECT_EQ(r.Differanse, Kr(c.Differanse));
    // NyttBeloep is compared only when the decision writes a line, so the empty text in the other
    // cases is never parsed.
    if (r.Art == TAvrundingArt::OppdaterLinje || r.Art == TAvrundingArt::OpprettLinje) {
        EXPECT_EQ(r.NyttBeloep, Kr(c.NyttBeloep));
    }
}

// The difference is debit minus credit. 500.00 - 499.97 = 0.03, so a 0.50 line becomes 0.53, or a
// new line of 0.03 is created. The reverse case gives -0.03, so 0.50 becomes 0.47. A difference of
// exactly 1.00 is still corrected, but 1.01 is left. A line of -0.0350 plus 0.03 gives -0.005,
// which is under an øre and is stored as 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, PennyRounding,
    ::testing::Values(
        // Fractions below an øre are no difference.
        TAvrundingCase{"SubOereIsNoDifference", "1000.004", "1000.00", std::nullopt,
                       TAvrundingArt::IngenDifferanse, "0", ""},
        TAvrundingCase{"RoundingLineTakesTheDifference", "500.00", "499.97", "0.50",
                       TAvrundingArt::OppdaterLinje, "0.03", "0.53"},
        TAvrundingCase{"NewLineWithoutRoundingLine", "500.00", "499.97", std::nullopt,
                       TAvrundingArt::OpprettLinje, "0.03", "0.03"},
        TAvrundingCase{"MoreCreditLowersTheLine", "499.97", "500.00", "0.50",
                       TAvrundingArt::OppdaterLinje, "-0.03", "0.47"},
        TAvrundingCase{"ExactlyTheToleranceIsCorrected", "101.00", "100.00", std::nullopt,
                       TAvrundingArt::OpprettLinje, "1.00", "1.00"},
        TAvrundingCase{"BeyondTheToleranceIsLeft", "101.01", "100.00", "0.50",
                       TAvrundingArt::ForStorDifferanse, "1.01", ""},
        // The rounding line would come out at 0: it is set to 0, not left at -0.03.
        TAvrundingCase{"LineThatCancelsBecomesZero", "500.00", "499.97", "-0.03",
                       TAvrundingArt::OppdaterLinje, "0.03", "0"},
        TAvrundingCase{"LineWithSubOereRestBecomesZero", "500.00", "499.97", "-0.0350",
                       TAvrundingArt::OppdaterLinje, "0.03", "0"}),
    [](const auto& info) { return std::string(info.param.Navn); });

// Summer empty means the settlement has no lines. TallOk is what the verification callback
// answers, and TallSpurt says whether it should have been called at all.
struct TGodkjenningCase {
    const char* Navn;
    std::optional<TOppgjoerSummer> Summer;
    bool Tving;
    bool VerifiserTall;
    bool TallOk;
    TGodkjenningsutfall Utfall;
    bool TallSpurt;
};

class Approval : public ::testing::TestWithParam<TGodkjenningCase> {};

TEST_P(Approval, Decides) {
    const auto& c = GetParam();
    bool spurt = false;
    const auto utfall = VurderGodkjenning(c.Summer, c.Tving, c.VerifiserTall, [&] {
        spurt = true;
        return c.TallOk;
    });
    EXPECT_EQ(utfall, c.Utfall);
    EXPECT_EQ(spurt, c.TallSpurt);
}

// kBalanse is off by 0.004, under one øre, so it counts as balanced; kUbalanse is off by a whole
// øre.
const TOppgjoerSummer kBalanse{Kr("1000.004"), Kr("1000.00")};
const TOppgjoerSummer kUbalanse{Kr("1000.01"), Kr("1000.00")};

// The figures are asked for only when verification is on, the totals balance and approval is not
// forced. Both the unbalanced case and the forced case leave the callback unasked, and a
// settlement without lines is FinnesIkke even when forced.
INSTANTIATE_TEST_SUITE_P(
    Cases, Approval,
    ::testing::Values(TGodkjenningCase{"BalancedInWholeOere", kBalanse, false, false, false,
                                       TGodkjenningsutfall::Godkjent, false},
                      TGodkjenningCase{"Unbalanced", kUbalanse, false, true, true,
                                       TGodkjenningsutfall::IkkeBalanse, false},
                      TGodkjenningCase{"ForcedUnbalanced", kUbalanse, true, true, false,
                                       TGodkjenningsutfall::Godkjent, false},
                      TGodkjenningCase{"NoLinesEvenForced", std::nullopt, true, false, true,
                                       TGodkjenningsutfall::FinnesIkke, false},
                      TGodkjenningCase{"VerifiedFiguresAgree", kBalanse, false, true, true,
                                       TGodkjenningsutfall::Godkjent, true},
                      TGodkjenningCase{"VerifiedFiguresDisagree", kBalanse, false, true, false,
                                       TGodkjenningsutfall::TallAvviker, true}),
    [](const auto& info) { return std::string(info.param.Navn); });

// A comma is the decimal separator and trailing zeros are dropped, so -0.50 prints "-0,5" and 10
// prints "10".
TEST(AmountLogText, UsesTheDecimalSeparatorWithoutTrailingZeros) {
    EXPECT_EQ(BeloepSomLoggtekst(Kr("0.03")), "0,03");
    EXPECT_EQ(BeloepSomLoggtekst(Kr("-0.5")), "-0,5");
    EXPECT_EQ(BeloepSomLoggtekst(Kr("10")), "10");
    EXPECT_EQ(BeloepSomLoggtekst(Kr("0")), "0");
}

} // namespace
} // namespace sirko
