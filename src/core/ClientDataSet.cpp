// The in-memory table. Rows are arrays of 16-byte cells from the dataset's arena; the
// edit buffer is kept between edits, and Post moves its cells into the row. The view
// is either the physical order (no index, filter or master: the common case for query
// results and bulk appends, which then cost nothing extra) or an explicit list of row
// numbers maintained incrementally on Post and Delete.
#include "ClientDataSet.h"

#include "Exceptions.h"
#include "FormatSettings.h"
#include "Text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace sirko {

// ---------------------------------------------------------------------------- TCell

TCell::TCell(const TCell& other) {
    // Copies all 16 bytes first, so inline text and numbers are copied in one step. A heap cell
    // would then share the other cell's block, so the kind is reset to null and the text is copied
    // into a block of its own.
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    if (other.bytes_[kKind] == kHeap) {
        bytes_[kKind] = kNull;
        SetText(other.GetText());
    }
}

// Moving hands the heap block over with the bytes. The source is marked null so that a later
// Release on it frees nothing.
TCell::TCell(TCell&& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.bytes_[kKind] = kNull;
}

TCell& TCell::operator=(const TCell& other) {
    if (this == &other) return *this;
    // Heap text is copied out of the source into a local string before SetText releases this
    // cell's old storage and writes the new text.
    if (other.bytes_[kKind] == kHeap) {
        const std::string copy(other.GetText());
        SetText(copy);
    } else {
        // For every kind but heap, this cell's own storage is released before the plain byte copy
        // overwrites its pointer.
        Release();
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    }
    return *this;
}

TCell& TCell::operator=(TCell&& other) noexcept {
    if (this == &other) return *this;
    // Unlike the copy, the old contents are released and the block pointer taken over without
    // allocating. The source is then nulled so it owns nothing.
    Release();
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.bytes_[kKind] = kNull;
    return *this;
}

void TCell::Release() {
    // Only heap text owns memory. Its pointer sits in the cell's first bytes and points at a
    // malloc block. Every other kind just becomes null.
    if (bytes_[kKind] == kHeap) {
        char* p;
        std::memcpy(&p, bytes_, sizeof p);
        std::free(p);
    }
    bytes_[kKind] = kNull;
}

int64_t TCell::GetInt() const {
    // Integers and floats share one kind tag. The cell cannot tell which of the two it holds, so
    // callers choose GetInt or GetFloat from the field type (see StorageOf). Any non-number cell
    // reads as 0.
    if (bytes_[kKind] != kNumber) return 0;
    int64_t v;
    std::memcpy(&v, bytes_, sizeof v);
    return v;
}

double TCell::GetFloat() const {
    if (bytes_[kKind] != kNumber) return 0;
    double v;
    std::memcpy(&v, bytes_, sizeof v);
    return v;
}

std::string_view TCell::GetText() const {
    // Inline text lives in the cell bytes themselves, with its length kept in the kInlineLen byte.
    if (bytes_[kKind] == kInline)
        return {reinterpret_cast<const char*>(bytes_), static_cast<size_t>(bytes_[kInlineLen])};
    // A heap block starts with a 64-bit length, and the characters follow it without a terminator.
    if (bytes_[kKind] == kHeap) {
        const char* p;
        uint64_t len;
        std::memcpy(&p, bytes_, sizeof p);
        std::memcpy(&len, p, sizeof len);
        return {p + sizeof len, static_cast<size_t>(len)};
    }
    // Null and number cells read as an empty view.
    return {};
}

void TCell::SetInt(int64_t v) {
    // Releasing first frees any heap text this cell owned before its bytes are overwritten with
    // the number.
    Release();
    std::memcpy(bytes_, &v, sizeof v);
    bytes_[kKind] = kNumber;
}

void TCell::SetFloat(double v) {
    Release();
    std::memcpy(bytes_, &v, sizeof v);
    bytes_[kKind] = kNumber;
}

void TCell::SetText(std::string_view v) {
    Release();
    // Text up to kInlineMax bytes is stored inline with no allocation. An empty string becomes
    // inline text of length 0, which is not null.
    if (v.size() <= kInlineMax) {
        if (!v.empty()) std::memcpy(bytes_, v.data(), v.size());
        bytes_[kInlineLen] = static_cast<unsigned char>(v.size());
        bytes_[kKind] = kInline;
        return;
    }
    const uint64_t len = v.size();
    // Longer text gets a block of 8 length bytes plus the characters. A failed allocation throws,
    // and the cell has already been released to null at that point.
    char* p = static_cast<char*>(std::malloc(sizeof len + v.size()));
    if (!p) throw std::bad_alloc();
    std::memcpy(p, &len, sizeof len);
    std::memcpy(p + sizeof len, v.data(), v.size());
    std::memcpy(bytes_, &p, sizeof p);
    bytes_[kKind] = kHeap;
}

// ------------------------------------------------------------------- type helpers

std::string FieldTypeName(TFieldType type) {
    // Unlisted enum values fall through to the "Unknown" return after the switch.
    switch (type) {
    case TFieldType::ftUnknown:
        return "Unknown";
    case TFieldType::ftString:
        return "String";
    case TFieldType::ftSmallint:
        return "Smallint";
    case TFieldType::ftInteger:
        return "Integer";
    case TFieldType::ftLargeint:
        return "Largeint";
    case TFieldType::ftFloat:
        return "Float";
    case TFieldType::ftCurrency:
        return "Currency";
    case TFieldType::ftBoolean:
        return "Boolean";
    case TFieldType::ftDate:
        return "Date";
    case TFieldType::ftTime:
        return "Time";
    case TFieldType::ftDateTime:
        return "DateTime";
    case TFieldType::ftMemo:
        return "Memo";
    case TFieldType::ftBlob:
        return "Blob";
    }
    return "Unknown";
}

bool IsTextType(TFieldType t) {
    // Memo counts as text here, while Blob does not, even though both are stored as text cells.
    return t == TFieldType::ftString || t == TFieldType::ftMemo;
}

