// Calendar arithmetic on day counts (civil-from-days), the program clock and the
// pattern formatter/parser shared by reports, file names and the regional formats.
#include "DateTime.h"

#include "Exceptions.h"
#include "Text.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <sys/time.h>

namespace sirko {
namespace {

// Days from 1970-01-01 to y-m-d in the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Counts years from 1 March, so January and February belong to the year before and the leap
    // day falls last. Traced for 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe 135080,
    // and 4 * 146097 + 135080 - 719468 gives 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year, 0..365: March gives 0, and January (m + 9 = 10) gives (1530 +
    // 2) / 5 = 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 Gregorian years. Subtracting 719468 moves day 0 from 1
    // March of year 0, the start of era 0, to 1970-01-01.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    // The inverse of DaysFromCivil: it moves the origin back to 1 March of year 0 and splits the
    // count into era, year of era and March-based day of year.
    z += 719468;
    // Floor division by the 146097-day era, so negative day counts still leave doe in 0..146096.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Removes the leap days counted up to doe before dividing by 365, giving the year of era
    // 0..399. The last day of an era (doe 146096) gives 145999 / 365 = 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month index counted from March: 0 is March, 10 is January and 11 is February.
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February (m <= 2) lie in the next civil year, which undoes the shift made in
    // DaysFromCivil.
    y = static_cast<int>(yy + (m <= 2));
}

// Guards pinnedClock, envClockRead and envClock; twoDigitWindow is read and written without it.
std::mutex clockMutex;
std::optional<TDateTime> pinnedClock;
bool envClockRead = false;
std::optional<TDateTime> envClock;
// Years back from the current year where two-digit years begin; 0 or less makes every two-digit
// year 20yy.
int twoDigitWindow = 50;

const char* const kShortMonths[] = {"jan", "feb", "mar", "apr", "mai", "jun",
                                    "jul", "aug", "sep", "okt", "nov", "des"};
const char* const kLongMonths[] = {"januar",    "februar", "mars",     "april",
                                   "mai",       "juni",    "juli",     "august",
                                   "september", "oktober", "november", "desember"};
// Indexed by the Sunday-based day of week that FormatDateTime derives, with 0 being Sunday.
const char* const kShortDays[] = {"sø", "ma", "ti", "on", "to", "fr", "lø"};
const char* const kLongDays[] = {"søndag",  "mandag", "tirsdag", "onsdag",
                                 "torsdag", "fredag", "lørdag"};

} // namespace

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month outside 1..12 gives 0 days, so IsValidDate then rejects every day.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool IsValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

TDateTime EncodeDate(int year, int month, int day) {
    if (!IsValidDate(year, month, day))
        throw EConvertError(Format("Ugyldig dato: %d-%d-%d", {year, month, day}));
    // Shifts Unix days to days since 1899-12-30: for 1899-12-30, DaysFromCivil gives -25569, and
    // adding 25569 gives 0.
    return static_cast<double>(DaysFromCivil(year, month, day) + kUnixEpochDay);
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        millisecond < 0 || millisecond > 999)
        throw EConvertError(
            Format("Ugyldig klokkeslett: %d:%d:%d.%d", {hour, minute, second, millisecond}));
    // The time of day as a share of the 86400000 ms in a day: 06:00 gives 21600000 / 86400000 =
    // 0.25.
    return (((hour * 60 + minute) * 60 + second) * 1000 + millisecond) / 86400000.0;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second,
                         int millisecond) {
    // For 1899-12-29 06:00 the date is -1 and the result is -1.25; DecodeDateTime reads the time
    // back from the absolute value of the fraction.
    const TDateTime date = EncodeDate(year, month, day);
    const TDateTime time = EncodeTime(hour, minute, second, millisecond);
    // Negative days keep the time of day as a positive fraction.
    return date >= 0 ? date + time : date - time;
}

