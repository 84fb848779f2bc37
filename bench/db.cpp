// The data access layer against the same work done directly with the sqlite3 C API
// in the same run, on one store file: a 100,000-row, 10-column result; 10,000
// single-row queries; 10,000 inserts. The direct side reuses one prepared statement
// and reads every column with its natural type (integers, doubles, text copied out),
// which is what a hand-written reader would do; dates are formatted per row on both
// sides. Ratios use the best CPU time over the repetitions (--benchmark_repetitions):
// the machine is shared, and wall time follows the load. Inserts run inside one transaction
// on both sides, so the figure is the layer's cost and not the disk's. The program
// prints each layer/direct ratio after the benchmark table; the target is 1.5.
#include "core/DateTime.h"
#include "db/DBHlpr.h"
#include "db/SQLConnection.h"
#include "db/dbXDataAccessLayer.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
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

struct TStore {
    std::string Folder;
    std::string File;
    sqlite3* Direct = nullptr;
    TSQLConnection Connection{"Bench"};

    TStore() {
        char pattern[] = "/tmp/zdal-bench-XXXXXX";
        Folder = mkdtemp(pattern);
        File = Folder + "/bench.db";
        sqlite3_open(File.c_str(), &Direct);
        Exec("PRAGMA journal_mode = WAL");
        Exec("CREATE TABLE T (ID INTEGER PRIMARY KEY, NAVN VARCHAR(30), BELOP NUMERIC(15,4), VERDI "
             "REAL, "
             "DATO TIMESTAMP, KASSENR INTEGER, TEKST VARCHAR(40), ANTALL INTEGER, PRIS "
             "NUMERIC(15,4), FLAGG CHAR(1))");
        Exec("CREATE TABLE U (A INTEGER, B VARCHAR(30), C NUMERIC(15,4), D TIMESTAMP)");
        Exec("BEGIN");
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(Direct, "INSERT INTO T VALUES (?,?,?,?,?,?,?,?,?,?)", -1, &insert,
                           nullptr);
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
        Exec("COMMIT");

        SelectSQLite();
        Connection.DriverName = "SQLite";
        Connection.Params.Add("Database=" + File);
        Connection.Params.Add("JournalMode=WAL");
        Connection.Open();
        TdbXDataAccessLayer::RegisterConnection("Bench", &Connection);
    }
    ~TStore() {
        TdbXDataAccessLayer::UnregisterConnection(&Connection);
        Connection.Close();
        sqlite3_close(Direct);
        std::filesystem::remove_all(Folder);
    }
    void Exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(Direct, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", sql, error);
            std::exit(1);
        }
    }
};

TStore& Store() {
    static TStore store;
    return store;
}

// One row as a hand-written reader keeps it.
struct TDirectRow {
    int64_t Id, KasseNr, Antall;
    double Belop, Verdi, Pris;
    std::string Navn, Dato, Tekst, Flagg;
};

std::string Text(sqlite3_stmt* s, int c) {
    return std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                       static_cast<size_t>(sqlite3_column_bytes(s, c)));
}

void ReadDirect(sqlite3_stmt* s, std::vector<TDirectRow>& rows) {
    while (sqlite3_step(s) == SQLITE_ROW)
        rows.push_back({sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 5),
                        sqlite3_column_int64(s, 7), sqlite3_column_double(s, 2),
                        sqlite3_column_double(s, 3), sqlite3_column_double(s, 8), Text(s, 1),
                        Text(s, 4), Text(s, 6), Text(s, 9)});
    sqlite3_reset(s);
}

void BM_LargeResult_Direct(benchmark::State& state) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(Store().Direct,
                       "SELECT ID, NAVN, BELOP, VERDI, DATO, KASSENR, TEKST, ANTALL, PRIS, FLAGG "
                       "FROM T WHERE ID > ?",
                       -1, &s, nullptr);
    for (auto _ : state) {
        std::vector<TDirectRow> rows;
        sqlite3_bind_int(s, 1, 0);
        ReadDirect(s, rows);
        benchmark::DoNotOptimize(rows.data());
        if (rows.size() != kRows) state.SkipWithError("wrong row count");
    }
    sqlite3_finalize(s);
}

