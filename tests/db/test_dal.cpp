// The data access contract, run once on the native SQLite driver and once through the
// ODBC driver against the SQLite ODBC driver, on the same small store file: results
// fully fetched and owned by the caller, positional binding of ":name" markers, NULL
// and date-time binding, exact money, the trace-only transactions, the connection
// registry, embedded procedures and the command class.
#include "test_dal_support.h"

#include "db/DBHlpr.h"
#include "db/SQLConnection.h"
#include "db/dbXDataAccessLayer.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <regex>

namespace sirko {
namespace {

using testing::TCapturedLog;
using testing::TTempFolder;

// Every fresh store file runs this schema. T has one column for each kind of value the tests bind.
// PROSEDYRE holds procedure bodies keyed by NAVN with COLLATE NOCASE, so ExecProc("ny_rad") finds
// NY_RAD. NY_RAD's body carries a comment containing a semicolon and uses :NAVN twice. FEILER
// inserts one row and then fails on a table that does not exist. TOM selects no rows.
constexpr const char* kSchema = R"(
CREATE TABLE T (ID INTEGER PRIMARY KEY, NAVN VARCHAR(30), BELOP NUMERIC(15,4), VERDI REAL,
                DATO TIMESTAMP, FLAGG CHAR(1), DATA BLOB, NOTAT TEXT);
CREATE TABLE PROSEDYRE (NAVN TEXT PRIMARY KEY COLLATE NOCASE, SQLTEKST TEXT NOT NULL);
INSERT INTO PROSEDYRE VALUES ('NY_RAD',
  'INSERT INTO T (NAVN, BELOP) VALUES (:NAVN, :BELOP); -- a comment; with a semicolon
   SELECT ID FROM T WHERE NAVN = :NAVN ORDER BY ID');
INSERT INTO PROSEDYRE VALUES ('FEILER',
  'INSERT INTO T (NAVN) VALUES (''halv;veis''); INSERT INTO MANGLER VALUES (1)');
INSERT INTO PROSEDYRE VALUES ('TOM', 'SELECT 7 WHERE 0');
)";

// The file and its -wal, -shm and -journal companions are deleted first, so rows or a journal left
// by an earlier run cannot reach the new store. std::filesystem::remove does nothing when a file
// is absent.
void CreateStoreFile(const std::string& file) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::filesystem::remove(file + suffix);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    // sqlite3_exec runs the schema statements in order and stops at the first one that fails,
    // setting error to a message that SQLite allocated.
    const int rc = sqlite3_exec(db, kSchema, nullptr, nullptr, &error);
    // The message is copied before sqlite3_free releases it. The handle is closed before the
    // assertion, so a failing schema reports its text without leaving the file open.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// For tests outside the parameterized fixture, this opens a native SQLite connection on a freshly
// built store.
void OpenNewStore(TSQLConnection& connection, const std::string& file) {
    CreateStoreFile(file);
    connection.DriverName = "SQLite";
    connection.Params.Add("Database=" + file);
    connection.Open();
}

// Each TEST_P runs twice. With "SQLite" the native driver opens a file in the temporary folder.
// With "ODBC" the connection uses driver name "MSSQL" and goes through the test DSN to the shared
// ODBC database file. Both rebuild the schema first, so every test starts with T empty.
class DataAccessLayer : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        // SetUp and TearDown both call FreeDBHlpr, so each test starts and ends with it freed, and
        // the SQLite selection is made fresh every time.
        FreeDBHlpr();
        SelectSQLite();
        const bool odbc = GetParam() == "ODBC";
        file_ =
            odbc ? testing::TOdbcTestSetup::Instance().DatabaseFile() : folder_.File("store.db");
        CreateStoreFile(file_);
        connection_.DriverName = odbc ? "MSSQL" : "SQLite";
        if (odbc)
            connection_.Params.Add(std::string("DSN=") + testing::kTestDsn);
        else
            connection_.Params.Add("Database=" + file_);
        connection_.Open();
        // Layers look connections up by this name. The tests reach it as "daltest" and "DALTEST"
        // as well, which shows the lookup ignores case.
        TdbXDataAccessLayer::RegisterConnection("DalTest", &connection_);
    }
    void TearDown() override {
        // TearDown undoes SetUp in reverse order: unregister, then close, then free.
        TdbXDataAccessLayer::UnregisterConnection(&connection_);
        connection_.Close();
        FreeDBHlpr();
    }

