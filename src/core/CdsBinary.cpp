// The binary .CDS datapacket: a 24-byte header, field descriptors with typed
// properties, packet properties, then one record per stored version (status byte,
// two bits per field, values of the present fields only). All numbers are
// little-endian without padding. Files come from other programs and from disk, so
// every length is checked against the bytes that remain before it is used; text is
// Windows-1252 (or UTF-16LE) in the file and UTF-8 in the dataset. A save of
// 100,000 rows has to stay in the tens of milliseconds, hence the direct cell access
// and the ASCII fast path for text.
#include "CdsPacket.h"
#include "Text.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace sirko::cds {

// Turns a binary datapacket into field definitions and cell values, and a dataset back into such a
// packet. Reading goes through TByteReader, whose Take, Read and Unsigned each check the remaining
// bytes and fail with the position. TBinaryPacketReader parses the header, descriptors and packet
// properties in its constructor, maps each descriptor to a TFieldDef plus a TBinaryField that says
// how its bytes decode, and only later, in ReadRecords, walks the records into a
// TCurrentRowBuilder. Writing picks one TFieldLayout per field with LayoutOf, emits the header
// with a placeholder count and offset, then the descriptors, then patches those two header words
// before appending one record per physical row. Every type word and size LayoutOf produces is one
// that AddField accepts.
static_assert(std::endian::native == std::endian::little, "the packet layout is little-endian");

namespace {

// Checked as the first four bytes by ReadHeader and written first by WriteBinaryPacket, so a
// mismatch rejects the input before anything else is parsed.
constexpr uint32_t kSignature = 0xBDE01996;
// Header byte layout as read and written here: signature at 0, version at 4, header length at 8,
// field count at 12 (2 bytes), record count at 14 (4), reserved word at 18 (4), record offset at
// 22 (2); 4+4+4+2+4+4+2 = 24.
constexpr uint32_t kHeaderLength = 24;
// Longest name that fits the descriptor's name; longer names are cut by ShortName and carried
// whole in a FIELDNAME property.
constexpr size_t kMaxNameBytes = 31;

// Type codes (low 6 bits of the type word) and flags.
enum : uint16_t {
    kInt = 1,
    kUInt = 2,
    kBool = 3,
    kFloat = 4,
    kBcd = 5,
    kDate = 6,
    kTime = 7,
    kTimeStamp = 8,
    kZString = 9,
    kUnicode = 10,
    kBytes = 11,
    kAdt = 12,
    kArray = 13,
    kEmbeddedTable = 14,
    kReference = 15,
    kSqlDateTime = 17,
    kFmtBcd = 18,
    kSingle = 27,
};
// The type word keeps the code in its low 6 bits. kFlagVarying makes Size the width of a length
// prefix, and kFlagArray adds a 32-bit count so the value is Count × Size bytes. AddField rejects
// the composite and nested-table flags.
constexpr uint16_t kTypeMask = 0x3F, kFlagVarying = 0x40, kFlagArray = 0x80, kFlagComposite = 0x100,
                   kFlagNestedTable = 0x400;
// Attribute bit read into TFieldDef::Required and written back from it.
constexpr uint16_t kAttrRequired = 0x04;

// ---------------------------------------------------------------------------------
// Reading

class TByteReader {
public:
    // Cursor over the input bytes. It keeps a view of the data and a reference to the name, so the
    // caller's buffer and name must outlive the reader and every view it hands out.
    TByteReader(std::string_view data, const std::string& sourceName)
        : data_(data), sourceName_(sourceName) {}

    size_t Pos() const { return pos_; }
    bool AtEnd() const { return pos_ >= data_.size(); }
    // Every advance is preceded by a check against this, so pos_ never passes the end and the
    // subtraction cannot wrap.
    size_t Remaining() const { return data_.size() - pos_; }

    // Returns a view into the input, not a copy, so TProperty::Value and text views stay tied to
    // the caller's buffer. The count can come straight from the file and is compared before
    // substr, so an oversized length fails instead of reading past the end.
    std::string_view Take(size_t count, const char* what) {
        if (count > Remaining()) Truncated(count, what);
        std::string_view part = data_.substr(pos_, count);
        pos_ += count;
        return part;
    }
    // Copies through memcpy so unaligned positions work, and host order equals file order because
    // of the static_assert above.
    template <typename T> T Read(const char* what) {
        if (sizeof(T) > Remaining()) Truncated(sizeof(T), what);
        T value;
        std::memcpy(&value, data_.data() + pos_, sizeof(T));
        pos_ += sizeof(T);
        return value;
    }
    // An unsigned little-endian number of 1, 2, 4 or 8 bytes.
    uint64_t Unsigned(size_t size, const char* what) {
        if (size > Remaining()) Truncated(size, what);
        // Starting from zero and copying only size bytes fills the low end and leaves the upper
        // bytes zero; size 2 with bytes 34 12 yields 0x1234.
        uint64_t value = 0;
        std::memcpy(&value, data_.data() + pos_, size);
        pos_ += size;
        return value;
    }

    const std::string& Source() const { return sourceName_; }

    // Never returns, so code after a failed length check does not run. The message names the
    // current position, the bytes needed and the bytes left.
    [[noreturn]] void Truncated(uint64_t needed, const char* what) const {
        Fail(sourceName_, "avkortet ved byte " + std::to_string(pos_) + ": " + what + " trenger " +
                              std::to_string(needed) + " byte, bare " +
                              std::to_string(Remaining()) + " igjen");
    }

private:
    std::string_view data_;
    // A reference, so the reader does not own the source name.
    const std::string& sourceName_;
    size_t pos_ = 0;
};

// One named property of a descriptor or of the packet. Value points into the input and holds the
// raw bytes: Count × Size for arrays, the prefixed bytes for varying values, otherwise exactly
// Size bytes.
struct TProperty {
    std::string Name;
    uint16_t Size = 0;
    uint16_t Type = 0;
    uint32_t Count = 0; // array elements
    std::string_view Value;

