// finansrapport --dump: start-up, import, run and output.
#include "FinansRapportDump.h"

#include "FinansRapportProgram.h"
#include "engine/FinansRapportDefinisjonerdm.h"

#include "core/FormatSettings.h"
#include "core/Text.h"
#include "db/DBHlpr.h"
#include "services/Loggdm.h"
#include "services/ParametereDM.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <sstream>

namespace sirko {

namespace {

using TJson = nlohmann::ordered_json;

// Printed after every command-line error; the date format it shows is the one LesDato accepts.
const char* const kBruk =
    "Bruk: finansrapport --dump NAVN --fra DD.MM.YYYY [--til DD.MM.YYYY] [--json]";

// Dates, times and date-times all pass through this one format in both outputs, so a date without
// a time part shows 00:00:00.
std::string DatoTid(TDateTime t) {
    return FormatDateTime("yyyy-mm-dd hh:nn:ss", t);
}

// A number that is whole (a store number read through a sum or a cast, an amount
// without øre) is shown without decimals, in JSON as an integer.
std::optional<int64_t> HeltTall(double verdi) {
    // Up to this magnitude every integer is exact in a double; a larger value stays a double,
    // which also keeps the cast below inside the int64_t range.
    constexpr double kStoersteEksakte = 9007199254740992.0; // 2^53
    // A fraction or a too large value gives nullopt, e.g. 150.0 gives 150 and 12.5 gives nullopt;
    // NaN fails the trunc test and infinity fails the size test, so neither reaches the cast.
    if (std::trunc(verdi) != verdi || std::fabs(verdi) > kStoersteEksakte) return std::nullopt;
    return static_cast<int64_t>(verdi);
}

// Maps a field to a JSON value chosen by its type; a NULL of any type becomes JSON null before the
// type is looked at.
TJson Verdi(const TField& f) {
    if (f.IsNull()) return nullptr;
    switch (f.DataType()) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
        // All integer widths are read as 64-bit, so no value is narrowed.
        return f.AsLargeInt();
    case TFieldType::ftBoolean:
        return f.AsBoolean();
    case TFieldType::ftCurrency:
        // The shortest text that reads back as the same double is the exact decimal
        // of an amount with at most four decimals.
        if (const auto helt = HeltTall(f.AsCurrency().ToDouble())) return *helt;
        return f.AsCurrency().ToDouble();
    case TFieldType::ftFloat:
        if (const auto helt = HeltTall(f.AsFloat())) return *helt;
        return f.AsFloat();
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
        return DatoTid(f.AsDateTime());
    case TFieldType::ftBlob:
        // A blob is given as its length in bytes, not its contents.
        return f.AsVariant().AsBytes().size();
    default:
        // Every other type, text included, is written as its string form.
        return f.AsString();
    }
}

// The day list's last row sums the period under the calendar's end date; it is no day.
bool ErSumrad(TClientDataSet& dager) {
    // FindField gives null when the list has no DATO column; then no row counts as the sum row.
    const TField* dato = dager.FindField("DATO");
    return dato && !dato->IsNull() && DatoTid(dato->AsDateTime()).starts_with("2059-12-31");
}

TJson Rad(const TClientDataSet& ds) {
    // ordered_json keeps insertion order, so the keys follow the field order; a repeated field
    // name would overwrite the earlier value.
    TJson rad = TJson::object();
    for (int i = 0; i < ds.FieldCount(); ++i)
        rad[ds.Fields(i).FieldName()] = Verdi(ds.Fields(i));
    return rad;
}

// A row the output leaves out.
using THopperOver = bool (*)(TClientDataSet&);

// Every row of a section in the order it was filled, whatever view the run left.
TJson Rader(TClientDataSet& ds, THopperOver hopperOver = nullptr) {
    // Clearing the master link and the index makes the loop visit every row in fill order; the
    // dataset keeps this cleared view afterwards.
    ds.SetMasterSource(nullptr, "");
    ds.SetIndexFieldNames("");
    TJson rader = TJson::array();
    // Rows for which hopperOver returns true are left out; without a predicate every row is kept.
    for (ds.First(); !ds.Eof(); ds.Next())
        if (!hopperOver || !hopperOver(ds)) rader.push_back(Rad(ds));
    return rader;
}

// The tables write numbers as the JSON does: a decimal point, no padding zeros.
std::string Tekst(const TField& f) {
    if (f.IsNull()) return "";
    switch (f.DataType()) {
    case TFieldType::ftCurrency:
    case TFieldType::ftFloat:
        // Goes through Verdi's JSON text so table and JSON agree, e.g. 150.0 is shown as "150" and
        // 12.5 as "12.5".
        return Verdi(f).dump();
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
        return DatoTid(f.AsDateTime());
    default:
        return f.AsString();
    }
}

// Writes a titled block: a header row of field names, one line per kept row, and every column but
// the last padded to its widest cell.
void Tabell(std::ostringstream& ut, const std::string& tittel, TClientDataSet& ds,
            THopperOver hopperOver = nullptr) {
    ds.SetMasterSource(nullptr, "");
    ds.SetIndexFieldNames("");
    // celler[0] is the header row; data rows are appended after it.
    std::vector<std::vector<std::string>> celler(1);
    for (int i = 0; i < ds.FieldCount(); ++i)
        celler[0].push_back(ds.Fields(i).FieldName());
    for (ds.First(); !ds.Eof(); ds.Next()) {
        if (hopperOver && hopperOver(ds)) continue;
        celler.emplace_back();
        for (int i = 0; i < ds.FieldCount(); ++i)
            celler.back().push_back(Tekst(ds.Fields(i)));
    }
    std::vector<size_t> bredde(static_cast<size_t>(ds.FieldCount()), 0);
    for (const auto& rad : celler)
        for (size_t i = 0; i < rad.size(); ++i)
            bredde[i] = std::max(bredde[i], Utf8Length(rad[i]));
    // The count leaves out the header row, so an empty section shows "(0 rader)" followed by only
    // the field names.
    ut << "== " << tittel << " (" << celler.size() - 1 << " rader) ==\n";
    for (const auto& rad : celler) {
        for (size_t i = 0; i < rad.size(); ++i) {
            ut << (i ? " | " : "") << rad[i];
            // The last column gets no padding, so lines end without trailing spaces.
            if (i + 1 < rad.size()) ut << std::string(bredde[i] - Utf8Length(rad[i]), ' ');
        }
        ut << "\n";
    }
    ut << "\n";
}

std::optional<TDateTime> LesDato(const std::string& tekst) {
    // Text that does not match DD.MM.YYYY gives nullopt, which the caller reports.
    return TryParseDateTime("dd.mm.yyyy", tekst);
}

} // namespace