    TTempFolder folder_;
    std::string file_;
    TSQLConnection connection_{"DalTest"};
};

// The lambda names each instance after its parameter, so every test appears once under SQLite and
// once under ODBC.
INSTANTIATE_TEST_SUITE_P(Drivers, DataAccessLayer, ::testing::Values("SQLite", "ODBC"),
                         [](const auto& info) { return info.param; });

// A query with no rows still returns a dataset. It is active and at Eof with zero records, yet it
// knows both of its columns from the statement.
TEST_P(DataAccessLayer, QueryWithoutRowsIsOpenAndAtEnd) {
    TdbXDataAccessLayer layer("daltest");
    auto ds = layer.OpenQuery("SELECT ID, NAVN FROM T");
    ASSERT_TRUE(ds);
    EXPECT_TRUE(ds->Active());
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->RecordCount(), 0);
    EXPECT_EQ(ds->FieldCount(), 2);
}

TEST_P(DataAccessLayer, ValuesRoundTripWithTheirTypes) {
    TdbXDataAccessLayer layer("DalTest");
    const TDateTime when = EncodeDateTime(2005, 12, 31, 23, 59, 58, 123);
    // The quote, semicolons, comment marker and double quotes can only come back unchanged if the
    // value is bound rather than pasted into the SQL text.
    const std::string tricky = "O'Brien; DROP TABLE T; -- \"x\"";
    // The explicit length of 4 keeps the embedded zero byte; a plain literal would stop at it.
    const std::string bytes("\x00\x01\xff\x7f", 4);
    // Values bind by position in marker order: element 0 goes to :ID, element 1 to :NAVN, and so
    // on up to element 6 for :DATA.
    layer.ExecSQLParams("INSERT INTO T (ID, NAVN, BELOP, VERDI, DATO, FLAGG, DATA) "
                        "VALUES (:ID, :NAVN, :BELOP, :VERDI, :DATO, :FLAGG, :DATA)",
                        std::vector<Variant>{1, tricky, Currency::Parse("-1234.5678"), 0.1,
                                             Variant::FromDateTime(when), "T", TBytes{bytes}});
    // Row 2 stores the whole amount 40, which must later read back as Currency 40 from the NUMERIC
    // column rather than as an integer.
    layer.ExecSQLParams("INSERT INTO T (ID, BELOP) VALUES (:ID, :BELOP)",
                        std::vector<Variant>{2, Currency::FromInt(40)});

    auto ds = layer.OpenQueryParams(
        "SELECT ID, NAVN, BELOP, VERDI, DATO, FLAGG, DATA FROM T WHERE ID = :ID",
        std::vector<Variant>{1});
    ASSERT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->FieldByName("ID").AsInteger(), 1);
    EXPECT_EQ(ds->FieldByName("NAVN").AsString(), tricky);
    // The value -1234.5678 uses all four decimals of an exact amount and is compared as Currency,
    // never as a double.
    EXPECT_EQ(ds->FieldByName("BELOP").AsCurrency(), Currency::Parse("-1234.5678"));
    EXPECT_DOUBLE_EQ(ds->FieldByName("VERDI").AsFloat(), 0.1);
    // The 123 milliseconds survive both storing and reading back.
    EXPECT_EQ(DateTimeToIso(ds->FieldByName("DATO").AsDateTime()), "2005-12-31 23:59:58.123");
    EXPECT_EQ(ds->FieldByName("FLAGG").AsString(), "T");
    EXPECT_EQ(ds->FieldByName("DATA").AsVariant().AsBytes(), bytes);

    // Stored as the embedded store's ISO text, so text order is time order.
    auto text = layer.OpenQuery("SELECT typeof(DATO) || ' ' || DATO AS D FROM T WHERE ID = 1");
    EXPECT_EQ(text->Fields(0).AsString(), "text 2005-12-31 23:59:58.123");
    // This reads a column holding a whole number as Currency, the case where an integer-looking
    // value must not change type.
    auto whole = layer.OpenQuery("SELECT BELOP FROM T WHERE ID = 2");
    EXPECT_EQ(whole->Fields(0).AsCurrency(), Currency::FromInt(40));
}

