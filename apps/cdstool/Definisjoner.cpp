// Reading, checking and writing delivered report definitions. A source names its rows
// by the tables' column names; each packet field below says which source key fills it,
// how the import reads it, and what the source may hold there.
#include "Definisjoner.h"

#include "core/Exceptions.h"
#include "core/Text.h"
#include "db/BaseDataAccessLayer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace sirko::cdstool {

namespace {

using nlohmann::json;

// What a source key may hold.
enum class TArt {
    Tekst,   // text up to the field's width (0: any length)
    Linjer,  // text, or an array of lines joined with line breaks
    Heltall, // a 32-bit whole number
    Tall,    // any number
    Flagg,   // "T" or "F"
};

struct TFelt {
    const char* Navn;
    TFieldType Type;
    int Bredde; // text width in characters; 0 for memo and numbers
    TArt Art;
    bool Paakrevd;
};

using ftT = TFieldType;

// FINANSRAPPORT.CDS. RAPPORT (the layout) is in the packet for the import to read, and
// NULL: delivered posting definitions print with the default layout.
constexpr TFelt kRapportFelter[] = {
    {"RAPPORTNAVN", ftT::ftString, 50, TArt::Tekst, true},
    {"BESKRIVELSE", ftT::ftString, 50, TArt::Tekst, false},
    {"PERIODE", ftT::ftInteger, 0, TArt::Heltall, false},
    {"FLGKANOVERSTYREPERIODE", ftT::ftString, 1, TArt::Flagg, false},
    {"DATAFETCH", ftT::ftMemo, 0, TArt::Tekst, true},
    {"RAPPORTTYPE", ftT::ftInteger, 0, TArt::Heltall, false},
};
constexpr const char* kRapportMal = "RAPPORT";

constexpr TFelt kKolonneFelter[] = {
    {"OPPSETTNR", ftT::ftInteger, 0, TArt::Heltall, true},
    {"DEFNR", ftT::ftInteger, 0, TArt::Heltall, true},
    {"TEKST", ftT::ftString, 50, TArt::Tekst, false},
    {"FUNKTEKST", ftT::ftMemo, 0, TArt::Tekst, false},
    {"TITTEL1", ftT::ftString, 50, TArt::Tekst, false},
    {"TITTEL2", ftT::ftString, 50, TArt::Tekst, false},
    {"ANTALLTEGN", ftT::ftInteger, 0, TArt::Heltall, false},
    {"ANTALLDESIMALER", ftT::ftInteger, 0, TArt::Heltall, false},
    {"FELTNAVN", ftT::ftString, 31, TArt::Tekst, true},
    {"DATATYPE", ftT::ftString, 10, TArt::Tekst, true},
    {"TERSKELVERDI", ftT::ftFloat, 0, TArt::Tall, false},
    {"TERSKELMINDRESTORRE", ftT::ftString, 1, TArt::Tekst, false},
    {"FLGTERSKELERPROSENT", ftT::ftString, 1, TArt::Flagg, false},
    {"PROSENTAVFELT", ftT::ftString, 31, TArt::Tekst, false},
};

constexpr TFelt kSqlFelter[] = {
    {"SQLNR", ftT::ftInteger, 0, TArt::Heltall, true},
    {"DATABASENAVN", ftT::ftString, 50, TArt::Tekst, true},
    {"SQLTEKST", ftT::ftMemo, 0, TArt::Linjer, true},
    {"NAVN", ftT::ftString, 100, TArt::Tekst, false},
    {"LINKSQL", ftT::ftInteger, 0, TArt::Heltall, false},
    {"LINKFELT", ftT::ftString, 31, TArt::Tekst, false},
};

// The column data types the engine knows; any other text would silently be a float.
constexpr const char* kDataTyper[] = {"DATETIME", "STRING", "BOOLEAN",
                                      "INTEGER",  "FLOAT",  "CURRENCY"};

// Posting definitions are found by this prefix and own the numbers from 1000.
constexpr const char* kPostingPrefiks = "Dazirazuz";
constexpr int kFoerstePostingNr = 1000;
// The reports delivered with the program keep to this range, clear of a store's own
// reports (below 1000) and of its own posting definitions.
constexpr int kFoersteLeverteNr = 9000, kSisteLeverteNr = 9999;

// Adds one field definition per table row, in table order; N is deduced from the array, so a row
// added to a table also becomes a column of the packet without any other change.
template <size_t N> void LagFelter(TClientDataSet& ds, const TFelt (&felter)[N]) {
    for (const TFelt& f : felter)
        ds.AddFieldDef(f.Navn, f.Type, f.Bredde);
}

// One source file being read: every fault names the file and the place in it.
class TKilde {
public:
    explicit TKilde(std::string fil) : fil_(std::move(fil)) {}

