// The dialect helper: the SQL Server rewrite word for word, the SQLite rewrite on
// statements the program runs, the one-way choice of the helper class, and the ODBC
// data source lookup behind the ini files with its diagnostic lines.
#include "test_dal_support.h"

#include "core/SirkoApplication.h"
#include "db/DBHlpr.h"
#include "support/StoreBuilder.h"

#include <gtest/gtest.h>
#include <odbcinst.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace sirko;
using namespace sirko::testing;

namespace {

// The helper is process-wide: every test starts and ends without one.
class DBHlprTest : public ::testing::Test {
protected:
    // Freeing before and after each case means the next DBHlpr() call builds a new helper, so a
    // selection made by an earlier case cannot make SelectMSSQL or SelectSQLite throw here.
    void SetUp() override { FreeDBHlpr(); }
    void TearDown() override { FreeDBHlpr(); }
};

void WriteFile(const std::filesystem::path& path, const std::string& text) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the caller reads it; an existing file is truncated.
    std::ofstream(path) << text;
}

} // namespace

// The cases show the rewrite is plain text replacement: || becomes + even inside a quoted string,
// and in "a|||b" the first two bars are taken left to right, giving "a+|b". A date cast is matched
// without regard to case and always written in lower case as datetime, and input with none of the
// markers comes back unchanged.
TEST(TMSSQLHelper, TranslateSQLReplacesTheThreeMarkersEverywhere) {
    const struct {
        const char* In;
        const char* Out;
    } cases[] = {
        {"select A.FORNAVN || ' ' || A.ETTERNAVN from ANSATT A",
         "select A.FORNAVN + ' ' + A.ETTERNAVN from ANSATT A"},
        {"select cast(X AS DATE) from T", "select cast(X as datetime) from T"},
        {"select cast ('2059-12-31' as date) as dato",
         "select cast ('2059-12-31' as datetime) as dato"},
        {"select 'a||b'", "select 'a+b'"},
        {"select * from BONG {$nolock$} where 1=1", "select * from BONG WITH(NOLOCK) where 1=1"},
        {"select a|||b", "select a+|b"},
        {"select ZNR from DAZIRAZUZSOPPGJOER", "select ZNR from DAZIRAZUZSOPPGJOER"},
        {"", ""},
    };
    // Built directly rather than through DBHlpr(), so these cases do not depend on which helper
    // the process has chosen.
    TMSSQLHelper helper;
    for (const auto& c : cases)
        EXPECT_EQ(helper.TranslateSQL(c.In), c.Out) << c.In;
}

