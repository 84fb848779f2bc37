// Creation of the embedded store files from the schema scripts built in at compile
// time (StoreSchemaScripts.cpp, generated from schema/*.sql). The script runs in one
// transaction: the calendar alone is 22,000 rows, which take seconds one commit at a
// time and a few milliseconds together.
#include "db/StoreSchema.h"

#include "core/Exceptions.h"
#include "core/Filer.h"
#include "core/Text.h"

#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include <array>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace sirko {

// Generated from schema/*.sql by src/db/CMakeLists.txt.
extern const char* const kSchemaSirko;
extern const char* const kSchemaSirkoStoreVaresalg;
extern const char* const kSchemaZRBTransactions;

namespace {

struct TSqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

void RunScript(sqlite3* db, const std::string& script, const std::string& what) {
    char* error = nullptr;
    if (sqlite3_exec(db, script.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        throw Exception(what + ": " + message);
    }
}

} // namespace

std::string_view StoreSchemaScript(std::string_view databaseName) {
    static const std::array<std::pair<const char*, const char*>, 3> scripts = {{
        {"Sirko", kSchemaSirko},
        {"SirkoStoreVaresalg", kSchemaSirkoStoreVaresalg},
        {"ZRBTransactions", kSchemaZRBTransactions},
    }};
    for (const auto& [name, script] : scripts)
        if (SameText(name, databaseName)) return script;
    return {};
}

void CreateStoreSchema(sqlite3* db, std::string_view databaseName) {
    const std::string_view script = StoreSchemaScript(databaseName);
    const std::string what = "Kunne ikke opprette databasen " + std::string(databaseName);
    if (script.empty()) throw Exception(what + ": ingen skjema for denne databasen");
    RunScript(db, "BEGIN", what);
    try {
        RunScript(db, std::string(script), what);
        RunScript(db, "COMMIT", what);
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

bool EnsureStoreDatabase(const std::string& fileName, std::string_view databaseName) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(fileName, ec)) return false;
    const fs::path target(fileName);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // Unique per process, so two programs starting at once do not share a half file.
    const std::string temporary = fileName + ".new" + std::to_string(getpid());
    fs::remove(temporary, ec);
    try {
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(temporary.c_str(), &raw,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        std::unique_ptr<sqlite3, TSqliteCloser> db(raw);
        if (rc != SQLITE_OK)
            throw Exception("Kunne ikke opprette databasen " + std::string(databaseName) + ": " +
                            (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
        CreateStoreSchema(db.get(), databaseName);
        db.reset();
        // Another program may have created the file meanwhile, and may have it open
        // already: theirs stays, ours goes.
        if (!RenameNoReplace(temporary, fileName)) {
            fs::remove(temporary, ec);
            return false;
        }
    } catch (...) {
        fs::remove(temporary, ec);
        throw;
    }
    spdlog::info("Opprettet databasen {} med butikkskjemaet: {}", databaseName, fileName);
    return true;
}

} // namespace sirko
