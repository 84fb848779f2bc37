// The connections module and the connection component: parameter lines, the ":name"
// scan, the embedded default store in a fresh program folder, ini files that name a
// driver or a file, and the failures a site meets (missing or foreign file, unknown
// data source, unreachable server).
#include "test_dal_support.h"

#include "core/SirkoApplication.h"
#include "db/DBFunksjoner.h"
#include "db/DBHlpr.h"
#include "db/GDBPassOrd.h"
#include "db/dbXDataAccessLayer.h"
#include "db/dbxMaindm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace sirko {
namespace {

using testing::TCapturedLog;
using testing::TTempFolder;

TEST(ConnectionParams, EmptyValueRemovesTheLine) {
    TConnectionParams p;
    for (const char* line : {"BlobSize=-1", "HostName=", "User_Name=QYSirkoLogin", "Password="})
        p.Add(line);
    p.SetValue("user_name", "");
    p.SetValue("Password", "");
    p.SetValue("HOSTNAME", "srv");
    p.SetValue("DataBase", "store");
    EXPECT_EQ(p.Lines(),
              (std::vector<std::string>{"BlobSize=-1", "HOSTNAME=srv", "DataBase=store"}));
    EXPECT_EQ(p.Value("hostname"), "srv");
    EXPECT_EQ(p.Value("Password"), "");
    EXPECT_FALSE(p.Has("User_Name"));
}

TEST(ParseSQLParams, MarkersBecomePositionalOutsideLiteralsAndComments) {
    struct TCase {
        const char* Sql;
        const char* Expected;
        std::vector<std::string> Names;
    };
    const TCase cases[] = {
        {"SELECT * FROM T WHERE A = :a AND B=:B_2",
         "SELECT * FROM T WHERE A = ? AND B=?",
         {"a", "B_2"}},
        {"SELECT ':x', \"c:y\", [d:z] FROM T WHERE A = :a",
         "SELECT ':x', \"c:y\", [d:z] FROM T WHERE A = ?",
         {"a"}},
        {"SELECT 'it''s :x' || :y", "SELECT 'it''s :x' || ?", {"y"}},
        {"SELECT a::int, :b -- :c\n, /* :d */ :e",
         "SELECT a::int, ? -- :c\n, /* :d */ ?",
         {"b", "e"}},
        {"SELECT :a, :a", "SELECT ?, ?", {"a", "a"}},
        {"SELECT 1 WHERE x = ':'", "SELECT 1 WHERE x = ':'", {}},
        {"SELECT 'open :x", "SELECT 'open :x", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sql);
        const TParsedSQL parsed = ParseSQLParams(c.Sql);
        EXPECT_EQ(parsed.Sql, c.Expected);
        EXPECT_EQ(parsed.ParamNames, c.Names);
    }
}

// Values given by name land on their markers whatever their order; a missing or a
// stray name is an error naming the statement, never a shifted amount.
TEST(VerdierEtterNavn, PutsEachValueOnItsMarkerAndRefusesAMismatch) {
    const char* sql = "UPDATE L SET DEBET = :debet, KREDIT = :KREDIT WHERE ZNR = :znr OR X = :ZNR";
    const auto verdier =
        VerdierEtterNavn(sql, {{"ZNR", 7}, {"kredit", Variant(2.5)}, {"DEBET", Variant(1.5)}});
    ASSERT_EQ(verdier.size(), 4u);
    EXPECT_EQ(verdier[0].AsFloat(), 1.5);
    EXPECT_EQ(verdier[1].AsFloat(), 2.5);
    EXPECT_EQ(verdier[2].AsInteger(), 7);
    EXPECT_EQ(verdier[3].AsInteger(), 7);

    const auto feilVed = [](const std::function<void()>& kall) -> std::string {
        try {
            kall();
        } catch (const EDatabaseError& e) {
            return e.what();
        }
        return "no error";
    };
    EXPECT_THAT(
        feilVed([&] {
            VerdierEtterNavn(sql, {{"ZNR", 7}, {"DEBET", 1}});
        }),
        ::testing::HasSubstr("Ingen verdi for parameteren 'KREDIT' i \"UPDATE L SET DEBET"));
    EXPECT_THAT(feilVed([&] {
                    VerdierEtterNavn(sql, {{"ZNR", 7}, {"DEBET", 1}, {"KREDIT", 2}, {"MVA", 25}});
                }),
                ::testing::HasSubstr("Ingen parameter 'MVA' i \"UPDATE"));
}

// A fresh program folder with the dialect helper and program folder of its own.
class ConnectionsModule : public ::testing::Test {
protected:
    void SetUp() override {
        previousExePath_ = SirkoApplication().ExePath;
        previousFunksjoner_ = DBFunksjonerClass;
        SirkoApplication().ExePath = folder_.Dir() + "/";
        FreeDBHlpr();
    }
    void TearDown() override {
        module_.reset();
        FreeDBHlpr();
        SirkoApplication().ExePath = previousExePath_;
        DBFunksjonerClass = previousFunksjoner_; // the module sets it with the dialect
    }
    TdmdbxMain& Module() {
        module_ = std::make_unique<TdmdbxMain>();
        return *module_;
    }