bool IsIntegerType(TFieldType t) {
    return t == TFieldType::ftSmallint || t == TFieldType::ftInteger || t == TFieldType::ftLargeint;
}

namespace {

// The three physical representations a cell can hold, which decide the comparison and accessor
// used for each field type.
enum class TStorage { Int, Float, Text };

TStorage StorageOf(TFieldType t) {
    // Currency is kept as its raw scaled integer and Boolean as 0 or 1, so both compare as
    // integers. Date and time values are stored as doubles.
    switch (t) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
    case TFieldType::ftCurrency:
    case TFieldType::ftBoolean:
        return TStorage::Int;
    case TFieldType::ftFloat:
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
        return TStorage::Float;
    default:
        // String, Memo, Blob and Unknown all fall here and are stored as text bytes.
        return TStorage::Text;
    }
}

bool IsDateType(TFieldType t) {
    return t == TFieldType::ftDate || t == TFieldType::ftTime || t == TFieldType::ftDateTime;
}

Variant CellToVariant(const TCell& cell, TFieldType type) {
    // A null cell always yields a null Variant, whatever the field type.
    if (cell.IsNull()) return Variant();
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
        return Variant(cell.GetInt());
    case TFieldType::ftCurrency:
        // Currency cells hold the raw scaled integer, so it is rebuilt with FromRaw rather than
        // read as a plain integer.
        return Variant(Currency::FromRaw(cell.GetInt()));
    case TFieldType::ftBoolean:
        return Variant(cell.GetInt() != 0);
    case TFieldType::ftFloat:
        return Variant(cell.GetFloat());
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
        return Variant::FromDateTime(cell.GetFloat());
    case TFieldType::ftBlob:
        // Blob bytes come back as a TBytes Variant, while other text types become a string
        // Variant.
        return Variant(TBytes{std::string(cell.GetText())});
    default:
        return Variant(std::string(cell.GetText()));
    }
}

