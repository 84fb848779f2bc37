// demobutikk: fills a program folder's embedded store with the seeded demo store, for
// demonstrations, tests and benchmarks. The store files are created the way the
// program creates them on first use. Every day is written in one transaction.
#include "core/DateTime.h"
#include "core/DiagnosticLog.h"
#include "core/Exceptions.h"
#include "core/SirkoApplication.h"
#include "db/BaseDataAccessLayer.h"
#include "db/dbXDataAccessLayer.h"
#include "db/dbxMaindm.h"
#include "demobutikk/Demobutikk.h"

#include <charconv>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The usage text is printed alone to standard output for --help, and after the message of each
// usage error to standard error.
const char* const kUsage =
    "Usage: demobutikk [--dager N] [--bonger N] [--siste DD.MM.YYYY] [--frø N]\n"
    "                  [--til \"DD.MM.YYYY HH:MM\"] [--fra \"DD.MM.YYYY HH:MM\"]\n"
    "\n"
    "Fills the embedded store of the program folder (the folder of the executable, or\n"
    "SIRKO_PROGRAMDIR when set) with a demo chain store: master data, then for each day\n"
    "the receipts and the cashier, till and day settlements. The folder's store must\n"
    "not hold a store already; the files are created when missing.\n"
    "\n"
    "  --dager N    number of days, ending with the last day (default 21)\n"
    "  --bonger N   receipts per open day (default 600-1500 by weekday)\n"
    "  --siste D    the last day, DD.MM.YYYY (default yesterday, by ZURIDIRAD_NOW when set)\n"
    "  --frø N      seed; the same seed gives the same store (default 1; also --froe)\n"
    "  --til T      the store as it is at the moment T: only receipts rung up and\n"
    "               settlements made before it are written\n"
    "  --fra T      go on from the moment T of an earlier run (with the same --dager,\n"
    "               --siste and --frø): add what happened from T on\n"
    "  --help       show this text\n";

// The upper bounds for --dager (5 * 366 = 1830 days) and --bonger. Both options start at 1, so
// --bonger 0 cannot be given; leaving the option out keeps the 0 that picks the weekday default.
constexpr int kMaksDager = 5 * 366;
constexpr int kMaksBonger = 100000;

// A usage error. It is a plain struct rather than a std::exception, so main answers it with the
// usage text and exit code 2, apart from other failures.
struct TBruksfeil {
    std::string Melding;
};