    // Strings are stored with a trailing NUL.
    std::string_view Text() const {
        // Strips every trailing NUL, not just one, so a NUL-padded value also yields its text.
        std::string_view text = Value;
        while (!text.empty() && text.back() == '\0')
            text.remove_suffix(1);
        return text;
    }
    std::optional<uint64_t> Number() const {
        // Only scalar values of 1 to 8 bytes read as numbers. An array, a varying value, or an
        // empty or longer value gives nullopt, which Width and Decimals turn into 0. A 2-byte
        // value 2C 01 gives 300.
        if (Value.empty() || Value.size() > 8 || (Type & (kFlagArray | kFlagVarying)))
            return std::nullopt;
        uint64_t value = 0;
        std::memcpy(&value, Value.data(), Value.size());
        return value;
    }
};

std::string NameText(std::string_view bytes) {
    // Newer writers store names in UTF-8, older ones in the ANSI code page.
    return StoreTextToUtf8(bytes);
}

// Layout: one-byte name length, name bytes, 16-bit Size, 16-bit type word, then a value shaped by
// the type flags. The property name stays in raw file bytes, unlike field names, which go through
// NameText.
TProperty ReadProperty(TByteReader& in) {
    TProperty prop;
    uint8_t nameLength = in.Read<uint8_t>("lengden på egenskapsnavnet");
    prop.Name = std::string(in.Take(nameLength, "egenskapsnavnet"));
    prop.Size = in.Read<uint16_t>("egenskapens størrelse");
    prop.Type = in.Read<uint16_t>("egenskapens type");
    if (prop.Type & kFlagArray) {
        prop.Count = in.Read<uint32_t>("antallet i egenskapstabellen");
        // The product is computed in 64 bits, so a count near 2^32 times a large Size cannot wrap
        // before Take compares it with the remaining bytes.
        prop.Value = in.Take(uint64_t{prop.Count} * prop.Size, "egenskapstabellen");
    } else if (prop.Type & kFlagVarying) {
        // Only prefix widths that Unsigned and the writer use are accepted.
        if (prop.Size != 1 && prop.Size != 2 && prop.Size != 4)
            Fail(in.Source(), "egenskapen " + prop.Name + " har et lengdeprefiks på " +
                                  std::to_string(prop.Size) + " byte ved byte " +
                                  std::to_string(in.Pos()));
        // The prefix is read first, then that many value bytes.
        prop.Value = in.Take(in.Unsigned(prop.Size, "egenskapens lengde"), "egenskapens verdi");
    } else {
        prop.Value = in.Take(prop.Size, "egenskapens verdi");
    }
    return prop;
}

// How ReadValue decodes a field's bytes, chosen once per field in AddField.
enum class TValueKind {
    Signed,
    Unsigned,
    Boolean,
    Float,
    Bcd,
    Date,
    Time,
    TimeStamp,
    SqlDateTime,
    AnsiText,
    WideText,
    Bytes
};

// Decoding recipe kept in fields_, parallel to defs_ by field index.
struct TBinaryField {
    TValueKind Kind = TValueKind::Signed;
    bool Varying = false;
    uint16_t Size = 0; // value bytes, or the width of the length prefix when varying
};

// A field descriptor as parsed, before AddField validates it.
struct TDescriptor {
    std::string Name;
    uint16_t Size = 0, Type = 0, Attributes = 0;
    std::vector<TProperty> Properties;

