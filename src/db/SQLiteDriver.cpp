// The native SQLite driver behind TSQLConnection ("SQLite"). The embedded store keeps
// date-times as ISO text "YYYY-MM-DD HH:MM:SS.SSS" in local time and money in NUMERIC
// columns, so result columns are typed from their declared types and money is read
// exactly (text parsed as stored, REAL to the nearest 1/10000). Session settings come
// from the parameter lines: Database (the file), BusyTimeout (ms), ForeignKeys,
// JournalMode, Synchronous and one "Attach.<Name>=<file>" line per store file attached
// under its logical name.
// With Synchronous=NORMAL (in WAL mode) a commit outside a real transaction is not
// synced: it survives a killed process but may be lost with the machine's power. A
// real transaction (BeginTransaction) is the program's promise, so it is synced on
// commit: the connection is FULL from its BEGIN to its end (SQLite refuses to change
// the level inside a transaction).
// A file that is not an SQLite database is refused at open, not on the first query.
#include "DriverResult.h"
#include "SQLConnection.h"

#include "core/Currency.h"
#include "core/DateTime.h"
#include "core/Text.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace sirko {

namespace {

[[noreturn]] void Fail(sqlite3* db, const std::string& context = {}) {
    std::string message = db ? sqlite3_errmsg(db) : "tomt for minne";
    if (!context.empty()) message += ": " + context;
    throw ESQLDriverError(message);
}

bool IsIdentifier(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

bool IsTrue(const std::string& value) {
    return SameText(value, "True") || value == "1" || SameText(value, "ON");
}

// Declared type -> field type; size from "(n)" for text. An empty declaration
// (expressions, untyped columns) is decided by the column's values (DriverResult.h).
TFieldType FieldTypeOfDeclared(const std::string& declared, int& size) {
    const std::string t = UpperCase(declared);
    size = 0;
    auto has = [&](const char* part) { return t.find(part) != std::string::npos; };
    if (t.empty()) return TFieldType::ftUnknown;
    if (has("BIGINT") || has("INT64") || has("LARGEINT")) return TFieldType::ftLargeint;
    if (has("SMALLINT") || has("TINYINT")) return TFieldType::ftSmallint;
    if (has("INT")) return TFieldType::ftInteger;
    if (has("BOOL")) return TFieldType::ftBoolean;
    if (has("NUMERIC") || has("DECIMAL") || has("MONEY")) return TFieldType::ftCurrency;
    if (has("REAL") || has("FLOA") || has("DOUB")) return TFieldType::ftFloat;
    if (has("DATE") || has("TIME")) return TFieldType::ftDateTime;
    if (has("CHAR") || has("TEXT") || has("CLOB")) {
        const size_t open = t.find('(');
        if (open != std::string::npos) size = std::atoi(t.c_str() + open + 1);
        if (size <= 0) size = has("CHAR") && !has("VARCHAR") && open == std::string::npos ? 1 : 255;
        return TFieldType::ftString;
    }
    if (has("BLOB") || has("BINARY")) return TFieldType::ftBlob;
    return TFieldType::ftUnknown;
}

std::string ValueText(sqlite3_value* value) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return std::string(text ? text : "", static_cast<size_t>(sqlite3_value_bytes(value)));
}

class TSQLiteStatement final : public TSQLStatement {
public:
    TSQLiteStatement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    ~TSQLiteStatement() override { sqlite3_finalize(stmt_); }

    int ParamCount() const override { return sqlite3_bind_parameter_count(stmt_); }

