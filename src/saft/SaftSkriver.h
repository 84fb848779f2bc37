// Writes a cash-register file: header, company with its master data, then per sales
// point its location and per register its Z reports, one business day at a time. The
// document is streamed (TXMLWriter): only one register's day of receipts is in memory,
// however long the period.
#pragma once

#include "saft/SaftGrunnlag.h"
#include "saft/ZRapport.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace sirko::saft {

// The receipts of one register (sales point, register number) on one business day.
using TLesRegisterdag = std::function<std::vector<TZBong>(int salgssted, int kasse, TDateTime dag)>;
// The totals each register carried into the period, by (sales point, register).
using TGrandtotaler = std::map<std::pair<int, int>, TGrandTotal>;

// Writes the document into filnavn, which must not exist. A register's day without
// receipts gets no Z report; a period without receipts gives a file without reports.
void SkrivSaftFil(const std::string& filnavn, const TSaftGrunnlag& grunnlag,
                  const TGrandtotaler& foerPerioden, const TLesRegisterdag& lesDag);

// A store text as the file carries it: UTF-8 (text kept in Windows-1252 converted), cut
// to maks characters; a character XML does not allow raises an error naming felt.
std::string SaftTekst(const std::string& felt, const std::string& tekst, size_t maks);

} // namespace sirko::saft
