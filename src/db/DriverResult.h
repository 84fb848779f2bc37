// Shared by the drivers: turning a statement's result columns into dataset fields and
// writing fetched values straight into row cells, so a 100,000-row result costs one
// pass and no per-cell field lookups. Cells hold integers, booleans and currency (as
// its raw 1/10000 count) as integers, floats and date-times as doubles, text and
// bytes as text.
//
// Columns without a declared type (sums, MIN/MAX, other expressions) are typed from
// all their values, since SQLite answers sum() as an integer for a group of whole
// amounts and as a real for the next group: integers only give an integer column;
// integers mixed with reals give currency when every real is an amount (at most four
// decimals once a sum's binary noise is removed), floating point otherwise; reals only
// stay floating point; text that is all stored date-times gives a date-time column;
// any other mix gives text.
#pragma once

#include "core/ClientDataSet.h"
#include "core/Text.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sirko::driver {

class TResultWriter {
public:
    explicit TResultWriter(TClientDataSet& target) : target_(target) {
        target_.Close();
        target_.FieldDefs().clear();
    }

    // Result columns may repeat a name (two tables' NAVN); later ones get "_1", "_2".
    void AddField(std::string name, TFieldType type, int size) {
        if (name.empty()) name = "COLUMN" + std::to_string(target_.FieldDefs().size() + 1);
        std::string unique = name;
        for (int n = 1; Taken(unique); ++n)
            unique = name + "_" + std::to_string(n);
        target_.AddFieldDef(unique, type, size);
        types_.push_back(type);
    }
    TFieldType Type(int column) const { return types_[static_cast<size_t>(column)]; }
    int ColumnCount() const { return static_cast<int>(types_.size()); }

    // A statement without result columns leaves the dataset closed.
    void Start() {
        if (!types_.empty()) target_.CreateDataSet();
    }
    TCell* NewRow() { return target_.AppendPhysicalRow(); }
    void Finish() {
        if (!types_.empty()) target_.EndBulkLoad();
    }

private:
    // Column names are ASCII in practice; a plain case-folding compare keeps a
    // single-row query from allocating per column pair.
    bool Taken(const std::string& name) const {
        for (const auto& def : target_.FieldDefs())
            if (def.Name.size() == name.size() &&
                std::equal(name.begin(), name.end(), def.Name.begin(), [](char a, char b) {
                    return std::toupper(static_cast<unsigned char>(a)) ==
                           std::toupper(static_cast<unsigned char>(b));
                }))
                return true;
        return false;
    }
    TClientDataSet& target_;
    std::vector<TFieldType> types_;
};

// How a value of an undeclared column was stored.
enum class TStoredKind : unsigned char { Null, Integer, Real, Text, Blob };

// The raw 1/10000 count of the amount a double stands for, or none when it has more
// than four decimals (beyond the noise of summing doubles) or is too large for 1/10000
// to be exact in a double.
std::optional<int64_t> AmountRawOf(double value);

// "YYYY-MM-DD HH:MM:SS" with optional fraction: what the store keeps for a date-time
// and what MIN/MAX of a date-time column give.
bool IsStoredDateTime(std::string_view text);

// The values seen in one undeclared column and the field type they call for.
class TColumnByValues {
public:
    // cell holds the value as read: Integer with its integer, Real with its double,
    // Text and Blob with their bytes.
    void Observe(TStoredKind kind, const TCell& cell);
    TFieldType Decide() const;
    // Turns a cell read as kind into the representation of the decided type.
    static void Convert(TCell& cell, TStoredKind kind, TFieldType type);

private:
    bool integer_ = false, real_ = false, text_ = false, blob_ = false;
    bool integersFitCurrency_ = true, realsAreAmounts_ = true, textsAreDateTimes_ = true;
};

// A result read whole before its fields are defined, for results with undeclared
// columns: cells row by row, with the stored kind of each cell.
class TBufferedRows {
public:
    explicit TBufferedRows(int columns) : columns_(columns), evidence_(columns) {}
    // The cells of a new row, all NULL.
    TCell* NewRow();
    // Records how the cell of the current row was stored (undeclared columns only).
    void Observe(int column, TStoredKind kind);
    TFieldType Decide(int column) const { return evidence_[static_cast<size_t>(column)].Decide(); }
    // Moves the rows into the writer, converting the cells of the columns in
    // `undeclared` to the field types the writer was given.
    void WriteTo(TResultWriter& writer, const std::vector<bool>& undeclared);

private:
    int columns_;
    std::vector<TCell> cells_;
    std::vector<TStoredKind> kinds_;
    std::vector<TColumnByValues> evidence_;
};

} // namespace sirko::driver
