// The report request: one line that names a report, its period and, optionally, an
// output format with a folder and a file name, such as
//   Dazirazuzsrapport_v2,Dato:31.01.2024,PDF:"/srv/rapporter%fra%butikk",QY...-15.xml
// The nightly job builds the request object itself; people and schedulers write the
// line. Items are separated by commas; blanks and control characters also end an
// item, so a blank inside a folder or file name is written as "%"; a stretch in
// double quotes keeps its commas, colons and blanks. The line is read and checked
// whole before anything runs, so a malformed request never writes a file.
//
// This unit stands on core alone (the fuzz target builds it without the rest).
#pragma once

#include "core/DateTime.h"
#include "core/Exceptions.h"
#include "core/Filer.h"

#include <optional>
#include <string>

namespace sirko {

// A request that cannot be run as written: missing items, an unknown period kind, a
// date that is not a date, an unknown format word, a folder part in the file name.
class ERapportForespoersel : public Exception {
public:
    using Exception::Exception;
};

// Period kinds, numbered as requests and stored reports write them.
enum class TPeriodeType : int {
    Rapportens = 0, // the report's own stored kind
    Dag = 1,
    Uke = 2,
    Maaned = 3,
    FraTil = 4,
    Idag = -1,
    ForrigeUke = -2,
    ForrigeMaaned = -3,
    GittDato = 9,
};

// The kind a request may name by number (-3 to 4; a given date is written "Dato:").
std::optional<TPeriodeType> PeriodeTypeAv(int nummer);

struct TRapportForespoersel {
    std::string RapportNavn;
    TPeriodeType PeriodeType = TPeriodeType::Rapportens;
    TDateTime Dato = 0; // the day of kind 9
    // "PDF", "RTF" or "XLS"; empty: the report is printed on the station's printer.
    std::string Format;
    std::string Mappe;   // the output folder as it is (blanks are blanks)
    std::string FilNavn; // without folder; empty: log name, store number and date
    // Whether the file's folder is synced at once, or by a caller that writes a batch.
    TFolderSync MappeSynk = TFolderSync::Now;

    bool SkrivTilFil() const { return !Format.empty(); }
};

// Reads a request line; raises ERapportForespoersel naming what is wrong.
TRapportForespoersel LesRapportForespoersel(const std::string& linje);

// The checks of LesRapportForespoersel on a request built in code (the job's): a
// report name, a known period kind (a day for kind 9), a known format with a folder,
// a file name without folder. Raises ERapportForespoersel.
void SjekkRapportForespoersel(const TRapportForespoersel& f);

// The name a report is counted and filed under: upper case, cut before the first "_"
// (Dazirazuzsrapport_v2 -> DAZIRAZUZSRAPPORT).
std::string RapportLoggNavn(const std::string& rapportNavn);

// The file name with its extension replaced by the format's, in lower case
// (QYDazirazuz20240131-g-15.xml, PDF -> QYDazirazuz20240131-g-15.pdf).
std::string FilNavnForFormat(const std::string& filNavn, const std::string& format);

// The period a kind gives: d1 and d2 are the window's two dates (a request uses today
// for both), gittDato the day of kind 9, rapportensType the report's stored kind for 0.
struct TRapportPeriode {
    TDateTime FraDato = 0;
    TDateTime TilDato = 0;
    TPeriodeType Type = TPeriodeType::Dag; // the kind used (the report's own resolved)
};
TRapportPeriode BeregnPeriode(TPeriodeType type, TDateTime d1, TDateTime d2, TDateTime gittDato,
                              int rapportensType);

} // namespace sirko