    // Linear search that returns the first match, so with duplicate property names the later ones
    // are ignored.
    const TProperty* Find(std::string_view name) const {
        for (const TProperty& p : Properties)
            if (p.Name == name) return &p;
        return nullptr;
    }
    std::string SubType() const {
        const TProperty* p = Find("SUBTYPE");
        return p ? std::string(p->Text()) : std::string();
    }
    int Width() const {
        const TProperty* p = Find("WIDTH");
        auto n = p ? p->Number() : std::nullopt;
        // Values above INT_MAX count as 0, the same as a missing or non-numeric WIDTH.
        return n && *n <= uint64_t{std::numeric_limits<int>::max()} ? static_cast<int>(*n) : 0;
    }
    int Decimals() const {
        const TProperty* p = Find("DECIMALS");
        auto n = p ? p->Number() : std::nullopt;
        // DECIMALS of 64 or more counts as absent.
        return n && *n < 64 ? static_cast<int>(*n) : 0;
    }
};

// Reads a 10-byte x87 extended float, which some writers use for FLOATIEEE/10.
double ExtendedToDouble(std::string_view bytes) {
    // The 64-bit mantissa holds an explicit integer bit, so the value is mantissa × 2^(exponent −
    // 16383 − 63). For 1.0 the mantissa is 2^63 and the exponent 16383, giving 2^63 × 2^−63 = 1.
    // The caller passes exactly 10 bytes from Take(10).
    uint64_t mantissa;
    uint16_t signAndExponent;
    std::memcpy(&mantissa, bytes.data(), 8);
    std::memcpy(&signAndExponent, bytes.data() + 8, 2);
    int exponent = signAndExponent & 0x7FFF;
    double sign = (signAndExponent & 0x8000) ? -1.0 : 1.0;
    // With an all-ones exponent, shifting out the integer bit leaves the fraction: zero means
    // infinity, anything else NaN, which loses its sign and payload.
    if (exponent == 0x7FFF)
        return (mantissa << 1) == 0 ? sign * std::numeric_limits<double>::infinity()
                                    : std::numeric_limits<double>::quiet_NaN();
    // Exponents outside double's range become infinity, zero or a subnormal through ldexp.
    return sign * std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
}

// UTF-16LE to UTF-8; a lone surrogate becomes U+FFFD. A fixed-width value ends at NUL.
std::string Utf16ToUtf8(std::string_view bytes, bool stopAtNul) {
    std::string out;
    out.reserve(bytes.size() / 2);
    // An odd trailing byte is not a whole unit and is ignored; varying values are checked for odd
    // length before they get here.
    size_t units = bytes.size() / 2;
    auto unit = [&](size_t i) {
        return static_cast<uint16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    };
    for (size_t i = 0; i < units; ++i) {
        uint32_t cp = unit(i);
        // Fixed-width values are NUL-padded, so the first NUL ends the text, while varying values
        // keep embedded NULs.
        if (cp == 0 && stopAtNul) break;
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 &&
            unit(i + 1) <= 0xDFFF) {
            // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and ++i consumes
            // the low unit.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

// Parses all metadata eagerly in the constructor, so a bad header or an unsupported field fails at
// OpenBinaryPacket before any record is read. defs_ and fields_ grow together in AddField and are
// indexed by field number in ReadRecords.
class TBinaryPacketReader final : public TPacketReader {
public:
    TBinaryPacketReader(std::string_view data, const std::string& sourceName)
        : in_(data, sourceName), sourceName_(sourceName) {
        ReadHeader();
        // AddField validates each descriptor right after it is read, so defs_.size() counts the
        // fields accepted so far.
        for (int i = 0; i < fieldCount_; ++i)
            AddField(ReadDescriptor());
        uint16_t packetProperties = in_.Read<uint16_t>("antall pakkeegenskaper");
        // Every property is read to advance the cursor, but only CHANGE_LOG is kept; a repeated
        // one replaces the earlier one.
        for (int i = 0; i < packetProperties; ++i) {
            TProperty prop = ReadProperty(in_);
            if (prop.Name == "CHANGE_LOG") changeLog_ = ReadChangeLog(prop);
        }
        // The stored offset is only 16 bits wide: it can cross-check small metadata only.
        if (in_.Pos() <= 0xFFFF && in_.Pos() != recordStart_)
            Fail(sourceName_,
                 "hodet sier at postene begynner ved byte " + std::to_string(recordStart_) +
                     ", men metadataene slutter ved byte " + std::to_string(in_.Pos()));
    }

    const std::vector<TFieldDef>& Fields() const override { return defs_; }
    // Returns a copy of the stored list.
    std::vector<uint32_t> ChangeLog() const override { return changeLog_; }

    void ReadRecords(TCurrentRowBuilder& builder) override {
        // Two status bits per field, four fields per byte, rounded up: 5 fields need (5 + 3) / 4 =
        // 2 bytes.
        const size_t bitmapBytes = (defs_.size() + 3) / 4;
        size_t record = 0, field = 0;
        try {
            // The record count in the header is only a hint: the data decides.
            while (!in_.AtEnd()) {
                ++record;
                field = 0;
                // Each record is a status byte handed to StartRecord, then the bitmap, then values
                // only for fields marked present.
                uint8_t status = in_.Read<uint8_t>("poststatusen");
                std::string_view bitmap = in_.Take(bitmapBytes, "feltstatusbitene");
                TCell* cells = builder.StartRecord(status);
                for (field = 0; field < defs_.size(); ++field) {
                    // Field f lives in byte f/4 at shift (f % 4) × 2, so field 5 reads bits 2–3 of
                    // byte 1. Code 0 means a value follows, 1 means no value bytes and the cell is
                    // left as StartRecord returned it, 2 means unchanged, and 3 is rejected.
                    int bits =
                        (static_cast<unsigned char>(bitmap[field / 4]) >> ((field % 4) * 2)) & 3;
                    if (bits == 0)
                        ReadValue(fields_[field], defs_[field], cells[field]);
                    else if (bits == 2)
                        builder.MarkUnchanged(static_cast<int>(field));
                    else if (bits == 3)
                        Fail(sourceName_, "udefinert feltstatus 3");
                }
            }
        } catch (const ECdsFormatError& e) {
            // Adds the one-based record number, and the field name while the index is inside the
            // field range, to any format error.
            std::string where = " (post " + std::to_string(record);
            if (field < defs_.size()) where += ", felt " + defs_[field].Name;
            throw ECdsFormatError(e.what() + where + ")");
        }
    }

private:
    void ReadHeader() {
        // Checks all 24 bytes at once, so a short file reports the header as a whole rather than
        // one of its words.
        if (in_.Remaining() < kHeaderLength) in_.Truncated(kHeaderLength, "hodet");
        if (in_.Read<uint32_t>("signaturen") != kSignature) Fail(sourceName_, "feil signatur");
        // The version is read and discarded.
        in_.Read<int32_t>("versjonen");
        uint32_t headerLength = in_.Read<uint32_t>("hodets lengde");
        if (headerLength != kHeaderLength)
            Fail(sourceName_, "hodets lengde er " + std::to_string(headerLength) + ", ventet 24");
        fieldCount_ = in_.Read<uint16_t>("antall felt");
        // The record count is skipped; ReadRecords reads until the data ends.
        in_.Read<uint32_t>("antall poster");
        in_.Read<int32_t>("det reserverte hodeordet");
        // Kept only for the cross-check at the end of the constructor.
        recordStart_ = in_.Read<uint16_t>("postenes startposisjon");
        if (fieldCount_ == 0) Fail(sourceName_, "pakken har ingen felt");
    }

    // Descriptor layout: one-byte name length, name, Size, type word, attributes, property count,
    // then the properties.
    TDescriptor ReadDescriptor() {
        TDescriptor d;
        uint8_t nameLength = in_.Read<uint8_t>("lengden på feltnavnet");
        d.Name = NameText(in_.Take(nameLength, "feltnavnet"));
        if (d.Name.empty())
            Fail(sourceName_, "felt " + std::to_string(defs_.size() + 1) + " har ikke noe navn");
        d.Size = in_.Read<uint16_t>("feltstørrelsen");
        d.Type = in_.Read<uint16_t>("felttypen");
        d.Attributes = in_.Read<uint16_t>("feltattributtene");
        uint16_t propertyCount = in_.Read<uint16_t>("antall feltegenskaper");
        for (int i = 0; i < propertyCount; ++i)
            d.Properties.push_back(ReadProperty(in_));
        // A FIELDNAME property, which the writer adds when the name is longer than 31 bytes,
        // replaces the cut name.
        if (const TProperty* fullName = d.Find("FIELDNAME"); fullName && !fullName->Text().empty())
            d.Name = NameText(fullName->Text());
        return d;
    }

    [[noreturn]] void Unsupported(const TDescriptor& d, const std::string& what) const {
        Fail(sourceName_, "felt " + d.Name + ": " + what);
    }

    // Maps a descriptor's type code and Size onto a dataset type (TFieldDef) and a decoding recipe
    // (TBinaryField). Any code, flag or size outside the handled set fails with the field name.
    void AddField(const TDescriptor& d) {
        const uint16_t code = d.Type & kTypeMask;
        const bool varying = d.Type & kFlagVarying;
        if ((d.Type & (kFlagComposite | kFlagNestedTable)) || code == kEmbeddedTable ||
            code == kAdt || code == kArray || code == kReference)
            Unsupported(d, "nestede datasett og sammensatte felt støttes ikke");
        if (varying && d.Size != 1 && d.Size != 2 && d.Size != 4)
            Unsupported(d, "lengdeprefiks på " + std::to_string(d.Size) + " byte");
        // Accepts only fixed-width fields whose Size is in the list. An empty list always fails,
        // which the BCD and SQL cases use to reject sizes outside their ranges.
        auto sizeIn = [&](std::initializer_list<int> sizes) {
            for (int s : sizes)
                if (d.Size == s && !varying) return;
            Unsupported(d, "type " + std::to_string(code) + " med størrelse " +
                               std::to_string(d.Size) + (varying ? " (variabel)" : ""));
        };

        TFieldDef def;
        def.Name = d.Name;
        def.Required = d.Attributes & kAttrRequired;
        TBinaryField field;
        field.Varying = varying;
        field.Size = d.Size;
        const std::string subType = d.SubType();
        switch (code) {
        case kInt:
            sizeIn({1, 2, 4, 8});
            field.Kind = TValueKind::Signed;
            // Signed: 1 and 2 bytes become ftSmallint, 4 ftInteger, 8 ftLargeint.
            def.DataType = d.Size <= 2   ? TFieldType::ftSmallint
                           : d.Size == 4 ? TFieldType::ftInteger
                                         : TFieldType::ftLargeint;
            break;
        case kUInt:
            sizeIn({1, 2, 4, 8});
            field.Kind = TValueKind::Unsigned;
            // Unsigned types go one step wider than signed ones of the same size so their range
            // fits: 1 byte ftSmallint, 2 ftInteger, 4 and 8 ftLargeint. 8-byte values above
            // INT64_MAX still fail in ReadValue.
            def.DataType = d.Size == 1   ? TFieldType::ftSmallint
                           : d.Size == 2 ? TFieldType::ftInteger
                                         : TFieldType::ftLargeint;
            break;
        case kBool:
            sizeIn({1, 2, 4});
            field.Kind = TValueKind::Boolean;
            def.DataType = TFieldType::ftBoolean;
            break;
        case kFloat:
        case kSingle:
            if (code == kSingle)
                sizeIn({4});
            else
                sizeIn({4, 8, 10});
            field.Kind = TValueKind::Float;
            // The Money subtype makes the field currency, which is how the writer marks
            // ftCurrency.
            def.DataType = subType == "Money" ? TFieldType::ftCurrency : TFieldType::ftFloat;
            break;
        case kBcd:
        case kFmtBcd:
            // BCD needs its 2 header bytes plus at least one digit byte, and at most 34 bytes in
            // all.
            if (varying || d.Size < 2 || d.Size > 34) sizeIn({});
            field.Kind = TValueKind::Bcd;
            // Chosen by the field's DECIMALS, not by each value's own places: 2 decimals give
            // ftCurrency, 6 give ftFloat.
            def.DataType = d.Decimals() <= 4 ? TFieldType::ftCurrency : TFieldType::ftFloat;
            break;
        case kDate:
            sizeIn({4});
            field.Kind = TValueKind::Date;
            def.DataType = TFieldType::ftDate;
            break;
        case kTime:
            sizeIn({4});
            field.Kind = TValueKind::Time;
            def.DataType = TFieldType::ftTime;
            break;
        case kTimeStamp:
            sizeIn({8});
            field.Kind = TValueKind::TimeStamp;
            def.DataType = TFieldType::ftDateTime;
            break;
        case kSqlDateTime:
            // Sizes of 16 or more are accepted; ReadSqlDateTime uses the first 16 bytes, and Take
            // skips the rest.
            if (varying || d.Size < 16) sizeIn({16});
            field.Kind = TValueKind::SqlDateTime;
            def.DataType = TFieldType::ftDateTime;
            break;
        case kZString:
            field.Kind = TValueKind::AnsiText;
            def.DataType = TFieldType::ftString;
            // Varying strings take their width from WIDTH, or 0 without it; fixed ones take it
            // from Size.
            def.Size = varying ? d.Width() : d.Size;
            break;
        case kUnicode:
            field.Kind = TValueKind::WideText;
            def.DataType = TFieldType::ftString;
            def.Size = (varying ? d.Width() : d.Size) / 2; // WIDTH counts bytes
            break;
        case kBytes:
            field.Kind = TValueKind::Bytes;
            def.DataType = TFieldType::ftBlob;
            // Only a blob with a 4-byte prefix and subtype Text or WideText becomes a memo; any
            // other bytes field stays ftBlob with raw bytes.
            if (varying && d.Size == 4 && (subType == "Text" || subType == "WideText")) {
                field.Kind = subType == "Text" ? TValueKind::AnsiText : TValueKind::WideText;
                def.DataType = TFieldType::ftMemo;
                def.Size = d.Width();
            }
            break;
        default:
            Unsupported(d, "felttype " + std::to_string(code) + " støttes ikke");
        }
        defs_.push_back(std::move(def));
        fields_.push_back(field);
    }

    std::vector<uint32_t> ReadChangeLog(const TProperty& prop) const {
        // Elements must be 1, 2, 4 or 8 bytes. Each is widened to 64 bits and must fit in 32;
        // ReadProperty has already checked that Count × Size bytes are present.
        if (!(prop.Type & kFlagArray) ||
            (prop.Size != 1 && prop.Size != 2 && prop.Size != 4 && prop.Size != 8))
            Fail(sourceName_, "endringsloggen er ikke en tabell av heltall");
        std::vector<uint32_t> numbers;
        numbers.reserve(prop.Count);
        for (uint32_t i = 0; i < prop.Count; ++i) {
            uint64_t n = 0;
            std::memcpy(&n, prop.Value.data() + size_t{i} * prop.Size, prop.Size);
            if (n > std::numeric_limits<uint32_t>::max())
                Fail(sourceName_, "et tall i endringsloggen er utenfor gyldig område");
            numbers.push_back(static_cast<uint32_t>(n));
        }
        return numbers;
    }

    std::string_view VaryingBytes(const TBinaryField& field) {
        // The prefix width is field.Size, which AddField limited to 1, 2 or 4.
        uint64_t length = in_.Unsigned(field.Size, "verdiens lengde");
        // A 4-byte length with its top bit set is rejected rather than used as a length. The
        // writer caps lengths at 0x7FFFFFFF, so it never sets this bit.
        if (field.Size == 4 && (length & 0x80000000u))
            Fail(sourceName_, "verdien ble ikke hentet inn i pakken (lengden merket 0x80000000)");
        return in_.Take(length, "verdien");
    }

    void ReadValue(const TBinaryField& field, const TFieldDef& def, TCell& cell) {
        switch (field.Kind) {
        case TValueKind::Signed: {
            uint64_t raw = in_.Unsigned(field.Size, "heltallsverdien");
            // Sign extension: for Size 2 and raw 0xFFFE, the shift of 48 moves the sign bit to bit
            // 63, and the arithmetic right shift returns −2.
            int shift = 64 - 8 * field.Size;
            cell.SetInt(static_cast<int64_t>(raw << shift) >> shift); // sign-extend
            break;
        }
        case TValueKind::Unsigned: {
            uint64_t raw = in_.Unsigned(field.Size, "heltallsverdien");
            // Only 8-byte values can exceed INT64_MAX.
            if (raw > uint64_t{std::numeric_limits<int64_t>::max()})
                Fail(sourceName_, "usignert verdi " + std::to_string(raw) +
                                      " får ikke plass i et 64-biters heltall");
            cell.SetInt(static_cast<int64_t>(raw));
            break;
        }
        case TValueKind::Boolean:
            // Any nonzero pattern of 1, 2 or 4 bytes reads as 1.
            cell.SetInt(in_.Unsigned(field.Size, "den logiske verdien") != 0 ? 1 : 0);
            break;
        case TValueKind::Float: {
            double value;
            // AddField allows only 4, 8 or 10 bytes, so the last branch is the 10-byte extended
            // format.
            if (field.Size == 4)
                value = in_.Read<float>("flyttallsverdien");
            else if (field.Size == 8)
                value = in_.Read<double>("flyttallsverdien");
            else
                value = ExtendedToDouble(in_.Take(10, "flyttallsverdien"));
            SetNumber(def, cell, value);
            break;
        }
        case TValueKind::Bcd:
            ReadBcd(in_.Take(field.Size, "BCD-verdien"), def, cell);
            break;
        case TValueKind::Date: {
            int32_t day = in_.Read<int32_t>("datoverdien");
            // The day is joined with time 0; an empty result means the day number is out of range.
            auto value = JoinDateTime(day, 0);
            if (!value)
                Fail(sourceName_,
                     "dagnummer " + std::to_string(day) + " i datoen er utenfor gyldig område");
            cell.SetFloat(*value);
            break;
        }
        case TValueKind::Time: {
            int32_t ms = in_.Read<int32_t>("tidsverdien");
            if (ms < 0 || ms >= kMsPerDay)
                Fail(sourceName_, "tiden " + std::to_string(ms) + " ms er utenfor gyldig område");
            // Stored as a fraction of a day, so half of kMsPerDay becomes 0.5.
            cell.SetFloat(static_cast<double>(ms) / kMsPerDay);
            break;
        }
        case TValueKind::TimeStamp: {
            // Stored as total milliseconds in a double.
            double total = in_.Read<double>("dato- og tidsverdien");
            auto value = DateTimeFromTotalMs(total);
            if (!value) Fail(sourceName_, "dato- og tidsverdien er utenfor gyldig område");
            cell.SetFloat(*value);
            break;
        }
        case TValueKind::SqlDateTime:
            ReadSqlDateTime(in_.Take(field.Size, "SQL-dato- og tidsverdien"), cell);
            break;
        case TValueKind::AnsiText: {
            if (field.Varying) {
                SetAnsiText(cell, VaryingBytes(field));
            } else {
                std::string_view text = in_.Take(field.Size, "tekstverdien");
                // Fixed text ends at the first NUL. Without one, find returns npos and substr
                // keeps the whole value.
                SetAnsiText(cell, text.substr(0, text.find('\0')));
            }
            break;
        }
        case TValueKind::WideText: {
            std::string_view bytes =
                field.Varying ? VaryingBytes(field) : in_.Take(field.Size, "tekstverdien");
            if (field.Varying && bytes.size() % 2 != 0)
                Fail(sourceName_, "UTF-16-tekst med odde lengde " + std::to_string(bytes.size()));
            // Only fixed-width text stops at NUL.
            cell.SetText(Utf16ToUtf8(bytes, !field.Varying));
            break;
        }
        case TValueKind::Bytes:
            // Blob bytes go into the cell unchanged, as its text.
            cell.SetText(field.Varying ? VaryingBytes(field) : in_.Take(field.Size, "byteverdien"));
            break;
        }
    }

    void SetNumber(const TFieldDef& def, TCell& cell, double value) {
        // Currency cells hold Currency's raw scaled integer, and other floats hold the double; the
        // conversion fails when the amount is out of range.
        if (def.DataType != TFieldType::ftCurrency) {
            cell.SetFloat(value);
            return;
        }
        auto amount = CurrencyFromDouble(value);
        if (!amount) Fail(sourceName_, "beløpet er utenfor gyldig område");
        cell.SetInt(amount->Raw());
    }

    // Packed decimal: precision, sign and places, then two digits per byte.
    void ReadBcd(std::string_view bytes, const TFieldDef& def, TCell& cell) {
        // bytes[0] is the digit count; bytes[1] holds places in its low 6 bits, the sign in 0x80
        // and the special marker in 0x40.
        const int precision = static_cast<unsigned char>(bytes[0]);
        const int flags = static_cast<unsigned char>(bytes[1]);
        const int places = flags & 0x3F;
        const bool negative = flags & 0x80;
        if (flags & 0x40) return; // a "special" value carries no number: NULL
        // Digits take (precision + 1) / 2 bytes after the 2 header bytes, so precision 7 needs 4
        // and a Size of 5 is too small.
        if ((precision + 1) / 2 > static_cast<int>(bytes.size()) - 2)
            Fail(sourceName_, "BCD-presisjonen " + std::to_string(precision) +
                                  " passer ikke til feltstørrelsen");
        auto digit = [&](int i) {
            unsigned char b = static_cast<unsigned char>(bytes[2 + i / 2]);
            // Digit i is the high nibble of byte 2 + i/2 when i is even, the low nibble when it is
            // odd.
            int d = (i % 2 == 0) ? (b >> 4) : (b & 15);
            if (d > 9) Fail(sourceName_, "BCD-verdien har et halvbyte som ikke er et siffer");
            return d;
        };
        if (def.DataType == TFieldType::ftCurrency) {
            // Exact: keep the digits down to 1/10000 and round the rest half away from zero.
            const int kept = precision - places + 4;
            // Example: precision 8, places 6, digits 12345678 (12.345678) give kept = 6, so raw is
            // 123456. Digit 6 is 7, which is at least 5, so raw becomes 123457, or 12.3457. Only
            // the first dropped digit decides the rounding.
            int64_t raw = 0;
            for (int i = 0; i < precision; ++i) {
                int d = digit(i);
                if (i < kept) {
                    if (__builtin_mul_overflow(raw, 10, &raw) ||
                        __builtin_add_overflow(raw, d, &raw))
                        Fail(sourceName_, "BCD-verdien er for stor for et beløp");
                } else if (i == kept && d >= 5) {
                    if (__builtin_add_overflow(raw, 1, &raw))
                        Fail(sourceName_, "BCD-verdien er for stor for et beløp");
                }
            }
            // When places is below 4 the digits run out before kept, and this scales up. Precision
            // 6, places 2, digits 123456 give raw 123456, then × 100 = 12345600, or 1234.5600.
            for (int i = precision; i < kept; ++i)
                if (__builtin_mul_overflow(raw, 10, &raw))
                    Fail(sourceName_, "BCD-verdien er for stor for et beløp");
            if (!CurrencyStorable(Currency::FromRaw(raw)))
                Fail(sourceName_, "BCD-verdien er for stor for et beløp");
            // The sign is applied last, so rounding works on the magnitude.
            cell.SetInt(negative ? -raw : raw);
        } else {
            double value = 0;
            for (int i = 0; i < precision; ++i)
                value = value * 10 + digit(i);
            // Digits 12345 with places 2 give 123.45; this path is not exact.
            value /= std::pow(10.0, places);
            cell.SetFloat(negative ? -value : value);
        }
    }

    void ReadSqlDateTime(std::string_view bytes, TCell& cell) {
        // The 16 bytes are a 2-byte signed year, five 16-bit parts and 4-byte milliseconds.
        // parts[0] and parts[1] go to IsValidDate with the year, and parts[2] to [4] must stay
        // within 23, 59 and 59, as hour, minute and second.
        int16_t year;
        uint16_t parts[5];
        uint32_t ms;
        std::memcpy(&year, bytes.data(), 2);
        std::memcpy(parts, bytes.data() + 2, 10);
        std::memcpy(&ms, bytes.data() + 12, 4);
        if (!IsValidDate(year, parts[0], parts[1]) || parts[2] > 23 || parts[3] > 59 ||
            parts[4] > 59 || ms > 999)
            Fail(sourceName_, "ugyldig SQL-dato og -tid");
        cell.SetFloat(EncodeDateTime(year, parts[0], parts[1], parts[2], parts[3], parts[4],
                                     static_cast<int>(ms)));
    }

    TByteReader in_;
    const std::string& sourceName_;
    // Taken from the header, where zero is rejected.
    int fieldCount_ = 0;
    // Kept only for the cross-check in the constructor.
    size_t recordStart_ = 0;
    std::vector<TFieldDef> defs_;
    std::vector<TBinaryField> fields_;
    std::vector<uint32_t> changeLog_;
};

// ---------------------------------------------------------------------------------
// Writing

class TByteWriter {
public:
    // Appends values in host order, which the static_assert pins to little-endian. Out exposes the
    // buffer for bitmap edits, reservation and the final move.
    std::string& Out() { return out_; }
    template <typename T> void Write(T value) {
        out_.append(reinterpret_cast<const char*>(&value), sizeof(T));
    }
    void Bytes(std::string_view bytes) { out_.append(bytes); }
    // Overwrites bytes already written, so pos + sizeof(T) must lie inside the buffer, as it does
    // for the header slots at 14 and 22.
    template <typename T> void Patch(size_t pos, T value) {
        std::memcpy(out_.data() + pos, &value, sizeof(T));
    }

private:
    std::string out_;
};

// How one field of the dataset is written.
struct TFieldLayout {
    // Chosen once per dataset field by LayoutOf and used both for the descriptor and for every
    // row's value.
    TFieldType Type;
    uint16_t Size; // value bytes or length prefix width
    // Written as it stands into the descriptor.
    uint16_t TypeWord;
    std::string SubType; // "" for none
    int Width = 0;       // WIDTH property, 0 for none
};

TFieldLayout LayoutOf(const TClientDataSet& dataSet, int index) {
    // Picks one fixed encoding per dataset type, and AddField maps each one back to the same type;
    // ftCurrency, for example, becomes an 8-byte float with subtype Money. ftUnknown falls through
    // to FailSave.
    const TFieldDef& def = dataSet.Fields(index).Def();
    switch (def.DataType) {
    case TFieldType::ftString: {
        int width = TextFieldWidth(dataSet, index);
        // Prefix width from the text width: below 255 one byte, up to 0xFFFF two, otherwise four.
        // Width 300 gets a 2-byte prefix, and a value over 65535 bytes is then rejected per row.
        uint16_t prefix = width < 255 ? 1 : width <= 0xFFFF ? 2 : 4;
        return {def.DataType, prefix, kZString | kFlagVarying, "", width};
    }
    case TFieldType::ftSmallint:
        return {def.DataType, 2, kInt, "", 0};
    case TFieldType::ftInteger:
        return {def.DataType, 4, kInt, "", 0};
    case TFieldType::ftLargeint:
        return {def.DataType, 8, kInt, "", 0};
    case TFieldType::ftFloat:
        return {def.DataType, 8, kFloat, "", 0};
    case TFieldType::ftCurrency:
        return {def.DataType, 8, kFloat, "Money", 0};
    case TFieldType::ftBoolean:
        return {def.DataType, 2, kBool, "", 0};
    case TFieldType::ftDate:
        return {def.DataType, 4, kDate, "", 0};
    case TFieldType::ftTime:
        return {def.DataType, 4, kTime, "", 0};
    case TFieldType::ftDateTime:
        return {def.DataType, 8, kTimeStamp, "", 0};
    case TFieldType::ftMemo:
        // A negative def.Size is clamped to 0, so no WIDTH property is written.
        return {def.DataType, 4, kBytes | kFlagVarying, "Text", std::max(def.Size, 0)};
    case TFieldType::ftBlob:
        return {def.DataType, 4, kBytes | kFlagVarying, "Binary", 0};
    case TFieldType::ftUnknown:
        break;
    }
    FailSave(dataSet, "feltet " + def.Name + " har ingen type som kan lagres");
}

// A name cut to 31 bytes without splitting a UTF-8 character.
std::string_view ShortName(std::string_view name) {
    // Names of 31 bytes or fewer come back unchanged. For a 40-byte name whose byte 31 is the
    // second byte of a two-byte character starting at 30, cut moves back to 30 and the name ends
    // before that character.
    if (name.size() <= kMaxNameBytes) return name;
    size_t cut = kMaxNameBytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut);
}

void WriteStringProperty(TByteWriter& out, std::string_view name, std::string_view value) {
    // Property Size 2 means a 2-byte length prefix, and that length counts the trailing NUL that
    // TProperty::Text strips. Values must stay below 0xFFFF bytes, which WriteBinaryPacket checks
    // for field names.
    out.Write<uint8_t>(static_cast<uint8_t>(name.size()));
    out.Bytes(name);
    out.Write<uint16_t>(2);
    out.Write<uint16_t>(kZString | kFlagVarying);
    out.Write<uint16_t>(static_cast<uint16_t>(value.size() + 1));
    out.Bytes(value);
    out.Write<char>('\0');
}

void WriteDescriptor(TByteWriter& out, const TFieldDef& def, const TFieldLayout& layout) {
    std::string_view shortName = ShortName(def.Name);
    out.Write<uint8_t>(static_cast<uint8_t>(shortName.size()));
    out.Bytes(shortName);
    out.Write<uint16_t>(layout.Size);
    out.Write<uint16_t>(layout.TypeWord);
    out.Write<uint16_t>(def.Required ? kAttrRequired : 0);
    const bool cut = shortName.size() < def.Name.size();
    // The count is the sum of three flags, 0 to 3, matching the properties written after it in the
    // same order.
    out.Write<uint16_t>(static_cast<uint16_t>(!layout.SubType.empty() + (layout.Width > 0) + cut));
    if (!layout.SubType.empty()) WriteStringProperty(out, "SUBTYPE", layout.SubType);
    // WIDTH is a fixed unsigned value of 2 bytes up to 0xFFFF and 4 above that, which
    // TProperty::Number reads back; 300 becomes 2C 01.
    if (layout.Width > 0) {
        const bool wide = layout.Width > 0xFFFF;
        out.Write<uint8_t>(5);
        out.Bytes("WIDTH");
        out.Write<uint16_t>(wide ? 4 : 2);
        out.Write<uint16_t>(kUInt);
        if (wide)
            out.Write<uint32_t>(static_cast<uint32_t>(layout.Width));
        else
            out.Write<uint16_t>(static_cast<uint16_t>(layout.Width));
    }
    // The full name, which ReadDescriptor uses in place of the cut one.
    if (cut) WriteStringProperty(out, "FIELDNAME", def.Name);
}

[[noreturn]] void FailValue(const TClientDataSet& dataSet, const TFieldDef& def, size_t row,
                            const std::string& what) {
    // Row numbers in the message are one-based.
    FailSave(dataSet, ValueContext(def, row + 1) + what);
}

void WriteVarying(TByteWriter& out, std::string_view bytes, uint16_t prefix) {
    // The caller has already checked that the length fits the prefix.
    if (prefix == 1)
        out.Write<uint8_t>(static_cast<uint8_t>(bytes.size()));
    else if (prefix == 2)
        out.Write<uint16_t>(static_cast<uint16_t>(bytes.size()));
    else
        out.Write<uint32_t>(static_cast<uint32_t>(bytes.size()));
    out.Bytes(bytes);
}

} // namespace

std::unique_ptr<TPacketReader> OpenBinaryPacket(std::string_view data,
                                                const std::string& sourceName) {
    // Construction parses and validates the header and descriptors, and ReadRecords decodes the
    // records later. The reader keeps views into data, so data must stay alive until reading ends.
    return std::make_unique<TBinaryPacketReader>(data, sourceName);
}

std::string WriteBinaryPacket(const TClientDataSet& dataSet) {
    const int fieldCount = dataSet.FieldCount();
    // The field count is a 16-bit header word.
    if (fieldCount > 0xFFFF) FailSave(dataSet, "for mange felt");
    std::vector<TFieldLayout> layouts;
    for (int i = 0; i < fieldCount; ++i) {
        layouts.push_back(LayoutOf(dataSet, i));
        // The full name travels in a property with a 16-bit length.
        if (dataSet.Fields(i).FieldName().size() >= 0xFFFF)
            FailSave(dataSet, "et feltnavn er lengre enn 65534 byte");
    }

    TByteWriter out;
    const size_t rows = dataSet.PhysicalRowCount();
    const size_t bitmapBytes = (static_cast<size_t>(fieldCount) + 3) / 4;
    // Reserving the whole packet up front spares a copy of megabytes when it grows.
    size_t packetBytes = 1024 + rows * (1 + bitmapBytes);
    // Fixed fields add their Size per row; varying ones add the prefix width plus the cell text's
    // current length. The text is measured before ANSI conversion, so the total is an estimate,
    // and a miss only costs a reallocation.
    for (int f = 0; f < fieldCount; ++f) {
        const bool varying = layouts[f].TypeWord & kFlagVarying;
        packetBytes += rows * layouts[f].Size;
        if (varying)
            for (size_t r = 0; r < rows; ++r)
                packetBytes += dataSet.PhysicalRow(r)[f].GetText().size();
    }
    out.Out().reserve(packetBytes);

    out.Write<uint32_t>(kSignature);
    out.Write<int32_t>(1);
    out.Write<uint32_t>(kHeaderLength);
    out.Write<uint16_t>(static_cast<uint16_t>(fieldCount));
    out.Write<uint32_t>(0); // record count, patched below
    out.Write<int32_t>(3);
    out.Write<uint16_t>(0); // record offset, patched below
    for (int i = 0; i < fieldCount; ++i)
        WriteDescriptor(out, dataSet.Fields(i).Def(), layouts[i]);
    out.Write<uint16_t>(0); // no packet properties: merged, no change log
    // The record offset is a 16-bit word, so metadata longer than 0xFFFF bytes cannot be
    // described.
    if (out.Out().size() > 0xFFFF) FailSave(dataSet, "feltlisten er større enn 64 KiB");
    // 22 and 14 are the record-offset and record-count slots written as zero above.
    out.Patch<uint16_t>(22, static_cast<uint16_t>(out.Out().size()));
    out.Patch<uint32_t>(14, static_cast<uint32_t>(rows));

    // Declared once outside the loop and passed to every ToAnsi call.
    std::string ansi;
    for (size_t r = 0; r < rows; ++r) {
        const TCell* cells = dataSet.PhysicalRow(r);
        // Status 0 for every row. The bitmap starts zeroed, meaning every field present, and null
        // fields set code 1.
        out.Write<uint8_t>(0);
        const size_t bitmapAt = out.Out().size();
        out.Out().append(bitmapBytes, '\0');
        for (int f = 0; f < fieldCount; ++f) {
            const TCell& cell = cells[f];
            if (cell.IsNull()) {
                // Field 6 sets bit 4 of byte 1 (0x10), and no value bytes follow for it.
                out.Out()[bitmapAt + f / 4] |= static_cast<char>(1 << ((f % 4) * 2));
                continue;
            }
            const TFieldLayout& layout = layouts[f];
            switch (layout.Type) {
            case TFieldType::ftSmallint:
                out.Write<int16_t>(static_cast<int16_t>(cell.GetInt()));
                break;
            case TFieldType::ftInteger:
                out.Write<int32_t>(static_cast<int32_t>(cell.GetInt()));
                break;
            case TFieldType::ftLargeint:
                out.Write<int64_t>(cell.GetInt());
                break;
            case TFieldType::ftBoolean:
                // Two bytes holding 0 or 1, matching the kBool size 2 in LayoutOf.
                out.Write<uint16_t>(cell.GetInt() != 0 ? 1 : 0);
                break;
            case TFieldType::ftFloat:
                out.Write<double>(cell.GetFloat());
                break;
            case TFieldType::ftCurrency: {
                // The cell holds Currency's raw integer. It is written as a double, and the reader
                // turns it back into currency because of the Money subtype.
                const Currency amount = Currency::FromRaw(cell.GetInt());
                if (!CurrencyStorable(amount))
                    FailValue(dataSet, dataSet.Fields(f).Def(), r,
                              "beløpet er utenfor gyldig område");
                out.Write<double>(CurrencyToDouble(amount));
                break;
            }
            case TFieldType::ftDate:
            case TFieldType::ftTime:
            case TFieldType::ftDateTime: {
                auto parts = SplitDateTime(cell.GetFloat());
                if (!parts)
                    FailValue(dataSet, dataSet.Fields(f).Def(), r,
                              "dato og tid er utenfor gyldig område");
                // A date writes the day number, a time writes milliseconds and a datetime writes
                // total milliseconds as a double, the forms ReadValue decodes for the matching
                // kinds.
                if (layout.Type == TFieldType::ftDate)
                    out.Write<int32_t>(static_cast<int32_t>(parts->Day));
                else if (layout.Type == TFieldType::ftTime)
                    out.Write<int32_t>(static_cast<int32_t>(parts->Ms));
                else
                    out.Write<double>(static_cast<double>(parts->Total()));
                break;
            }
            case TFieldType::ftString:
            case TFieldType::ftMemo: {
                std::string_view bytes = ToAnsi(cell.GetText(), ansi);
                // The limit is 255, 65535 or 0x7FFFFFFF; the last keeps the top bit clear, which
                // VaryingBytes would reject. It applies to the converted ANSI bytes, not the UTF-8
                // text.
                const uint64_t limit = layout.Size == 1   ? 0xFF
                                       : layout.Size == 2 ? 0xFFFF
                                                          : 0xFFFFFFFFu >> 1;
                if (bytes.size() > limit)
                    FailValue(dataSet, dataSet.Fields(f).Def(), r,
                              "tekst på " + std::to_string(bytes.size()) +
                                  " byte er for lang for filen");
                WriteVarying(out, bytes, layout.Size);
                break;
            }
            case TFieldType::ftBlob: {
                std::string_view bytes = cell.GetText();
                // Same top-bit limit as for 4-byte text prefixes.
                if (bytes.size() > (0xFFFFFFFFu >> 1))
                    FailValue(dataSet, dataSet.Fields(f).Def(), r,
                              "binærverdien er for stor for filen");
                WriteVarying(out, bytes, 4);
                break;
            }
            case TFieldType::ftUnknown:
                break;
            }
        }
    }
    // Moves the buffer out rather than copying it.
    return std::move(out.Out());
}

} // namespace sirko::cds
