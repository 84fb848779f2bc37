// cdstool: shows a datapacket (.CDS binary or XML) as JSON or as a text table, builds
// a binary .CDS from JSON, and builds the delivered report definitions from their
// readable source (Definisjoner.h) into the three files the definition store imports. JSON carries
// every value without loss: money as an exact decimal number, date-times as "YYYY-MM-DD
// HH:MM:SS.SSS", blobs as base64. Any fault (bad usage, unreadable or malformed input) is one line
// on standard error and exit code 2.
#include "Definisjoner.h"

#include "core/Base64.h"
#include "core/CdsFormat.h"
#include "core/CdsPacket.h"
#include "core/Felles.h"
#include "core/Text.h"
#include "db/DBHlpr.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <sstream>

namespace {

using namespace sirko;
using nlohmann::json;

// Every failure, whether bad usage or a file fault, leaves main with this code; success returns 0
// from Run.
constexpr int kExitFailure = 2;
// In the language of the database log, like the other programs' command lines.
constexpr const char* kUsage = "Bruk: cdstool dump [--text] FIL\n"
                               "      cdstool build JSON_FIL CDS_FIL\n"
                               "      cdstool definitions UT_MAPPE KILDE...\n"
                               "      cdstool sql sqlite|mssql < SETNING\n"
                               "      cdstool --help | --version";
// Printed only by --help, after kUsage.
constexpr const char* kHjelp =
    "\n"
    "  dump FIL         skriver en .CDS-fil (binær eller XML) som JSON\n"
    "  dump --text FIL  skriver den som tabell\n"
    "  build JSON_FIL CDS_FIL\n"
    "                   skriver en binær .CDS-fil fra JSON (samme form som dump gir)\n"
    "  definitions UT_MAPPE KILDE...\n"
    "                   bygger de leverte rapportdefinisjonene (JSON-kilder) til\n"
    "                   FINANSRAPPORT.CDS, FINANSRAPPORTKOLONNE.CDS og FINANSRAPPORTSQL.CDS\n"
    "  sql sqlite|mssql skriver setningen på standard inn slik databaselaget sender\n"
    "                   den til databasen (SQLite eller SQL Server)\n"
    "  --help           viser denne teksten\n"
    "  --version        viser programversjonen\n"
    "\n"
    "Avslutningskoder: 0 gjort; 2 feil bruk eller en fil som ikke kan leses eller\n"
    "skrives (én linje på standard feil).\n";

// Its own type so that main can print the usage text after the message; other faults print only
// their message.
class EUsage : public Exception {
public:
    using Exception::Exception;
};

// A value as the outputs show it: its text, and whether JSON writes it as a string.
struct TShownValue {
    // The value's text: a number's digits for unquoted values, or the raw string before JSON
    // escaping for quoted ones.
    std::string Text;
    bool Quoted = false;
    // Set only for a null field; TableCell shows it as NULL, while JSON gets the literal null.
    bool Null = false;
};

// Numbers and booleans come out unquoted and everything else quoted. A float goes through json's
// own dump, currency through the exact plain-text form, date-times as ISO text, and blobs as
// base64 of the cell's bytes.
TShownValue Show(const TField& field) {
    if (field.IsNull()) return {"null", false, true};
    switch (field.DataType()) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
        return {std::to_string(field.AsLargeInt())};
    case TFieldType::ftFloat:
        return {json(field.AsFloat()).dump()};
    case TFieldType::ftCurrency:
        return {cds::CurrencyToPlainText(field.AsCurrency())};
    case TFieldType::ftBoolean:
        return {field.AsBoolean() ? "true" : "false"};
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
        return {DateTimeToIso(field.AsDateTime()), true};
    case TFieldType::ftBlob:
        return {Base64Encode(field.Cell().GetText()), true};
    default:
        return {std::string(field.Cell().GetText()), true};
    }
}

std::string JsonString(const std::string& text) {
    // An indent of -1 keeps the output on one line, and ensure_ascii false keeps non-ASCII text as
    // it is. Bytes that are not valid UTF-8 are replaced instead of making dump throw.
    return json(text).dump(-1, ' ', false, json::error_handler_t::replace);
}

