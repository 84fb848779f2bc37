// Fixed fetch codes on an embedded store: the rows each code gives over a two-day and
// an empty period, the formula values of a row (field codes, payment means, generic
// fields and goods sales by code family), the counted day values of code 38, the VAT,
// bag and bank-card tables, the day loop and the report of a formula that cannot be
// evaluated.
#include "engine/FasteHentekoder.h"
#include "engine/FasteHentekoderSQL.h"
#include "engine/FinansOppgjoerdm.h"

#include "EngineTestSupport.h"

#include "core/Text.h"
#include "db/DBHlpr.h"
#include "services/Loggdm.h"
#include "services/ParametereDM.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace sirko {
namespace {

using testing::TBetalingsmiddel;
using testing::TStoreBuilder;

// Settlements added without an OppgjoerForDato show up on kDag1 in the expected rows.
const TDateTime kDag1 = EncodeDate(2024, 3, 1);
const TDateTime kDag2 = EncodeDate(2024, 3, 2);
// The date that period-total rows carry. Rader prints it as sum, and the SQL Server form of the
// code 13 statement must keep it as a datetime cast.
const TDateTime kSumDato = EncodeDate(2059, 12, 31);

// Whole kroner as a Currency, for the amounts and figures of the built settlements.
Currency Kr(int64_t kroner) {
    return Currency::FromInt(kroner);
}

class FasteHentekoderTest : public ::testing::Test {
protected:
    // The parameter and log modules each get their own data access layer. Employees 1 and 2 supply
    // the cashier names, so a settlement with AnsattNr 1 reads as Kari Nordmann.
    FasteHentekoderTest() {
        parametere.SetLayer(CreateDataAccessLayer("Sirko"));
        logg.SetLayer(CreateDataAccessLayer("Sirko"));
        store.AddAnsatt(1, 5, "Kari", "Nordmann");
        store.AddAnsatt(2, 6, "Ola", "Hansen");
    }

    // Runs a one-section report with the fetch list and one column per formula; the
    // first section's table.
    TClientDataSet& Kjoer(const std::string& fetch, const std::vector<std::string>& formler,
                          TDateTime fra, TDateTime til) {
        // Each call gets a fresh setup number and report name, so reports added by earlier calls
        // in the same test never share columns. For example, the second call makes report R2 with
        // the section header [SR2:2].
        const int oppsett = ++antallRapporter;
        const std::string navn = "R" + std::to_string(oppsett);
        store.AddRapport({.RapportNavn = navn,
                          .DataFetch = "[S" + navn + ":" + std::to_string(oppsett) + "]" + fetch});
        // One column per formula, with DefNr counting from 1 in formula order.
        for (size_t i = 0; i < formler.size(); ++i)
            store.AddKolonne({.OppsettNr = oppsett,
                              .DefNr = static_cast<int>(i + 1),
                              .FunkTekst = formler[i],
                              .FeltNavn = "F" + std::to_string(i + 1)});
        // Definitions are reloaded and the module is rebuilt on every call, because each call adds
        // a report the module must find. The criteria member keeps its other fields across calls.
        definisjoner = testing::LastDefinisjoner(store);
        modul = std::make_unique<TdmFinansoppgjoer>(
            TMiljoe{.LagKlasse = DataAccessLayerClass, .Parametere = &parametere, .Logg = &logg});
        modul->SettSQLDefinisjoner(definisjoner.Sql);
        kriterier.FraDato = fra;
        kriterier.TilDato = til;
        modul->HentRapportData(kriterier, definisjoner.Finn(navn));
        TClientDataSet& d = *modul->cdsData();
        // Cleared so that the walks over the table reach all its rows rather than only those tied
        // to a master row.
        d.SetMasterSource(nullptr, "");
        return d;
    }

