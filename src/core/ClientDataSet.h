// The in-memory table that carries rows between the subsystems: query results,
// section results of the figures engine, the posting data, report definitions.
// Fields are typed and looked up by name without regard to case; every cell may be
// NULL. A row's cells are contiguous 16-byte cells in blocks shared by many rows
// (RowArena.h), so a million rows of ten fields stay well under 300 MB and cost few
// allocations. The view (order, filter, master-detail range) is a list of
// row numbers kept next to the rows; without index, filter and master it is the
// physical order and costs nothing.
//
// Persistence in the binary .CDS and XML datapacket forms lives in CdsFormat.h; the
// dataset only offers SaveToFile/LoadFromFile on top of it.
#pragma once

#include "Currency.h"
#include "DateTime.h"
#include "RowArena.h"
#include "Variant.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sirko {

enum class TFieldType {
    ftUnknown,
    ftString,   // text, Size = width in characters
    ftSmallint, // 16-bit integer
    ftInteger,  // 32-bit integer
    ftLargeint, // 64-bit integer
    ftFloat,
    ftCurrency, // exact, 1/10000
    ftBoolean,
    ftDate,
    ftTime,
    ftDateTime,
    ftMemo, // long text
    ftBlob, // bytes
};

std::string FieldTypeName(TFieldType type); // "String", "Integer", ...
bool IsTextType(TFieldType type);           // ftString, ftMemo
bool IsIntegerType(TFieldType type);        // ftSmallint, ftInteger, ftLargeint

struct TFieldDef {
    std::string Name;
    TFieldType DataType = TFieldType::ftString;
    int Size = 0; // ftString: width in characters
    bool Required = false;
};

// One cell: 16 bytes. Numbers (integers, booleans, currency raw counts, date-times,
// floats) sit in the first 8 bytes; text and bytes of up to 14 bytes sit inline, longer
// ones on the heap. Byte 15 is the kind, byte 14 the inline length.
class TCell {
public:
    TCell() { bytes_[kKind] = kNull; }
    TCell(const TCell& other);
    TCell(TCell&& other) noexcept;
    TCell& operator=(const TCell& other);
    TCell& operator=(TCell&& other) noexcept;
    ~TCell() { Release(); }

    bool IsNull() const { return bytes_[kKind] == kNull; }
    void SetNull() {
        Release();
        bytes_[kKind] = kNull;
    }

    int64_t GetInt() const;
    double GetFloat() const;
    std::string_view GetText() const;
    void SetInt(int64_t v);
    void SetFloat(double v);
    void SetText(std::string_view v);

private:
    static constexpr int kKind = 15, kInlineLen = 14, kInlineMax = 14;
    static constexpr unsigned char kNull = 0, kNumber = 1, kInline = 2, kHeap = 3;
    void Release();
    alignas(8) unsigned char bytes_[16];
};
static_assert(sizeof(TCell) == 16);

class TClientDataSet;

// A field of the current row. Reading a field of an empty dataset gives NULL.
class TField {
public:
    TField(TClientDataSet& owner, int index, TFieldDef def);

    const std::string& FieldName() const { return def_.Name; }
    TFieldType DataType() const { return def_.DataType; }
    int Size() const { return def_.Size; }
    int Index() const { return index_; }
    const TFieldDef& Def() const { return def_; }

    bool IsNull() const;
    // Text in the regional formats for numbers and dates; "True"/"False" for booleans.
    std::string AsString() const;
    int AsInteger() const;
    int64_t AsLargeInt() const;
    double AsFloat() const;
    Currency AsCurrency() const;
    bool AsBoolean() const;
    TDateTime AsDateTime() const;
    Variant AsVariant() const;

    // Setters convert to the field's type; a text that does not fit the type raises
    // EConvertError; text longer than Size is kept whole (the store's width is advisory).
    void SetAsString(std::string_view v);
    void SetAsInteger(int64_t v);
    void SetAsLargeInt(int64_t v) { SetAsInteger(v); }
    void SetAsFloat(double v);
    void SetAsCurrency(Currency v);
    void SetAsBoolean(bool v);
    void SetAsDateTime(TDateTime v);
    void SetAsVariant(const Variant& v);
    void Clear();

    const TCell& Cell() const;

private:
    TCell& WritableCell();
    TClientDataSet& owner_;
    int index_;
    TFieldDef def_;
};

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

struct TLocateOptions {
    bool CaseInsensitive = false;
    bool PartialKey = false;
};

// Read access to one row for filters.
class TRowView {
public:
    TRowView(const TClientDataSet& ds, const TCell* row) : ds_(ds), row_(row) {}
    Variant operator[](std::string_view fieldName) const;
    Variant Value(int fieldIndex) const;

private:
    const TClientDataSet& ds_;
    const TCell* row_;
};

enum class TDataPacketFormat { dfBinary, dfXML, dfXMLUTF8 };

class TClientDataSet {
public:
    TClientDataSet();
    ~TClientDataSet();
    TClientDataSet(const TClientDataSet&) = delete;
    TClientDataSet& operator=(const TClientDataSet&) = delete;

    std::string Name;

    // Structure. Field definitions can be changed only while the dataset is closed.
    std::vector<TFieldDef>& FieldDefs() { return fieldDefs_; }
    const std::vector<TFieldDef>& FieldDefs() const { return fieldDefs_; }
    void AddFieldDef(std::string name, TFieldType type, int size = 0, bool required = false);
    // Builds the fields from the definitions; the dataset is open and empty.
    void CreateDataSet();
    bool Active() const { return state_ != TDataSetState::dsInactive; }
    void Close(); // drops rows and fields; the definitions stay
    void EmptyDataSet();

