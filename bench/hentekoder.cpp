// The cashier settlement report (fetch code 10 with its payment means) against a fair
// baseline, on an embedded store of 31 days x 20 cashiers (620 cashier settlements with
// 5 payment means each) made in a temporary program folder.
//
// Whole process, cold: `finansrapport --dump --json` of a definition with one section
// of fetch code 10 and 8 formula columns (field codes, the scan share and payment
// means) over the month, against a process that opens the same connections and runs
// the same two statements (main and payment means) alone through the data access
// layer (this executable with --baseline-sql). Both are fresh processes every time,
// run alternately; the file cache is warm for both alike. Target: ratio <= 2.
//
// The figures are printed; take them from a release build.
#include "core/DateTime.h"
#include "db/dbXDataAccessLayer.h"
#include "db/dbxMaindm.h"
#include "engine/FasteHentekoderSQL.h"

#include "support/Prosess.h"
#include "support/Tilkobling.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

extern char** environ;
using namespace sirko;
using sirko::bench::KjoerProsess;
using sirko::bench::KobleButikk;
using sirko::bench::Median;

namespace {

constexpr int kDager = 31;
constexpr int kKasserere = 20;
constexpr int kBetalingsmidler = 5;
const TDateTime kFra = EncodeDate(2024, 3, 1);
const TDateTime kTil = EncodeDate(2024, 3, 31);
const std::vector<const char*> kFormler = {"8",   "9",       "98",          "37-39",
                                           "101", "201-101", "102+103+104", "36"};

// The baseline process: the same connections and the code's two statements, nothing
// else.
int BaselineSql() {
    auto tilkoblinger = KobleButikk();
    const std::vector<Variant> periode{Variant::FromDateTime(kFra), Variant::FromDateTime(kTil)};
    auto lag = DataAccessLayerClass("Sirko");
    const int hoved = lag->OpenQueryParams(kSqlKode10, periode)->RecordCount();
    const int betMid = lag->OpenQueryParams(kSqlKode10BetMid, periode)->RecordCount();
    return hoved == kDager * kKasserere && betMid == hoved * kBetalingsmidler ? 0 : 1;
}

void LagButikk() {
    auto lag = DataAccessLayerClass("Sirko");
    auto transaksjon = lag->BeginDatabaseTransaction();
    lag->ExecSQL("INSERT INTO ANSATT (ANSATTNR, KASSERERNR, FORNAVN, ETTERNAVN) "
                 "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 20) "
                 "SELECT I, 100 + I, 'Kasserer', 'Nr ' || I FROM N");
    lag->ExecSQL(
        "INSERT INTO KASSEREROPPGJOER (ZNR, ANSATTNR, KASSERERNR, UTSALGSSTEDNR, OPPGJOERFORDATO, "
        "OPPGJOERFORETATT, FOERSTESALG, SISTESALG, ANTALLKUNDER, ANTALLVARER, "
        "ANTALLVARERSCANNET, INNBETALT, UTBETALT, RETURBELOEP) "
        "WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I < 619) "
        "SELECT I + 1, 1 + I % 20, 101 + I % 20, 0, "
        "strftime('%Y-%m-%d %H:%M:%f', '2024-03-01', '+' || (I / 20) || ' days'), "
        "strftime('%Y-%m-%d %H:%M:%f', '2024-03-01 22:00', '+' || (I / 20) || ' days'), "
        "strftime('%Y-%m-%d %H:%M:%f', '2024-03-01 08:00', '+' || (I / 20) || ' days'), "
        "strftime('%Y-%m-%d %H:%M:%f', '2024-03-01 20:00', '+' || (I / 20) || ' days'), "
        "50 + I % 17, 300 + I % 31, 250 + I % 29, (I % 7) * 100, (I % 3) * 50, (I % 5) * 10 "
        "FROM N");
    lag->ExecSQL("INSERT INTO BETMIDOPPGJOER (ZNR, BETALINGSMIDDELNR, ANTALL, BELOEP, "
                 "ANTALLOPPTALT, BELOEPOPPTALT, OMSETNING) SELECT K.ZNR, B.NR, 10, "
                 "round((K.ZNR * 37 + B.NR * 11) % 20000 / 10.0, 2), 10, "
                 "round((K.ZNR * 37 + B.NR * 11) % 20000 / 10.0, 2) - B.NR, 0 "
                 "FROM KASSEREROPPGJOER K, (SELECT 1 AS NR UNION ALL SELECT 2 UNION ALL SELECT 3 "
                 "UNION ALL SELECT 4 UNION ALL SELECT 5) B");
    for (size_t i = 0; i < kFormler.size(); ++i)
        lag->ExecSQLParams("INSERT INTO FINANSRAPPORTKOLONNE (OPPSETTNR, DEFNR, FELTNAVN, "
                           "FUNKTEKST, DATATYPE) VALUES (1, :D, :F, :FT, 'FLOAT')",
                           std::vector<Variant>{static_cast<int>(i + 1),
                                                "F" + std::to_string(i + 1), kFormler[i]});
    lag->ExecSQL("INSERT INTO FINANSRAPPORT (RAPPORTNAVN, PERIODE, DATAFETCH) VALUES "
                 "('Kasserere', 4, '[Kasserere:1]10')");
    transaksjon->Commit();
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--baseline-sql") == 0) return BaselineSql();
    char mal[] = "/tmp/zhentekode-bench-XXXXXX";
    const std::string mappe = std::string(mkdtemp(mal)) + "/";
    setenv("SIRKO_PROGRAMDIR", mappe.c_str(), 1);
    auto tilkoblinger = KobleButikk();
    LagButikk();
    tilkoblinger.reset();

    const std::string selv = std::filesystem::canonical("/proc/self/exe").string();
    const std::string dump = (std::filesystem::path(selv).parent_path() / "finansrapport").string();
    const std::vector<std::string> dumpArgs = {dump,         "--dump", "Kasserere",  "--fra",
                                               "01.03.2024", "--til",  "31.03.2024", "--json"};
    // One run first, to check that the report gives every settlement.
    const std::string ut = mappe + "dump.json";
    KjoerProsess(dumpArgs, ut.c_str());
    std::ifstream inn(ut);
    const std::string json((std::istreambuf_iterator<char>(inn)), std::istreambuf_iterator<char>());
    size_t rader = 0;
    for (size_t p = json.find("\"TYPE\": 10"); p != std::string::npos;
         p = json.find("\"TYPE\": 10", p + 1))
        ++rader;
    if (rader != kDager * kKasserere) {
        std::cerr << "bench_hentekoder: the report gave " << rader << " rows\n";
        return 1;
    }
    std::vector<double> hele, grunnlag;
    for (int i = 0; i < 7; ++i) {
        hele.push_back(KjoerProsess(
            {dump, "--dump", "Kasserere", "--fra", "01.03.2024", "--til", "31.03.2024", "--json"}));
        grunnlag.push_back(KjoerProsess({selv, "--baseline-sql"}));
    }
    std::printf(
        "Whole process, cold (7 alternating runs each, median / best):\n"
        "  finansrapport --dump, code 10, %d cashier settlements, %zu formulas: %.3f s / %.3f s\n"
        "  the same 2 statements alone through the layer (own process):      %.3f s / %.3f s\n"
        "  ratio (median): %.2f   ratio (best): %.2f   target <= 2\n",
        kDager * kKasserere, kFormler.size(), Median(hele),
        *std::min_element(hele.begin(), hele.end()), Median(grunnlag),
        *std::min_element(grunnlag.begin(), grunnlag.end()), Median(hele) / Median(grunnlag),
        *std::min_element(hele.begin(), hele.end()) /
            *std::min_element(grunnlag.begin(), grunnlag.end()));
    std::filesystem::remove_all(mappe);
    return 0;
}
