// Shared by the drivers: turning a statement's result columns into dataset fields and
// writing fetched values straight into row cells, so a 100,000-row result costs one
// pass and no per-cell field lookups. Cells hold integers, booleans and currency (as
// its raw 1/10000 count) as integers, floats and date-times as doubles, text and
// bytes as text.
#pragma once

#include "core/ClientDataSet.h"
#include "core/Text.h"

#include <algorithm>
#include <cctype>
#include <string>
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

} // namespace sirko::driver
