// Runs report requests: looks the report up in the definition store, runs it through
// the figures module for the request's period and prints it on the station's printer
// or writes it as a PDF, RTF or Excel file. The nightly job calls it in-process for
// the PDF posting report; `finansrapport --request` and the report window use it too.
//
// A file appears under its final name only when it is whole: it is written under a
// hidden temporary name in the same folder, flushed to disk and renamed. A report that
// is not defined, a folder that cannot be made or written, or a failing statement
// raises an exception and leaves no file behind.
#pragma once

#include "RapportForespoersel.h"
#include "engine/FinansRapportDefinisjonerdm.h"

#include "db/BaseDataAccessLayer.h"
#include "engine/FinansOppgjoerdm.h"
#include "rendering/RapportKomponent.h"

#include <memory>
#include <string>

namespace sirko {

class TZRBParams;
class TLogg;

// The default layout's description of a report definition: the description as title,
// each section with its columns' titles, widths and decimals; money columns of
// sections that are not per day are added up.
TRapportBeskrivelse BeskrivRapport(const TRapport& rapport);

// The reports the window offers: every stored one but the posting definitions the
// nightly job runs as its input (names beginning "Dazirazuzsoppgjoer", any case), which
// are not reports for the staff. The posting report stays.
std::vector<std::string> RapporterForVinduet(const TRapportListe& rapporter);

// Raised when a request names a report the database does not hold.
class ERapportIkkeDefinert : public Exception {
public:
    using Exception::Exception;
};

class TRapportKjoerer {
public:
    // Loads the definitions (all reports) from the database.
    explicit TRapportKjoerer(TMiljoe miljoe);
    ~TRapportKjoerer();
    TRapportKjoerer(const TRapportKjoerer&) = delete;
    TRapportKjoerer& operator=(const TRapportKjoerer&) = delete;

    // Runs the request (checked first with SjekkRapportForespoersel) and outputs it.
    // Returns the full name of the file written; empty when it was printed.
    std::string Utfoer(const TRapportForespoersel& f);

    // Runs a report for the period of a kind without output (the window's "Vis"):
    // d1 and d2 are the chosen dates, zNr a chosen settlement (-1: none).
    // ERapportIkkeDefinert when it is not defined.
    void KjoerRapport(const std::string& rapportNavn, TPeriodeType periodeType, TDateTime d1,
                      TDateTime d2, TDateTime gittDato = 0, int zNr = -1);

    TdmFinansRapportDefinisjoner& Definisjoner() { return *definisjoner_; }
    TdmFinansoppgjoer& Figurer() { return *figurer_; }
    // The report object of the last run (ppDagsRap): layout and pipelines of the run.
    TRapportKomponent& Rapport() { return *rapport_; }
    // Whether the last run has rows for its layout: a section's own, or those of the
    // table a section of fetch code 101 or 103 shows.
    bool HarData() const;
    // The period of the last run.
    const TRapportPeriode& Periode() const { return periode_; }

    // Counts a run of the report in the log: under its log name when the parameter
    // prefix + log name exists, else under "OPPGJOER".
    void TellKjoering(const std::string& rapportNavn, const std::string& prefiks, bool planlagt);

private:
    std::string SkrivFil(const TRapportForespoersel& f, const std::string& mappe);
    std::string StandardFilNavn(const TRapportForespoersel& f) const;
    void LeggTilTerskelMeldinger(TRapportBeskrivelse& beskrivelse);

    TMiljoe miljoe_;
    std::unique_ptr<TdmFinansRapportDefinisjoner> definisjoner_;
    std::unique_ptr<TdmFinansoppgjoer> figurer_;
    // Registered under the figures module's pipelines: freed before it.
    std::unique_ptr<TRapportKomponent> rapport_;
    // The threshold messages of the last run, a table of their own under the module's
    // pipelines.
    TClientDataSet terskelMeldinger_;
    std::unique_ptr<TDataPipeline> plTerskelMeldinger_;
    TRapportPeriode periode_;
    std::vector<std::string> visteTabeller_; // the pipelines the last run's layout shows
};

} // namespace sirko