int Sign(double d) {
    // Yields -1, 0 or 1 for a difference of two doubles.
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

int CompareCells(const TCell& a, const TCell& b, TFieldType type) {
    // Null sorts before any value, and two nulls are equal. For example, a null against 5 gives 0
    // - 1 = -1, and 5 against null gives 1.
    if (a.IsNull() || b.IsNull()) return (a.IsNull() ? 0 : 1) - (b.IsNull() ? 0 : 1);
    switch (StorageOf(type)) {
    case TStorage::Int: {
        const int64_t x = a.GetInt(), y = b.GetInt();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    case TStorage::Float:
        // Floats and dates compare by the sign of their difference. For example, 2.5 against 4.0
        // gives Sign(-1.5) = -1.
        return Sign(a.GetFloat() - b.GetFloat());
    default: {
        // Text compares byte by byte, and the result is normalised to -1, 0 or 1.
        const int c = a.GetText().compare(b.GetText());
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    }
}

// A search value converted once to the field's storage, so a scan compares cells
// without building a Variant per row.
struct TSearchKey {
    TFieldType type = TFieldType::ftUnknown;
    bool isNull = false;
    int64_t i = 0;
    double f = 0;
    std::string text;
};

// Converts the search value once per Locate call, not once per row. Text keys are uppercased here
// when the search ignores case, so only the cell side needs converting during the scan.
TSearchKey MakeSearchKey(const Variant& v, TFieldType type, bool caseInsensitive) {
    TSearchKey key;
    key.type = type;
    if (v.IsNull()) {
        key.isNull = true;
        return key;
    }
    switch (type) {
    case TFieldType::ftCurrency:
        // Currency keys use the raw scaled integer, which is the same form the cells hold, so
        // CellMatches can compare integers directly.
        key.i = v.AsCurrency().Raw();
        break;
    case TFieldType::ftBoolean:
        key.i = v.AsBoolean() ? 1 : 0;
        break;
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
        key.i = v.AsInteger();
        break;
    case TFieldType::ftFloat:
        key.f = v.AsFloat();
        break;
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
        key.f = v.AsDateTime();
        break;
    default:
        key.text = caseInsensitive ? UpperCase(v.AsString()) : v.AsString();
    }
    return key;
}

bool CellMatches(const TCell& cell, const TSearchKey& key, TLocateOptions options) {
    // A null key matches only a null cell, and a non-null key never matches a null cell.
    if (key.isNull || cell.IsNull()) return key.isNull && cell.IsNull();
    switch (StorageOf(key.type)) {
    case TStorage::Int:
        return cell.GetInt() == key.i;
    case TStorage::Float:
        // Floats and dates must be exactly equal to match.
        return cell.GetFloat() == key.f;
    default: {
        std::string_view text = cell.GetText();
        std::string upper;
        // Each cell's text is uppercased for a case-insensitive search, to match the key that was
        // uppercased in MakeSearchKey.
        if (options.CaseInsensitive) {
            upper = UpperCase(text);
            text = upper;
        }
        // With PartialKey the cell must start with the key. For example, key "AB" matches "ABC"
        // but not "A".
        if (options.PartialKey) return text.substr(0, key.text.size()) == key.text;
        return text == key.text;
    }
    }
}

[[noreturn]] void NotEditing(const TField& f) {
    // Thrown by EditCell when a field is written outside dsEdit or dsInsert.
    throw EDatabaseError(Format(
        "Datasettet er ikke i redigerings- eller innsettingsmodus (felt '%s')", {f.FieldName()}));
}

} // namespace

int CompareVariants(const Variant& a, const Variant& b, bool caseInsensitive) {
    // Nulls sort first, the same rule CompareCells uses.
    if (a.IsNull() || b.IsNull()) return (a.IsNull() ? 0 : 1) - (b.IsNull() ? 0 : 1);
    const auto isText = [](const Variant& v) {
        // Bytes count as text, so blob values compare as strings.
        return v.Type() == TVarType::Text || v.Type() == TVarType::Bytes;
    };
    if (isText(a) && isText(b)) {
        // Only this text-to-text branch honours caseInsensitive, by uppercasing both sides.
        const int c = caseInsensitive ? UpperCase(a.AsString()).compare(UpperCase(b.AsString()))
                                      : a.AsString().compare(b.AsString());
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    // Two currency values or two integer values compare exactly. All other pairs go through
    // doubles at the end.
    if (a.Type() == TVarType::Currency && b.Type() == TVarType::Currency) {
        const auto x = a.AsCurrency(), y = b.AsCurrency();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.Type() == TVarType::Integer && b.Type() == TVarType::Integer) {
        const auto x = a.AsInteger(), y = b.AsInteger();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (isText(a) != isText(b)) { // text against a number: compare as numbers when it reads as one
        const Variant& text = isText(a) ? a : b;
        // Text that does not parse as a number makes both sides compare as strings. For example,
        // "abc" against 5 compares "abc" with "5", while "12" against 5 goes on to 12 - 5 and
        // gives 1.
        if (!TryStrToFloat(text.AsString())) {
            const int c = a.AsString().compare(b.AsString());
            return c < 0 ? -1 : c > 0 ? 1 : 0;
        }
    }
    return Sign(a.AsFloat() - b.AsFloat());
}

// ---------------------------------------------------------------------------- TField

TField::TField(TClientDataSet& owner, int index, TFieldDef def)
    : owner_(owner), index_(index), def_(std::move(def)) {}

const TCell& TField::Cell() const {
    // Fields hold no value of their own. Reads come from the dataset's current cell, which is the
    // edit buffer while editing and the current view row otherwise.
    return owner_.CurrentCell(index_);
}
TCell& TField::WritableCell() {
    // Every setter writes through here, so each one throws unless the dataset is in dsEdit or
    // dsInsert.
    return owner_.EditCell(index_);
}

bool TField::IsNull() const {
    return Cell().IsNull();
}

std::string TField::AsString() const {
    const TCell& c = Cell();
    if (c.IsNull()) return {};
    // Uses the shared format settings, so the decimal separator and date layout follow them.
    const TFormatSettings& fs = FormatSettings();
    switch (def_.DataType) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
        return std::to_string(c.GetInt());
    case TFieldType::ftCurrency: {
        std::string s = Currency::FromRaw(c.GetInt()).ToString(4, fs.DecimalSeparator);
        // Trailing zeros are stripped, then a bare separator if one is left. For example,
        // "12,5000" becomes "12,5", and "12,0000" becomes "12".
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == fs.DecimalSeparator) s.pop_back();
        return s;
    }
    case TFieldType::ftBoolean:
        return c.GetInt() ? "True" : "False";
    case TFieldType::ftFloat:
        return FloatToStr(c.GetFloat(), fs);
    case TFieldType::ftDate:
        return DateToStr(c.GetFloat(), fs);
    case TFieldType::ftTime:
        return FormatDateTime(fs.LongTimeFormat, c.GetFloat());
    case TFieldType::ftDateTime:
        return DateTimeToStr(c.GetFloat(), fs);
    default:
        return std::string(c.GetText());
    }
}

Variant TField::AsVariant() const {
    return CellToVariant(Cell(), def_.DataType);
}

int TField::AsInteger() const {
    // Narrows the 64-bit value with a plain cast, so values outside the int range do not keep
    // their value.
    return static_cast<int>(AsLargeInt());
}

int64_t TField::AsLargeInt() const {
    const TCell& c = Cell();
    if (c.IsNull()) return 0;
    // Integer and boolean cells are read directly. Other types convert through a Variant.
    if (IsIntegerType(def_.DataType) || def_.DataType == TFieldType::ftBoolean) return c.GetInt();
    return AsVariant().AsInteger();
}

double TField::AsFloat() const {
    const TCell& c = Cell();
    if (c.IsNull()) return 0;
    if (StorageOf(def_.DataType) == TStorage::Float) return c.GetFloat();
    // Text cells are parsed with StrToFloat, so non-numeric text is handled by whatever that
    // function does.
    if (IsTextType(def_.DataType)) return StrToFloat(std::string(c.GetText()));
    return AsVariant().AsFloat();
}

Currency TField::AsCurrency() const {
    const TCell& c = Cell();
    if (c.IsNull()) return {};
    if (def_.DataType == TFieldType::ftCurrency) return Currency::FromRaw(c.GetInt());
    return AsVariant().AsCurrency();
}

bool TField::AsBoolean() const {
    const TCell& c = Cell();
    if (c.IsNull()) return false;
    // Null reads as false. Every other type converts through a Variant.
    return AsVariant().AsBoolean();
}

TDateTime TField::AsDateTime() const {
    const TCell& c = Cell();
    if (c.IsNull()) return 0;
    // Float-stored types (Float, Date, Time, DateTime) return the stored double directly.
    if (StorageOf(def_.DataType) == TStorage::Float) return c.GetFloat();
    return AsVariant().AsDateTime();
}

void TField::SetAsString(std::string_view v) {
    // Text, Memo and Blob fields store the text exactly as given, including empty text.
    if (IsTextType(def_.DataType) || def_.DataType == TFieldType::ftBlob) {
        WritableCell().SetText(v);
        return;
    }
    // Text that is only whitespace sets a typed field to null, not to zero.
    if (Trim(v).empty()) { // an empty text clears a typed field
        WritableCell().SetNull();
        return;
    }
    const std::string text(v);
    switch (def_.DataType) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
        SetAsInteger(StrToInt(text));
        break;
    case TFieldType::ftCurrency:
        SetAsCurrency(Currency::Parse(text));
        break;
    case TFieldType::ftBoolean:
        SetAsBoolean(Variant(text).AsBoolean());
        break;
    case TFieldType::ftFloat:
        SetAsFloat(StrToFloat(text));
        break;
    default: {
        // The remaining types are parsed as dates. ISO form is tried first, then the locale
        // format, and the call throws if neither works.
        auto d = TryIsoToDateTime(text);
        if (!d) d = TryStrToDateTime(text);
        if (!d) throw EConvertError(Format("'%s' er ikke en gyldig dato og tid", {text}));
        SetAsDateTime(*d);
    }
    }
}

void TField::SetAsInteger(int64_t v) {
    switch (StorageOf(def_.DataType)) {
    case TStorage::Int:
        // Currency scales the integer to its raw form, and Boolean stores any non-zero value as 1.
        if (def_.DataType == TFieldType::ftCurrency)
            WritableCell().SetInt(Currency::FromInt(v).Raw());
        else if (def_.DataType == TFieldType::ftBoolean)
            WritableCell().SetInt(v != 0);
        else
            WritableCell().SetInt(v);
        break;
    case TStorage::Float:
        // Date and float fields take the integer as a double.
        WritableCell().SetFloat(static_cast<double>(v));
        break;
    default:
        // Text fields take the decimal digits. For example, 42 becomes "42".
        WritableCell().SetText(std::to_string(v));
    }
}

void TField::SetAsFloat(double v) {
    switch (def_.DataType) {
    case TFieldType::ftCurrency:
        WritableCell().SetInt(Currency::FromDouble(v).Raw());
        break;
    case TFieldType::ftBoolean:
        WritableCell().SetInt(v != 0);
        break;
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
        // Integer fields round to the nearest integer. For example, 2.5 becomes 3 and -2.5 becomes
        // -3.
        WritableCell().SetInt(std::llround(v));
        break;
    default:
        // Date kinds store the double as it is. Text fields get FloatToStr with its default
        // settings.
        if (StorageOf(def_.DataType) == TStorage::Float)
            WritableCell().SetFloat(v);
        else
            WritableCell().SetText(FloatToStr(v));
    }
}

void TField::SetAsCurrency(Currency v) {
    // Integer targets round to øre and then divide the raw value by kScale. The integer division
    // drops any fractional part.
    if (def_.DataType == TFieldType::ftCurrency)
        WritableCell().SetInt(v.Raw());
    else if (IsTextType(def_.DataType))
        WritableCell().SetText(Variant(v).AsString());
    else if (IsIntegerType(def_.DataType))
        WritableCell().SetInt(v.RoundToOere().Raw() / Currency::kScale);
    else
        SetAsFloat(v.ToDouble());
}

void TField::SetAsBoolean(bool v) {
    // Text fields get "True" or "False". Other types store 1 or 0 through SetAsInteger's rules.
    if (IsTextType(def_.DataType))
        WritableCell().SetText(v ? "True" : "False");
    else
        SetAsInteger(v ? 1 : 0);
}

void TField::SetAsDateTime(TDateTime v) {
    if (IsDateType(def_.DataType)) {
        // Date fields keep only the date part and Time fields only the time part. DateTime keeps
        // the full value.
        const TDateTime stored = def_.DataType == TFieldType::ftDate   ? DateOf(v)
                                 : def_.DataType == TFieldType::ftTime ? TimeOf(v)
                                                                       : v;
        WritableCell().SetFloat(stored);
    } else if (IsTextType(def_.DataType)) {
        WritableCell().SetText(DateTimeToStr(v));
    } else {
        // Non-date, non-text fields take the date as a double through SetAsFloat's rules, so
        // integer fields round it.
        SetAsFloat(v);
    }
}

void TField::SetAsVariant(const Variant& v) {
    // A null Variant always clears the field, whatever its type.
    if (v.IsNull()) {
        Clear();
        return;
    }
    switch (def_.DataType) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
        SetAsInteger(v.AsInteger());
        break;
    case TFieldType::ftCurrency:
        SetAsCurrency(v.AsCurrency());
        break;
    case TFieldType::ftBoolean:
        SetAsBoolean(v.AsBoolean());
        break;
    case TFieldType::ftFloat:
        SetAsFloat(v.AsFloat());
        break;
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
        SetAsDateTime(v.AsDateTime());
        break;
    case TFieldType::ftBlob:
        // Blob fields store the Variant's bytes as text.
        WritableCell().SetText(v.AsBytes());
        break;
    default:
        // Text fields get DateTime Variants in DateTimeToStr form and everything else through
        // AsString.
        if (v.Type() == TVarType::DateTime)
            WritableCell().SetText(DateTimeToStr(v.AsDateTime()));
        else
            WritableCell().SetText(v.AsString());
    }
}

