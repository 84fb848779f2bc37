// Schema functions. The SQL Server and InterBase classes run against a recording
// layer that keeps every statement with its parameters and answers canned rows, so
// their texts are checked word for word; the SQLite class runs on a real store.
#include "db/DBFunksjoner.h"
#include "db/DBHlpr.h"
#include "support/StoreBuilder.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

using namespace sirko;
using namespace sirko::testing;

namespace {

// TCall records one call as its SQL text and parameters. The defaulted == lets EXPECT_EQ compare
// whole lists of calls, and operator<< prints them when a check fails.
struct TCall {
    std::string Sql;
    std::vector<Variant> Params;
    bool operator==(const TCall&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TCall& c) {
    os << '"' << c.Sql << '"';
    for (const Variant& v : c.Params)
        os << " [" << v.AsString() << ']';
    return os;
}

// A dataset with one text field per name and the given rows.
std::unique_ptr<TClientDataSet> Rows(const std::vector<std::string>& fields,
                                     const std::vector<std::vector<Variant>>& rows) {
    // Every field is a 50-character string, and each row's values are appended in field order.
    // First leaves the dataset on row 1, as a real query result would be.
    auto ds = std::make_unique<TClientDataSet>();
    for (const std::string& f : fields)
        ds->AddFieldDef(f, TFieldType::ftString, 50);
    ds->CreateDataSet();
    for (const auto& row : rows)
        ds->AppendRecord(row);
    ds->First();
    return ds;
}

// Keeps every statement and transaction mark; queries answer the next canned
// dataset, or no rows when none is queued.
class TRecordingLayer : public TDataAccessLayer {
public:
    using TDataAccessLayer::TDataAccessLayer;

    // Calls holds statements in the order they arrive. Start and commit marks appear as "<Start>"
    // and "<Commit>", so their order relative to the SQL can be checked.
    std::vector<TCall> Calls;
    // Answers are consumed front first, one for each query.
    std::deque<std::unique_ptr<TClientDataSet>> Answers;
    bool OpenTransaction = false;

    // InTransaction returns a flag the test sets, so code that skips its own marks inside an open
    // transaction can be exercised.
    bool InTransaction() override { return OpenTransaction; }
    std::unique_ptr<TClientDataSet> OpenQuery(const std::string& sql) override {
        // The forms without parameters forward to the parameterized ones, so every call is
        // recorded the same way, with an empty parameter list.
        return OpenQueryParams(sql, std::nullopt);
    }
    std::unique_ptr<TClientDataSet> OpenQueryParams(const std::string& sql,
                                                    const TParams& params) override {
        Calls.push_back({sql, params.value_or(std::vector<Variant>{})});
        // With the queue empty, a query returns one column and no rows, so existence checks find
        // nothing.
        if (Answers.empty()) return Rows({"X"}, {});
        auto ds = std::move(Answers.front());
        Answers.pop_front();
        return ds;
    }
    void ExecSQL(const std::string& sql) override { ExecSQLParams(sql, std::nullopt); }
    void ExecSQLParams(const std::string& sql, const TParams& params) override {
        Calls.push_back({sql, params.value_or(std::vector<Variant>{})});
    }
    void MarkUnitStart() override { Calls.push_back({"<Start>", {}}); }
    void MarkUnitCommit() override { Calls.push_back({"<Commit>", {}}); }
};

// Puts the recording layer behind DataAccessLayerClass for one test.
class RecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = DataAccessLayerClass;
        // The factory captures this and remembers the most recently made layer in layer_, so
        // Layer() means the layer of the schema object constructed last. TearDown puts the saved
        // factory back.
        DataAccessLayerClass = [this](const std::string& name) {
            auto layer = std::make_unique<TRecordingLayer>(name);
            layer_ = layer.get();
            return layer;
        };
    }
    void TearDown() override { DataAccessLayerClass = old_; }

