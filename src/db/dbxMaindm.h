// The module that owns the program's database connections (indexes 0 to 4). Each is
// configured from its ini file in the program folder and registered with the data
// access layer under its name in DatabaseNames, after which every layer made by that
// name shares it.
//
// The main ini file (Sirko.ini) decides the dialect with its DRIVER line: MSSQL opens
// SQL Server through ODBC (FreeTDS); SQLITE, or no main ini file at all, opens the
// embedded store. The embedded default is one SQLite file per database in data/ of
// the program folder, created with the store schema on first use; a file that an ini
// file names must already exist. Each embedded connection attaches the other store
// files under their logical names, so "SirkoStoreVaresalg.BONG" works from any of
// them. SQLite sessions run with a busy timeout and WAL journal mode, so the point of
// sale can keep writing while the job reads, and with foreign keys on.
#pragma once

#include "SQLConnection.h"

#include <array>
#include <memory>
#include <string>

namespace sirko {

// The dialect a program folder asks for.
enum class TDatabaseDriver { SQLite, MSSQL };

class TdmdbxMain {
public:
    // Selects the dialect (DRIVER line of the main ini file, SQLite by default) in
    // DBHlpr and installs the matching schema functions.
    TdmdbxMain();
    // Unregisters all five connections and closes them.
    ~TdmdbxMain();
    TdmdbxMain(const TdmdbxMain&) = delete;
    TdmdbxMain& operator=(const TdmdbxMain&) = delete;

    TSQLConnection conSirkoDb, conVaresalgDb, conRapporterDb, conZRBTransactionsDb, conFakturaDb;

    bool UseMSSQL() const { return driver_ == TDatabaseDriver::MSSQL; }
    TDatabaseDriver Driver() const { return driver_; }

    // Indexes 0 to 4; any other index does nothing.
    void ConnectDatabase(int index, bool useDSN);
    void ConfigureAndOpen(int index, TSQLConnection& connection, bool useDSN);
    TSQLConnection* ConnectionByIndex(int index);
    void conDbAfterConnect(TSQLConnection& connection);

    // The embedded file of a database: ExePath + "data/" + name + ".db".
    static std::string DefaultDatabaseFile(int index);

private:
    void ConfigureSQLite(int index, TSQLConnection& connection);
    void ConfigureMSSQL(int index, TSQLConnection& connection, bool useDSN);
    std::string SQLiteFileOf(int index, bool createIfDefault);

    TDatabaseDriver driver_ = TDatabaseDriver::SQLite;
};

// The program-wide instance, set while one exists.
extern TdmdbxMain* dmdbxMain;

// The dialect the main ini file in the program folder asks for (DRIVER = SQLITE or
// MSSQL; no file or no line: SQLite). Raises Exception for any other driver, naming it.
TDatabaseDriver ReadDatabaseDriver();

} // namespace sirko
