// Schema functions: the questions database upgrades ask (does this table, column,
// index, trigger, procedure or view exist?) and the few changes they make, behind
// one class per catalogue. The SQL Server and InterBase texts are the ones the
// store's other programs run, kept word for word so the server sees the same
// statements; InterBase itself cannot be reached on this platform, so its class is
// only exercised against a recording layer. The embedded store answers from
// sqlite_master, pragma_table_info and its PROSEDYRE table.
//
// DBFunksjonerClass holds the class to use; the connections module sets it with the
// dialect at start-up. An object lives for one upgrade task and owns its layer.
#pragma once

#include "db/BaseDataAccessLayer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sirko {

class TBaseDBFunksjoner {
public:
    // Makes Layer through DataAccessLayerClass on the given database name.
    explicit TBaseDBFunksjoner(const std::string& databaseName);
    virtual ~TBaseDBFunksjoner();
    TBaseDBFunksjoner(const TBaseDBFunksjoner&) = delete;
    TBaseDBFunksjoner& operator=(const TBaseDBFunksjoner&) = delete;

    // Called with every statement just before it runs.
    std::function<void(const std::string& sql)> OnSQLTrace;
    TDataAccessLayer& Layer() { return *layer_; }

    // True when the field exists and some row holds the value (compared as text).
    virtual bool RecordExists(const std::string& table, const std::string& field,
                              const std::string& value);
    virtual bool TableExists(const std::string& table);
    virtual bool TriggerExists(const std::string& trigger);
    virtual bool FieldExists(const std::string& table, const std::string& field);
    virtual bool IndexExists(const std::string& table, const std::string& index);
    // Adds the column when it is missing and answers true; a failing ALTER raises.
    virtual bool AddField(const std::string& table, const std::string& field,
                          const std::string& columnType);
    virtual bool ProcedureExists(const std::string& procedure);
    virtual bool ViewExists(const std::string& view);
    virtual void GetIndicesForTable(const std::string& table, std::vector<std::string>& list);
    virtual void MoveFieldToNewField(const std::string& table, const std::string& oldField,
                                     const std::string& newField, const std::string& newType,
                                     bool newFieldNullable);
    virtual void DropConstraint(const std::string& table, const std::string& constraint);
    // Drops every foreign key that references the table.
    virtual void DropForeignKeysTo(const std::string& table);
    virtual void CreatePrimaryKey(const std::string& table, const std::string& constraint,
                                  const std::vector<std::string>& fields);
    virtual void CreateForeignKey(const std::string& table, const std::string& constraint,
                                  const std::vector<std::string>& fields,
                                  const std::string& referencedTable,
                                  const std::vector<std::string>& referencedFields);

protected:
    std::unique_ptr<TClientDataSet> Open(const std::string& sql, const TParams& params = {});
    void Exec(const std::string& sql, const TParams& params = {});

private:
    std::unique_ptr<TDataAccessLayer> layer_;
};

// InterBase system tables (SQL dialect 1: double quotes delimit text literals).
class TIBDBFunksjoner : public TBaseDBFunksjoner {
public:
    using TBaseDBFunksjoner::TBaseDBFunksjoner;
    bool TableExists(const std::string& table) override;
    bool TriggerExists(const std::string& trigger) override;
    bool FieldExists(const std::string& table, const std::string& field) override;
    bool IndexExists(const std::string& table, const std::string& index) override;
    bool ProcedureExists(const std::string& procedure) override;
    bool ViewExists(const std::string& view) override;
    void GetIndicesForTable(const std::string& table, std::vector<std::string>& list) override;
    void MoveFieldToNewField(const std::string& table, const std::string& oldField,
                             const std::string& newField, const std::string& newType,
                             bool newFieldNullable) override;
    void DropConstraint(const std::string& table, const std::string& constraint) override;
    void CreatePrimaryKey(const std::string& table, const std::string& constraint,
                          const std::vector<std::string>& fields) override;
    void CreateForeignKey(const std::string& table, const std::string& constraint,
                          const std::vector<std::string>& fields,
                          const std::string& referencedTable,
                          const std::vector<std::string>& referencedFields) override;
};

// SQL Server catalogue views; names are passed as given (the server's collation
// decides case).
class TMSSQLDBFunksjoner : public TBaseDBFunksjoner {
public:
    using TBaseDBFunksjoner::TBaseDBFunksjoner;
    bool TableExists(const std::string& table) override;
    bool TriggerExists(const std::string& trigger) override;
    bool FieldExists(const std::string& table, const std::string& field) override;
    bool IndexExists(const std::string& table, const std::string& index) override;
    bool ProcedureExists(const std::string& procedure) override;
    bool ViewExists(const std::string& view) override;
    void GetIndicesForTable(const std::string& table, std::vector<std::string>& list) override;
    void MoveFieldToNewField(const std::string& table, const std::string& oldField,
                             const std::string& newField, const std::string& newType,
                             bool newFieldNullable) override;
    void DropConstraint(const std::string& table, const std::string& constraint) override;
    void DropForeignKeysTo(const std::string& table) override;
    void CreatePrimaryKey(const std::string& table, const std::string& constraint,
                          const std::vector<std::string>& fields) override;
    void CreateForeignKey(const std::string& table, const std::string& constraint,
                          const std::vector<std::string>& fields,
                          const std::string& referencedTable,
                          const std::vector<std::string>& referencedFields) override;
};

// The embedded store. Names compare without regard to case, as SQLite does. SQLite
// cannot add or drop constraints on an existing table: a primary key is kept as a
// unique index of that name (DropConstraint drops it), and the foreign key
// operations raise "... er ikke implementert".
class TSQLiteDBFunksjoner : public TBaseDBFunksjoner {
public:
    using TBaseDBFunksjoner::TBaseDBFunksjoner;
    bool TableExists(const std::string& table) override;
    bool TriggerExists(const std::string& trigger) override;
    bool FieldExists(const std::string& table, const std::string& field) override;
    bool IndexExists(const std::string& table, const std::string& index) override;
    bool ProcedureExists(const std::string& procedure) override;
    bool ViewExists(const std::string& view) override;
    void GetIndicesForTable(const std::string& table, std::vector<std::string>& list) override;
    // The new column is added without NOT NULL even when asked: SQLite can add a
    // NOT NULL column only with a default, and the values are copied in afterwards.
    void MoveFieldToNewField(const std::string& table, const std::string& oldField,
                             const std::string& newField, const std::string& newType,
                             bool newFieldNullable) override;
    void DropConstraint(const std::string& table, const std::string& constraint) override;
    void DropForeignKeysTo(const std::string& table) override;
    void CreatePrimaryKey(const std::string& table, const std::string& constraint,
                          const std::vector<std::string>& fields) override;
    void CreateForeignKey(const std::string& table, const std::string& constraint,
                          const std::vector<std::string>& fields,
                          const std::string& referencedTable,
                          const std::vector<std::string>& referencedFields) override;
};

// Makes a schema-functions object for a database name.
using TDBFunksjonerClass =
    std::function<std::unique_ptr<TBaseDBFunksjoner>(const std::string& databaseName)>;

template <class T> TDBFunksjonerClass DBFunksjonerClassOf() {
    return [](const std::string& databaseName) -> std::unique_ptr<TBaseDBFunksjoner> {
        return std::make_unique<T>(databaseName);
    };
}

// TIBDBFunksjoner until the connections module sets the dialect's class.
extern TDBFunksjonerClass DBFunksjonerClass;

} // namespace sirko