void TField::Clear() {
    WritableCell().SetNull();
}

// --------------------------------------------------------------------------- TRowView

Variant TRowView::operator[](std::string_view fieldName) const {
    // Field names are looked up without regard to case. An unknown name throws instead of
    // returning null.
    const int i = ds_.FieldIndex(fieldName);
    if (i < 0) throw EDatabaseError(Format("Fant ikke feltet '%s'", {std::string(fieldName)}));
    return Value(i);
}

Variant TRowView::Value(int fieldIndex) const {
    // Reads a cell of a row that need not be the current one, which is how filter predicates see
    // candidate rows.
    return CellToVariant(row_[fieldIndex], ds_.Fields(fieldIndex).DataType());
}

// --------------------------------------------------------------------- TClientDataSet

TClientDataSet::TClientDataSet() = default;

TClientDataSet::~TClientDataSet() {
    // Rows are freed first, and then this dataset is removed from its master's detail list.
    DropRows();
    if (master_) master_->DetachDetail(this);
    // Each detail loses its link, and an active detail rebuilds its view so it no longer filters
    // by this dataset.
    for (TClientDataSet* detail : details_) {
        detail->master_ = nullptr;
        detail->masterFields_.clear();
        if (detail->Active()) {
            detail->RebuildView();
            detail->First();
        }
    }
}

void TClientDataSet::AddFieldDef(std::string name, TFieldType type, int size, bool required) {
    // Definitions are fixed while the dataset is open.
    if (Active()) throw EDatabaseError("Kan ikke endre feltdefinisjonene til et åpent datasett");
    fieldDefs_.push_back({std::move(name), type, size, required});
}

