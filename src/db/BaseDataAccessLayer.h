// The data access contract every statement of the program goes through. Callers hand
// a layer SQL text with ":name" markers and a positional parameter list and get back
// either a fully fetched, open dataset that they own, or nothing. A layer is bound to
// one logical database by name; the concrete class is chosen once at start-up through
// DataAccessLayerClass so that no module names it. The base answers the operations
// the contract gives it (false, do-nothing, no dataset) and raises EAbstractError for
// the ones a concrete layer must supply, so a test layer that records SQL needs to
// override only what it uses.
#pragma once

#include "core/ClientDataSet.h"
#include "core/Currency.h"
#include "core/DateTime.h"
#include "core/Exceptions.h"
#include "core/Variant.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sirko {

// The six logical databases and their ini files, index for index.
inline constexpr std::array<const char*, 6> DatabaseNames = {
    "Sirko", "SirkoStoreVaresalg", "ZRBTransactions", "Faktura", "Rapporter", "Etikett"};
inline constexpr std::array<const char*, 6> DatabaseIniFiles = {
    "Sirko.ini",   "Varesalg.ini",  "ZRBTransactions.ini",
    "Faktura.ini", "Rapporter.ini", "RSPosters.ini"};

class TDataAccessLayer;
class TDbSqlCommand;

// Makes a layer on the connection registered under the given name.
using TDataAccessLayerClass =
    std::function<std::unique_ptr<TDataAccessLayer>(const std::string& connectionName)>;

// Set once at start-up, before any module makes a layer.
extern TDataAccessLayerClass DataAccessLayerClass;

// Makes a layer through DataAccessLayerClass; raises Exception when it was never set.
std::unique_ptr<TDataAccessLayer> CreateDataAccessLayer(const std::string& connectionName);

// A real database transaction on a layer's connection, apart from the trace marks of
// MarkUnitStart/MarkUnitCommit/MarkUnitRollback; every layer on the same database name
// takes part.
// Commit() makes its statements permanent; leaving the scope without Commit() (a
// failure, an exception) rolls them back, so nothing half done stays behind.
class TDatabaseTransaction {
public:
    virtual ~TDatabaseTransaction() = default;
    virtual void Commit() = 0;
};

class TDataAccessLayer {
public:
    explicit TDataAccessLayer(std::string connectionName);
    virtual ~TDataAccessLayer();
    TDataAccessLayer(const TDataAccessLayer&) = delete;
    TDataAccessLayer& operator=(const TDataAccessLayer&) = delete;

    const std::string& ConnectionName() const { return connectionName_; }

    // True while the connection has a transaction opened elsewhere; the base says false.
    virtual bool InTransaction();
    // A factory for further layers of the same class.
    virtual TDataAccessLayerClass LayerClass() const;

    virtual std::unique_ptr<TClientDataSet> OpenQuery(const std::string& sql);
    // The base returns no dataset.
    virtual std::unique_ptr<TClientDataSet> OpenQueryParams(const std::string& sql,
                                                            const TParams& params);
    virtual void ExecSQL(const std::string& sql);
    virtual void ExecSQLParams(const std::string& sql, const TParams& params);
    // As ExecSQLParams, but the elements at memoPositions are bound as long text.
    virtual void ExecSQLMemo(const std::string& sql, const TParams& params,
                             const std::vector<int>& memoPositions);
    // The procedure's first parameter (or, on the embedded store, the first column of
    // its last result row) as an integer; 0 when there is none.
    virtual int ExecProc(const std::string& procName, const TParams& params);

    // Marks of a unit of work in the trace; they open, commit and roll back nothing.
    virtual void MarkUnitStart();
    virtual void MarkUnitCommit();
    virtual void MarkUnitRollback();
    // Begins a real transaction (see TDatabaseTransaction); one at a time per connection.
    virtual std::unique_ptr<TDatabaseTransaction> BeginDatabaseTransaction();

