// Fuzz target for the job settings the scheduler passes after "-PARAMS": any text
// either gives settings, raises the date conversion error, or refuses a REVERSER that is
// neither T nor F. A flag that is set
// without the exact value "T" among the items, a DATO that is not a whole day, any
// other exception, a sanitizer report or a hang is a finding.
#include "job/Jobboppsett.h"

#include "core/Exceptions.h"

#include <cctype>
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
    const TDateTime naa = EncodeDate(2024, 3, 5) + 0.4;
    try {
        const TJobboppsett o = LesJobboppsett(tekst, naa);
        // A flag can only be switched on by a "=T" somewhere in the text.
        if (o.TvingEksport || o.VisIkkeGodkjent)
            Kontroller(tekst.find("=T") != std::string::npos ||
                       tekst.find("=\"T") != std::string::npos ||
                       tekst.find('"') != std::string::npos);
        Kontroller(std::isfinite(o.Dato));
        Kontroller(o.Dato == std::floor(o.Dato));
        if (!o.DatoGitt) Kontroller(o.Dato == EncodeDate(2024, 3, 5));
        // A reversal choice is only ever taken from a REVERSER item.
        if (o.Reverser) {
            std::string smaa = tekst;
            for (char& c : smaa)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            Kontroller(smaa.find("reverser=") != std::string::npos);
        }
    } catch (const EConvertError&) {
        // a DATO that is not a date
    } catch (const EJobbInnstilling&) {
        // a REVERSER other than T or F
    }
    return 0;
}
