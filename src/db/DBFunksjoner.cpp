// Schema functions per catalogue. Table, field and constraint names come from the
// upgrade steps' own constants, never from outside, which is why the catalogue
// statements of the older dialects may carry them in the text; values (RecordExists)
// are always bound.
#include "db/DBFunksjoner.h"

#include "core/Text.h"

namespace sirko {

TDBFunksjonerClass DBFunksjonerClass = DBFunksjonerClassOf<TIBDBFunksjoner>();

namespace {

// Separator only between items: {"ID", "LAGER"} gives "ID, LAGER"; an empty list gives "".
std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i)
        out += (i ? ", " : "") + items[i];
    return out;
}

// One Variant per string, in order, so the list lines up with the ":name" markers by position, not
// by name.
std::vector<Variant> Values(std::initializer_list<std::string> items) {
    std::vector<Variant> out;
    for (const std::string& item : items)
        out.emplace_back(item);
    return out;
}

// The quote put around upper-cased names that the InterBase catalogue statements write straight
// into their text.
constexpr char q = '"';

} // namespace

// The layer comes from CreateDataAccessLayer on the database name, so constructing this object
// raises an Exception when no layer class was set.
TBaseDBFunksjoner::TBaseDBFunksjoner(const std::string& databaseName)
    : layer_(CreateDataAccessLayer(databaseName)) {}

TBaseDBFunksjoner::~TBaseDBFunksjoner() = default;

// The trace hook gets the SQL before it runs, so a statement that fails is still in the trace; the
// bound values are not traced.
std::unique_ptr<TClientDataSet> TBaseDBFunksjoner::Open(const std::string& sql,
                                                        const TParams& params) {
    if (OnSQLTrace) OnSQLTrace(sql);
    return layer_->OpenQueryParams(sql, params);
}

// Same order as Open: trace first, then hand the statement and its values to the layer.
void TBaseDBFunksjoner::Exec(const std::string& sql, const TParams& params) {
    if (OnSQLTrace) OnSQLTrace(sql);
    layer_->ExecSQLParams(sql, params);
}

// A missing column gives false and is never queried; table and field go into the text through
// Format, while the value is bound to :Value.
bool TBaseDBFunksjoner::RecordExists(const std::string& table, const std::string& field,
                                     const std::string& value) {
    if (!FieldExists(table, field)) return false;
    return !Open(Format("SELECT * FROM %s WHERE %s = :Value", {table, field}), Values({value}))
                ->Eof();
}

// Returns true both when the column already exists and when it was just added; a failing ALTER
// raises from the layer rather than returning false.
bool TBaseDBFunksjoner::AddField(const std::string& table, const std::string& field,
                                 const std::string& columnType) {
    if (FieldExists(table, field)) return true;
    Exec("ALTER TABLE " + table + " ADD " + field + " " + columnType);
    return true;
}

// The base has no catalogue: each dialect supplies these.
bool TBaseDBFunksjoner::TableExists(const std::string&) {
    throw EAbstractError();
}
bool TBaseDBFunksjoner::TriggerExists(const std::string&) {
    throw EAbstractError();
}
bool TBaseDBFunksjoner::FieldExists(const std::string&, const std::string&) {
    throw EAbstractError();
}
bool TBaseDBFunksjoner::IndexExists(const std::string&, const std::string&) {
    throw EAbstractError();
}
bool TBaseDBFunksjoner::ProcedureExists(const std::string&) {
    throw EAbstractError();
}
bool TBaseDBFunksjoner::ViewExists(const std::string&) {
    throw EAbstractError();
}
void TBaseDBFunksjoner::GetIndicesForTable(const std::string&, std::vector<std::string>&) {
    throw EAbstractError();
}
void TBaseDBFunksjoner::MoveFieldToNewField(const std::string&, const std::string&,
                                            const std::string&, const std::string&, bool) {
    throw EAbstractError();
}
void TBaseDBFunksjoner::DropConstraint(const std::string&, const std::string&) {
    throw EAbstractError();
}
void TBaseDBFunksjoner::DropForeignKeysTo(const std::string&) {
    throw EAbstractError();
}
void TBaseDBFunksjoner::CreatePrimaryKey(const std::string&, const std::string&,
                                         const std::vector<std::string>&) {
    throw EAbstractError();
}
void TBaseDBFunksjoner::CreateForeignKey(const std::string&, const std::string&,
                                         const std::vector<std::string>&, const std::string&,
                                         const std::vector<std::string>&) {
    throw EAbstractError();
}

// --- InterBase -------------------------------------------------------------------

