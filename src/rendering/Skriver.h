// Printer selection: reports are printed on the printer registered for the
// workstation (table Node), not on one chosen at print time. The workstation's
// choice is checked against the printers installed on this machine, set on the
// report, and the report printed; every mismatch goes to the database log instead of
// to a person, because most prints here are unattended (report requests of the
// posting job). Nothing in printer handling raises: a missing printer falls back to
// the report's own, a screen "printer" prints nothing. Database errors of the Node
// lookup do propagate.
#pragma once

#include <functional>
#include <string>

namespace sirko {

class TRapportKomponent;

inline constexpr size_t kSkriverValgMaxTegn = 100;

// A workstation's printer choice. Both names hold at most 100 characters, as the
// fixed record they come from; longer names are cut (by characters, not bytes).
struct TSkriverValg {
    std::string Skriver; // "Default" = the system's default printer; empty = none
    std::string Skuff;   // paper tray

    TSkriverValg() = default;
    TSkriverValg(std::string skriver, std::string skuff);
};

// The process-wide choice hook: when set it fills the choice instead of the Node
// lookup. It receives the report and the report's name. Nothing in this program sets
// it; it is the seam for a site that decides printers its own way.
using TSkriverValgHendelse = std::function<void(
    TRapportKomponent& rapport, const std::string& rapportNavn, TSkriverValg& valg)>;
TSkriverValgHendelse& SkriverValgHook();

// Obtains the choice (hook, else HentNodeSkriver(false)) and prints with it.
void VelgSkriverOgSkrivUt(TRapportKomponent& rapport, const std::string& rapportNavn);
// The printer and tray of this workstation (NODENR) from table Node, or the giro
// pair; "SCREEN" in any letter case becomes "Default" when that exists, else none.
TSkriverValg HentNodeSkriver(bool giro);
// True when the name (any letter case) is an installed printer and not "SCREEN".
bool SkriverFinnes(const std::string& navn);
// Sets printer and tray on the report and prints (or, with tilEnheter, lets the
// report print to its devices whatever its printer).
void SkrivUtPaaSkriver(TRapportKomponent& rapport, const TSkriverValg& valg, bool tilEnheter);

} // namespace sirko
