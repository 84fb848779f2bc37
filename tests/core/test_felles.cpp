// The calendar helpers at the year ends, where the reports' weeks are cut to the
// calendar year, and the machine identity values read from the environment.
#include "CoreTestSupport.h"
#include "core/Felles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace sirko {
namespace {

namespace fs = std::filesystem;

using testing::ScopedEnv;
using testing::TempFolder;

// WeekNumber follows ISO weeks inside the year. Early-January days that ISO puts in the previous
// year's last week give 0, and late-December days that ISO puts in week 1 of the next year give
// 53.
TEST(Felles, WeekNumberCountsInsideTheDatesOwnYear) {
    const struct {
        int y, m, d, week;
    } cases[] = {
        {2010, 1, 1, 0},    // Friday of ISO week 53 of 2009
        {2010, 1, 3, 0},    // Sunday of the same week
        {2010, 1, 4, 1},    // the first Monday
        {2012, 12, 31, 53}, // Monday of ISO week 1 of 2013
        {2015, 12, 31, 53}, // ISO week 53 itself
        {2016, 1, 1, 0},    // Friday of ISO week 53 of 2015
        {2014, 12, 29, 53}, // ISO week 1 of 2015
        {2017, 1, 1, 0},    // Sunday of ISO week 52 of 2016
        {2018, 1, 1, 1},    // a Monday: the year starts with week 1
        {2013, 6, 15, 24},
    };
    // Adding 0.75 puts each date at 18:00, so the time of day must not change the week.
    for (const auto& c : cases)
        EXPECT_EQ(WeekNumber(EncodeDate(c.y, c.m, c.d) + 0.75), c.week)
            << c.y << "-" << c.m << "-" << c.d;
}

TEST(Felles, IsoWeekIsClampedToTheCalendarYear) {
    const struct {
        int y, m, d;
        int sy, sm, sd; // StartOfIsoWeek
        int ey, em, ed; // EndOfIsoWeek, before the end-of-day fraction
    } cases[] = {
        {2013, 1, 2, 2013, 1, 1, 2013, 1, 6},       // the Monday lies in 2012
        {2013, 12, 30, 2013, 12, 30, 2013, 12, 31}, // the Sunday lies in 2014
        {2013, 6, 12, 2013, 6, 10, 2013, 6, 16},    // a week inside the year
        {2013, 6, 10, 2013, 6, 10, 2013, 6, 16},    // Monday itself
        {2013, 6, 16, 2013, 6, 10, 2013, 6, 16},    // Sunday itself
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
        const TDateTime date = EncodeDateTime(c.y, c.m, c.d, 13, 30);
        // The start is the week's Monday or 1 January, whichever is later, and the 13:30 time is
        // dropped.
        EXPECT_EQ(StartOfIsoWeek(date), EncodeDate(c.sy, c.sm, c.sd));
        // The end is the week's Sunday or 31 December, whichever is earlier, plus 0.999999 of a
        // day.
        EXPECT_EQ(EndOfIsoWeek(date), EncodeDate(c.ey, c.em, c.ed) + 0.999999);
    }
}

TEST(Felles, DayOfWeekMonthAndYear) {
    const struct {
        int y, m, d, dow;
        const char* month;
    } cases[] = {
        {2010, 1, 1, 5, "januar"},     {2013, 12, 30, 1, "desember"}, {2016, 2, 29, 1, "februar"},
        {2024, 9, 15, 7, "september"}, {1899, 12, 30, 6, "desember"}, {1899, 12, 29, 5, "desember"},
    };
    for (const auto& c : cases) {
        // Days count from 30 December 1899 as day 0, so 29 December 1899 is day -1. The fraction
        // is added only to later dates, since -1 + 0.999 = -0.001 would have 0, not -1, as its
        // whole-day part.
        const TDateTime date = EncodeDate(c.y, c.m, c.d) + (c.y > 1899 ? 0.999 : 0);
        // IsoDayOfWeek runs from 1 for Monday to 7 for Sunday, so Friday 1 January 2010 gives 5.
        EXPECT_EQ(IsoDayOfWeek(date), c.dow) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(MonthOf(date), c.m);
        EXPECT_EQ(YearOf(date), c.y);
        EXPECT_EQ(MonthNameOf(date), c.month);
    }
    EXPECT_EQ(MonthName(5), "mai");
    // Month numbers outside 1 to 12 give an empty name.
    EXPECT_EQ(MonthName(0), "");
    EXPECT_EQ(MonthName(13), "");
}

TEST(Felles, FirstAndLastDayOfMonth) {
    const TDateTime date = EncodeDateTime(2024, 2, 14, 18, 5);
    EXPECT_EQ(FirstDayOfMonth(date), EncodeDate(2024, 2, 1));
    // February 2024 ends on the 29th, a leap day, with the end-of-day fraction added.
    EXPECT_EQ(LastDayOfMonth(date), EncodeDate(2024, 2, 29) + 0.999999);
    EXPECT_EQ(LastDayOfMonth(EncodeDate(2023, 12, 31)), EncodeDate(2023, 12, 31) + 0.999999);
    const TDateParts end = DecodeDateTime(LastDayOfMonth(EncodeDate(2023, 2, 3)));
    EXPECT_EQ(end.Day, 28);
    // 0.999999 of a day is 86399.91 seconds, so the clock reads 23:59:59 and does not roll into
    // the next day.
    EXPECT_EQ(end.Hour * 3600 + end.Minute * 60 + end.Second, 23 * 3600 + 59 * 60 + 59);
}

TEST(Felles, IncludeBackslashAddsOneSeparator) {
    // A "/" is appended unless the text is empty or already ends with one, so "/" stays "/".
    EXPECT_EQ(IncludeBackslash(""), "");
    EXPECT_EQ(IncludeBackslash("/opt/sirko"), "/opt/sirko/");
    EXPECT_EQ(IncludeBackslash("/opt/sirko/"), "/opt/sirko/");
    EXPECT_EQ(IncludeBackslash("/"), "/");
    EXPECT_EQ(IncludeBackslash("data"), "data/");
}

TEST(Felles, NodeNrIsZeroUnlessNODENRIsAShortDecimalNumber) {
    const struct {
        std::optional<std::string> value;
        int nodeNr;
    } cases[] = {
        {std::nullopt, 0},
        {"", 0},
        {"7", 7},
        {"0042", 42},
        {"-3", -3},
        {"+5", 5},
        {"1234567890", 1234567890},
        {"12345678901", 0}, // longer than 10 characters
        {"9999999999", 0},  // fits the buffer but not an integer
        {"12a", 0},
        {"abc", 0},
        {" 12", 0},
        {"12 ", 0},
        {"1.5", 0},
        {"+", 0},
        {"+-1", 0},
    };
    // Accepted values are an optional sign and decimal digits, at most 10 characters in all,
    // within the int range. 9999999999 exceeds 2147483647, and any space or other character gives
    // 0.
    for (const auto& c : cases) {
        ScopedEnv env("NODENR", c.value);
        // An unset variable is shown as "unset" in the failure message.
        EXPECT_EQ(GetNodeNr(), c.nodeNr) << (c.value ? "'" + *c.value + "'" : "unset");
    }
}

TEST(Felles, DeviceIdIsTheFirstLineOfTheConfiguredFile) {
    const TempFolder folder("zrbdevice");
    const fs::path file = folder.File("zrbdevice.id");
    // The file ends its lines with \r\n, and only the text before the first line break is
    // returned.
    std::ofstream(file, std::ios::binary) << "DEV-0042\r\nsecond line\r\n";
    {
        ScopedEnv env("ZURIDIRAD_DEVICE_ID_FILE", file.string());
        EXPECT_EQ(GetDeviceId(), "DEV-0042");
    }
    fs::remove(file);
    ScopedEnv env("ZURIDIRAD_DEVICE_ID_FILE", file.string());
    // Once the file is gone, the id is an empty string.
    EXPECT_EQ(GetDeviceId(), "");
}

TEST(Felles, TempFileNamesAreFreshFilesInTheTempFolder) {
    const TempFolder folder("felles");
    const std::string folderPath = folder.Path().string();
    {
        // A trailing "/" in TMPDIR must not double the separator.
        ScopedEnv env("TMPDIR", folderPath + "/");
        // Two calls give two different names, each already an empty file whose name starts with
        // '~'.
        const std::string a = GetTempFileNameText();
        const std::string b = GetTempFileNameText();
        EXPECT_NE(a, b);
        for (const std::string& name : {a, b}) {
            EXPECT_EQ(fs::path(name).parent_path(), fs::path(folderPath));
            EXPECT_EQ(fs::path(name).filename().string().front(), '~');
            EXPECT_TRUE(fs::exists(name));
            EXPECT_EQ(fs::file_size(name), 0u);
        }
    }
    {
        // A TMPDIR naming a folder that does not exist gives an empty name rather than an
        // exception.
        ScopedEnv env("TMPDIR", folderPath + "/missing");
        EXPECT_EQ(GetTempFileNameText(), "");
    }
}

TEST(Felles, MachineAndBuildIdentity) {
    int major = -1, minor = -1, release = -1, build = -1;
    GetVersionNumbers(major, minor, release, build);
    // The version string is the four numbers joined by points.
    EXPECT_EQ(GetVersionString(), std::to_string(major) + "." + std::to_string(minor) + "." +
                                      std::to_string(release) + "." + std::to_string(build));
    EXPECT_GE(major, 0);
    EXPECT_GE(build, 0);

    char host[256] = {};
    // Passing one byte less than the buffer keeps a terminating zero at the end even if the name
    // is cut.
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(GetComputerNameText(), host);

    // The program-files id maps to "/opt/", and the other id tried gives an empty string.
    EXPECT_EQ(GetSpecialFolder(CSIDL_PROGRAM_FILES), "/opt/");
    EXPECT_EQ(GetSpecialFolder(5), "");
}

} // namespace
} // namespace sirko