void TClientDataSet::CreateDataSet() {
    if (fieldDefs_.empty())
        throw EDatabaseError(Format("%s: Mangler dataleverandør eller datapakke",
                                    {Name.empty() ? std::string("Datasett") : Name}));
    // Any previous rows are dropped before the fields are rebuilt, because the arena is then reset
    // to the new field count.
    DropRows();
    fields_.clear();
    fieldIndexByUpperName_.clear();
    for (size_t i = 0; i < fieldDefs_.size(); ++i) {
        const std::string upper = UpperCase(fieldDefs_[i].Name);
        // Names are unique without regard to case. For example, "Id" and "ID" are rejected as
        // duplicates.
        if (fieldIndexByUpperName_.count(upper))
            throw EDatabaseError(Format("Feltnavnet '%s' finnes to ganger", {fieldDefs_[i].Name}));
        fieldIndexByUpperName_[upper] = static_cast<int>(i);
        fields_.push_back(std::make_unique<TField>(*this, static_cast<int>(i), fieldDefs_[i]));
    }
    arena_.Reset(fields_.size());
    editBuffer_.clear();
    state_ = TDataSetState::dsBrowse;
    // Keep an index or master link set before the fields existed.
    if (!indexFieldNames_.empty()) indexFields_ = ResolveFields(indexFieldNames_);
    if (master_) {
        // With a master link, MasterChanged rebuilds the view and moves to the first row itself.
        MasterChanged();
        return;
    }
    RebuildView();
    First();
}

void TClientDataSet::Close() {
    DropRows();
    view_.clear();
    fields_.clear();
    fieldIndexByUpperName_.clear();
    indexFields_.clear();
    editBuffer_.clear();
    state_ = TDataSetState::dsInactive;
    cursor_ = 0;
    eof_ = bof_ = true;
    // Details are notified, so each active detail rebuilds against a master that is now closed and
    // hides all its rows.
    AfterScroll();
}

void TClientDataSet::EmptyDataSet() {
    // Any pending edit or insert is discarded without posting, because the state is forced to
    // browse.
    CheckActive();
    state_ = TDataSetState::dsBrowse;
    DropRows();
    view_.clear();
    First();
}

void TClientDataSet::CheckActive() const {
    if (!Active())
        throw EDatabaseError(Format("%s: Kan ikke utføre operasjonen på et lukket datasett",
                                    {Name.empty() ? std::string("Datasett") : Name}));
}

TField& TClientDataSet::Fields(int index) {
    // Out-of-range indexes throw EListError.
    if (index < 0 || index >= FieldCount())
        throw EListError(Format("Listeindeksen er utenfor grensene (%d)", {index}));
    return *fields_[static_cast<size_t>(index)];
}

const TField& TClientDataSet::Fields(int index) const {
    // Shares the non-const lookup and its range check.
    return const_cast<TClientDataSet*>(this)->Fields(index);
}

int TClientDataSet::FieldIndex(std::string_view name) const {
    // Returns -1 for an unknown name, so callers choose between throwing and returning null.
    const auto it = fieldIndexByUpperName_.find(UpperCase(name));
    return it == fieldIndexByUpperName_.end() ? -1 : it->second;
}

TField* TClientDataSet::FindField(std::string_view name) {
    const int i = FieldIndex(name);
    return i < 0 ? nullptr : fields_[static_cast<size_t>(i)].get();
}

TField& TClientDataSet::FieldByName(std::string_view name) {
    if (TField* f = FindField(name)) return *f;
    throw EDatabaseError(
        Format("%s: Fant ikke feltet '%s'",
               {Name.empty() ? std::string("Datasett") : Name, std::string(name)}));
}

const TField& TClientDataSet::FieldByName(std::string_view name) const {
    return const_cast<TClientDataSet*>(this)->FieldByName(name);
}

std::vector<int> TClientDataSet::ResolveFields(std::string_view fieldList) const {
    std::vector<int> result;
    // Takes a semicolon-separated list, trims each name and skips blank entries. For example,
    // "Name; ;Id" resolves to the indexes of Name and Id, and any unknown name throws.
    for (const std::string& raw : SplitString(fieldList, ';')) {
        const std::string name = Trim(raw);
        if (name.empty()) continue;
        const int i = FieldIndex(name);
        if (i < 0)
            throw EDatabaseError(Format("%s: Fant ikke feltet '%s'",
                                        {Name.empty() ? std::string("Datasett") : Name, name}));
        result.push_back(i);
    }
    return result;
}

// ------------------------------------------------------------------------- navigation

void TClientDataSet::SetCursor(size_t viewPos) {
    // EOF and BOF are both true only for an empty view and both false otherwise. Details are
    // refreshed for the new position.
    cursor_ = viewPos;
    eof_ = bof_ = ViewSize() == 0;
    AfterScroll();
}

void TClientDataSet::CheckBrowse(const char*) const {
    CheckActive();
}

void TClientDataSet::First() {
    CheckActive();
    // Any pending edit or insert is posted before moving, so a failed Post throws before the
    // cursor changes.
    if (state_ != TDataSetState::dsBrowse) Post();
    cursor_ = 0;
    bof_ = true;
    eof_ = ViewSize() == 0;
    AfterScroll();
}

void TClientDataSet::Last() {
    CheckActive();
    if (state_ != TDataSetState::dsBrowse) Post();
    const size_t n = ViewSize();
    // On an empty view the cursor stays at 0, and both flags are set.
    cursor_ = n ? n - 1 : 0;
    eof_ = true;
    bof_ = n == 0;
    AfterScroll();
}

void TClientDataSet::Next() {
    CheckActive();
    if (state_ != TDataSetState::dsBrowse) Post();
    // On the last row, the call only sets EOF. The cursor stays put and details are not refreshed.
    if (cursor_ + 1 < ViewSize()) {
        ++cursor_;
        bof_ = eof_ = false;
        AfterScroll();
    } else {
        eof_ = true;
    }
}

void TClientDataSet::Prior() {
    CheckActive();
    if (state_ != TDataSetState::dsBrowse) Post();
    // On the first row, the call only sets BOF.
    if (cursor_ > 0 && ViewSize() > 0) {
        --cursor_;
        bof_ = eof_ = false;
        AfterScroll();
    } else {
        bof_ = true;
    }
}

