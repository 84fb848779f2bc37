// The XML form of an event message: an <Event> document written with TXMLWriter
// (UTF-8 with byte order mark), carrying the header, the creation time as an XML
// Schema date-time with milliseconds and the local offset from UTC, the machine's
// name, chosen IPv4 address and device id, and the text. It is only written when the
// parameter FLGOPPRETTXMLMELDINGER is on, or cannot be read.
#pragma once

#include "MeldingDef.h"

#include <string>

namespace sirko {

class TZRBParams;

// Whether the store wants XML messages: FLGOPPRETTXMLMELDINGER, on when the store has
// no such parameter (or no parameter store), as before the switch existed.
bool XmlMeldingerPaa(TZRBParams* parametere);

// Writes the XML file of a message as the first free "MELDING<n>.XML" in folder;
// raises on failures (SendMelding swallows them).
void SkrivXmlMelding(const std::string& folder, int meldingType, const std::string& overskrift,
                     const std::string& tekst, TDateTime opprettet);

// The program folder's ENDRET/UT/MELDINGER/.
std::string MeldingXmlFolder(const std::string& programMappe);

// "YYYY-MM-DDTHH:MM:SS.mmm" followed by "+hh:mm", "-hh:mm" or "Z" for the local offset
// from UTC in force at that local time.
std::string XmlDateTime(TDateTime localTime);

} // namespace sirko