TDateParts DecodeDateTime(TDateTime value) {
    // Truncating toward zero and taking the absolute fraction undoes the negative-day convention
    // of EncodeDateTime: -1.25 gives day -1 and 6 hours.
    double whole = std::trunc(value);
    int64_t ms = std::llround(std::fabs(value - whole) * 86400000.0);
    if (ms >= 86400000) {
        // The time of day rounds up to midnight: the next calendar day, also for the
        // negative day numbers before 1899-12-30.
        ms -= 86400000;
        whole += 1;
    }
    TDateParts p;
    CivilFromDays(static_cast<int64_t>(whole) - kUnixEpochDay, p.Year, p.Month, p.Day);
    p.Hour = static_cast<int>(ms / 3600000);
    p.Minute = static_cast<int>(ms / 60000 % 60);
    p.Second = static_cast<int>(ms / 1000 % 60);
    p.MilliSecond = static_cast<int>(ms % 1000);
    return p;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
    const TDateParts p = DecodeDateTime(value);
    year = p.Year;
    month = p.Month;
    day = p.Day;
}

// Rebuilds the day from the decoded parts, so a time that rounds up to midnight moves to the next
// day, exactly as in DecodeDateTime.
TDateTime DateOf(TDateTime value) {
    const TDateParts p = DecodeDateTime(value);
    return static_cast<double>(DaysFromCivil(p.Year, p.Month, p.Day) + kUnixEpochDay);
}

TDateTime TimeOf(TDateTime value) {
    const TDateParts p = DecodeDateTime(value);
    return EncodeTime(p.Hour, p.Minute, p.Second, p.MilliSecond);
}

int DayOfTheMonth(TDateTime value) {
    return DecodeDateTime(value).Day;
}

// Passing nullopt unpins the clock and lets Now() fall back to ZURIDIRAD_NOW or the system clock.
void SetProgramClock(std::optional<TDateTime> pinned) {
    std::lock_guard lock(clockMutex);
    pinnedClock = pinned;
}

TDateTime Now() {
    {
        std::lock_guard lock(clockMutex);
        // A pinned clock wins over ZURIDIRAD_NOW.
        if (pinnedClock) return *pinnedClock;
        if (!envClockRead) {
            envClockRead = true;
            if (const char* env = std::getenv("ZURIDIRAD_NOW"); env && *env) {
                envClock = TryIsoToDateTime(env);
                if (!envClock)
                    throw EConvertError(Format(
                        "ZURIDIRAD_NOW må være \"YYYY-MM-DD HH:MM:SS\", ikke \"%s\"", {env}));
            }
        }
        if (envClock) return *envClock;
    }
    // Reached only when there is neither a pinned nor an environment clock, and after the lock has
    // been released.
    timeval tv{};
    gettimeofday(&tv, nullptr);
    std::tm local{};
    // localtime_r converts to local time without shared static state. tm_year counts from 1900 and
    // tm_mon from 0, hence the offsets below.
    localtime_r(&tv.tv_sec, &local);
    return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                          local.tm_min, local.tm_sec, static_cast<int>(tv.tv_usec / 1000));
}

TDateTime Date() {
    return DateOf(Now());
}

// No lock is taken here or in ExpandTwoDigitYear.
void SetTwoDigitYearCenturyWindow(int window) {
    twoDigitWindow = window;
}
int TwoDigitYearCenturyWindow() {
    return twoDigitWindow;
}

// Example with window 50 and a clock in 2024: the pivot is 1974, so yy 80 gives 1980, and yy 10
// gives 1910, which lies below the pivot and becomes 2010. The result follows the program clock,
// so a pinned clock changes it.
int ExpandTwoDigitYear(int yy) {
    if (twoDigitWindow <= 0) return 2000 + yy;
    const int pivot = DecodeDateTime(Now()).Year - twoDigitWindow;
    int year = pivot / 100 * 100 + yy;
    if (year < pivot) year += 100;
    return year;
}