    template <class T> std::unique_ptr<T> Make(const std::string& database = "Sirko") {
        // T's constructor must make its layer through DataAccessLayerClass, otherwise layer_ is
        // still null when the connection name is checked.
        auto f = std::make_unique<T>(database);
        EXPECT_EQ(layer_->ConnectionName(), database);
        return f;
    }
    TRecordingLayer& Layer() { return *layer_; }

    TRecordingLayer* layer_ = nullptr;
    TDataAccessLayerClass old_;
};

// P turns C strings into text Variants for the expected parameter lists.
std::vector<Variant> P(std::initializer_list<const char*> items) {
    std::vector<Variant> out;
    for (const char* item : items)
        out.emplace_back(item);
    return out;
}

// Q is a single double quote, used to build the InterBase texts that quote names inline.
const std::string Q = "\"";

struct TTextCase {
    const char* Name;
    std::function<void(TBaseDBFunksjoner&)> Run;
    std::vector<TCall> Expected;
};

} // namespace

class SchemaTexts : public RecordingTest {
protected:
    template <class T> void Check(const std::vector<TTextCase>& cases) {
        for (const TTextCase& c : cases) {
            // Each case gets a new object and therefore a new layer, so its Calls start empty.
            auto f = Make<T>();
            c.Run(*f);
            EXPECT_EQ(Layer().Calls, c.Expected) << c.Name;
        }
    }
};

TEST_F(SchemaTexts, InterBaseAsksTheSystemTablesWithUpperCaseNames) {
    std::vector<std::string> list;
    // InterBase upper-cases names before using them. TableExists, FieldExists and IndexExists
    // paste names in double quotes, ProcedureExists pastes them in single quotes, and
    // TriggerExists, ViewExists and GetIndicesForTable bind them. DropConstraint and the key
    // builders keep the case they are given.
    Check<TIBDBFunksjoner>({
        {"TableExists",
         [](auto& f) { f.TableExists("bong"); },
         {{"select DISTINCT UPPER(RDB$RELATION_NAME) from RDB$RELATION_FIELDS where "
           "RDB$RELATION_NAME=" +
               Q + "BONG" + Q,
           {}}}},
        {"TriggerExists",
         [](auto& f) { f.TriggerExists("trg_x"); },
         {{"select * from RDB$TRIGGERS where RDB$TRIGGER_NAME = :TRIGGER_NAME", P({"TRG_X"})}}},
        {"FieldExists",
         [](auto& f) { f.FieldExists("dazirazuzsoppgjoerlinje", "fritekst3"); },
         {{"select * from RDB$RELATION_FIELDS  where RDB$RELATION_NAME=" + Q +
               "DAZIRAZUZSOPPGJOERLINJE" + Q + " AND  RDB$FIELD_NAME=" + Q + "FRITEKST3" + Q,
           {}}}},
        {"IndexExists",
         [](auto& f) { f.IndexExists("bong", "bong_dato"); },
         {{"select * from RDB$INDICES  where RDB$RELATION_NAME=" + Q + "BONG" + Q +
               " AND  RDB$INDEX_NAME=" + Q + "BONG_DATO" + Q,
           {}}}},
        {"ProcedureExists",
         [](auto& f) { f.ProcedureExists("dazirazuz"); },
         {{"select RDB$PROCEDURE_NAME from RDB$PROCEDURES where RDB$PROCEDURE_NAME = 'DAZIRAZUZ'",
           {}}}},
        {"ViewExists",
         [](auto& f) { f.ViewExists("v_bong"); },
         {{"SELECT * FROM RDB$VIEW_RELATIONS WHERE RDB$VIEW_NAME = :viewname", P({"V_BONG"})}}},
        {"GetIndicesForTable",
         [&](auto& f) { f.GetIndicesForTable("bong", list); },
         {{"select RDB$INDEX_NAME as NAVN from RDB$INDICES where RDB$RELATION_NAME = :tablename",
           P({"BONG"})}}},
        {"DropConstraint",
         [](auto& f) { f.DropConstraint("Bong", "Pk_Bong"); },
         {{"ALTER TABLE Bong DROP CONSTRAINT Pk_Bong", {}}}},
        {"CreatePrimaryKey",
         [](auto& f) {
             // Key columns are joined with ", " in the order given.
             f.CreatePrimaryKey("Bong", "PkBong", {"A", "b"});
         },
         {{"ALTER TABLE Bong ADD CONSTRAINT PkBong PRIMARY KEY (A, b)", {}}}},
        {"CreateForeignKey",
         [](auto& f) {
             // Both column lists keep their order, so ZNR pairs with ZNR and X with Y.
             f.CreateForeignKey("L", "FkL", {"ZNR", "X"}, "H", {"ZNR", "Y"});
         },
         {{"ALTER TABLE L ADD CONSTRAINT FkL FOREIGN KEY (ZNR, X) REFERENCES H (ZNR, Y)", {}}}},
    });
}

