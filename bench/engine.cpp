// The figures engine against fair baselines, on an embedded store of 31 days x 1,000
// receipts (3 lines and 1 payment each) made in a temporary program folder:
//
// 1. Whole process, cold: `finansrapport --dump` of a definition with 5 SQL sections
//    over the 31 days (start, connections, import check, definition load, run, JSON
//    out) against a process that opens the same connections and runs the same 5
//    statements alone through the data access layer (this executable with
//    --baseline-sql). Both are fresh processes every time, run alternately; the file
//    cache is warm for both alike. Target: ratio <= 2.
// 2. Merge by link column: two statements of N rows each merged into N rows, against
//    the same two statements run alone through the layer (in-process); N = 25,000,
//    50,000, 100,000 shows that the merge grows linearly. Target: 100,000 rows < 0.3 s.
// 3. Import of delivered definition files with 2,000 column rows (binary datapackets),
//    including the verified zip backups. Target: < 0.5 s.
// 4. A sales point loop over one day (sales points 0 to 100 and the receipts' own),
//    one statement of the day's payments per sales point merged by sales point, against
//    the same statements for the same sales points run alone through the layer
//    (in-process). Target: ratio <= 2.
//
// The figures are printed after the runs; take them from a release build.
#include "core/ClientDataSet.h"
#include "core/DateTime.h"
#include "core/SirkoApplication.h"
#include "db/DBHlpr.h"
#include "db/dbXDataAccessLayer.h"
#include "db/dbxMaindm.h"
#include "engine/FinansOppgjoerdm.h"
#include "engine/FinansRapportDefinisjonerdm.h"

#include <benchmark/benchmark.h>

#include "support/Prosess.h"
#include "support/Tilkobling.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <tuple>
#include <vector>

extern char** environ;
using namespace sirko;
using sirko::bench::KjoerProsess;
using sirko::bench::KobleButikk;
using sirko::bench::Median;

