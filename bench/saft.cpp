// The cash-register file of a year of the demo store (about 300,000 receipts) against
// a fair baseline. Made in a temporary program folder by demobutikk (366 days ending
// 31.12.2024, its default receipts per day).
//
// Whole process, cold: `zuridirad -SAFT -PARAMS FRA=01.01.2024,TIL=31.12.2024` (start-up,
// master data and code mapping, the register and cashier settlements, the registers'
// history, and per register and business day its receipts read, summed in total and per
// cashier, held against the settlement and written as a Z report, streamed) against a
// process that opens the same connections and sends the same statements alone through
// the data access layer (this executable with --baseline-sql): the master data, the
// settlements, the history, and per register and day its lines and, on a day with
// lines, its payments. Both are fresh processes
// every time, run alternately; the file cache is warm for both alike. Target: under
// 5 s. Memory: the peak resident set of a year's run beside that of one month's; a
// streamed file keeps them close.
//
// The figures are printed; take them from a release build.
#include "core/DateTime.h"
#include "db/dbXDataAccessLayer.h"
#include "db/dbxMaindm.h"
#include "saft/SaftSQL.h"

#include "support/Prosess.h"
#include "support/Tilkobling.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

using namespace sirko;
using sirko::bench::KjoerProsess;
using sirko::bench::KobleButikk;
using sirko::bench::Median;

namespace {

struct TKjoering {
    double Sekunder = 0;
    long MaksRssKb = 0;
};

const TDateTime kFra = EncodeDate(2024, 1, 1);
const TDateTime kTil = EncodeDate(2024, 12, 31);

// The baseline process: the same connections and the file's statements, nothing else.
int BaselineSql() {
    auto tilkoblinger = KobleButikk();
    auto hoved = DataAccessLayerClass("Sirko");
    auto salg = DataAccessLayerClass("SirkoStoreVaresalg");
    const auto forskyvning =
        hoved->OpenQuery("SELECT VERDI FROM PARAMETERE WHERE NAVN = 'DOGNFORSKYVNING'");
    const double timer = forskyvning->Eof() ? 0 : forskyvning->Fields(0).AsInteger();
    const auto start = [timer](TDateTime dag) { return Variant::FromDateTime(dag + timer / 24); };
    for (const char* sql :
         {saft::sql::kSaftkoder, saft::sql::kFirma, saft::sql::kKontoer, saft::sql::kAnsatte,
          saft::sql::kVaregrupper, saft::sql::kArtikler, saft::sql::kBetalingsmidler,
          saft::sql::kBankkort, saft::sql::kSalgssteder, saft::sql::kFoersteKasseoppgjoer})
        hoved->OpenQuery(sql);
    const std::vector<Variant> periode{start(kFra), start(kTil + 1)};
    const std::vector<Variant> dager{Variant::FromDateTime(kFra), Variant::FromDateTime(kTil + 1)};
    for (const char* sql : {saft::sql::kKasseoppgjoer, saft::sql::kKasseoppgjoerBetalinger,
                            saft::sql::kKassereroppgjoer, saft::sql::kKassereroppgjoerBetalinger})
        hoved->OpenQueryParams(sql, dager);
    for (const char* sql : {saft::sql::kBongerIPerioden, saft::sql::kMvaSatser})
        salg->OpenQueryParams(sql, periode);
    salg->OpenQueryParams(saft::sql::kGrandtotalFoer, std::vector<Variant>{start(kFra)});
    auto kasser = salg->OpenQueryParams(saft::sql::kKasser, periode);
    int rapporter = 0;
    for (; !kasser->Eof(); kasser->Next())
        for (TDateTime dag = kFra; dag <= kTil; dag += 1) {
            const std::vector<Variant> p{start(dag), start(dag + 1), kasser->Fields(0).AsVariant(),
                                         kasser->Fields(1).AsVariant()};
            if (salg->OpenQueryParams(saft::sql::kRegisterdagLinjer, p)->RecordCount() == 0)
                continue;
            salg->OpenQueryParams(saft::sql::kRegisterdagBetalinger, p);
            ++rapporter;
        }
    return rapporter > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--baseline-sql") == 0) return BaselineSql();
    char mal[] = "/tmp/zsaft-bench-XXXXXX";
    const std::string mappe = std::string(mkdtemp(mal)) + "/";
    setenv("SIRKO_PROGRAMDIR", mappe.c_str(), 1);
    setenv("ZURIDIRAD_NOW", "2025-01-02 08:00:00", 1);
    const std::string selv = std::filesystem::canonical("/proc/self/exe").string();
    const std::filesystem::path bin = std::filesystem::path(selv).parent_path();
    KjoerProsess({(bin / "demobutikk").string(), "--dager", "366", "--siste", "31.12.2024"});

    const std::string zuridirad = (bin / "zuridirad").string();
    const auto saft = [&](const char* fra, const char* til) {
        TKjoering k;
        k.Sekunder =
            KjoerProsess({zuridirad, "-SAFT", "-PARAMS",
                          std::string("FRA=") + fra + ",TIL=" + til + ",MAPPE=" + mappe + "saft"},
                         "/dev/null", &k.MaksRssKb);
        std::filesystem::remove_all(mappe + "saft"); // the next run writes the same name
        return k;
    };
    saft("01.01.2024", "31.12.2024"); // the first run installs the parameter catalogue

    int bonger = 0;
    {
        auto tilkoblinger = KobleButikk();
        bonger = DataAccessLayerClass("SirkoStoreVaresalg")
                     ->OpenQuery("SELECT COUNT(*) FROM BONG")
                     ->Fields(0)
                     .AsInteger();
    }

    std::vector<double> hele, grunnlag;
    std::vector<long> rssAar, rssMaaned;
    for (int i = 0; i < 5; ++i) {
        const TKjoering aar = saft("01.01.2024", "31.12.2024");
        hele.push_back(aar.Sekunder);
        rssAar.push_back(aar.MaksRssKb);
        grunnlag.push_back(KjoerProsess({selv, "--baseline-sql"}));
        rssMaaned.push_back(saft("01.06.2024", "30.06.2024").MaksRssKb);
    }
    std::sort(rssAar.begin(), rssAar.end());
    std::sort(rssMaaned.begin(), rssMaaned.end());
    std::printf(
        "Whole process, cold (5 alternating runs each, median / best), %d receipts:\n"
        "  zuridirad -SAFT, a year:                               %.3f s / %.3f s   target < 5 s\n"
        "  the same statements alone through the layer (own process): %.3f s / %.3f s\n"
        "  ratio (median): %.2f   ratio (best): %.2f\n"
        "  peak resident set (median): a year %ld kB, one month %ld kB\n",
        bonger, Median(hele), *std::min_element(hele.begin(), hele.end()), Median(grunnlag),
        *std::min_element(grunnlag.begin(), grunnlag.end()), Median(hele) / Median(grunnlag),
        *std::min_element(hele.begin(), hele.end()) /
            *std::min_element(grunnlag.begin(), grunnlag.end()),
        rssAar[rssAar.size() / 2], rssMaaned[rssMaaned.size() / 2]);
    std::filesystem::remove_all(mappe);
    return 0;
}
