// Event messages for the store's staff: files that the suite's message reader picks
// up. A message is always a text file MELDING<n>.MLD in the program folder (Windows-1252,
// CR LF, as the reader expects) and, when FLGOPPRETTXMLMELDINGER is on, also an XML
// file MELDING<n>.XML under ENDRET/UT/MELDINGER (MeldingXml.h). The posting job sends
// one when settlements could not be approved or exported.
#pragma once

#include "core/DateTime.h"

#include <string>

namespace sirko {

// Message types 1 to 6; the job sends kMeldingTypeAdvarsel.
inline constexpr int kMeldingTypeAdvarsel = 3;

// The process-wide message level: types above it are not written as MLD files
// (types 1 and 5 always are; level 1 writes everything). 4 at start.
int MeldingsNivaa();
void SetMeldingsNivaa(int level);

struct TMelding {
    int MeldingType = kMeldingTypeAdvarsel;
    std::string Overskrift;
    std::string Tekst;
    int OpprettetAv = 0;
    int AvsenderNode = 0;
    int MottakerNode = 0;
    TDateTime Opprettet = 0;
};

// Where a message goes: the program folder (ending in "/") and whether the store wants
// the XML file as well (XmlMeldingerPaa in MeldingXml.h reads the store's switch).
struct TMeldingsmottak {
    std::string ProgramMappe;
    bool XmlMeldinger = true;
};

// Writes the XML file (when switched on; its errors are swallowed) and then the MLD
// file (when the level allows); errors writing the MLD file are raised.
void SendMelding(const TMeldingsmottak& til, int meldingType, const std::string& overskrift,
                 const std::string& tekst, int opprettetAv, int avsenderNode, int mottakerNode);

// The lines of the MLD file, each ended by CR LF, still in UTF-8.
std::string MldFileText(const TMelding& melding);
// Writes the MLD file in Windows-1252 (creating or overwriting it).
void WriteMldFile(const std::string& fileName, const TMelding& melding);

// The first "MELDING<n><extension>" in folder (ending in "/") that does not exist.
std::string NextMeldingFile(const std::string& folder, const std::string& extension);

} // namespace sirko