// Current time and GetDate() become local text with milliseconds. A date cast becomes strftime
// over its operand, with a literal padded to midnight and a nested cast kept whole. The nolock
// marker vanishes but the two blanks around it stay, and "dbo." after a database name is dropped.
// || is left alone because SQLite concatenates with it. A quoted date or date-time literal is
// padded to the 23-character form, while a bare time is not.
TEST(TSQLiteHelper, TranslateSQLLeavesTheCommonDialectRunnableOnSQLite) {
    const std::string now = "strftime('%Y-%m-%d %H:%M:%f','now','localtime')";
    const struct {
        const char* In;
        std::string Out;
    } cases[] = {
        {"UPDATE T SET SLETTET=CURRENT_TIMESTAMP WHERE ZNR = :ZNR",
         "UPDATE T SET SLETTET=" + now + " WHERE ZNR = :ZNR"},
        {"select GetDate() as NAA", "select " + now + " as NAA"},
        {"select cast ('2059-12-31' as date) as dato",
         "select strftime('%Y-%m-%d %H:%M:%f','2059-12-31 00:00:00.000') as dato"},
        {"select CAST(B.DATOTID AS DATE) from BONG B",
         "select strftime('%Y-%m-%d %H:%M:%f',B.DATOTID) from BONG B"},
        {"select cast(cast(X as varchar(10)) as date)",
         "select strftime('%Y-%m-%d %H:%M:%f',cast(X as varchar(10)))"},
        {"cast('Sum perioden' as varchar(50))as UKEDAGNAVN",
         "cast('Sum perioden' as varchar(50))as UKEDAGNAVN"},
        {"select * from BONG {$NOLOCK$} where 1=1", "select * from BONG  where 1=1"},
        {"select COUNT(*) from SirkoStoreVaresalg.dbo.BONG",
         "select COUNT(*) from SirkoStoreVaresalg.BONG"},
        {"select FORNAVN || ' ' || ETTERNAVN from ANSATT",
         "select FORNAVN || ' ' || ETTERNAVN from ANSATT"},
        {"where dato = '2005-12-31'", "where dato = '2005-12-31 00:00:00.000'"},
        {"values ('2011-04-01 00:30:01','00:30:01')",
         "values ('2011-04-01 00:30:01.000','00:30:01')"},
        // Quoted text and comments are not rewritten.
        {"select 'CURRENT_TIMESTAMP {$NOLOCK$} dbo.X' -- GetDate()",
         "select 'CURRENT_TIMESTAMP {$NOLOCK$} dbo.X' -- GetDate()"},
        {"select MY_CURRENT_TIMESTAMP, xdbo.T", "select MY_CURRENT_TIMESTAMP, xdbo.T"},
    };
    TSQLiteHelper helper;
    for (const auto& c : cases)
        EXPECT_EQ(helper.TranslateSQL(c.In), c.Out) << c.In;
}

TEST(TSQLiteHelper, TranslatedTimesAndCastsRunAsLocalIsoText) {
    TStoreBuilder store;
    // TStoreBuilder leaves the process on the SQLite helper; the statements below rely on its
    // rewrite of CURRENT_TIMESTAMP and of the date casts.
    ASSERT_TRUE(DBHlpr()->IsSQLite());
    const int znr = store.AddDazirazuzsOppgjoer();
    store.Exec("UPDATE DAZIRAZUZSOPPGJOER SET SLETTET=CURRENT_TIMESTAMP WHERE ZNR = :ZNR", {{znr}});
    const std::string slettet =
        store.Scalar("SELECT SLETTET FROM DAZIRAZUZSOPPGJOER WHERE ZNR = :ZNR", {{znr}}).AsString();
    const std::string local = DateTimeToIso(Now());
    // 23 characters is the "YYYY-MM-DD HH:MM:SS.SSS" form that strftime with %f produces;
    // comparing the first 13 characters checks the date and the hour against the local clock.
    ASSERT_EQ(slettet.size(), 23u) << slettet;
    EXPECT_EQ(slettet.substr(0, 13), local.substr(0, 13)) << "local time, not UTC";

    // A date cast of a column keeps its stored form, so it compares with bound days.
    store.AddBong({.DatoTid = EncodeDateTime(2024, 3, 1, 23, 59, 59)});
    // The receipt sits one second before midnight. The column is compared as its full stored text,
    // so it is at or after the bound day and before the next one, and the count is 1. The last
    // argument runs the query on the sales database.
    EXPECT_EQ(store
                  .Scalar("SELECT COUNT(*) FROM BONG WHERE CAST(DATOTID AS DATE) >= :D AND "
                          "cast(DATOTID as date) < :E",
                          {{DT(EncodeDate(2024, 3, 1)), DT(EncodeDate(2024, 3, 2))}},
                          "SirkoStoreVaresalg")
                  .AsInteger(),
              1);
}