// The JSON is written by hand so that fields and row keys keep the dataset's order, with one row
// per line. The field list has the shape Build reads back, with "required" present only when it is
// true.
void DumpJson(TClientDataSet& ds, std::ostream& out) {
    out << "{\"fields\":[";
    for (int i = 0; i < ds.FieldCount(); ++i) {
        const TFieldDef& def = ds.Fields(i).Def();
        out << (i ? "," : "") << "{\"name\":" << JsonString(def.Name)
            << ",\"type\":" << JsonString(FieldTypeName(def.DataType)) << ",\"size\":" << def.Size
            << (def.Required ? ",\"required\":true" : "") << "}";
    }
    out << "],\"rows\":[";
    bool firstRow = true;
    // First() rewinds the cursor, so the dump starts at the first row wherever the cursor stood.
    for (ds.First(); !ds.Eof(); ds.Next()) {
        out << (firstRow ? "\n{" : ",\n{");
        firstRow = false;
        for (int i = 0; i < ds.FieldCount(); ++i) {
            TShownValue value = Show(ds.Fields(i));
            out << (i ? "," : "") << JsonString(ds.Fields(i).FieldName()) << ":"
                << (value.Quoted ? JsonString(value.Text) : value.Text);
        }
        out << "}";
    }
    // With no rows the output ends in "\"rows\":[]}" and has no line break inside the brackets.
    out << (firstRow ? "" : "\n") << "]}\n";
}

// Control characters would break the table's lines; they are shown escaped.
std::string TableCell(const TShownValue& value) {
    // Tab, CR and LF are shown as escapes and other control bytes as '?', so that each row stays
    // on one line. Bytes of 0x80 and above pass through unchanged.
    if (value.Null) return "NULL";
    std::string out;
    for (char c : value.Text) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (static_cast<unsigned char>(c) < 0x20)
            out += '?';
        else
            out += c;
    }
    return out;
}

// Two passes: first every cell is formatted and the widths are taken as the maximum UTF-8 length
// of the header and the cells; then the lines are written. Numeric columns are right-aligned:
// header "NR" with cells "7" and "123" gives a width of 3, printed as " NR", "  7" and "123".
void DumpText(TClientDataSet& ds, std::ostream& out) {
    const int columns = ds.FieldCount();
    std::vector<std::vector<std::string>> cells;
    std::vector<size_t> widths(columns);
    std::vector<bool> rightAligned(columns);
    for (int i = 0; i < columns; ++i) {
        widths[i] = Utf8Length(ds.Fields(i).FieldName());
        TFieldType type = ds.Fields(i).DataType();
        rightAligned[i] =
            IsIntegerType(type) || type == TFieldType::ftFloat || type == TFieldType::ftCurrency;
    }
    for (ds.First(); !ds.Eof(); ds.Next()) {
        cells.emplace_back();
        for (int i = 0; i < columns; ++i) {
            cells.back().push_back(TableCell(Show(ds.Fields(i))));
            widths[i] = std::max(widths[i], Utf8Length(cells.back().back()));
        }
    }
    auto line = [&](const std::vector<std::string>& texts) {
        std::string text;
        for (int i = 0; i < columns; ++i) {
            // Each width is at least the length of every text in its column, so the padding count
            // cannot underflow.
            std::string pad(widths[i] - Utf8Length(texts[i]), ' ');
            if (i) text += " | ";
            text += rightAligned[i] ? pad + texts[i] : texts[i] + pad;
        }
        // TrimRight drops the padding after a left-aligned last column.
        out << TrimRight(text) << "\n";
    };
    std::vector<std::string> header;
    for (int i = 0; i < columns; ++i)
        header.push_back(ds.Fields(i).FieldName());
    line(header);
    std::string rule;
    // The rule uses "-+-" where the lines use " | ", so the '+' falls under each '|'.
    for (int i = 0; i < columns; ++i)
        rule += (i ? "-+-" : "") + std::string(widths[i], '-');
    out << rule << "\n";
    for (const auto& row : cells)
        line(row);
    // The count uses the singular "rad" for exactly one row and "rader" otherwise, including zero.
    out << "(" << cells.size() << (cells.size() == 1 ? " rad)\n" : " rader)\n");
}

