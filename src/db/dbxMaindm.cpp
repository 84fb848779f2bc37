// The connections module: dialect choice at creation, configuring each connection
// from its ini file, the embedded default store files, registration by name.
//
// The settings the store's own client gave by option number after connecting have
// per-driver equivalents here, carried as parameter lines so a private copy of a
// connection (CreateOwnConnection) gets them too: SQLite runs with a 5 s busy
// timeout (the point of sale may hold the write lock briefly), WAL journal mode (its
// writes do not block the job's reads) with commits synced only for real transactions,
// and foreign keys on; ODBC asks FreeTDS for a
// UTF-8 client character set, the program's text encoding.
#include "dbxMaindm.h"

#include "BaseDataAccessLayer.h"
#include "DBFunksjoner.h"
#include "DBHlpr.h"
#include "GDBPassOrd.h"
#include "StoreSchema.h"
#include "dbXDataAccessLayer.h"

#include "core/SirkoApplication.h"
#include "core/Text.h"

#include <spdlog/spdlog.h>

#include <filesystem>

namespace sirko {

TdmdbxMain* dmdbxMain = nullptr;

namespace {

constexpr const char* kLogName = "[TdmdbxMain]";
// The store databases every embedded connection can reach by their logical names.
constexpr int kStoreDatabaseCount = 3;

std::string IniPathOf(int index) {
    const auto path =
        FindFileNoCase(SirkoApplication().ExePath, DatabaseIniFiles[static_cast<size_t>(index)]);
    return path ? *path : std::string();
}

std::string IniValueOf(int index, std::string_view key) {
    const std::string path = IniPathOf(index);
    return path.empty() ? std::string() : ReadIniValue(path, key);
}

} // namespace

TDatabaseDriver ReadDatabaseDriver() {
    const std::string ini = IniPathOf(0);
    if (ini.empty()) return TDatabaseDriver::SQLite;
    const std::string driver = ReadIniValue(ini, "DRIVER");
    if (SameText(driver, "SQLITE")) return TDatabaseDriver::SQLite;
    if (SameText(driver, "MSSQL")) return TDatabaseDriver::MSSQL;
    if (!driver.empty())
        throw Exception("Ukjent databasedriver '" + driver + "' i " + ini +
                        " (DRIVER må være SQLITE eller MSSQL)");
    // Ini files written for the store's server name an ODBC data source and carry no
    // DRIVER line; without a data source the file only holds user settings.
    return ReadIniValue(ini, "ODBC DSN").empty() ? TDatabaseDriver::SQLite : TDatabaseDriver::MSSQL;
}

TdmdbxMain::TdmdbxMain() {
    driver_ = ReadDatabaseDriver();
    if (driver_ == TDatabaseDriver::MSSQL) {
        if (SelectMSSQL()) DBFunksjonerClass = DBFunksjonerClassOf<TMSSQLDBFunksjoner>();
    } else if (SelectSQLite()) {
        DBFunksjonerClass = DBFunksjonerClassOf<TSQLiteDBFunksjoner>();
    }
    for (int i = 0; i < 5; ++i) {
        TSQLConnection& c = *ConnectionByIndex(i);
        c.Name = DatabaseNames[static_cast<size_t>(i)];
        c.LoginPrompt = false;
        c.AfterConnect = [this](TSQLConnection& connection) { conDbAfterConnect(connection); };
    }
    SetConnectionResolver([this](int index) { return ConnectionByIndex(index); });
    dmdbxMain = this;
}

TdmdbxMain::~TdmdbxMain() {
    for (int i = 0; i < 5; ++i)
        TdbXDataAccessLayer::UnregisterConnection(ConnectionByIndex(i));
    SetConnectionResolver(nullptr);
    if (dmdbxMain == this) dmdbxMain = nullptr;
}

TSQLConnection* TdmdbxMain::ConnectionByIndex(int index) {
    switch (index) {
    case 0:
        return &conSirkoDb;
    case 1:
        return &conVaresalgDb;
    case 2:
        return &conZRBTransactionsDb;
    case 3:
        return &conFakturaDb;
    case 4:
        return &conRapporterDb;
    default:
        return nullptr;
    }
}

void TdmdbxMain::ConnectDatabase(int index, bool useDSN) {
    if (TSQLConnection* connection = ConnectionByIndex(index))
        ConfigureAndOpen(index, *connection, useDSN);
}

void TdmdbxMain::ConfigureAndOpen(int index, TSQLConnection& connection, bool useDSN) {
    if (DBHlpr()->IsMSSQL())
        ConfigureMSSQL(index, connection, useDSN);
    else
        ConfigureSQLite(index, connection);
    connection.Close();
    connection.Open();
    TdbXDataAccessLayer::UnregisterConnection(&connection);
    TdbXDataAccessLayer::RegisterConnection(DatabaseNames[static_cast<size_t>(index)], &connection);
}

void TdmdbxMain::ConfigureMSSQL(int index, TSQLConnection& connection, bool useDSN) {
    spdlog::info("{} Connecting to SQL Server", kLogName);
    connection.DriverName = "MSSQL";
    connection.LibraryName = "libodbc.so.2";
    connection.GetDriverFunc = "SQLDriverConnect";
    connection.VendorLib = "libtdsodbc.so";
    TConnectionParams& p = connection.Params;
    p.Clear();
    for (const char* line : {"BlobSize=-1", "HostName=", "DataBase=", "User_Name=QYSirkoLogin",
                             "Password=", "LongStrings=True", "EnableBCD=False", "FetchAll=True"})
        p.Add(line);
    if (useDSN) {
        p.SetValue("DataBase", DBHlpr()->DatabaseFromDSN(index));
        p.SetValue("HostName", DBHlpr()->ServerFromDSN(index));
    }
    // unixODBC resolves the data source itself; without one, FreeTDS is reached
    // directly on the server the ini file names.
    const std::string dsn = IniValueOf(index, "ODBC DSN");
    p.SetValue("DSN", dsn);
    if (dsn.empty() && p.Value("HostName").empty())
        p.SetValue("HostName", IniValueOf(index, "SERVER NAME"));
    p.SetValue("ClientCharset", "UTF-8");
    p.SetValue("Password", DBHlpr()->DatabasePassword(index));
    p.SetValue("User_Name", IniValueOf(index, "USER NAME"));
}

void TdmdbxMain::ConfigureSQLite(int index, TSQLConnection& connection) {
    const std::string file = SQLiteFileOf(index, true);
    spdlog::info("{} Kobler til SQLite-databasen {}", kLogName, file);
    connection.DriverName = "SQLite";
    connection.LibraryName = "libsqlite3.so.0";
    connection.GetDriverFunc = "sqlite3_open_v2";
    connection.VendorLib = "";
    TConnectionParams& p = connection.Params;
    p.Clear();
    p.Add("Database=" + file);
    p.Add("BusyTimeout=5000");
    p.Add("ForeignKeys=True");
    p.Add("JournalMode=WAL");
    // A commit outside a real transaction (a log row, a parameter) is not synced; the
    // real ones (a day's settlement, an export stamp, a definition import) are.
    p.Add("Synchronous=NORMAL");
    // Databases without a store schema (3, 4) start as empty files.
    if (index >= kStoreDatabaseCount) p.Add("Create=True");
    for (int other = 0; other < kStoreDatabaseCount; ++other)
        if (other != index)
            p.Add(std::string("Attach.") + DatabaseNames[static_cast<size_t>(other)] + "=" +
                  SQLiteFileOf(other, true));
}

std::string TdmdbxMain::DefaultDatabaseFile(int index) {
    return SirkoApplication().ExePath + "data/" + DatabaseNames[static_cast<size_t>(index)] + ".db";
}

std::string TdmdbxMain::SQLiteFileOf(int index, bool createIfDefault) {
    const std::string ini = IniPathOf(index);
    const std::string named = ini.empty() ? std::string() : ReadIniValue(ini, "SERVER NAME");
    if (!named.empty()) {
        std::filesystem::path path(named);
        if (path.is_relative()) path = std::filesystem::path(SirkoApplication().ExePath) / path;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec))
            throw Exception("Databasefilen " + path.string() + " som " + ini +
                            " viser til, finnes ikke");
        return path.string();
    }
    const std::string file = DefaultDatabaseFile(index);
    if (createIfDefault && index < kStoreDatabaseCount)
        EnsureStoreDatabase(file, DatabaseNames[static_cast<size_t>(index)]);
    return file;
}

void TdmdbxMain::conDbAfterConnect(TSQLConnection& connection) {
    spdlog::debug("{} Koblet til {} ({})", kLogName, connection.Name,
                  connection.Driver().DbmsName());
}

} // namespace sirko