int TClientDataSet::MoveBy(int distance) {
    int moved = 0;
    // Only steps that actually landed on a new row are counted. For example, MoveBy(5) with two
    // rows left after the current one returns 2.
    while (distance > 0 && !eof_) {
        Next();
        if (!eof_) ++moved;
        --distance;
    }
    while (distance < 0 && !bof_) {
        Prior();
        if (!bof_) --moved;
        ++distance;
    }
    return moved;
}

int TClientDataSet::RecNo() const {
    if (!Active() || ViewSize() == 0) return 0;
    // RecNo is 1-based. It is 0 for an empty or closed dataset and while a new record is being
    // inserted.
    if (state_ == TDataSetState::dsInsert) return 0;
    return static_cast<int>(cursor_) + 1;
}

void TClientDataSet::SetRecNo(int recNo) {
    CheckActive();
    if (state_ != TDataSetState::dsBrowse) Post();
    const size_t n = ViewSize();
    if (n == 0) return;
    // Out-of-range numbers are clamped. With 10 rows, 0 goes to the first row and 100 to the last.
    const size_t pos = recNo < 1 ? 0 : std::min(static_cast<size_t>(recNo - 1), n - 1);
    SetCursor(pos);
}

int TClientDataSet::RecordCount() const {
    return Active() ? static_cast<int>(ViewSize()) : 0;
}

// ----------------------------------------------------------------------------- editing

TClientDataSet::TRow TClientDataSet::NewRow() {
    TRow row;
    // Each row gets fresh cells from the arena and a new id. The id is what bookmarks store, so it
    // survives reordering of the view.
    row.cells = arena_.Allocate();
    row.id = nextId_++;
    return row;
}

void TClientDataSet::DropRows() {
    // Every row's cells go back to the arena before the arena itself is reset.
    for (const TRow& row : rows_)
        arena_.DestroyRow(row.cells);
    rows_.clear();
    arena_.Reset(fields_.size());
}

void TClientDataSet::StartEditing(const TCell* from) {
    // The buffer is resized to the field count. It is either copied from an existing row for Edit
    // or set to null for Insert and Append.
    editBuffer_.resize(fields_.size());
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (from)
            editBuffer_[i] = from[i];
        else
            editBuffer_[i].SetNull();
    }
}

TClientDataSet::TRow TClientDataSet::CopyRow(const TCell* cells) {
    TRow row = NewRow();
    for (size_t i = 0; i < fields_.size(); ++i)
        row.cells[i] = cells[i];
    return row;
}

const TCell& TClientDataSet::CurrentCell(int fieldIndex) const {
    // The edit buffer takes precedence, so fields show pending values while editing. A closed or
    // empty dataset reads from the shared null cell.
    if (Editing()) return editBuffer_[static_cast<size_t>(fieldIndex)];
    if (!Active() || ViewSize() == 0) return nullCell_;
    return rows_[RowAt(cursor_)].cells[static_cast<size_t>(fieldIndex)];
}

TCell& TClientDataSet::EditCell(int fieldIndex) {
    if (!Editing()) NotEditing(*fields_[static_cast<size_t>(fieldIndex)]);
    return editBuffer_[static_cast<size_t>(fieldIndex)];
}

void TClientDataSet::Append() {
    CheckActive();
    if (state_ != TDataSetState::dsBrowse) Post();
    StartEditing(nullptr);
    state_ = TDataSetState::dsInsert;
    // The new row will go after the last visible row.
    insertViewPos_ = ViewSize(); // at the end
}

void TClientDataSet::Insert() {
    CheckActive();
    if (state_ != TDataSetState::dsBrowse) Post();
    StartEditing(nullptr);
    state_ = TDataSetState::dsInsert;
    // Insert places the new row before the current one, or at 0 in an empty view.
    insertViewPos_ = ViewSize() == 0 ? 0 : cursor_;
}

void TClientDataSet::Edit() {
    CheckActive();
    // Calling Edit while already editing or inserting does nothing.
    if (state_ != TDataSetState::dsBrowse) return;
    // Editing an empty dataset starts an insert instead.
    if (ViewSize() == 0) {
        Insert();
        return;
    }
    StartEditing(rows_[RowAt(cursor_)].cells);
    state_ = TDataSetState::dsEdit;
}

void TClientDataSet::Cancel() {
    if (state_ == TDataSetState::dsInactive || state_ == TDataSetState::dsBrowse) return;
    // Only the state changes. The buffer contents are simply overwritten by the next StartEditing.
    state_ = TDataSetState::dsBrowse;
    eof_ = bof_ = ViewSize() == 0;
}

void TClientDataSet::FillLinkFields() {
    // Link values are filled only when there is an open, non-empty master to copy them from.
    if (!master_ || !master_->Active() || master_->IsEmpty()) return;
    for (size_t k = 0; k < masterFields_.size() && k < indexFields_.size(); ++k) {
        TCell& cell = editBuffer_[static_cast<size_t>(indexFields_[k])];
        // Link fields pair up by position: the k-th master field with the k-th index field. A
        // value the user has already set is kept.
        if (!cell.IsNull()) continue;
        fields_[static_cast<size_t>(indexFields_[k])]->SetAsVariant(
            master_->Fields(masterFields_[k]).AsVariant());
    }
}