// Sums, MIN/MAX and other expressions have no declared type; the column's type comes
// from all its rows. A whole first group must not make a later group's decimals vanish.
TEST_P(DataAccessLayer, GroupedSumsKeepTheirDecimalsWhateverTheFirstGroup) {
    // Group A sums 60 + 40 = 100 with no decimals, group B gives 10.05, and group C gives 0.1 +
    // 0.2. ORDER BY NAVN puts A first, so a type taken from the first row alone would be an
    // integer and would drop the decimals of B and C.
    TdbXDataAccessLayer layer("DalTest");
    layer.ExecSQL("INSERT INTO T (ID, NAVN, BELOP, DATO) VALUES "
                  "(1, 'A', 60, '2005-12-30 08:00:00.000'), (2, 'A', 40, NULL), "
                  "(3, 'B', 10.05, '2005-12-31 23:59:58.123'), "
                  "(4, 'C', 0.1, NULL), (5, 'C', 0.2, NULL)");
    auto ds = layer.OpenQuery("SELECT NAVN, SUM(BELOP) AS SUMMA, MAX(DATO) AS SISTE FROM T "
                              "GROUP BY NAVN ORDER BY NAVN");
    ASSERT_EQ(ds->RecordCount(), 3);
    // SUMMA is ftCurrency because each sum fits in four decimals. SISTE is ftDateTime even though
    // group C's MAX(DATO) is NULL.
    EXPECT_EQ(ds->FieldByName("SUMMA").DataType(), TFieldType::ftCurrency);
    EXPECT_EQ(ds->FieldByName("SISTE").DataType(), TFieldType::ftDateTime);
    const struct {
        const char* Sum;
        const char* Latest;
    } expected[] = {{"100", "2005-12-30 08:00:00.000"},
                    {"10.05", "2005-12-31 23:59:58.123"},
                    {"0.3", nullptr}}; // 0.1 + 0.2 in binary is 0.30000000000000004
    // The rows come in NAVN order A, B, C, which matches the expected array. Next advances the
    // dataset after each row is checked.
    for (const auto& row : expected) {
        SCOPED_TRACE(row.Sum);
        // Comparing against Currency::Parse("0.3") passes only if the sum was read as an exact
        // amount.
        EXPECT_EQ(ds->FieldByName("SUMMA").AsCurrency(), Currency::Parse(row.Sum));
        if (row.Latest)
            EXPECT_EQ(DateTimeToIso(ds->FieldByName("SISTE").AsDateTime()), row.Latest);
        else
            EXPECT_TRUE(ds->FieldByName("SISTE").IsNull());
        ds->Next();
    }
}