    void Bind(int index, const Variant& value, TBindKind kind) override {
        const int pos = index + 1;
        int rc = SQLITE_OK;
        switch (value.Type()) {
        case TVarType::Null:
            rc = sqlite3_bind_null(stmt_, pos);
            break;
        case TVarType::Integer:
            rc = sqlite3_bind_int64(stmt_, pos, value.AsInteger());
            break;
        case TVarType::Float:
            rc = sqlite3_bind_double(stmt_, pos, value.AsFloat());
            break;
        case TVarType::Boolean:
            rc = sqlite3_bind_int(stmt_, pos, value.AsBoolean() ? 1 : 0);
            break;
        case TVarType::Currency: {
            // Whole amounts stay integers so NUMERIC columns compare them exactly.
            const Currency c = value.AsCurrency();
            rc = c.Raw() % Currency::kScale == 0
                     ? sqlite3_bind_int64(stmt_, pos, c.Raw() / Currency::kScale)
                     : sqlite3_bind_double(stmt_, pos, c.ToDouble());
            break;
        }
        case TVarType::DateTime: {
            const std::string iso = DateTimeToIso(value.AsDateTime());
            rc = sqlite3_bind_text(stmt_, pos, iso.data(), static_cast<int>(iso.size()),
                                   SQLITE_TRANSIENT);
            break;
        }
        case TVarType::Text:
        case TVarType::Bytes: {
            const std::string& data = value.AsBytes();
            if (kind == TBindKind::Blob || value.Type() == TVarType::Bytes)
                rc = sqlite3_bind_blob64(stmt_, pos, data.data(), data.size(), SQLITE_TRANSIENT);
            else
                rc = sqlite3_bind_text64(stmt_, pos, data.data(), data.size(), SQLITE_TRANSIENT,
                                         SQLITE_UTF8);
            break;
        }
        }
        if (rc != SQLITE_OK) Fail(db_);
    }

    void Open(TClientDataSet& target) override {
        driver::TResultWriter writer(target);
        int rc = Step();
        const int columns = sqlite3_column_count(stmt_);
        ReadDeclaredTypes(columns);
        const bool typedByValues =
            std::any_of(declared_.begin(), declared_.end(),
                        [](const TColumn& c) { return c.Type == TFieldType::ftUnknown; });
        if (typedByValues) {
            OpenTypedByValues(rc, columns, writer);
            return;
        }
        for (const TColumn& column : declared_)
            writer.AddField(column.Name, column.Type, column.Size);
        writer.Start();
        for (; rc == SQLITE_ROW; rc = Step()) {
            TCell* row = writer.NewRow();
            for (int c = 0; c < columns; ++c)
                ReadCell(c, writer.Type(c), row[c]);
        }
        writer.Finish();
    }

    void Execute() override {
        while (Step() == SQLITE_ROW) {
        }
    }

    void Reset() override { sqlite3_reset(stmt_); }

private:
    int Step() {
        const int rc = sqlite3_step(stmt_);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            std::string message = sqlite3_errmsg(db_);
            sqlite3_reset(stmt_);
            throw ESQLDriverError(message);
        }
        return rc;
    }

    // Declared types belong to the prepared statement; they are read once (and again
    // when a schema change gave the statement other columns).
    void ReadDeclaredTypes(int columns) {
        if (static_cast<int>(declared_.size()) == columns) return;
        declared_.clear();
        for (int c = 0; c < columns; ++c) {
            const char* declared = sqlite3_column_decltype(stmt_, c);
            TColumn column{sqlite3_column_name(stmt_, c), TFieldType::ftUnknown, 0};
            column.Type = FieldTypeOfDeclared(declared ? declared : "", column.Size);
            declared_.push_back(std::move(column));
        }
    }

    // Undeclared columns are typed from every row, so the rows are read first and
    // written once the types are known.
    void OpenTypedByValues(int rc, int columns, driver::TResultWriter& writer) {
        driver::TBufferedRows rows(columns);
        for (; rc == SQLITE_ROW; rc = Step()) {
            TCell* row = rows.NewRow();
            for (int c = 0; c < columns; ++c) {
                const TFieldType declared = declared_[static_cast<size_t>(c)].Type;
                if (declared != TFieldType::ftUnknown)
                    ReadCell(c, declared, row[c]);
                else
                    rows.Observe(c, ReadUndeclaredCell(c, row[c]));
            }
        }
        std::vector<bool> undeclared;
        for (int c = 0; c < columns; ++c) {
            const TColumn& column = declared_[static_cast<size_t>(c)];
            undeclared.push_back(column.Type == TFieldType::ftUnknown);
            const TFieldType type = undeclared.back() ? rows.Decide(c) : column.Type;
            writer.AddField(column.Name, type,
                            undeclared.back() && type == TFieldType::ftString ? 255 : column.Size);
        }
        writer.Start();
        rows.WriteTo(writer, undeclared);
        writer.Finish();
    }

