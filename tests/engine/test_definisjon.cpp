// The report definition model: splitting the data-fetch text into sections, section
// headers, data types, SQL numbers of elements, binding run criteria to an SQL
// definition's parameters, and the link of a section to the SQL definitions it names.
#include "engine/RapportDefinisjon.h"

#include "core/Exceptions.h"

#include <gtest/gtest.h>

namespace sirko {
namespace {

// An empty column dataset of the FINANSRAPPORTKOLONNE shape, with the rows given.
std::unique_ptr<TClientDataSet> Kolonner(std::vector<std::pair<int, std::string>> rader = {}) {
    // Builds an empty in-memory table with the column-definition fields. Each given pair adds one
    // row that holds only its setup number, its field name and a DATATYPE of CURRENCY, and leaves
    // every other field empty.
    auto ds = std::make_unique<TClientDataSet>();
    ds->AddFieldDef("OPPSETTNR", TFieldType::ftInteger);
    ds->AddFieldDef("DEFNR", TFieldType::ftInteger);
    for (const char* f : {"TEKST", "FUNKTEKST", "TITTEL1", "TITTEL2", "FELTNAVN", "DATATYPE"})
        ds->AddFieldDef(f, TFieldType::ftString, 50);
    ds->AddFieldDef("ANTALLTEGN", TFieldType::ftInteger);
    ds->AddFieldDef("ANTALLDESIMALER", TFieldType::ftInteger);
    ds->CreateDataSet();
    // DEFNR counts rows across all setups. With the rows {5,A},{6,X},{5,B}, field B gets DEFNR 3
    // even though it is the second column of setup 5.
    int defNr = 1;
    for (auto& [oppsett, felt] : rader) {
        ds->Append();
        ds->FieldByName("OPPSETTNR").SetAsInteger(oppsett);
        ds->FieldByName("DEFNR").SetAsInteger(defNr++);
        ds->FieldByName("FELTNAVN").SetAsString(felt);
        ds->FieldByName("DATATYPE").SetAsString("CURRENCY");
        ds->Post();
    }
    return ds;
}

// Builds a one-row report table in which the data-fetch text is the only value that changes
// between cases.
std::unique_ptr<TClientDataSet> Rapport(const std::string& dataFetch) {
    auto ds = std::make_unique<TClientDataSet>();
    ds->AddFieldDef("RAPPORTID", TFieldType::ftInteger);
    for (const char* f : {"RAPPORTNAVN", "BESKRIVELSE", "FLGKANOVERSTYREPERIODE", "DATAFETCH"})
        ds->AddFieldDef(f, TFieldType::ftString, 200);
    ds->AddFieldDef("PERIODE", TFieldType::ftInteger);
    ds->AddFieldDef("RAPPORT", TFieldType::ftBlob);
    ds->CreateDataSet();
    // The values follow the field order: id 7, name R, an empty description, the flag as a
    // lower-case t, the fetch text, period 4 and a null template blob. This is why every case
    // expects no template, Periode 4 and no period override.
    ds->AppendRecord({7, "R", "", "t", dataFetch, 4, Variant()});
    return ds;
}

// Expected name, setup number, fetch text and SQL flag of one parsed section.
struct TSeksjonForventet {
    std::string Navn;
    int OppsettNr;
    std::string DataFetch;
    bool ErSQL;
};

TEST(RapportDefinisjon, SplitsDataFetchIntoSectionsWithHeaders) {
    struct TTilfelle {
        std::string DataFetch;
        std::vector<TSeksjonForventet> Seksjoner;
    };
    // An unnamed section is called SeksjonsNr plus its index, and gets setup -1 when its header
    // gives no usable number. A header of a number alone, or a name of -1, keeps the default name.
    // A section counts as SQL when its name starts with SQL or its text holds an SQL element. A
    // trailing semicolon leaves an empty last section.
    const std::vector<TTilfelle> tilfeller = {
        {"10,11;SQL(1000)",
         {{"SeksjonsNr0", -1, "10,11", false}, {"SeksjonsNr1", -1, "SQL(1000)", true}}},
        // a blank ends an item outside quotes; quotes keep the section whole
        {"[A:5]10, 11", {{"A", 5, "10,", false}, {"SeksjonsNr1", -1, "11", false}}},
        {"\"[A:5]10, 11\"", {{"A", 5, "10, 11", false}}},
        {"[7]30", {{"SeksjonsNr0", 7, "30", false}}},
        {"[-1:7]30", {{"SeksjonsNr0", 7, "30", false}}},
        {"[SQLdag:3]30", {{"SQLdag", 3, "30", true}}},
        {"[Kasserere:x]10", {{"Kasserere", -1, "10", false}}},
        {"[ZURIDIRAD:1000]SQL(1000),SQL(1001);",
         {{"ZURIDIRAD", 1000, "SQL(1000),SQL(1001)", true}, {"SeksjonsNr1", -1, "", false}}},
    };
    // Each case parses into a fresh TRapport, read against an empty column table.
    for (const auto& t : tilfeller) {
        auto kolonner = Kolonner();
        auto rapportDs = Rapport(t.DataFetch);
        TRapport rapport;
        rapport.LesFraDatasett(*rapportDs, *kolonner);
        ASSERT_EQ(rapport.Seksjoner.size(), t.Seksjoner.size()) << t.DataFetch;
        for (size_t i = 0; i < t.Seksjoner.size(); ++i) {
            const auto& s = *rapport.Seksjoner[i];
            EXPECT_EQ(s.Navn, t.Seksjoner[i].Navn) << t.DataFetch;
            EXPECT_EQ(s.OppsettNr, t.Seksjoner[i].OppsettNr) << t.DataFetch;
            EXPECT_EQ(s.DataFetch, t.Seksjoner[i].DataFetch) << t.DataFetch;
            EXPECT_EQ(s.ErSQL, t.Seksjoner[i].ErSQL) << t.DataFetch;
        }
        EXPECT_EQ(rapport.RapportMal(), nullptr);
        EXPECT_EQ(rapport.Periode, 4);
        EXPECT_FALSE(rapport.KanOverstyrePeriode) << "only upper-case T counts";
    }
}

TEST(RapportDefinisjon, SectionTakesTheColumnsOfItsSetupInTableOrder) {
    auto kolonner = Kolonner({{5, "A"}, {6, "X"}, {5, "B"}});
    TRapportSeksjon seksjon;
    // The header's setup 5 selects rows A and B. X belongs to setup 6 and is left out.
    seksjon.LesFraTekst("[S:5]SQL(1)", *kolonner);
    ASSERT_EQ(seksjon.Kolonner.size(), 2u);
    EXPECT_EQ(seksjon.Kolonner[0]->FeltNavn, "A");
    EXPECT_EQ(seksjon.Kolonner[1]->FeltNavn, "B");
    EXPECT_EQ(seksjon.Kolonner[1]->DefNrTekst, "3");
    EXPECT_EQ(seksjon.Kolonner[0]->DataType, TFieldType::ftCurrency);
}

// An empty text and NUMBER both map to ftFloat. The other names match in any letter case.
TEST(RapportDefinisjon, DataTypeFromText) {
    const std::vector<std::pair<std::string, TFieldType>> tilfeller = {
        {"float", TFieldType::ftFloat},       {"", TFieldType::ftFloat},
        {"NUMBER", TFieldType::ftFloat},      {"string", TFieldType::ftString},
        {"DateTime", TFieldType::ftDateTime}, {"BOOLEAN", TFieldType::ftBoolean},
        {"INTEGER", TFieldType::ftInteger},   {"currency", TFieldType::ftCurrency},
    };
    for (const auto& [tekst, type] : tilfeller)
        EXPECT_EQ(TFeltDefinisjon::DataTypeFraTekst(tekst), type) << tekst;
}

// Only upper-case SQL followed by an integer in brackets gives a number, and blanks around and
// inside the brackets are allowed. Every other form gives -1.
TEST(RapportDefinisjon, SqlNumberOfElement) {
    const std::vector<std::pair<std::string, int>> tilfeller = {
        {"SQL(1000)", 1000}, {" SQL( 12 )", 12}, {"SQL1000", -1},
        {"10", -1},          {"SQL(x)", -1},     {"sql(5)", -1},
    };
    for (const auto& [element, nr] : tilfeller)
        EXPECT_EQ(TRapportSeksjon::SQLNrFraElement(element), nr) << element;
}

// Values come in the order the parameters occur in the text, so :fradato, which occurs twice, is
// bound twice. A name inside quotes is not a parameter and gets no value.
TEST(RapportDefinisjon, BindsCriteriaByParameterNameWithExclusiveUpperBound) {
    TSQLDefinisjon d;
    d.SqlTekst = "select * from x where dato >= :fradato and dato < :tildato and "
                 "u = :utsalgsstednr and z = :znr and a = :avdelingsnrpantinn and "
                 "b = :avdelingsnrpantut and c = :varegruppenrpantinn and "
                 "e = :varegruppenrpantut and f = :flyplasskode and g = :eksternnavn and "
                 "h = ':ikke' and d2 >= :fradato";
    TDynRapCriteria k;
    // Both bounds are 1 March, but :tildato binds as 2 March, one day past TilDato. A query with
    // dato < :tildato therefore still takes the whole last day.
    k.FraDato = k.TilDato = EncodeDate(2024, 3, 1);
    k.UtsalgsstedNr = 3;
    k.AvdelingsNrPantInn = 40;
    k.Flyplasskode = "OSL";
    const auto v = d.LagParameterVerdier(k);
    // Selections left unset bind -1, and the unset external name binds an empty string.
    const std::vector<Variant> forventet = {Variant::FromDateTime(EncodeDate(2024, 3, 1)),
                                            Variant::FromDateTime(EncodeDate(2024, 3, 2)),
                                            Variant(3),
                                            Variant(-1),
                                            Variant(40),
                                            Variant(-1),
                                            Variant(-1),
                                            Variant(-1),
                                            Variant("OSL"),
                                            Variant(""),
                                            Variant::FromDateTime(EncodeDate(2024, 3, 1))};
    EXPECT_EQ(v, forventet);

    // A text without parameters gives no values.
    d.SqlTekst = "select 1";
    EXPECT_TRUE(d.LagParameterVerdier(k).empty());
}

// Default criteria bind sales point 0, while the Z number and the four selections bind -1.
TEST(RapportDefinisjon, CriteriaNotSetBindSalesPointZeroAndMinusOneForTheSelections) {
    TSQLDefinisjon d;
    d.SqlTekst = "select :utsalgsstednr, :znr, :avdelingsnrpantinn, :avdelingsnrpantut, "
                 ":varegruppenrpantinn, :varegruppenrpantut";
    const std::vector<Variant> forventet = {Variant(0),  Variant(-1), Variant(-1),
                                            Variant(-1), Variant(-1), Variant(-1)};
    EXPECT_EQ(d.LagParameterVerdier(TDynRapCriteria{}), forventet);
}

TEST(RapportDefinisjon, UnknownParameterNameFailsWithItsName) {
    TSQLDefinisjon d;
    // Names match case-sensitively, so upper-case FRADATO is unknown, and the error message
    // carries it.
    d.SqlTekst = "select * from x where dato >= :FRADATO";
    try {
        d.LagParameterVerdier(TDynRapCriteria{});
        FAIL() << "expected an error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "HentDataFraSQL: Håndterer ikke parameter FRADATO");
    }
    d.SqlTekst = "select * from x where z = :znr";
    EXPECT_THROW(d.LagParameterVerdier(TBaseCriteria{}), Exception)
        << "the selection criteria need run criteria of the report kind";
}

TEST(RapportDefinisjon, LinkReplacesTheSectionsReferencesAndOutlivesAReload) {
    auto kolonner = Kolonner();
    TRapportSeksjon seksjon;
    // Four elements, three of them SQL. The plain 10 gets no entry, and SQL(5) has no definition
    // in the list.
    seksjon.LesFraTekst("[S:1]SQL(1000),10,SQL(1001),SQL(5)", *kolonner);
    auto liste = std::make_shared<TSQLDefinisjonListe>();
    for (int nr : {1000, 1001}) {
        auto d = std::make_shared<TSQLDefinisjon>();
        d->SqlNr = nr;
        d->SqlTekst = "select " + std::to_string(nr);
        liste->Add(d);
    }
    seksjon.KoblSQLDefinisjoner(*liste);
    seksjon.KoblSQLDefinisjoner(*liste);
    ASSERT_EQ(seksjon.SQLDefinisjoner.size(), 3u) << "a second link must not append again";
    EXPECT_EQ(seksjon.SQLDefinisjoner[2], nullptr) << "SQL(5) is not in the list";

    liste.reset(); // a reload frees the store's list
    // The linked entries must still reach their definitions after the list's last owner has let it
    // go.
    ASSERT_NE(seksjon.SQLDefinisjoner[1], nullptr);
    EXPECT_EQ(seksjon.SQLDefinisjoner[1]->SqlTekst, "select 1001");

    // Fills the entry the link left empty with a definition numbered 5, keeping the count at
    // three.
    seksjon.LagSQLDefinisjoner();
    ASSERT_EQ(seksjon.SQLDefinisjoner.size(), 3u);
    EXPECT_EQ(seksjon.SQLDefinisjoner[2]->SqlNr, 5);
}

} // namespace
} // namespace sirko
