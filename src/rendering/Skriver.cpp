// Printer selection. The Node row is read with the workstation number bound as a
// parameter, never spliced into the SQL text. Log lines go to module 0, the
// program's own, as the staff's log viewer files printer faults there.
#include "Skriver.h"

#include "RapportKomponent.h"
#include "core/Felles.h"
#include "core/Text.h"
#include "db/BaseDataAccessLayer.h"
#include "services/Loggdm.h"

#include <spdlog/spdlog.h>

namespace sirko {

namespace {

// The workstation number is bound to :NodeNr, and the two columns are read by position: printer
// first, then tray.
constexpr const char* kSqlNodeSkriver =
    "SELECT Skriver,SkriverSkuff FROM Node WHERE NodeNr=:NodeNr";
constexpr const char* kSqlNodeGiroSkriver =
    "SELECT GiroSkriver,GiroSkriverSkuff FROM Node WHERE NodeNr=:NodeNr";
// Compared in any letter case, both in SkriverFinnes and in HentNodeSkriver.
constexpr const char* kSkjermSkriver = "SCREEN";

void LoggFeil(const std::string& tekst) {
    // When no log module is set, the line still goes to spdlog, so printer faults are not lost.
    if (Logg != nullptr)
        Logg->LogError(kModulProgram, tekst);
    else
        spdlog::error("{}", tekst);
}

} // namespace

TSkriverValg::TSkriverValg(std::string skriver, std::string skuff)
    : Skriver(Utf8Left(skriver, kSkriverValgMaxTegn)), Skuff(Utf8Left(skuff, kSkriverValgMaxTegn)) {
}

TSkriverValgHendelse& SkriverValgHook() {
    // A function-local static: one hook per process, empty until a caller assigns it.
    static TSkriverValgHendelse hook;
    return hook;
}

bool SkriverFinnes(const std::string& navn) {
    const std::string stor = UpperCase(navn);
    // Both sides are upper-cased, so "default" matches "Default". A printer actually named SCREEN
    // counts as not found.
    for (const std::string& s : SkriverNavnListe())
        if (UpperCase(s) == stor) return stor != kSkjermSkriver;
    return false;
}

TSkriverValg HentNodeSkriver(bool giro) {
    TSkriverValg valg;
    auto lag = CreateDataAccessLayer(DatabaseNames[0]);
    auto rader = lag->OpenQueryParams(giro ? kSqlNodeGiroSkriver : kSqlNodeSkriver,
                                      std::vector<Variant>{Variant(GetNodeNr())});
    // No Node row leaves both names empty; only the first row is read.
    if (rader && rader->Active() && !rader->IsEmpty()) {
        rader->First();
        valg = TSkriverValg(rader->Fields(0).AsString(), rader->Fields(1).AsString());
    }
    if (SameText(valg.Skriver, kSkjermSkriver))
        valg.Skriver = SkriverFinnes(kStandardSkriver) ? kStandardSkriver : "";
    return valg;
}

void SkrivUtPaaSkriver(TRapportKomponent& rapport, const TSkriverValg& valg, bool tilEnheter) {
    // An empty printer name leaves the report's own printer and tray untouched.
    if (!valg.Skriver.empty()) {
        if (SkriverFinnes(valg.Skriver)) {
            rapport.SetPrinterName(valg.Skriver);
            std::string skuff = valg.Skuff;
            // The platform may keep another name; letter case alone is not a refusal.
            if (!SameText(rapport.PrinterName(), valg.Skriver)) {
                LoggFeil(Format("%s er ikke en gyldig skriver. Den er angitt i noderegisteret.",
                                {valg.Skriver}));
                // When the platform kept another printer name, the tray falls back to
                // kStandardSkriver instead of the registered tray.
                skuff = kStandardSkriver;
            }
            rapport.BinName = skuff;
        } else {
            LoggFeil(Format("Valgt skriver i noderegister finnes ikke på denne maskinen: %s",
                            {valg.Skriver}));
            rapport.BinName = kStandardSkriver;
        }
    }
    // With tilEnheter the report prints to its devices without the screen-printer check below.
    if (tilEnheter) {
        rapport.Print();
        return;
    }
    // A report still aimed at the screen device is not printed; the refusal is only logged.
    if (SameText(rapport.PrinterName(), kEnhetSkjerm)) {
        LoggFeil("Skriveren klarte ikke å skrive ut rapporten: " + rapport.Navn() + ". " +
                 "Screen printer does not support printing.");
        return;
    }
    rapport.Print();
}

void VelgSkriverOgSkrivUt(TRapportKomponent& rapport, const std::string& rapportNavn) {
    TSkriverValg valg;
    // A set hook replaces the Node lookup entirely. If the hook leaves valg empty, the report's
    // own printer is used.
    if (SkriverValgHook())
        SkriverValgHook()(rapport, rapportNavn, valg);
    else
        valg = HentNodeSkriver(false);
    SkrivUtPaaSkriver(rapport, valg, false);
}

} // namespace sirko
