// The process-wide dialect helper. Every statement of the program is written in one
// common dialect (InterBase habits: "||" for concatenation, "as date)" casts, a
// {$NOLOCK$} marker where a dirty read is fine) and passes through
// DBHlpr()->TranslateSQL before it runs; the helper also answers the questions whose
// answer depends on the database product (date formats, where stored-procedure
// parameters start, the ODBC data source behind an ini file).
//
// Two dialects exist on this platform: SQL Server (TMSSQLHelper, reached through
// ODBC) and the embedded SQLite store (TSQLiteHelper, the default when no main ini
// file names a driver). The connections module picks one at start-up with
// SelectMSSQL or SelectSQLite before anything asks DBHlpr() for an answer; the helper
// class cannot change afterwards. InterBase is not available here.
#pragma once

#include "core/Exceptions.h"
#include "core/Variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace sirko {

class EInvalidHelperClassInit : public Exception {
public:
    using Exception::Exception;
};

// What StartTransaction hands out and Commit/Rollback take back. With the
// transaction switch off (always, in this program) it is all zero.
struct TTransactionDesc {
    uint32_t TransactionID = 0;
    uint32_t GlobalID = 0;
    int32_t IsolationLevel = 0;
    int32_t CustomIsolation = 0;
    bool operator==(const TTransactionDesc&) const = default;
};

class TDBHelper {
public:
    TDBHelper();
    virtual ~TDBHelper() = default;
    TDBHelper(const TDBHelper&) = delete;
    TDBHelper& operator=(const TDBHelper&) = delete;

    virtual std::string ODBCDriverName() const = 0;
    virtual bool IsMSSQL() const = 0;
    virtual std::string CurrentTimeSQL() const = 0;
    virtual std::string DateFormat() const = 0;
    virtual std::string DateTimeFormat() const = 0;
    virtual int FirstProcParamIndex() const = 0;
    // The common dialect rewritten for the product; the base returns it unchanged.
    virtual std::string TranslateSQL(const std::string& sql) const;
    virtual TTransactionDesc StartTransaction(int databaseIndex);
    virtual bool InTransaction(int databaseIndex) const;
    virtual void Commit(int databaseIndex, const TTransactionDesc& desc);
    virtual void Rollback(int databaseIndex, const TTransactionDesc& desc);
    virtual void Commit(int databaseIndex);
    virtual void Rollback(int databaseIndex);
    // Kept for the shape of the class; nothing calls it.
    virtual void Reserved(const Variant& value) = 0;
    // The embedded store. Code that would otherwise speak InterBase when IsMSSQL is
    // false asks this first.
    virtual bool IsSQLite() const { return false; }

    // ReadDSNValue of "Server" / "DataBase"; a failing lookup gives "" and a warning in
    // the diagnostic log, since the connection can still open without them.
    std::string ServerFromDSN(int databaseIndex) const;
    std::string DatabaseFromDSN(int databaseIndex) const;
    // Reads value `valueName` of the ODBC data source that the "ODBC DSN" line of the
    // database's ini file names, from unixODBC's odbc.ini (ODBCINI/ODBCSYSINI honoured).
    // Virtual so a test helper can make the lookup fail.
    virtual std::string ReadDSNValue(int databaseIndex, const std::string& valueName) const;
    std::string DatabasePassword(int databaseIndex) const;

    // Logger name: the class name of the helper ("TMSSQLHelper", "TSQLiteHelper").
    virtual std::string ClassName() const = 0;

    bool TransactionSwitch = false; // nothing in this program turns it on

protected:
    void Log(const std::string& message) const;

private:
    std::string DSNValueOrEmpty(int databaseIndex, const std::string& valueName) const;
};

class TMSSQLHelper : public TDBHelper {
public:
    std::string ODBCDriverName() const override { return "SQL Native Client"; }
    bool IsMSSQL() const override { return true; }
    std::string CurrentTimeSQL() const override { return " GetDate() "; }
    std::string DateFormat() const override { return "yyyy-mm-dd"; }
    std::string DateTimeFormat() const override { return "yyyy-mm-dd hh:MM:ss"; }
    int FirstProcParamIndex() const override { return 1; }
    // "||" -> "+", "as date)" -> "as datetime)", "{$NOLOCK$}" -> "WITH(NOLOCK)", in
    // that order, everywhere (string literals included).
    std::string TranslateSQL(const std::string& sql) const override;
    void Reserved(const Variant&) override {}
    std::string ClassName() const override { return "TMSSQLHelper"; }
};

// The embedded store: the program's own statements run unchanged through it.
// Date-times are ISO text "YYYY-MM-DD HH:MM:SS.SSS" in local time.
class TSQLiteHelper : public TDBHelper {
public:
    std::string ODBCDriverName() const override { return "SQLite3"; }
    bool IsMSSQL() const override { return false; }
    bool IsSQLite() const override { return true; }
    std::string CurrentTimeSQL() const override;
    std::string DateFormat() const override { return "yyyy-mm-dd"; }
    std::string DateTimeFormat() const override { return "yyyy-mm-dd hh:MM:ss"; }
    // Procedure bodies of PROSEDYRE take their parameters from position 0.
    int FirstProcParamIndex() const override { return 0; }
    // CURRENT_TIMESTAMP and GetDate() become local ISO text; casts to date/datetime
    // become ISO text of the day or instant; DATEADD(hour|day|minute, n, x) becomes
    // the ISO text of x moved by n; {$NOLOCK$} is dropped; Name.dbo.TABLE becomes
    // Name.TABLE. "||" stays (SQLite concatenates with it). String literals are left
    // alone.
    std::string TranslateSQL(const std::string& sql) const override;
    void Reserved(const Variant&) override {}
    std::string ClassName() const override { return "TSQLiteHelper"; }
};

// A helper class as a value: how to make one and how to tell an instance of it.
struct THelperClass {
    std::string Name;
    std::function<std::unique_ptr<TDBHelper>()> Create;
    std::function<bool(const TDBHelper&)> IsInstance; // of it or of a class derived from it
};

template <class T> THelperClass HelperClassOf(const std::string& name) {
    return {name, [] { return std::make_unique<T>(); },
            [](const TDBHelper& h) { return dynamic_cast<const T*>(&h) != nullptr; }};
}

// The helper; created from the helper class on the first call.
TDBHelper* DBHlpr();
// Allowed while no helper exists, or when the existing helper already is of that
// class; otherwise EInvalidHelperClassInit.
void SetHelperClassType(const THelperClass& helperClass);
// The start-up choices of the dialect. Both answer true.
bool SelectMSSQL();
bool SelectSQLite();
bool UseMSSQL();
// The descriptor of the latest StartTransaction.
TTransactionDesc LastTransactionDesc();
// Frees the helper and returns to the start state (class TMSSQLHelper, UseMSSQL
// false). Program end and tests that switch dialects.
void FreeDBHlpr();

// How the helper reaches the connection component of a database index (0 to 4) for
// its transaction operations. The connections module installs its ConnectionByIndex;
// without it (or for an index without a component) InTransaction answers false.
class TSQLConnection;
using TConnectionResolver = std::function<TSQLConnection*(int databaseIndex)>;
void SetConnectionResolver(TConnectionResolver resolver);

} // namespace sirko
