// Loading report definitions from the three definition tables and binding the run
// criteria to an SQL definition's parameters.
#include "RapportDefinisjon.h"

#include "core/Exceptions.h"
#include "core/Text.h"
#include "db/SQLConnection.h"

#include <charconv>

namespace sirko {

namespace {

// A decimal integer filling the whole text, or -1.
int TallEllerMinusEn(const std::string& tekst) {
    const std::string t = Trim(tekst);
    int verdi = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), verdi);
    // A from_chars failure or any trailing text gives -1, so " 12 " gives 12 while "12a", "" and
    // an overflowing number give -1. A stored "-1" cannot be told apart from a failure.
    if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return -1;
    return verdi;
}

std::string Tekst(const TClientDataSet& ds, const char* felt) {
    return ds.FieldByName(felt).AsString();
}

int Heltall(const TClientDataSet& ds, const char* felt) {
    const TField& f = ds.FieldByName(felt);
    // A null field reads as 0 and is never an error.
    return f.IsNull() ? 0 : f.AsInteger();
}

} // namespace

void TFeltDefinisjon::LesFraDatasett(const TClientDataSet& kolonne) {
    FunkTekst = Tekst(kolonne, "FUNKTEKST");
    DefNr = Heltall(kolonne, "DEFNR");
    AntallTegn = Heltall(kolonne, "ANTALLTEGN");
    // DEFNR is read twice: as a number for DefNr, and as the stored text for DefNrTekst.
    DefNrTekst = Tekst(kolonne, "DEFNR");
    Tittel2 = Tekst(kolonne, "TITTEL2");
    Tittel1 = Tekst(kolonne, "TITTEL1");
    AntallDesimaler = Heltall(kolonne, "ANTALLDESIMALER");
    FeltNavn = Tekst(kolonne, "FELTNAVN");
    DataType = DataTypeFraTekst(Tekst(kolonne, "DATATYPE"));
}

TFieldType TFeltDefinisjon::DataTypeFraTekst(const std::string& tekst) {
    // Matching ignores case, so "integer" and "INTEGER" both give ftInteger. Any other text,
    // including an empty one, falls through to ftFloat.
    const std::string t = UpperCase(tekst);
    if (t == "DATETIME") return TFieldType::ftDateTime;
    if (t == "STRING") return TFieldType::ftString;
    if (t == "BOOLEAN") return TFieldType::ftBoolean;
    if (t == "INTEGER") return TFieldType::ftInteger;
    if (t == "CURRENCY") return TFieldType::ftCurrency;
    return TFieldType::ftFloat;
}

void TSQLDefinisjon::LesFraDatasett(const TClientDataSet& sql) {
    SqlNr = Heltall(sql, "SQLNR");
    DatabaseNavn = Tekst(sql, "DATABASENAVN");
    SqlTekst = Tekst(sql, "SQLTEKST");
    Navn = Tekst(sql, "NAVN");
    LinkSql = Heltall(sql, "LINKSQL");
    LinkFelt = Tekst(sql, "LINKFELT");
}

