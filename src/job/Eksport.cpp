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
#include <regex>
#include <vector>

namespace sirko {
namespace {

namespace fs = std::filesystem;

// The posting file a reversal goes before ("…-22-R15.xml" before "…-22.xml"); none for
// a file that is no reversal.
std::optional<std::string> ReverseringensErstatter(const std::string& navn) {
    static const std::regex reversering(R"(^(QYDazirazuz.*-[0-9]+)-R[0-9]+\.xml$)");
    std::smatch treff;
    if (!std::regex_match(navn, treff, reversering)) return std::nullopt;
    return treff[1].str() + ".xml";
}

bool SammeInnhold(const fs::path& a, const fs::path& b) {
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    if (!fa || !fb) return false;
    return std::equal(std::istreambuf_iterator<char>(fa), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(fb), std::istreambuf_iterator<char>());
}

} // namespace

bool ErPosteringsfil(const std::string& navn) {
    return navn.size() >= 15 && navn.starts_with("QYDazirazuz") && navn.ends_with(".xml");
}

std::string AbsoluttMappe(const std::string& verdi) {
    std::string mappe = Trim(verdi);
    if (mappe.empty() || mappe[0] != '/') return "";
    if (mappe.back() != '/') mappe += '/';
    return mappe;
}

TDazirazuzsEksport::TDazirazuzsEksport(const TMiljoe& miljoe, TSkrivPdf skrivPdf)
    : miljoe_(miljoe), skrivPdf_(std::move(skrivPdf)) {}

void TDazirazuzsEksport::Info(const std::string& tekst) {
    miljoe_.Logg->LogInfo(kModulKontering, tekst);
}

void TDazirazuzsEksport::Feil(const std::string& tekst) {
    miljoe_.Logg->LogError(kModulKontering, tekst);
}

std::string TDazirazuzsEksport::Mappeparameter(const char* navn, const std::string& hva,
                                               const std::string& foelge) {
    const std::string verdi = miljoe_.Parametere->ReadString(navn);
    const std::string mappe = AbsoluttMappe(verdi);
    if (mappe.empty())
        Feil(std::string("Zuridirad.exe: Parameteren ") + navn + " må være en absolutt mappe (" +
             hva + "), men er '" + verdi + "'; " + foelge);
    return mappe;
}

void TDazirazuzsEksport::Eksporter() {
    if (miljoe_.Parametere->ReadBoolean("DAZIRAZUZTESTMODUS")) return;
    Info("Zuridirad.exe: Eksporter");
    std::error_code ec;
    fs::create_directories(ArkivMappe(), ec);
    if (!fs::is_directory(XmlMappe())) {
        Feil("Zuridirad.exe: Fant ikke XMLKatalog " + XmlMappe());
        return;
    }

    // Checked every run, so that the installer reads of a folder not set up before the
    // first report is due; the posting files do not wait for it.
    const std::string pdfMappe = Mappeparameter("DAZIRAZUZSSTIPDF", "PDF-rapportene",
                                                "PDF-rapportene venter og skrives når den er satt");
    {
        auto hovedlag = miljoe_.LagKlasse(miljoe_.Databaser.Hoved);
        auto salgslag = miljoe_.LagKlasse(miljoe_.Databaser.Salg);
        TDazirazuzsOppgjoer oppgjoer(miljoe_, *hovedlag, *salgslag);
        EksporterGodkjente(oppgjoer, XmlMappe());
    }
    if (!pdfMappe.empty()) SkrivVentendePdf(pdfMappe);

    const std::string regnskap = Mappeparameter("DAZIRAZUZSSTI", "regnskapets mappe",
                                                "ingen posteringsfil sendes før den er satt");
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
    if (miljoe_.Parametere->ReadBoolean("DAZIRAZUZTESTMODUS")) return 0;
    const int behandlingstid = miljoe_.Parametere->ReadInteger("DAZIRAZUZBEHANDLINGSTID");
    // The files and the notes of their reports, then one sync of each folder, then the
    // stamps in one transaction: a run stopped before the stamps writes the files again
    // under the same names, and a stamped settlement always has its report written or
    // waiting. What was written before a failure is stamped before the failure is told.
    std::vector<std::pair<int, TDateTime>> skrevet;
    const auto stempleSkrevne = [&] {
        if (skrevet.empty()) return;
        SyncFolder(fs::path(oppgjoer.SisteFil()).parent_path().string());
        SyncFolder(PdfVenterMappe());
        oppgjoer.Lager().MarkerEksportert(skrevet);
    };
    for (const auto& [znr, dato] : oppgjoer.Lager().GodkjenteUeksporterte()) {
        if (std::floor(miljoe_.Naa() - dato) < behandlingstid) continue; // waits for a later run
        try {
            Info("Zuridirad.exe: Eksporterer znr " + std::to_string(znr) + " til " + mappe);
            // The moment of the export, taken once: the settlement is stamped with it and
            // its report, written after the stamp, prints it.
            const TDateTime eksportert = miljoe_.Naa();
            // A reversal goes with its replacement, written just before it and stamped
            // with it: it never waits in the folder without the replacement after it.
            if (const auto erstattet = oppgjoer.Lager().Reverseres(znr))
                Info("Zuridirad.exe: Eksportert reversering " +
                     oppgjoer.SkrivReverseringsfil(*erstattet, znr, mappe, TFolderSync::ByCaller) +
                     " av znr " + std::to_string(*erstattet) + " til " + mappe);
            oppgjoer.SkrivPosteringsfil(znr, mappe, TFolderSync::ByCaller);
            const std::string fil = oppgjoer.SisteFil();
            Info("Zuridirad.exe: Eksportert " + fil + " til " + mappe);
            NoterVentendePdf(znr, dato,
                             fs::path(fil).replace_extension(".pdf").filename().string());
            skrevet.emplace_back(znr, eksportert);
        } catch (const std::exception& e) {
            stempleSkrevne();
            throw Exception(Format("Klarte ikke å eksportere konteringsoppgjøret for ZNR %d\r\n"
                                   "Feilmelding: %s",
                                   {znr, std::string(e.what())}));
        }
    }
    stempleSkrevne();
    return static_cast<int>(skrevet.size());
}

// The note's name is what it says, so the note has no content to sync: the one sync of
// its folder before the stamps makes it last.
void TDazirazuzsEksport::NoterVentendePdf(int znr, TDateTime dato, const std::string& pdfNavn) {
    fs::create_directories(PdfVenterMappe());
    CreateEmptyFile(PdfVenterMappe() + std::to_string(znr) + "_" +
                    FormatDateTime("yyyymmdd", dato) + "_" + pdfNavn + ".venter");
}

std::optional<TDazirazuzsEksport::TVentendePdf> TDazirazuzsEksport::LesNote(const fs::path& note) {
    const std::string navn = note.stem().string();
    const size_t etterZnr = navn.find('_');
    const size_t etterDato =
        etterZnr == std::string::npos ? etterZnr : navn.find('_', etterZnr + 1);
    if (etterDato == std::string::npos) {
        // Written by an earlier version: "<ZNR>.venter" holding the three lines.
        std::ifstream inn(note);
        std::string znrTekst, datoTekst, pdfNavn;
        std::getline(inn, znrTekst);
        std::getline(inn, datoTekst);
        std::getline(inn, pdfNavn);
        const auto znr = TryStrToInt(znrTekst);
        const auto dato = TryStrToDateTime(datoTekst);
        if (!znr || !dato || pdfNavn.empty()) return std::nullopt;
        return TVentendePdf{static_cast<int>(*znr), *dato, pdfNavn};
    }
    const auto znr = TryStrToInt(navn.substr(0, etterZnr));
    const auto dato =
        TryParseDateTime("yyyymmdd", navn.substr(etterZnr + 1, etterDato - etterZnr - 1));
    const std::string pdfNavn = navn.substr(etterDato + 1);
    if (!znr || !dato || pdfNavn.empty()) return std::nullopt;
    return TVentendePdf{static_cast<int>(*znr), *dato, pdfNavn};
}

int TDazirazuzsEksport::SkrivVentendePdf(const std::string& pdfMappe) {
    std::vector<fs::path> noter;
    std::error_code ec;
    for (const auto& fil : fs::directory_iterator(PdfVenterMappe(), ec))
        if (fil.path().extension() == ".venter") noter.push_back(fil.path());
    if (noter.empty()) return 0;
    std::sort(noter.begin(), noter.end());
    // The reports, then one sync of the PDF folder, and only then are their notes
    // removed: a crash in between writes them again, never leaves one unwritten.
    std::vector<fs::path> skrevet;
    for (const fs::path& note : noter) {
        const auto venter = LesNote(note);
        if (!venter) {
            Feil("Zuridirad.exe: Ugyldig notat om ventende PDF-rapport " + note.string() +
                 "; det blir liggende");
            continue;
        }
        Info("Zuridirad.exe: Skriver ut PDF");
        // What fails one report (a full or read-only folder, a missing definition) fails
        // the rest: they wait with it rather than each logging the same error.
        if (!SkrivUtPDF(pdfMappe, venter->Znr, venter->PdfNavn, venter->Dato,
                        static_cast<int>(noter.size() - skrevet.size())))
            break;
        skrevet.push_back(note);
    }
    if (skrevet.empty()) return 0;
    SyncFolder(pdfMappe);
    for (const fs::path& note : skrevet)
        fs::remove(note);
    SyncFolder(PdfVenterMappe());
    return static_cast<int>(skrevet.size());
}

bool TDazirazuzsEksport::SkrivUtPDF(const std::string& pdfMappe, int znr,
                                    const std::string& pdfNavn, TDateTime dato, int venter) {
    try {
        skrivPdf_(pdfMappe, pdfNavn, dato);
        return true;
    } catch (const std::exception& e) {
        miljoe_.Logg->LogError(
            kModulProgram, Format("Feilet ved PDF eksport av konteringsoppgjør. Feil: ZNR %d, %s i "
                                  "DAZIRAZUZSSTIPDF %s: %s; %d rapporter venter til neste kjøring",
                                  {znr, pdfNavn, pdfMappe, std::string(e.what()), venter}));
        return false;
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
    // A reversal is shipped only with its replacement, which sorts right after it.
    const std::vector<std::string> alle = navn;
    std::erase_if(navn, [&](const std::string& n) {
        const auto erstatter = ReverseringensErstatter(n);
        if (!erstatter || std::binary_search(alle.begin(), alle.end(), *erstatter)) return false;
        miljoe_.Logg->LogWarning(kModulKontering,
                                 "Zuridirad.exe: Reverseringen " + n + " venter på " + *erstatter);
        return true;
    });
    // Every copy, then one sync of the accounting folder, and only then is any file
    // archived (gone from the XML folder): a file leaves the XML folder only once its
    // copy is on the disk, and the folders are synced once a night, not once a file.
    std::vector<std::string> kopiert;
    for (const std::string& n : navn)
        if (KopierTilRegnskap(n, regnskapsmappe)) kopiert.push_back(n);
    if (kopiert.empty()) return 0;
    try {
        SyncFolder(regnskapsmappe);
    } catch (const std::exception& e) {
        Feil("Zuridirad.exe: Klarte ikke å sende posteringsfilene til " + regnskapsmappe + ": " +
             e.what() + "; filene blir liggende til neste kjøring");
        return 0;
    }
    int antall = 0;
    for (const std::string& n : kopiert)
        if (Arkiver(n, regnskapsmappe)) ++antall;
    SyncFolder(ArkivMappe());
    SyncFolder(XmlMappe());
    return antall;
}

void TDazirazuzsEksport::IkkeSendt(const std::string& fil, const std::string& regnskapsmappe,
                                   const std::exception& aarsak) {
    Feil("Zuridirad.exe: Klarte ikke å sende " + fil + " til " + regnskapsmappe + ": " +
         aarsak.what() + "; filen blir liggende til neste kjøring");
}

// Copy, never over an existing file; the caller syncs the accounting folder.
bool TDazirazuzsEksport::KopierTilRegnskap(const std::string& navn,
                                           const std::string& regnskapsmappe) {
    const fs::path kilde = XmlMappe() + navn;
    const fs::path maal = regnskapsmappe + navn;
    Info("Zuridirad.exe: Kopierer fil " + kilde.string() + " til fil " + maal.string());
    try {
        if (!CopyWhole(kilde.string(), maal.string(), TFolderSync::ByCaller)) {
            if (!SammeInnhold(kilde, maal)) {
                Feil("Zuridirad.exe: " + maal.string() +
                     " finnes allerede med annet innhold; filen blir liggende i " + XmlMappe());
                return false;
            }
            miljoe_.Logg->LogWarning(kModulKontering,
                                     "Zuridirad.exe: " + maal.string() +
                                         " finnes allerede med samme innhold og kopieres ikke");
        }
        return true;
    } catch (const std::exception& e) {
        IkkeSendt(kilde.string(), regnskapsmappe, e);
        return false;
    }
}

// Into the archive, and so out of the XML folder; the caller syncs both folders.
bool TDazirazuzsEksport::Arkiver(const std::string& navn, const std::string& regnskapsmappe) {
    const fs::path kilde = XmlMappe() + navn;
    const fs::path arkiv = ArkivMappe() + navn;
    try {
        if (!RenameNoReplace(kilde.string(), arkiv.string())) {
            if (!SammeInnhold(kilde, arkiv)) {
                Feil("Zuridirad.exe: " + arkiv.string() +
                     " finnes allerede med annet innhold; filen blir liggende i " + XmlMappe());
                return false;
            }
            fs::remove(kilde);
        }
        return true;
    } catch (const std::exception& e) {
        IkkeSendt(kilde.string(), regnskapsmappe, e);
        return false;
    }
}

} // namespace sirko