// In each query the second row differs in kind from the first, so the chosen type shows whether
// every row was weighed. Two integers give ftLargeint. The value 0.125 (three decimals) after 1
// gives ftCurrency. The value 1/3 has more than four decimals and gives ftFloat. The text '007'
// gives ftString and keeps its leading zeros. The text 'x' after a date-like text keeps the column
// ftString.
TEST_P(DataAccessLayer, UndeclaredColumnsTakeTheTypeThatFitsAllTheirValues) {
    TdbXDataAccessLayer layer("DalTest");
    const struct {
        const char* Sql;
        TFieldType Type;
        double Number;    // the last row's value, or
        const char* Text; // the last row as text
    } cases[] = {
        {"SELECT 2 AS X UNION ALL SELECT 3", TFieldType::ftLargeint, 3, nullptr},
        {"SELECT 1 AS X UNION ALL SELECT 0.125", TFieldType::ftCurrency, 0.125, nullptr},
        // More than four decimals is no amount: floating point.
        {"SELECT 1 AS X UNION ALL SELECT 1.0 / 3", TFieldType::ftFloat, 1.0 / 3, nullptr},
        // Text after a number stays the text it is.
        {"SELECT 1 AS X UNION ALL SELECT '007'", TFieldType::ftString, 0, "007"},
        {"SELECT '2005-12-31 23:59:58.123' AS X UNION ALL SELECT 'x'", TFieldType::ftString, 0,
         "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sql);
        auto ds = layer.OpenQuery(c.Sql);
        EXPECT_EQ(ds->Fields(0).DataType(), c.Type);
        // Last moves to the second row, whose value shows whether the chosen type held it intact.
        ds->Last();
        if (c.Text)
            EXPECT_EQ(ds->Fields(0).AsString(), c.Text);
        else // ODBC passes 15 digits as text
            EXPECT_NEAR(ds->Fields(0).AsFloat(), c.Number, 1e-14);
    }
}

// Variant::Null() binds SQL NULL whatever the column type, which here is text, numeric and
// timestamp.
TEST_P(DataAccessLayer, NullElementBindsSqlNull) {
    TdbXDataAccessLayer layer("DalTest");
    layer.ExecSQLParams("INSERT INTO T (ID, NAVN, BELOP, DATO) VALUES (:ID, :NAVN, :BELOP, :DATO)",
                        std::vector<Variant>{1, Variant::Null(), Variant::Null(), Variant::Null()});
    auto ds = layer.OpenQuery(
        "SELECT COUNT(*) FROM T WHERE NAVN IS NULL AND BELOP IS NULL AND DATO IS NULL");
    // A count of 1 shows that all three columns of the single row hold NULL, not an empty text or
    // a zero.
    EXPECT_EQ(ds->Fields(0).AsInteger(), 1);
    auto row = layer.OpenQuery("SELECT NAVN, BELOP FROM T");
    EXPECT_TRUE(row->Fields(0).IsNull());
    EXPECT_TRUE(row->Fields(1).IsNull());
}

TEST_P(DataAccessLayer, ResultIsFullyFetchedNavigableAndOutlivesTheLayer) {
    // ds is declared outside the block, so the dataset outlives the layer that produced it.
    std::unique_ptr<TClientDataSet> ds;
    {
        TdbXDataAccessLayer layer("DalTest");
        for (int i = 1; i <= 5; ++i)
            layer.ExecSQLParams("INSERT INTO T (ID, NAVN) VALUES (:ID, :NAVN)",
                                std::vector<Variant>{i, "rad " + std::to_string(i)});
        ds = layer.OpenQuery("SELECT ID, NAVN FROM T ORDER BY ID");
    }
    // The connection is closed before any row is read, so all five rows must already be in the
    // dataset when OpenQuery returns.
    connection_.Close(); // nothing is left to fetch from the session
    ASSERT_EQ(ds->RecordCount(), 5);
    // RecNo counts from 1, and a new result stands on its first row.
    EXPECT_EQ(ds->RecNo(), 1);
    ds->Last();
    // The lowercase name "navn" finds NAVN, because field lookup ignores case.
    EXPECT_EQ(ds->FieldByName("navn").AsString(), "rad 5");
    ds->Prior();
    EXPECT_EQ(ds->FieldByName("ID").AsInteger(), 4);
}

TEST_P(DataAccessLayer, ColonsOutsideMarkersAreLeftAlone) {
    TdbXDataAccessLayer layer("DalTest");
    // Only :JA is a marker, so a single value is enough. The colon inside the quotes, inside the
    // block comment and after -- stays as text. The closing newline ends the line comment.
    auto ds = layer.OpenQueryParams("SELECT ':ikke' AS A, /* :heller ikke */ :JA AS B -- :nei\n",
                                    std::vector<Variant>{"bundet"});
    EXPECT_EQ(ds->FieldByName("A").AsString(), ":ikke");
    EXPECT_EQ(ds->FieldByName("B").AsString(), "bundet");
}

// Too many values raise EListError. Too few raise EDatabaseError naming the first marker left
// unbound, NAVN. The final count of 0 shows neither statement inserted a row.
TEST_P(DataAccessLayer, ParameterCountMismatchFailsWithoutRunning) {
    TdbXDataAccessLayer layer("DalTest");
    try {
        layer.ExecSQLParams("INSERT INTO T (ID) VALUES (:ID)", std::vector<Variant>{1, 2});
        FAIL() << "too many values were accepted";
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "Listeindeksen er utenfor grensene (1): 2 parameterverdier for en "
                               "setning med 1 parametere");
    }
    try {
        layer.ExecSQLParams("INSERT INTO T (ID, NAVN) VALUES (:ID, :NAVN)",
                            std::vector<Variant>{1});
        FAIL() << "a missing value was accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Ingen verdi for parameteren 'NAVN'");
    }
    EXPECT_EQ(layer.OpenQuery("SELECT COUNT(*) FROM T")->Fields(0).AsInteger(), 0);
}

TEST_P(DataAccessLayer, FailingStatementRaisesTheDriversMessageAndLogsTheSql) {
    // The log is captured before the failing call, so the SQL text logged along with the failure
    // lands in it.
    TCapturedLog log;
    TdbXDataAccessLayer layer("DalTest");
    try {
        layer.OpenQuery("SELECT * FROM MANGLER_TABELL");
        FAIL() << "no error";
    } catch (const ESQLDriverError& e) {
        // The test searches for the driver's text rather than comparing for equality, so the
        // message may carry more text around it.
        EXPECT_NE(std::string(e.what()).find("no such table: MANGLER_TABELL"), std::string::npos)
            << e.what();
    }
    EXPECT_NE(log.Text().find("SELECT * FROM MANGLER_TABELL"), std::string::npos) << log.Text();
    // The connection stays usable after the failure.
    EXPECT_EQ(layer.OpenQuery("SELECT COUNT(*) FROM T")->Fields(0).AsInteger(), 0);
}