std::vector<Variant> TSQLDefinisjon::LagParameterVerdier(const TBaseCriteria& kriterier) const {
    // This is null when the criteria are not TDynRapCriteria. Only the parameters after the first
    // three need it.
    const auto* dyn = dynamic_cast<const TDynRapCriteria*>(&kriterier);
    std::vector<Variant> verdier;
    // One value is produced for each name in ParseSQLParams' list, in that list's order. Names are
    // compared exactly with the lower-case names below.
    for (const std::string& navn : ParseSQLParams(SqlTekst).ParamNames) {
        auto dynVerdi = [&](auto felt) -> Variant {
            // This runs only when such a parameter is actually named, so plain criteria fail only
            // for SQL that asks for a dynamic field.
            if (!dyn) throw Exception("HentDataFraSQL: Håndterer ikke parameter " + navn);
            return felt(*dyn);
        };
        // Any name not handled in this chain raises the same exception, so SQL with one unknown
        // parameter gets no values at all.
        if (navn == "fradato")
            verdier.push_back(Variant::FromDateTime(kriterier.FraDato));
        else if (navn == "tildato") // the upper bound is exclusive: the day after TilDato
            verdier.push_back(Variant::FromDateTime(kriterier.TilDato + 1));
        else if (navn == "utsalgsstednr")
            verdier.emplace_back(kriterier.UtsalgsstedNr);
        else if (navn == "znr")
            verdier.push_back(dynVerdi([](const TDynRapCriteria& k) { return Variant(k.ZNr); }));
        else if (navn == "avdelingsnrpantinn")
            verdier.push_back(
                dynVerdi([](const TDynRapCriteria& k) { return Variant(k.AvdelingsNrPantInn); }));
        else if (navn == "avdelingsnrpantut")
            verdier.push_back(
                dynVerdi([](const TDynRapCriteria& k) { return Variant(k.AvdelingsNrPantUt); }));
        else if (navn == "varegruppenrpantinn")
            verdier.push_back(
                dynVerdi([](const TDynRapCriteria& k) { return Variant(k.VaregruppeNrPantInn); }));
        else if (navn == "varegruppenrpantut")
            verdier.push_back(
                dynVerdi([](const TDynRapCriteria& k) { return Variant(k.VaregruppeNrPantUt); }));
        else if (navn == "flyplasskode")
            verdier.push_back(
                dynVerdi([](const TDynRapCriteria& k) { return Variant(k.Flyplasskode); }));
        else if (navn == "eksternnavn")
            verdier.push_back(
                dynVerdi([](const TDynRapCriteria& k) { return Variant(k.EksternNavn); }));
        else
            throw Exception("HentDataFraSQL: Håndterer ikke parameter " + navn);
    }
    return verdier;
}

std::shared_ptr<TSQLDefinisjonListe> TSQLDefinisjonListe::LesSQLDefinisjoner(TClientDataSet& sql) {
    auto liste = std::make_shared<TSQLDefinisjonListe>();
    // Reading starts at the first row whatever the cursor's position, and adds one definition per
    // row, in row order.
    for (sql.First(); !sql.Eof(); sql.Next()) {
        auto definisjon = std::make_shared<TSQLDefinisjon>();
        definisjon->LesFraDatasett(sql);
        liste->Add(std::move(definisjon));
    }
    // Rewinds so the caller finds the dataset at its first row again.
    sql.First();
    return liste;
}

std::shared_ptr<TSQLDefinisjon> TSQLDefinisjonListe::FinnSqlNr(int sqlNr) const {
    // This is a linear search: when numbers repeat, the first definition wins, and null is
    // returned when none matches.
    for (const auto& d : items_)
        if (d->SqlNr == sqlNr) return d;
    return nullptr;
}

void TRapportSeksjon::LesFraTekst(const std::string& tekst, TClientDataSet& kolonner) {
    // Only the first '[' and the first ']' count. For example, "[Topp:3]102,101" gives Navn
    // "Topp", OppsettNr 3 and DataFetch "102,101".
    const size_t start = tekst.find('[');
    const size_t slutt = tekst.find(']');
    Navn.clear();
    OppsettNr = -1;
    if (start != std::string::npos && slutt != std::string::npos) {
        const std::string hode =
            slutt > start ? tekst.substr(start + 1, slutt - start - 1) : std::string();
        const size_t kolon = hode.find(':');
        if (kolon != std::string::npos) {
            Navn = hode.substr(0, kolon);
            OppsettNr = TallEllerMinusEn(hode.substr(kolon + 1));
        } else {
            // Without a colon the whole head is the layout number and Navn stays empty, so
            // TRapport::LesFraDatasett later names the section by its position.
            OppsettNr = TallEllerMinusEn(hode);
        }
        DataFetch = tekst.substr(slutt + 1);
    } else {
        // Without both brackets the whole text is the fetch list and OppsettNr stays -1.
        DataFetch = tekst;
    }
    // "SQL" anywhere in the text, including inside the bracketed name, marks the section as SQL.
    ErSQL = tekst.find("SQL") != std::string::npos;

    Kolonner.clear();
    for (kolonner.First(); !kolonner.Eof(); kolonner.Next()) {
        // Only column rows whose OPPSETTNR equals the section's number are taken, in dataset
        // order. A null OPPSETTNR reads as 0.
        if (Heltall(kolonner, "OPPSETTNR") != OppsettNr) continue;
        auto kolonne = std::make_unique<TFeltDefinisjon>();
        kolonne->LesFraDatasett(kolonner);
        Kolonner.push_back(std::move(kolonne));
    }
}