void TClientDataSet::Post() {
    CheckActive();
    if (state_ == TDataSetState::dsBrowse) return;
    // Link fields are filled before the required check, so they can satisfy a Required rule.
    if (state_ == TDataSetState::dsInsert) FillLinkFields();
    // The check runs while still in edit or insert mode. A missing value throws, and the record
    // stays editable.
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fieldDefs_[i].Required && editBuffer_[i].IsNull())
            throw EDatabaseError(Format("Feltet '%s' må ha en verdi", {fieldDefs_[i].Name}));

    const bool inserting = state_ == TDataSetState::dsInsert;
    state_ = TDataSetState::dsBrowse;

    size_t rowIndex;
    if (inserting) {
        TRow row = NewRow();
        for (size_t i = 0; i < fields_.size(); ++i)
            row.cells[i] = std::move(editBuffer_[i]);
        // In physical order the view is the row list itself, so the row goes straight to its slot.
        // Nothing else needs updating.
        if (ViewIsIdentity()) {
            rowIndex = std::min(insertViewPos_, rows_.size());
            rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(rowIndex), std::move(row));
            cursor_ = rowIndex;
            eof_ = bof_ = false;
            AfterScroll();
            return;
        }
        // With an explicit view the row is appended physically. Only its view position is worked
        // out below.
        rowIndex = rows_.size();
        rows_.push_back(std::move(row));
    } else {
        rowIndex = RowAt(cursor_);
        for (size_t i = 0; i < fields_.size(); ++i)
            rows_[rowIndex].cells[i] = std::move(editBuffer_[i]);
        // Editing in physical order changes the row in place, and its position is unchanged.
        if (ViewIsIdentity()) {
            AfterScroll();
            return;
        }
        // The edited row leaves the view first, because its new values may move it elsewhere or
        // hide it.
        view_.erase(view_.begin() + static_cast<std::ptrdiff_t>(cursor_));
    }

    // Explicit view: place the row where the order puts it, or drop it when hidden.
    const TCell* cells = rows_[rowIndex].cells;
    if (RowVisible(cells)) {
        size_t pos;
        if (!indexFields_.empty()) {
            // With an index, the row goes after any rows with equal keys. For example, keys
            // [1,2,2,3] and a new 2 give position 3.
            pos = static_cast<size_t>(std::upper_bound(view_.begin(), view_.end(), rowIndex,
                                                       [&](size_t a, size_t b) {
                                                           return CompareRows(rows_[a].cells,
                                                                              rows_[b].cells) < 0;
                                                       }) -
                                      view_.begin());
        } else {
            // Without an index, an insert uses its recorded position and an edit keeps its old
            // one, each clamped to the view size.
            pos = inserting ? std::min(insertViewPos_, view_.size())
                            : std::min(cursor_, view_.size());
        }
        view_.insert(view_.begin() + static_cast<std::ptrdiff_t>(pos), rowIndex);
        cursor_ = pos;
    } else if (cursor_ >= view_.size()) {
        cursor_ = view_.empty() ? 0 : view_.size() - 1;
    }
    eof_ = bof_ = view_.empty();
    AfterScroll();
}

void TClientDataSet::Delete() {
    CheckActive();
    // Deleting an unposted insert just discards it.
    if (state_ == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    // Unposted changes in edit mode are discarded, and the current row is then deleted.
    if (state_ == TDataSetState::dsEdit) Cancel();
    if (ViewSize() == 0)
        throw EDatabaseError(Format("%s: Kan ikke utføre operasjonen på et tomt datasett",
                                    {Name.empty() ? std::string("Datasett") : Name}));
    const size_t rowIndex = RowAt(cursor_);
    // The cells go back to the arena before the row entry is erased.
    arena_.Release(rows_[rowIndex].cells);
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(rowIndex));
    if (!ViewIsIdentity()) {
        view_.erase(view_.begin() + static_cast<std::ptrdiff_t>(cursor_));
        // Erasing a physical row shifts later rows down by one, so view entries above it are
        // decremented. For example, deleting row 3 from view [5,3,1] leaves [4,1].
        for (size_t& r : view_)
            if (r > rowIndex) --r;
    }
    const size_t n = ViewSize();
    // The cursor stays at the same position, or moves to the new last row when the deleted row was
    // last.
    if (cursor_ >= n) cursor_ = n ? n - 1 : 0;
    eof_ = bof_ = n == 0;
    AfterScroll();
}

void TClientDataSet::AppendRecord(const std::vector<Variant>& values) {
    Append();
    try {
        // Values map to fields by position. Extra values are ignored, and missing ones leave
        // fields null.
        for (size_t i = 0; i < values.size() && i < fields_.size(); ++i)
            fields_[i]->SetAsVariant(values[i]);
        Post();
    } catch (...) {
        // A failed set or post discards the new record and then rethrows.
        Cancel();
        throw;
    }
}

// ------------------------------------------------------------------ search and order

bool TClientDataSet::Locate(std::string_view keyFields, const std::vector<Variant>& values,
                            TLocateOptions options) {
    CheckActive();
    if (state_ != TDataSetState::dsBrowse) Post();
    const std::vector<int> fields = ResolveFields(keyFields);
    // The number of key fields must equal the number of values.
    if (fields.size() != values.size())
        throw EDatabaseError(
            Format("Locate: %d felt, men %d verdier",
                   {static_cast<int>(fields.size()), static_cast<int>(values.size())}));
    std::vector<TSearchKey> keys;
    for (size_t k = 0; k < fields.size(); ++k)
        keys.push_back(MakeSearchKey(values[k], fieldDefs_[static_cast<size_t>(fields[k])].DataType,
                                     options.CaseInsensitive));
    const size_t n = ViewSize();
    // The scan follows view order, so the first match is the first visible one. When nothing
    // matches, the cursor stays where it was.
    for (size_t pos = 0; pos < n; ++pos) {
        const TCell* row = rows_[RowAt(pos)].cells;
        bool match = true;
        for (size_t k = 0; k < fields.size() && match; ++k)
            match = CellMatches(row[fields[k]], keys[k], options);
        if (match) {
            SetCursor(pos);
            return true;
        }
    }
    return false;
}

Variant TClientDataSet::Lookup(std::string_view keyFields, const std::vector<Variant>& values,
                               std::string_view resultField) {
    // The position is remembered by row id and restored afterwards, found or not. A missing key
    // returns a null Variant.
    const TBookmark mark = GetBookmark();
    Variant result;
    if (Locate(keyFields, values)) result = FieldByName(resultField).AsVariant();
    GotoBookmark(mark);
    return result;
}

int TClientDataSet::CompareRows(const TCell* a, const TCell* b) const {
    // Compares the index fields in order, and the first difference decides.
    for (int f : indexFields_) {
        const int c = CompareCells(a[f], b[f], fieldDefs_[static_cast<size_t>(f)].DataType);
        if (c) return c;
    }
    return 0;
}