// MarkUnitStart, MarkUnitCommit and MarkUnitRollback only add trace lines. Both inserts stay, and
// InTransaction is false afterwards.
TEST_P(DataAccessLayer, TransactionsAreTraceMarksOnly) {
    TdbXDataAccessLayer layer("DalTest");
    layer.MarkUnitStart();
    layer.ExecSQL("INSERT INTO T (ID) VALUES (1)");
    layer.MarkUnitCommit();
    layer.MarkUnitStart();
    layer.ExecSQL("INSERT INTO T (ID) VALUES (2)");
    layer.MarkUnitRollback();
    EXPECT_FALSE(layer.InTransaction());

    // All four trace lines carry the same id n, so the id belongs to the layer and is not renewed
    // per unit. Each line is LayerId, then the mark, then n.
    const int id = layer.TransactionId();
    EXPECT_GT(id, 0);
    const std::string n = std::to_string(id);
    const std::vector<std::string> expected{
        layer.LayerId() + " Start " + n, layer.LayerId() + " Commit " + n,
        layer.LayerId() + " Start " + n, layer.LayerId() + " Rollback " + n};
    EXPECT_EQ(layer.Trace(), expected);
    EXPECT_TRUE(std::regex_match(layer.LayerId(), std::regex("[0-9]{1,9}")));
    // The rollback undid nothing.
    EXPECT_EQ(layer.OpenQuery("SELECT COUNT(*) FROM T")->Fields(0).AsInteger(), 2);
}

// Unlike the trace marks, BeginDatabaseTransaction opens a real transaction on the shared
// connection, so another layer's statements on that connection join it.
TEST_P(DataAccessLayer, DatabaseTransactionIsAllOrNothingAcrossLayers) {
    TdbXDataAccessLayer layer("DalTest"), other("DalTest");
    auto count = [&] { return layer.OpenQuery("SELECT COUNT(*) FROM T")->Fields(0).AsInteger(); };
    {
        auto transaction = layer.BeginDatabaseTransaction();
        layer.ExecSQL("INSERT INTO T (ID) VALUES (1)");
        other.ExecSQL("INSERT INTO T (ID) VALUES (2)");
        // The inner catch checks the message and rethrows, so EXPECT_THROW verifies both the type
        // and the text. A second begin on the same connection is refused even when it comes from
        // another layer.
        EXPECT_THROW(
            try { other.BeginDatabaseTransaction(); } catch (const EDatabaseError& e) {
                EXPECT_STREQ(e.what(), "Tilkoblingen 'DalTest' har allerede en åpen transaksjon");
                throw;
            },
            EDatabaseError);
        // Left without Commit, as when a step fails.
    }
    // The transaction object left its scope without Commit, and both rows 1 and 2, one from each
    // layer, are gone.
    EXPECT_EQ(count(), 0);
    {
        auto transaction = layer.BeginDatabaseTransaction();
        layer.ExecSQL("INSERT INTO T (ID) VALUES (3)");
        other.ExecSQL("INSERT INTO T (ID) VALUES (4)");
        transaction->Commit();
    }
    // After the commit, rows 3 and 4 remain, one from each layer.
    EXPECT_EQ(count(), 2);
    // Back to committing every statement as it runs.
    other.ExecSQL("INSERT INTO T (ID) VALUES (5)");
    // Closing and reopening drops anything uncommitted, so a count of 3 shows that row 5 was
    // committed without a transaction.
    connection_.Close();
    connection_.Open();
    EXPECT_EQ(count(), 3);
}

// CloseConnection closes the shared registered connection itself. The next layer made by name,
// here "DALTEST", reopens it and gets the very same connection object.
TEST_P(DataAccessLayer, LayersByNameShareOneConnectionThatReopens) {
    TdbXDataAccessLayer first("DalTest");
    first.CloseConnection();
    EXPECT_FALSE(connection_.Connected());
    TdbXDataAccessLayer second("DALTEST");
    EXPECT_EQ(&first.Connection(), &second.Connection());
    EXPECT_TRUE(connection_.Connected());
    EXPECT_EQ(second.OpenQuery("SELECT COUNT(*) FROM T")->Fields(0).AsInteger(), 0);

    try {
        // An unregistered name fails inside the constructor with EListError, so no layer is made.
        TdbXDataAccessLayer unknown("Mangler");
        FAIL() << "a layer was made on an unregistered name";
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "Ingen databasetilkobling er registrert med navnet 'Mangler'");
    }
}

