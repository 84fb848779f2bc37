// The regional formats. Norwegian: decimal comma, dd.mm.yyyy, hh:nn:ss. Floats are
// written with 15 significant digits, the precision the stored figures carry.
#include "FormatSettings.h"

#include "Exceptions.h"
#include "Text.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace sirko {

// Starts from the Norwegian defaults and changes only the two number separators, so the date and
// time formats and their separators stay Norwegian ("dd.mm.yyyy", "hh:nn:ss").
TFormatSettings TFormatSettings::Invariant() {
    TFormatSettings fs;
    fs.DecimalSeparator = '.';
    fs.ThousandSeparator = ',';
    return fs;
}

// A function-local static, created on the first call and shared by the whole process: a change
// made through this reference affects every later call that takes the default settings argument.
TFormatSettings& FormatSettings() {
    static TFormatSettings settings;
    return settings;
}

// Writes in general format with 15 significant digits, then swaps each "." for the settings' mark:
// 1234.5 gives "1234,5" with the Norwegian settings, and 1e20 keeps its exponent. A negative zero
// is written as "0".
std::string FloatToStr(double value, const TFormatSettings& fs) {
    std::string s = DoubleToText(value, std::chars_format::general, 15);
    if (s == "-0") s = "0";
    for (char& c : s)
        if (c == '.') c = fs.DecimalSeparator;
    return s;
}

// A negative number of decimals counts as zero. When rounding leaves only a minus, zeros and the
// point, the sign is dropped: -0.001 with 2 decimals gives "-0.00", which becomes "0.00" and then
// "0,00".
std::string FormatFloatFixed(double value, int decimals, const TFormatSettings& fs) {
    std::string s = DoubleToText(value, std::chars_format::fixed, decimals < 0 ? 0 : decimals);
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    for (char& c : s)
        if (c == '.') c = fs.DecimalSeparator;
    return s;
}

namespace {

// The shape of a plain decimal number: optional sign, digits with at most one decimal
// mark, at least one digit, and an optional exponent, which FloatToStr writes for very
// large and very small values. Returns the text with "." as the mark, or nullopt for
// anything else (thousands separators, blanks inside, hex, INF and NAN).
std::optional<std::string> PlainDecimal(std::string_view text, const TFormatSettings& fs) {
    // "." is taken as well, for values typed by hand, unless it groups thousands here.
    const bool pointIsMark = fs.DecimalSeparator == '.' || fs.ThousandSeparator != '.';
    std::string out;
    size_t i = 0;
    auto isDigit = [&](size_t at) {
        return at < text.size() && text[at] >= '0' && text[at] <= '9';
    };
    // A leading "+" is consumed but not copied, because from_chars does not accept a "+" sign. A
    // "-" is kept.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        if (text[i] == '-') out += '-';
        ++i;
    }
    bool digits = false, mark = false;
    // Copies digits and at most one decimal mark, always writing the mark as ".". A second mark or
    // any other character stops the loop. With the Norwegian settings, "1.234,5" stops at the ","
    // after "1.234", and the check at the end then refuses the whole text.
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (isDigit(i)) {
            digits = true;
            out += c;
        } else if (!mark && (c == fs.DecimalSeparator || (c == '.' && pointIsMark))) {
            mark = true;
            out += '.';
        } else {
            break;
        }
    }
    // A lone sign or a lone mark, such as "-" or ",", has no digit and is refused here.
    if (!digits) return std::nullopt;
    // An exponent needs at least one digit after its optional sign, so "1e" and "1e+" are refused.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        out += 'e';
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) out += text[i++];
        if (!isDigit(i)) return std::nullopt;
        while (isDigit(i))
            out += text[i++];
    }
    // Anything left unread, such as a blank inside the text or a trailing letter, makes the whole
    // text invalid.
    if (i != text.size()) return std::nullopt;
    return out;
}

} // namespace