    // Each row as "ZNR day KASSERERNR FELT1 FELT2 ...", day "d1", "d2", "sum" or
    // "-", in sorted order (the codes order by person or till only).
    static std::vector<std::string> Rader(TClientDataSet& d) {
        std::vector<std::string> rader;
        for (d.First(); !d.Eof(); d.Next()) {
            const TField& dato = d.FieldByName("DATO");
            std::string dag = "-";
            // A date two days past kDag1 reads d3, the total date reads sum, and a null date stays
            // -.
            if (!dato.IsNull())
                dag = dato.AsDateTime() == kSumDato
                          ? "sum"
                          : "d" + std::to_string(static_cast<int>(dato.AsDateTime() - kDag1 + 1));
            std::string rad = d.FieldByName("ZNR").AsString() + " " + dag + " " +
                              d.FieldByName("KASSERERNR").AsString();
            // Reads FELT1, FELT2 and onward until a field is missing. %g prints 130 rather than
            // 130.000000.
            for (int i = 1; TField* f = d.FindField("FELT" + std::to_string(i)); ++i) {
                char buf[32];
                std::snprintf(buf, sizeof buf, " %g", f->AsFloat());
                rad += buf;
            }
            rader.push_back(rad);
        }
        // Sorting makes the expected rows independent of order within a person or till. A row with
        // an empty KASSERERNR shows two blanks, as in 0 d1  300.
        std::sort(rader.begin(), rader.end());
        return rader;
    }

