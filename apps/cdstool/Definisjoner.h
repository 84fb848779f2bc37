// Delivered report definitions kept as readable source and built into the three
// datapackets the definition store imports (FINANSRAPPORT.CDS, FINANSRAPPORTKOLONNE.CDS,
// FINANSRAPPORTSQL.CDS), with the field names and types its import reads.
//
// One JSON file per definition: "rapport" (its FINANSRAPPORT row), "kolonner" (its
// FINANSRAPPORTKOLONNE rows) and "sql" (its FINANSRAPPORTSQL rows, SQLTEKST as an array
// of lines so that a change diffs as the lines it touches), keyed by the tables' own
// column names; "kommentar" is free text for the reader. The sources are checked whole
// before anything is written, because a delivered file that the import refuses or that
// clobbers another definition's numbers is only found at a store, at night: unknown
// keys, missing keys, wrong types, numbers used twice, sections without columns, SQL
// numbers the data-fetch text names but no source defines, and posting definitions
// ("Dazirazuz..."), which own setup and SQL numbers from 1000, against the others.
#pragma once

#include "core/ClientDataSet.h"

#include <memory>
#include <string>
#include <vector>

namespace sirko::cdstool {

struct TDefinisjonsPakker {
    std::unique_ptr<TClientDataSet> Rapporter, Kolonner, Sql;
};

// Reads and checks the source files; the first fault raises Exception with one line
// naming the file and what is wrong.
TDefinisjonsPakker LesDefinisjoner(const std::vector<std::string>& kilder);

// Writes FINANSRAPPORT.CDS, FINANSRAPPORTKOLONNE.CDS and FINANSRAPPORTSQL.CDS into
// mappe, each under a temporary name first, so a failed build leaves no half file.
void SkrivDefinisjoner(const TDefinisjonsPakker& pakker, const std::string& mappe);

} // namespace sirko::cdstool