    // The message has the form "file: place: what", or "file: what" when sted is empty; for
    // example "a.json: /rapport/RAPPORTNAVN: er tom".
    [[noreturn]] void Feil(const std::string& sted, const std::string& hva) const {
        throw Exception(fil_ + ": " + (sted.empty() ? "" : sted + ": ") + hva);
    }

    // Checks the keys of obj against felter (and the free "kommentar") and fills the
    // current row of ds from them; a null counts as absent.
    template <size_t N>
    void Fyll(const json& obj, const std::string& sted, const TFelt (&felter)[N],
              TClientDataSet& ds) const {
        if (!obj.is_object()) Feil(sted, "forventet et objekt");
        // All keys are checked before any field is set, so an unknown or misspelt key is reported
        // even when a required key is also missing.
        for (const auto& [noekkel, verdi] : obj.items()) {
            const bool kjent = noekkel == "kommentar" ||
                               std::any_of(std::begin(felter), std::end(felter),
                                           [&](const TFelt& f) { return noekkel == f.Navn; });
            if (!kjent) Feil(sted, "ukjent nøkkel \"" + noekkel + "\"");
        }
        for (const TFelt& f : felter) {
            const auto it = obj.find(f.Navn);
            // An absent key and a JSON null are treated alike: an optional field stays null in the
            // row, and a required one fails.
            if (it == obj.end() || it->is_null()) {
                if (f.Paakrevd) Feil(sted, std::string(f.Navn) + " mangler");
                continue;
            }
            // FieldByName finds the field because LagFelter built the dataset from the same table,
            // so the names always match.
            Sett(ds.FieldByName(f.Navn), f, *it, sted);
        }
    }

private:
    void Sett(TField& felt, const TFelt& f, const json& verdi, const std::string& sted) const {
        // The place grows with the field name, for example "/kolonner/2/DEFNR", and Linjer adds
        // the line index after that.
        const std::string hvor = sted + "/" + f.Navn;
        switch (f.Art) {
        case TArt::Heltall:
            // is_number_integer also accepts unsigned JSON numbers, and the range test keeps the
            // cast below lossless: 3000000000 fails, while -5 and 9000 pass.
            if (!verdi.is_number_integer() || verdi.get<int64_t>() < INT32_MIN ||
                verdi.get<int64_t>() > INT32_MAX)
                Feil(hvor, "forventet et heltall, fikk " + verdi.dump());
            felt.SetAsInteger(static_cast<int>(verdi.get<int64_t>()));
            return;
        case TArt::Tall:
            // Integers are accepted too and stored as double, so 5 and 5.0 give the same field
            // value.
            if (!verdi.is_number()) Feil(hvor, "forventet et tall, fikk " + verdi.dump());
            felt.SetAsFloat(verdi.get<double>());
            return;
        case TArt::Flagg:
            // A json compared with a C string is equal only to that string, so a number, a boolean
            // or "t" all fail here.
            if (verdi != "T" && verdi != "F")
                Feil(hvor, "forventet \"T\" eller \"F\", fikk " + verdi.dump());
            felt.SetAsString(verdi.get<std::string>());
            return;
        case TArt::Linjer:
            // The lines are joined with "\n" and no trailing break, so ["SELECT a", "FROM b"]
            // becomes "SELECT a\nFROM b"; the width check then applies to the joined text.
            if (verdi.is_array()) {
                std::string tekst;
                for (size_t i = 0; i < verdi.size(); ++i) {
                    if (!verdi[i].is_string())
                        Feil(hvor + "/" + std::to_string(i), "forventet en tekstlinje");
                    tekst += (i ? "\n" : "") + verdi[i].get<std::string>();
                }
                SettTekst(felt, f, tekst, hvor);
                return;
            }
            // A plain string is also accepted for Linjer and goes through the same text checks.
            [[fallthrough]];
        case TArt::Tekst:
            if (!verdi.is_string()) Feil(hvor, "forventet tekst, fikk " + verdi.dump());
            SettTekst(felt, f, verdi.get<std::string>(), hvor);
            return;
        }
    }

