// The posting job's settings, the value after "-PARAMS" on the command line. Read on
// its own, apart from the job, so that any text the scheduler passes can be tried
// against it.
#pragma once

#include "core/DateTime.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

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
    // REVERSER=T|F: this run's choice whether a replaced day that reached the ledger is
    // reversed; none: the store's setting DAZIRAZUZREVERSER decides.
    std::optional<bool> Reverser;
    // Names the settings do not know, in their order: told, not refused, since every
    // part of the run reads its settings by name.
    std::vector<std::string> Ukjente;
};

// A setting the run cannot go on with (REVERSER other than T or F): a command line it
// did not understand, refused before anything is opened.
class EJobbInnstilling : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Without DATO the day is yesterday before 09:00 and today from 09:00 on (today is
// then refused, and yesterday reached by the catch-up). A DATO that is not a date in
// the machine's short date form raises the conversion error; a REVERSER other than T or F
// raises EJobbInnstilling.
TJobboppsett LesJobboppsett(const std::string& innstillinger, TDateTime naa);

} // namespace sirko
