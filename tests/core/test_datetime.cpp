// Day counts, patterns and the program clock: the reports and the file names depend
// on them being exact at month, year and century edges.
#include "core/DateTime.h"
#include "core/Exceptions.h"
#include "core/FormatSettings.h"

#include <gtest/gtest.h>

using namespace sirko;

TEST(DateTime, EncodesAndDecodesKnownDays) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_EQ(EncodeDate(1970, 1, 1), kUnixEpochDay);
    EXPECT_EQ(EncodeDate(2005, 12, 31), 38717);
    EXPECT_EQ(EncodeDate(2059, 12, 31), 58440);
    const TDateParts p = DecodeDateTime(EncodeDateTime(2011, 2, 1, 23, 59, 59, 910));
    EXPECT_EQ(p.Year, 2011);
    EXPECT_EQ(p.Month, 2);
    EXPECT_EQ(p.Day, 1);
    EXPECT_EQ(p.Hour, 23);
    EXPECT_EQ(p.MilliSecond, 910);
    // The end of a day used by the day lists stays on that day.
    EXPECT_EQ(DecodeDateTime(EncodeDate(2012, 2, 29) + kEndOfDayFraction).Day, 29);
    EXPECT_THROW(EncodeDate(2011, 2, 29), EConvertError);
    // A time of day that rounds up to midnight moves to the next day, before 1899 too.
    EXPECT_EQ(DecodeDateTime(-1.9999999999).Day, 30);
    EXPECT_EQ(DecodeDateTime(1.9999999999).Day, 1);
}

TEST(DateTime, FormatsAndParsesThePatternsInUse) {
    const TDateTime t = EncodeDateTime(2011, 2, 1, 7, 5, 9, 42);
    const struct {
        const char* pattern;
        const char* text;
    } cases[] = {
        {"dd.mm.yyyy", "01.02.2011"},
        {"yyyymmdd", "20110201"},
        {"yyyy-mm-dd hh:nn:ss", "2011-02-01 07:05:09"},
        {"yyyymmddhhnnss", "20110201070509"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatDateTime(c.pattern, t), c.text) << c.pattern;
        const auto back = TryParseDateTime(c.pattern, c.text);
        ASSERT_TRUE(back.has_value()) << c.pattern;
        EXPECT_EQ(FormatDateTime(c.pattern, *back), c.text);
    }
    EXPECT_EQ(FormatDateTime("hh:mm", t), "07:05"); // mm after an hour is minutes
    EXPECT_EQ(FormatDateTime("d. mmmm yyyy", t), "1. februar 2011");
    EXPECT_EQ(DateTimeToIso(t), "2011-02-01 07:05:09.042");
    EXPECT_FALSE(TryParseDateTime("dd.mm.yyyy", "31.02.2011"));
    EXPECT_FALSE(TryParseDateTime("yyyymmdd", "2011021"));
    EXPECT_FALSE(TryIsoToDateTime("2011-13-01"));
    EXPECT_EQ(TryIsoToDateTime("2011-02-01T07:05:09.042"), t);
}

TEST(DateTime, ReadsRegionalTextAndTwoDigitYears) {
    SetProgramClock(EncodeDate(2026, 12, 13));
    SetTwoDigitYearCenturyWindow(50);
    EXPECT_EQ(StrToDate("01.02.2011"), EncodeDate(2011, 2, 1));
    EXPECT_EQ(StrToDateTime("1.2.2011 13:14:15"), EncodeDateTime(2011, 2, 1, 13, 14, 15));
    EXPECT_EQ(StrToDate("01.02.77"), EncodeDate(1977, 2, 1)); // 2077 is later than 2026 - 50 + 100
    EXPECT_EQ(StrToDate("01.02.30"), EncodeDate(2030, 2, 1));
    EXPECT_EQ(DateTimeToStr(EncodeDateTime(2011, 2, 1, 13, 14, 15)), "01.02.2011 13:14:15");
    EXPECT_EQ(DateTimeToStr(EncodeDate(2011, 2, 1)), "01.02.2011");
    EXPECT_FALSE(TryStrToDateTime("2011.02.01x"));
    SetProgramClock(std::nullopt);
}

TEST(DateTime, ProgramClockCanBePinned) {
    SetProgramClock(EncodeDateTime(2011, 2, 1, 12, 0, 0));
    EXPECT_EQ(Now(), EncodeDateTime(2011, 2, 1, 12, 0, 0));
    EXPECT_EQ(Date(), EncodeDate(2011, 2, 1));
    SetProgramClock(std::nullopt);
    EXPECT_GT(Now(), EncodeDate(2020, 1, 1));
}