bool TIBDBFunksjoner::TableExists(const std::string& table) {
    // The upper-cased name is compared against the catalogue's relation name; RDB$RELATION_FIELDS
    // has one row per column, and DISTINCT folds them into one row per table before counting.
    return Open("select DISTINCT UPPER(RDB$RELATION_NAME) from RDB$RELATION_FIELDS where "
                "RDB$RELATION_NAME=" +
                std::string(1, q) + UpperCase(table) + q)
               ->RecordCount() > 0;
}

// Here the name is bound rather than written into the text, unlike TableExists and FieldExists.
bool TIBDBFunksjoner::TriggerExists(const std::string& trigger) {
    return !Open("select * from RDB$TRIGGERS where RDB$TRIGGER_NAME = :TRIGGER_NAME",
                 Values({UpperCase(trigger)}))
                ->Eof();
}

// Both names are upper-cased and quoted into the text; any matching row means the column exists.
bool TIBDBFunksjoner::FieldExists(const std::string& table, const std::string& field) {
    return !Open(std::string("select * from RDB$RELATION_FIELDS ") + " where RDB$RELATION_NAME=" +
                 q + UpperCase(table) + q + " AND  RDB$FIELD_NAME=" + q + UpperCase(field) + q)
                ->Eof();
}

// The match needs both the table and the index name, so an index of that name on another table
// gives false.
bool TIBDBFunksjoner::IndexExists(const std::string& table, const std::string& index) {
    return !Open(std::string("select * from RDB$INDICES ") + " where RDB$RELATION_NAME=" + q +
                 UpperCase(table) + q + " AND  RDB$INDEX_NAME=" + q + UpperCase(index) + q)
                ->Eof();
}

bool TIBDBFunksjoner::ProcedureExists(const std::string& procedure) {
    // This one quotes the name with single quotes, not with q like the other catalogue lookups.
    return !Open("select RDB$PROCEDURE_NAME from RDB$PROCEDURES where RDB$PROCEDURE_NAME = '" +
                 UpperCase(procedure) + "'")
                ->Eof();
}

bool TIBDBFunksjoner::ViewExists(const std::string& view) {
    return !Open("SELECT * FROM RDB$VIEW_RELATIONS WHERE RDB$VIEW_NAME = :viewname",
                 Values({UpperCase(view)}))
                ->Eof();
}

void TIBDBFunksjoner::GetIndicesForTable(const std::string& table, std::vector<std::string>& list) {
    auto ds = Open("select RDB$INDEX_NAME as NAVN from RDB$INDICES where RDB$RELATION_NAME = "
                   ":tablename",
                   Values({UpperCase(table)}));
    // Cleared first, so the list holds only this table's names; there is no ORDER BY, so their
    // order is whatever the catalogue returns.
    list.clear();
    for (ds->First(); !ds->Eof(); ds->Next())
        list.push_back(ds->FieldByName("NAVN").AsString());
}

void TIBDBFunksjoner::MoveFieldToNewField(const std::string& table, const std::string& oldField,
                                          const std::string& newField, const std::string& newType,
                                          bool newFieldNullable) {
    // Opens a unit mark only when no transaction is already running on the connection; the marks
    // only label the work in the trace.
    if (!Layer().InTransaction()) Layer().MarkUnitStart();
    // When the new column already exists there is no ADD, and the UPDATE below overwrites whatever
    // it held.
    if (!FieldExists(table, newField)) {
        // With newFieldNullable false, " NOT NULL" is appended, e.g. "ALTER TABLE VARE ADD PRIS2
        // NUMERIC(15,2) NOT NULL".
        Exec("ALTER TABLE " + table + " ADD " + newField + " " + newType +
             (newFieldNullable ? "" : " NOT NULL"));
        // Commit and restart the mark so the ADD is traced as its own unit, apart from the copy
        // and drop.
        Layer().MarkUnitCommit();
        Layer().MarkUnitStart();
    }
    // The copy runs before the drop; if it raises, the drop is never reached and both columns
    // stay.
    Exec("UPDATE " + table + " SET " + newField + " = " + oldField);
    Exec("ALTER TABLE " + table + " DROP " + oldField);
}

void TIBDBFunksjoner::DropConstraint(const std::string& table, const std::string& constraint) {
    Exec("ALTER TABLE " + table + " DROP CONSTRAINT " + constraint);
}

