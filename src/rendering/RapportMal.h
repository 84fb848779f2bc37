// The report layout ("rapportmal"): what a printed report shows and in which order.
// Layouts are stored in the RAPPORT blob of a report definition and imported with the
// definitions, so the format is ours, versioned and readable: JSON with the marker
// "format": "sirko-rapportmal" and a "versjon". Blobs that are empty or written by
// another program (older definitions carry a foreign binary layout) are not ours; the
// report then gets the default layout, built from a plain description of the
// sections and columns that the figures engine hands over: the header pipeline's
// company and period, then every section as a table with its column titles, widths
// in characters and decimals, loop sections grouped under the day list.
#pragma once

#include "core/Exceptions.h"

#include <optional>
#include <string>
#include <vector>

namespace sirko {

// A layout that claims to be ours but cannot be read.
class ERapportMal : public Exception {
public:
    using Exception::Exception;
};

inline constexpr const char* kRapportMalFormat = "sirko-rapportmal";
inline constexpr int kRapportMalVersjon = 1;

enum class TJustering { Auto, Venstre, Hoyre, Senter };

struct TMalKolonne {
    std::string Felt;   // field of the section's dataset
    std::string Tittel; // column heading
    int Bredde = 10;    // width in characters
    int Desimaler = -1; // -1: by the field's type (two for amounts, none for integers)
    TJustering Justering = TJustering::Auto; // Auto: numbers right, text left
    bool Summer = false;                     // a total line adds this column up
    bool operator==(const TMalKolonne&) const = default;
};

struct TMalSeksjon {
    std::string Pipeline; // the section's pipeline name (SeksjonsNr1, ...)
    std::string Tittel;
    bool GrupperPaaDag = false; // rows under the day list's headings (loop sections)
    std::vector<TMalKolonne> Kolonner;
    bool operator==(const TMalSeksjon&) const = default;
};

// One item of a header line: an optional leading text and a field of the header
// pipeline. An item whose field is empty in the data is left out with its text.
struct TMalHodeFelt {
    std::string Ledetekst;
    std::string Felt;
    bool operator==(const TMalHodeFelt&) const = default;
};

enum class TSideRetning { Auto, Staaende, Liggende };

struct TRapportMal {
    int Versjon = kRapportMalVersjon;
    std::string Tittel;
    TSideRetning Retning = TSideRetning::Auto; // Auto: landscape when a table is too wide
    std::string HodePipeline = "plRapportHeader";
    std::string DagPipeline = "plDato";
    std::vector<std::vector<TMalHodeFelt>> HodeLinjer;
    std::vector<TMalSeksjon> Seksjoner;
    bool operator==(const TRapportMal&) const = default;
};

// The plain description of a report's sections that the engine hands over; it
// knows nothing of report definitions.
struct TKolonneBeskrivelse {
    std::string FeltNavn;
    std::string Tittel;
    int Bredde = 10;
    int Desimaler = -1;
    bool Summer = false;
};

struct TSeksjonBeskrivelse {
    std::string Pipeline;
    std::string Tittel;
    bool Loekke = false; // fetched per day: grouped under the day list
    std::vector<TKolonneBeskrivelse> Kolonner;
};

struct TRapportBeskrivelse {
    std::string Tittel;
    std::vector<TSeksjonBeskrivelse> Seksjoner;
};

// nullopt when the blob is empty or not in our format (no JSON object, another
// marker). A blob with our marker but a newer version is not ours either: this
// program cannot know what it would drop. Raises ERapportMal when a blob of ours is
// damaged (wrong value types, a section without pipeline).
std::optional<TRapportMal> LesRapportMal(const std::string& blob);
// Pretty-printed JSON, readable in a definition file.
std::string SkrivRapportMal(const TRapportMal& mal);

// The header lines every default layout starts with: company, store with its
// number, the period and the organisation number.
std::vector<std::vector<TMalHodeFelt>> StandardHodeLinjer();
TRapportMal StandardMal(const TRapportBeskrivelse& beskrivelse);

} // namespace sirko