    void SettTekst(TField& felt, const TFelt& f, const std::string& tekst,
                   const std::string& hvor) const {
        // The width is counted in UTF-8 characters, not bytes, so "Ørn" counts as 3; a width of 0
        // skips the check.
        if (f.Bredde > 0 && Utf8Length(tekst) > static_cast<size_t>(f.Bredde))
            Feil(hvor, "lengre enn " + std::to_string(f.Bredde) + " tegn");
        // The file holds Windows-1252; anything it cannot hold would arrive as "?".
        if (Cp1252ToUtf8(Utf8ToCp1252(tekst)) != tekst)
            Feil(hvor, "har tegn som Windows-1252 ikke har");
        felt.SetAsString(tekst);
    }

    std::string fil_;
};

// A section of a data-fetch text, read by the rules the engine runs it by: sections
// split at ";" (blanks also split outside quotes), an optional header "[name:setup]"
// and the fetch list's elements split at ",".
struct TSeksjon {
    // The whole section text, kept for the fault message when the section has no columns.
    std::string Tekst;
    // The number after the header's colon; it stays -1 when there is no header or the text is not
    // a plain integer.
    int OppsettNr = -1;
    // This is true when "SQL" appears anywhere in the section, including in the header or inside a
    // name.
    bool ErSQL = false;
    // Numbers taken from SQL(n) elements of the fetch list; these must all be defined by the same
    // source file.
    std::vector<int> SqlNr;
};

// A decimal integer filling the whole text, or -1 (as the engine reads numbers there).
int TallEllerMinusEn(const std::string& tekst) {
    // Blanks are trimmed and from_chars must use up the whole text: " 12 " gives 12, while "12a"
    // and "" give -1. "-3" gives -3, which callers treat as absent because they test for >= 0.
    const std::string t = Trim(tekst);
    int verdi = 0;
    const auto [slutt, ec] = std::from_chars(t.data(), t.data() + t.size(), verdi);
    if (t.empty() || ec != std::errc() || slutt != t.data() + t.size()) return -1;
    return verdi;
}

std::vector<TSeksjon> LesDataFetch(const std::string& dataFetch) {
    std::vector<TSeksjon> seksjoner;
    for (const std::string& tekst : ParseDelimited(dataFetch, ';', '"', false)) {
        TSeksjon s;
        s.Tekst = tekst;
        s.ErSQL = tekst.find("SQL") != std::string::npos;
        std::string liste = tekst;
        // Only the first '[' and the first ']' count; if ']' comes first, the header is empty, so
        // OppsettNr stays -1 and the list is still taken after the ']'.
        const size_t start = tekst.find('['), slutt = tekst.find(']');
        if (start != std::string::npos && slutt != std::string::npos) {
            const std::string hode =
                slutt > start ? tekst.substr(start + 1, slutt - start - 1) : "";
            // Without a colon, the whole header is read as the number: "[7]" gives 7, and
            // "[navn:12]" gives 12.
            const size_t kolon = hode.find(':');
            s.OppsettNr =
                TallEllerMinusEn(kolon == std::string::npos ? hode : hode.substr(kolon + 1));
            liste = tekst.substr(slutt + 1);
        }
        for (const std::string& element : ParseDelimited(liste, ',', '"', false)) {
            const size_t sql = element.find("SQL");
            if (sql == std::string::npos) continue;
            // The '(' is the element's first one, and the ')' is the first one after "SQL". In
            // "SUM(SQL(4))" this takes "SQL(4", which is not a number, so the element adds
            // nothing.
            const size_t apen = element.find('('), lukket = element.find(')', sql);
            if (apen == std::string::npos || lukket == std::string::npos || lukket < apen) continue;
            const int nr = TallEllerMinusEn(element.substr(apen + 1, lukket - apen - 1));
            if (nr >= 0) s.SqlNr.push_back(nr);
        }
        seksjoner.push_back(std::move(s));
    }
    return seksjoner;
}

std::string LesFil(const std::string& fil) {
    // The file is read whole in binary mode, so its bytes reach the JSON parser unchanged.
    std::ifstream inn(fil, std::ios::binary);
    if (!inn) throw Exception("Kan ikke åpne filen " + fil);
    std::ostringstream innhold;
    innhold << inn.rdbuf();
    return std::move(innhold).str();
}

// What the sources read so far have claimed, so that no two definitions share a name
// or a number: the import replaces rows by those keys.
struct TBrukt {
    // Names are kept lower-cased, so "Salg" in one file and "salg" in another clash. The mapped
    // value is the file that claimed the name first, which the message then names.
    std::map<std::string, std::string> Navn; // lower-case name -> file
    std::map<int, std::string> Oppsett, Sql; // number -> file
};

// Steps run in a fixed order: parse the file, check the top-level keys, then the report row and
// its name, then the setups and SQL numbers named in DATAFETCH, then the columns, then the SQL
// rows. The column and SQL checks rely on the sets built from DATAFETCH.
void LesKilde(const std::string& fil, TDefinisjonsPakker& pakker, TBrukt& brukt) {
    const TKilde kilde(fil);
    json doc;
    try {
        // json::parse reports bad syntax as a json::exception, which becomes a message naming the
        // file.
        doc = json::parse(LesFil(fil));
    } catch (const json::exception& e) {
        kilde.Feil("", std::string("ikke gyldig JSON: ") + e.what());
    }
    if (!doc.is_object())
        kilde.Feil("", "forventet et objekt med \"rapport\", \"kolonner\" og \"sql\"");
    for (const auto& [noekkel, verdi] : doc.items())
        if (noekkel != "kommentar" && noekkel != "rapport" && noekkel != "kolonner" &&
            noekkel != "sql")
            kilde.Feil("", "ukjent nøkkel \"" + noekkel + "\"");
    // Only the presence of the three parts is checked here; Fyll checks that "rapport" is an
    // object.
    for (const char* del : {"rapport", "kolonner", "sql"})
        if (!doc.contains(del)) kilde.Feil("", std::string("\"") + del + "\" mangler");
    if (!doc["kolonner"].is_array()) kilde.Feil("/kolonner", "forventet en liste");
    if (!doc["sql"].is_array()) kilde.Feil("/sql", "forventet en liste");

    // The report row.
    TClientDataSet& rapporter = *pakker.Rapporter;
    // The row is posted before its values are read back and checked, so the checks see the values
    // exactly as the dataset stores them.
    rapporter.Append();
    kilde.Fyll(doc["rapport"], "/rapport", kRapportFelter, rapporter);
    rapporter.Post();
    const std::string navn = rapporter.FieldByName("RAPPORTNAVN").AsString();
    if (Trim(navn).empty()) kilde.Feil("/rapport/RAPPORTNAVN", "er tom");
    if (const auto [it, ny] = brukt.Navn.emplace(LowerCase(navn), fil); !ny)
        kilde.Feil("/rapport/RAPPORTNAVN", "\"" + navn + "\" er også definert i " + it->second);
    const bool posting = StartsText(kPostingPrefiks, navn);
    // A posting definition may use only numbers from 1000 upwards. Any other definition may use
    // numbers below 1000 or from 9000 to 9999: 999 fails in a posting definition, while 1500 fails
    // and 9500 passes in any other.
    auto sjekkNummer = [&](int nr, const std::string& sted, const char* hva) {
        if (posting && nr < kFoerstePostingNr)
            kilde.Feil(sted, std::string(hva) + " " + std::to_string(nr) +
                                 ": konteringsdefinisjoner bruker numre fra 1000");
        const bool levert = nr >= kFoersteLeverteNr && nr <= kSisteLeverteNr;
        if (!posting && nr >= kFoerstePostingNr && !levert)
            kilde.Feil(sted, std::string(hva) + " " + std::to_string(nr) +
                                 ": numre fra 1000 hører til konteringsdefinisjoner (leverte "
                                 "rapporter bruker 9000-9999)");
    };

    // The setup and SQL numbers found in DATAFETCH decide which columns and SQL rows this file may
    // hold.
    const auto seksjoner = LesDataFetch(rapporter.FieldByName("DATAFETCH").AsString());
    std::set<int> oppsett, sqlINavn;
    for (const TSeksjon& s : seksjoner) {
        if (s.OppsettNr >= 0) oppsett.insert(s.OppsettNr);
        sqlINavn.insert(s.SqlNr.begin(), s.SqlNr.end());
    }

    // Columns.
    TClientDataSet& kolonner = *pakker.Kolonner;
    // Keyed by (setup, DEFNR), so the same DEFNR may appear again in another setup.
    std::set<std::pair<int, int>> defNr;
    std::set<std::pair<int, std::string>> feltNavn;
    std::map<int, int> antallKolonner;
    for (size_t i = 0; i < doc["kolonner"].size(); ++i) {
        const std::string sted = "/kolonner/" + std::to_string(i);
        kolonner.Append();
        kilde.Fyll(doc["kolonner"][i], sted, kKolonneFelter, kolonner);
        kolonner.Post();
        const int nr = kolonner.FieldByName("OPPSETTNR").AsInteger();
        const int def = kolonner.FieldByName("DEFNR").AsInteger();
        const std::string felt = kolonner.FieldByName("FELTNAVN").AsString();
        const std::string type = kolonner.FieldByName("DATATYPE").AsString();
        // The oppsett set only holds numbers of 0 and up, so a column with a negative OPPSETTNR
        // always fails here.
        if (!oppsett.count(nr))
            kilde.Feil(sted, "oppsett " + std::to_string(nr) +
                                 " hører ikke til noen seksjon i DATAFETCH");
        sjekkNummer(nr, sted, "oppsett");
        if (!defNr.emplace(nr, def).second)
            kilde.Feil(sted, "oppsett " + std::to_string(nr) + " har DEFNR " + std::to_string(def) +
                                 " to ganger");
        if (Trim(felt).empty()) kilde.Feil(sted + "/FELTNAVN", "er tom");
        // FELTNAVN is compared upper-cased, so "Belop" and "BELOP" in the same setup count as the
        // same column.
        if (!feltNavn.emplace(nr, UpperCase(felt)).second)
            kilde.Feil(sted,
                       "oppsett " + std::to_string(nr) + " har kolonnen " + felt + " to ganger");
        // The comparison is exact, so "string" in lower case is refused.
        if (std::none_of(std::begin(kDataTyper), std::end(kDataTyper),
                         [&](const char* t) { return type == t; }))
            kilde.Feil(sted + "/DATATYPE",
                       "\"" + type +
                           "\" er ingen av DATETIME, STRING, BOOLEAN, INTEGER, FLOAT, CURRENCY");
        const TField& retning = kolonner.FieldByName("TERSKELMINDRESTORRE");
        if (!retning.IsNull() && retning.AsString() != "<" && retning.AsString() != ">")
            kilde.Feil(sted + "/TERSKELMINDRESTORRE", "forventet \"<\" eller \">\"");
        ++antallKolonner[nr];
    }
    for (const TSeksjon& s : seksjoner) {
        // A section with "SQL" but no setup header has OppsettNr -1. No column can carry -1 after
        // the check above, so such a section always fails here.
        if (s.OppsettNr < 0 && !s.ErSQL) continue; // fixed fetch codes without a setup
        if (!antallKolonner.count(s.OppsettNr))
            kilde.Feil("/rapport/DATAFETCH", "seksjonen \"" + s.Tekst + "\" har ingen kolonner");
    }
    // Setups are claimed across files only after this file's columns have passed. Within one file
    // the set has already merged a setup named by two sections, so that case is not reported.
    for (int nr : oppsett)
        if (const auto [it, ny] = brukt.Oppsett.emplace(nr, fil); !ny)
            kilde.Feil("/rapport/DATAFETCH",
                       "oppsett " + std::to_string(nr) + " er også definert i " + it->second);

    // SQL statements.
    TClientDataSet& sql = *pakker.Sql;
    std::set<int> definert;
    for (size_t i = 0; i < doc["sql"].size(); ++i) {
        const std::string sted = "/sql/" + std::to_string(i);
        sql.Append();
        kilde.Fyll(doc["sql"][i], sted, kSqlFelter, sql);
        sql.Post();
        const int nr = sql.FieldByName("SQLNR").AsInteger();
        const std::string database = sql.FieldByName("DATABASENAVN").AsString();
        sjekkNummer(nr, sted, "SQL");
        // The message tells a number repeated in this same file apart from one already claimed by
        // an earlier file.
        if (const auto [it, ny] = brukt.Sql.emplace(nr, fil); !ny)
            kilde.Feil(sted, "SQL " + std::to_string(nr) +
                                 (it->second == fil ? " er definert to ganger"
                                                    : " er også definert i " + it->second));
        if (!sqlINavn.count(nr))
            kilde.Feil(sted,
                       "SQL " + std::to_string(nr) + " er ikke nevnt av noen seksjon i DATAFETCH");
        // The database name is matched with SameText against each entry of DatabaseNames.
        if (std::none_of(DatabaseNames.begin(), DatabaseNames.end(),
                         [&](const char* d) { return SameText(d, database); }))
            kilde.Feil(sted + "/DATABASENAVN", "\"" + database + "\" er ikke et databasenavn");
        definert.insert(nr);
    }
    // Each SQL number named in DATAFETCH must be defined in this file; a definition in another
    // file does not count.
    for (int nr : sqlINavn)
        if (!definert.count(nr))
            kilde.Feil("/rapport/DATAFETCH",
                       "SQL(" + std::to_string(nr) + ") er nevnt, men ikke definert i denne filen");
}

} // namespace

