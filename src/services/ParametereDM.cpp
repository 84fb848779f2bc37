// TZRBParams: every statement binds its values (the suite's older programs spliced
// them between quotes, which broke on a value holding a quote); the stored texts are
// the same as theirs. Error texts are the suite's own, because the settings screens
// and the log readers know them.
#include "ParametereDM.h"

#include "db/BaseDataAccessLayer.h"
#include "db/SQLConnection.h"

#include "core/Felles.h"
#include "core/FormatSettings.h"
#include "core/Text.h"

#include <limits>
#include <unordered_set>

namespace sirko {

// Null until the entry assigns it.
TZRBParams* ZRBParams = nullptr;

namespace {

// Both sides are upper-cased, so ParamExists finds a name stored in any case.
constexpr const char* kSqlParamExists = "select * from parametere where upper(navn)=:navn";
// The bound name is upper-cased by ReadRawValue and compared without upper(), so this finds rows
// stored with upper-case names, as CreateParam and InstallDefaultParams store them.
constexpr const char* kSqlReadParam = "SELECT * FROM PARAMETERE WHERE Navn = :navn";
constexpr const char* kSqlWriteParam =
    "UPDATE PARAMETERE  SET Verdi = :verdi, ParameterType = :parametertype  WHERE Navn = :navn ";
// MAX over an empty table gives one NULL row, which NextParamNr turns into 1.
constexpr const char* kSqlMaxNr = "SELECT MAX(NR) FROM PARAMETERE";
constexpr const char* kSqlAllNames = "SELECT NAVN FROM PARAMETERE";
constexpr const char* kSqlFindNr = "SELECT NR FROM PARAMETERE WHERE NAVN = :navn ORDER BY Nr";
constexpr const char* kSqlInsertParam =
    "INSERT INTO PARAMETERE (NR,NAVN,VERDI,PARAMETERTYPE,BESKRIVELSE,KATEGORI,LEDETEKST)  "
    "VALUES ( :nr, :navn, :verdi, :parametertype, :beskrivelse, :kategori, :ledetekst )";
constexpr const char* kSqlDatabaseVersion = "select databaseversjon from systemoppsett";
// InterBase: the store database's domain NAVN.
constexpr const char* kSqlAddColumns =
    "ALTER TABLE PARAMETERE ADD KATEGORI INTEGER NOT NULL, ADD LEDETEKST NAVN";
// SQLite and SQL Server: one column per statement (SQLite adds no more, SQL Server
// has no domain NAVN), and a default that fills the rows a NOT NULL column gets.
constexpr const char* kSqlAddKategori =
    "ALTER TABLE PARAMETERE ADD KATEGORI INTEGER NOT NULL DEFAULT 0";
constexpr const char* kSqlAddLedetekst = "ALTER TABLE PARAMETERE ADD LEDETEKST VARCHAR(30)";

// The version from which PARAMETERE has the category and label columns.
constexpr int kVersionWithCategory = 284;

// TryStrToInt may return a wider value than int. Anything outside int's range is rejected rather
// than cut, so "3000000000" gives nullopt.
std::optional<int> ParseInt(const std::string& text) {
    const auto v = TryStrToInt(text);
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*v);
}

// A regional date-time; like the suite's programs it also takes a bare time of day
// ("0", "7:30"), which is that time on day 0.
bool IsRegionalDateTime(const std::string& text) {
    if (TryStrToDateTime(text)) return true;
    // With ':' as the separator, "7:30" splits into "7" and "30", checked against 23 and 59. "24",
    // "7:60" and four parts such as "1:2:3:4" are refused.
    const auto parts = SplitString(Trim(text), FormatSettings().TimeSeparator);
    if (parts.empty() || parts.size() > 3) return false;
    const int limits[] = {23, 59, 59};
    for (size_t i = 0; i < parts.size(); ++i) {
        const auto v = ParseInt(parts[i]);
        if (!v || *v < 0 || *v > limits[i]) return false;
    }
    return true;
}

} // namespace

