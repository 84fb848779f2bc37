// The XML form of an event message: an <Event> document written with TXMLWriter
// (UTF-8 with byte order mark), carrying the header, the creation time as an XML
// Schema date-time with milliseconds and the local offset from UTC, the machine's
// name, chosen IPv4 address and device id, and the text. It is only written when the
// parameter FLGOPPRETTXMLMELDINGER is on, or cannot be read.
#pragma once

#include "MeldingDef.h"

#include <string>

namespace sirko {

// Writes the XML file of a message; raises on failures (SendMelding swallows them).
void SkrivXmlMelding(int meldingType, const std::string& overskrift, const std::string& tekst,
                     int opprettetAv, int avsenderNode, int mottakerNode, TDateTime opprettet);

// The first free "MELDING<n>.XML" in the program folder's ENDRET/UT/MELDINGER/.
std::string NextMeldingXmlFile();
std::string MeldingXmlFolder();

// "YYYY-MM-DDTHH:MM:SS.mmm" followed by "+hh:mm", "-hh:mm" or "Z" for the local offset
// from UTC in force at that local time.
std::string XmlDateTime(TDateTime localTime);

} // namespace sirko