TEST_P(DataAccessLayer, OwnConnectionIsPrivateAndSeesTheSameData) {
    TdbXDataAccessLayer shared("DalTest");
    shared.ExecSQL("INSERT INTO T (ID) VALUES (1)");
    {
        // The owned connection has the same driver name and parameter lines as the registered one
        // but is a separate object. Its insert is visible to the shared layer afterwards, and
        // closing it leaves the shared connection open.
        auto own = TdbXDataAccessLayer::CreateOwnConnection("DalTest");
        EXPECT_TRUE(own->OwnsConnection());
        EXPECT_NE(&own->Connection(), &connection_);
        EXPECT_EQ(own->Connection().DriverName, connection_.DriverName);
        EXPECT_EQ(own->Connection().Params.Lines(), connection_.Params.Lines());
        EXPECT_EQ(own->OpenQuery("SELECT COUNT(*) FROM T")->Fields(0).AsInteger(), 1);
        own->ExecSQL("INSERT INTO T (ID) VALUES (2)");
        own->CloseConnection();
    }
    EXPECT_TRUE(connection_.Connected());
    EXPECT_EQ(shared.OpenQuery("SELECT COUNT(*) FROM T")->Fields(0).AsInteger(), 2);
}

TEST_P(DataAccessLayer, EmbeddedProcedureRunsItsBodyAndAnswersTheLastRow) {
    TdbXDataAccessLayer layer("DalTest");
    layer.ExecSQL("INSERT INTO T (ID, NAVN) VALUES (40, 'ny')");
    // Both markers of NAVN take element 0; the last row of the last result answers.
    EXPECT_EQ(layer.ExecProc("ny_rad", std::vector<Variant>{"ny", Currency::FromInt(5)}), 41);
    auto ds = layer.OpenQuery("SELECT BELOP FROM T WHERE ID = 41");
    EXPECT_EQ(ds->Fields(0).AsCurrency(), Currency::FromInt(5));
    // TOM's SELECT 7 WHERE 0 yields no row, so ExecProc returns 0. std::nullopt passes no
    // parameters.
    EXPECT_EQ(layer.ExecProc("TOM", std::nullopt), 0);
}

TEST_P(DataAccessLayer, FailingOrMissingProcedureLeavesNothingBehind) {
    TdbXDataAccessLayer layer("DalTest");
    try {
        // FEILER's first insert succeeds before its second statement fails.
        layer.ExecProc("FEILER", std::nullopt);
        FAIL() << "no error";
    } catch (const ESQLDriverError& e) {
        EXPECT_NE(std::string(e.what()).find("no such table: MANGLER"), std::string::npos)
            << e.what();
    }
    // A count of 0 shows the first insert was undone. InTransaction being false shows no
    // transaction was left open.
    EXPECT_EQ(layer.OpenQuery("SELECT COUNT(*) FROM T")->Fields(0).AsInteger(), 0);
    EXPECT_FALSE(layer.InTransaction());
    try {
        // A name missing from PROSEDYRE raises ESQLDriverError with a message of its own rather
        // than the driver's text.
        layer.ExecProc("FINNES_IKKE", std::nullopt);
        FAIL() << "no error";
    } catch (const ESQLDriverError& e) {
        EXPECT_STREQ(e.what(), "Fant ikke den lagrede prosedyren 'FINNES_IKKE'.");
    }
}

TEST_P(DataAccessLayer, MemoPositionsAreBoundAsText) {
    TdbXDataAccessLayer layer("DalTest");
    // The third argument lists the element positions to bind as text. Element 1, the integer 42,
    // is stored as the text "42", which typeof confirms. Element 2 is listed too, but as a Null it
    // still stores NULL.
    layer.ExecSQLMemo("INSERT INTO T (ID, NOTAT, VERDI) VALUES (:ID, :NOTAT, :VERDI)",
                      std::vector<Variant>{1, 42, Variant::Null()}, {1, 2});
    auto ds = layer.OpenQuery("SELECT typeof(NOTAT), NOTAT, VERDI FROM T");
    EXPECT_EQ(ds->Fields(0).AsString(), "text");
    EXPECT_EQ(ds->Fields(1).AsString(), "42");
    EXPECT_TRUE(ds->Fields(2).IsNull());
}