// The three datasets get their fields and are created before any row is added. One TBrukt is
// shared by all sources, so clashes between files are found, and the order of kilder decides which
// file a clash message names as the first.
TDefinisjonsPakker LesDefinisjoner(const std::vector<std::string>& kilder) {
    TDefinisjonsPakker pakker{std::make_unique<TClientDataSet>(),
                              std::make_unique<TClientDataSet>(),
                              std::make_unique<TClientDataSet>()};
    LagFelter(*pakker.Rapporter, kRapportFelter);
    // RAPPORT comes last and only in the packet; Fyll never sets it, and a source key "RAPPORT" is
    // refused as unknown.
    pakker.Rapporter->AddFieldDef(kRapportMal, TFieldType::ftBlob);
    pakker.Rapporter->CreateDataSet();
    LagFelter(*pakker.Kolonner, kKolonneFelter);
    pakker.Kolonner->CreateDataSet();
    LagFelter(*pakker.Sql, kSqlFelter);
    pakker.Sql->CreateDataSet();

    TBrukt brukt;
    for (const std::string& fil : kilder)
        LesKilde(fil, pakker, brukt);
    return pakker;
}

// The directory is created if it is missing. Each file is saved under a ".tmp" name and then
// renamed over the target, one file after the other in the order listed.
void SkrivDefinisjoner(const TDefinisjonsPakker& pakker, const std::string& mappe) {
    namespace fs = std::filesystem;
    const std::pair<TClientDataSet*, const char*> filer[] = {
        {pakker.Rapporter.get(), "FINANSRAPPORT.CDS"},
        {pakker.Kolonner.get(), "FINANSRAPPORTKOLONNE.CDS"},
        {pakker.Sql.get(), "FINANSRAPPORTSQL.CDS"}};
    fs::create_directories(mappe);
    for (const auto& [ds, navn] : filer) {
        const fs::path maal = fs::path(mappe) / navn;
        const fs::path midlertidig = fs::path(mappe) / (std::string(navn) + ".tmp");
        ds->SaveToFile(midlertidig.string());
        fs::rename(midlertidig, maal);
    }
}

} // namespace sirko::cdstool
