#include "Eksport.h"

#include "core/Exceptions.h"
#include "core/Filer.h"
#include "core/FormatSettings.h"
#include "core/Text.h"
#include "services/Loggdm.h"
#include "services/ParametereDM.h"
#include "settlement/Dazirazuzsoppgjoer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace sirko {
namespace {

namespace fs = std::filesystem;

// The shipped pattern QYDazirazuz*.xml.
bool ErPosteringsfil(const std::string& navn) {
    return navn.size() >= 15 && navn.starts_with("QYDazirazuz") && navn.ends_with(".xml");
}

bool SammeInnhold(const fs::path& a, const fs::path& b) {
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    if (!fa || !fb) return false;
    return std::equal(std::istreambuf_iterator<char>(fa), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(fb), std::istreambuf_iterator<char>());
}

} // namespace

std::string AbsoluttMappe(const std::string& verdi) {
    std::string mappe = Trim(verdi);
    if (mappe.empty() || mappe[0] != '/') return "";
    if (mappe.back() != '/') mappe += '/';
    return mappe;
}

TDazirazuzsEksport::TDazirazuzsEksport(const TPosteringsmiljoe& miljoe, TSkrivPdf skrivPdf)
    : miljoe_(miljoe), skrivPdf_(std::move(skrivPdf)) {}

void TDazirazuzsEksport::Info(const std::string& tekst) {
    miljoe_.Logg.LogInfo(kModulKontering, tekst);
}

void TDazirazuzsEksport::Feil(const std::string& tekst) {
    miljoe_.Logg.LogError(kModulKontering, tekst);
}

std::string TDazirazuzsEksport::Mappeparameter(const char* navn, const std::string& hva) {
    const std::string verdi = miljoe_.Parametere.ReadString(navn);
    const std::string mappe = AbsoluttMappe(verdi);
    if (mappe.empty())
        Feil(std::string("Zuridirad.exe: Parameteren ") + navn + " må være en absolutt mappe (" +
             hva + "), men er '" + verdi + "'; ingenting eksporteres før den er satt");
    return mappe;
}

void TDazirazuzsEksport::Eksporter() {
    if (miljoe_.Parametere.ReadBoolean("DAZIRAZUZTESTMODUS")) return;
    Info("Zuridirad.exe: Eksporter");
    std::error_code ec;
    fs::create_directories(ArkivMappe(), ec);
    if (!fs::is_directory(XmlMappe())) {
        Feil("Zuridirad.exe: Fant ikke XMLKatalog " + XmlMappe());
        return;
    }

    // Stage one needs the PDF folder: a settlement is marked exported only with its report.
    if (!Mappeparameter("DAZIRAZUZSSTIPDF", "PDF-rapportene").empty()) {
        auto hovedlag = miljoe_.LagKlasse(miljoe_.HovedDatabase);
        auto salgslag = miljoe_.LagKlasse(miljoe_.SalgsDatabase);
        TDazirazuzsOppgjoer oppgjoer(miljoe_, *hovedlag, *salgslag);
        EksporterGodkjente(oppgjoer, XmlMappe());
    }

    const std::string regnskap = Mappeparameter("DAZIRAZUZSSTI", "regnskapets mappe");
    if (regnskap.empty()) return;
    try {
        const int antall = SendFiler(regnskap);
        Info("Zuridirad.exe: Eksportert " + std::to_string(antall));
    } catch (const std::exception& e) {
        throw Exception(Format("Eksport av konteringsoppgjør feilet: %s", {std::string(e.what())}));
    }
}

