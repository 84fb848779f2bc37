// Fuzz target for the report request line: any text either gives a request that
// passes its own checks or raises the request error. A request whose file name has a
// folder part, an unknown format or period kind, a non-finite date, any other
// exception, a sanitizer report or a hang is a finding.
#include "reporting/RapportForespoersel.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace sirko;

namespace {

void Kontroller(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string tekst(reinterpret_cast<const char*>(data), size);
    try {
        const TRapportForespoersel f = LesRapportForespoersel(tekst);
        SjekkRapportForespoersel(f); // what was read passes the checks of built requests
        Kontroller(!f.RapportNavn.empty());
        Kontroller(f.FilNavn.find_first_of("/\\") == std::string::npos);
        Kontroller(f.Format.empty() || f.Format == "PDF" || f.Format == "RTF" || f.Format == "XLS");
        Kontroller(f.Format.empty() == f.Mappe.empty());
        if (f.PeriodeType == TPeriodeType::GittDato)
            Kontroller(std::isfinite(f.Dato) && f.Dato == std::floor(f.Dato));
        else
            Kontroller(PeriodeTypeAv(static_cast<int>(f.PeriodeType)).has_value());
        if (f.SkrivTilFil()) {
            const std::string navn =
                FilNavnForFormat(f.FilNavn.empty() ? "x" : f.FilNavn, f.Format);
            Kontroller(navn.find('/') == std::string::npos);
        }
        const TRapportPeriode p =
            BeregnPeriode(f.PeriodeType, f.Dato > 0 ? f.Dato : 45000, 45000, f.Dato, 1);
        Kontroller(p.FraDato <= p.TilDato);
    } catch (const ERapportForespoersel&) {
        // a malformed request
    }
    return 0;
}
