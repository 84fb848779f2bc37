#include "Eksport.h"

#include "Databaseoppgradering.h"
#include "core/Exceptions.h"
#include "core/Filer.h"
#include "core/FormatSettings.h"
#include "core/Text.h"
#include "services/Loggdm.h"
#include "services/ParametereDM.h"

#include "db/BaseDataAccessLayer.h"
#include "settlement/Dazirazuzsoppgjoer.h"
#include "settlement/Regnskapsfiler.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <vector>

namespace sirko {
namespace {

namespace fs = std::filesystem;

bool SammeInnhold(const fs::path& a, const fs::path& b) {
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    if (!fa || !fb) return false;
    return std::equal(std::istreambuf_iterator<char>(fa), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(fb), std::istreambuf_iterator<char>());
}

// Leftovers of a file a stopped run did not finish writing or copying: its hidden
// working name. One export of a store runs at a time, so none is being written now.
void FjernHalvskrevne(const std::string& mappe) {
    std::error_code ec;
    for (const auto& fil : fs::directory_iterator(mappe, ec)) {
        const std::string n = fil.path().filename().string();
        if (n.starts_with(".QYDazirazuz") && n.ends_with(".skrives")) fs::remove(fil.path(), ec);
    }
}

// The posting file a reversal goes with ("…-22-R15.xml" with "…-22.xml").
std::string ReverseringensErstatter(const std::string& navn) {
    return navn.substr(0, navn.rfind("-R")) + ".xml";
}

std::string Filnavn(const std::string& sti) {
    return fs::path(sti).filename().string();
}

// Numbers as a message lists them: "3, 5".
std::string Liste(const std::vector<int>& numre) {
    std::string tekst;
    for (int nr : numre)
        tekst += (tekst.empty() ? "" : ", ") + std::to_string(nr);
    return tekst;
}

// A failure's text on one line: the log row and the line on standard error say it whole.
std::string EnLinje(const std::string& tekst) {
    return ReplaceAll(ReplaceAll(ReplaceAll(tekst, "\r\n", " "), "\n", " "), "\r", " ");
}

// What was written for a settlement whose export failed: nothing of it waits to be shipped.
void Forkast(const std::string& mappe, const std::vector<TRegnskapsfil>& filer) {
    std::error_code ec;
    for (const TRegnskapsfil& fil : filer)
        fs::remove(fs::path(mappe) / fil.Navn, ec);
}

} // namespace

// The store's layers and its settlement store, for the export's own questions.
struct TDazirazuzsEksport::TLager {
    explicit TLager(const TMiljoe& miljoe)
        : Hoved(miljoe.LagKlasse(miljoe.Databaser.Hoved)),
          Salg(miljoe.LagKlasse(miljoe.Databaser.Salg)),
          Lager(
              *Hoved, *Salg, *miljoe.Logg,
              [&miljoe] { return TSalgsdoegnregel::FraParametere(*miljoe.Parametere); },
              miljoe.Klokke) {}
    std::unique_ptr<TDataAccessLayer> Hoved, Salg;
    TDazirazuzsOppgjoerLager Lager;
};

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
    if (miljoe_.DBFunksjoner)
        SikreRegnskapsfiler(*miljoe_.DBFunksjoner(miljoe_.Databaser.Hoved), miljoe_.Dialekt);
    // A file begun for a settlement that was replaced since is never written again.
    FjernHalvskrevne(XmlMappe());

    // Checked every run, so that the installer reads of a folder not set up before the
    // first report is due; the posting files do not wait for it.
    const std::string pdfMappe = Mappeparameter("DAZIRAZUZSSTIPDF", "PDF-rapportene",
                                                "PDF-rapportene venter og skrives når den er satt");
    const std::string regnskap = Mappeparameter("DAZIRAZUZSSTI", "regnskapets mappe",
                                                "ingen posteringsfil sendes før den er satt");
    // A file a stopped run copied into the accounting folder is known as shipped before
    // this run decides what the ledger is owed.
    if (!regnskap.empty()) KjennIgjenSendte(regnskap);
    {
        auto hovedlag = miljoe_.LagKlasse(miljoe_.Databaser.Hoved);
        auto salgslag = miljoe_.LagKlasse(miljoe_.Databaser.Salg);
        TDazirazuzsOppgjoer oppgjoer(miljoe_, *hovedlag, *salgslag);
        EksporterGodkjente(oppgjoer, XmlMappe());
    }
    if (!pdfMappe.empty()) SkrivVentendePdf(pdfMappe);
    if (regnskap.empty()) return;
    try {
        const int antall = SendFiler(regnskap);
        Info("Zuridirad.exe: Eksportert " + std::to_string(antall));
    } catch (const std::exception& e) {
        throw Exception(Format("Eksport av konteringsoppgjør feilet: %s", {std::string(e.what())}));
    }
}

