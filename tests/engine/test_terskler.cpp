// Derived columns, empty numbers as zero, thresholds and the provider choice: all
// functions over datasets, tested without a database.
#include "engine/RapportDataProvider.h"
#include "engine/Terskler.h"

#include "core/Exceptions.h"

#include <gtest/gtest.h>

namespace sirko {
namespace {

// A one-row result with float columns A, B, C and the values given (NULL for nullopt).
std::unique_ptr<TClientDataSet> Rad(std::vector<std::optional<double>> verdier) {
    // Every column is created, but only the values that are present are set; the others stay NULL
    // in the posted row.
    auto ds = std::make_unique<TClientDataSet>();
    for (const char* f : {"A", "B", "C"})
        ds->AddFieldDef(f, TFieldType::ftFloat);
    ds->CreateDataSet();
    ds->Append();
    for (size_t i = 0; i < verdier.size(); ++i)
        if (verdier[i]) ds->Fields(static_cast<int>(i)).SetAsFloat(*verdier[i]);
    ds->Post();
    return ds;
}

// Only the formula text is set and no source row is given, so operands come from r alone.
double Formel(const std::string& tekst, const TClientDataSet& r) {
    TFeltDefinisjon k;
    k.FunkTekst = tekst;
    return BeregnKolonneFormel(k, nullptr, r);
}

TEST(KolonneFormel, EvaluatesLeftToRight) {
    struct TTilfelle {
        std::string Formel;
        std::vector<std::optional<double>> Verdier;
        double Forventet;
    };
    // A+B*C on 1,2,3 is (1+2)*3 = 9, not 7; A%B on 30,120 is 30 of 120 as percent, 25; A%B with B
    // at 0 gives 100 unless A is 0 too, then 0; A/B with B at 0 gives A; a NULL B counts as 0.
    const std::vector<TTilfelle> tilfeller = {
        {"A+B*C", {1, 2, 3}, 9},          {"-A", {4, 0, 0}, -4}, {"A%B", {30, 120, 0}, 25},
        {"A%B", {30, 0, 0}, 100},         {"A%B", {0, 0, 0}, 0}, {"A/B", {7, 0, 0}, 7},
        {"A-B", {5, std::nullopt, 0}, 5}, {"A/B", {9, 3, 0}, 3},
    };
    for (const auto& t : tilfeller) {
        auto r = Rad(t.Verdier);
        EXPECT_DOUBLE_EQ(Formel(t.Formel, *r), t.Forventet) << t.Formel;
    }
}

TEST(KolonneFormel, SourceRowComesBeforeResultRow) {
    auto r = Rad({1, 2, 3});
    auto s = Rad({100, 200, 300});
    TFeltDefinisjon k;
    k.FunkTekst = "A+B";
    // 300 is 100 + 200 from the source row s; the same names in r, 1 and 2, are not used.
    EXPECT_DOUBLE_EQ(BeregnKolonneFormel(k, s.get(), *r), 300);
}

TEST(KolonneFormel, UnknownOrEmptyOperandNamesTheOperand) {
    auto r = Rad({1, 2, 3});
    // The operand is named as written: the empty text after a trailing plus, and "A " with its
    // space, so spaces around an operator stay part of the name.
    for (const auto& [formel, operand] : std::vector<std::pair<std::string, std::string>>{
             {"A+", ""}, {"A + B", "A "}, {"A+X", "X"}}) {
        try {
            Formel(formel, *r);
            ADD_FAILURE() << formel;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Felt " + operand + " som benyttes i formel er ikke definert!");
        }
    }
}

TEST(VisTommeSomNull, OnlyNumberColumnsBecomeZero) {
    TClientDataSet r;
    r.AddFieldDef("T", TFieldType::ftString, 20);
    r.AddFieldDef("F", TFieldType::ftFloat);
    r.AddFieldDef("M", TFieldType::ftCurrency);
    r.CreateDataSet();
    r.AppendRecord({Variant(), Variant(), Variant()});
    TFeltDefinisjonListe kolonner;
    for (auto [navn, type] : {std::pair{"T", TFieldType::ftString},
                              {"F", TFieldType::ftFloat},
                              {"M", TFieldType::ftCurrency}}) {
        auto k = std::make_unique<TFeltDefinisjon>();
        k->FeltNavn = navn;
        k->DataType = type;
        kolonner.push_back(std::move(k));
    }
    // Only the float and currency columns are set to zero; the string column keeps its NULL.
    VisTommeSomNull(kolonner, r);
    EXPECT_TRUE(r.FieldByName("T").IsNull());
    EXPECT_FALSE(r.FieldByName("F").IsNull());
    EXPECT_EQ(r.FieldByName("F").AsFloat(), 0);
    EXPECT_EQ(r.FieldByName("M").AsCurrency(), Currency());
}

// A result with TERSKELOVERSKREDET, KONTANT, KORT, OMSETNING and a text column.
std::unique_ptr<TClientDataSet> TerskelData(bool medKasserer) {
    auto ds = std::make_unique<TClientDataSet>();
    ds->AddFieldDef("DATO", TFieldType::ftDateTime);
    ds->AddFieldDef("TERSKELOVERSKREDET", TFieldType::ftString, 500);
    // The cashier columns sit between TERSKELOVERSKREDET and KONTANT, so rows for this layout
    // carry two more values at that position.
    if (medKasserer) {
        ds->AddFieldDef("KASSERERNR", TFieldType::ftString, 50);
        ds->AddFieldDef("KASSERERNAVN", TFieldType::ftString, 50);
    }
    ds->AddFieldDef("KONTANT", TFieldType::ftFloat);
    ds->AddFieldDef("KORT", TFieldType::ftCurrency);
    ds->AddFieldDef("OMSETNING", TFieldType::ftFloat);
    ds->AddFieldDef("NAVN", TFieldType::ftString, 50);
    ds->CreateDataSet();
    return ds;
}

TTerskel Terskel(std::string felt, std::string tekst, double verdi, std::string retning,
                 std::string type = "FLOAT") {
    TTerskel t;
    t.FeltNavn = std::move(felt);
    t.Tekst = std::move(tekst);
    t.Verdi = verdi;
    t.MindreStorre = std::move(retning);
    t.DataType = std::move(type);
    return t;
}

TEST(Terskler, StrictLimitsMarkRowsAndGiveMessages) {
    auto r = TerskelData(false);
    // Row one sits exactly on both limits, 1000 for > and 5 for <, so nothing is marked; row two
    // passes both with 1000.01 and 4.99.
    r->AppendRecord({Variant(), Variant(), 1000.0, Currency::Parse("5"), 2000.0, "x"});
    r->AppendRecord({Variant(), Variant(), 1000.01, Currency::Parse("4.99"), 2000.0, "y"});
    const std::vector<TTerskel> terskler = {
        Terskel("KONTANT", "Kontant diff", 1000, ">"),
        Terskel("NAVN", "Navn", 0, ">", "STRING"), // skipped: not numeric
        Terskel("KORT", "Kort", 5, "<"),
    };
    // One message line for the whole result, listing the exceeded thresholds' texts; the STRING
    // threshold on NAVN is skipped and never checked.
    const auto linjer = SjekkTerskler(terskler, *r);
    ASSERT_EQ(linjer.size(), 1u);
    EXPECT_EQ(linjer[0], "Terskel er overskredet for \"Kontant diff\",Kort.");
    r->First();
    EXPECT_TRUE(r->FieldByName("TERSKELOVERSKREDET").IsNull()) << "1000 is not above 1000";
    r->Next();
    EXPECT_EQ(r->FieldByName("TERSKELOVERSKREDET").AsString(), "KONTANT,KORT");
}

TEST(Terskler, PercentOfAnotherColumn) {
    auto r = TerskelData(false);
    // KONTANT as a share of OMSETNING: 199 of 2000 is 9.95%, below 10, so the first row is marked;
    // 200 of 2000 is exactly 10%, not below.
    r->AppendRecord({Variant(), Variant(), 199.0, Variant(), 2000.0, ""});
    r->AppendRecord({Variant(), Variant(), 200.0, Variant(), 2000.0, ""});
    TTerskel t = Terskel("KONTANT", "Kontant", 10, "<");
    t.ErProsent = true;
    t.ProsentAvFelt = "OMSETNING";
    EXPECT_EQ(SjekkTerskler({t}, *r).size(), 1u);
    r->First();
    EXPECT_EQ(r->FieldByName("TERSKELOVERSKREDET").AsString(), "KONTANT");

    t.ProsentAvFelt = "FINNESIKKE";
    // A percent base column that does not exist raises an error, unlike a missing threshold
    // column, which is logged and skipped.
    try {
        SjekkTerskler({t}, *r);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Feltet FINNESIKKE ble ikke funnet, eller kunne ikke konverteres "
                               "til en numerisk verdi");
    }
}

TEST(Terskler, CashierRowsAndTheirNumbers) {
    auto r = TerskelData(true);
    const std::vector<TTerskel> terskler = {Terskel("KONTANT", "Kontant", 10, ">")};
    // a single row with cashier 0 or no cashier is not checked at all
    for (const Variant& nr : {Variant("0"), Variant()}) {
        r->EmptyDataSet();
        r->AppendRecord({Variant(), Variant(), nr, "Kari", 50.0, Variant(), 0.0, ""});
        EXPECT_TRUE(SjekkTerskler(terskler, *r).empty());
    }
    // a cashier number that is not a number is written as it stands
    r->EmptyDataSet();
    r->AppendRecord({Variant(), Variant(), "12", "Kari Nordmann", 50.0, Variant(), 0.0, ""});
    r->AppendRecord({Variant(), Variant(), "A7", "Ola", 50.0, Variant(), 0.0, ""});
    // With cashier columns each marked row gives its own line with the cashier number and name:
    // KONTANT 50 exceeds 10 in both rows.
    const auto linjer = SjekkTerskler(terskler, *r);
    ASSERT_EQ(linjer.size(), 2u);
    EXPECT_EQ(linjer[0], "Kasserer 12 Kari Nordmann har overskredet terskel for Kontant.");
    EXPECT_EQ(linjer[1], "Kasserer A7 Ola har overskredet terskel for Kontant.");
}

TEST(Terskler, MissingColumnIsLoggedAndSkipped) {
    auto r = TerskelData(false);
    r->AppendRecord({Variant(), Variant(), 50.0, Variant(), 0.0, "abc"});
    std::vector<std::string> logg;
    // MANGLER has no column and NAVN holds text, so both fail conversion, are reported through the
    // callback and skipped; only K, with 50 > 1, gives a line.
    const auto linjer =
        SjekkTerskler({Terskel("MANGLER", "M", 1, ">"), Terskel("NAVN", "N", 1, ">", "INTEGER"),
                       Terskel("KONTANT", "K", 1, ">")},
                      *r, [&](const std::string& t) { logg.push_back(t); });
    EXPECT_EQ(linjer, std::vector<std::string>{"Terskel er overskredet for K."});
    ASSERT_EQ(logg.size(), 2u);
    // rfind at position 0 returns 0 only when the message starts with the given text, so only the
    // prefix is fixed.
    EXPECT_EQ(logg[0].rfind("Feilet ved konvertering av feltnavn MANGLER til float. ", 0), 0u);
    EXPECT_EQ(logg[1].rfind("Feilet ved konvertering av feltnavn NAVN til float. ", 0), 0u);
}

TEST(RapportDataProvider, ClassByWholeFetchElementsAndFieldLayouts) {
    auto tom = std::make_unique<TClientDataSet>();
    tom->AddFieldDef("OPPSETTNR", TFieldType::ftInteger);
    tom->CreateDataSet();
    const std::vector<std::pair<std::string, TProviderType>> tilfeller = {
        {"10,1002", TProviderType::Standard}, {"100", TProviderType::Mva},
        {"101,100", TProviderType::Pose},     {"100,102", TProviderType::Bankkort},
        {"SQL(1002)", TProviderType::SQL},    {"<DAG,30,>", TProviderType::Standard},
    };
    for (const auto& [fetch, type] : tilfeller) {
        TRapportSeksjon s;
        // LesFraTekst reads the fetch text against tom, an empty dataset holding only an OPPSETTNR
        // column.
        s.LesFraTekst(fetch, *tom);
        EXPECT_EQ(VelgProviderType(s), type) << fetch;
    }

    TKomponentEier eier;
    TRapportSeksjon s;
    s.LesFraTekst("[Kasse:1]10", *tom);
    for (int i = 0; i < 3; ++i)
        s.Kolonner.push_back(std::make_unique<TFeltDefinisjon>());
    // Lag makes five fixed fields followed by one FELTn per column, here FELT1 to FELT3, and
    // registers the pipeline under the bracketed name with the owner.
    auto p = TRapportDataProvider::Lag(s, &eier);
    std::vector<std::string> felter;
    for (const auto& d : p->Data().FieldDefs())
        felter.push_back(d.Name);
    EXPECT_EQ(felter, (std::vector<std::string>{"DATO", "TYPE", "ZNR", "KASSERERNR", "KASSERERNAVN",
                                                "FELT1", "FELT2", "FELT3"}));
    EXPECT_EQ(eier.FinnPipeline("Kasse"), &p->Pipeline());
    // A second Lag with the same owner, and so the same pipeline name, throws EComponentError.
    EXPECT_THROW(TRapportDataProvider::Lag(s, &eier), EComponentError);
}

} // namespace
} // namespace sirko
