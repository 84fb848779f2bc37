// The cash-register file of a period as the command writes it: settings checked first,
// the file written under a working name in the folder and renamed when whole, so that
// a file under the standard's name is always complete; working files a killed run left
// in the folder are removed by the next run.
#pragma once

#include "core/DateTime.h"
#include "core/Exceptions.h"
#include "engine/Miljoe.h"

#include <string>
#include <vector>

namespace sirko::saft {

// Settings the command cannot run with; its text is the one line on standard error.
class ESaftInnstilling : public Exception {
public:
    using Exception::Exception;
};

struct TSaftInnstillinger {
    TDateTime Fra = 0, Til = 0; // first and last business day
    std::string Mappe;          // absolute, or empty for <program folder>/saft/
};

// "FRA=dd.mm.yyyy,TIL=dd.mm.yyyy[,MAPPE=/absolute/folder]", names in any letter case.
// A missing, malformed or reversed period, or a folder that is not absolute, raises
// ESaftInnstilling.
TSaftInnstillinger LesSaftInnstillinger(const std::string& innstillinger);

// The organisation number as the file writes it: SYSTEMOPPSETT.FORETAKSNR with the
// blanks that group its digits left out, nine digits with a valid check digit (modulus
// 11). Anything else raises an error naming the value.
std::string Organisasjonsnummer(const std::string& foretaksnr);

// "SAF-T Cash Register_<organisation number>_<yyyymmddhhmmss>.xml".
std::string SaftFilnavn(const std::string& orgnr, TDateTime laget);

struct TSaftResultat {
    std::string Fil;                    // the file's full name
    std::vector<std::string> Advarsler; // also in the store's log, one warning each
};

// Writes the file of the period into the folder (made when missing) and answers its
// full name and the run's warnings. A failure leaves no file under the standard's name
// and no working file.
TSaftResultat SkrivSaft(const TMiljoe& miljoe, const TSaftInnstillinger& innstillinger);

} // namespace sirko::saft
