// The export of approved posting settlements, in two stages. Stage one writes the
// posting file and the PDF posting report of every approved settlement that has waited
// its processing time, and only then marks it exported. Stage two ships the posting
// files waiting in the XML folder to the accounting folder and archives them; a file
// leaves the XML folder only once it is safely in the accounting folder and archived,
// so a failure or a killed run leaves it for the next run, never half shipped.
#pragma once

#include "core/DateTime.h"
#include "settlement/Posteringsmiljoe.h"

#include <functional>
#include <string>

namespace sirko {

class TDazirazuzsOppgjoer;

// Writes the PDF posting report of one settlement's day into the PDF folder under the
// given file name; raises when it cannot.
using TSkrivPdf =
    std::function<void(const std::string& pdfMappe, const std::string& filnavn, TDateTime dato)>;

// A folder parameter as the export uses it: trimmed, ending in "/". Empty when the value
// is not an absolute path (the catalogue's defaults are Windows share paths).
std::string AbsoluttMappe(const std::string& verdi);

class TDazirazuzsEksport {
public:
    TDazirazuzsEksport(const TPosteringsmiljoe& miljoe, TSkrivPdf skrivPdf);

    // Both stages; nothing at all in test mode (DAZIRAZUZTESTMODUS).
    void Eksporter();
    // Stage one into the XML folder; answers how many settlements were exported.
    int EksporterGodkjente(TDazirazuzsOppgjoer& oppgjoer, const std::string& mappe);
    // Stage two; answers how many files were shipped and archived.
    int SendFiler(const std::string& regnskapsmappe);

    std::string XmlMappe() const { return miljoe_.ProgramMappe + "Dazirazuzsoppgjoer/"; }
    std::string ArkivMappe() const { return XmlMappe() + "prosessert/"; }

private:
    // The folder a parameter names, or empty with the error logged.
    std::string Mappeparameter(const char* navn, const std::string& hva);
    void SkrivUtPDF(const std::string& pdfMappe, const std::string& filnavn, TDateTime dato);
    bool SendFil(const std::string& navn, const std::string& regnskapsmappe);
    void Info(const std::string& tekst);
    void Feil(const std::string& tekst);

    const TPosteringsmiljoe& miljoe_;
    TSkrivPdf skrivPdf_;
};

} // namespace sirko