std::string FormatDateTime(const std::string& pattern, TDateTime value) {
    const TDateParts p = DecodeDateTime(value);
    // Sunday-based day of week: day 0 (1899-12-30) is a Saturday, and (0 + 6) % 7 gives 6, which
    // indexes "lø".
    const int dow = static_cast<int>((static_cast<int64_t>(std::floor(DateOf(value))) + 6) % 7);
    std::string out;
    bool lastWasHour = false;
    size_t i = 0;
    // Length of the run of letter c starting at i, ignoring case, so "YYYY" and "yyyy" behave
    // alike.
    auto count = [&](char c) {
        size_t n = 0;
        while (i + n < pattern.size() &&
               std::tolower(static_cast<unsigned char>(pattern[i + n])) == c)
            ++n;
        return n;
    };
    // Pads with zeros up to width but never shortens: pad(2024, 2) stays "2024".
    auto pad = [](int v, int width) {
        std::string s = std::to_string(v);
        while (static_cast<int>(s.size()) < width)
            s.insert(s.begin(), '0');
        return s;
    };
    while (i < pattern.size()) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(pattern[i])));
        // Quoted text is copied without its quotes; an unclosed quote copies everything to the end
        // of the pattern.
        if (pattern[i] == '"' || pattern[i] == '\'') {
            const char quote = pattern[i++];
            while (i < pattern.size() && pattern[i] != quote)
                out += pattern[i++];
            if (i < pattern.size()) ++i;
            continue;
        }
        size_t n = 0;
        switch (c) {
        case 'y':
            n = count('y');
            // One or two y give two digits; three or more give four.
            out += n <= 2 ? pad(p.Year % 100, 2) : pad(p.Year, 4);
            break;
        case 'm':
            n = count('m');
            // "hh:mm" gives minutes because ':' and ' ' do not clear lastWasHour. "mm" after any
            // other letter, or "mmm" after an hour, is a month.
            if (lastWasHour && n <= 2) {
                out += pad(p.Minute, static_cast<int>(n));
            } else if (n >= 4) {
                out += kLongMonths[p.Month - 1];
            } else if (n == 3) {
                out += kShortMonths[p.Month - 1];
            } else {
                out += pad(p.Month, static_cast<int>(n));
            }
            break;
        case 'd':
            n = count('d');
            if (n >= 4)
                out += kLongDays[dow];
            else if (n == 3)
                out += kShortDays[dow];
            else
                out += pad(p.Day, static_cast<int>(n));
            break;
        case 'h':
            n = count('h');
            out += pad(p.Hour, n >= 2 ? 2 : 1);
            break;
        case 'n':
            n = count('n');
            out += pad(p.Minute, n >= 2 ? 2 : 1);
            break;
        case 's':
            n = count('s');
            out += pad(p.Second, n >= 2 ? 2 : 1);
            break;
        case 'z':
            n = count('z');
            out += pad(p.MilliSecond, n >= 3 ? 3 : 1);
            break;
        default:
            // Any other character, letters included, is copied once with its case kept, and the
            // run advances by one.
            out += pattern[i];
            n = 1;
        }
        if (c == 'h')
            lastWasHour = true;
        else if (c != ' ' && c != ':' && n > 0 && std::isalpha(static_cast<unsigned char>(c)))
            lastWasHour = false;
        i += n;
    }
    return out;
}

// Example: 0.5 gives "1899-12-30 12:00:00.000".
std::string DateTimeToIso(TDateTime value) {
    return FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", value);
}