// The inverse of FieldTypeName as DumpJson writes it, compared with SameText, so a dump's field
// list can be fed back to build. The loop walks the enum values from ftString to ftBlob.
TFieldType FieldTypeFromName(const std::string& name) {
    for (int t = static_cast<int>(TFieldType::ftString); t <= static_cast<int>(TFieldType::ftBlob);
         ++t)
        if (SameText(FieldTypeName(static_cast<TFieldType>(t)), name))
            return static_cast<TFieldType>(t);
    throw Exception("ukjent felttype \"" + name + "\"");
}

void SetFromJson(TField& field, const json& value) {
    const TFieldType type = field.DataType();
    auto wrong = [&](const char* expected) {
        throw Exception(std::string("forventet ") + expected + ", fikk " + value.dump());
    };
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
        // Unsigned JSON numbers above INT64_MAX are refused before get<int64_t> would wrap them;
        // FitsIntegerField then checks the limits of the field's own type.
        if (!value.is_number_integer() ||
            (value.is_number_unsigned() && value.get<uint64_t>() > INT64_MAX))
            wrong("et heltall");
        if (!cds::FitsIntegerField(type, value.get<int64_t>()))
            wrong("et tall innenfor feltets grenser");
        field.SetAsLargeInt(value.get<int64_t>());
        break;
    case TFieldType::ftFloat:
        if (!value.is_number()) wrong("et tall");
        field.SetAsFloat(value.get<double>());
        break;
    case TFieldType::ftCurrency:
        // A string is parsed as an exact decimal amount, which is the form Show writes. A JSON
        // number goes through CurrencyFromDouble and is refused when it returns nothing.
        if (value.is_string()) {
            field.SetAsCurrency(Currency::Parse(value.get<std::string>()));
        } else {
            auto amount =
                value.is_number() ? cds::CurrencyFromDouble(value.get<double>()) : std::nullopt;
            if (!amount) wrong("et beløp");
            field.SetAsCurrency(*amount);
        }
        break;
    case TFieldType::ftBoolean:
        if (!value.is_boolean()) wrong("true eller false");
        field.SetAsBoolean(value.get<bool>());
        break;
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime: {
        // Only a string in the ISO form is accepted, the same form Show writes for all three date
        // and time types.
        auto dateTime =
            value.is_string() ? TryIsoToDateTime(value.get<std::string>()) : std::nullopt;
        if (!dateTime) wrong("et tidspunkt \"YYYY-MM-DD HH:MM:SS.SSS\"");
        field.SetAsDateTime(*dateTime);
        break;
    }
    case TFieldType::ftBlob: {
        // Base64 text that does not decode is refused instead of being stored as it is.
        auto bytes = value.is_string() ? Base64Decode(value.get<std::string>()) : std::nullopt;
        if (!bytes) wrong("base64-tekst");
        field.SetAsVariant(Variant(TBytes{*bytes}));
        break;
    }
    default:
        // All other types, such as strings and memos, take JSON text only.
        if (!value.is_string()) wrong("tekst");
        field.SetAsString(value.get<std::string>());
    }
}

std::string ReadFile(const std::string& fileName) {
    std::ifstream file(fileName, std::ios::binary);
    if (!file) throw Exception("Kan ikke åpne filen " + fileName);
    std::ostringstream content;
    content << file.rdbuf();
    return std::move(content).str();
}

