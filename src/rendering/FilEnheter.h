// The file devices that write content rather than pages: RTF (written as text, a
// table per section so a word processor keeps the columns) and Excel (through
// libxlsxwriter, a worksheet per section with real numbers so the accountant can
// add them up). libxlsxwriter writes the Office Open XML format only; a name ending
// in ".xls" would make the spreadsheet program warn that content and name differ,
// so such a name is given the ".xlsx" ending and the caller learns the name used.
#pragma once

#include "RapportInnhold.h"

#include <string>

namespace sirko {

// Raise Exception naming the file and the cause when it cannot be written.
void SkrivRtf(const TRapportInnhold& innhold, const std::string& filnavn);
// Returns the name actually written (see above).
std::string SkrivExcel(const TRapportInnhold& innhold, const std::string& filnavn);
std::string ExcelFilnavn(const std::string& filnavn);

} // namespace sirko
