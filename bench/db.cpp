// The data access layer against a careful direct sqlite3 reader, measured the way the
// job meets them: cold, once per process. The parent builds one store file, then for
// each round starts a fresh process per side and work item, alternating which side
// goes first, and each child times its work once (process CPU time, since the
// machine is shared; wall time is shown too). The work: one 100,000-row, 10-column
// result; 10,000 single-row queries by key; 10,000 inserts in one transaction.
//
// The direct side produces the same values the layer hands its callers: integers,
// exact money (NUMERIC read as the raw 1/10000 count, as the layer reads it), doubles,
// date-times parsed from the stored ISO text and text copied out into one buffer per
// result, as the layer keeps it (no string object per value); rows go into a vector
// reserved up front (large result) or one struct (single rows). Opening the
// connection is outside the timed span on both sides. Both sides report a checksum of
// the values they read, and the parent refuses to print a ratio when they differ.
//
// Usage: bench_db [--rounds N]   (default 9). Target: layer / direct <= 1.3 on the
// large result and the single-row queries. For a profile of one side:
// bench_db --build FILE, then bench_db --child LargeResult|SingleRows|Inserts
// direct|layer FILE (prints CPU seconds, wall seconds and the checksum).
#include "core/Currency.h"
#include "core/DateTime.h"
#include "db/DBHlpr.h"
#include "db/SQLConnection.h"
#include "db/dbXDataAccessLayer.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

using namespace sirko;

namespace {

constexpr int kRows = 100000;
constexpr int kSingleRowQueries = 10000;
constexpr int kInserts = 10000;

constexpr const char* kQueryAll =
    "SELECT ID, NAVN, BELOP, VERDI, DATO, KASSENR, TEKST, ANTALL, PRIS, FLAGG "
    "FROM T WHERE ID > :FRA";
constexpr const char* kQueryOne =
    "SELECT ID, NAVN, BELOP, VERDI, DATO, KASSENR, TEKST, ANTALL, PRIS, FLAGG "
    "FROM T WHERE ID = :ID";
constexpr const char* kInsert = "INSERT INTO U (A, B, C, D) VALUES (:A, :B, :C, :D)";
constexpr const char* kDirectQueryAll =
    "SELECT ID, NAVN, BELOP, VERDI, DATO, KASSENR, TEKST, ANTALL, PRIS, FLAGG "
    "FROM T WHERE ID > ?";
constexpr const char* kDirectQueryOne =
    "SELECT ID, NAVN, BELOP, VERDI, DATO, KASSENR, TEKST, ANTALL, PRIS, FLAGG "
    "FROM T WHERE ID = ?";
constexpr const char* kDirectInsert = "INSERT INTO U (A, B, C, D) VALUES (?, ?, ?, ?)";

constexpr std::array<const char*, 3> kWorks = {"LargeResult", "SingleRows", "Inserts"};

[[noreturn]] void Die(const std::string& message) {
    std::fprintf(stderr, "bench_db: %s\n", message.c_str());
    std::exit(1);
}

void Exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK)
        Die(std::string(sql) + ": " + (error ? error : "?"));
}

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double WallSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BuildStore(const std::string& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) Die("cannot create " + file);
    Exec(db, "PRAGMA journal_mode = WAL");
    Exec(db, "CREATE TABLE T (ID INTEGER PRIMARY KEY, NAVN VARCHAR(30), BELOP NUMERIC(15,4), "
             "VERDI REAL, DATO TIMESTAMP, KASSENR INTEGER, TEKST VARCHAR(40), ANTALL INTEGER, "
             "PRIS NUMERIC(15,4), FLAGG CHAR(1))");
    Exec(db, "CREATE TABLE U (A INTEGER, B VARCHAR(30), C NUMERIC(15,4), D TIMESTAMP)");
    Exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO T VALUES (?,?,?,?,?,?,?,?,?,?)", -1, &insert, nullptr);
    for (int i = 1; i <= kRows; ++i) {
        const std::string name = "Vare " + std::to_string(i);
        const std::string when = DateTimeToIso(EncodeDate(2024, 1, 1) + i / 1000.0);
        sqlite3_bind_int(insert, 1, i);
        sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 3, i * 1.25);
        sqlite3_bind_double(insert, 4, i / 7.0);
        sqlite3_bind_text(insert, 5, when.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 6, i % 12);
        sqlite3_bind_text(insert, 7, "Salg av varer i butikk", -1, SQLITE_STATIC);
        sqlite3_bind_int(insert, 8, i % 50);
        sqlite3_bind_double(insert, 9, (i % 1000) + 0.5);
        sqlite3_bind_text(insert, 10, i % 2 ? "T" : "F", -1, SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Exec(db, "COMMIT");
    sqlite3_close(db);
}