// The fields are defined and the dataset created before any row is added. In each row, keys that
// are missing or null leave the field null, and an unknown key fails. Row numbers in messages
// count from 1.
void Build(const std::string& jsonFile, const std::string& cdsFile) {
    json doc;
    try {
        doc = json::parse(ReadFile(jsonFile));
    } catch (const json::exception& e) {
        throw Exception(jsonFile + ": ikke gyldig JSON: " + e.what());
    }
    if (!doc.is_object() || !doc.contains("fields") || !doc["fields"].is_array())
        throw Exception(jsonFile + ": forventet et objekt med en \"fields\"-liste");
    TClientDataSet ds;
    try {
        for (const json& f : doc["fields"]) {
            if (!f.is_object() || !f.contains("name") || !f["name"].is_string() ||
                !f.contains("type") || !f["type"].is_string())
                throw Exception("et felt må ha \"name\" og \"type\": " + f.dump());
            ds.AddFieldDef(f["name"].get<std::string>(),
                           FieldTypeFromName(f["type"].get<std::string>()), f.value("size", 0),
                           f.value("required", false));
        }
        ds.CreateDataSet();
    } catch (const json::exception& e) {
        throw Exception(jsonFile + ": " + e.what());
    } catch (const Exception& e) {
        throw Exception(jsonFile + ": " + e.what());
    }
    // "rows" may be left out, which gives a file with fields and no rows.
    const json rows = doc.value("rows", json::array());
    if (!rows.is_array()) throw Exception(jsonFile + ": \"rows\" er ikke en liste");
    size_t rowNumber = 0;
    for (const json& row : rows) {
        ++rowNumber;
        const std::string where = jsonFile + ": rad " + std::to_string(rowNumber);
        if (!row.is_object()) throw Exception(where + ": ikke et objekt");
        ds.Append();
        for (const auto& [name, value] : row.items()) {
            TField* field = ds.FindField(name);
            if (!field) throw Exception(where + ": ingen felt heter " + name);
            if (value.is_null()) continue;
            try {
                SetFromJson(*field, value);
            } catch (const Exception& e) {
                throw Exception(where + ", felt " + name + ": " + e.what());
            }
        }
        try {
            // Post may refuse the row, for example when a required field is still null, and the
            // message then gets the row number.
            ds.Post();
        } catch (const Exception& e) {
            throw Exception(where + ": " + e.what());
        }
    }
    ds.SaveToFile(cdsFile);
}

// Each command needs an exact argument count; anything else falls through to the usage fault at
// the end.
int Run(const std::vector<std::string>& args) {
    if (args.size() == 1 && args[0] == "--help") {
        std::cout << kUsage << "\n" << kHjelp;
        return 0;
    }
    if (args.size() == 1 && args[0] == "--version") {
        std::cout << "cdstool " << GetVersionString() << "\n";
        return 0;
    }
    if (args.size() >= 2 && args[0] == "dump") {
        const bool text = args[1] == "--text";
        // "dump --text" needs exactly one more argument, and plain "dump" exactly one, so "dump a
        // b" is a usage fault.
        if (args.size() != (text ? 3u : 2u)) throw EUsage("dump tar én fil");
        TClientDataSet ds;
        ds.LoadFromFile(args.back());
        if (text)
            DumpText(ds, std::cout);
        else
            DumpJson(ds, std::cout);
        return 0;
    }
    if (args.size() == 3 && args[0] == "build") {
        Build(args[1], args[2]);
        return 0;
    }
    if (args.size() >= 3 && args[0] == "definitions") {
        // All sources are read and checked before anything is written, so a fault in any source
        // leaves the output directory untouched.
        const auto pakker =
            cdstool::LesDefinisjoner(std::vector<std::string>(args.begin() + 2, args.end()));
        cdstool::SkrivDefinisjoner(pakker, args[1]);
        return 0;
    }
    // The dialect is selected before DBHlpr is used, and the whole of standard input is read as
    // one statement.
    if (args.size() == 2 && args[0] == "sql" && (args[1] == "sqlite" || args[1] == "mssql")) {
        if (args[1] == "sqlite")
            SelectSQLite();
        else
            SelectMSSQL();
        std::stringstream setning;
        setning << std::cin.rdbuf();
        std::cout << DBHlpr()->TranslateSQL(setning.str()) << "\n";
        return 0;
    }
    throw EUsage(args.empty() ? "ingen kommando" : "ukjent kommando eller feil argumenter");
}

} // namespace

int main(int argc, char** argv) {
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const EUsage& e) {
        std::cerr << "cdstool: " << e.what() << "\n" << kUsage << "\n";
    } catch (const std::exception& e) {
        std::cerr << "cdstool: " << e.what() << "\n";
    }
    return kExitFailure;
}