// Reading UseMSSQL before any helper exists gives false, and the first DBHlpr() call then builds
// the SQL Server helper. Naming the same class afterwards is accepted and keeps the instance.
// Asking for SQLite throws EInvalidHelperClassInit and leaves the existing helper in place.
TEST_F(DBHlprTest, TheHelperClassCanOnlyBeConfirmedOnceTheHelperExists) {
    EXPECT_FALSE(UseMSSQL());
    ASSERT_TRUE(DBHlpr()->IsMSSQL()) << "SQL Server is the class the program starts with";
    TDBHelper* helper = DBHlpr();
    SetHelperClassType(HelperClassOf<TMSSQLHelper>("TMSSQLHelper"));
    EXPECT_TRUE(SelectMSSQL());
    EXPECT_TRUE(UseMSSQL());
    EXPECT_EQ(DBHlpr(), helper);
    try {
        SelectSQLite();
        FAIL() << "expected EInvalidHelperClassInit";
    } catch (const EInvalidHelperClassInit& e) {
        EXPECT_EQ(e.Message(), "Invalid use of DBHlpr, can not set HelperClassType after the "
                               "Helper is created.");
    }
    EXPECT_EQ(DBHlpr(), helper);
    EXPECT_TRUE(DBHlpr()->IsMSSQL());
}

// With no helper yet, SelectSQLite decides the class that the first DBHlpr() call builds; the
// SQLite helper numbers procedure parameters from 0.
TEST_F(DBHlprTest, SelectingBeforeTheFirstUseDecidesTheHelper) {
    EXPECT_TRUE(SelectSQLite());
    EXPECT_FALSE(UseMSSQL());
    EXPECT_TRUE(DBHlpr()->IsSQLite());
    EXPECT_FALSE(DBHlpr()->IsMSSQL());
    EXPECT_EQ(DBHlpr()->FirstProcParamIndex(), 0);
}

// A fresh helper has TransactionSwitch off, so StartTransaction returns the empty descriptor and
// records it as LastTransactionDesc, and Commit and Rollback return without throwing.
TEST_F(DBHlprTest, TransactionsWithTheSwitchOffGiveAnEmptyDescriptorAndDoNothing) {
    TDBHelper* helper = DBHlpr();
    ASSERT_FALSE(helper->TransactionSwitch);
    EXPECT_EQ(helper->StartTransaction(0), TTransactionDesc{});
    EXPECT_EQ(LastTransactionDesc(), TTransactionDesc{});
    EXPECT_NO_THROW(helper->Commit(0));
    EXPECT_NO_THROW(helper->Rollback(0, TTransactionDesc{}));
    EXPECT_FALSE(helper->InTransaction(0)) << "no connections module: no connection to ask";
}