TZRBParams::TZRBParams() = default;
TZRBParams::~TZRBParams() = default;

void TZRBParams::SetLayer(std::unique_ptr<TDataAccessLayer> layer, TDialekt dialekt) {
    layer_ = std::move(layer);
    dialekt_ = dialekt;
}

TDataAccessLayer& TZRBParams::Db() const {
    // Every database method goes through Db(), so a store without a layer fails here before any
    // SQL is sent.
    if (!layer_) throw EParametere("Parameterlageret har ingen databaseforbindelse");
    return *layer_;
}

bool TZRBParams::ParamExists(const std::string& name) {
    auto ds = Db().OpenQueryParams(kSqlParamExists, std::vector<Variant>{UpperCase(name)});
    return ds && !ds->IsEmpty();
}

std::string TZRBParams::ReadRawValue(const std::string& name) {
    // The old row is dropped first, so if the query throws, CurrentRow() is null rather than the
    // row of an earlier read.
    current_.reset();
    current_ = Db().OpenQueryParams(kSqlReadParam, std::vector<Variant>{UpperCase(name)});
    // A missing name throws before empty_ is set, so Empty() still reports the read before it.
    if (!current_ || current_->IsEmpty())
        throw EParametere("Det finnes ingen parameter med navn '" + name + "'");
    std::string value = current_->FieldByName("Verdi").AsString();
    empty_ = Trim(value).empty();
    return value;
}

// This checks the row left in current_ by the last ReadRawValue, which is why every typed read and
// write calls ReadRawValue just before it. It returns true or throws, never false.
bool TZRBParams::CheckParamType(const std::string& name, int type) {
    if (current_ && !current_->IsEmpty() &&
        current_->FieldByName("PARAMETERTYPE").AsInteger() == type)
        return true;
    // For example: "Parameter X er ikke av type INTEGER".
    throw EParametere(Format("Parameter %s er ikke av type ", {name}) + ParamTypeName(type));
}

std::string TZRBParams::ParamTypeName(int type) {
    switch (type) {
    case ptString:
        return "STRING";
    case ptInteger:
        return "INTEGER";
    case ptFloat:
        return "FLOAT";
    case ptDateTime:
        return "TDATETIME";
    case ptBoolean:
        return "BOOLEAN";
    default:
        return "UKJENT";
    }
}

std::string TZRBParams::ReadString(const std::string& name) {
    std::string value = ReadRawValue(name);
    CheckParamType(name, ptString);
    return value;
}

int TZRBParams::ReadInteger(const std::string& name) {
    const std::string value = ReadRawValue(name);
    CheckParamType(name, ptInteger);
    // A value that is blank after trimming reads as 0 instead of failing the parse.
    if (empty_) return 0;
    const auto v = ParseInt(value);
    if (!v) throw EParametere(value + " er ikke en gyldig INTEGER verdi.");
    return *v;
}

double TZRBParams::ReadFloat(const std::string& name) {
    const std::string value = ReadRawValue(name);
    CheckParamType(name, ptFloat);
    // As with INTEGER, a blank FLOAT reads as 0.
    if (empty_) return 0;
    const auto v = TryStrToFloat(Trim(value));
    if (!v) throw EParametere(value + " er ikke en gyldig FLOAT verdi.");
    return *v;
}

bool TZRBParams::ReadBoolean(const std::string& name) {
    const std::string value = ReadRawValue(name);
    CheckParamType(name, ptBoolean);
    // Only "T", in either case and with surrounding spaces, is true; any other text, blank
    // included, reads as false.
    return UpperCase(Trim(value)) == "T";
}

void TZRBParams::WriteString(const std::string& name, const std::string& value) {
    // The read is done only for its checks, that the name exists and the stored type matches; its
    // row stays in current_ afterwards.
    ReadRawValue(name);
    CheckParamType(name, ptString);
    WriteRawValue(name, value, ptString);
}