namespace {

// 31 days of 1,000 receipts each gives 31,000 receipts. The fill statement in LagButikk spreads
// them with I / 1000 and I % 1000 written into its SQL text, so changing kBongerPerDag alone does
// not change how many receipts fall on each day.
constexpr int kDager = 31;
constexpr int kBongerPerDag = 1000;
// The first and last day of the report period. Periode turns kTil into an exclusive upper bound,
// so all of 31 March is included.
const TDateTime kFra = EncodeDate(2024, 3, 1);
const TDateTime kTil = EncodeDate(2024, 3, 31);

// This gives a half-open period, from :fradato up to but not including :tildato. The trailing
// space is needed because the text is joined straight in front of "GROUP BY".
constexpr const char* kPeriode = "WHERE B.DATOTID >= :fradato AND B.DATOTID < :tildato ";
// These are the five section statements of the 'Bench' report, numbered 1 to 5 by their index.
// Sections 2 and 4 build NOEKKEL from the day and the register or cashier number, so that each
// output row has its own link value.
const std::vector<std::string> kSeksjonsSql = {
    std::string("SELECT substr(B.DATOTID, 1, 10) AS DAG, SUM(BM.BELOEP) AS BELOEP, COUNT(*) AS "
                "ANTALL FROM BONG B JOIN BONGBETMID BM ON BM.BONGID = B.BONGID ") +
        kPeriode + "GROUP BY 1",
    std::string("SELECT substr(B.DATOTID, 1, 10) || '-' || B.KASSENR AS NOEKKEL, B.KASSENR AS "
                "KASSENR, SUM(V.OMSETNING) AS OMSETNING, SUM(V.MVABELOEP) AS MVABELOEP FROM BONG "
                "B JOIN BONGVARE V ON V.BONGID = B.BONGID ") +
        kPeriode + "GROUP BY 1, 2",
    std::string("SELECT V.MVAPROSENT AS MVAPROSENT, SUM(V.OMSETNING) AS OMSETNING, "
                "SUM(V.MVABELOEP) AS MVABELOEP FROM BONG B JOIN BONGVARE V ON V.BONGID = "
                "B.BONGID ") +
        kPeriode + "GROUP BY 1",
    std::string("SELECT substr(B.DATOTID, 1, 10) || '-' || B.KASSERERNR AS NOEKKEL, "
                "B.KASSERERNR AS KASSERERNR, COUNT(*) AS ANTALL, SUM(V.OMSETNING) AS OMSETNING "
                "FROM BONG B JOIN BONGVARE V ON V.BONGID = B.BONGID ") +
        kPeriode + "GROUP BY 1, 2",
    std::string("SELECT V.VARENR AS VARENR, SUM(V.STK) AS STK, SUM(V.OMSETNING) AS OMSETNING "
                "FROM BONG B JOIN BONGVARE V ON V.BONGID = B.BONGID ") +
        kPeriode + "GROUP BY 1",
};
// These are the column definitions for each section, in the same order as kSeksjonsSql. LagButikk
// numbers them DEFNR 1, 2, 3 and so on in this order, under OPPSETTNR equal to the section number.
const std::vector<std::vector<std::pair<std::string, std::string>>> kSeksjonsKolonner = {
    {{"DAG", "STRING"}, {"BELOEP", "CURRENCY"}, {"ANTALL", "INTEGER"}},
    {{"NOEKKEL", "STRING"},
     {"KASSENR", "INTEGER"},
     {"OMSETNING", "CURRENCY"},
     {"MVABELOEP", "CURRENCY"}},
    {{"MVAPROSENT", "FLOAT"}, {"OMSETNING", "CURRENCY"}, {"MVABELOEP", "CURRENCY"}},
    {{"NOEKKEL", "STRING"},
     {"KASSERERNR", "INTEGER"},
     {"ANTALL", "INTEGER"},
     {"OMSETNING", "CURRENCY"}},
    {{"VARENR", "INTEGER"}, {"STK", "FLOAT"}, {"OMSETNING", "CURRENCY"}},
};
// This holds the link column of each section, by index. Each name is one of that statement's
// output columns.
const std::vector<std::string> kLinkFelt = {"DAG", "NOEKKEL", "MVAPROSENT", "NOEKKEL", "VARENR"};
// The statement gives one row per sales point that has receipts in the period. Every receipt in
// the store carries UTSALGSSTEDNR 0, so for one day only sales point 0 gives a row.
constexpr const char* kUtsalgsstedSql =
    "SELECT B.UTSALGSSTEDNR, SUM(BM.BELOEP) AS BELOEP, COUNT(*) AS ANTALL FROM BONG B JOIN "
    "BONGBETMID BM ON BM.BONGID = B.BONGID WHERE B.UTSALGSSTEDNR = :utsalgsstednr AND "
    "B.DATOTID >= :fradato AND B.DATOTID < :tildato GROUP BY B.UTSALGSSTEDNR";

// The folder passed to the definitions module, which the benchmarks use to load definitions and to
// write import files.
std::string ProgramMappe() {
    return SirkoApplication().ExePath;
}

// The parameters are :fradato and :tildato, in that order. :tildato is kTil + 1, so with the
// filter "< :tildato" the last receipts of 31 March are still counted.
std::vector<Variant> Periode() {
    return {Variant::FromDateTime(kFra), Variant::FromDateTime(kTil + 1)};
}

// The baseline process: the same connections and the same five statements, nothing else.
int BaselineSql() {
    // The connections stay open until the function returns; the statements below run on them.
    auto tilkoblinger = KobleButikk();
    size_t rader = 0;
    for (const auto& sql : kSeksjonsSql) {
        // A new layer is made for each statement, the same way the engine's baseline arms in this
        // file open one per statement.
        auto lag = DataAccessLayerClass("SirkoStoreVaresalg");
        rader += static_cast<size_t>(lag->OpenQueryParams(sql, Periode())->RecordCount());
    }
    // The exit status is 0 only when the statements found rows, so a child run against an empty
    // store shows up as a failure.
    return rader > 0 ? 0 : 1;
}

// Fills the store and writes three report definitions: 'Bench' (five sections), 'Flett' (merge)
// and 'Steder' (sales point loop). The store data goes into one transaction; the definitions go to
// the "Sirko" database afterwards.
void LagButikk() {
    auto lag = DataAccessLayerClass("SirkoStoreVaresalg");
    const int antall = kDager * kBongerPerDag;
    auto transaksjon = lag->BeginDatabaseTransaction();
    lag->ExecSQLParams(
        "INSERT INTO BONG (BONGID, BONGNR, DATOTID, KASSENR, KASSERERNR, ANSATTNR, UTSALGSSTEDNR) "
        "WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I < :antall - 1) "
        "SELECT I + 1, I + 1, strftime('%Y-%m-%d %H:%M:%S.000', '2024-03-01 08:00:00', '+' || "
        "(I / 1000) || ' days', '+' || ((I % 1000) * 43) || ' seconds'), 1 + I % 5, 1 + I % 7, "
        "1 + I % 7, 0 FROM N",
        std::vector<Variant>{antall});
    lag->ExecSQL("INSERT INTO BONGVARE (BONGID, LINJENR, VARENR, STK, OMSETNING, MVAPROSENT, "
                 "MVABELOEP) SELECT B.BONGID, L.L, 1 + (B.BONGID * 7 + L.L) % 200, 1, "
                 "round(((B.BONGID * 37 + L.L * 11) % 20000) / 100.0, 2), CASE L.L WHEN 1 THEN 15 "
                 "ELSE 25 END, round(((B.BONGID * 37 + L.L * 11) % 20000) / 500.0, 2) FROM BONG B, "
                 "(SELECT 1 AS L UNION ALL SELECT 2 UNION ALL SELECT 3) L");
    // This must run after the lines are inserted. It makes one payment per receipt equal to the
    // sum of that receipt's lines, so the payment totals in section 1 match the line totals in the
    // other sections.
    lag->ExecSQL("INSERT INTO BONGBETMID (BONGID, BETALINGSMIDDELNR, BELOEP) SELECT BONGID, 1, "
                 "SUM(OMSETNING) FROM BONGVARE GROUP BY BONGID");
    transaksjon->Commit();

    // The definitions are written outside the store transaction, through a layer on "Sirko".
    auto hoved = DataAccessLayerClass("Sirko");
    std::string dataFetch;
    // This builds "[S1:1]SQL(1);[S2:2]SQL(2);…" in section order. Only the first entry has no
    // leading semicolon.
    for (size_t s = 0; s < kSeksjonsSql.size(); ++s) {
        const int nr = static_cast<int>(s) + 1;
        dataFetch += (s ? ";" : "") + std::string("[S") + std::to_string(nr) + ":" +
                     std::to_string(nr) + "]SQL(" + std::to_string(nr) + ")";
        // SQLNR equals the section number, so the reference SQL(nr) in dataFetch points at this
        // statement.
        hoved->ExecSQLParams("INSERT INTO FINANSRAPPORTSQL (SQLNR, DATABASENAVN, SQLTEKST, "
                             "LINKFELT) VALUES (:NR, 'SirkoStoreVaresalg', :SQL, :LINK)",
                             std::vector<Variant>{nr, kSeksjonsSql[s], kLinkFelt[s]});
        // DEFNR starts again at 1 for every section, and OPPSETTNR nr ties these columns to the
        // section.
        int defNr = 1;
        for (const auto& [felt, type] : kSeksjonsKolonner[s])
            hoved->ExecSQLParams("INSERT INTO FINANSRAPPORTKOLONNE (OPPSETTNR, DEFNR, FELTNAVN, "
                                 "DATATYPE) VALUES (:O, :D, :F, :T)",
                                 std::vector<Variant>{nr, defNr++, felt, type});
    }
    hoved->ExecSQLParams("INSERT INTO FINANSRAPPORT (RAPPORTNAVN, PERIODE, DATAFETCH) VALUES "
                         "('Bench', 4, :DF)",
                         std::vector<Variant>{dataFetch});

    // The merge report: two statements of :znr rows each on the same link values.
    const char* rekke = "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I "
                        "< :znr) ";
    // Statements 100 and 101 each give the rows I = 1 to :znr. Statement 101 returns them in
    // reverse order, so the merge has to pair rows by the LINK value and not by position.
    hoved->ExecSQLParams(
        "INSERT INTO FINANSRAPPORTSQL (SQLNR, DATABASENAVN, SQLTEKST, LINKFELT) "
        "VALUES (100, 'Sirko', :A, 'LINK'), (101, 'Sirko', :B, 'LINK')",
        std::vector<Variant>{std::string(rekke) + "SELECT I AS LINK, I * 2 AS A FROM N",
                             std::string(rekke) + "SELECT I AS LINK, I * 3 AS B FROM N ORDER BY "
                                                  "I DESC"});
    // These are the columns of setup 100: the link column and one value column from each
    // statement.
    for (auto [d, f] : {std::pair{1, "LINK"}, {2, "A"}, {3, "B"}})
        hoved->ExecSQLParams("INSERT INTO FINANSRAPPORTKOLONNE (OPPSETTNR, DEFNR, FELTNAVN, "
                             "DATATYPE) VALUES (100, :D, :F, 'INTEGER')",
                             std::vector<Variant>{d, f});
    // The 'Flett' report draws on statements 100 and 101. BM_FlettKjoering runs it by this name.
    hoved->ExecSQL("INSERT INTO FINANSRAPPORT (RAPPORTNAVN, PERIODE, DATAFETCH) VALUES "
                   "('Flett', 1, '[F:100]SQL(100),SQL(101)')");

    // The sales point loop report.
    hoved->ExecSQLParams("INSERT INTO FINANSRAPPORTSQL (SQLNR, DATABASENAVN, SQLTEKST, LINKFELT) "
                         "VALUES (200, 'SirkoStoreVaresalg', :SQL, 'UTSALGSSTEDNR')",
                         std::vector<Variant>{kUtsalgsstedSql});
    // These are the columns of setup 200, which match the output of kUtsalgsstedSql.
    for (auto [d, f, t] : {std::tuple{1, "UTSALGSSTEDNR", "INTEGER"},
                           {2, "BELOEP", "CURRENCY"},
                           {3, "ANTALL", "INTEGER"}})
        hoved->ExecSQLParams("INSERT INTO FINANSRAPPORTKOLONNE (OPPSETTNR, DEFNR, FELTNAVN, "
                             "DATATYPE) VALUES (200, :D, :F, :T)",
                             std::vector<Variant>{d, f, t});
    // The 'Steder' report runs statement 200 once per sales point. BM_UtsalgsstedLoekke runs it by
    // this name.
    hoved->ExecSQL("INSERT INTO FINANSRAPPORT (RAPPORTNAVN, PERIODE, DATAFETCH) VALUES "
                   "('Steder', 1, '[U:200]<UTSALGSSTEDNR,SQL(200),>')");
}

// Times whole fresh processes. The dump is run as the 'Bench' report over March; the baseline is
// this executable started with --baseline-sql. Both ratios are printed: one of the medians and one
// of the best runs.
void Prosesser(const std::string& selv) {
    // The finansrapport executable must sit in the same folder as this benchmark.
    const std::string dump = (std::filesystem::path(selv).parent_path() / "finansrapport").string();
    std::vector<double> hele, grunnlag;
    // Each of the 7 rounds starts one process of each kind, one after the other, so any drift on
    // the machine affects both arms alike.
    for (int i = 0; i < 7; ++i) {
        hele.push_back(KjoerProsess(
            {dump, "--dump", "Bench", "--fra", "01.03.2024", "--til", "31.03.2024", "--json"}));
        grunnlag.push_back(KjoerProsess({selv, "--baseline-sql"}));
    }
    std::printf(
        "Whole process, cold (7 alternating runs each, median / best):\n"
        "  finansrapport --dump, 5 SQL sections, 31 days x 1,000 receipts: %.3f s / %.3f s\n"
        "  the same 5 statements alone through the layer (own process):   %.3f s / %.3f s\n"
        "  ratio (median): %.2f   ratio (best): %.2f   target <= 2\n\n",
        Median(hele), *std::min_element(hele.begin(), hele.end()), Median(grunnlag),
        *std::min_element(grunnlag.begin(), grunnlag.end()), Median(hele) / Median(grunnlag),
        *std::min_element(hele.begin(), hele.end()) /
            *std::min_element(grunnlag.begin(), grunnlag.end()));
}

// The definitions and the module are built once, outside the timed loop, so each iteration times
// only HentRapportData on 'Flett'.
void BM_FlettKjoering(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TRapportListe* rapporter = nullptr;
    TdmFinansRapportDefinisjoner defs(DataAccessLayerClass, ProgramMappe());
    rapporter = &defs.Rapporter();
    (void)rapporter;
    TdmFinansoppgjoer modul(TMiljoe{.LagKlasse = DataAccessLayerClass});
    // The SQL definitions must be set before HentRapportData, which looks up statements 100 and
    // 101 through them.
    modul.SettSQLDefinisjoner(defs.SQLDefinisjoner());
    TDynRapCriteria k;
    // The merge statements take no date parameters; k.ZNr is what fills :znr and so sets the row
    // count.
    k.FraDato = k.TilDato = kFra;
    k.ZNr = n;
    for (auto _ : state) {
        modul.HentRapportData(k, &defs.HentRapport("Flett"));
        // The merge must give one row per link value, n in all, not 2n. Any other count marks the
        // run as an error.
        if (modul.cdsData()->RecordCount() != n) state.SkipWithError("wrong row count");
    }
    state.counters["rows"] = n;
}
// The three sizes double each time, so the times should roughly double too if the merge grows
// linearly. Real time is used because most of the work happens in the database.
BENCHMARK(BM_FlettKjoering)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The same two statements, with parameters built from the same criteria, run one after the other
// with no merge. This gives the cost of the SQL alone.
void BM_FlettGrunnlag(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TdmFinansRapportDefinisjoner defs(DataAccessLayerClass, ProgramMappe());
    TDynRapCriteria k;
    k.FraDato = k.TilDato = kFra;
    k.ZNr = n;
    for (auto _ : state)
        for (int nr : {100, 101}) {
            const auto& d = *defs.SQLDefinisjoner()->FinnSqlNr(nr);
            auto lag = DataAccessLayerClass(d.DatabaseNavn);
            // DoNotOptimize keeps the opened result, so the query counts as used.
            benchmark::DoNotOptimize(lag->OpenQueryParams(d.SqlTekst, d.LagParameterVerdier(k)));
        }
}
BENCHMARK(BM_FlettGrunnlag)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// One day's sales point loop through the figures module.
void BM_UtsalgsstedLoekke(benchmark::State& state) {
    // Set up in the same way as the merge benchmark, but running the 'Steder' report on the single
    // day kFra.
    TdmFinansRapportDefinisjoner defs(DataAccessLayerClass, ProgramMappe());
    TdmFinansoppgjoer modul(TMiljoe{.LagKlasse = DataAccessLayerClass});
    modul.SettSQLDefinisjoner(defs.SQLDefinisjoner());
    TDynRapCriteria k;
    k.FraDato = k.TilDato = kFra;
    for (auto _ : state) {
        modul.HentRapportData(k, &defs.HentRapport("Steder"));
        // Exactly one row is expected, because only sales point 0 has receipts.
        if (modul.cdsData()->RecordCount() != 1) state.SkipWithError("wrong row count");
    }
}
BENCHMARK(BM_UtsalgsstedLoekke)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The same statement for the same sales points (0 to 100; the store's receipts all
// carry 0) alone through the layer.
void BM_UtsalgsstedGrunnlag(benchmark::State& state) {
    TdmFinansRapportDefinisjoner defs(DataAccessLayerClass, ProgramMappe());
    // Statement 200 is the one the 'Steder' report loops over.
    const auto& d = *defs.SQLDefinisjoner()->FinnSqlNr(200);
    TDynRapCriteria k;
    k.FraDato = k.TilDato = kFra;
    for (auto _ : state)
        for (int n = 0; n <= 100; ++n) {
            // The sales point must be set before LagParameterVerdier, which reads it into
            // :utsalgsstednr. Each iteration runs 101 statements.
            k.UtsalgsstedNr = n;
            auto lag = DataAccessLayerClass(d.DatabaseNavn);
            benchmark::DoNotOptimize(lag->OpenQueryParams(d.SqlTekst, d.LagParameterVerdier(k)));
        }
}
BENCHMARK(BM_UtsalgsstedGrunnlag)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Writes three datapacket files into the folder. There are 20 reports, 2,000 columns (20 setups of
// 100 each) and 20 SQL definitions, numbered so that each report refers to its own statement.
void LagImportFiler(const std::string& mappe) {
    TClientDataSet r;
    r.AddFieldDef("RAPPORTNAVN", TFieldType::ftString, 50);
    r.AddFieldDef("BESKRIVELSE", TFieldType::ftString, 50);
    r.AddFieldDef("PERIODE", TFieldType::ftInteger);
    r.AddFieldDef("FLGKANOVERSTYREPERIODE", TFieldType::ftString, 1);
    r.AddFieldDef("DATAFETCH", TFieldType::ftMemo);
    r.AddFieldDef("RAPPORT", TFieldType::ftBlob);
    r.CreateDataSet();
    // Report i fetches statement 2000 + i, which is written further down.
    for (int i = 0; i < 20; ++i)
        r.AppendRecord({"Import" + std::to_string(i), "", 1, "F",
                        "[S:" + std::to_string(2000 + i) + "]SQL(" + std::to_string(2000 + i) + ")",
                        TBytes{std::string(4000, 'x')}});
    r.SaveToFile(mappe + kFilFinansRapport);

    TClientDataSet k;
    k.AddFieldDef("OPPSETTNR", TFieldType::ftInteger);
    k.AddFieldDef("DEFNR", TFieldType::ftInteger);
    for (const char* f :
         {"TEKST", "FUNKTEKST", "TITTEL1", "TITTEL2", "FELTNAVN", "DATATYPE", "TERSKELVERDI",
          "TERSKELMINDRESTORRE", "FLGTERSKELERPROSENT", "PROSENTAVFELT"})
        k.AddFieldDef(f, TFieldType::ftString, 50);
    k.AddFieldDef("ANTALLTEGN", TFieldType::ftInteger);
    k.AddFieldDef("ANTALLDESIMALER", TFieldType::ftInteger);
    k.CreateDataSet();
    // Column i goes to setup 2000 + i / 100 as DEFNR i % 100 + 1. For example, i = 250 becomes
    // setup 2002, DEFNR 51, field FELT50. Only every tenth column gets a threshold value; the
    // others get a null Variant.
    for (int i = 0; i < 2000; ++i)
        k.AppendRecord({2000 + i / 100, i % 100 + 1, "Kolonne " + std::to_string(i), "", "Tittel",
                        "", "FELT" + std::to_string(i % 100), "CURRENCY",
                        i % 10 ? Variant() : Variant("1000"), ">", "F", "", 10, 2});
    k.SaveToFile(mappe + kFilFinansRapportKolonne);

    TClientDataSet s;
    s.AddFieldDef("SQLNR", TFieldType::ftInteger);
    s.AddFieldDef("DATABASENAVN", TFieldType::ftString, 50);
    s.AddFieldDef("SQLTEKST", TFieldType::ftMemo);
    s.AddFieldDef("NAVN", TFieldType::ftString, 50);
    s.AddFieldDef("LINKSQL", TFieldType::ftInteger);
    s.AddFieldDef("LINKFELT", TFieldType::ftString, 50);
    s.CreateDataSet();
    // These are statements 2000 to 2019. Each returns the single column FELT1 and links on it.
    for (int i = 0; i < 20; ++i)
        s.AppendRecord({2000 + i, "Sirko", "SELECT 1 AS FELT1", "SQL", Variant(), "FELT1"});
    s.SaveToFile(mappe + kFilFinansRapportSQL);
}

// The files are written again before each iteration with the timer paused, so that every import
// starts from a full set of files and only ImporterDefinisjoner is timed.
void BM_Import2000Kolonner(benchmark::State& state) {
    TdmFinansRapportDefinisjoner defs(DataAccessLayerClass, ProgramMappe());
    for (auto _ : state) {
        state.PauseTiming();
        LagImportFiler(ProgramMappe());
        state.ResumeTiming();
        defs.ImporterDefinisjoner();
    }
}
BENCHMARK(BM_Import2000Kolonner)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    // The baseline child returns here, before any temporary folder or store is made.
    if (argc > 1 && std::strcmp(argv[1], "--baseline-sql") == 0) return BaselineSql();
    char mal[] = "/tmp/zengine-bench-XXXXXX";
    // mkdtemp replaces the X's in mal with a new folder name.
    const std::string mappe = std::string(mkdtemp(mal)) + "/";
    // Set before any connection is opened, with overwrite on.
    setenv("SIRKO_PROGRAMDIR", mappe.c_str(), 1);
    // The connections stay open through every benchmark and are closed before the folder is
    // removed.
    auto tilkoblinger = KobleButikk();
    LagButikk();
    std::printf("Store: %d receipts over %d days in %s\n\n", kDager * kBongerPerDag, kDager,
                mappe.c_str());
    // The process comparison runs before benchmark::Initialize, and uses this executable's own
    // path so that the dump and baseline processes can be started next to it.
    Prosesser(std::filesystem::canonical("/proc/self/exe").string());

    // Initialize takes the benchmark flags out of argv before the registered benchmarks run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The connections must be released before remove_all deletes the folder that holds the store.
    tilkoblinger.reset();
    std::filesystem::remove_all(mappe);
    return 0;
}