void TIBDBFunksjoner::CreatePrimaryKey(const std::string& table, const std::string& constraint,
                                       const std::vector<std::string>& fields) {
    // Fields joined with Join, e.g. ("VARE", "PK_VARE", {"ID", "LAGER"}) gives "... ADD CONSTRAINT
    // PK_VARE PRIMARY KEY (ID, LAGER)".
    Exec("ALTER TABLE " + table + " ADD CONSTRAINT " + constraint + " PRIMARY KEY (" +
         Join(fields) + ")");
}

void TIBDBFunksjoner::CreateForeignKey(const std::string& table, const std::string& constraint,
                                       const std::vector<std::string>& fields,
                                       const std::string& referencedTable,
                                       const std::vector<std::string>& referencedFields) {
    // The referencing and referenced column lists are joined separately and must pair up position
    // by position.
    Exec("ALTER TABLE " + table + " ADD CONSTRAINT " + constraint + " FOREIGN KEY (" +
         Join(fields) + ") REFERENCES " + referencedTable + " (" + Join(referencedFields) + ")");
}

// --- SQL Server ------------------------------------------------------------------

bool TMSSQLDBFunksjoner::TableExists(const std::string& table) {
    // The name is bound as given, with no upper-casing; sys.tables spans all schemas, so the same
    // name in any schema counts.
    return Open("select * from sys.tables where name = :name", Values({table}))->RecordCount() > 0;
}

bool TMSSQLDBFunksjoner::TriggerExists(const std::string& trigger) {
    return !Open("select * from sys.triggers where name = :name", Values({trigger}))->Eof();
}

// Both names are bound; INFORMATION_SCHEMA.COLUMNS is not limited to one schema.
bool TMSSQLDBFunksjoner::FieldExists(const std::string& table, const std::string& field) {
    return !Open(std::string("SELECT TABLE_NAME,COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS ") +
                     " WHERE TABLE_NAME= :tabell AND COLUMN_NAME = :kolonne",
                 Values({table, field}))
                ->Eof();
}

bool TMSSQLDBFunksjoner::IndexExists(const std::string& table, const std::string& index) {
    // OBJECT_ID resolves the table name on the server; an unknown table gives NULL, matches no
    // row, and the method returns false.
    return !Open("SELECT * FROM sys.indexes WHERE object_id = OBJECT_ID(:tbl) AND name = :name",
                 Values({table, index}))
                ->Eof();
}

bool TMSSQLDBFunksjoner::ProcedureExists(const std::string& procedure) {
    // The routine_type filter leaves functions of the same name out.
    return !Open("select * from INFORMATION_SCHEMA.ROUTINES where routine_type = 'PROCEDURE' "
                 "and SPECIFIC_NAME = :NAME",
                 Values({procedure}))
                ->Eof();
}

bool TMSSQLDBFunksjoner::ViewExists(const std::string& view) {
    return !Open("select * from sys.all_views where name = :name", Values({view}))->Eof();
}

void TMSSQLDBFunksjoner::GetIndicesForTable(const std::string&, std::vector<std::string>&) {
    // Raises a plain Exception naming the method, not EAbstractError, so the SQL Server dialect
    // refuses these calls instead of skipping them.
    throw Exception("GetIndicesForTable er ikke implementert");
}

void TMSSQLDBFunksjoner::MoveFieldToNewField(const std::string&, const std::string&,
                                             const std::string&, const std::string&, bool) {
    throw Exception("MoveFieldToNewField er ikke implementert");
}

void TMSSQLDBFunksjoner::DropConstraint(const std::string& table, const std::string& constraint) {
    Exec(Format("ALTER TABLE %s DROP CONSTRAINT %s", {table, constraint}));
}

void TMSSQLDBFunksjoner::DropForeignKeysTo(const std::string& table) {
    // The table name is written into the OBJECT_ID literal; each row names a foreign key and the
    // table that holds it.
    auto ds = Open(Format("select name as fkname, OBJECT_NAME(parent_object_id) as tablename "
                          "from sys.foreign_keys where referenced_object_id = OBJECT_ID('%s')",
                          {table}));
    // Each key is dropped on the table that holds it (parent_object_id), not on the referenced
    // table.
    for (ds->First(); !ds->Eof(); ds->Next())
        DropConstraint(ds->FieldByName("tablename").AsString(),
                       ds->FieldByName("fkname").AsString());
}

void TMSSQLDBFunksjoner::CreatePrimaryKey(const std::string&, const std::string&,
                                          const std::vector<std::string>&) {
    // Not supported on this dialect; the call raises an Exception.
    throw Exception("CreatePrimaryKey er ikke implementert");
}

void TMSSQLDBFunksjoner::CreateForeignKey(const std::string&, const std::string&,
                                          const std::vector<std::string>&, const std::string&,
                                          const std::vector<std::string>&) {
    // Not supported on this dialect; the call raises an Exception.
    throw Exception("CreateForeignKey er ikke implementert");
}

