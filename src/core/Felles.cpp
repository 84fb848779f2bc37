// Machine identity and calendar helpers. The version comes from the build system
// (ZURIDIRAD_VERSION_* and ZURIDIRAD_BUILD_NUMBER) because a Linux executable has no
// version resource. The calendar arithmetic works on whole day numbers: day 0 is
// 1899-12-30, a Saturday.
#include "Felles.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>

#ifndef ZURIDIRAD_VERSION_MAJOR
// Builds that do not define the version macros report 0.0.0.0.
#define ZURIDIRAD_VERSION_MAJOR 0
#endif
#ifndef ZURIDIRAD_VERSION_MINOR
#define ZURIDIRAD_VERSION_MINOR 0
#endif
#ifndef ZURIDIRAD_VERSION_PATCH
#define ZURIDIRAD_VERSION_PATCH 0
#endif
#ifndef ZURIDIRAD_BUILD_NUMBER
#define ZURIDIRAD_BUILD_NUMBER 0
#endif

namespace sirko {

namespace {

// The node number buffer holds 10 characters and a terminator.
constexpr size_t kMaxNodeNrLength = 10;

int DayNumber(TDateTime date) {
    return static_cast<int>(DateOf(date));
}

// 1-based: 1 January gives 1, and 31 December of a leap year gives 366.
int DayOfYear(TDateTime date) {
    return DayNumber(date) - static_cast<int>(EncodeDate(YearOf(date), 1, 1)) + 1;
}

} // namespace

void GetVersionNumbers(int& major, int& minor, int& release, int& build) {
    major = ZURIDIRAD_VERSION_MAJOR;
    minor = ZURIDIRAD_VERSION_MINOR;
    release = ZURIDIRAD_VERSION_PATCH;
    build = ZURIDIRAD_BUILD_NUMBER;
}

std::string GetVersionString() {
    int major = 0, minor = 0, release = 0, build = 0;
    GetVersionNumbers(major, minor, release, build);
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(release) +
           "." + std::to_string(build);
}

std::string GetComputerNameText() {
    std::array<char, 256> name{};
    // The zero-filled buffer and the size minus one keep a terminator even when the name is cut
    // short; an empty name also counts as unknown.
    if (gethostname(name.data(), name.size() - 1) != 0 || name[0] == '\0') return "Unknown";
    return name.data();
}

int GetNodeNr() {
    const char* value = std::getenv("NODENR");
    if (!value) return 0;
    const size_t length = std::strlen(value);
    if (length == 0 || length > kMaxNodeNrLength) return 0;
    const char* begin = value;
    // from_chars takes no plus sign; a leading "+" is still a decimal number.
    if (*begin == '+' && length > 1 && begin[1] != '-') ++begin;
    int result = 0;
    const auto [end, ec] = std::from_chars(begin, value + length, result, 10);
    // Trailing characters and values beyond the range of int give 0.
    if (ec != std::errc() || end != value + length) return 0;
    return result;
}

std::string GetDeviceId() {
    const char* configured = std::getenv("ZURIDIRAD_DEVICE_ID_FILE");
    const std::string path = configured && *configured ? configured : kDefaultDeviceIdFile;
    std::ifstream file(path, std::ios::binary);
    if (!file) return "";
    std::string line;
    std::getline(file, line);
    // The file may come from a Windows machine.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

std::string GetTempFileNameText() {
    const char* configured = std::getenv("TMPDIR");
    const std::string folder = IncludeBackslash(configured && *configured ? configured : "/tmp");
    // mkstemps replaces the six X with a unique part and keeps the four-character ".tmp" suffix.
    // It creates the file, so the name stays taken after the descriptor is closed.
    std::string name = folder + "~zrdXXXXXX.tmp";
    const int fd = mkstemps(name.data(), 4);
    if (fd < 0) return "";
    close(fd);
    return name;
}

std::string GetSpecialFolder(int folderId) {
    return folderId == CSIDL_PROGRAM_FILES ? "/opt/" : "";
}

std::string IncludeBackslash(const std::string& path) {
    if (path.empty() || path.back() == '/') return path;
    return path + "/";
}

int IsoDayOfWeek(TDateTime date) {
    // Day 0 is a Saturday (6).
    const int day = DayNumber(date);
    // The second modulo keeps negative day numbers in range: day 2 (1900-01-01) gives 1, Monday,
    // and day -1 gives 5, Friday.
    return ((day + 5) % 7 + 7) % 7 + 1;
}

int MonthOf(TDateTime date) {
    int year = 0, month = 0, day = 0;
    DecodeDate(DateOf(date), year, month, day);
    return month;
}

int YearOf(TDateTime date) {
    int year = 0, month = 0, day = 0;
    DecodeDate(DateOf(date), year, month, day);
    return year;
}

std::string MonthName(int month) {
    static constexpr std::array<const char*, 12> kNames = {
        "januar", "februar", "mars",      "april",   "mai",      "juni",
        "juli",   "august",  "september", "oktober", "november", "desember"};
    if (month < 1 || month > 12) return "";
    return kNames[static_cast<size_t>(month - 1)];
}

std::string MonthNameOf(TDateTime date) {
    return MonthName(MonthOf(date));
}

TDateTime FirstDayOfMonth(TDateTime date) {
    return EncodeDate(YearOf(date), MonthOf(date), 1);
}

TDateTime LastDayOfMonth(TDateTime date) {
    const int year = YearOf(date), month = MonthOf(date);
    // February 2024 gives the 29th plus kEndOfDayFraction.
    return EncodeDate(year, month, DaysInMonth(year, month)) + kEndOfDayFraction;
}

TDateTime StartOfIsoWeek(TDateTime date) {
    // Example: 2021-01-01 is a Friday whose Monday, 2020-12-28, lies in 2020, so 2021-01-01 is
    // returned.
    const TDateTime monday = DayNumber(date) - (IsoDayOfWeek(date) - 1);
    if (YearOf(monday) < YearOf(date)) return EncodeDate(YearOf(date), 1, 1);
    return monday;
}

TDateTime EndOfIsoWeek(TDateTime date) {
    // Likewise, 2024-12-31 is a Tuesday whose Sunday lies in 2025, so it gets 2024-12-31 plus the
    // end-of-day fraction.
    const TDateTime sunday = DayNumber(date) + (7 - IsoDayOfWeek(date));
    if (YearOf(sunday) > YearOf(date)) return EncodeDate(YearOf(date), 12, 31) + kEndOfDayFraction;
    return sunday + kEndOfDayFraction;
}

int WeekNumber(TDateTime date) {
    // The ISO week belongs to the year of its Thursday.
    const TDateTime thursday = DayNumber(date) - IsoDayOfWeek(date) + 4;
    // Counting from the Thursday's own day of year gives the week within the year that holds that
    // Thursday.
    const int week = (DayOfYear(thursday) - 1) / 7 + 1;
    const int month = MonthOf(date);
    // 2021-01-01 has its Thursday on 2020-12-31, day 366, so (366 - 1) / 7 + 1 = 53; being in
    // January, it gets 0.
    if (week > 51 && month == 1) return 0;
    // 2024-12-30 has its Thursday on 2025-01-02, week 1; being in December, it gets 53.
    if (week == 1 && month == 12) return 53;
    return week;
}

} // namespace sirko