    driver::TStoredKind ReadUndeclaredCell(int c, TCell& cell) {
        switch (sqlite3_column_type(stmt_, c)) {
        case SQLITE_INTEGER:
            cell.SetInt(sqlite3_column_int64(stmt_, c));
            return driver::TStoredKind::Integer;
        case SQLITE_FLOAT:
            cell.SetFloat(sqlite3_column_double(stmt_, c));
            return driver::TStoredKind::Real;
        case SQLITE_TEXT:
            ReadCell(c, TFieldType::ftString, cell);
            return driver::TStoredKind::Text;
        case SQLITE_BLOB:
            ReadCell(c, TFieldType::ftBlob, cell);
            return driver::TStoredKind::Blob;
        default:
            return driver::TStoredKind::Null;
        }
    }

    const std::string& ColumnName(int c) const { return declared_[static_cast<size_t>(c)].Name; }

    void ReadCell(int c, TFieldType type, TCell& cell) {
        // One column call per cell; the value calls after it skip the statement checks.
        sqlite3_value* stored = sqlite3_column_value(stmt_, c);
        const int storage = sqlite3_value_type(stored);
        if (storage == SQLITE_NULL) return; // cells start NULL
        switch (type) {
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
        case TFieldType::ftLargeint:
        case TFieldType::ftBoolean:
            cell.SetInt(sqlite3_value_int64(stored));
            break;
        case TFieldType::ftFloat:
            cell.SetFloat(sqlite3_value_double(stored));
            break;
        case TFieldType::ftCurrency: {
            if (storage == SQLITE_INTEGER) {
                cell.SetInt(sqlite3_value_int64(stored) * Currency::kScale);
                break;
            }
            // NUMERIC affinity stores amounts with decimals as REAL. Below 1e11 the
            // nearest 1/10000 of the double is the decimal that was stored, the same
            // as parsing SQLite's 15-digit text, without printing it first.
            if (storage == SQLITE_FLOAT) {
                const double v = sqlite3_value_double(stored);
                if (std::fabs(v) < 1e11) {
                    cell.SetInt(Currency::FromDouble(v).Raw());
                    break;
                }
            }
            const std::string text = ValueText(stored);
            auto value = Currency::TryParse(text);
            if (!value && storage == SQLITE_FLOAT) // more than four decimals: round
                value = Currency::FromDouble(sqlite3_value_double(stored));
            if (!value)
                throw EConvertError("'" + text + "' er ikke et gyldig beløp i kolonnen " +
                                    ColumnName(c));
            cell.SetInt(value->Raw());
            break;
        }
        case TFieldType::ftDateTime: {
            if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) {
                cell.SetFloat(sqlite3_value_double(stored));
                break;
            }
            const std::string text = ValueText(stored);
            const auto value = TryIsoToDateTime(text);
            if (!value)
                throw EConvertError("'" + text + "' er ikke en gyldig dato og tid i kolonnen " +
                                    ColumnName(c));
            cell.SetFloat(*value);
            break;
        }
        case TFieldType::ftBlob: {
            const void* data = sqlite3_value_blob(stored);
            const int bytes = sqlite3_value_bytes(stored);
            cell.SetText(
                std::string_view(static_cast<const char*>(data), static_cast<size_t>(bytes)));
            break;
        }
        default: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(stored));
            cell.SetText(std::string_view(text, static_cast<size_t>(sqlite3_value_bytes(stored))));
            break;
        }
        }
    }

    struct TColumn {
        std::string Name;
        TFieldType Type;
        int Size;
    };
    sqlite3* db_;
    sqlite3_stmt* stmt_;
    std::vector<TColumn> declared_;
};