std::optional<double> TryStrToFloat(const std::string& input, const TFormatSettings& fs) {
    // PlainDecimal has already normalized the mark to ".", so from_chars reads the text the same
    // way whatever the process locale is.
    const auto text = PlainDecimal(Trim(input), fs);
    if (!text) return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
    // A value beyond the range of a double gives an error code from from_chars and is refused. The
    // isfinite test also keeps any infinity out.
    if (ec != std::errc() || end != text->data() + text->size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

double StrToFloat(const std::string& text, const TFormatSettings& fs) {
    if (auto v = TryStrToFloat(text, fs)) return *v;
    throw EConvertError(Format("'%s' er ikke et gyldig desimaltall", {text}));
}

std::optional<int64_t> TryStrToInt(const std::string& input) {
    const std::string text = Trim(input);
    // This check is needed because strtoll would leave end at the start of an empty text, which is
    // also its end, and so report 0 as valid.
    if (text.empty()) return std::nullopt;
    // errno is cleared first because strtoll sets it only on failure, so an old ERANGE would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // end must reach the end of the trimmed text, so "12a" is refused. ERANGE refuses values that
    // do not fit in a long long.
    if (end != text.c_str() + text.size() || errno == ERANGE) return std::nullopt;
    return v;
}

int64_t StrToInt(const std::string& text) {
    if (auto v = TryStrToInt(text)) return *v;
    throw EConvertError(Format("'%s' er ikke et gyldig heltall", {text}));
}

std::string DateToStr(TDateTime value, const TFormatSettings& fs) {
    return FormatDateTime(fs.ShortDateFormat, value);
}

std::string DateTimeToStr(TDateTime value, const TFormatSettings& fs) {
    std::string s = DateToStr(value, fs);
    // The time is added only when it is not midnight, so a date at 00:00:00 is written as the date
    // alone.
    if (TimeOf(value) != 0) s += " " + FormatDateTime(fs.LongTimeFormat, value);
    return s;
}

std::optional<TDateTime> TryStrToDateTime(const std::string& input, const TFormatSettings& fs) {
    const std::string text = Trim(input);
    // The first blank separates the date from the time. Without a blank, the time part is empty
    // and the result is midnight.
    const size_t blank = text.find(' ');
    const std::string datePart = text.substr(0, blank);
    const std::string timePart = blank == std::string::npos ? "" : Trim(text.substr(blank + 1));

    // The order of day, month and year comes from the short date format.
    const std::string order = [&] {
        std::string o;
        // Takes the d, m and y letters in the order they first appear: "dd.mm.yyyy" gives "dmy". A
        // format that lacks one of the three letters falls back to "dmy".
        for (char c : LowerCase(fs.ShortDateFormat))
            if ((c == 'd' || c == 'm' || c == 'y') && o.find(c) == std::string::npos) o += c;
        return o.size() == 3 ? o : std::string("dmy");
    }();
    // SplitString keeps empty pieces, so "1..2024" gives three parts, one of them empty, and the
    // check below refuses it.
    const auto parts = SplitString(datePart, fs.DateSeparator);
    if (parts.size() != 3) return std::nullopt;
    int day = 0, month = 0, year = 0;
    for (size_t i = 0; i < 3; ++i) {
        const auto v = TryStrToInt(parts[i]);
        // Each part must be a whole number of one to four characters and must not be negative.
        if (!v || parts[i].empty() || parts[i].size() > 4 || *v < 0) return std::nullopt;
        int& target = order[i] == 'd' ? day : order[i] == 'm' ? month : year;
        target = static_cast<int>(*v);
        // Only a year written with one or two characters goes through the two-digit-year window.
        // "0024" stays the year 24.
        if (order[i] == 'y' && parts[i].size() <= 2) target = ExpandTwoDigitYear(target);
    }
    if (!IsValidDate(year, month, day)) return std::nullopt;
    int h = 0, mi = 0, s = 0, ms = 0;
    if (!timePart.empty()) {
        const auto t = SplitString(timePart, fs.TimeSeparator);
        // Hours and minutes are required and seconds are optional. The seconds may carry
        // milliseconds after a ".", as in "14:05:09.250".
        if (t.size() < 2 || t.size() > 3) return std::nullopt;
        auto hv = TryStrToInt(t[0]), mv = TryStrToInt(t[1]);
        if (!hv || !mv) return std::nullopt;
        h = static_cast<int>(*hv);
        mi = static_cast<int>(*mv);
        if (t.size() == 3) {
            const auto secParts = SplitString(t[2], '.');
            auto sv = TryStrToInt(secParts[0]);
            if (!sv) return std::nullopt;
            s = static_cast<int>(*sv);
            if (secParts.size() == 2) {
                auto msv = TryStrToInt(secParts[1]);
                if (!msv) return std::nullopt;
                ms = static_cast<int>(*msv);
            }
        }
        // The range check runs only when a time was given. A date alone has every time field at
        // zero.
        if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59 || ms < 0 || ms > 999)
            return std::nullopt;
    }
    return EncodeDateTime(year, month, day, h, mi, s, ms);
}

TDateTime StrToDateTime(const std::string& text, const TFormatSettings& fs) {
    if (auto v = TryStrToDateTime(text, fs)) return *v;
    throw EConvertError(Format("'%s' er ikke en gyldig dato og tid", {text}));
}

TDateTime StrToDate(const std::string& text, const TFormatSettings& fs) {
    // Uses the same parser as StrToDateTime, so a time after the date is accepted here too. Only
    // the error message differs.
    if (auto v = TryStrToDateTime(text, fs)) return *v;
    throw EConvertError(Format("'%s' er ikke en gyldig dato", {text}));
}

} // namespace sirko
