// Typing the undeclared columns of a result from all their values, for both drivers.
#include "DriverResult.h"

#include "core/Currency.h"
#include "core/DateTime.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace sirko::driver {

namespace {

// Below 1e11 a double resolves 1/10000 with digits to spare; a SQL sum of amounts
// drifts from the decimal result by a few units in the last place per term, far less
// than a millionth of 1/10000 for the sums the store makes.
constexpr double kAmountLimit = 1e11;
// Relative tolerance for AmountRawOf: the scaled value may lie at most this fraction of its own
// size (or of 1, when smaller) from a whole count. With the 1/10000 scale, 12.345 scales to 123450
// plus binary noise and passes; 1.23456 scales to 12345.6 and fails.
constexpr double kNoise = 1e-12;

// A position past the end counts as no digit, so short text is refused rather than read beyond its
// end.
bool IsDigitAt(std::string_view text, size_t pos) {
    return pos < text.size() && text[pos] >= '0' && text[pos] <= '9';
}

// Reals as SQLite writes them as text, so a mixed text column reads the same on both
// drivers.
std::string RealText(double value) {
    char buffer[32];
    // "%.15g" prints at most fifteen significant digits. ".0" is added only when there is no
    // point, exponent, "inf" or "nan" letter, so 2.0 gives "2.0" while 0.1 and 1e+20 stay as
    // printed.
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    std::string text = buffer;
    if (text.find_first_of(".eni") == std::string::npos) text += ".0";
    return text;
}

} // namespace

std::optional<int64_t> AmountRawOf(double value) {
    // NaN, infinities and magnitudes of 1e11 or more are never amounts. Below the limit the scaled
    // value stays under 1e15, so the final cast cannot overflow.
    if (!std::isfinite(value) || std::fabs(value) >= kAmountLimit) return std::nullopt;
    const double scaled = value * static_cast<double>(Currency::kScale);
    const double nearest = std::nearbyint(scaled);
    if (std::fabs(scaled - nearest) > kNoise * std::max(1.0, std::fabs(scaled)))
        return std::nullopt;
    return static_cast<int64_t>(nearest);
}

bool IsStoredDateTime(std::string_view text) {
    // A shape check before the full parse: at least 19 characters, with the blank and both colons
    // in place. The dashes are not checked here; TryIsoToDateTime judges them and any fraction.
    if (text.size() < 19 || text[10] != ' ' || text[13] != ':' || text[16] != ':') return false;
    for (size_t pos : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18})
        if (!IsDigitAt(text, pos)) return false;
    return TryIsoToDateTime(std::string(text)).has_value();
}

// Each kind flag turns on with its first value. Each "all values are ..." flag only ever turns
// off, so one value that does not fit decides for the whole column, whatever the row order. NULLs
// change nothing.
void TColumnByValues::Observe(TStoredKind kind, const TCell& cell) {
    switch (kind) {
    case TStoredKind::Null:
        return;
    case TStoredKind::Integer: {
        integer_ = true;
        // An integer outside this range would overflow when Convert multiplies it by the scale, so
        // one such value keeps the column from being currency.
        const int64_t limit = std::numeric_limits<int64_t>::max() / Currency::kScale;
        const int64_t v = cell.GetInt();
        if (v > limit || v < -limit) integersFitCurrency_ = false;
        return;
    }
    case TStoredKind::Real:
        real_ = true;
        if (realsAreAmounts_ && !AmountRawOf(cell.GetFloat())) realsAreAmounts_ = false;
        return;
    case TStoredKind::Text:
        text_ = true;
        if (textsAreDateTimes_ && !IsStoredDateTime(cell.GetText())) textsAreDateTimes_ = false;
        return;
    case TStoredKind::Blob:
        blob_ = true;
        return;
    }
}

// Checks run in this order: text alone, all date-times, gives ftDateTime; blobs alone give ftBlob;
// any other mix with text or blobs gives ftString. Integers with reals give ftCurrency only when
// every real is an amount and every integer fits, so sums 5 and 2.5 give currency while 5 and
// 2.33333 give ftFloat. Integers alone give ftLargeint, and an all-NULL column gives ftString.
TFieldType TColumnByValues::Decide() const {
    const bool numbers = integer_ || real_;
    if (text_ && !blob_ && !numbers && textsAreDateTimes_) return TFieldType::ftDateTime;
    if (blob_ && !text_ && !numbers) return TFieldType::ftBlob;
    if (text_ || blob_) return TFieldType::ftString;
    if (real_ && integer_ && realsAreAmounts_ && integersFitCurrency_)
        return TFieldType::ftCurrency;
    if (real_) return TFieldType::ftFloat;
    if (integer_) return TFieldType::ftLargeint;
    return TFieldType::ftString;
}

// Pairs not handled keep the cell as read, such as an Integer in an ftLargeint column. Integer 12
// in a currency column becomes the count 120000.
void TColumnByValues::Convert(TCell& cell, TStoredKind kind, TFieldType type) {
    switch (kind) {
    case TStoredKind::Integer:
        if (type == TFieldType::ftCurrency)
            cell.SetInt(cell.GetInt() * Currency::kScale);
        else if (type == TFieldType::ftFloat)
            cell.SetFloat(static_cast<double>(cell.GetInt()));
        else if (type == TFieldType::ftString)
            cell.SetText(std::to_string(cell.GetInt()));
        return;
    case TStoredKind::Real:
        // Decide picks ftCurrency only when AmountRawOf gave a value for every real of the column,
        // so this optional holds one.
        if (type == TFieldType::ftCurrency)
            cell.SetInt(*AmountRawOf(cell.GetFloat()));
        else if (type == TFieldType::ftString)
            cell.SetText(RealText(cell.GetFloat()));
        return;
    case TStoredKind::Text:
        if (type == TFieldType::ftDateTime)
            cell.SetFloat(*TryIsoToDateTime(std::string(cell.GetText())));
        return;
    case TStoredKind::Null:
    case TStoredKind::Blob:
        return;
    }
}

// The pointer points into the vector, so it is only good until the next NewRow grows it.
TCell* TBufferedRows::NewRow() {
    const size_t start = cells_.size();
    cells_.resize(start + static_cast<size_t>(columns_));
    kinds_.resize(cells_.size(), TStoredKind::Null);
    return cells_.data() + start;
}

// Addresses the newest row, so it must follow that row's NewRow. The caller must already have
// written the cell, because the column's evidence judges its value.
void TBufferedRows::Observe(int column, TStoredKind kind) {
    const size_t index =
        cells_.size() - static_cast<size_t>(columns_) + static_cast<size_t>(column);
    kinds_[index] = kind;
    evidence_[static_cast<size_t>(column)].Observe(kind, cells_[index]);
}

void TBufferedRows::WriteTo(TResultWriter& writer, const std::vector<bool>& undeclared) {
    const size_t columns = static_cast<size_t>(columns_);
    for (size_t start = 0; start < cells_.size(); start += columns) {
        TCell* row = writer.NewRow();
        for (size_t c = 0; c < columns; ++c) {
            TCell& cell = cells_[start + c];
            if (undeclared[c])
                TColumnByValues::Convert(cell, kinds_[start + c], writer.Type(static_cast<int>(c)));
            // Cells are moved out, so after WriteTo the buffer no longer holds the result's
            // values.
            row[c] = std::move(cell);
        }
    }
}

} // namespace sirko::driver
