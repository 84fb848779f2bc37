#include "saft/SaftEksport.h"

#include "saft/SaftSkriver.h"
#include "saft/SaftUttrekk.h"

#include "core/Filer.h"
#include "core/Text.h"
#include "services/Loggdm.h"

#include <array>
#include <filesystem>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace sirko::saft {

namespace {

constexpr const char* kFilnavnStart = "SAF-T Cash Register_";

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

std::string Organisasjonsnummer(const std::string& foretaksnr) {
    std::string nr;
    for (char c : foretaksnr)
        if (c != ' ') nr += c;
    const auto feil = [&](const std::string& hva) {
        throw Exception("Organisasjonsnummeret '" + foretaksnr + "' (SYSTEMOPPSETT.FORETAKSNR) " +
                        hva + "; SAF-T-filen skrives ikke");
    };
    if (nr.empty()) feil("mangler");
    if (nr.size() != 9 || nr.find_first_not_of("0123456789") != std::string::npos)
        feil("er ikke ni siffer");
    static const std::array<int, 8> kVekter{3, 2, 7, 6, 5, 4, 3, 2};
    int sum = 0;
    for (size_t i = 0; i < kVekter.size(); ++i)
        sum += kVekter[i] * (nr[i] - '0');
    const int rest = (11 - sum % 11) % 11;
    if (rest == 10 || rest != nr[8] - '0') feil("har feil kontrollsiffer");
    return nr;
}

std::string SaftFilnavn(const std::string& orgnr, TDateTime laget) {
    return kFilnavnStart + orgnr + "_" + FormatDateTime("yyyymmddhhnnss", laget) + ".xml";
}

namespace {

// Whether a name in the folder is the working file of a run of this command:
// "." + "SAF-T Cash Register_<digits>_<14 digits>.xml" + ".skrives".
bool ErSaftArbeidsfil(const std::string& navn) {
    const std::string start = std::string(".") + kFilnavnStart;
    const std::string slutt = ".xml.skrives";
    if (navn.size() <= start.size() + slutt.size() || !navn.starts_with(start) ||
        !navn.ends_with(slutt))
        return false;
    const std::string midt = navn.substr(start.size(), navn.size() - start.size() - slutt.size());
    const auto skille = midt.find('_');
    const auto siffer = [](const std::string& t) {
        return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
    };
    return skille != std::string::npos && siffer(midt.substr(0, skille)) &&
           midt.size() - skille - 1 == 14 && siffer(midt.substr(skille + 1));
}

// A lock on the folder for as long as a run writes in it: shared while writing, so that
// runs may write side by side, and exclusive only for removing what killed runs left,
// which no run that still writes holds.
class TMappelaas {
public:
    explicit TMappelaas(const std::string& mappe)
        : fd_(::open(mappe.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~TMappelaas() {
        if (fd_ >= 0) ::close(fd_);
    }
    TMappelaas(const TMappelaas&) = delete;
    TMappelaas& operator=(const TMappelaas&) = delete;

    bool Alene() { return fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }
    void Delt() {
        if (fd_ >= 0) ::flock(fd_, LOCK_SH);
    }

private:
    int fd_;
};

// Removes the working files killed runs left in the folder, when no other run writes
// there; answers how many.
int FjernEtterlatte(const std::filesystem::path& mappe, TMappelaas& laas) {
    int fjernet = 0;
    if (laas.Alene()) {
        std::error_code ingen;
        for (const auto& fil : std::filesystem::directory_iterator(mappe, ingen))
            if (fil.is_regular_file(ingen) && ErSaftArbeidsfil(fil.path().filename().string()) &&
                std::filesystem::remove(fil.path(), ingen))
                ++fjernet;
    }
    laas.Delt();
    return fjernet;
}

} // namespace

TSaftResultat SkrivSaft(const TMiljoe& miljoe, const TSaftInnstillinger& innstillinger) {
    TSaftUttrekk uttrekk(miljoe);
    TSaftGrunnlag grunnlag = uttrekk.LesGrunnlag(innstillinger.Fra, innstillinger.Til);
    grunnlag.Firma.Orgnr = Organisasjonsnummer(grunnlag.Firma.Orgnr);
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
    TMappelaas laas(mappe.string());
    const int fjernet = FjernEtterlatte(mappe, laas);
    if (fjernet > 0 && miljoe.Logg)
        miljoe.Logg->LogInfo(kModulKontering,
                             "Zuridirad.exe: SAF-T: fjernet " + std::to_string(fjernet) +
                                 " ufullstendige filer etter avbrutte kjøringer i " +
                                 mappe.string());
    TSaftResultat resultat;
    resultat.Fil = (mappe / SaftFilnavn(grunnlag.Firma.Orgnr, grunnlag.Laget)).string();
    const std::string arbeidsfil = WorkingNameOf(resultat.Fil);
    // Left standing by the cleaning only while another run of the same second writes it.
    if (std::filesystem::exists(arbeidsfil))
        throw Exception("SAF-T-filen " + resultat.Fil + " skrives av en annen kjøring");
    try {
        resultat.Advarsler =
            SkrivSaftFil(arbeidsfil, grunnlag, uttrekk.LesGrandtotaler(grunnlag),
                         [&](int salgssted, int kasse, TDateTime dag) {
                             return uttrekk.LesRegisterdag(grunnlag, salgssted, kasse, dag);
                         });
        if (!RenameNoReplace(arbeidsfil, resultat.Fil))
            throw Exception("SAF-T-filen " + resultat.Fil + " finnes allerede");
        SyncFolder(mappe.string());
    } catch (...) {
        std::error_code ingen;
        std::filesystem::remove(arbeidsfil, ingen);
        throw;
    }
    if (miljoe.Logg)
        for (const std::string& advarsel : resultat.Advarsler)
            miljoe.Logg->LogWarning(kModulKontering, "Zuridirad.exe: SAF-T: " + advarsel);
    return resultat;
}

} // namespace sirko::saft