TEST_P(DataAccessLayer, CommandBindsAndReadsTypedValues) {
    TdbXDataAccessLayer layer("DalTest");
    const TDateTime when = EncodeDateTime(2024, 2, 29, 13, 45, 10);
    // A command prepares one statement whose parameters are set by index and kept across Execute
    // calls. The setters differ in argument order: SmallInt, String, Boolean, Null, Integer and
    // Memo take the value first and the index second. Currency, Float, Date and DateTime take the
    // index first.
    auto insert = layer.CreateCommand("INSERT INTO T (ID, NAVN, BELOP, VERDI, DATO, FLAGG, NOTAT) "
                                      "VALUES (:ID, :NAVN, :BELOP, :VERDI, :DATO, "
                                      ":FLAGG, :NOTAT)");
    // ParamIndex ignores case and counts markers from 0, so :BELOP is 2. An unknown name gives -1.
    EXPECT_EQ(insert->ParamIndex("belop"), 2);
    EXPECT_EQ(insert->ParamIndex("mangler"), -1);
    insert->SetParamAsSmallInt(70000, 0); // taken as 16 bits: 4464
    insert->SetParamAsString("a'b", 1);
    insert->SetParamAsCurrency(2, Currency::Parse("0.0001"));
    insert->SetParamAsFloat(3, 2.5);
    // SetParamAsDate keeps only the date, so this row reads back at midnight. On the second
    // execution, SetParamAsDateTime keeps 13:45:10.
    insert->SetParamAsDate(4, when);
    insert->SetParamAsBoolean(true, 5);
    try {
        // Parameter 6, :NOTAT, is still unset, so Execute refuses before running. The bindings
        // already set stay in place for the retry.
        insert->Execute();
        FAIL() << "ran with an unbound parameter";
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Ingen verdi for parameteren 'NOTAT'");
    }
    insert->SetParamNull(true, 6);
    insert->Execute();
    // The second execution resets only ID, DATO, FLAGG and NOTAT. NAVN, BELOP and VERDI keep their
    // earlier values, otherwise this Execute would raise the missing-value error.
    insert->SetParamAsInteger(2, 0);
    insert->SetParamAsDateTime(4, when);
    insert->SetParamAsBoolean(false, 5);
    insert->SetParamAsMemo("lang tekst", 6);
    insert->Execute();

    auto select =
        layer.CreateCommand("SELECT ID, NAVN, BELOP, VERDI, DATO, FLAGG, NOTAT FROM T ORDER BY ID");
    // Rows are ordered by ID, so the second execution's ID 2 comes before 4464.
    select->Open();
    EXPECT_EQ(select->FieldIndex("dato"), 4);
    EXPECT_EQ(select->FieldAsInteger(0), 2);
    EXPECT_EQ(DateTimeToIso(select->FieldAsDateTime(4)), "2024-02-29 13:45:10.000");
    // FieldAsDate drops the 13:45:10 stored in the same column.
    EXPECT_EQ(DateTimeToIso(select->FieldAsDate(4)), "2024-02-29 00:00:00.000");
    EXPECT_FALSE(select->FieldAsBoolean(5));
    EXPECT_EQ(select->FieldAsString(6), "lang tekst");
    select->DataSet().Next();
    // The SmallInt 70000 was stored as 70000 - 65536 = 4464.
    EXPECT_EQ(select->FieldAsSmallInt(0), 4464);
    EXPECT_EQ(select->FieldAsString(1), "a'b");
    // Currency::FromRaw(1) equals the bound 0.0001, the smallest step at four decimals.
    EXPECT_EQ(select->FieldAsCurrency(2), Currency::FromRaw(1));
    EXPECT_DOUBLE_EQ(select->FieldAsFloat(3), 2.5);
    EXPECT_EQ(DateTimeToIso(select->FieldAsDateTime(4)), "2024-02-29 00:00:00.000");
    EXPECT_TRUE(select->FieldAsBoolean(5));
    EXPECT_TRUE(select->FieldAsVariant(6).IsNull());
    select->DataSet().Next();
    // Two Next calls over the two rows leave the dataset at Eof.
    EXPECT_TRUE(select->Eof());
}