int TRapportSeksjon::SQLNrFraElement(const std::string& element) {
    const size_t sql = element.find("SQL");
    if (sql == std::string::npos) return -1;
    const size_t start = element.find('(');
    const size_t slutt = element.find(')', sql);
    // The number lies between the first '(' anywhere and the first ')' after "SQL". So "SQL(12)"
    // gives 12 and "SQL 12" gives -1, while "(x)SQL(12)" parses "x)SQL(12" and gives -1.
    if (start == std::string::npos || slutt == std::string::npos || slutt < start) return -1;
    return TallEllerMinusEn(element.substr(start + 1, slutt - start - 1));
}

std::vector<std::string> TRapportSeksjon::Elementer() const {
    return ParseDelimited(DataFetch, ',', '"', false);
}

void TRapportSeksjon::KoblSQLDefinisjoner(const TSQLDefinisjonListe& liste) {
    SQLDefinisjoner.clear();
    for (const std::string& element : Elementer()) {
        const int nr = SQLNrFraElement(element);
        // An unknown number still adds a null entry, so the list keeps one slot per SQL element,
        // in fetch order.
        if (nr >= 0) SQLDefinisjoner.push_back(liste.FinnSqlNr(nr));
    }
}

// Unlike KoblSQLDefinisjoner, no definition list is consulted; each entry carries only its number,
// and every other field keeps its default.
void TRapportSeksjon::LagSQLDefinisjoner() {
    SQLDefinisjoner.clear();
    for (const std::string& element : Elementer()) {
        const int nr = SQLNrFraElement(element);
        if (nr < 0) continue;
        auto definisjon = std::make_shared<TSQLDefinisjon>();
        definisjon->SqlNr = nr;
        SQLDefinisjoner.push_back(std::move(definisjon));
    }
}

std::vector<std::string> TRapport::DelSeksjoner(const std::string& dataFetch) {
    // Sections are separated by ';', and each one is then split into elements on ','.
    return ParseDelimited(dataFetch, ';', '"', false);
}

void TRapport::LesFraDatasett(const TClientDataSet& rapport, TClientDataSet& kolonner) {
    RapportId = Heltall(rapport, "RAPPORTID");
    DataFetch = Tekst(rapport, "DATAFETCH");
    Periode = Heltall(rapport, "PERIODE");
    // Only the exact text "T" sets the flag, so "t" or "True" leave it false.
    KanOverstyrePeriode = Tekst(rapport, "FLGKANOVERSTYREPERIODE") == "T";
    Navn = Tekst(rapport, "RAPPORTNAVN");
    Beskrivelse = Tekst(rapport, "BESKRIVELSE");
    const TField& mal = rapport.FieldByName("RAPPORT");
    // A null template clears any template read earlier, so rereading into the same object does not
    // keep a stale one.
    if (mal.IsNull())
        rapportMal_.reset();
    else
        rapportMal_ = mal.AsVariant().AsBytes();

    Seksjoner.clear();
    const auto tekster = DelSeksjoner(DataFetch);
    for (size_t i = 0; i < tekster.size(); ++i) {
        auto seksjon = std::make_unique<TRapportSeksjon>();
        seksjon->LesFraTekst(tekster[i], kolonner);
        // Unnamed sections, and sections named "-1", are named by position. For example, the third
        // section becomes SeksjonsNr2, the name a layout's pipeline lookup uses.
        if (seksjon->Navn.empty() || seksjon->Navn == "-1")
            seksjon->Navn = "SeksjonsNr" + std::to_string(i);
        Seksjoner.push_back(std::move(seksjon));
    }
}

std::unique_ptr<TRapportListe> TRapportListe::LesRapporter(TClientDataSet& rapporter,
                                                           TClientDataSet& kolonner) {
    auto liste = std::make_unique<TRapportListe>();
    // Reading starts at the dataset's current row rather than at First, and leaves the cursor at
    // Eof; unlike LesSQLDefinisjoner, it does not rewind.
    for (; !rapporter.Eof(); rapporter.Next()) {
        auto rapport = std::make_unique<TRapport>();
        rapport->LesFraDatasett(rapporter, kolonner);
        liste->Add(std::move(rapport));
    }
    return liste;
}

} // namespace sirko
