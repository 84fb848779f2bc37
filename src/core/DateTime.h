// Date-time values as the store database and the reports know them: days since
// 1899-12-30 as a double, the fraction being the time of day, always local time.
// The program clock (`Now`, `Date`) can be pinned by tests in-process or, for the
// whole program, with the environment variable ZURIDIRAD_NOW ("YYYY-MM-DD HH:MM:SS").
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sirko {

using TDateTime = double;

struct TDateParts {
    int Year = 1899, Month = 12, Day = 30;
    int Hour = 0, Minute = 0, Second = 0, MilliSecond = 0;
};

// Days between 1899-12-30 and 1970-01-01.
inline constexpr int kUnixEpochDay = 25569;
// The instant the day lists use as the end of a day: day + 0.999999.
inline constexpr double kEndOfDayFraction = 0.999999;

bool IsValidDate(int year, int month, int day);
int DaysInMonth(int year, int month);
bool IsLeapYear(int year);
// Raises EConvertError for an invalid date or time.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond = 0);
TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                         int millisecond = 0);
// Splits a value into its parts; the time of day is rounded to the nearest millisecond.
TDateParts DecodeDateTime(TDateTime value);
void DecodeDate(TDateTime value, int& year, int& month, int& day);

// The whole day (time of day dropped), toward the earlier day for negative values too.
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);
int DayOfTheMonth(TDateTime value);

// The program clock. Tests pin it with SetProgramClock; ZURIDIRAD_NOW pins it for a run.
TDateTime Now();
TDateTime Date();
void SetProgramClock(std::optional<TDateTime> pinned);

// Formatting with patterns: d, dd, m, mm, mmm, mmmm, yy, yyyy, h, hh, n, nn, s, ss, z, zzz,
// text in double or single quotes literal; other characters are copied.
// "mm" directly after an hour counts as minutes (as the store's programs expect).
std::string FormatDateTime(const std::string& pattern, TDateTime value);
// ISO text as the embedded database stores it: "YYYY-MM-DD HH:MM:SS.SSS".
std::string DateTimeToIso(TDateTime value);
// Reads "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS[.fff]]" and the "T" form; nullopt when not a date.
std::optional<TDateTime> TryIsoToDateTime(const std::string& text);

// Parses text by pattern (dd.mm.yyyy, yyyymmdd, yyyy-mm-dd hh:nn:ss, yyyymmddhhnnss, ...);
// nullopt when the text does not match.
std::optional<TDateTime> TryParseDateTime(const std::string& pattern, const std::string& text);

// Two-digit years: read as the first year ending in yy that is not earlier than the
// current year minus the window. Set once by the command-line flags module.
void SetTwoDigitYearCenturyWindow(int window);
int TwoDigitYearCenturyWindow();
int ExpandTwoDigitYear(int yy);

} // namespace sirko
