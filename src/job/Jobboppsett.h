// The posting job's settings, the value after "-PARAMS" on the command line. Read on
// its own, apart from the job, so that any text the scheduler passes can be tried
// against it.
#pragma once

#include "core/DateTime.h"

#include <string>

namespace sirko {

// The job settings ("-PARAMS"): a comma text of NAME=VALUE items, names in any letter
// case. A flag is true only for the value "T".
struct TJobboppsett {
    TDateTime Dato = 0;
    bool DatoGitt = false;
    bool TvingEksport = false;
    bool VisIkkeGodkjent = false;
    bool VerifiserTall = true;
    bool SjekkIkkeGodkjent = true;
    // A day replaced by DATO is preceded in the export by a reversal of the replaced one.
    bool Reverser = false;
};

// Without DATO the day is yesterday before 09:00 and today from 09:00 on (today is
// then refused, and yesterday reached by the catch-up). A DATO that is not a date in
// the machine's short date form raises the conversion error.
TJobboppsett LesJobboppsett(const std::string& innstillinger, TDateTime naa);

} // namespace sirko