TEST_F(SchemaTexts, SqlServerAsksTheCatalogueViewsWithNamesAsGiven) {
    // SQL Server binds names as given, with no case change, for the existence checks.
    // DropConstraint and DropForeignKeysTo paste the names. With no rows queued, DropForeignKeysTo
    // only runs its query.
    Check<TMSSQLDBFunksjoner>({
        {"TableExists",
         [](auto& f) { f.TableExists("bong"); },
         {{"select * from sys.tables where name = :name", P({"bong"})}}},
        {"TriggerExists",
         [](auto& f) { f.TriggerExists("trg"); },
         {{"select * from sys.triggers where name = :name", P({"trg"})}}},
        {"FieldExists",
         [](auto& f) { f.FieldExists("dazirazuzsoppgjoerlinje", "fritekst3"); },
         {{"SELECT TABLE_NAME,COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS  WHERE TABLE_NAME= "
           ":tabell AND COLUMN_NAME = :kolonne",
           P({"dazirazuzsoppgjoerlinje", "fritekst3"})}}},
        {"IndexExists",
         [](auto& f) { f.IndexExists("BONG", "IX"); },
         {{"SELECT * FROM sys.indexes WHERE object_id = OBJECT_ID(:tbl) AND name = :name",
           P({"BONG", "IX"})}}},
        {"ProcedureExists",
         [](auto& f) { f.ProcedureExists("dazirazuz"); },
         {{"select * from INFORMATION_SCHEMA.ROUTINES where routine_type = 'PROCEDURE' and "
           "SPECIFIC_NAME = :NAME",
           P({"dazirazuz"})}}},
        {"ViewExists",
         [](auto& f) { f.ViewExists("v"); },
         {{"select * from sys.all_views where name = :name", P({"v"})}}},
        {"DropConstraint",
         [](auto& f) { f.DropConstraint("BONG", "FK_X"); },
         {{"ALTER TABLE BONG DROP CONSTRAINT FK_X", {}}}},
        {"DropForeignKeysTo with nothing referencing",
         [](auto& f) { f.DropForeignKeysTo("BANKKORT"); },
         {{"select name as fkname, OBJECT_NAME(parent_object_id) as tablename from "
           "sys.foreign_keys where referenced_object_id = OBJECT_ID('BANKKORT')",
           {}}}},
    });
}

TEST_F(SchemaTexts, SqlServerDropsEveryForeignKeyThatReferencesTheTable) {
    auto f = Make<TMSSQLDBFunksjoner>();
    // The two canned rows each produce ALTER TABLE tablename DROP CONSTRAINT fkname, in row order,
    // after the query at index 0.
    Layer().Answers.push_back(
        Rows({"fkname", "tablename"}, {{"FK_A", "BANKKORTAVSTEMMING"}, {"FK_B", "KORT2"}}));
    f->DropForeignKeysTo("BANKKORT");
    ASSERT_EQ(Layer().Calls.size(), 3u);
    EXPECT_EQ(Layer().Calls[1].Sql, "ALTER TABLE BANKKORTAVSTEMMING DROP CONSTRAINT FK_A");
    EXPECT_EQ(Layer().Calls[2].Sql, "ALTER TABLE KORT2 DROP CONSTRAINT FK_B");
}