    TTempFolder folder_;
    std::unique_ptr<TdmdbxMain> module_;
    std::string previousExePath_;
    TDBFunksjonerClass previousFunksjoner_;
};

TEST_F(ConnectionsModule, WithoutIniFilesOpensTheEmbeddedStore) {
    TCapturedLog log;
    TdmdbxMain& dm = Module();
    EXPECT_FALSE(dm.UseMSSQL());
    EXPECT_TRUE(DBHlpr()->IsSQLite());
    for (int i = 0; i < 3; ++i)
        dm.ConnectDatabase(i, dm.UseMSSQL());
    for (const char* file :
         {"data/Sirko.db", "data/SirkoStoreVaresalg.db", "data/ZRBTransactions.db"})
        EXPECT_TRUE(std::filesystem::exists(folder_.File(file))) << file;

    TdbXDataAccessLayer main("SIRKO");
    EXPECT_EQ(&main.Connection(), &dm.conSirkoDb);
    EXPECT_EQ(main.OpenQuery("PRAGMA journal_mode")->Fields(0).AsString(), "wal");
    EXPECT_EQ(main.OpenQuery("PRAGMA foreign_keys")->Fields(0).AsInteger(), 1);
    // A plain commit is not synced (NORMAL = 1); a real transaction is (FULL = 2) from its
    // start to its end, committed or rolled back.
    const auto synkronisering = [&] {
        return main.OpenQuery("PRAGMA synchronous")->Fields(0).AsInteger();
    };
    EXPECT_EQ(synkronisering(), 1);
    for (const bool bekreft : {true, false}) {
        auto transaksjon = main.BeginDatabaseTransaction();
        EXPECT_EQ(synkronisering(), 2);
        if (bekreft) transaksjon->Commit();
        transaksjon.reset();
        EXPECT_EQ(synkronisering(), 1) << (bekreft ? "after a commit" : "after a rollback");
    }
    // The other store files answer under their logical names, in SQL Server spelling too.
    main.OpenQuery("SELECT COUNT(*) FROM SirkoStoreVaresalg.dbo.BONG");
    TdbXDataAccessLayer sales("SirkoStoreVaresalg");
    EXPECT_EQ(&sales.Connection(), &dm.conVaresalgDb);
    EXPECT_EQ(TdbXDataAccessLayer("ZRBTransactions").Connection().Name, "ZRBTransactions");
    EXPECT_NE(log.Text().find("Kobler til SQLite-databasen " + folder_.File("data/Sirko.db")),
              std::string::npos)
        << log.Text();

    // An embedded procedure of the store schema runs through the layer.
    EXPECT_EQ(main.ExecProc("GET_DAZIRAZUZSOPPGJOERGENFELTID", std::nullopt), 1);
}

TEST_F(ConnectionsModule, OtherIndexesDoNothingAndDestructionUnregisters) {
    {
        TdmdbxMain& dm = Module();
        dm.ConnectDatabase(5, false);
        dm.ConnectDatabase(-1, false);
        EXPECT_EQ(dm.ConnectionByIndex(5), nullptr);
        EXPECT_THROW(TdbXDataAccessLayer("Etikett"), EListError);
        dm.ConnectDatabase(0, false);
        EXPECT_NO_THROW(TdbXDataAccessLayer("Sirko"));
    }
    module_.reset();
    EXPECT_THROW(TdbXDataAccessLayer("Sirko"), EListError);
}

TEST_F(ConnectionsModule, IniFileNamesAnSQLiteFileThatMustExist) {
    folder_.Write("Sirko.ini", "DRIVER=SQLITE\nSERVER NAME=butikk.db\n");
    TdmdbxMain& dm = Module();
    EXPECT_FALSE(dm.UseMSSQL());
    try {
        dm.ConnectDatabase(0, false);
        FAIL() << "a missing file was opened";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Databasefilen " + folder_.File("butikk.db") + " som " +
                                   folder_.File("Sirko.ini") + " viser til, finnes ikke");
    }
    EXPECT_FALSE(std::filesystem::exists(folder_.File("butikk.db")));