// ---- the values both sides produce, and their checksum -----------------------------

// A text value: where its bytes lie in the result's one text buffer.
struct TTextRef {
    uint32_t Offset = 0, Length = 0;
};

struct TTexts {
    std::string Bytes;

    TTextRef Add(std::string_view text) {
        const TTextRef ref{static_cast<uint32_t>(Bytes.size()), static_cast<uint32_t>(text.size())};
        Bytes.append(text);
        return ref;
    }
    char First(TTextRef ref) const { return ref.Length ? Bytes[ref.Offset] : 0; }
};

struct TRow {
    int64_t Id = 0, KasseNr = 0, Antall = 0;
    int64_t Belop = 0, Pris = 0; // raw 1/10000
    double Verdi = 0;
    TDateTime Dato = 0;
    TTextRef Navn, Tekst, Flagg;
};

uint64_t Checksum(const TRow& r, const TTexts& texts) {
    return static_cast<uint64_t>(r.Id + r.KasseNr + r.Antall + r.Belop + r.Pris +
                                 std::llround(r.Verdi * 1000) + std::llround(r.Dato * 86400000) +
                                 static_cast<int64_t>(r.Navn.Length + r.Tekst.Length) +
                                 texts.First(r.Flagg));
}

uint64_t Checksum(TClientDataSet& ds) {
    uint64_t sum = 0;
    TTexts texts;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        TRow r;
        r.Id = ds.Fields(0).AsInteger();
        r.Navn = texts.Add(ds.Fields(1).AsString());
        r.Belop = ds.Fields(2).AsCurrency().Raw();
        r.Verdi = ds.Fields(3).AsFloat();
        r.Dato = ds.Fields(4).AsDateTime();
        r.KasseNr = ds.Fields(5).AsInteger();
        r.Tekst = texts.Add(ds.Fields(6).AsString());
        r.Antall = ds.Fields(7).AsInteger();
        r.Pris = ds.Fields(8).AsCurrency().Raw();
        r.Flagg = texts.Add(ds.Fields(9).AsString());
        sum += Checksum(r, texts);
    }
    return sum;
}

// ---- the direct side --------------------------------------------------------------

std::string_view Text(sqlite3_stmt* s, int c) {
    return {reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
            static_cast<size_t>(sqlite3_column_bytes(s, c))};
}

// NUMERIC keeps whole amounts as integers and the others as reals.
int64_t MoneyRaw(sqlite3_stmt* s, int c) {
    if (sqlite3_column_type(s, c) == SQLITE_INTEGER)
        return sqlite3_column_int64(s, c) * Currency::kScale;
    return Currency::FromDouble(sqlite3_column_double(s, c)).Raw();
}

void ReadRow(sqlite3_stmt* s, TRow& r, TTexts& texts) {
    r.Id = sqlite3_column_int64(s, 0);
    r.Navn = texts.Add(Text(s, 1));
    r.Belop = MoneyRaw(s, 2);
    r.Verdi = sqlite3_column_double(s, 3);
    const auto when = TryIsoToDateTime(std::string(Text(s, 4)));
    if (!when) Die("bad date-time");
    r.Dato = *when;
    r.KasseNr = sqlite3_column_int64(s, 5);
    r.Tekst = texts.Add(Text(s, 6));
    r.Antall = sqlite3_column_int64(s, 7);
    r.Pris = MoneyRaw(s, 8);
    r.Flagg = texts.Add(Text(s, 9));
}

sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
        Die(sqlite3_errmsg(db));
    return s;
}

// Where the timed span ends: the values are in the caller's hands. What follows (the
// checksum) is not timed.
struct TClock {
    double Cpu = CpuSeconds(), Wall = WallSeconds();
};

struct TMeasure {
    double Cpu = 0, Wall = 0;
    uint64_t Checksum = 0;
};

TMeasure Elapsed(const TClock& start, const TClock& stop, uint64_t checksum) {
    return {stop.Cpu - start.Cpu, stop.Wall - start.Wall, checksum};
}