namespace {

// unixODBC reads ODBCSYSINI once per process, so the private ODBC configuration is
// one folder for the whole test program.
struct TOdbcFolder {
    // Whichever of the two test sources constructs first decides the folder: an inherited
    // ODBCSYSINI is reused, otherwise a new folder is made and exported.
    TOdbcFolder() {
        // Shared with the data access tests (test_dal_support.h): whichever comes first
        // makes the folder, the other adds its entries.
        if (const char* shared = std::getenv("ODBCSYSINI")) {
            Path = shared;
        } else {
            char pattern[] = "/tmp/zuridirad-odbc-XXXXXX";
            // mkdtemp rewrites the six X characters in place, so the pattern must be a writable
            // array rather than a string literal; a null result means no folder was made.
            if (!mkdtemp(pattern)) throw std::runtime_error("cannot create the ODBC folder");
            Path = pattern;
            setenv("ODBCSYSINI", Path.c_str(), 1);
            // Pointing ODBCINI into the same folder keeps unixODBC from reading the user's own
            // data sources.
            setenv("ODBCINI", (Path / "user-odbc.ini").c_str(), 1);
        }
        // Appending keeps entries the other test source may already have written, and the leading
        // newline starts the section on a fresh line.
        std::ofstream(Path / "odbc.ini", std::ios::app)
            << "\n[StoreDSN]\nDriver = FreeTDS\nServer = butikkserver\n"
               "Database = SirkoDB\nPassword = hemmelig\n";
    }
    ~TOdbcFolder() {
        std::error_code ec;
        // The error_code overload cannot throw, which matters because this runs in a destructor at
        // process exit.
        std::filesystem::remove_all(Path, ec);
    }
    std::filesystem::path Path;
};

const std::filesystem::path& OdbcFolder() {
    // A function-local static is built on the first call only, so the folder and its odbc.ini
    // entry exist once per process and are removed at exit.
    static const TOdbcFolder folder;
    return folder.Path;
}

// A program folder with ini files; the diagnostic log is captured for the scope.
class DSNTest : public DBHlprTest {
protected:
    void SetUp() override {
        DBHlprTest::SetUp();
        char pattern[] = "/tmp/zuridirad-dsn-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        oldExePath_ = SirkoApplication().ExePath;
        // The trailing slash matters: the helper appends the ini file name directly, as the
        // expected log lines show.
        SirkoApplication().ExePath = folder_.string() + "/";
        logger_ = std::make_shared<spdlog::logger>(
            "capture", std::make_shared<spdlog::sinks::ostream_sink_mt>(log_));
        // %v writes only the message, so captured lines can be compared as exact strings.
        logger_->set_pattern("%v");
        previous_ = spdlog::default_logger();
        spdlog::set_default_logger(logger_);
    }
    void TearDown() override {
        // When SetUp stopped at the failed mkdtemp, previous_ was never saved, and this check
        // avoids installing a null logger.
        if (previous_) spdlog::set_default_logger(previous_);
        SirkoApplication().ExePath = oldExePath_;
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        DBHlprTest::TearDown();
    }
    std::string Log() const { return log_.str(); }
    // unixODBC keeps the first configuration folder it saw in a process; when another
    // test of this program got there first, the data source cannot be ours.
    bool OwnOdbcConfiguration() {
        OdbcFolder();
        char server[64] = {};
        // Reads the Server entry of StoreDSN from whatever configuration unixODBC has bound; only
        // this folder's entry has the expected server.
        SQLGetPrivateProfileString("StoreDSN", "Server", "", server, sizeof server, "odbc.ini");
        return std::string(server) == "butikkserver";
    }

    std::filesystem::path folder_;
    std::string oldExePath_;
    std::ostringstream log_;
    std::shared_ptr<spdlog::logger> logger_, previous_;
};

} // namespace

TEST_F(DSNTest, ServerAndDatabaseComeFromTheDataSourceTheIniFileNames) {
    if (!OwnOdbcConfiguration())
        GTEST_SKIP() << "unixODBC already reads another configuration in this process";
    // Keys are matched without regard to case and with blanks around the equals sign, so "odbc dsn
    // = StoreDSN" names the data source; index 1 reads Varesalg.ini, as the log shows.
    WriteFile(folder_ / "Varesalg.ini", "[Database]\nSERVER NAME=x\nodbc dsn = StoreDSN\n");
    SelectMSSQL();
    EXPECT_EQ(DBHlpr()->ServerFromDSN(1), "butikkserver");
    EXPECT_EQ(DBHlpr()->DatabaseFromDSN(1), "SirkoDB");
    const std::string file = folder_.string() + "/Varesalg.ini";
    // Each lookup logs two lines: the ini file it reads, and the data source written as a registry
    // key path.
    EXPECT_EQ(Log(), "[TMSSQLHelper] Loading ODBC_DSN from file - " + file + "\n" +
                         "[TMSSQLHelper] Loaded : Server butikkserver from key - "
                         "SOFTWARE\\ODBC\\ODBC.INI\\StoreDSN\\\n" +
                         "[TMSSQLHelper] Loading ODBC_DSN from file - " + file + "\n" +
                         "[TMSSQLHelper] Loaded : DataBase SirkoDB from key - "
                         "SOFTWARE\\ODBC\\ODBC.INI\\StoreDSN\\\n");
}