    folder_.Write("butikk.db",
                  "dette er ingen database, bare tekst som fyller mer enn en side .......");
    try {
        dm.ConnectDatabase(0, false);
        FAIL() << "a file that is not a database was opened";
    } catch (const ESQLDriverError& e) {
        EXPECT_EQ(e.Message(), "file is not a database: " + folder_.File("butikk.db"));
    }
}

TEST_F(ConnectionsModule, UnknownDriverIsNamed) {
    folder_.Write("sirko.ini", "DRIVER=INTERBASE\n");
    try {
        Module();
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Ukjent databasedriver 'INTERBASE' i " + folder_.File("sirko.ini") +
                                   " (DRIVER må være SQLITE eller MSSQL)");
    }
}

TEST_F(ConnectionsModule, SqlServerSettingsComeFromTheIniFileAndNeverReachTheLog) {
    testing::TOdbcTestSetup::Instance();
    folder_.Write("Sirko.ini", "DRIVER=MSSQL\nODBC DSN=IngenSlikKilde\nPASSWORD=plovbrunq\n");
    TCapturedLog log;
    TdmdbxMain& dm = Module();
    EXPECT_TRUE(dm.UseMSSQL());
    EXPECT_TRUE(DBHlpr()->IsMSSQL());
    try {
        dm.ConnectDatabase(0, true);
        FAIL() << "an unknown data source was opened";
    } catch (const ESQLDriverError& e) {
        EXPECT_NE(e.Message().find("Data source name not found"), std::string::npos) << e.Message();
    }
    // No USER NAME line: the built-in user line is removed, not kept; the DSN gave no
    // server or database, so those lines are gone too.
    const auto& p = dm.conSirkoDb.Params;
    EXPECT_FALSE(p.Has("User_Name"));
    EXPECT_FALSE(p.Has("HostName"));
    EXPECT_FALSE(p.Has("DataBase"));
    EXPECT_EQ(p.Value("Password"), "plovbrunq");
    EXPECT_EQ(p.Value("ClientCharset"), "UTF-8");
    EXPECT_EQ(p.Value("DSN"), "IngenSlikKilde");
    EXPECT_NE(log.Text().find("Connecting to SQL Server"), std::string::npos);
    EXPECT_EQ(log.Text().find("plovbrunq"), std::string::npos);
}

TEST_F(ConnectionsModule, SqlServerThroughTheTestDataSource) {
    // The SQLite ODBC driver stands in for the server: the DSN route end to end.
    testing::TOdbcTestSetup::Instance();
    folder_.Write("Sirko.ini", std::string("DRIVER=MSSQL\nODBC DSN=") + testing::kTestDsn +
                                   "\nUSER NAME=butikk\n");
    TdmdbxMain& dm = Module();
    dm.ConnectDatabase(0, false);
    EXPECT_EQ(dm.conSirkoDb.Params.Value("User_Name"), "butikk");
    TdbXDataAccessLayer layer("Sirko");
    EXPECT_EQ(layer.Connection().Driver().DbmsName(), "SQLite");
    EXPECT_EQ(layer.OpenQuery("SELECT 1 + 1")->Fields(0).AsInteger(), 2);
}

// FreeTDS takes a data source or a server, never both: with a data source the server
// and port come from odbc.ini even when the parameters name them too (as the
// connections module does when it reads them from the data source).
TEST(OdbcDriver, ClosedServerPortFailsWithFreeTdsConnectionErrorWithOrWithoutADataSource) {
    const auto& setup = testing::TOdbcTestSetup::Instance();
    ASSERT_NE(setup.ClosedPort(), 0);
    const std::string port = "Port=" + std::to_string(setup.ClosedPort());
    const std::vector<std::string> common = {"DataBase=Sirko", "User_Name=sa", "Password=x;y}z",
                                             "LoginTimeout=5"};
    const struct {
        const char* Form;
        std::vector<std::string> Lines;
    } cases[] = {
        {"data source", {std::string("DSN=") + testing::kClosedTdsDsn, "HostName=127.0.0.1", port}},
        {"driver and server",
         {std::string("ODBCDriver=") + testing::kFreeTdsDriver, "HostName=127.0.0.1", port,
          "ODBC.TDS_Version=7.3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Form);
        TSQLConnection connection("tds");
        connection.DriverName = "MSSQL";
        for (const auto& lines : {c.Lines, common})
            for (const auto& line : lines)
                connection.Params.Add(line);
        try {
            connection.Open();
            ADD_FAILURE() << "connected to a closed port";
        } catch (const ESQLDriverError& e) {
            EXPECT_NE(e.Message().find("[FreeTDS][SQL Server]Unable to connect"), std::string::npos)
                << e.Message();
        }
        EXPECT_FALSE(connection.Connected());
    }
}

} // namespace
} // namespace sirko