void TDazirazuzsEksport::KjennIgjenSendte(const std::string& regnskapsmappe) {
    TLager db(miljoe_);
    std::vector<std::string> sendt;
    std::error_code ec;
    for (const TUsendtRegnskapsfil& u : db.Lager.UsendteRegnskapsfiler())
        if (fs::exists(XmlMappe() + u.Fil.Navn, ec) &&
            SammeInnhold(XmlMappe() + u.Fil.Navn, regnskapsmappe + u.Fil.Navn))
            sendt.push_back(u.Fil.Navn);
    if (sendt.empty()) return;
    db.Lager.MarkerSendt(sendt, miljoe_.Naa());
    for (const std::string& n : sendt)
        Arkiver(n, regnskapsmappe);
    SyncFolder(ArkivMappe());
    SyncFolder(XmlMappe());
}

int TDazirazuzsEksport::EksporterGodkjente(TDazirazuzsOppgjoer& oppgjoer,
                                           const std::string& mappe) {
    if (miljoe_.Parametere->ReadBoolean("DAZIRAZUZTESTMODUS")) return 0;
    const int behandlingstid = miljoe_.Parametere->ReadInteger("DAZIRAZUZBEHANDLINGSTID");
    TDazirazuzsOppgjoerLager& lager = oppgjoer.Lager();
    // The files and the notes of their reports, then one sync of each folder, then the
    // stamps with the files in the ledger's history, in one transaction: a run stopped
    // before the stamps writes the files again under the same names, and a stamped
    // settlement always has its report written or waiting.
    std::vector<TEksportertOppgjoer> skrevet;
    for (const auto& [znr, dato] : lager.GodkjenteUeksporterte()) {
        if (std::floor(miljoe_.Naa() - dato) < behandlingstid) continue; // waits for a later run
        Info("Zuridirad.exe: Eksporterer znr " + std::to_string(znr) + " til " + mappe);
        // The moment of the export, taken once: the settlement is stamped with it and
        // its report, written after the stamp, prints it.
        TEksportertOppgjoer eksport{znr, miljoe_.Naa(), dato, {}};
        try {
            // The reversals the ledger is owed for the day go just before the
            // replacement's own file and are stamped with it.
            SkrivReverseringer(oppgjoer, znr, SkyldigeReverseringer(lager.DagensRegnskap(dato)),
                               mappe, eksport.Filer);
            oppgjoer.SkrivPosteringsfil(znr, mappe, TFolderSync::ByCaller);
            const std::string fil = oppgjoer.SisteFil();
            eksport.Filer.push_back({Filnavn(fil), znr, std::nullopt, false});
            Info("Zuridirad.exe: Eksportert " + fil + " til " + mappe);
            NoterVentendePdf(znr, dato,
                             fs::path(fil).replace_extension(".pdf").filename().string());
            skrevet.push_back(std::move(eksport));
        } catch (const std::exception& e) {
            // One settlement that cannot be written holds no other back.
            Forkast(mappe, eksport.Filer);
            Feil(Format("Zuridirad.exe: Klarte ikke å eksportere konteringsoppgjøret for ZNR %d "
                        "(%s): %s; de andre oppgjørene eksporteres",
                        {znr, FormatDateTime("dd.mm.yyyy", dato), EnLinje(e.what())}));
        }
    }
    Stemple(lager, mappe, skrevet);
    SkrivReverseringerForEksporterte(oppgjoer, mappe);
    return static_cast<int>(skrevet.size());
}

void TDazirazuzsEksport::SkrivReverseringer(TDazirazuzsOppgjoer& oppgjoer, int znr,
                                            const std::vector<int>& reverseres,
                                            const std::string& mappe,
                                            std::vector<TRegnskapsfil>& filer) {
    for (int erstattet : reverseres) {
        const std::string fil =
            oppgjoer.SkrivReverseringsfil(erstattet, znr, mappe, TFolderSync::ByCaller);
        filer.push_back({Filnavn(fil), znr, erstattet, false});
        Info("Zuridirad.exe: Eksportert reversering " + fil + " av znr " +
             std::to_string(erstattet) + " til " + mappe);
    }
}