void BM_LargeResult_Layer(benchmark::State& state) {
    TdbXDataAccessLayer layer("Bench");
    for (auto _ : state) {
        auto ds = layer.OpenQueryParams(kQueryAll, std::vector<Variant>{0});
        benchmark::DoNotOptimize(ds.get());
        if (ds->RecordCount() != kRows) state.SkipWithError("wrong row count");
    }
}

void BM_SingleRows_Direct(benchmark::State& state) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(Store().Direct,
                       "SELECT ID, NAVN, BELOP, VERDI, DATO, KASSENR, TEKST, ANTALL, PRIS, FLAGG "
                       "FROM T WHERE ID = ?",
                       -1, &s, nullptr);
    for (auto _ : state) {
        for (int i = 1; i <= kSingleRowQueries; ++i) {
            std::vector<TDirectRow> rows;
            sqlite3_bind_int(s, 1, i * 7);
            ReadDirect(s, rows);
            benchmark::DoNotOptimize(rows.data());
        }
    }
    sqlite3_finalize(s);
}

void BM_SingleRows_Layer(benchmark::State& state) {
    TdbXDataAccessLayer layer("Bench");
    for (auto _ : state) {
        for (int i = 1; i <= kSingleRowQueries; ++i) {
            auto ds = layer.OpenQueryParams(kQueryOne, std::vector<Variant>{i * 7});
            benchmark::DoNotOptimize(ds.get());
        }
    }
}

// Both sides insert into an empty table, so neither pays for the other's rows.
void EmptyInsertTable(benchmark::State& state) {
    state.PauseTiming();
    Store().Exec("DELETE FROM U");
    Store().Exec("PRAGMA wal_checkpoint(TRUNCATE)");
    state.ResumeTiming();
}

void BM_Inserts_Direct(benchmark::State& state) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(Store().Direct, "INSERT INTO U (A, B, C, D) VALUES (?, ?, ?, ?)", -1, &s,
                       nullptr);
    const TDateTime day = EncodeDateTime(2024, 5, 17, 12, 30);
    for (auto _ : state) {
        EmptyInsertTable(state);
        Store().Exec("BEGIN");
        for (int i = 0; i < kInserts; ++i) {
            const std::string name = "Linje " + std::to_string(i);
            const std::string when = DateTimeToIso(day);
            sqlite3_bind_int64(s, 1, i);
            sqlite3_bind_text(s, 2, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(s, 3, i * 0.25);
            sqlite3_bind_text(s, 4, when.c_str(), static_cast<int>(when.size()), SQLITE_TRANSIENT);
            sqlite3_step(s);
            sqlite3_reset(s);
        }
        Store().Exec("COMMIT");
    }
    sqlite3_finalize(s);
}

void BM_Inserts_Layer(benchmark::State& state) {
    TdbXDataAccessLayer layer("Bench");
    const TDateTime when = EncodeDateTime(2024, 5, 17, 12, 30);
    for (auto _ : state) {
        EmptyInsertTable(state);
        layer.ExecSQL("BEGIN");
        for (int i = 0; i < kInserts; ++i)
            layer.ExecSQLParams(kInsert, std::vector<Variant>{i, "Linje " + std::to_string(i),
                                                              Currency::FromRaw(i * 2500),
                                                              Variant::FromDateTime(when)});
        layer.ExecSQL("COMMIT");
    }
}

BENCHMARK(BM_LargeResult_Direct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeResult_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SingleRows_Direct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SingleRows_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Inserts_Direct)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Inserts_Layer)->Unit(benchmark::kMillisecond);

// Keeps each run's time per iteration so the ratios can be printed at the end.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
            const std::string name = run.run_name.function_name;
            const double time = run.GetAdjustedCPUTime();
            if (!times_.count(name) || time < times_[name]) times_[name] = time;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios() const {
        std::printf("\nlayer / direct sqlite3 (target <= 1.5):\n");
        for (const char* work : {"LargeResult", "SingleRows", "Inserts"}) {
            const auto direct = times_.find(std::string("BM_") + work + "_Direct");
            const auto layer = times_.find(std::string("BM_") + work + "_Layer");
            if (direct != times_.end() && layer != times_.end() && direct->second > 0)
                std::printf("  %-12s %.2f\n", work, layer->second / direct->second);
        }
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Store();
    TRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