// Column types as the embedded store declares them (the native driver reads the
// declared types; ODBC reports its own SQL types).
TEST(SQLiteDriver, ResultFieldsFollowDeclaredTypes) {
    TTempFolder folder;
    TSQLConnection connection("types");
    OpenNewStore(connection, folder.File("types.db"));
    // One row is inserted, but the checks below look only at the result's field definitions.
    connection.PrepareCached("INSERT INTO T (ID, NAVN) VALUES (1, 'x')").Statement->Execute();
    TClientDataSet ds;
    connection
        .PrepareCached(
            "SELECT ID, NAVN, BELOP, VERDI, DATO, FLAGG, DATA, NOTAT, COUNT(*), 'abc', 1.5, "
            "NAVN AS ID FROM T")
        .Statement->Open(ds);
    struct TExpected {
        const char* Name;
        TFieldType Type;
        int Size;
    };
    // Declared types decide each field: NUMERIC(15,4) is Currency, REAL is Float, TIMESTAMP is
    // DateTime, and VARCHAR(30) and CHAR(1) keep their lengths. TEXT and the literal 'abc' get
    // size 255. COUNT(*) is Largeint. A second column named ID is renamed ID_1 but keeps NAVN's
    // type and size.
    const TExpected expected[] = {
        {"ID", TFieldType::ftInteger, 0},        {"NAVN", TFieldType::ftString, 30},
        {"BELOP", TFieldType::ftCurrency, 0},    {"VERDI", TFieldType::ftFloat, 0},
        {"DATO", TFieldType::ftDateTime, 0},     {"FLAGG", TFieldType::ftString, 1},
        {"DATA", TFieldType::ftBlob, 0},         {"NOTAT", TFieldType::ftString, 255},
        {"COUNT(*)", TFieldType::ftLargeint, 0}, {"'abc'", TFieldType::ftString, 255},
        {"1.5", TFieldType::ftFloat, 0},         {"ID_1", TFieldType::ftString, 30},
    };
    // The count is asserted first, so the loop cannot index past the end of expected.
    ASSERT_EQ(ds.FieldCount(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < ds.FieldCount(); ++i) {
        SCOPED_TRACE(expected[i].Name);
        EXPECT_EQ(ds.FieldDefs()[i].Name, expected[i].Name);
        EXPECT_EQ(ds.FieldDefs()[i].DataType, expected[i].Type);
        EXPECT_EQ(ds.FieldDefs()[i].Size, expected[i].Size);
    }
}

// Row 2's date text cannot be read, so the whole OpenQuery fails with EConvertError naming the
// value and the column, and no partial result is returned.
TEST(SQLiteDriver, BadStoredDateFailsClearlyAndReleasesTheStatement) {
    FreeDBHlpr();
    SelectSQLite();
    TTempFolder folder;
    TSQLConnection connection("baddate");
    OpenNewStore(connection, folder.File("baddate.db"));
    // This test does not use the fixture, so it registers its connection itself. The unregister
    // and FreeDBHlpr calls at the end mirror TearDown.
    TdbXDataAccessLayer::RegisterConnection("BadDate", &connection);
    {
        TdbXDataAccessLayer layer("BadDate");
        layer.ExecSQL("INSERT INTO T (ID, DATO) VALUES (1, '2024-01-01 10:00:00.000')");
        layer.ExecSQL("INSERT INTO T (ID, DATO) VALUES (2, '31.12.2005')");
        try {
            layer.OpenQuery("SELECT ID, DATO FROM T ORDER BY ID");
            FAIL() << "a date the store cannot hold was read";
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), "'31.12.2005' er ikke en gyldig dato og tid i kolonnen DATO");
        }
        // A statement left mid-fetch would hold the table: dropping it would fail.
        EXPECT_NO_THROW(layer.ExecSQL("DROP TABLE T"));
    }
    TdbXDataAccessLayer::UnregisterConnection(&connection);
    FreeDBHlpr();
}

TEST(SQLiteDriver, RefusesASecondStatementInOneCall) {
    TTempFolder folder;
    TSQLConnection connection("two");
    OpenNewStore(connection, folder.File("two.db"));
    try {
        // Text holding two statements is refused already when it is prepared, with
        // ESQLDriverError.
        connection.PrepareCached("DELETE FROM T; DROP TABLE T");
        FAIL() << "a second statement was accepted";
    } catch (const ESQLDriverError& e) {
        EXPECT_STREQ(e.what(), "Bare én setning kan kjøres per kall");
    }
}

} // namespace
} // namespace sirko