class TSQLiteConnection final : public TSQLDriverConnection {
public:
    explicit TSQLiteConnection(const TConnectionParams& params) {
        const std::string file = params.Value("Database");
        if (file.empty())
            throw ESQLDriverError("Ingen databasefil er oppgitt (parameteren Database)");
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
        if (IsTrue(params.Value("Create"))) flags |= SQLITE_OPEN_CREATE;
        if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            std::string message = db_ ? sqlite3_errmsg(db_) : "tomt for minne";
            sqlite3_close(db_);
            db_ = nullptr;
            throw ESQLDriverError(message + ": " + file);
        }
        try {
            const std::string timeout = params.Value("BusyTimeout");
            sqlite3_busy_timeout(db_, timeout.empty() ? 5000 : std::atoi(timeout.c_str()));
            // Reading the schema refuses a file that is not a database right here.
            Run("PRAGMA schema_version", file);
            if (IsTrue(params.Value("ForeignKeys"))) Run("PRAGMA foreign_keys = ON", file);
            for (const auto& line : params.Lines()) {
                const std::string name = NameOf(line);
                if (!StartsText("Attach.", name)) continue;
                Attach(name.substr(7), ValueOf(line));
            }
            const std::string journal = params.Value("JournalMode");
            if (!journal.empty()) {
                if (!IsIdentifier(journal))
                    throw ESQLDriverError("Ugyldig journalmodus '" + journal + "'");
                Run("PRAGMA journal_mode = " + journal, file);
            }
            synchronous_ = params.Value("Synchronous");
            if (!synchronous_.empty()) {
                if (!IsIdentifier(synchronous_))
                    throw ESQLDriverError("Ugyldig synchronous-nivå '" + synchronous_ + "'");
                Run("PRAGMA synchronous = " + synchronous_, file);
            }
        } catch (...) {
            sqlite3_close_v2(db_);
            db_ = nullptr;
            throw;
        }
    }
    ~TSQLiteConnection() override { sqlite3_close_v2(db_); }

    std::unique_ptr<TSQLStatement> Prepare(const std::string& sql) override {
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()),
                               SQLITE_PREPARE_PERSISTENT, &stmt, &tail) != SQLITE_OK)
            Fail(db_);
        if (!stmt) throw ESQLDriverError("SQL-teksten har ingen setning");
        auto result = std::make_unique<TSQLiteStatement>(db_, stmt);
        // A second statement would be ignored silently; refuse it instead.
        sqlite3_stmt* next = nullptr;
        if (tail && *tail && sqlite3_prepare_v2(db_, tail, -1, &next, nullptr) == SQLITE_OK &&
            next) {
            sqlite3_finalize(next);
            throw ESQLDriverError("Bare én setning kan kjøres per kall");
        }
        return result;
    }

    bool InTransaction() override { return sqlite3_get_autocommit(db_) == 0; }
    // IMMEDIATE takes the write lock at once: a second writer waits on the busy timeout
    // here, before it has done any work, instead of failing halfway through.
    void BeginTransaction() override {
        if (!synchronous_.empty()) Run("PRAGMA synchronous = FULL", "BEGIN");
        try {
            Run("BEGIN IMMEDIATE", "BEGIN");
        } catch (...) {
            RestoreSynchronous();
            throw;
        }
    }
    void CommitTransaction() override {
        Run("COMMIT", "COMMIT");
        RestoreSynchronous();
    }
    // SQLite may already have rolled back by itself (a full disk, an interrupt).
    void RollbackTransaction() override {
        if (InTransaction()) Run("ROLLBACK", "ROLLBACK");
        RestoreSynchronous();
    }
    std::string DbmsName() override { return "SQLite"; }
    bool HasStoredProcedures() override { return false; }
    std::vector<TProcParam> ProcedureParams(const std::string&, const std::string&) override {
        return {};
    }
    int ExecProcedure(const std::string&, const std::string& name, const std::vector<Variant>&,
                      int) override {
        throw ESQLDriverError("SQLite har ingen lagret prosedyre " + name);
    }

private:
    void Run(const std::string& sql, const std::string& file) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::string message = error ? error : sqlite3_errmsg(db_);
            sqlite3_free(error);
            throw ESQLDriverError(message + ": " + file);
        }
    }

    void Attach(const std::string& name, const std::string& file) {
        if (!IsIdentifier(name))
            throw ESQLDriverError("Ugyldig databasenavn '" + name + "' å koble til");
        sqlite3_stmt* stmt = nullptr;
        const std::string sql = "ATTACH DATABASE ?1 AS \"" + name + "\"";
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) Fail(db_);
        sqlite3_bind_text(stmt, 1, file.c_str(), -1, SQLITE_TRANSIENT);
        const int rc = sqlite3_step(stmt);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) Fail(db_, file);
    }

    // Back to the configured level after a transaction. It never raises: a failure
    // leaves the connection at FULL, the safe side, and must not turn a commit into an
    // error.
    void RestoreSynchronous() {
        if (synchronous_.empty()) return;
        sqlite3_exec(db_, ("PRAGMA synchronous = " + synchronous_).c_str(), nullptr, nullptr,
                     nullptr);
    }

    sqlite3* db_ = nullptr;
    std::string synchronous_; // the configured level; empty: SQLite's default
};

} // namespace

std::unique_ptr<TSQLDriverConnection> OpenSQLiteDriver(const TConnectionParams& params) {
    return std::make_unique<TSQLiteConnection>(params);
}

} // namespace sirko