TMeasure DirectLargeResult(sqlite3* db) {
    const TClock start;
    sqlite3_stmt* s = Prepare(db, kDirectQueryAll);
    std::vector<TRow> rows;
    rows.reserve(kRows);
    TTexts texts;
    sqlite3_bind_int(s, 1, 0);
    while (sqlite3_step(s) == SQLITE_ROW)
        ReadRow(s, rows.emplace_back(), texts);
    sqlite3_reset(s);
    const TClock stop;
    sqlite3_finalize(s);
    uint64_t sum = 0;
    for (const auto& r : rows)
        sum += Checksum(r, texts);
    return Elapsed(start, stop, rows.size() == kRows ? sum : 0);
}

// The single-row work is timed with each row dropped after use, as the job does; a
// second, untimed pass over the same keys gives the checksum.
uint64_t DirectSingleRowPass(sqlite3_stmt* s, bool checksum) {
    uint64_t sum = 0;
    TTexts texts;
    for (int i = 1; i <= kSingleRowQueries; ++i) {
        TRow row;
        texts.Bytes.clear();
        sqlite3_bind_int(s, 1, i * 7);
        if (sqlite3_step(s) == SQLITE_ROW) ReadRow(s, row, texts);
        sqlite3_reset(s);
        sum += checksum ? Checksum(row, texts) : static_cast<uint64_t>(row.Id);
    }
    return sum;
}

TMeasure DirectSingleRows(sqlite3* db) {
    const TClock start;
    sqlite3_stmt* s = Prepare(db, kDirectQueryOne);
    const uint64_t ids = DirectSingleRowPass(s, false);
    const TClock stop;
    const uint64_t sum = DirectSingleRowPass(s, true);
    sqlite3_finalize(s);
    return Elapsed(start, stop, ids > 0 ? sum : 0);
}

