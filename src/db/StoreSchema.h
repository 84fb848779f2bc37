// The embedded store's schema: the scripts of schema/ built into the program, and
// the one step that turns a missing default database file into a store. The
// connections module calls EnsureStoreDatabase for the default files in data/ only;
// a file that an ini file names is the site's and is never created or changed here.
// The file is built under a temporary name and renamed into place, so a failed or
// interrupted creation never leaves a half-made store that a later run would take
// for a real one.
#pragma once

#include <string>
#include <string_view>

struct sqlite3;

namespace sirko {

// The schema script of a store database by logical name ("Sirko",
// "SirkoStoreVaresalg", "ZRBTransactions"; case ignored); empty when it has none.
std::string_view StoreSchemaScript(std::string_view databaseName);

// Runs the schema script of databaseName on an open database. Raises Exception
// with SQLite's message when the script fails or the database has no script.
void CreateStoreSchema(sqlite3* db, std::string_view databaseName);

// When fileName does not exist: creates it (and its folder) with the schema of
// databaseName, logs that to the diagnostic log, and answers true. An existing file
// is left as it is (false).
bool EnsureStoreDatabase(const std::string& fileName, std::string_view databaseName);

} // namespace sirko
