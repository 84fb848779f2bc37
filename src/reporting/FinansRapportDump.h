// The command-line runner of report definitions (`finansrapport --dump`): for people
// who maintain definitions and for tests. Like the posting job it first imports any
// delivered definition files, then runs the named definition for the period on the
// program folder's databases and prints every section's dataset, as a readable table
// or as one JSON object (money exact to its decimals, date-times as
// "YYYY-MM-DD HH:MM:SS", NULL as null; in the tables an empty cell).
#pragma once

#include "engine/FinansOppgjoerdm.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace sirko {

// The report header row, the days of the period (without the row that sums the
// period) and the sections of the last run as JSON text. Numbers are written one way
// in both outputs: a decimal point, no padding zeros, a whole number without decimals.
std::string FinansRapportJson(TdmFinansoppgjoer& modul, const std::string& rapportNavn);
// The same as readable tables.
std::string FinansRapportTekst(TdmFinansoppgjoer& modul, const std::string& rapportNavn);

// The whole program with the arguments after its name: 0 done, 2 for a bad command
// line, an unknown definition, a bad date or a failing statement (one line on err),
// 1 when the databases cannot be opened.
int KjoerFinansrapport(const std::vector<std::string>& argumenter, std::ostream& ut,
                       std::ostream& feil);

} // namespace sirko
