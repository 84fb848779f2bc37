// Money must be exact to the last øre: parsing, arithmetic, rounding and truncation.
#include "core/Currency.h"
#include "core/Exceptions.h"

#include <gtest/gtest.h>

using sirko::Currency;

// Raw holds the amount times 10 000, so "12,5" is 125000 and "-0,01" is -100. A lone comma or
// point is the decimal mark, and when both marks appear, as in "1.234,56" or "1,234.5678", the
// later one is.
TEST(Currency, ParsesEitherDecimalMarkAndGrouping) {
    const struct {
        const char* text;
        int64_t raw;
    } cases[] = {
        {"0", 0},
        {"12,5", 125000},
        {"12.5", 125000},
        {"-0,01", -100},
        {"1 234,56", 12345600},
        {"1.234,56", 12345600},
        {"1,234.5678", 12345678},
        {"+7", 70000},
        {"-1234.5678", -12345678},
        {"3.00000", 30000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Currency::Parse(c.text).Raw(), c.raw) << c.text;
}

TEST(Currency, RejectsBadTextWithItsMessage) {
    // A fifth decimal is accepted only when it is zero, as "3.00000" above parses while "12.34567"
    // does not. A lone sign and empty text are refused too.
    for (const char* text : {"", "abc", "1,2,3x", "12.34567", "-"}) {
        EXPECT_FALSE(Currency::TryParse(text).has_value()) << text;
    }
    try {
        Currency::Parse("12kr");
        FAIL();
    } catch (const sirko::EConvertError& e) {
        EXPECT_STREQ(e.what(), "'12kr' er ikke et gyldig beløp");
    }
}

TEST(Currency, TruncatesTowardZeroToWholeOere) {
    EXPECT_EQ(Currency::Parse("12.3499").TruncToOere(), Currency::Parse("12.34"));
    EXPECT_EQ(Currency::Parse("-12.3499").TruncToOere(), Currency::Parse("-12.34"));
    // -0.0099 truncates to zero, not to -0.01.
    EXPECT_EQ(Currency::Parse("-0.0099").TruncToOere(), Currency());
    // Rounding takes halves away from zero for both signs.
    EXPECT_EQ(Currency::Parse("0.005").RoundToOere(), Currency::Parse("0.01"));
    EXPECT_EQ(Currency::Parse("-0.005").RoundToOere(), Currency::Parse("-0.01"));
}

TEST(Currency, ArithmeticIsExactAndOverflowIsAnError) {
    Currency sum;
    for (int i = 0; i < 10; ++i)
        sum += Currency::Parse("0.1");
    EXPECT_EQ(sum, Currency::FromInt(1));
    // 10 is raw 100000. 100000 / 3 = 33333.33 gives 33333, while -200000 / 3 = -66666.67 gives
    // -66667, so MulDiv rounds to the nearest raw unit rather than truncating.
    EXPECT_EQ(Currency::Parse("10").MulDiv(1, 3).Raw(), 33333);
    EXPECT_EQ(Currency::Parse("-10").MulDiv(2, 3).Raw(), -66667);
    EXPECT_EQ((Currency::Parse("2.5") * -3).ToString(2), "-7.50");
    // Results beyond the int64 range of Raw throw EConvertError instead of wrapping, and so does a
    // zero divisor.
    EXPECT_THROW(Currency::FromRaw(INT64_MAX) + Currency::FromRaw(1), sirko::EConvertError);
    EXPECT_THROW(Currency::FromRaw(INT64_MIN) - Currency::FromRaw(1), sirko::EConvertError);
    EXPECT_THROW(Currency::FromInt(1).MulDiv(1, 0), sirko::EConvertError);
}

TEST(Currency, FormatsWithChosenDecimalsAndMark) {
    EXPECT_EQ(Currency::Parse("1234.5").ToString(2), "1234.50");
    EXPECT_EQ(Currency::Parse("1234.5").ToString(2, ','), "1234,50");
    // -0.004 rounds to zero and is written without a minus sign, while -0.005 rounds away from
    // zero to -0.01.
    EXPECT_EQ(Currency::Parse("-0.004").ToString(2), "0.00");
    EXPECT_EQ(Currency::Parse("-0.005").ToString(2), "-0.01");
    EXPECT_EQ(Currency::Parse("7").ToString(0), "7");
    // The double 0.1 + 0.2 is not exactly 0.3, yet FromDouble lands on raw 3000, which four
    // decimals show in full.
    EXPECT_EQ(Currency::FromDouble(0.1 + 0.2).ToString(4), "0.3000");
}
