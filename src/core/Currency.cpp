// Exact money arithmetic. Overflow is an error, not a wrap: a settlement that sums
// to more than 922 billion kroner is corrupt input and must not be posted.
#include "Currency.h"

#include "Exceptions.h"
#include "Text.h"

#include <cmath>

namespace sirko {
namespace {

void CheckOverflow(bool overflow) {
    if (overflow) throw EConvertError("Beløpet er for stort");
}

// Divides and rounds half away from zero, for example 7/2 gives 4 and -7/2 gives -4. It throws on
// a zero divisor or on a quotient outside int64.
int64_t RoundDiv(__int128 numerator, __int128 denominator) {
    if (denominator == 0) throw EConvertError("Divisjon med null");
    // Makes the divisor positive so the remainder takes the numerator's sign. The rounding test
    // below then only has to look at the numerator's sign.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    __int128 q = numerator / denominator;
    const __int128 r = numerator % denominator;
    if (2 * (r < 0 ? -r : r) >= denominator) q += numerator < 0 ? -1 : 1;
    if (q > INT64_MAX || q < INT64_MIN) throw EConvertError("Beløpet er for stort");
    return static_cast<int64_t>(q);
}

} // namespace

Currency Currency::FromDouble(double value) {
    const double scaled = value * kScale;
    // The 9.2e18 bound keeps llround inside int64. NaN and infinities are rejected here rather
    // than giving an undefined result.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2e18)
        throw EConvertError("Beløpet er for stort");
    return FromRaw(std::llround(scaled));
}

std::optional<Currency> Currency::TryParse(const std::string& input) {
    std::string text;
    // Blanks and non-breaking spaces group thousands; drop them.
    for (size_t i = 0; i < input.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(input[i]);
        // Drops the two-byte UTF-8 form of the non-breaking space.
        if (c == 0xC2 && i + 1 < input.size() && static_cast<unsigned char>(input[i + 1]) == 0xA0) {
            ++i;
            continue;
        }
        if (c == ' ' || c == '\t') continue;
        text += input[i];
    }
    if (text.empty()) return std::nullopt;
    size_t pos = 0;
    bool negative = false;
    // A sign is accepted only as the first character after blanks are removed. A text of just "-"
    // fails later because it has no digit.
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        pos = 1;
    }
    // With both marks present the last one is the decimal mark.
    const size_t lastDot = text.rfind('.'), lastComma = text.rfind(',');
    size_t decimalPos = std::string::npos;
    // With only one kind of mark present, that mark is taken as decimal, so "1,234" reads as
    // 1.234, not 1234. For "1.234,50" the comma is decimal and the dot groups, which gives
    // 1234.50.
    if (lastDot != std::string::npos && lastComma != std::string::npos)
        decimalPos = std::max(lastDot, lastComma);
    else if (lastDot != std::string::npos)
        decimalPos = lastDot;
    else
        decimalPos = lastComma;
    __int128 whole = 0;
    int64_t fraction = 0;
    int fractionDigits = 0;
    bool anyDigit = false;
    for (size_t i = pos; i < text.size(); ++i) {
        const char c = text[i];
        if (i == decimalPos) continue;
        if (c == '.' || c == ',') {
            // A mark after the decimal mark, as in "1,2.3,4", makes the text invalid.
            if (i > decimalPos) return std::nullopt;
            continue; // grouping mark before the decimal mark
        }
        if (c < '0' || c > '9') return std::nullopt;
        anyDigit = true;
        if (decimalPos != std::string::npos && i > decimalPos) {
            if (fractionDigits < 4) {
                fraction = fraction * 10 + (c - '0');
                ++fractionDigits;
            } else if (c != '0') {
                return std::nullopt; // more precision than the type holds
            }
        } else {
            whole = whole * 10 + (c - '0');
            // Checked on each digit so that whole times kScale below stays within int64.
            if (whole > INT64_MAX / kScale) return std::nullopt;
        }
    }
    if (!anyDigit) return std::nullopt;
    // Pads the fraction to four digits: ",5" becomes 5000.
    while (fractionDigits < 4) {
        fraction *= 10;
        ++fractionDigits;
    }
    const int64_t raw = static_cast<int64_t>(whole) * kScale + fraction;
    return FromRaw(negative ? -raw : raw);
}

Currency Currency::Parse(const std::string& text) {
    if (auto value = TryParse(text)) return *value;
    throw EConvertError(Format("'%s' er ikke et gyldig beløp", {text}));
}

Currency Currency::RoundToOere() const {
    // Rounds to whole hundredths of the unit: raw 12350 becomes 123.5, then 124, then 12400.
    return FromRaw(RoundDiv(raw_, 100) * 100);
}

std::string Currency::ToString(int decimals, char decimalSeparator) const {
    // Decimals are clamped to 0..4. For raw 12345 with two decimals, divisor 100 gives 123 after
    // rounding, which prints as "1" then "23".
    if (decimals < 0) decimals = 0;
    if (decimals > 4) decimals = 4;
    int64_t divisor = 1;
    for (int i = decimals; i < 4; ++i)
        divisor *= 10;
    const int64_t scaled = RoundDiv(raw_, divisor); // amount * 10^decimals
    const bool negative = scaled < 0;
    // The magnitude is negated in unsigned arithmetic so that INT64_MIN does not overflow.
    const uint64_t magnitude =
        negative ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
    uint64_t unit = 1;
    for (int i = 0; i < decimals; ++i)
        unit *= 10;
    std::string out = negative ? "-" : "";
    out += std::to_string(magnitude / unit);
    if (decimals > 0) {
        std::string frac = std::to_string(magnitude % unit);
        // Left-pads the fraction with zeros, so 5 with two decimals prints as "05".
        while (static_cast<int>(frac.size()) < decimals)
            frac.insert(frac.begin(), '0');
        out += decimalSeparator;
        out += frac;
    }
    return out;
}

Currency Currency::operator+(Currency o) const {
    int64_t r = 0;
    // Overflow raises EConvertError instead of wrapping.
    CheckOverflow(__builtin_add_overflow(raw_, o.raw_, &r));
    return FromRaw(r);
}

Currency Currency::operator-(Currency o) const {
    int64_t r = 0;
    CheckOverflow(__builtin_sub_overflow(raw_, o.raw_, &r));
    return FromRaw(r);
}

Currency Currency::operator*(int64_t factor) const {
    int64_t r = 0;
    CheckOverflow(__builtin_mul_overflow(raw_, factor, &r));
    return FromRaw(r);
}

Currency Currency::MulDiv(int64_t numerator, int64_t denominator) const {
    // The 128-bit product cannot overflow. Only the rounded quotient must fit: raw 1000000 times
    // 1/3 gives 333333.
    return FromRaw(RoundDiv(static_cast<__int128>(raw_) * numerator, denominator));
}

} // namespace sirko