TEST_F(SchemaTexts, AddFieldAndRecordExistsAskForTheColumnFirst) {
    auto f = Make<TMSSQLDBFunksjoner>();
    // AddField first asks whether the column exists. A row means it does, so it returns true with
    // no ALTER.
    Layer().Answers.push_back(Rows({"TABLE_NAME", "COLUMN_NAME"}, {{"T", "C"}}));
    EXPECT_TRUE(f->AddField("T", "C", "VARCHAR(50)"));
    EXPECT_EQ(Layer().Calls.size(), 1u) << "an existing column runs no ALTER";

    Layer().Calls.clear();
    // With the queue empty the column is missing, so the ALTER follows. The result is still true.
    EXPECT_TRUE(f->AddField("DAZIRAZUZSOPPGJOER", "SLETTET", "DATETIME"));
    ASSERT_EQ(Layer().Calls.size(), 2u);
    EXPECT_EQ(Layer().Calls[1], (TCall{"ALTER TABLE DAZIRAZUZSOPPGJOER ADD SLETTET DATETIME", {}}));

    Layer().Calls.clear();
    // RecordExists asks for the column first and returns false without querying the table when it
    // is missing.
    EXPECT_FALSE(f->RecordExists("vareegenskap", "mangler", "41"));
    EXPECT_EQ(Layer().Calls.size(), 1u) << "a missing column queries no table";

    Layer().Calls.clear();
    // The first answer satisfies the column check and the second supplies a matching row. The
    // value is bound as the text "41".
    Layer().Answers.push_back(Rows({"TABLE_NAME"}, {{"vareegenskap"}}));
    Layer().Answers.push_back(Rows({"VAREEGENSKAPNR"}, {{"41"}}));
    EXPECT_TRUE(f->RecordExists("vareegenskap", "vareegenskapnr", "41"));
    ASSERT_EQ(Layer().Calls.size(), 2u);
    EXPECT_EQ(Layer().Calls[1],
              (TCall{"SELECT * FROM vareegenskap WHERE vareegenskapnr = :Value", P({"41"})}));
}

TEST_F(SchemaTexts, SqlServerOperationsWithoutImplementationSayWhich) {
    auto f = Make<TMSSQLDBFunksjoner>();
    std::vector<std::string> list;
    // Each unimplemented operation throws Exception with its name followed by "er ikke
    // implementert". The empty Calls list at the end shows none of them reached the layer.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"GetIndicesForTable er ikke implementert", [&] { f->GetIndicesForTable("T", list); }},
        {"MoveFieldToNewField er ikke implementert",
         [&] { f->MoveFieldToNewField("T", "A", "B", "INTEGER", true); }},
        {"CreatePrimaryKey er ikke implementert", [&] { f->CreatePrimaryKey("T", "PK", {"A"}); }},
        {"CreateForeignKey er ikke implementert",
         [&] { f->CreateForeignKey("T", "FK", {"A"}, "U", {"B"}); }},
    };
    for (const auto& [message, run] : cases) {
        try {
            run();
            ADD_FAILURE() << "expected: " << message;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), message);
        }
    }
    EXPECT_TRUE(Layer().Calls.empty());
}

