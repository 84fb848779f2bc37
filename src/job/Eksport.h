// The export of approved posting settlements, in two stages. Stage one writes the
// posting file of every approved settlement that has waited its processing time, notes
// its PDF posting report as waiting, marks it exported, and then writes the waiting
// reports. A report that cannot be written (a PDF folder not set up, full or read-only,
// a missing report definition) never holds the posting back: its note stays, and every
// later run writes it once it can, so no exported settlement stays without its report.
// Stage two ships the posting files waiting in the XML folder to the accounting folder
// and archives them; a file leaves the XML folder only once it is safely in the
// accounting folder and archived, so a failure or a killed run leaves it for the next
// run, never half shipped.
#pragma once

#include "core/DateTime.h"
#include "engine/Miljoe.h"
#include "settlement/DazirazuzsOppgjoerLager.h"

#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sirko {

class TDazirazuzsOppgjoer;

// Writes the PDF posting report of one settlement's day into the PDF folder under the
// given file name, the file synced but not the folder; raises when it cannot.
using TSkrivPdf =
    std::function<void(const std::string& pdfMappe, const std::string& filnavn, TDateTime dato)>;

// A name of the shipped pattern QYDazirazuz*.xml.
bool ErPosteringsfil(const std::string& navn);

// A folder parameter as the export uses it: trimmed, ending in "/". Empty when the value
// is not an absolute path (the catalogue's defaults are Windows share paths).
std::string AbsoluttMappe(const std::string& verdi);

class TDazirazuzsEksport {
public:
    TDazirazuzsEksport(const TMiljoe& miljoe, TSkrivPdf skrivPdf);

    // Both stages; nothing at all in test mode (DAZIRAZUZTESTMODUS).
    void Eksporter();
    // Stage one into the XML folder; answers how many settlements were exported.
    int EksporterGodkjente(TDazirazuzsOppgjoer& oppgjoer, const std::string& mappe);
    // Stage two; answers how many files were shipped and archived.
    int SendFiler(const std::string& regnskapsmappe);

    // Writes the waiting PDF posting reports into pdfMappe; answers how many were written.
    int SkrivVentendePdf(const std::string& pdfMappe);

    std::string XmlMappe() const { return miljoe_.ProgramMappe + "Dazirazuzsoppgjoer/"; }
    std::string ArkivMappe() const { return XmlMappe() + "prosessert/"; }
    // One note per exported settlement whose PDF report is not written yet: an empty
    // file named "<ZNR>_<yyyymmdd>_<report file name>.venter".
    std::string PdfVenterMappe() const { return XmlMappe() + "pdf-venter/"; }

private:
    struct TLager;
    // The reversals of reverseres into mappe, each named with znr, added to filer.
    void SkrivReverseringer(TDazirazuzsOppgjoer& oppgjoer, int znr,
                            const std::vector<int>& reverseres, const std::string& mappe,
                            std::vector<TRegnskapsfil>& filer);
    // Syncs the folders, then stamps the settlements with their files in one transaction.
    void Stemple(TDazirazuzsOppgjoerLager& lager, const std::string& mappe,
                 const std::vector<TEksportertOppgjoer>& skrevet);
    void SkrivReverseringerForEksporterte(TDazirazuzsOppgjoer& oppgjoer, const std::string& mappe);
    // Files of the history found whole in the accounting folder, left by a run stopped
    // after the copy: known as shipped and archived.
    void KjennIgjenSendte(const std::string& regnskapsmappe);
    // False, with the cause logged, when the accounting folder could not be synced.
    bool SynkRegnskap(const std::string& regnskapsmappe);
    std::optional<TUsendtRegnskapsfil> TaInnIHistorikken(TDazirazuzsOppgjoerLager& lager,
                                                         const std::string& fil,
                                                         const TPosteringsfilnavn& navn);
    void LeggTilSide(const std::string& navn, int znr);
    // The folder a parameter names, or empty with the error logged.
    std::string Mappeparameter(const char* navn, const std::string& hva, const std::string& foelge);
    void NoterVentendePdf(int znr, TDateTime dato, const std::string& pdfNavn);
    struct TVentendePdf {
        int Znr = 0;
        TDateTime Dato = 0;
        std::string PdfNavn;
    };
    // What a note says; none when it is not a note of ours.
    static std::optional<TVentendePdf> LesNote(const std::filesystem::path& note);
    // False, with the cause logged, when the report could not be written.
    bool SkrivUtPDF(const std::string& pdfMappe, int znr, const std::string& pdfNavn,
                    TDateTime dato);
    // The two steps of shipping a posting file; each is false, with the cause logged,
    // when the file stays in the XML folder for the next run.
    bool KopierTilRegnskap(const std::string& navn, const std::string& regnskapsmappe);
    bool Arkiver(const std::string& navn, const std::string& regnskapsmappe);
    // Logs that the file stays in the XML folder for the next run, and why.
    void IkkeSendt(const std::string& fil, const std::string& regnskapsmappe,
                   const std::exception& aarsak);
    void Info(const std::string& tekst);
    void Feil(const std::string& tekst);

    const TMiljoe& miljoe_;
    TSkrivPdf skrivPdf_;
};

} // namespace sirko
