// The XML datapacket: one line of XML with the field list in METADATA and one ROW
// element per stored record, values as attribute text (NULL = attribute absent).
// Two variants are written: the default one without an encoding declaration, where
// every non-ASCII character is a numeric character reference, and the UTF-8 one.
// Reading goes through pugixml; a file whose bytes are not UTF-8 is read as
// Windows-1252, as hand-made files sometimes are.
#include "Base64.h"
#include "CdsPacket.h"
#include "Text.h"

#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <cstring>
#include <set>
#include <unordered_map>

namespace sirko::cds {

namespace {

// ---------------------------------------------------------------------------------
// Value text

std::optional<int64_t> ParseInteger(std::string_view text) {
    // The whole text must be a decimal integer. from_chars accepts a leading minus but no plus
    // sign or spaces, and an empty text or a value outside int64_t gives nullopt.
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// from_chars reads plain and exponent notation, and also inf and nan in any case, so the NAN, INF
// and -INF that AppendFloat writes read back.
std::optional<double> ParseFloat(std::string_view text) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// This requires exactly count decimal digits at pos; value is reset even when the digits fail.
bool ParseDigits(std::string_view text, size_t pos, size_t count, int& value) {
    if (pos + count > text.size()) return false;
    value = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// "HH:MM:SS" with optional millisecond digits ("10:00:00000").
std::optional<int64_t> ParseTimeOfDay(std::string_view text) {
    // Example: 10:30:15250 and 10:30:15.250 both give ((10 × 60 + 30) × 60 + 15) × 1000 + 250 =
    // 37,815,250 ms. Anything after the seconds must be three digits, optionally after one point.
    int h, n, s, ms = 0;
    if (!ParseDigits(text, 0, 2, h) || text.size() < 8 || text[2] != ':' ||
        !ParseDigits(text, 3, 2, n) || text[5] != ':' || !ParseDigits(text, 6, 2, s))
        return std::nullopt;
    std::string_view rest = text.substr(8);
    if (!rest.empty() && rest[0] == '.') rest.remove_prefix(1);
    if (!rest.empty() && (rest.size() != 3 || !ParseDigits(rest, 0, 3, ms))) return std::nullopt;
    // Hours above 23 and minutes or seconds above 59 are refused, so the result stays below
    // kMsPerDay.
    if (h > 23 || n > 59 || s > 59) return std::nullopt;
    return ((int64_t{h} * 60 + n) * 60 + s) * 1000 + ms;
}

// "YYYYMMDD" or "YYYYMMDDTHH:MM:SSmmm".
std::optional<TDateTime> ParseDateTimeText(std::string_view text, TFieldType type) {
    // A time field holds only a fraction of a day: 12:00:00 gives 43,200,000 / 86,400,000 = 0.5.
    if (type == TFieldType::ftTime) {
        auto ms = ParseTimeOfDay(text);
        if (!ms) return std::nullopt;
        return static_cast<double>(*ms) / kMsPerDay;
    }
    // The date must be a real calendar date, and anything after the eighth character must be T
    // followed by a time.
    int year, month, day;
    if (!ParseDigits(text, 0, 4, year) || !ParseDigits(text, 4, 2, month) ||
        !ParseDigits(text, 6, 2, day) || !IsValidDate(year, month, day))
        return std::nullopt;
    int64_t ms = 0;
    if (text.size() > 8) {
        if (text[8] != 'T') return std::nullopt;
        auto time = ParseTimeOfDay(text.substr(9));
        if (!time) return std::nullopt;
        ms = *time;
    }
    // The EncodeDate result is shifted by kDayOfDateTimeZero into the packet day number that
    // JoinDateTime takes, the reverse of AppendDate. A date field drops any time it was given.
    auto dayNumber = kDayOfDateTimeZero + static_cast<int64_t>(EncodeDate(year, month, day));
    return JoinDateTime(dayNumber, type == TFieldType::ftDate ? 0 : ms);
}

// 24 bytes hold any int64_t, whose longest text is 20 characters including the sign.
void AppendNumber(std::string& out, int64_t value) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// This pads with zeros on the left to width, so 7 at width 3 gives 007. A longer number is written
// in full, so 12345 at width 3 stays 12345.
void AppendDigits(std::string& out, int64_t value, int width) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    for (auto n = result.ptr - buffer; n < width; ++n)
        out += '0';
    out.append(buffer, result.ptr);
}

// Shortest text that reads back as the same double, without an exponent.
void AppendFloat(std::string& out, double value) {
    // NAN and INF are spelled so that ParseFloat reads them back. Fixed format without a precision
    // gives the shortest digits that read back exactly. 400 bytes cover the longest such text: the
    // largest double has 309 integer digits, and the smallest subnormal needs over 320 decimals.
    if (std::isnan(value)) {
        out += "NAN";
    } else if (std::isinf(value)) {
        out += value < 0 ? "-INF" : "INF";
    } else {
        char buffer[400];
        auto result =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
        out.append(buffer, result.ptr);
    }
}

// This writes HH:MM:SS and then three millisecond digits with no point; 37,815,250 gives
// 10:30:15250, which ParseTimeOfDay reads back.
void AppendTimeOfDay(std::string& out, int64_t ms) {
    AppendDigits(out, ms / 3'600'000, 2);
    out += ':';
    AppendDigits(out, ms / 60'000 % 60, 2);
    out += ':';
    AppendDigits(out, ms / 1000 % 60, 2);
    AppendDigits(out, ms % 1000, 3);
}

// The packet day is shifted back to a TDateTime day count for DecodeDate, and the date is written
// as YYYYMMDD.
void AppendDate(std::string& out, int64_t dayNumber) {
    int year, month, day;
    DecodeDate(static_cast<double>(dayNumber - kDayOfDateTimeZero), year, month, day);
    AppendDigits(out, year, 4);
    AppendDigits(out, month, 2);
    AppendDigits(out, day, 2);
}

// Decodes one UTF-8 character at pos; a byte that starts no well-formed sequence is
// read as Windows-1252, so that no input makes the output ill-formed.
uint32_t NextCodePoint(std::string_view text, size_t& pos) {
    // DecodeUtf8At returns the length of a well-formed sequence, or 0. On 0, one byte is consumed
    // and taken as Windows-1252, and a byte the conversion does not turn into a decodable
    // multi-byte character yields U+FFFD.
    char32_t cp = 0;
    if (size_t length = DecodeUtf8At(text, pos, cp)) {
        pos += length;
        return cp;
    }
    std::string utf8 = Cp1252ToUtf8(text.substr(pos++, 1));
    return utf8.size() > 1 && DecodeUtf8At(utf8, 0, cp) ? cp : 0xFFFD;
}

// This writes a decimal character reference padded to at least three digits, so code point 9 gives
// &#009;.
void AppendReference(std::string& out, uint32_t cp) {
    out += "&#";
    AppendDigits(out, cp, 3);
    out += ';';
}

// Outside ASCII, the default variant writes every character as a reference. The UTF-8 variant
// copies a well-formed sequence as it is and encodes a stray byte as the character NextCodePoint
// makes of it.
void AppendEscaped(std::string& out, std::string_view text, bool utf8) {
    for (size_t pos = 0; pos < text.size();) {
        char c = text[pos];
        if (static_cast<unsigned char>(c) >= 0x80) {
            size_t start = pos;
            uint32_t cp = NextCodePoint(text, pos);
            if (!utf8)
                AppendReference(out, cp);
            else if (pos - start > 1)
                out.append(text.substr(start, pos - start));
            else
                AppendUtf8(out, cp); // a stray byte: written as the character it stands for
            continue;
        }
        ++pos;
        // All five characters with meaning in markup become entities, so the text cannot end the
        // double-quoted attribute it is written into.
        switch (c) {
        case '"':
            out += "&quot;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '\'':
            out += "&apos;";
            break;
        case '\0':
            break; // XML has no way to carry NUL
        default:
            // Tab, line feed, carriage return and other control bytes become references. A parser
            // normalises literal whitespace in attribute values to spaces, but a reference keeps
            // the character.
            if (static_cast<unsigned char>(c) < 0x20)
                AppendReference(out, static_cast<unsigned char>(c));
            else
                out += c;
        }
    }
}

// ---------------------------------------------------------------------------------
// Field types

struct TXmlType {
    const char* Name;
    TFieldType Type;
};
// Each XML fieldtype maps to a dataset type that holds its range, so unsigned types move up a
// size: ui2 becomes ftInteger and ui4 becomes ftLargeint. AddField then revisits the r types and
// some fixed, string and bin.hex fields.
constexpr TXmlType kReadTypes[] = {
    {"i1", TFieldType::ftSmallint},       {"i2", TFieldType::ftSmallint},
    {"i4", TFieldType::ftInteger},        {"i8", TFieldType::ftLargeint},
    {"ui1", TFieldType::ftSmallint},      {"ui2", TFieldType::ftInteger},
    {"ui4", TFieldType::ftLargeint},      {"ui8", TFieldType::ftLargeint},
    {"r4", TFieldType::ftFloat},          {"r8", TFieldType::ftFloat},
    {"r10", TFieldType::ftFloat},         {"boolean", TFieldType::ftBoolean},
    {"fixed", TFieldType::ftCurrency},    {"fixedFMT", TFieldType::ftCurrency},
    {"date", TFieldType::ftDate},         {"time", TFieldType::ftTime},
    {"dateTime", TFieldType::ftDateTime}, {"SQLdateTime", TFieldType::ftDateTime},
    {"string", TFieldType::ftString},     {"string.uni", TFieldType::ftString},
    {"bin.hex", TFieldType::ftBlob},
};

// On the write side, currency is written as r8 and marked by SUBTYPE Money, while memo and blob
// share bin.hex and differ by SUBTYPE Text or Binary. AddField maps these back to the same types.
// nullptr for ftUnknown makes WriteXmlPacket refuse the field.
const char* XmlTypeName(TFieldType type) {
    switch (type) {
    case TFieldType::ftString:
        return "string";
    case TFieldType::ftSmallint:
        return "i2";
    case TFieldType::ftInteger:
        return "i4";
    case TFieldType::ftLargeint:
        return "i8";
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
        return "r8";
    case TFieldType::ftBoolean:
        return "boolean";
    case TFieldType::ftDate:
        return "date";
    case TFieldType::ftTime:
        return "time";
    case TFieldType::ftDateTime:
        return "dateTime";
    case TFieldType::ftMemo:
    case TFieldType::ftBlob:
        return "bin.hex";
    case TFieldType::ftUnknown:
        break;
    }
    return nullptr;
}

const char* XmlSubType(TFieldType type) {
    switch (type) {
    case TFieldType::ftCurrency:
        return "Money";
    case TFieldType::ftMemo:
        return "Text";
    case TFieldType::ftBlob:
        return "Binary";
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------------------------
// Reading

class TXmlPacketReader final : public TPacketReader {
public:
    // All metadata is read here, before ReadRecords: the root must be DATAPACKET, and
    // METADATA/FIELDS must exist and hold at least one FIELD. pugixml returns an empty node for a
    // missing child, so a missing METADATA ends at the FIELDS check.
    TXmlPacketReader(std::string_view data, const std::string& sourceName)
        : sourceName_(sourceName) {
        pugi::xml_parse_result result;
        // Text that starts with a UTF-16 byte order mark, or that is valid UTF-8, is left to
        // pugixml's detection. Any other bytes are converted from Windows-1252 and parsed as
        // UTF-8.
        const bool utf16 = data.substr(0, 2) == "\xFF\xFE" || data.substr(0, 2) == "\xFE\xFF";
        if (utf16 || IsValidUtf8(data)) {
            result = doc_.load_buffer(data.data(), data.size(), pugi::parse_default,
                                      pugi::encoding_auto);
        } else {
            converted_ = Cp1252ToUtf8(data);
            result = doc_.load_buffer(converted_.data(), converted_.size(), pugi::parse_default,
                                      pugi::encoding_utf8);
        }
        if (!result)
            Fail(sourceName_, std::string("ikke velformet XML: ") + result.description() +
                                  " ved byte " + std::to_string(result.offset));
        pugi::xml_node root = doc_.document_element();
        if (std::strcmp(root.name(), "DATAPACKET") != 0)
            Fail(sourceName_,
                 std::string("rotelementet i XML-en er <") + root.name() + ">, ikke <DATAPACKET>");
        pugi::xml_node fields = root.child("METADATA").child("FIELDS");
        if (!fields) Fail(sourceName_, "datapakken har ikke noe METADATA/FIELDS-element");
        for (pugi::xml_node field : fields.children("FIELD"))
            AddField(field);
        if (defs_.empty()) Fail(sourceName_, "pakken har ingen felt");
        // The map is built after all fields are known; if two fields share an attrname, emplace
        // keeps the first index.
        for (size_t i = 0; i < attrNames_.size(); ++i)
            fieldByAttr_.emplace(attrNames_[i], static_cast<int>(i));
        // A missing PARAMS or CHANGE_LOG gives empty text, and so an empty change log.
        ReadChangeLog(root.child("METADATA").child("PARAMS").attribute("CHANGE_LOG").value());
        // A missing ROWDATA is an empty node with no children, so the packet then has no rows.
        rowData_ = root.child("ROWDATA");
    }

    const std::vector<TFieldDef>& Fields() const override { return defs_; }
    // This returns a copy, which LoadDataPacket hands to the row builder.
    std::vector<uint32_t> ChangeLog() const override { return changeLog_; }

    void ReadRecords(TCurrentRowBuilder& builder) override {
        std::vector<bool> seen(defs_.size());
        size_t rowNumber = 0;
        for (pugi::xml_node row : rowData_.children("ROW")) {
            ++rowNumber;
            // A missing RowState means status 0, a current record; a present one must be an
            // integer from 0 to 255.
            uint8_t status = 0;
            if (pugi::xml_attribute state = row.attribute("RowState")) {
                auto n = ParseInteger(state.value());
                if (!n || *n < 0 || *n > 255)
                    Fail(sourceName_, "rad " + std::to_string(rowNumber) + ": RowState \"" +
                                          state.value() + "\" er ikke en poststatus");
                status = static_cast<uint8_t>(*n);
            }
            // The record is started before any value is set, so MarkUnchanged below applies to
            // this record.
            TCell* cells = builder.StartRecord(status);
            std::fill(seen.begin(), seen.end(), false);
            int expected = 0;
            for (pugi::xml_attribute attr : row.attributes()) {
                // Attributes that match no field, such as RowState, are skipped. expected moves
                // past each match, so the next search starts there.
                int index = FindField(attr.name(), expected);
                if (index < 0) continue; // RowState and attributes of no field
                expected = index + 1;
                seen[index] = true;
                SetValue(defs_[index], attr.value(), cells[index], rowNumber);
            }
            // In a modified version an absent field is unchanged; elsewhere it is NULL.
            if (status & kStatusModified)
                for (size_t i = 0; i < seen.size(); ++i)
                    if (!seen[i]) builder.MarkUnchanged(static_cast<int>(i));
        }
    }

private:
    // The display name comes from fieldname when present, otherwise from attrname. attrname is
    // required because row values are keyed by it. WIDTH and DECIMALS read as 0 when absent.
    void AddField(pugi::xml_node field) {
        const std::string attrName = field.attribute("attrname").value();
        const std::string fieldName = field.attribute("fieldname").value();
        const std::string xmlType = field.attribute("fieldtype").value();
        const std::string subType = field.attribute("SUBTYPE").value();
        TFieldDef def;
        def.Name = fieldName.empty() ? attrName : fieldName;
        if (attrName.empty())
            Fail(sourceName_,
                 "felt " + std::to_string(defs_.size() + 1) + " har ikke noe attrname");
        if (xmlType == "nested")
            Fail(sourceName_,
                 "felt " + def.Name + ": nestede datasett og sammensatte felt støttes ikke");
        // The search is linear over the table; an unknown type, including an empty one, is
        // refused.
        const TXmlType* known = nullptr;
        for (const TXmlType& t : kReadTypes)
            if (xmlType == t.Name) known = &t;
        if (!known)
            Fail(sourceName_, "felt " + def.Name + ": fieldtype \"" + xmlType + "\" støttes ikke");
        def.DataType = known->Type;
        const int width = field.attribute("WIDTH").as_int();
        const int decimals = field.attribute("DECIMALS").as_int();
        // r4, r8 and r10 become currency only with SUBTYPE Money, and fixed with more than four
        // decimals becomes a float. string takes WIDTH as its size, and string.uni halves it, so
        // WIDTH 40 gives 20. bin.hex with SUBTYPE Text or WideText becomes a memo sized by WIDTH.
        if (xmlType == "r8" || xmlType == "r4" || xmlType == "r10")
            def.DataType = subType == "Money" ? TFieldType::ftCurrency : TFieldType::ftFloat;
        else if (def.DataType == TFieldType::ftCurrency && decimals > 4)
            def.DataType = TFieldType::ftFloat; // a decimal with more places than money keeps
        else if (xmlType == "string")
            def.Size = std::max(width, 0);
        else if (xmlType == "string.uni")
            def.Size = std::max(width, 0) / 2; // WIDTH counts bytes
        else if (xmlType == "bin.hex" && (subType == "Text" || subType == "WideText")) {
            def.DataType = TFieldType::ftMemo;
            def.Size = std::max(width, 0);
        }
        // pugixml reads the attribute as true when its text starts with 1, t, T, y or Y, and as
        // false when it is absent.
        def.Required = field.attribute("required").as_bool();
        defs_.push_back(std::move(def));
        attrNames_.push_back(attrName);
    }

    // Numbers are separated by one or more spaces only, and each must lie in 0 to UINT32_MAX. For
    // example, "3 1 8" gives {3, 1, 8}, and an empty text gives an empty log.
    void ReadChangeLog(std::string_view text) {
        size_t pos = 0;
        while ((pos = text.find_first_not_of(' ', pos)) != std::string_view::npos) {
            size_t end = std::min(text.find(' ', pos), text.size());
            auto n = ParseInteger(text.substr(pos, end - pos));
            if (!n || *n < 0 || *n > UINT32_MAX)
                Fail(sourceName_, "CHANGE_LOG har noe som ikke er et tall");
            changeLog_.push_back(static_cast<uint32_t>(*n));
            pos = end;
        }
    }

    // Attributes come in field order, so the next field is the likely match.
    int FindField(const char* name, int expected) const {
        // The search checks positions expected to expected + 3, then falls back to the hash
        // lookup, which also finds attributes out of order. Example: with fields a, b, c and
        // expected 1, attribute c matches at index 2 without a lookup, and an unknown name gives
        // -1.
        for (size_t i = static_cast<size_t>(expected); i < attrNames_.size(); ++i) {
            if (attrNames_[i] == name) return static_cast<int>(i);
            if (i > static_cast<size_t>(expected) + 2) break;
        }
        auto it = fieldByAttr_.find(name);
        return it == fieldByAttr_.end() ? -1 : it->second;
    }

    // Text arrives as UTF-8 from pugixml and is stored as it is for every type IsTextType accepts.
    // Blobs are base64 text, and text that does not decode is fatal.
    void SetValue(const TFieldDef& def, std::string_view text, TCell& cell, size_t row) {
        if (IsTextType(def.DataType)) {
            cell.SetText(text);
            return;
        }
        if (def.DataType == TFieldType::ftBlob) {
            auto bytes = Base64Decode(text);
            if (!bytes) Fail(sourceName_, ValueContext(def, row) + "verdien er ikke base64");
            cell.SetText(*bytes);
            return;
        }
        // The cell stays as StartRecord gave it.
        if (text.empty()) return; // an empty number or date is NULL
        // Fail never returns, so each dereference after a bad() call runs only on a parsed value.
        // The message quotes at most the first 40 bytes of the text.
        auto bad = [&]() {
            Fail(sourceName_, ValueContext(def, row) + "\"" + std::string(text.substr(0, 40)) +
                                  "\" er ikke en gyldig " + FieldTypeName(def.DataType) + "-verdi");
        };
        switch (def.DataType) {
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
        case TFieldType::ftLargeint: {
            auto n = ParseInteger(text);
            if (!n || !FitsIntegerField(def.DataType, *n)) bad();
            cell.SetInt(*n);
            break;
        }
        case TFieldType::ftFloat: {
            auto n = ParseFloat(text);
            if (!n) bad();
            cell.SetFloat(*n);
            break;
        }
        // Exact decimal text is tried first. Other number text, such as 1e3, goes through a double
        // and the 9e14 limit, and every amount must also pass CurrencyStorable. The cell keeps the
        // raw count.
        case TFieldType::ftCurrency: {
            std::optional<Currency> amount = Currency::TryParse(std::string(text));
            if (!amount) {
                auto n = ParseFloat(text);
                if (!n || !(amount = CurrencyFromDouble(*n))) bad();
            }
            if (!CurrencyStorable(*amount)) bad();
            cell.SetInt(amount->Raw());
            break;
        }
        // TRUE and FALSE in any case, or 1 and 0, are accepted and stored as 1 or 0.
        case TFieldType::ftBoolean:
            if (SameText(text, "TRUE") || text == "1")
                cell.SetInt(1);
            else if (SameText(text, "FALSE") || text == "0")
                cell.SetInt(0);
            else
                bad();
            break;
        case TFieldType::ftDate:
        case TFieldType::ftTime:
        case TFieldType::ftDateTime: {
            // The cell stores the TDateTime double that ParseDateTimeText builds.
            auto value = ParseDateTimeText(text, def.DataType);
            if (!value) bad();
            cell.SetFloat(*value);
            break;
        }
        // ftUnknown, like any type without a case above, has no text form.
        default:
            bad();
        }
    }

    // This is a reference, so the reader must not outlive the caller's source-name string.
    const std::string& sourceName_;
    // This holds the Windows-1252 input converted to UTF-8, which is what gets parsed.
    std::string converted_;
    pugi::xml_document doc_;
    pugi::xml_node rowData_;
    std::vector<TFieldDef> defs_;
    std::vector<std::string> attrNames_;
    // Maps attrname to field index, for attributes met out of the expected order.
    std::unordered_map<std::string, int> fieldByAttr_;
    std::vector<uint32_t> changeLog_;
};

// ---------------------------------------------------------------------------------
// Writing

bool IsNameCharacter(unsigned char c, bool first) {
    // ASCII letters and underscore may start a name; digits, hyphen and point may only continue
    // it. The colon, though valid in XML names, is left out.
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') return true;
    return !first && ((c >= '0' && c <= '9') || c == '-' || c == '.');
}

// Characters that are not valid in an XML name become "_"; the default variant has no
// way to write a non-ASCII name character, so there they become "_" as well.
std::string AttributeName(const std::string& name, bool utf8, std::set<std::string>& used) {
    // Example: "2nd value" becomes "_nd_value", because the digit cannot start a name and the
    // space is not a name character. An empty name gives "_".
    std::string out;
    for (size_t pos = 0; pos < name.size();) {
        unsigned char c = static_cast<unsigned char>(name[pos]);
        if (c >= 0x80) {
            size_t start = pos;
            uint32_t cp = NextCodePoint(name, pos);
            // Letters from U+00C0 on may start or continue a name; × and ÷ may not.
            if (utf8 && pos - start > 1 && cp >= 0xC0 && cp != 0xD7 && cp != 0xF7)
                out.append(name, start, pos - start);
            else
                out += '_';
            continue;
        }
        out += IsNameCharacter(c, out.empty()) ? static_cast<char>(c) : '_';
        ++pos;
    }
    if (out.empty()) out += '_';
    // Collisions get a counter from 2, so two fields that both become a_b are written as a_b and
    // a_b_2. used starts with RowState, so no field takes the row status attribute.
    std::string unique = out;
    for (int n = 2; !used.insert(unique).second; ++n)
        unique = out + "_" + std::to_string(n);
    return unique;
}

// row is 0-based and is passed to ValueContext plus one. Currency and date-time values that could
// not be read back are refused and abort the save.
void AppendValue(std::string& out, const TFieldDef& def, const TCell& cell, bool utf8,
                 const TClientDataSet& dataSet, size_t row) {
    switch (def.DataType) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
        AppendNumber(out, cell.GetInt());
        break;
    case TFieldType::ftFloat:
        AppendFloat(out, cell.GetFloat());
        break;
    case TFieldType::ftCurrency: {
        const Currency amount = Currency::FromRaw(cell.GetInt());
        if (!CurrencyStorable(amount))
            FailSave(dataSet, ValueContext(def, row + 1) + "beløpet er utenfor gyldig område");
        out += CurrencyToPlainText(amount);
        break;
    }
    case TFieldType::ftBoolean:
        out += cell.GetInt() != 0 ? "TRUE" : "FALSE";
        break;
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime: {
        auto parts = SplitDateTime(cell.GetFloat());
        if (!parts)
            FailSave(dataSet, ValueContext(def, row + 1) + "dato og tid er utenfor gyldig område");
        // Time fields write only the time and date fields only the date. Date-time fields add T
        // and the time only when the time is not midnight, matching ParseDateTimeText, which
        // accepts a date alone.
        if (def.DataType != TFieldType::ftTime) AppendDate(out, parts->Day);
        if (def.DataType == TFieldType::ftTime) AppendTimeOfDay(out, parts->Ms);
        if (def.DataType == TFieldType::ftDateTime && parts->Ms != 0) {
            out += 'T';
            AppendTimeOfDay(out, parts->Ms);
        }
        break;
    }
    case TFieldType::ftString:
    case TFieldType::ftMemo:
        AppendEscaped(out, cell.GetText(), utf8);
        break;
    case TFieldType::ftBlob:
        out += Base64Encode(cell.GetText());
        break;
    // Nothing is written, since WriteXmlPacket refuses such a field before any row is written.
    case TFieldType::ftUnknown:
        break;
    }
}

} // namespace

// The constructor parses the XML and all metadata, so a fault there throws before LoadDataPacket
// touches the dataset.
std::unique_ptr<TPacketReader> OpenXmlPacket(std::string_view data, const std::string& sourceName) {
    return std::make_unique<TXmlPacketReader>(data, sourceName);
}

// The merged view is written: PARAMS is empty, so there is no change log, and rows carry no
// RowState, so each reads back as status 0. The reserve estimates 16 bytes per cell plus 512 for
// the header.
std::string WriteXmlPacket(const TClientDataSet& dataSet, bool utf8) {
    std::string out;
    const size_t rows = dataSet.PhysicalRowCount();
    const int fieldCount = dataSet.FieldCount();
    out.reserve(512 + rows * static_cast<size_t>(fieldCount) * 16);
    out += utf8 ? "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>  "
                : "<?xml version=\"1.0\" standalone=\"yes\"?>  ";
    out += "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
    std::set<std::string> used = {"RowState"}; // the row status attribute
    std::vector<std::string> attrNames;
    for (int i = 0; i < fieldCount; ++i) {
        const TFieldDef& def = dataSet.Fields(i).Def();
        const char* type = XmlTypeName(def.DataType);
        if (!type) FailSave(dataSet, "feltet " + def.Name + " har ingen type som kan lagres");
        attrNames.push_back(AttributeName(def.Name, utf8, used));
        out += "<FIELD ";
        // fieldname is written only when the attribute name had to change, because the reader
        // falls back to attrname.
        if (attrNames.back() != def.Name) {
            out += "fieldname=\"";
            AppendEscaped(out, def.Name, utf8);
            out += "\" ";
        }
        out += "attrname=\"" + attrNames.back() + "\" fieldtype=\"" + type + "\"";
        if (def.Required) out += " required=\"true\"";
        if (const char* subType = XmlSubType(def.DataType))
            out += std::string(" SUBTYPE=\"") + subType + "\"";
        // String fields are widened to their longest value so that no value exceeds the declared
        // width. Memo fields keep their Size, and other types write no WIDTH.
        int width = def.DataType == TFieldType::ftString ? TextFieldWidth(dataSet, i)
                    : def.DataType == TFieldType::ftMemo ? def.Size
                                                         : 0;
        if (width > 0) out += " WIDTH=\"" + std::to_string(width) + "\"";
        out += "/>";
    }
    out += "</FIELDS><PARAMS/></METADATA><ROWDATA>";
    for (size_t r = 0; r < rows; ++r) {
        const TCell* cells = dataSet.PhysicalRow(r);
        out += "<ROW";
        for (int f = 0; f < fieldCount; ++f) {
            // A NULL cell leaves its attribute out, and the reader reads an absent attribute as
            // NULL. Attributes follow field order, which is the order FindField tries first.
            if (cells[f].IsNull()) continue;
            out += ' ';
            out += attrNames[f];
            out += "=\"";
            AppendValue(out, dataSet.Fields(f).Def(), cells[f], utf8, dataSet, r);
            out += '"';
        }
        out += "/>";
    }
    out += "</ROWDATA></DATAPACKET>";
    return out;
}

} // namespace sirko::cds