TEST_F(DSNTest, MissingPiecesGiveEmptyTextAndThePasswordIsNeverLogged) {
    if (!OwnOdbcConfiguration())
        GTEST_SKIP() << "unixODBC already reads another configuration in this process";
    // Index 0 reads Sirko.ini, 2 ZRBTransactions.ini, 3 Faktura.ini and 4 Rapporter.ini; each one
    // shows a different way for the lookup to come back empty.
    WriteFile(folder_ / "Sirko.ini", "ODBC DSN=StoreDSN\n");
    WriteFile(folder_ / "ZRBTransactions.ini", "ODBC DSN=Ukjent\n");
    WriteFile(folder_ / "Faktura.ini", "SERVER NAME=x\n");
    EXPECT_EQ(DBHlpr()->ReadDSNValue(0, "Password"), "hemmelig");
    EXPECT_EQ(Log().find("hemmelig"), std::string::npos) << Log();
    EXPECT_EQ(DBHlpr()->ReadDSNValue(0, "Port"), "");
    EXPECT_EQ(DBHlpr()->ServerFromDSN(2), "") << "data source not configured";
    EXPECT_EQ(DBHlpr()->ServerFromDSN(3), "") << "no ODBC DSN line";
    // str("") empties the captured buffer, so the next comparison sees only the lines of one call.
    log_.str("");
    EXPECT_EQ(DBHlpr()->ServerFromDSN(4), "") << "no ini file";
    EXPECT_EQ(Log(), "[TMSSQLHelper] Loading ODBC_DSN from file - " + folder_.string() +
                         "/Rapporter.ini\n");
    log_.str("");
    // For index 6 the lookup writes no log line at all, unlike index 4, whose file is merely
    // absent.
    EXPECT_EQ(DBHlpr()->ReadDSNValue(6, "Server"), "");
    EXPECT_EQ(Log(), "");
}

TEST_F(DSNTest, DatabasePasswordReadsTheLowerCaseIniFileOfTheIndex) {
    // The file is written with a lower-case name and index 1 still finds it, while index 0 has no
    // file and index 9 gives empty text.
    WriteFile(folder_ / "varesalg.ini", "PASSWORD=plovbrunq\n");
    EXPECT_EQ(DBHlpr()->DatabasePassword(1), "plovbrunq");
    EXPECT_EQ(DBHlpr()->DatabasePassword(0), "") << "no ini file";
    EXPECT_EQ(DBHlpr()->DatabasePassword(9), "");
}

namespace {

// A helper whose data source lookup fails, as an unreadable ODBC configuration would.
class TFailingLookupHelper : public TMSSQLHelper {
public:
    explicit TFailingLookupHelper(bool standardError) : standardError_(standardError) {}
    // Overriding ReadDSNValue is enough to make ServerFromDSN and DatabaseFromDSN fail, since they
    // reach the data source through it.
    std::string ReadDSNValue(int, const std::string&) const override {
        if (standardError_) throw EDatabaseError("odbc.ini is unreadable");
        // A non-standard exception, whose cause the warning gives as "ukjent feil".
        throw 42;
    }

private:
    bool standardError_;
};

} // namespace

// The lookup stays non-fatal (the connection opens without server or database), but
// the failure leaves a warning in the diagnostic log.
TEST(DSNLookup, FailureGivesEmptyTextAndAWarningWithTheCause) {
    const struct {
        bool StandardError;
        const char* Cause;
    } cases[] = {{true, "odbc.ini is unreadable"}, {false, "ukjent feil"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Cause);
        // Declared inside the loop, so each case checks only its own warnings.
        TCapturedLog log;
        const TFailingLookupHelper helper(c.StandardError);
        EXPECT_EQ(helper.ServerFromDSN(1), "");
        EXPECT_EQ(helper.DatabaseFromDSN(1), "");
        // Both lookups return empty text, and each leaves a warning naming the value, the database
        // index and the cause.
        for (const char* value : {"Server", "DataBase"})
            EXPECT_NE(log.Text().find(std::string("[warning] [TMSSQLHelper] Kan ikke lese ") +
                                      value + " fra ODBC-datakilden til database 1: " + c.Cause),
                      std::string::npos)
                << log.Text();
    }
}