// --- SQLite ----------------------------------------------------------------------

namespace {

// Objects of the connection's own file ("main"), not of the attached store files.
constexpr const char* kSchemaObject = "SELECT name FROM sqlite_master WHERE type = '%s' AND "
                                      "name = :name COLLATE NOCASE";

} // namespace

bool TSQLiteDBFunksjoner::TableExists(const std::string& table) {
    // Format fills in the object type, and the name is bound and compared with NOCASE, so "Varer"
    // and "VARER" both match.
    return Open(Format(kSchemaObject, {"table"}), Values({table}))->RecordCount() > 0;
}

bool TSQLiteDBFunksjoner::TriggerExists(const std::string& trigger) {
    return !Open(Format(kSchemaObject, {"trigger"}), Values({trigger}))->Eof();
}

bool TSQLiteDBFunksjoner::FieldExists(const std::string& table, const std::string& field) {
    return !Open("SELECT name FROM pragma_table_info(:tabell, 'main') WHERE name = :kolonne "
                 "COLLATE NOCASE",
                 Values({table, field}))
                ->Eof();
}

bool TSQLiteDBFunksjoner::IndexExists(const std::string& table, const std::string& index) {
    // Both the table and the index name compare with NOCASE, and the index must belong to that
    // table.
    return !Open("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = :tbl "
                 "COLLATE NOCASE AND name = :name COLLATE NOCASE",
                 Values({table, index}))
                ->Eof();
}

bool TSQLiteDBFunksjoner::ProcedureExists(const std::string& procedure) {
    // SQLite has no stored procedures, so the name is looked up in the PROSEDYRE table, ignoring
    // case.
    return !Open("SELECT NAVN FROM PROSEDYRE WHERE NAVN = :navn COLLATE NOCASE",
                 Values({procedure}))
                ->Eof();
}

bool TSQLiteDBFunksjoner::ViewExists(const std::string& view) {
    return !Open(Format(kSchemaObject, {"view"}), Values({view}))->Eof();
}

void TSQLiteDBFunksjoner::GetIndicesForTable(const std::string& table,
                                             std::vector<std::string>& list) {
    // Unlike the InterBase lookup, the names come sorted by name.
    auto ds = Open("SELECT name AS NAVN FROM sqlite_master WHERE type = 'index' AND tbl_name = "
                   ":tablename COLLATE NOCASE ORDER BY name",
                   Values({table}));
    list.clear();
    for (ds->First(); !ds->Eof(); ds->Next())
        list.push_back(ds->FieldByName("NAVN").AsString());
}

void TSQLiteDBFunksjoner::MoveFieldToNewField(const std::string& table, const std::string& oldField,
                                              const std::string& newField,
                                              const std::string& newType, bool) {
    // The nullable flag is ignored here, and there are no unit marks; the ADD runs only when the
    // new column is absent.
    if (!FieldExists(table, newField))
        Exec("ALTER TABLE " + table + " ADD " + newField + " " + newType);
    Exec("UPDATE " + table + " SET " + newField + " = " + oldField);
    Exec("ALTER TABLE " + table + " DROP " + oldField);
}

void TSQLiteDBFunksjoner::DropConstraint(const std::string&, const std::string& constraint) {
    // The table is ignored and the constraint name is taken as an index name, matching
    // CreatePrimaryKey; IF EXISTS makes a second drop a no-op.
    Exec("DROP INDEX IF EXISTS " + constraint);
}

void TSQLiteDBFunksjoner::DropForeignKeysTo(const std::string&) {
    // Not supported on this dialect; the call raises an Exception.
    throw Exception("DropForeignKeysTo er ikke implementert");
}

void TSQLiteDBFunksjoner::CreatePrimaryKey(const std::string& table, const std::string& constraint,
                                           const std::vector<std::string>& fields) {
    // The key becomes a unique index named after the constraint, e.g. ("VARE", "PK_VARE", {"ID"})
    // gives "CREATE UNIQUE INDEX PK_VARE ON VARE (ID)".
    Exec("CREATE UNIQUE INDEX " + constraint + " ON " + table + " (" + Join(fields) + ")");
}

void TSQLiteDBFunksjoner::CreateForeignKey(const std::string&, const std::string&,
                                           const std::vector<std::string>&, const std::string&,
                                           const std::vector<std::string>&) {
    // Not supported on this dialect; the call raises an Exception.
    throw Exception("CreateForeignKey er ikke implementert");
}

} // namespace sirko