void TDazirazuzsEksport::Stemple(TDazirazuzsOppgjoerLager& lager, const std::string& mappe,
                                 const std::vector<TEksportertOppgjoer>& skrevet) {
    if (skrevet.empty()) return;
    SyncFolder(mappe);
    SyncFolder(PdfVenterMappe());
    lager.MarkerEksportert(skrevet);
}

// A day whose live settlement is exported already and whose ledger still holds a replaced
// version without its reversal (that version's file was found shipped only after its
// replacement was exported): the reversal is written now, under the live settlement.
void TDazirazuzsEksport::SkrivReverseringerForEksporterte(TDazirazuzsOppgjoer& oppgjoer,
                                                          const std::string& mappe) {
    TDazirazuzsOppgjoerLager& lager = oppgjoer.Lager();
    std::vector<TEksportertOppgjoer> skrevet;
    for (TDateTime dag : lager.DagerMedUreversertErstattet()) {
        const std::vector<int> skyldige = SkyldigeReverseringer(lager.DagensRegnskap(dag));
        const auto levende = lager.LevendeOppgjoer(dag);
        if (skyldige.empty() || !levende) continue;
        const auto status = lager.Oppgjoerstatus(levende->Znr);
        // An unexported replacement writes them with its own file.
        if (!status || !status->Eksportert) continue;
        TEksportertOppgjoer eksport{levende->Znr, miljoe_.Naa(), dag, {}};
        eksport.NyttStempel = false;
        try {
            SkrivReverseringer(oppgjoer, levende->Znr, skyldige, mappe, eksport.Filer);
            skrevet.push_back(std::move(eksport));
        } catch (const std::exception& e) {
            Forkast(mappe, eksport.Filer);
            Feil(Format("Zuridirad.exe: Klarte ikke å skrive reverseringen av ZNR %s for %s: %s",
                        {Liste(skyldige), FormatDateTime("dd.mm.yyyy", dag), EnLinje(e.what())}));
        }
    }
    Stemple(lager, mappe, skrevet);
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
        // A report that fails waits for the next run; the others are written.
        if (SkrivUtPDF(pdfMappe, venter->Znr, venter->PdfNavn, venter->Dato))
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
                                    const std::string& pdfNavn, TDateTime dato) {
    try {
        skrivPdf_(pdfMappe, pdfNavn, dato);
        return true;
    } catch (const std::exception& e) {
        miljoe_.Logg->LogError(
            kModulProgram, Format("Feilet ved PDF eksport av konteringsoppgjør. Feil: ZNR %d, %s i "
                                  "DAZIRAZUZSSTIPDF %s: %s; rapporten venter til neste kjøring",
                                  {znr, pdfNavn, pdfMappe, EnLinje(e.what())}));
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
    FjernHalvskrevne(regnskapsmappe);
    if (navn.empty()) return 0;
    std::sort(navn.begin(), navn.end());

    TLager db(miljoe_);
    TDazirazuzsOppgjoerLager& lager = db.Lager;
    std::map<std::string, TUsendtRegnskapsfil> historikk;
    for (TUsendtRegnskapsfil& u : lager.UsendteRegnskapsfiler())
        historikk.emplace(u.Fil.Navn, std::move(u));
    // Reversals ship before any posting file, so that a replacement never reaches the
    // ledger before the reversals it needs.
    std::vector<std::string> reverseringer, posteringer;
    std::vector<std::string> kopiert;
    for (const std::string& n : navn) {
        auto kjent = historikk.find(n);
        if (kjent == historikk.end()) {
            const auto navnet = LesPosteringsfilnavn(n);
            if (!navnet || !lager.Oppgjoerstatus(navnet->Znr)) {
                // No settlement of this store: shipped as such files always were, a
                // reversal only with its replacement beside it.
                if (!navnet || !navnet->Reverserer)
                    posteringer.push_back(n);
                else if (const std::string erstatter = ReverseringensErstatter(n);
                         std::binary_search(navn.begin(), navn.end(), erstatter))
                    reverseringer.push_back(n);
                else
                    miljoe_.Logg->LogWarning(kModulKontering, "Zuridirad.exe: Reverseringen " + n +
                                                                  " venter på " + erstatter);
                continue;
            }
            const auto tatt = TaInnIHistorikken(lager, n, *navnet);
            if (!tatt) continue;
            kjent = historikk.emplace(n, *tatt).first;
        }
        const TUsendtRegnskapsfil& u = kjent->second;
        if (u.OppgjoerSlettet) {
            // Replaced before it was shipped: it never reaches the ledger, unless a stopped
            // run had copied it there already.
            if (SammeInnhold(XmlMappe() + n, regnskapsmappe + n))
                kopiert.push_back(n);
            else
                LeggTilSide(n, u.Fil.Znr);
            continue;
        }
        (u.Fil.Reverserer ? reverseringer : posteringer).push_back(n);
    }

    for (const std::string& n : reverseringer)
        if (KopierTilRegnskap(n, regnskapsmappe)) kopiert.push_back(n);
    if (!reverseringer.empty() && !kopiert.empty() && !SynkRegnskap(regnskapsmappe)) return 0;
    const std::set<std::string> sendt(kopiert.begin(), kopiert.end());
    for (const std::string& n : posteringer) {
        const auto kjent = historikk.find(n);
        if (kjent == historikk.end()) {
            if (KopierTilRegnskap(n, regnskapsmappe)) kopiert.push_back(n);
            continue;
        }
        const TUsendtRegnskapsfil& u = kjent->second;
        TDagensRegnskap dag = lager.DagensRegnskap(u.Dag);
        for (TRegnskapsfil& fil : dag.Filer)
            if (sendt.count(fil.Navn)) fil.Sendt = true;
        if (const std::vector<int> venter = VentendeReverseringer(dag); !venter.empty()) {
            Feil(Format("Zuridirad.exe: %s sendes ikke før reverseringen av ZNR %s er sendt; "
                        "regnskapet har fortsatt den erstattede versjonen av %s",
                        {n, Liste(venter), FormatDateTime("dd.mm.yyyy", u.Dag)}));
            continue;
        }
        if (KopierTilRegnskap(n, regnskapsmappe)) kopiert.push_back(n);
    }
    if (kopiert.empty() || !SynkRegnskap(regnskapsmappe)) return 0;
    // Known as shipped before it leaves the XML folder: a stop in between finds the copy
    // in the accounting folder and knows it again.
    lager.MarkerSendt(kopiert, miljoe_.Naa());
    int antall = 0;
    for (const std::string& n : kopiert)
        if (Arkiver(n, regnskapsmappe)) ++antall;
    SyncFolder(ArkivMappe());
    SyncFolder(XmlMappe());
    return antall;
}

bool TDazirazuzsEksport::SynkRegnskap(const std::string& regnskapsmappe) {
    try {
        SyncFolder(regnskapsmappe);
        return true;
    } catch (const std::exception& e) {
        Feil("Zuridirad.exe: Klarte ikke å sende posteringsfilene til " + regnskapsmappe + ": " +
             e.what() + "; filene blir liggende til neste kjøring");
        return false;
    }
}

// A file of the XML folder that the ledger's history does not know: written by a run
// stopped before its stamp (the settlement's next export writes it again), left by a
// settlement replaced since, or waiting from before the history was kept (taken in, so
// that what reaches the ledger is known).
std::optional<TUsendtRegnskapsfil>
TDazirazuzsEksport::TaInnIHistorikken(TDazirazuzsOppgjoerLager& lager, const std::string& n,
                                      const TPosteringsfilnavn& navn) {
    const auto status = lager.Oppgjoerstatus(navn.Znr);
    if (!status) return std::nullopt;
    if (status->Slettet) {
        LeggTilSide(n, navn.Znr);
        return std::nullopt;
    }
    if (!status->Eksportert) return std::nullopt; // its export writes it again
    TUsendtRegnskapsfil u{{n, navn.Znr, navn.Reverserer, false}, status->Dag, false};
    TEksportertOppgjoer eksport{navn.Znr, miljoe_.Naa(), status->Dag, {u.Fil}};
    eksport.NyttStempel = false;
    lager.MarkerEksportert({eksport});
    return u;
}

// Out of the XML folder, never to the ledger: kept beside it for whoever wants to see it.
void TDazirazuzsEksport::LeggTilSide(const std::string& navn, int znr) {
    const std::string mappe = XmlMappe() + "erstattet/";
    fs::create_directories(mappe);
    if (!RenameNoReplace(XmlMappe() + navn, mappe + navn)) fs::remove(XmlMappe() + navn);
    SyncFolder(XmlMappe());
    miljoe_.Logg->LogWarning(kModulKontering, "Zuridirad.exe: " + navn +
                                                  " sendes ikke: konteringsoppgjør ZNR " +
                                                  std::to_string(znr) +
                                                  " ble erstattet før filen ble sendt; den er "
                                                  "lagt i " +
                                                  mappe);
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