void TZRBParams::WriteInteger(const std::string& name, int value) {
    ReadRawValue(name);
    CheckParamType(name, ptInteger);
    WriteRawValue(name, std::to_string(value), ptInteger);
}

void TZRBParams::WriteFloat(const std::string& name, double value) {
    ReadRawValue(name);
    CheckParamType(name, ptFloat);
    // FloatToStr writes the regional format, the same one ReadFloat parses back.
    WriteRawValue(name, FloatToStr(value), ptFloat);
}

void TZRBParams::WriteDateTime(const std::string& name, TDateTime value) {
    ReadRawValue(name);
    CheckParamType(name, ptDateTime);
    WriteRawValue(name, DateTimeToStr(value), ptDateTime);
}

void TZRBParams::WriteBoolean(const std::string& name, bool value) {
    ReadRawValue(name);
    CheckParamType(name, ptBoolean);
    WriteRawValue(name, value ? "T" : "F", ptBoolean);
}

// The values are paired with the statement's parameter names, not given by position. The name is
// upper-cased as in the read, and the type column is written again with the checked type.
void TZRBParams::WriteRawValue(const std::string& name, const std::string& value, int type) {
    Db().ExecSQLParams(
        kSqlWriteParam,
        VerdierEtterNavn(kSqlWriteParam,
                         {{"verdi", value}, {"parametertype", type}, {"navn", UpperCase(name)}}));
}

// The number is MAX(NR) + 1 at the moment of the call, e.g. 547 rows numbered 1–547 give 548.
int TZRBParams::NextParamNr() {
    auto ds = Db().OpenQuery(kSqlMaxNr);
    if (!ds || ds->IsEmpty() || ds->Fields(0).IsNull()) return 1;
    return ds->Fields(0).AsInteger() + 1;
}

void TZRBParams::CreateParam(int type, const std::string& name, const std::string& value,
                             const std::string& description, int category,
                             const std::string& label) {
    const std::string upperName = UpperCase(name);
    {
        // The lookup uses the upper-case name that the insert stores, so a second call with the
        // same name in another case finds the first row.
        auto existing = Db().OpenQueryParams(kSqlFindNr, std::vector<Variant>{upperName});
        if (existing && !existing->IsEmpty()) return;
    }
    const std::string v = CheckedNewValue(type, name, value, description, label);
    // The checks run only for a new name, and NextParamNr is asked only once they have passed.
    InsertParam(NextParamNr(), type, upperName, v, description, category, label);
}

std::string TZRBParams::CheckedNewValue(int type, const std::string& name, const std::string& value,
                                        const std::string& description, const std::string& label) {
    // Checks run in this order: name, description present, description length, label length, then
    // the value.
    if (Trim(name).empty()) throw EParametere("Den nye parameteren må ha et navn!");
    if (Trim(description).empty())
        throw EParametere("Du kan ikke opprette en ny parameter uten beskrivelse!");
    // Utf8Length counts characters, not bytes, so "ø" counts once towards the 50.
    if (Utf8Length(description) > 50)
        throw EParametere("Beskrivelse av parameter for lang, maks 50 karakterer. - \"" +
                          description + "\"");
    if (Utf8Length(label) > 30)
        throw EParametere("Ledetekst \"" + label + "\" for lang, maks 30 karakterer.");

    std::string v = Trim(value);
    // Blank values are stored blank without a type check, except BOOLEAN, which becomes "F".
    if (type == ptBoolean && v.empty()) v = "F";
    if (!v.empty()) {
        switch (type) {
        case ptInteger:
            if (!ParseInt(v)) throw EParametere("'" + v + "' er ikke en gyldig INTEGER verdi.");
            break;
        case ptFloat:
            if (!TryStrToFloat(v)) throw EParametere("'" + v + "' er ikke en gyldig FLOAT verdi.");
            break;
        case ptDateTime:
            // IsRegionalDateTime also takes a bare time such as "7:30".
            if (!IsRegionalDateTime(v))
                throw EParametere("'" + v + "' er ikke en gyldig DATETIME.");
            break;
        case ptBoolean:
            v = UpperCase(v);
            // Any other text, e.g. "YES", is stored as "F" instead of being refused.
            if (v != "T" && v != "F") v = "F";
            break;
        default:
            break;
        }
    }
    return v;
}