    TStoreBuilder store;
    TZRBParams parametere;
    TLogg logg;
    testing::TLastedeDefinisjoner definisjoner;
    std::unique_ptr<TdmFinansoppgjoer> modul;
    TDynRapCriteria kriterier;
    // Counts the reports Kjoer has added, giving each its setup number.
    int antallRapporter = 0;
};

TEST_F(FasteHentekoderTest, FieldCodesAndPaymentMeansOfACashierRow) {
    // z2 carries no figures or payment means, so its field codes give 0 and the formula 37-39+#100
    // gives 100, the constant alone. In z1's row the same formula gives 130.
    const int z1 = store.AddKassererOppgjoer(
        {.KassererNr = 5,
         .AnsattNr = 1,
         .Figures = {{"ANTALLVARER", 200},
                     {"ANTALLVARERSCANNET", 150},
                     {"BAEREPOSERANTALL", 12},
                     {"INNBETALT", Kr(50)},
                     {"UTBETALT", Kr(20)}},
         .Betalingsmidler = {{.BetalingsmiddelNr = 1, .Beloep = Kr(500), .BeloepOpptalt = Kr(480)},
                             {.BetalingsmiddelNr = 3, .Beloep = Kr(70)}}});
    const int z2 = store.AddKassererOppgjoer({.KassererNr = 6, .AnsattNr = 2});
    TClientDataSet& d =
        Kjoer("10", {"98", "41", "101", "201", "105", "303", "37-39+#100", "43"}, kDag1, kDag1);
    // One row per cashier settlement of the day, and z1's row comes first.
    ASSERT_EQ(d.RecordCount(), 2);
    d.First();
    EXPECT_EQ(d.FieldByName("TYPE").AsInteger(), 10);
    EXPECT_EQ(d.FieldByName("ZNR").AsInteger(), z1);
    EXPECT_EQ(d.FieldByName("KASSERERNAVN").AsString(), "Kari Nordmann");
    EXPECT_EQ(Rader(d), (std::vector<std::string>{
                            std::to_string(z1) + " d1 5 75 12 500 480 0 0 130 0",
                            std::to_string(z2) + " d1 6 0 0 0 0 0 0 100 0",
                        }));
}

TEST_F(FasteHentekoderTest, EachCodeOverTwoDaysAndAnEmptyPeriod) {
    // One payment means holding only an amount, with its other fields left at their defaults.
    auto kontant = [](int64_t kr) { return std::vector<TBetalingsmiddel>{{.Beloep = Kr(kr)}}; };
    store.AddKassererOppgjoer({.KassererNr = 5, .AnsattNr = 1, .Betalingsmidler = kontant(100)});
    store.AddKassererOppgjoer({.KassererNr = 6, .AnsattNr = 2, .Betalingsmidler = kontant(200)});
    store.AddKassererOppgjoer({.OppgjoerForDato = kDag2,
                               .KassererNr = 5,
                               .AnsattNr = 1,
                               .Betalingsmidler = kontant(400)});
    store.AddKasseOppgjoer({.KasseNr = 1, .Betalingsmidler = kontant(10)});
    store.AddKasseOppgjoer({.KasseNr = 2, .Betalingsmidler = kontant(20)});
    store.AddKasseOppgjoer(
        {.OppgjoerForDato = kDag2, .KasseNr = 1, .Betalingsmidler = kontant(40)});
    store.AddDagsOppgjoer({.Betalingsmidler = kontant(1000)});
    store.AddDagsOppgjoer({.OppgjoerForDato = kDag2, .Betalingsmidler = kontant(3000)});

    using V = std::vector<std::string>;
    const std::string dags = "Dagsoppgjør";
    // Codes 10 and 11 give one row per cashier settlement, and 20 and 21 one row per till
    // settlement. Codes 12 and 22 sum per day under Z number 0. Codes 14 and 24 sum per cashier or
    // till over the period; for cashier 5 that is 100+400 = 500. Codes 13, 23 and 39 give one
    // total row, which is also the only row an empty period yields, holding 0. Codes 15 and 50
    // give no rows here.
    const struct {
        const char* kode;
        V toDager;
        V tomPeriode;
    } tilfeller[] = {
        {"10", {"1 d1 5 100", "2 d1 6 200", "3 d2 5 400"}, {}},
        {"11", {"1 d1 5 100", "2 d1 6 200", "3 d2 5 400"}, {}},
        {"12", {"0 d1  300", "0 d2  400"}, {}},
        {"13", {"0 sum  700"}, {"0 sum  0"}},
        {"14", {"0 sum 5 500", "0 sum 6 200"}, {}},
        {"20", {"1 d1 1 10", "2 d1 2 20", "3 d2 1 40"}, {}},
        {"21", {"1 d1 1 10", "2 d1 2 20", "3 d2 1 40"}, {}},
        // the payment means of the per-day till rows link by their date
        {"22", {"0 d1  30", "0 d2  40"}, {}},
        {"23", {"0 sum  70"}, {"0 sum  0"}},
        {"24", {"0 sum 1 50", "0 sum 2 20"}, {}},
        // the day settlements of the first day only
        {"30", {"1 d1 " + dags + " 1000"}, {}},
        {"39", {"0 sum " + dags + " 4000"}, {"0 sum " + dags + " 0"}},
        {"15", {}, {}},
        {"50", {}, {}},
    };
    for (const auto& t : tilfeller) {
        SCOPED_TRACE(t.kode);
        // Each code runs over the two days, then again over two April days that have no
        // settlements.
        EXPECT_EQ(Rader(Kjoer(t.kode, {"101"}, kDag1, kDag2)), t.toDager);
        const TDateTime tom = EncodeDate(2024, 4, 1);
        EXPECT_EQ(Rader(Kjoer(t.kode, {"101"}, tom, tom + 1)), t.tomPeriode);
    }
}

TEST_F(FasteHentekoderTest, GenericFieldSumsFollowTheCodeFamily) {
    // a and c fall on day 1 and b on day 2. The day settlements d1 and d2 carry 7 and 70 under the
    // same code.
    const int a = store.AddKassererOppgjoer({.KassererNr = 5, .AnsattNr = 1});
    const int b =
        store.AddKassererOppgjoer({.OppgjoerForDato = kDag2, .KassererNr = 5, .AnsattNr = 1});
    const int c = store.AddKassererOppgjoer({.KassererNr = 6, .AnsattNr = 2});
    store.AddGenFelt("kassereroppgjoer", a, 3101, 10, "2");
    store.AddGenFelt("kassereroppgjoer", b, 3101, 100, "2", "5");
    store.AddGenFelt("kassereroppgjoer", c, 3101, 1000, "3");
    const int d1 = store.AddDagsOppgjoer({});
    const int d2 = store.AddDagsOppgjoer({.OppgjoerForDato = kDag2});
    store.AddGenFelt("dagsoppgjoer", d1, 3101, 7);
    store.AddGenFelt("dagsoppgjoer", d2, 3101, 70);

    // One unfiltered sum and two filtered ones. Under code 12, the first day's 1010 is a's 10 plus
    // c's 1000, while only a's field passes VARETYPE:2 and no field passes the pair of filters.
    const std::vector<std::string> formler = {"3101", "3101(VARETYPE:2)", "3101(EAN:5;VGR:7)"};
    using V = std::vector<std::string>;
    const std::string dags = "Dagsoppgjør";
    // Code 30 shows 0 for the day settlement's own generic field where code 38 shows its 7. Code
    // 39 sums both days to 7+70 = 77.
    const struct {
        const char* kode;
        V rader;
    } tilfeller[] = {
        {"10", {"1 d1 5 10 10 0", "2 d2 5 100 100 100", "3 d1 6 1000 0 0"}},
        {"11", {"1 d1 5 10 10 0", "2 d2 5 100 100 100", "3 d1 6 1000 0 0"}},
        {"12", {"0 d1  1010 10 0", "0 d2  100 100 100"}},
        // the period total covers the days of its first and last sale
        {"13", {"0 sum  1110 110 100"}},
        {"14", {"0 sum 5 110 110 100", "0 sum 6 1000 0 0"}},
        {"30", {"1 d1 " + dags + " 0 0 0"}},
        {"38", {"1 d1 " + dags + " 7 0 0"}},
        // the first day counts although its first sale is at 08:00
        {"39", {"0 sum " + dags + " 77 0 0"}},
    };
    for (const auto& t : tilfeller) {
        SCOPED_TRACE(t.kode);
        EXPECT_EQ(Rader(Kjoer(t.kode, formler, kDag1, kDag2)), t.rader);
    }
}

TEST_F(FasteHentekoderTest, GoodsSalesOfACashierRowIncludeTheLastReceipt) {
    // The row goes to the layer named SirkoStoreVaresalg and names item group 7 and department 3.
    // With it, VGR:8 gives 0, and AVD:3 combined with this EAN gives the full 300.
    store.Exec("INSERT INTO EANINFO (EANNR, VARENR, VAREGRUPPENR, AVDELINGSNR) VALUES "
               "(7038010000010, 1, 7, 3)",
               {}, "SirkoStoreVaresalg");
    store.AddKassererOppgjoer({.KassererNr = 5, .AnsattNr = 1}); // sales 08:00 to 20:00
    // Cashier 5's receipts at 08:00, 12:00 and 20:00 fall inside the settlement's sales window,
    // and the one at 20:30 does not. This matches the cashier row's 300 and 3. The day row's 400
    // and 4 count one receipt more.
    for (double time : {8.0, 12.0, 20.0, 20.5})
        store.AddBong({.DatoTid = kDag1 + time / 24, .KassererNr = 5});
    store.AddBong({.DatoTid = kDag1 + 0.5, .KassererNr = 6});

    const std::vector<std::string> formler = {
        "4000", "4001", "4005", "4000(VGR:8)", "4000(AVD:3;EAN:7038010000010)", "4006"};
    EXPECT_EQ(Rader(Kjoer("10", formler, kDag1, kDag1)),
              std::vector<std::string>{"1 d1 5 300 3 60 0 300 0"});
    EXPECT_EQ(Rader(Kjoer("12", formler, kDag1, kDag1)),
              std::vector<std::string>{"0 d1  400 4 80 0 400 0"});
    // Code 30 on the same day gives 0 for the goods sales.
    store.AddDagsOppgjoer({});
    EXPECT_EQ(Rader(Kjoer("30", {"4000"}, kDag1, kDag1)),
              std::vector<std::string>{"1 d1 Dagsoppgjør 0"});
}

TEST_F(FasteHentekoderTest, DaySettlementTakesCountedValuesFromCashierSettlements) {
    store.AddKassererOppgjoer({.KassererNr = 5,
                               .AnsattNr = 1,
                               .Figures = {{"RETURBELOEPOPPTALT", 5}},
                               .Betalingsmidler = {{.Beloep = Kr(100), .BeloepOpptalt = Kr(90)}}});
    store.AddKassererOppgjoer({.KassererNr = 6,
                               .AnsattNr = 2,
                               .Figures = {{"RETURBELOEPOPPTALT", 7}},
                               .Betalingsmidler = {{.Beloep = Kr(200), .BeloepOpptalt = Kr(195)}}});
    store.AddDagsOppgjoer({.Figures = {{"RETURBELOEPOPPTALT", 99}, {"RETURBELOEP", 13}},
                           .Betalingsmidler = {{.Beloep = Kr(1000)}}});
    // The counted amount comes from the cashier settlements, 90+195 = 285, and their counted
    // returns 5+7 = 12 take the place of the day's own 99. The amount 1000 and the returns 13 are
    // the day settlement's own.
    EXPECT_EQ(Rader(Kjoer("38", {"101", "201", "36", "35"}, kDag1, kDag1)),
              std::vector<std::string>{"1 d1 Dagsoppgjør 1000 285 12 13"});
}

TEST_F(FasteHentekoderTest, VatRowsAreGroupedByDateAndRate) {
    const int z1 = store.AddDagsOppgjoer({});
    const int z2 = store.AddDagsOppgjoer({});
    // z1 and z2 are both on day 1, and z3 is on day 2.
    const int z3 = store.AddDagsOppgjoer({.OppgjoerForDato = kDag2});
    auto mva = [&](int znr, double sats, int mvaBeloep, int utverdi) {
        store.Exec("INSERT INTO DAGMVABELOEP (ZNR, MVASATS, MVABELOP, UTVERDI) VALUES (:Z, :S, "
                   ":M, :U)",
                   std::vector<Variant>{znr, sats, mvaBeloep, utverdi});
    };
    mva(z1, 25, 20, 100);
    mva(z2, 25, 20, 100); // the same figures on another settlement of the day
    mva(z1, 15, 3, 23);
    mva(z3, 25, 40, 200);

    // Lists each VAT row as dag or sum, followed by rate, VAT, gross and net.
    auto rader = [](TClientDataSet& d) {
        std::vector<std::string> r;
        for (d.First(); !d.Eof(); d.Next()) {
            char buf[120];
            std::snprintf(buf, sizeof buf, "%s %g: %g %g %g",
                          d.FieldByName("DATO").AsDateTime() == kSumDato ? "sum" : "dag",
                          d.FieldByName("MVASATS").AsFloat(), d.FieldByName("MVABELOEP").AsFloat(),
                          d.FieldByName("BRUTTOOMSETNING").AsFloat(),
                          d.FieldByName("NETTOOMSETNING").AsFloat());
            r.push_back(buf);
        }
        return r;
    };
    // A one-day run gives day rows and adds up the two settlements at rate 25 to 40 VAT and 200
    // gross; net is gross less VAT, 200-40 = 160. The two-day run gives rows on the total date
    // that also include z3, giving 80 and 400.
    EXPECT_EQ(rader(Kjoer("100", {}, kDag1, kDag1)),
              (std::vector<std::string>{"dag 15: 3 23 20", "dag 25: 40 200 160"}));
    EXPECT_EQ(rader(Kjoer("100", {}, kDag1, kDag2)),
              (std::vector<std::string>{"sum 15: 3 23 20", "sum 25: 80 400 320"}));
}

TEST_F(FasteHentekoderTest, BagNumbersBankCardsAndLineSettlements) {
    const int z = store.AddKassererOppgjoer({.KassererNr = 5, .AnsattNr = 1, .PoseNr = "P-17"});
    store.AddKassererOppgjoer({.OppgjoerForDato = kDag2, .KassererNr = 6, .AnsattNr = 2});
    // Code 101 adds no rows to the report table; its result goes to the module's bag table.
    TClientDataSet& poser = Kjoer("101", {}, kDag1, kDag2);
    EXPECT_EQ(poser.RecordCount(), 0);
    TClientDataSet& posenr = modul->Hentekoder().Posenr();
    ASSERT_EQ(posenr.RecordCount(), 2);
    for (posenr.First(); !posenr.Eof(); posenr.Next()) {
        EXPECT_EQ(posenr.FieldByName("ZNR").AsInteger(), z);
        EXPECT_EQ(posenr.FieldByName("POSENR").AsString(), "P-17");
        EXPECT_EQ(posenr.FieldByName("NAVN").AsString(), "Kari Nordmann");
    }

    store.AddBankkort(1, "Visa");
    store.AddBankkort(2, "Bankaxept");
    const int d1 = store.AddDagsOppgjoer({});
    const int d2 = store.AddDagsOppgjoer({.OppgjoerForDato = kDag2});
    // Visa sums the first day's 100 and the second day's 300 with a count of 2, while Bankaxept
    // has only its 50.
    for (const auto& [znr, type, beloep] : {std::tuple{d1, 1, 100}, {d1, 2, 50}, {d2, 1, 300}})
        store.Exec("INSERT INTO BANKKORTAVSTEMMING (ZNR, TYPENR, BELOEP, ANTALL) VALUES (:Z, :T, "
                   ":B, 1)",
                   std::vector<Variant>{znr, type, beloep});
    TClientDataSet& kort = Kjoer("102", {}, kDag1, kDag2);
    std::vector<std::string> r;
    for (kort.First(); !kort.Eof(); kort.Next())
        r.push_back(kort.FieldByName("NAVN").AsString() + " " +
                    std::to_string(kort.FieldByName("BELOEP").AsInteger()) + " " +
                    std::to_string(kort.FieldByName("ANTALL").AsInteger()));
    EXPECT_EQ(r, (std::vector<std::string>{"Visa 400 2", "Bankaxept 50 1"}));

    store.Exec("INSERT INTO KHSOPPGJOER (KHSOPPGJOERID, ZNR, OPPGJOERFORDATO) VALUES (1, 41, "
               ":D)",
               std::vector<Variant>{testing::DT(kDag2 + 0.75)});
    store.Exec("INSERT INTO KHSOPPGJOERLINJE (KHSOPPGJOERID, LINJENR, TEKST) VALUES (1, 1, 'a'), "
               "(1, 2, 'b')");
    TClientDataSet& khs = Kjoer("103", {}, kDag1, kDag2);
    EXPECT_EQ(modul->Hentekoder().KHSData().RecordCount(), 2);
    ASSERT_EQ(khs.RecordCount(), 2) << "a settlement late on the last day is in the period";
    EXPECT_EQ(khs.FieldByName("ZNR").AsInteger(), 41);
}

TEST_F(FasteHentekoderTest, DayLoopTakesEachDayAndSkipsRowsWithoutZnr) {
    const TDateTime dag3 = EncodeDate(2024, 3, 3);
    for (TDateTime dag : {kDag1, kDag2, dag3})
        store.AddDagsOppgjoer({.OppgjoerForDato = dag, .Figures = {{"ANTALLKUNDER", 2}}});
    // Settlement numbers follow insertion order, so this gives day 2's settlement Z number 0, and
    // the day loop drops it.
    store.Exec("UPDATE DAGSOPPGJOER SET ZNR = 0 WHERE ZNR = 2");
    // <DAG,30,> runs code 30 once for each day. Days 1 and 3 remain, each showing under formula 8
    // the 2 set as ANTALLKUNDER.
    EXPECT_EQ(Rader(Kjoer("<DAG,30,>", {"8"}, kDag1, dag3)),
              (std::vector<std::string>{"1 d1 Dagsoppgjør 2", "3 d3 Dagsoppgjør 2"}));
}

TEST_F(FasteHentekoderTest, FormulaThatCannotBeEvaluatedIsZeroAndLoggedOncePerRun) {
    store.Exec("DELETE FROM LOGG");
    store.AddKassererOppgjoer({.KassererNr = 5, .AnsattNr = 1, .Figures = {{"ANTALLKUNDER", 4}}});
    store.AddKassererOppgjoer({.KassererNr = 6, .AnsattNr = 2, .Figures = {{"ANTALLKUNDER", 4}}});
    // The unbalanced 8*(9 gives 0 in both rows while 8 still gives 4, and the two rows write a
    // single log row between them.
    EXPECT_EQ(Rader(Kjoer("10", {"8*(9", "8"}, kDag1, kDag1)),
              (std::vector<std::string>{"1 d1 5 0 4", "2 d1 6 0 4"}));
    auto logg = store.Query("SELECT MODULNR, LOGGMELDING FROM LOGG");
    ASSERT_EQ(logg->RecordCount(), 1);
    EXPECT_EQ(logg->FieldByName("MODULNR").AsInteger(), 22);
    EXPECT_NE(logg->FieldByName("LOGGMELDING").AsString().find("8*(9"), std::string::npos);

    // The filter 3101(vgr:1), lower-case unlike the filters accepted elsewhere, makes the run
    // throw EFormelFeil instead of giving 0. The module and criteria of the previous run are
    // reused.
    store.AddRapport({.RapportNavn = "Feil", .DataFetch = "[F:99]10"});
    store.AddKolonne({.OppsettNr = 99, .FunkTekst = "3101(vgr:1)", .FeltNavn = "F1"});
    definisjoner = testing::LastDefinisjoner(store);
    EXPECT_THROW(modul->HentRapportData(kriterier, definisjoner.Finn("Feil")), EFormelFeil);
}

TEST_F(FasteHentekoderTest, ColumnWithoutFormulaIsZeroAndLogsNothing) {
    store.Exec("DELETE FROM LOGG");
    store.AddKassererOppgjoer({.KassererNr = 5, .AnsattNr = 1, .Figures = {{"ANTALLKUNDER", 4}}});
    // An empty formula and a blank formula both give 0 and write no log row, while the 8 between
    // them gives 4.
    EXPECT_EQ(Rader(Kjoer("10", {"", "8", " "}, kDag1, kDag1)),
              (std::vector<std::string>{"1 d1 5 0 4 0"}));
    EXPECT_EQ(store.Scalar("SELECT COUNT(*) FROM LOGG").AsInteger(), 0);
}

// The statements are written once, in the common dialect; on SQL Server the layer's
// rewrite must leave no InterBase form behind.
TEST(FasteHentekoderSQL, SqlServerRewriteLeavesNoInterBaseForms) {
    const TMSSQLHelper mssql;
    for (const char* sql : {kSqlKode10,        kSqlKode10BetMid, kSqlKode11, kSqlKode11BetMid,
                            kSqlKode12,        kSqlKode12BetMid, kSqlKode13, kSqlKode13BetMid,
                            kSqlKode14,        kSqlKode14BetMid, kSqlKode20, kSqlKode20BetMid,
                            kSqlKode21,        kSqlKode21BetMid, kSqlKode22, kSqlKode22BetMid,
                            kSqlKode23,        kSqlKode23BetMid, kSqlKode24, kSqlKode24BetMid,
                            kSqlKode30,        kSqlKode30BetMid, kSqlKode39, kSqlKode39BetMid,
                            kSqlDagMvaPeriode, kSqlDagMvaDag,    kSqlPosenr, kSqlBankkortPeriode,
                            kSqlBankkortDag,   kSqlKHSData}) {
        SCOPED_TRACE(sql);
        // Lower-cased so that each searched form is found whatever its letter case.
        const std::string t = LowerCase(mssql.TranslateSQL(sql));
        EXPECT_EQ(t.find("||"), std::string::npos);
        EXPECT_EQ(t.find("as date)"), std::string::npos);
    }
    // Checked on the output as returned, not lower-cased, so the total date of code 13 must come
    // out in exactly this spelling.
    EXPECT_NE(mssql.TranslateSQL(kSqlKode13).find("cast('2059-12-31' as datetime)"),
              std::string::npos);
}

} // namespace
} // namespace sirko