// from_chars must use up the whole text: "12x" fails on the end check, while an empty text, a
// leading '+' or a value beyond int64_t fails on the error code.
std::optional<int64_t> TilTall(const std::string& text) {
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The bounds are inclusive. For example, --dager 2000 throws "--dager wants a whole number from 1
// to 1830, not '2000'".
int64_t TallMellom(const std::string& valg, const std::string& text, int64_t min, int64_t max) {
    const auto value = TilTall(text);
    if (!value || *value < min || *value > max)
        throw TBruksfeil{valg + " wants a whole number from " + std::to_string(min) + " to " +
                         std::to_string(max) + ", not '" + text + "'"};
    return *value;
}

// Options come in name-value pairs, so an odd count throws "missing value after" the last name.
// When an option is repeated, its last value wins. --help among other arguments counts as an
// unknown option.
sirko::demo::TDemoValg LesValg(const std::vector<std::string>& args) {
    sirko::demo::TDemoValg valg;
    // The default last day is one day before sirko::Date(), as the usage text says (yesterday).
    valg.SisteDag = sirko::Date() - 1;
    for (size_t i = 0; i < args.size(); i += 2) {
        const std::string& navn = args[i];
        if (i + 1 >= args.size()) throw TBruksfeil{"missing value after " + navn};
        const std::string& verdi = args[i + 1];
        if (navn == "--dager") {
            valg.Dager = static_cast<int>(TallMellom(navn, verdi, 1, kMaksDager));
        } else if (navn == "--bonger") {
            valg.BongerPerDag = static_cast<int>(TallMellom(navn, verdi, 1, kMaksBonger));
        } else if (navn == "--siste") {
            const auto dag = sirko::TryParseDateTime("dd.mm.yyyy", verdi);
            if (!dag) throw TBruksfeil{"--siste wants a date DD.MM.YYYY, not '" + verdi + "'"};
            valg.SisteDag = *dag;
        } else if (navn == "--til" || navn == "--fra") {
            // --til and --fra share one format, so both need minutes as well as the date.
            const auto tid = sirko::TryParseDateTime("dd.mm.yyyy hh:nn", verdi);
            if (!tid)
                throw TBruksfeil{navn + " wants a moment \"DD.MM.YYYY HH:MM\", not '" + verdi +
                                 "'"};
            (navn == "--til" ? valg.Til : valg.Fra) = *tid;
        } else if (navn == "--frø" || navn == "--froe") {
            // The lower bound of 0 and the upper bound of INT64_MAX keep the cast to uint64_t from
            // wrapping. Seeds above INT64_MAX cannot be given.
            valg.Froe = static_cast<uint64_t>(TallMellom(navn, verdi, 0, INT64_MAX));
        } else {
            throw TBruksfeil{"unknown option " + navn};
        }
    }
    // This is checked only when both moments are set. Equal moments are refused, since the window
    // from Fra up to, not including, Til would be empty.
    if (valg.Fra && valg.Til && *valg.Til <= *valg.Fra)
        throw TBruksfeil{"--til must come after --fra"};
    return valg;
}

void Fyll(const sirko::demo::TDemoValg& valg) {
    using namespace sirko;
    TdmdbxMain connections;
    // The connections are set up and the layer factory is set before the layer is built on the
    // "Sirko" connection.
    if (connections.UseMSSQL()) throw Exception("demobutikk fills the embedded store only");
    for (int i = 0; i < 3; ++i)
        connections.ConnectDatabase(i, false);
    DataAccessLayerClass = TdbXDataAccessLayer::Factory();
    TdbXDataAccessLayer lag("Sirko");
    // Any row in UTSALGSSTED counts as a store. A fresh fill needs none and --fra needs one.
    // Whether the store came from the same seed and days is not checked.
    const bool harButikk =
        lag.OpenQuery("SELECT UTSALGSSTEDNR FROM UTSALGSSTED")->RecordCount() > 0;
    if (harButikk && !valg.Fra)
        throw Exception("the store already holds sales points; fill a fresh program folder");
    if (!harButikk && valg.Fra)
        throw Exception("--fra goes on with a demo store, and this folder holds none");

    // The count covers only what this call wrote, which is the whole store or the receipts inside
    // the window.
    const int bonger = demo::FyllButikk(lag, valg);
    // What this call wrote: the whole store, or the receipts of its window.
    std::cout << "demobutikk: " << bonger << " receipts";
    if (valg.Fra) std::cout << " from " << FormatDateTime("dd.mm.yyyy hh:nn", *valg.Fra);
    if (valg.Til) std::cout << " up to " << FormatDateTime("dd.mm.yyyy hh:nn", *valg.Til);
    std::cout << " (a store of " << valg.Dager << " days to "
              << FormatDateTime("dd.mm.yyyy", valg.SisteDag) << ")\n";
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--help") {
        std::cout << kUsage;
        return 0;
    }
    try {
        // The options are read before the diagnostic log is configured, so a usage error reaches
        // standard error without touching the program folder.
        const auto valg = LesValg(args);
        // Connection messages go to the program folder's diagnostic log, as the job's do.
        sirko::ConfigureDiagnosticLog(false, sirko::SirkoApplication().ExePath);
        Fyll(valg);
        return 0;
    } catch (const TBruksfeil& e) {
        std::cerr << "demobutikk: " << e.Melding << "\n" << kUsage;
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "demobutikk: " << e.what() << "\n";
        return 1;
    }
}