void TZRBParams::InsertParam(int nr, int type, const std::string& upperName,
                             const std::string& value, const std::string& description, int category,
                             const std::string& label) {
    Db().ExecSQLParams(kSqlInsertParam,
                       VerdierEtterNavn(kSqlInsertParam, {{"nr", nr},
                                                          {"navn", upperName},
                                                          {"verdi", value},
                                                          {"parametertype", type},
                                                          {"beskrivelse", description},
                                                          {"kategori", category},
                                                          {"ledetekst", label}}));
}

std::string TZRBParams::CatalogueDefault(const TParamKatalogRad& row) {
    switch (row.Standard) {
    case TKatalogStandard::Naa:
        return DateTimeToStr(Now());
    case TKatalogStandard::Programmappe:
        // IncludeBackslash adds the folder's trailing separator before the subfolder is appended.
        return IncludeBackslash(GetSpecialFolder(CSIDL_PROGRAM_FILES)) + "VazuZurur/Settlement/";
    case TKatalogStandard::Fast:
        break;
    }
    return std::string(row.Verdi);
}

// The whole catalogue goes in as one transaction with one look at the names already
// there: on a fresh store that is one disk sync instead of one per row. A row that
// fails its check stops the installation there, and the rows before it stay.
void TZRBParams::InstallDefaultParams() {
    auto transaction = Db().BeginDatabaseTransaction();
    try {
        int version = 0;
        {
            auto ds = Db().OpenQuery(kSqlDatabaseVersion);
            // With no row or a NULL version, version stays 0 and the columns are added.
            if (ds && !ds->IsEmpty() && !ds->Fields(0).IsNull())
                version = ds->Fields(0).AsInteger();
        }
        if (version < kVersionWithCategory) {
            if (dialekt_ == TDialekt::InterBase) {
                Db().ExecSQL(kSqlAddColumns);
            } else {
                Db().ExecSQL(kSqlAddKategori);
                Db().ExecSQL(kSqlAddLedetekst);
            }
        }
        // No read happens here, so Empty() reports false after an installation until the next
        // read.
        empty_ = false;
        std::unordered_set<std::string> existing;
        {
            // Stored names are upper-cased before going into the set, so a catalogue row differing
            // only in case counts as present.
            auto names = Db().OpenQuery(kSqlAllNames);
            for (; names && !names->Eof(); names->Next())
                existing.insert(UpperCase(names->Fields(0).AsString()));
        }
        // One MAX query for the whole run; each inserted row then takes the next number locally.
        int nr = NextParamNr();
        for (const TParamKatalogRad& row : ParameterKatalog()) {
            const std::string name(row.Navn);
            // insert().second is false both for names in the table and for a name met earlier in
            // the catalogue, so a repeated catalogue row is also skipped.
            if (!existing.insert(UpperCase(name)).second) continue;
            const std::string description(row.Beskrivelse), label(row.Ledetekst);
            const std::string value =
                CheckedNewValue(row.Type, name, CatalogueDefault(row), description, label);
            InsertParam(nr++, row.Type, UpperCase(name), value, description, row.Kategori, label);
        }
    } catch (...) {
        // The commit on failure also keeps any columns added above; the error then propagates to
        // the caller.
        transaction->Commit();
        throw;
    }
    transaction->Commit();
}

} // namespace sirko