    int FieldCount() const { return static_cast<int>(fields_.size()); }
    TField& Fields(int index);
    const TField& Fields(int index) const;
    TField& FieldByName(std::string_view name); // EDatabaseError "Fant ikke feltet 'X'"
    const TField& FieldByName(std::string_view name) const;
    TField* FindField(std::string_view name);
    int FieldIndex(std::string_view name) const; // -1 when missing

    // Navigation over the view.
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    int RecNo() const; // 1-based; 0 when the view is empty
    void SetRecNo(int recNo);
    int RecordCount() const; // rows in the view
    bool IsEmpty() const { return RecordCount() == 0; }

    // Editing. Post of an inserted row in a detail dataset fills its link fields from
    // the master when they are NULL.
    TDataSetState State() const { return state_; }
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void AppendRecord(const std::vector<Variant>& values);

    // Locate: "A;B" with one value per field; moves to the first matching row of the view.
    bool Locate(std::string_view keyFields, const std::vector<Variant>& values,
                TLocateOptions options = {});
    Variant Lookup(std::string_view keyFields, const std::vector<Variant>& values,
                   std::string_view resultField);

    // Order: "A;B" sorts the view ascending by those fields (NULL first); empty = insert order.
    void SetIndexFieldNames(std::string_view fields);
    const std::string& IndexFieldNames() const { return indexFieldNames_; }

    // Row filter: only rows for which the predicate holds are in the view.
    void SetFilter(std::function<bool(const TRowView&)> predicate);
    void ClearFilter() { SetFilter(nullptr); }
    bool Filtered() const { return static_cast<bool>(filter_); }

    // Master-detail: the view holds the rows whose first index fields equal the master's
    // current values of masterFields ("DATO;TYPE"); it follows every move of the master.
    void SetMasterSource(TClientDataSet* master, std::string_view masterFields);
    TClientDataSet* MasterSource() const { return master_; }

    // Deep copy of structure and all rows (the whole table, not only the view).
    void CopyFrom(const TClientDataSet& source);

    // Bookmarks are stable row identities while the row exists.
    using TBookmark = uint64_t;
    TBookmark GetBookmark() const;
    bool GotoBookmark(TBookmark bookmark);

    // Persistence (CdsFormat.h): the form is detected from the content on load.
    void SaveToFile(const std::string& fileName,
                    TDataPacketFormat format = TDataPacketFormat::dfBinary) const;
    void LoadFromFile(const std::string& fileName);
    std::string SaveToString(TDataPacketFormat format = TDataPacketFormat::dfBinary) const;
    void LoadFromString(const std::string& data, const std::string& sourceName = "<memory>");

    // Raw access for readers, writers and copiers: every stored row in physical order.
    size_t PhysicalRowCount() const { return rows_.size(); }
    const TCell* PhysicalRow(size_t index) const { return rows_[index].cells; }
    // Bulk load: append rows without view upkeep; EndBulkLoad rebuilds the view and goes First.
    TCell* AppendPhysicalRow();
    void EndBulkLoad();

    // Used by TField.
    const TCell& CurrentCell(int fieldIndex) const;
    TCell& EditCell(int fieldIndex);

private:
    struct TRow {
        TCell* cells = nullptr; // in arena_
        TBookmark id = 0;
    };
    TRow NewRow();
    TRow CopyRow(const TCell* cells);
    void DropRows(); // all rows, and the arena starts over with the current fields
    bool Editing() const {
        return state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert;
    }
    void StartEditing(const TCell* from); // the edit buffer: a copy of the row, or NULLs
    bool ViewIsIdentity() const { return !filter_ && !master_ && indexFields_.empty(); }
    size_t ViewSize() const { return ViewIsIdentity() ? rows_.size() : view_.size(); }
    size_t RowAt(size_t viewPos) const { return ViewIsIdentity() ? viewPos : view_[viewPos]; }
    bool RowVisible(const TCell* row) const;
    int CompareRows(const TCell* a, const TCell* b) const;
    void RebuildView();
    void PlaceCursorOnRow(size_t rowIndex);
    std::vector<int> ResolveFields(std::string_view fieldList) const;
    void CheckActive() const;
    void CheckBrowse(const char* operation) const;
    void AfterScroll();
    void MasterChanged();
    void DetachDetail(TClientDataSet* detail);
    void FillLinkFields();
    void SetCursor(size_t viewPos);

    std::vector<TFieldDef> fieldDefs_;
    std::vector<std::unique_ptr<TField>> fields_;
    std::unordered_map<std::string, int> fieldIndexByUpperName_;
    TRowArena arena_;
    std::vector<TRow> rows_;
    std::vector<size_t> view_;
    size_t cursor_ = 0; // position in the view
    bool eof_ = true, bof_ = true;
    TDataSetState state_ = TDataSetState::dsInactive;
    std::vector<TCell> editBuffer_; // the row being edited or inserted
    size_t insertViewPos_ = 0;
    TBookmark nextId_ = 1;

    std::string indexFieldNames_;
    std::vector<int> indexFields_;
    std::function<bool(const TRowView&)> filter_;
    TClientDataSet* master_ = nullptr;
    std::vector<int> masterFields_;
    std::vector<TClientDataSet*> details_;
    TCell nullCell_;
};

// Compares two values as the dataset does for order and Locate: NULL first, numbers
// (integers, floats, currency, date-times, booleans) by value, text by bytes.
int CompareVariants(const Variant& a, const Variant& b, bool caseInsensitive = false);

} // namespace sirko