TEST_F(SchemaTexts, InterBaseHasNoForeignKeyDropAndMovesAFieldInsideTraceMarks) {
    auto f = Make<TIBDBFunksjoner>();
    try {
        // DropForeignKeysTo has no InterBase version and raises EAbstractError.
        f->DropForeignKeysTo("BANKKORT");
        ADD_FAILURE() << "expected the abstract-method error";
    } catch (const EAbstractError& e) {
        EXPECT_EQ(e.Message(), "Abstrakt metode kalt");
    }

    // With no column found, the move runs in two marked units. The first checks for NY and adds
    // it, NOT NULL because the last argument is false. The second copies GAMMEL into NY and drops
    // GAMMEL.
    f->MoveFieldToNewField("BONG", "GAMMEL", "NY", "INTEGER", false);
    const std::vector<std::string> expected = {
        "<Start>",
        "select * from RDB$RELATION_FIELDS  where RDB$RELATION_NAME=\"BONG\" AND  "
        "RDB$FIELD_NAME=\"NY\"",
        "ALTER TABLE BONG ADD NY INTEGER NOT NULL",
        "<Commit>",
        "<Start>",
        "UPDATE BONG SET NY = GAMMEL",
        "ALTER TABLE BONG DROP GAMMEL"};
    std::vector<std::string> sqls;
    for (const TCall& c : Layer().Calls)
        sqls.push_back(c.Sql);
    EXPECT_EQ(sqls, expected);

    // With the column already there and a transaction open elsewhere: only the copy.
    Layer().Calls.clear();
    Layer().OpenTransaction = true;
    Layer().Answers.push_back(Rows({"RDB$FIELD_NAME"}, {{"NY"}}));
    // With the column already present and OpenTransaction set, no marks or ALTER ADD are recorded:
    // only the column query, the UPDATE at index 1, and a third call.
    f->MoveFieldToNewField("BONG", "GAMMEL", "NY", "INTEGER", true);
    ASSERT_EQ(Layer().Calls.size(), 3u);
    EXPECT_EQ(Layer().Calls[1].Sql, "UPDATE BONG SET NY = GAMMEL");
}

TEST_F(SchemaTexts, InterBaseListsTheIndexNamesInOrderAndTracesEveryStatement) {
    auto f = Make<TIBDBFunksjoner>();
    std::vector<std::string> traced;
    f->OnSQLTrace = [&](const std::string& sql) { traced.push_back(sql); };
    Layer().Answers.push_back(Rows({"NAVN"}, {{"RDB$PRIMARY1"}, {"BONG_DATO"}}));
    std::vector<std::string> list = {"old"};
    // The list is replaced rather than appended to, so "old" is gone. Names follow the row order
    // of the answer.
    f->GetIndicesForTable("bong", list);
    EXPECT_EQ(list, (std::vector<std::string>{"RDB$PRIMARY1", "BONG_DATO"}));
    // OnSQLTrace fires once, for the single statement GetIndicesForTable ran.
    EXPECT_EQ(traced.size(), 1u);
}

TEST(TSQLiteDBFunksjoner, AnswersFromTheStoreItIsMadeFor) {
    // TStoreBuilder provides real stores named "Sirko" and "SirkoStoreVaresalg". Each
    // TSQLiteDBFunksjoner answers only from the store it was made for, and lookups ignore the case
    // of table and column names.
    TStoreBuilder store;
    TSQLiteDBFunksjoner main("Sirko");
    EXPECT_TRUE(main.TableExists("dazirazuzsoppgjoer"));
    EXPECT_FALSE(main.TableExists("BONG")) << "attached sales tables are not the main store's";
    EXPECT_TRUE(main.FieldExists("DazirazuzsOppgjoerLinje", "fritekst3"));
    EXPECT_FALSE(main.FieldExists("DAZIRAZUZSOPPGJOERLINJE", "FRITEKST9"));
    EXPECT_TRUE(main.ViewExists("konteringsoppgjoer"));
    // A table name is not a view, so ViewExists stays false.
    EXPECT_FALSE(main.ViewExists("DAZIRAZUZSOPPGJOER"));
    EXPECT_TRUE(main.TriggerExists("konteringsoppgjoer_delete"));
    EXPECT_TRUE(main.ProcedureExists("GET_konteringsoppgjoerGENFELTID"));
    EXPECT_FALSE(main.ProcedureExists("dazirazuz"));
    EXPECT_TRUE(main.IndexExists("dag", "sqlite_autoindex_DAG_1"));

    TSQLiteDBFunksjoner sales("SirkoStoreVaresalg");
    EXPECT_TRUE(sales.TableExists("BONG"));
    EXPECT_FALSE(sales.TableExists("BANKKORT"));
    EXPECT_TRUE(sales.ProcedureExists("DAZIRAZUZ"));
    EXPECT_FALSE(sales.FieldExists("PARAMETERE", "NAVN"));
}