std::string FinansRapportJson(TdmFinansoppgjoer& modul, const std::string& rapportNavn) {
    TJson ut = TJson::object();
    ut["report"] = rapportNavn;
    TClientDataSet& hode = modul.RapportHeaderInfo();
    hode.First();
    // First moves to the first row so Rad reads it; an empty header dataset gives an empty object
    // instead.
    ut["header"] = hode.IsEmpty() ? TJson::object() : Rad(hode);
    // Without a day list the key is still present, as an empty array.
    ut["days"] = modul.DagListe() ? Rader(*modul.DagListe(), ErSumrad) : TJson::array();
    TJson seksjoner = TJson::array();
    for (int i = 0; i < modul.AntallSeksjoner(); ++i) {
        TRapportDataProvider& p = modul.DataProvider(i);
        seksjoner.push_back({{"name", p.Seksjon().Navn}, {"rows", Rader(p.Data())}});
    }
    ut["sections"] = std::move(seksjoner);
    // Indented by two spaces with non-ASCII characters kept as they are; invalid UTF-8 is replaced
    // instead of making dump throw.
    return ut.dump(2, ' ', false, TJson::error_handler_t::replace) + "\n";
}

std::string FinansRapportTekst(TdmFinansoppgjoer& modul, const std::string& rapportNavn) {
    std::ostringstream ut;
    ut << "Rapport: " << rapportNavn << "\n\n";
    Tabell(ut, "Hode", modul.RapportHeaderInfo());
    if (modul.DagListe()) Tabell(ut, "Dager", *modul.DagListe(), ErSumrad);
    for (int i = 0; i < modul.AntallSeksjoner(); ++i)
        Tabell(ut, modul.DataProvider(i).Seksjon().Navn, modul.DataProvider(i).Data());
    return ut.str();
}

