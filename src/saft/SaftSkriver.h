// Writes a cash-register file: header, company with its master data, then per sales
// point its location with its registers. The document is streamed (TXMLWriter).
#pragma once

#include "saft/SaftGrunnlag.h"

#include <string>

namespace sirko::saft {

// Writes the document into filnavn, which must not exist.
void SkrivSaftFil(const std::string& filnavn, const TSaftGrunnlag& grunnlag);

// A store text as the file carries it: UTF-8 (text kept in Windows-1252 converted), cut
// to maks characters; a character XML does not allow raises an error naming felt.
std::string SaftTekst(const std::string& felt, const std::string& tekst, size_t maks);

} // namespace sirko::saft
