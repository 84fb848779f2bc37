// The one concrete data access layer. It runs the contract of BaseDataAccessLayer.h
// on TSQLConnection and keeps the process-wide registry that maps a logical database
// name to its one shared connection (filled by the connections module at start-up).
// Statements pass through the dialect helper's TranslateSQL, then their ":name"
// markers are bound by position. Results are copied whole into a TClientDataSet that
// belongs to the caller and outlives the layer.
//
// Transactions are trace marks only: every statement is committed as it runs, and the
// marks go to an in-memory trace that dies with the layer. Stored procedures run on
// the server when the session has them (SQL Server); on the embedded store they live
// in the table PROSEDYRE (NAVN, SQLTEKST) and their body runs here.
#pragma once

#include "BaseDataAccessLayer.h"
#include "SQLConnection.h"

#include <memory>
#include <string>
#include <vector>

namespace sirko {

class TdbXDataAccessLayer : public TDataAccessLayer {
public:
    // A layer on the shared connection registered under connectionName (reopened
    // when closed); raises EListError when no connection has that name.
    explicit TdbXDataAccessLayer(const std::string& connectionName);
    // A layer on a private copy of that connection, named after the current thread.
    static std::unique_ptr<TdbXDataAccessLayer>
    CreateOwnConnection(const std::string& connectionName);
    ~TdbXDataAccessLayer() override;

    static void RegisterConnection(const std::string& name, TSQLConnection* connection);
    static void UnregisterConnection(TSQLConnection* connection);
    static TSQLConnection* ConnectionByName(const std::string& name);
    // The factory to put in DataAccessLayerClass.
    static TDataAccessLayerClass Factory();

    bool InTransaction() override;
    TDataAccessLayerClass LayerClass() const override { return Factory(); }
    std::unique_ptr<TClientDataSet> OpenQuery(const std::string& sql) override;
    std::unique_ptr<TClientDataSet> OpenQueryParams(const std::string& sql,
                                                    const TParams& params) override;
    void ExecSQL(const std::string& sql) override;
    void ExecSQLParams(const std::string& sql, const TParams& params) override;
    void ExecSQLMemo(const std::string& sql, const TParams& params,
                     const std::vector<int>& memoPositions) override;
    int ExecProc(const std::string& procName, const TParams& params) override;
    void MarkUnitStart() override;
    void MarkUnitCommit() override;
    void MarkUnitRollback() override;
    std::unique_ptr<TDatabaseTransaction> BeginDatabaseTransaction() override;
    std::unique_ptr<TDbSqlCommand> CreateCommand(const std::string& sql) override;
    void CloseConnection() override;
    std::unique_ptr<TClientDataSet> CreateDataSet() override;

    TSQLConnection& Connection() const { return *connection_; }
    int TransactionId();
    const std::vector<std::string>& Trace() const { return trace_; }
    const std::string& LayerId() const { return layerId_; }
    bool OwnsConnection() const { return static_cast<bool>(ownConnection_); }

    // Runs sql (program dialect, ":name" markers) with values bound by position; the
    // memo flags mark positions bound as long text. Used by the command class too.
    void RunQuery(const std::string& sql, const std::vector<Variant>& values,
                  const std::vector<TBindKind>& kinds, TClientDataSet& target);
    void RunStatement(const std::string& sql, const std::vector<Variant>& values,
                      const std::vector<TBindKind>& kinds);
    // The ":name" markers of sql once rewritten for the dialect, in order.
    std::vector<std::string> ParamNamesOf(const std::string& sql) const;

private:
    struct TOwnConnectionTag {};
    TdbXDataAccessLayer(const std::string& connectionName, TOwnConnectionTag);
    void AddTraceMark(const char* word);

    TSQLConnection* connection_ = nullptr;
    std::unique_ptr<TSQLConnection> ownConnection_;
    int transactionId_ = 0;
    std::vector<std::string> trace_;
    std::string layerId_;
};

// The command of TdbXDataAccessLayer: its SQL, the values bound so far and the
// dataset of its last Open.
class TDbSqlCommanddbX : public TDbSqlCommand {
public:
    TDbSqlCommanddbX(TdbXDataAccessLayer& layer, const std::string& sql);
    ~TDbSqlCommanddbX() override;

    void SetParamAsBoolean(bool value, int position) override;
    void SetParamAsCurrency(int position, Currency value) override;
    void SetParamAsDate(int position, TDateTime value) override;
    void SetParamAsDateTime(int position, TDateTime value) override;
    void SetParamAsFloat(int position, double value) override;
    void SetParamAsInteger(int value, int position) override;
    void SetParamAsSmallInt(int value, int position) override;
    void SetParamAsString(const std::string& value, int position) override;
    void SetParamAsVariant(const Variant& value, int position) override;
    void SetParamAsBlob(const std::string& bytes, int position) override;
    void SetParamAsMemo(const std::string& value, int position) override;
    void SetParamNull(bool isNull, int position) override;
    void ClearParam(int position) override;

    bool FieldAsBoolean(int position) override;
    Currency FieldAsCurrency(int position) override;
    TDateTime FieldAsDate(int position) override;
    TDateTime FieldAsDateTime(int position) override;
    double FieldAsFloat(int position) override;
    int FieldAsInteger(int position) override;
    int16_t FieldAsSmallInt(int position) override;
    std::string FieldAsString(int position) override;
    Variant FieldAsVariant(int position) override;

    TClientDataSet& DataSet() override { return *dataSet_; }
    std::string GetSQL() const override { return sql_; }
    void SetSQL(const std::string& sql) override;
    bool Eof() override;
    int ParamIndex(const std::string& name) override;
    int FieldIndex(const std::string& name) override;
    void Open() override;
    void Execute() override;

    // Gives the dataset to the caller; the command then no longer owns it.
    std::unique_ptr<TClientDataSet> ReleaseDataSet();

private:
    struct TParam {
        Variant Value;
        TBindKind Kind = TBindKind::Default;
        bool Bound = false;
    };
    TParam& Param(int position);
    const TField& Field(int position);
    void CheckAllBound() const;
    // The bound values and their kinds in position order; raises when one is unbound.
    void CollectBoundValues(std::vector<Variant>& values, std::vector<TBindKind>& kinds) const;

    TdbXDataAccessLayer& dbxLayer_;
    std::string sql_;
    std::vector<std::string> paramNames_;
    std::vector<TParam> params_;
    std::unique_ptr<TClientDataSet> dataSet_;
};

} // namespace sirko