bool TClientDataSet::RowVisible(const TCell* row) const {
    if (master_) {
        // A detail with a closed or empty master shows no rows.
        if (!master_->Active() || master_->IsEmpty()) return false;
        for (size_t k = 0; k < masterFields_.size(); ++k) {
            // The k-th master field is compared with the k-th detail index field. A master field
            // with no matching index field hides the row.
            const int detailField = k < indexFields_.size() ? indexFields_[k] : -1;
            if (detailField < 0) return false;
            const Variant mine = CellToVariant(
                row[detailField], fieldDefs_[static_cast<size_t>(detailField)].DataType);
            if (CompareVariants(mine, master_->Fields(masterFields_[k]).AsVariant()) != 0)
                return false;
        }
    }
    // A row must pass both the master link and the filter, if either is set.
    return !filter_ || filter_(TRowView(*this, row));
}

void TClientDataSet::RebuildView() {
    view_.clear();
    // In physical order the view list stays empty, so that case needs no extra storage.
    if (ViewIsIdentity() || !Active()) return;
    view_.reserve(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i)
        if (RowVisible(rows_[i].cells)) view_.push_back(i);
    if (!indexFields_.empty())
        std::stable_sort(view_.begin(), view_.end(), [&](size_t a, size_t b) {
            return CompareRows(rows_[a].cells, rows_[b].cells) < 0;
        });
}

void TClientDataSet::SetIndexFieldNames(std::string_view fields) {
    // The names are stored even while the dataset is closed, and CreateDataSet resolves them
    // later.
    indexFieldNames_ = std::string(fields);
    if (!Active()) return;
    if (state_ != TDataSetState::dsBrowse) Post();
    indexFields_ = ResolveFields(fields);
    RebuildView();
    First();
}

void TClientDataSet::SetFilter(std::function<bool(const TRowView&)> predicate) {
    // A pending edit is posted under the old filter, before the predicate is replaced.
    if (Active() && state_ != TDataSetState::dsBrowse) Post();
    filter_ = std::move(predicate);
    if (!Active()) return;
    RebuildView();
    First();
}

void TClientDataSet::SetMasterSource(TClientDataSet* master, std::string_view masterFields) {
    // A dataset cannot be its own master.
    if (master == this) throw EDatabaseError("Et datasett kan ikke være sitt eget hoveddatasett");
    // Any old master forgets this detail before the new link is set up.
    if (master_) master_->DetachDetail(this);
    master_ = master;
    masterFields_.clear();
    if (!master_) {
        // Clearing the link shows every row that passes the filter again.
        if (Active()) {
            RebuildView();
            First();
        }
        return;
    }
    master_->details_.push_back(this);
    // Link names are resolved against the master's fields.
    masterFields_ = master_->ResolveFields(masterFields);
    if (Active()) {
        // The detail's index must have at least as many fields as the link, since RowVisible pairs
        // them by position.
        if (indexFields_.size() < masterFields_.size())
            throw EDatabaseError(
                Format("%s: detaljindeksen (%s) må begynne med de %d koblingsfeltene",
                       {Name.empty() ? std::string("Datasett") : Name, indexFieldNames_,
                        static_cast<int>(masterFields_.size())}));
        MasterChanged();
    }
}

void TClientDataSet::DetachDetail(TClientDataSet* detail) {
    // Removes every occurrence of the detail from the list.
    details_.erase(std::remove(details_.begin(), details_.end(), detail), details_.end());
}

void TClientDataSet::MasterChanged() {
    if (!Active()) return;
    // A pending edit in the detail is posted before the view follows the master's new row.
    if (state_ != TDataSetState::dsBrowse) Post();
    RebuildView();
    First();
}

void TClientDataSet::AfterScroll() {
    // Every detail is re-filtered whenever this dataset's current row changes.
    for (TClientDataSet* detail : details_)
        detail->MasterChanged();
}

// --------------------------------------------------------------- copy and bookmarks

void TClientDataSet::CopyFrom(const TClientDataSet& source) {
    // Copying a dataset onto itself is a no-op.
    if (&source == this) return;
    Close();
    // Only field definitions and rows are copied. This dataset keeps its own index, filter and
    // master settings, and CreateDataSet applies them.
    fieldDefs_ = source.fieldDefs_;
    CreateDataSet();
    rows_.reserve(source.rows_.size());
    // Rows are copied in the source's physical order and get new ids, so the source's bookmarks do
    // not work here.
    for (const TRow& row : source.rows_)
        rows_.push_back(CopyRow(row.cells));
    EndBulkLoad();
}

TClientDataSet::TBookmark TClientDataSet::GetBookmark() const {
    // An id of 0 stands for "no row". GotoBookmark rejects it.
    if (!Active() || ViewSize() == 0) return 0;
    return rows_[RowAt(cursor_)].id;
}

bool TClientDataSet::GotoBookmark(TBookmark bookmark) {
    if (!Active() || bookmark == 0) return false;
    // The search covers visible rows only, so a bookmark to a hidden or deleted row fails and
    // leaves the cursor unchanged.
    for (size_t pos = 0; pos < ViewSize(); ++pos)
        if (rows_[RowAt(pos)].id == bookmark) {
            SetCursor(pos);
            return true;
        }
    return false;
}

TCell* TClientDataSet::AppendPhysicalRow() {
    CheckActive();
    // Adds a row with no view upkeep. The caller fills the cells and then calls EndBulkLoad.
    rows_.push_back(NewRow());
    return rows_.back().cells;
}

void TClientDataSet::EndBulkLoad() {
    // Rebuilds the view once for all rows loaded in bulk, then moves to the first row.
    RebuildView();
    First();
}

void TClientDataSet::PlaceCursorOnRow(size_t rowIndex) {
    // A row that is not in the view leaves the cursor where it was.
    for (size_t pos = 0; pos < ViewSize(); ++pos)
        if (RowAt(pos) == rowIndex) {
            SetCursor(pos);
            return;
        }
}

} // namespace sirko
