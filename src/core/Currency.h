// Money: a signed 64-bit count of 1/10000 of a krone. Arithmetic is exact; division
// and multiplication by a fraction round half away from zero to four decimals, as
// the store's server does. Posting files carry two decimals (`TruncToOere`).
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace sirko {

class Currency {
public:
    static constexpr int64_t kScale = 10000;

    constexpr Currency() = default;
    static constexpr Currency FromRaw(int64_t raw) {
        Currency c;
        c.raw_ = raw;
        return c;
    }
    static constexpr Currency FromInt(int64_t whole) { return FromRaw(whole * kScale); }
    // Rounds to the nearest 1/10000 (half away from zero).
    static Currency FromDouble(double value);
    // Exact parse of "-1234.5678", "1 234,50", "12,5"; either separator as decimal mark,
    // blanks and non-breaking spaces as grouping. Raises EConvertError on bad text or
    // more than four decimals that are not zero.
    static Currency Parse(const std::string& text);
    static std::optional<Currency> TryParse(const std::string& text);

    constexpr int64_t Raw() const { return raw_; }
    double ToDouble() const { return static_cast<double>(raw_) / kScale; }

    // Whole øre, toward zero: 12.3499 -> 12.34, -12.3499 -> -12.34.
    Currency TruncToOere() const { return FromRaw(raw_ / 100 * 100); }
    // Whole øre, half away from zero.
    Currency RoundToOere() const;
    Currency Abs() const { return FromRaw(raw_ < 0 ? -raw_ : raw_); }

    // Fixed notation with the given decimals (0..4), "." or the given separator,
    // no grouping, "-" for negatives; digits beyond `decimals` are rounded half away.
    std::string ToString(int decimals = 2, char decimalSeparator = '.') const;

    constexpr auto operator<=>(const Currency&) const = default;
    Currency operator-() const { return FromRaw(-raw_); }
    Currency operator+(Currency o) const;
    Currency operator-(Currency o) const;
    Currency& operator+=(Currency o) { return *this = *this + o; }
    Currency& operator-=(Currency o) { return *this = *this - o; }
    Currency operator*(int64_t factor) const;
    // Multiplies or divides by a count and rounds to 1/10000 half away from zero.
    Currency MulDiv(int64_t numerator, int64_t denominator) const;

private:
    int64_t raw_ = 0;
};

} // namespace sirko