int TDazirazuzsEksport::EksporterGodkjente(TDazirazuzsOppgjoer& oppgjoer,
                                           const std::string& mappe) {
    if (miljoe_.Parametere.ReadBoolean("DAZIRAZUZTESTMODUS")) return 0;
    const std::string pdfMappe = AbsoluttMappe(miljoe_.Parametere.ReadString("DAZIRAZUZSSTIPDF"));
    const int behandlingstid = miljoe_.Parametere.ReadInteger("DAZIRAZUZBEHANDLINGSTID");
    int antall = 0;
    for (const auto& [znr, dato] : oppgjoer.Lager().GodkjenteUeksporterte()) {
        if (std::floor(Now() - dato) < behandlingstid) continue; // waits for a later run
        try {
            Info("Zuridirad.exe: Eksporterer znr " + std::to_string(znr) + " til " + mappe);
            // The file and its report first, the mark last: a run stopped in between
            // writes both again, under the same names.
            oppgjoer.SkrivPosteringsfil(znr, mappe);
            const std::string fil = oppgjoer.SisteFil();
            Info("Zuridirad.exe: Eksportert " + fil + " til " + mappe);
            Info("Zuridirad.exe: Skriver ut PDF");
            SkrivUtPDF(pdfMappe, fs::path(fil).filename().string(), dato);
            oppgjoer.Lager().MarkerEksportert(znr, Now());
            ++antall;
        } catch (const std::exception& e) {
            throw Exception(Format("Klarte ikke å eksportere konteringsoppgjøret for ZNR %d\r\n"
                                   "Feilmelding: %s",
                                   {znr, std::string(e.what())}));
        }
    }
    return antall;
}

void TDazirazuzsEksport::SkrivUtPDF(const std::string& pdfMappe, const std::string& filnavn,
                                    TDateTime dato) {
    try {
        const std::string pdf = fs::path(filnavn).replace_extension(".pdf").string();
        skrivPdf_(pdfMappe, pdf, dato);
    } catch (const std::exception& e) {
        miljoe_.Logg.LogError(kModulProgram,
                              Format("Feilet ved PDF eksport av konteringsoppgjør. Feil: %s",
                                     {std::string(e.what())}));
    }
}

int TDazirazuzsEksport::SendFiler(const std::string& regnskapsmappe) {
    fs::create_directories(regnskapsmappe);
    fs::create_directories(ArkivMappe());
    std::vector<std::string> navn;
    for (const auto& fil : fs::directory_iterator(XmlMappe())) {
        const std::string n = fil.path().filename().string();
        if (fil.is_regular_file() && ErPosteringsfil(n)) navn.push_back(n);
    }
    // Leftovers of a copy that a stopped run did not finish.
    for (const auto& fil : fs::directory_iterator(regnskapsmappe)) {
        const std::string n = fil.path().filename().string();
        if (n.starts_with(".QYDazirazuz") && n.ends_with(".skrives")) fs::remove(fil.path());
    }
    std::sort(navn.begin(), navn.end());
    int antall = 0;
    for (const std::string& n : navn)
        if (SendFil(n, regnskapsmappe)) ++antall;
    return antall;
}

// Copy (never over an existing file), archive, and only then is the file gone from the
// XML folder. Any failure keeps it there for the next run.
bool TDazirazuzsEksport::SendFil(const std::string& navn, const std::string& regnskapsmappe) {
    const fs::path kilde = XmlMappe() + navn;
    const fs::path maal = regnskapsmappe + navn;
    const fs::path arkiv = ArkivMappe() + navn;
    Info("Zuridirad.exe: Kopierer fil " + kilde.string() + " til fil " + maal.string());
    try {
        if (!CopyWhole(kilde.string(), maal.string())) {
            if (!SammeInnhold(kilde, maal)) {
                Feil("Zuridirad.exe: " + maal.string() +
                     " finnes allerede med annet innhold; filen blir liggende i " + XmlMappe());
                return false;
            }
            miljoe_.Logg.LogWarning(kModulKontering,
                                    "Zuridirad.exe: " + maal.string() +
                                        " finnes allerede med samme innhold og kopieres ikke");
        }
        if (!RenameNoReplace(kilde.string(), arkiv.string())) {
            if (!SammeInnhold(kilde, arkiv)) {
                Feil("Zuridirad.exe: " + arkiv.string() +
                     " finnes allerede med annet innhold; filen blir liggende i " + XmlMappe());
                return false;
            }
            fs::remove(kilde);
        }
        SyncFolder(ArkivMappe());
        SyncFolder(XmlMappe());
        return true;
    } catch (const std::exception& e) {
        Feil("Zuridirad.exe: Klarte ikke å sende " + kilde.string() + " til " + regnskapsmappe +
             ": " + e.what() + "; filen blir liggende til neste kjøring");
        return false;
    }
}

} // namespace sirko