    virtual std::unique_ptr<TDbSqlCommand> CreateCommand(const std::string& sql);
    virtual void CloseConnection();
    // An empty dataset of the kind OpenQueryParams returns.
    virtual std::unique_ptr<TClientDataSet> CreateDataSet();

private:
    std::string connectionName_;
};

class TDbSqlCommand;

// Back references of a command, kept for callers that address parameters and fields
// through an accessor object rather than the command itself.
class TDbSqlCommandParam {
public:
    explicit TDbSqlCommandParam(TDbSqlCommand& command) : command_(command) {}
    TDbSqlCommand& Command() const { return command_; }
    void Set(int position, const Variant& value);

private:
    TDbSqlCommand& command_;
};

class TDbSqlCommandField {
public:
    explicit TDbSqlCommandField(TDbSqlCommand& command) : command_(command) {}
    TDbSqlCommand& Command() const { return command_; }
    Variant Get(int position) const;

private:
    TDbSqlCommand& command_;
};

// A reusable prepared command with typed parameter and field accessors; positions
// count from 0. Booleans the program stores are one character, "T" or "F". The
// argument order of each setter (value first or position first) is the contract's.
class TDbSqlCommand {
public:
    explicit TDbSqlCommand(TDataAccessLayer& layer);
    virtual ~TDbSqlCommand();
    TDbSqlCommand(const TDbSqlCommand&) = delete;
    TDbSqlCommand& operator=(const TDbSqlCommand&) = delete;

    TDbSqlCommandParam& Params() { return params_; }
    TDbSqlCommandField& Fields() { return fields_; }
    bool OwnsDataSet() const { return ownsDataSet_; }
    void SetOwnsDataSet(bool owns) { ownsDataSet_ = owns; }
    TDataAccessLayer& Layer() const { return layer_; }

    virtual void SetParamAsBoolean(bool value, int position) = 0;
    virtual void SetParamAsCurrency(int position, Currency value) = 0;
    virtual void SetParamAsDate(int position, TDateTime value) = 0; // midnight
    virtual void SetParamAsDateTime(int position, TDateTime value) = 0;
    virtual void SetParamAsFloat(int position, double value) = 0;
    virtual void SetParamAsInteger(int value, int position) = 0;
    virtual void SetParamAsSmallInt(int value, int position) = 0; // taken as 16-bit
    virtual void SetParamAsString(const std::string& value, int position) = 0;
    virtual void SetParamAsVariant(const Variant& value, int position) = 0;
    virtual void SetParamAsBlob(const std::string& bytes, int position) = 0;
    virtual void SetParamAsMemo(const std::string& value, int position) = 0;
    virtual void SetParamNull(bool isNull, int position) = 0;
    virtual void ClearParam(int position) = 0;

    virtual bool FieldAsBoolean(int position) = 0; // field text equals "T"
    virtual Currency FieldAsCurrency(int position) = 0;
    virtual TDateTime FieldAsDate(int position) = 0; // whole days
    virtual TDateTime FieldAsDateTime(int position) = 0;
    virtual double FieldAsFloat(int position) = 0;
    virtual int FieldAsInteger(int position) = 0;
    virtual int16_t FieldAsSmallInt(int position) = 0;
    virtual std::string FieldAsString(int position) = 0;
    virtual Variant FieldAsVariant(int position) = 0;

    virtual TClientDataSet& DataSet() = 0;
    virtual std::string GetSQL() const = 0;
    virtual void SetSQL(const std::string& sql) = 0;
    virtual bool Eof() = 0;
    virtual int ParamIndex(const std::string& name) = 0; // -1 when missing
    virtual int FieldIndex(const std::string& name) = 0; // -1 when missing

    virtual void Open() = 0;
    virtual void Execute() = 0;

private:
    TDbSqlCommandParam params_;
    TDbSqlCommandField fields_;
    bool ownsDataSet_ = true;
    TDataAccessLayer& layer_;
};

} // namespace sirko