TEST(TSQLiteDBFunksjoner, ChangesTheStoreAsTheUpgradesNeed) {
    TStoreBuilder store;
    TSQLiteDBFunksjoner f("SirkoStoreVaresalg");
    store.Exec("CREATE TABLE BANKKORT (TYPENR INTEGER NOT NULL, NAVN TEXT)", {},
               "SirkoStoreVaresalg");
    // AddField creates the column once. On the second call, with names in lower case, it finds the
    // column and still returns true.
    EXPECT_TRUE(f.AddField("BANKKORT", "PROSJEKTKODE", "VARCHAR(20)"));
    EXPECT_TRUE(f.FieldExists("BANKKORT", "PROSJEKTKODE"));
    EXPECT_TRUE(f.AddField("bankkort", "prosjektkode", "VARCHAR(20)")) << "second time: no change";

    store.Exec("INSERT INTO BANKKORT (TYPENR, NAVN) VALUES (3, 'Visa')", {}, "SirkoStoreVaresalg");
    EXPECT_TRUE(f.RecordExists("BANKKORT", "TYPENR", "3"));
    EXPECT_FALSE(f.RecordExists("BANKKORT", "TYPENR", "4"));
    EXPECT_FALSE(f.RecordExists("BANKKORT", "MANGLER", "3"));

    // The primary key acts as a unique index named PKBANKKORT: a second TYPENR 3 is rejected, and
    // DropConstraint removes the index.
    f.CreatePrimaryKey("BANKKORT", "PKBANKKORT", {"TYPENR"});
    std::vector<std::string> indices;
    f.GetIndicesForTable("bankkort", indices);
    EXPECT_EQ(indices, (std::vector<std::string>{"PKBANKKORT"}));
    EXPECT_THROW(store.Exec("INSERT INTO BANKKORT (TYPENR, NAVN) VALUES (3, 'Igjen')", {},
                            "SirkoStoreVaresalg"),
                 Exception);
    f.DropConstraint("BANKKORT", "PKBANKKORT");
    EXPECT_FALSE(f.IndexExists("BANKKORT", "PKBANKKORT"));

    // The move carries the value 'Visa' into KORTNAVN and removes NAVN.
    f.MoveFieldToNewField("BANKKORT", "NAVN", "KORTNAVN", "VARCHAR(50)", false);
    EXPECT_FALSE(f.FieldExists("BANKKORT", "NAVN"));
    EXPECT_EQ(store.Scalar("SELECT KORTNAVN FROM BANKKORT", {}, "SirkoStoreVaresalg").AsString(),
              "Visa");

    try {
        f.CreateForeignKey("BANKKORT", "FK", {"TYPENR"}, "X", {"Y"});
        ADD_FAILURE() << "expected an exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "CreateForeignKey er ikke implementert");
    }
}

TEST(DBFunksjonerClass, FollowsTheDialectTheConnectionsChooseForTheLifeOfTheStore) {
    const TDataAccessLayerClass layerClass = DataAccessLayerClass;
    // A recording layer factory is installed so that objects made outside the store do not need a
    // real connection.
    DataAccessLayerClass = [](const std::string& name) {
        return std::make_unique<TRecordingLayer>(name);
    };
    DBFunksjonerClass = DBFunksjonerClassOf<TMSSQLDBFunksjoner>();
    {
        TStoreBuilder store;
        // While a TStoreBuilder exists, DBFunksjonerClass yields the SQLite class even though it
        // was set to the SQL Server one. Once the store is destroyed, the SQL Server class comes
        // back.
        EXPECT_NE(dynamic_cast<TSQLiteDBFunksjoner*>(DBFunksjonerClass("Sirko").get()), nullptr);
    }
    EXPECT_NE(dynamic_cast<TMSSQLDBFunksjoner*>(DBFunksjonerClass("Sirko").get()), nullptr)
        << "the store gives the class back";
    // The test ends by setting the InterBase class and putting the saved layer factory back.
    DBFunksjonerClass = DBFunksjonerClassOf<TIBDBFunksjoner>();
    DataAccessLayerClass = layerClass;
}
