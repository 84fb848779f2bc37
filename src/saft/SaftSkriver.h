// Writes a cash-register file: header, company with its master data, then per sales
// point its location and per register its Z reports, one per settlement of the register
// (KASSEOPPGJOER), with the figures of its receipts. The document is streamed
// (TXMLWriter): only one register's day of receipts is in memory, however long the
// period. What the file cannot say, the run says: where a settlement and its receipts
// disagree, a register's day of receipts without a settlement, grand totals that start
// after the register's first Z report.
#pragma once

#include "saft/SaftGrunnlag.h"
#include "saft/ZRapport.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sirko::saft {

// The receipts of one register (sales point, register number) on one business day.
using TLesRegisterdag = std::function<std::vector<TZBong>(int salgssted, int kasse, TDateTime dag)>;

// What a register carried into the period: its grand totals and its first receipt.
struct TKassehistorikk {
    TGrandTotal Total;
    std::optional<TDateTime> FoersteBong;
};
using TGrandtotaler = std::map<std::pair<int, int>, TKassehistorikk>;

// Writes the document into filnavn, which must not exist, and answers the run's
// warnings. A register's day without a settlement gets no Z report (its receipts still
// count in the grand totals); a period without settlements gives a file without reports.
std::vector<std::string> SkrivSaftFil(const std::string& filnavn, const TSaftGrunnlag& grunnlag,
                                      const TGrandtotaler& foerPerioden,
                                      const TLesRegisterdag& lesDag);

// A store text as the file carries it: UTF-8 (text kept in Windows-1252 converted), cut
// to maks characters; a character XML does not allow raises an error naming felt.
std::string SaftTekst(const std::string& felt, const std::string& tekst, size_t maks);

} // namespace sirko::saft