std::optional<TDateTime> TryParseDateTime(const std::string& pattern, const std::string& text) {
    // Fields the pattern lacks keep these defaults, so a time-only pattern gives just the fraction
    // on day 0.
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0, ms = 0;
    bool haveDate = false;
    size_t i = 0, t = 0;
    bool lastWasHour = false;
    // Reads greedily up to maxDigits digits and fails with fewer than minDigits: pattern "d" takes
    // "5" or "15", while "dd" needs two digits.
    auto readNumber = [&](size_t minDigits, size_t maxDigits, int& target) {
        size_t n = 0;
        int v = 0;
        while (n < maxDigits && t + n < text.size() &&
               std::isdigit(static_cast<unsigned char>(text[t + n]))) {
            v = v * 10 + (text[t + n] - '0');
            ++n;
        }
        if (n < minDigits) return false;
        t += n;
        target = v;
        return true;
    };
    while (i < pattern.size()) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(pattern[i])));
        size_t n = 1;
        while (i + n < pattern.size() &&
               std::tolower(static_cast<unsigned char>(pattern[i + n])) == c &&
               std::isalpha(static_cast<unsigned char>(c)))
            ++n;
        bool ok = true;
        switch (c) {
        case 'y':
            // "yy" reads exactly two digits and expands them through the century window; longer
            // runs read exactly four.
            if (n <= 2) {
                int yy = 0;
                ok = readNumber(2, 2, yy);
                year = ExpandTwoDigitYear(yy);
            } else {
                ok = readNumber(4, 4, year);
            }
            haveDate = true;
            break;
        case 'm':
            if (lastWasHour)
                ok = readNumber(n, 2, minute);
            else
                ok = readNumber(n, 2, month);
            haveDate = haveDate || !lastWasHour;
            break;
        case 'd':
            ok = readNumber(n, 2, day);
            haveDate = true;
            break;
        case 'h':
            ok = readNumber(n, 2, hour);
            break;
        case 'n':
            ok = readNumber(n, 2, minute);
            break;
        case 's':
            ok = readNumber(n, 2, second);
            break;
        case 'z':
            ok = readNumber(n, 3, ms);
            break;
        default:
            for (size_t k = 0; k < n; ++k) {
                // Literal characters and unknown letters, such as the T of "yyyy-mm-ddThh", must
                // match the text exactly, case included. Example: "dd.mm.yyyy" reads "31.12.2023"
                // as 31, '.', 12, '.', 2023.
                if (t >= text.size() || text[t] != pattern[i + k]) return std::nullopt;
                ++t;
            }
        }
        if (!ok) return std::nullopt;
        if (c == 'h')
            lastWasHour = true;
        else if (std::isalpha(static_cast<unsigned char>(c)))
            lastWasHour = false;
        i += n;
    }
    if (t != text.size()) return std::nullopt;
    (void)haveDate;
    // These checks cover every range EncodeDateTime would reject, so a bad value gives nullopt
    // rather than EConvertError. Milliseconds stay below 1000 because at most three digits are
    // read.
    if (!IsValidDate(year, month, day) || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return EncodeDateTime(year, month, day, hour, minute, second, ms);
}

std::optional<TDateTime> TryIsoToDateTime(const std::string& input) {
    const std::string text = Trim(input);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    auto digits = [&](size_t pos, size_t n, int& out) {
        if (pos + n > text.size()) return false;
        int v = 0;
        for (size_t k = 0; k < n; ++k) {
            const char ch = text[pos + k];
            if (!std::isdigit(static_cast<unsigned char>(ch))) return false;
            v = v * 10 + (ch - '0');
        }
        out = v;
        return true;
    };
    // The date part is fixed-width: a four-digit year and a two-digit month and day at positions
    // 0, 5 and 8.
    if (!digits(0, 4, y) || text.size() < 10 || text[4] != '-' || !digits(5, 2, mo) ||
        text[7] != '-' || !digits(8, 2, d))
        return std::nullopt;
    size_t pos = 10;
    if (pos < text.size()) {
        if (text[pos] != ' ' && text[pos] != 'T') return std::nullopt;
        if (!digits(pos + 1, 2, h) || pos + 3 >= text.size() || text[pos + 3] != ':' ||
            !digits(pos + 4, 2, mi))
            return std::nullopt;
        pos += 6;
        if (pos < text.size() && text[pos] == ':') {
            if (!digits(pos + 1, 2, s)) return std::nullopt;
            pos += 3;
            // A fraction after '.' or ',' counts its first digit as hundreds of milliseconds: ".5"
            // gives 500, and ".1234" gives 123 because the scale reaches 0 after three digits. A
            // separator with no digits gives 0.
            if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
                ++pos;
                int scale = 100;
                while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
                    ms += (text[pos] - '0') * scale;
                    scale /= 10;
                    ++pos;
                }
            }
        }
        if (pos != text.size()) return std::nullopt;
    }
    // Checked here so that EncodeDateTime does not throw on this path.
    if (!IsValidDate(y, mo, d) || h > 23 || mi > 59 || s > 59) return std::nullopt;
    return EncodeDateTime(y, mo, d, h, mi, s, ms);
}

} // namespace sirko