TMeasure DirectInserts(sqlite3* db) {
    const TClock start;
    sqlite3_stmt* s = Prepare(db, kDirectInsert);
    const TDateTime day = EncodeDateTime(2024, 5, 17, 12, 30);
    Exec(db, "BEGIN");
    for (int i = 0; i < kInserts; ++i) {
        const std::string name = "Linje " + std::to_string(i);
        const std::string when = DateTimeToIso(day);
        const Currency amount = Currency::FromRaw(i * 2500);
        sqlite3_bind_int64(s, 1, i);
        sqlite3_bind_text(s, 2, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        if (amount.Raw() % Currency::kScale == 0)
            sqlite3_bind_int64(s, 3, amount.Raw() / Currency::kScale);
        else
            sqlite3_bind_double(s, 3, amount.ToDouble());
        sqlite3_bind_text(s, 4, when.c_str(), static_cast<int>(when.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(s) != SQLITE_DONE) Die(sqlite3_errmsg(db));
        sqlite3_reset(s);
    }
    Exec(db, "COMMIT");
    const TClock stop;
    sqlite3_finalize(s);
    return Elapsed(start, stop, kInserts);
}

// ---- the layer side ---------------------------------------------------------------

TMeasure LayerLargeResult(TdbXDataAccessLayer& layer) {
    const TClock start;
    auto ds = layer.OpenQueryParams(kQueryAll, std::vector<Variant>{0});
    const TClock stop;
    return Elapsed(start, stop, ds->RecordCount() == kRows ? Checksum(*ds) : 0);
}

uint64_t LayerSingleRowPass(TdbXDataAccessLayer& layer, bool checksum) {
    uint64_t sum = 0;
    for (int i = 1; i <= kSingleRowQueries; ++i) {
        auto ds = layer.OpenQueryParams(kQueryOne, std::vector<Variant>{i * 7});
        sum += checksum ? Checksum(*ds) : static_cast<uint64_t>(ds->RecordCount());
    }
    return sum;
}

TMeasure LayerSingleRows(TdbXDataAccessLayer& layer) {
    const TClock start;
    const uint64_t rows = LayerSingleRowPass(layer, false);
    const TClock stop;
    return Elapsed(start, stop, rows > 0 ? LayerSingleRowPass(layer, true) : 0);
}

TMeasure LayerInserts(TdbXDataAccessLayer& layer) {
    const TClock start;
    const TDateTime when = EncodeDateTime(2024, 5, 17, 12, 30);
    layer.ExecSQL("BEGIN");
    for (int i = 0; i < kInserts; ++i)
        layer.ExecSQLParams(kInsert, std::vector<Variant>{i, "Linje " + std::to_string(i),
                                                          Currency::FromRaw(i * 2500),
                                                          Variant::FromDateTime(when)});
    layer.ExecSQL("COMMIT");
    const TClock stop;
    return Elapsed(start, stop, kInserts);
}

// ---- one cold round in this process -------------------------------------------------

TMeasure RunChild(const std::string& work, const std::string& side, const std::string& file) {
    // Each round inserts into an empty table; emptying it is not part of the work.
    if (work == "Inserts") {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        Exec(db, "DELETE FROM U");
        Exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
        sqlite3_close(db);
    }
    if (side == "direct") {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK)
            Die("cannot open " + file);
        sqlite3_busy_timeout(db, 5000);
        Exec(db, "PRAGMA schema_version");
        Exec(db, "PRAGMA journal_mode = WAL");
        const TMeasure m = work == "LargeResult"  ? DirectLargeResult(db)
                           : work == "SingleRows" ? DirectSingleRows(db)
                                                  : DirectInserts(db);
        sqlite3_close(db);
        return m;
    }
    SelectSQLite();
    TSQLConnection connection("Bench");
    connection.DriverName = "SQLite";
    connection.Params.Add("Database=" + file);
    connection.Params.Add("JournalMode=WAL");
    connection.Open();
    TdbXDataAccessLayer::RegisterConnection("Bench", &connection);
    TMeasure m;
    {
        TdbXDataAccessLayer layer("Bench");
        m = work == "LargeResult"  ? LayerLargeResult(layer)
            : work == "SingleRows" ? LayerSingleRows(layer)
                                   : LayerInserts(layer);
    }
    TdbXDataAccessLayer::UnregisterConnection(&connection);
    return m;
}

// ---- the parent: fresh processes, interleaved --------------------------------------

TMeasure Spawn(const std::string& self, const std::string& work, const std::string& side,
               const std::string& file) {
    const std::string command = "'" + self + "' --child " + work + " " + side + " '" + file + "'";
    FILE* child = popen(command.c_str(), "r");
    if (!child) Die("cannot start " + command);
    TMeasure m;
    unsigned long long checksum = 0;
    const int read = std::fscanf(child, "%lf %lf %llu", &m.Cpu, &m.Wall, &checksum);
    m.Checksum = checksum;
    if (pclose(child) != 0 || read != 3) Die("round failed: " + command);
    return m;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--child") {
        const TMeasure m = RunChild(argv[2], argv[3], argv[4]);
        std::printf("%.9f %.9f %llu\n", m.Cpu, m.Wall, static_cast<unsigned long long>(m.Checksum));
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--build") {
        BuildStore(argv[2]);
        return 0;
    }
    int rounds = 9;
    if (argc == 3 && std::string(argv[1]) == "--rounds") rounds = std::max(1, std::atoi(argv[2]));

    char pattern[] = "/tmp/zdal-bench-XXXXXX";
    if (!mkdtemp(pattern)) Die("cannot create a temporary folder");
    const std::string folder = pattern, file = folder + "/bench.db";
    BuildStore(file);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();

    std::map<std::string, std::map<std::string, std::vector<TMeasure>>> results;
    for (int round = 0; round < rounds; ++round)
        for (const char* work : kWorks)
            for (const char* side :
                 round % 2 ? std::array{"layer", "direct"} : std::array{"direct", "layer"})
                results[work][side].push_back(Spawn(self, work, side, file));
    std::filesystem::remove_all(folder);

    std::printf("cold rounds, one fresh process per side and round: %d (median CPU ms; "
                "median wall ms)\n",
                rounds);
    std::printf("  %-12s %10s %10s %8s   %10s %10s\n", "work", "direct", "layer", "ratio",
                "wall dir.", "wall layer");
    int status = 0;
    for (const char* work : kWorks) {
        std::vector<double> cpu[2], wall[2];
        bool same = true;
        const auto& direct = results[work]["direct"];
        const auto& layer = results[work]["layer"];
        for (size_t r = 0; r < direct.size(); ++r) {
            cpu[0].push_back(direct[r].Cpu * 1e3), wall[0].push_back(direct[r].Wall * 1e3);
            cpu[1].push_back(layer[r].Cpu * 1e3), wall[1].push_back(layer[r].Wall * 1e3);
            same = same && direct[r].Checksum == layer[r].Checksum && direct[r].Checksum != 0;
        }
        if (!same) {
            std::printf("  %-12s the two sides read different values\n", work);
            status = 1;
            continue;
        }
        std::printf("  %-12s %10.2f %10.2f %8.2f   %10.2f %10.2f\n", work, Median(cpu[0]),
                    Median(cpu[1]), Median(cpu[1]) / Median(cpu[0]), Median(wall[0]),
                    Median(wall[1]));
    }
    std::printf("target: layer / direct <= 1.3 on LargeResult and SingleRows\n");
    return status;
}
