// Regional formats: one settings record, Norwegian by default, used wherever a value
// is written or read "in the machine's format" (parameters, report texts).
#pragma once

#include "Currency.h"
#include "DateTime.h"

#include <optional>
#include <string>

namespace sirko {

struct TFormatSettings {
    char DecimalSeparator = ',';
    char ThousandSeparator = ' ';
    char DateSeparator = '.';
    char TimeSeparator = ':';
    std::string ShortDateFormat = "dd.mm.yyyy";
    std::string LongTimeFormat = "hh:nn:ss";

    static TFormatSettings Norwegian() { return {}; }
    // The same with "." as decimal separator (files for other programs).
    static TFormatSettings Invariant();
};

// The program-wide regional settings (Norwegian unless changed).
TFormatSettings& FormatSettings();

// Number conversions never depend on the process locale (LC_NUMERIC): only the
// settings decide the decimal mark.
//
// Text with 15 significant digits (an exponent for very large and small values), with
// the settings' decimal mark.
std::string FloatToStr(double value, const TFormatSettings& fs = FormatSettings());
std::string FormatFloatFixed(double value, int decimals,
                             const TFormatSettings& fs = FormatSettings());
// Reads a plain decimal number: blanks around it, an optional "-" or "+", digits with
// one decimal mark, and an optional exponent ("1,5E3"). The mark is the settings' one;
// "." is accepted too, since values are typed by hand, unless the settings group
// thousands with it. Refused (nullopt): thousands separators, blanks inside, hex
// ("0x1p3"), INF and NAN, and values beyond the range of a double.
std::optional<double> TryStrToFloat(const std::string& text,
                                    const TFormatSettings& fs = FormatSettings());
double StrToFloat(const std::string& text, const TFormatSettings& fs = FormatSettings());
std::optional<int64_t> TryStrToInt(const std::string& text);
int64_t StrToInt(const std::string& text); // EConvertError "'x' er ikke et gyldig heltall"

// Date and date-time in the regional short date and long time formats.
std::string DateToStr(TDateTime value, const TFormatSettings& fs = FormatSettings());
std::string DateTimeToStr(TDateTime value, const TFormatSettings& fs = FormatSettings());
// Reads a date, optionally followed by a time, in the regional form; nullopt on bad text.
std::optional<TDateTime> TryStrToDateTime(const std::string& text,
                                          const TFormatSettings& fs = FormatSettings());
TDateTime StrToDateTime(const std::string& text, const TFormatSettings& fs = FormatSettings());
TDateTime StrToDate(const std::string& text, const TFormatSettings& fs = FormatSettings());

} // namespace sirko
