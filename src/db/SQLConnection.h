// The connection component the data access layer works on: a driver name, a list of
// "name=value" parameter lines and the open driver session. Two drivers stand behind
// it: "SQLite" (native libsqlite3, the embedded store) and "MSSQL" (ODBC through
// unixODBC, FreeTDS in production and the SQLite ODBC driver in tests). Statements
// reach a driver with "?" markers; the ":name" markers the program writes are turned
// into those by ParseSQLParams, bound by position. Prepared statements are cached per
// connection by SQL text, since the job runs the same few statements thousands of
// times and preparing dominates a single-row query.
#pragma once

#include "core/ClientDataSet.h"
#include "core/Exceptions.h"
#include "core/Variant.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace sirko {

// A failure reported by a database driver; the message is the driver's own text.
class ESQLDriverError : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// Connection parameters: lines of "name=value", names compared without regard to case.
class TConnectionParams {
public:
    void Clear() { lines_.clear(); }
    void Add(std::string line) { lines_.push_back(std::move(line)); }
    // The value of the first line with that name; "" when there is none.
    std::string Value(std::string_view name) const;
    bool Has(std::string_view name) const { return IndexOf(name) >= 0; }
    // An empty value removes the line; otherwise replaces it or appends one.
    void SetValue(std::string_view name, const std::string& value);
    int IndexOf(std::string_view name) const;
    const std::vector<std::string>& Lines() const { return lines_; }
    std::string Text() const; // lines joined with "\n"

private:
    std::vector<std::string> lines_;
};

// SQL with its ":name" markers replaced by "?" and the names in order of appearance.
// A colon inside a string literal, a quoted name, a comment, or "::" is left alone.
struct TParsedSQL {
    std::string Sql;
    std::vector<std::string> ParamNames;
};
TParsedSQL ParseSQLParams(std::string_view sql);

// The values of a statement's markers given by name, as the positional list the layers
// bind: each marker gets the value of its name (names compare without regard to case;
// a marker named twice gets the same value twice). A marker without a value, or a value
// whose name no marker has, raises EDatabaseError naming both the statement and the
// name, so that a column added or moved in a statement can never shift amounts into
// the wrong place.
using TNavngittVerdi = std::pair<std::string_view, Variant>;
std::vector<Variant> VerdierEtterNavn(std::string_view sql,
                                      std::initializer_list<TNavngittVerdi> verdier);

// How a value is bound beyond its own type.
enum class TBindKind { Default, Memo, Blob };

// One prepared statement of a driver session. Parameters count from 0.
class TSQLStatement {
public:
    virtual ~TSQLStatement() = default;
    virtual int ParamCount() const = 0;
    // A null Variant binds SQL NULL; a date-time binds a timestamp with its time of day.
    virtual void Bind(int index, const Variant& value, TBindKind kind = TBindKind::Default) = 0;
    // Runs the statement and fetches every row into target, which is closed, given the
    // result's fields, opened and positioned on the first row.
    virtual void Open(TClientDataSet& target) = 0;
    // Runs the statement, discarding any rows.
    virtual void Execute() = 0;
    // Ready for the next run: open cursor closed and locks released. Every run binds
    // every parameter again, so bound values are simply replaced.
    virtual void Reset() = 0;
};

// A procedure parameter as the server describes it.
struct TProcParam {
    std::string Name;
    bool IsReturnValue = false;
};

// An open session of a driver.
class TSQLDriverConnection {
public:
    virtual ~TSQLDriverConnection() = default;
    virtual std::unique_ptr<TSQLStatement> Prepare(const std::string& sql) = 0;
    // An open transaction on the session (begun by a statement, not by the layer).
    virtual bool InTransaction() = 0;
    // A real transaction: the statements until CommitTransaction or RollbackTransaction
    // become permanent together or not at all.
    virtual void BeginTransaction() = 0;
    virtual void CommitTransaction() = 0;
    virtual void RollbackTransaction() = 0;
    // The product behind the session: "SQLite", "Microsoft SQL Server", ...
    virtual std::string DbmsName() = 0;
    // Stored procedures of the server; the embedded store keeps its own (PROSEDYRE).
    virtual bool HasStoredProcedures() = 0;
    virtual std::vector<TProcParam> ProcedureParams(const std::string& schema,
                                                    const std::string& name) = 0;
    // Runs a procedure with values bound from parameter position firstIndex on and
    // answers parameter 0 (the return value) as an integer, 0 when there is none.
    virtual int ExecProcedure(const std::string& schema, const std::string& name,
                              const std::vector<Variant>& values, int firstIndex) = 0;
};

// Opens a driver session from the connection's parameters. Drivers: "SQLite", "MSSQL".
std::unique_ptr<TSQLDriverConnection> OpenSQLiteDriver(const TConnectionParams& params);
std::unique_ptr<TSQLDriverConnection> OpenOdbcDriver(const TConnectionParams& params);

class TSQLConnection {
public:
    explicit TSQLConnection(std::string name = "");
    ~TSQLConnection();
    TSQLConnection(const TSQLConnection&) = delete;
    TSQLConnection& operator=(const TSQLConnection&) = delete;

    std::string Name;
    std::string DriverName; // "SQLite" or "MSSQL"
    // Kept so a private copy of a connection carries everything the original had.
    std::string LibraryName, GetDriverFunc, VendorLib;
    bool LoginPrompt = false;
    TConnectionParams Params;
    // Runs after every successful open.
    std::function<void(TSQLConnection&)> AfterConnect;

    // Opens the driver session; raises the driver's error. Opening an open connection
    // does nothing.
    void Open();
    void Close();
    bool Connected() const { return static_cast<bool>(driver_); }
    void SetConnected(bool connected) { connected ? Open() : Close(); }

    // The open session; raises EDatabaseError when the connection is closed.
    TSQLDriverConnection& Driver();
    // A prepared statement for sql (":name" markers), ready to bind, with its
    // marker names; kept for the next call with the same text. The cache holds the
    // most recent kCacheSize texts, since translated SQL may carry literals that change.
    struct TPrepared {
        TSQLStatement* Statement = nullptr;
        const std::vector<std::string>* ParamNames = nullptr;
    };
    TPrepared PrepareCached(const std::string& sql);
    static constexpr size_t kCacheSize = 128;
    bool InTransaction() { return Connected() && driver_->InTransaction(); }

    // A real transaction on the session, apart from the layer's trace marks. One at a
    // time: beginning a second while one is open raises EDatabaseError. Closing the
    // connection ends an open one without committing it.
    void BeginTransaction();
    void CommitTransaction();
    void RollbackTransaction();
    bool TransactionOpen() const { return transactionOpen_; }

private:
    std::unique_ptr<TSQLDriverConnection> driver_;
    struct TCacheEntry {
        std::vector<std::string> ParamNames;
        std::unique_ptr<TSQLStatement> Statement;
        uint64_t LastUse = 0;
    };
    std::unordered_map<std::string, TCacheEntry> cache_;
    uint64_t useCounter_ = 0;
    bool transactionOpen_ = false;
};

} // namespace sirko
