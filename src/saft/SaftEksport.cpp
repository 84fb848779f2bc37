#include "saft/SaftEksport.h"

#include "saft/SaftSkriver.h"
#include "saft/SaftUttrekk.h"

#include "core/Filer.h"
#include "core/Text.h"

#include <filesystem>
#include <optional>

namespace sirko::saft {

namespace {

TDateTime Dag(const std::string& navn, const std::optional<std::string>& verdi) {
    if (!verdi) throw ESaftInnstilling(navn + " mangler (dd.mm.yyyy)");
    const auto dag = TryParseDateTime("dd.mm.yyyy", Trim(*verdi));
    if (!dag || *dag != DateOf(*dag))
        throw ESaftInnstilling(navn + "=" + *verdi + " er ingen dato (dd.mm.yyyy)");
    return *dag;
}

} // namespace

TSaftInnstillinger LesSaftInnstillinger(const std::string& innstillinger) {
    std::optional<std::string> fra, til, mappe;
    for (const std::string& element : ParseCommaText(innstillinger)) {
        const auto likhet = element.find('=');
        const std::string navn = element.substr(0, likhet);
        const std::string verdi = likhet == std::string::npos ? "" : element.substr(likhet + 1);
        if (SameText(navn, "FRA"))
            fra = verdi;
        else if (SameText(navn, "TIL"))
            til = verdi;
        else if (SameText(navn, "MAPPE"))
            mappe = verdi;
        else
            // A mistyped name must not pass for a run with the defaults.
            throw ESaftInnstilling("ukjent innstilling '" + element + "'");
    }
    TSaftInnstillinger o;
    o.Fra = Dag("FRA", fra);
    o.Til = Dag("TIL", til);
    if (o.Til < o.Fra) throw ESaftInnstilling("TIL=" + *til + " er før FRA=" + *fra);
    if (mappe) {
        if (!std::filesystem::path(*mappe).is_absolute())
            throw ESaftInnstilling("MAPPE=" + *mappe + " er ingen absolutt mappe");
        o.Mappe = *mappe;
    }
    return o;
}

std::string SaftFilnavn(const std::string& orgnr, TDateTime laget) {
    return "SAF-T Cash Register_" + orgnr + "_" + FormatDateTime("yyyymmddhhnnss", laget) + ".xml";
}

std::string SkrivSaft(const TMiljoe& miljoe, const TSaftInnstillinger& innstillinger) {
    TSaftUttrekk uttrekk(miljoe);
    const TSaftGrunnlag grunnlag = uttrekk.LesGrunnlag(innstillinger.Fra, innstillinger.Til);
    if (grunnlag.Firma.Orgnr.empty())
        throw Exception("Butikken har intet organisasjonsnummer (SYSTEMOPPSETT.FORETAKSNR); "
                        "SAF-T-filen skrives ikke");
    // A Z report closes a business day: a period whose last day is still going on (or
    // still to come) would hand over a day's figures before the day is done.
    if (const TDateTime slutt = grunnlag.DagStart(grunnlag.Til + 1); slutt > grunnlag.Laget)
        throw Exception("TIL=" + FormatDateTime("dd.mm.yyyy", grunnlag.Til) +
                        " er ikke over før salgsdøgnet slutter " +
                        FormatDateTime("dd.mm.yyyy hh:nn", slutt) + "; SAF-T-filen skrives ikke");
    const std::filesystem::path mappe = innstillinger.Mappe.empty()
                                            ? std::filesystem::path(miljoe.ProgramMappe) / "saft"
                                            : std::filesystem::path(innstillinger.Mappe);
    std::filesystem::create_directories(mappe);
    const std::string fil = (mappe / SaftFilnavn(grunnlag.Firma.Orgnr, grunnlag.Laget)).string();
    const std::string arbeidsfil = WorkingNameOf(fil);
    std::error_code ingen;
    std::filesystem::remove(arbeidsfil, ingen); // left by a run that was killed
    try {
        SkrivSaftFil(arbeidsfil, grunnlag, uttrekk.LesGrandtotaler(grunnlag),
                     [&](int salgssted, int kasse, TDateTime dag) {
                         return uttrekk.LesRegisterdag(grunnlag, salgssted, kasse, dag);
                     });
        if (!RenameNoReplace(arbeidsfil, fil))
            throw Exception("SAF-T-filen " + fil + " finnes allerede");
        SyncFolder(mappe.string());
    } catch (...) {
        std::filesystem::remove(arbeidsfil, ingen);
        throw;
    }
    return fil;
}

} // namespace sirko::saft