// Parses and checks the arguments before any database is opened, so a bad command line returns 2
// without touching the databases.
int KjoerFinansrapport(const std::vector<std::string>& argumenter, std::ostream& ut,
                       std::ostream& feil) {
    std::string navn, fraTekst, tilTekst;
    bool json = false, dump = false;
    for (size_t i = 0; i < argumenter.size(); ++i) {
        const std::string& a = argumenter[i];
        // Consumes the following argument as the option's value; false when the option is the last
        // argument.
        auto neste = [&](std::string& maal) {
            if (i + 1 >= argumenter.size()) return false;
            maal = argumenter[++i];
            return true;
        };
        bool ok = true;
        // dump becomes true only when a name follows; a repeated option keeps its last value.
        if (a == "--dump")
            ok = dump = neste(navn);
        else if (a == "--fra")
            ok = neste(fraTekst);
        else if (a == "--til")
            ok = neste(tilTekst);
        else if (a == "--json")
            json = true;
        else
            ok = false;
        if (!ok) {
            feil << "finansrapport: ukjent eller ufullstendig argument '" << a << "'. " << kBruk
                 << "\n";
            return 2;
        }
    }
    // An empty --fra value counts as missing.
    if (!dump || fraTekst.empty()) {
        feil << "finansrapport: " << kBruk << "\n";
        return 2;
    }
    const auto fra = LesDato(fraTekst);
    // Without --til the period is the single day given by --fra.
    const auto til = tilTekst.empty() ? fra : LesDato(tilTekst);
    // The dates are checked in order, so the first invalid one is the one named.
    for (const auto& [tekst, dato] : {std::pair{fraTekst, fra}, {tilTekst, til}})
        if (!dato) {
            feil << "finansrapport: ugyldig dato '" << tekst << "' (DD.MM.YYYY)\n";
            return 2;
        }
    // Equal dates are accepted; only an end before the start is rejected.
    if (*til < *fra) {
        feil << "finansrapport: --til " << tilTekst << " er før --fra " << fraTekst << "\n";
        return 2;
    }

    const auto oppstart = TFinansrapportOppstart::Aapne(feil);
    // Aapne has already written its own message to feil.
    if (!oppstart) return 1;
    TLogg& logg = oppstart->Logg();
    TZRBParams& parametere = oppstart->Parametere();
    const std::string& programMappe = oppstart->ProgramMappe();

    // From here an unknown report, a failing import or a failing statement all end as one line on
    // feil and exit code 2.
    try {
        const TMiljoe miljoe = oppstart->Miljoe();
        TdmFinansRapportDefinisjoner definisjoner(miljoe.LagKlasse, programMappe, &logg,
                                                  miljoe.Databaser.Hoved);
        // The import runs before the reload, so the lists already hold definitions delivered
        // beside the program.
        definisjoner.ImporterDefinisjoner();
        definisjoner.OppdaterLister();
        const TRapport& rapport = definisjoner.HentRapport(navn);

        TdmFinansoppgjoer modul(miljoe);
        // The module gets the shared SQL list, so a later reload of the store cannot free a list
        // the run is using.
        modul.SettSQLDefinisjoner(definisjoner.SQLDefinisjoner());
        TDynRapCriteria kriterier;
        kriterier.FraDato = *fra;
        kriterier.TilDato = *til;
        // The deposit selections as the posting job sets them.
        auto pant = [&](const char* parameter, int& maal) {
            // A missing parameter leaves the criterion at its default value.
            if (parametere.ParamExists(parameter)) maal = parametere.ReadInteger(parameter);
        };
        pant("VGRINNPANT", kriterier.VaregruppeNrPantInn);
        pant("AVDINNPANT", kriterier.AvdelingsNrPantInn);
        pant("VGRUTPANT", kriterier.VaregruppeNrPantUt);
        pant("AVDUTPANT", kriterier.AvdelingsNrPantUt);
        modul.HentRapportData(kriterier, &rapport);
        // The stored name is printed, which may differ in case from the name on the command line.
        ut << (json ? FinansRapportJson(modul, rapport.Navn)
                    : FinansRapportTekst(modul, rapport.Navn));
    } catch (const std::exception& e) {
        std::string melding = e.what();
        // Line breaks are replaced with spaces so the message stays on one line.
        std::replace(melding.begin(), melding.end(), '\n', ' ');
        std::replace(melding.begin(), melding.end(), '\r', ' ');
        feil << "finansrapport: " << melding << "\n";
        return 2;
    }
    return 0;
}

} // namespace sirko
