// The demo store generator on a test store: receipts that balance, settlements that
// are the sums of their receipts, the calendar (closed Sunday, night sales, the day
// changed after settling), the same store for the same seed, and the account plan
// the store answers for its departments.
#include "demobutikk/Demobutikk.h"
#include "support/StoreBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>

namespace sirko {
namespace {

using testing::TStoreBuilder;

// Wednesday 28.02.2024 to Wednesday 06.03.2024: Sunday 03.03 is closed, and the day
// changed after settling is Saturday 02.03 (three days back from the last, past the
// Sunday).
const TDateTime kSiste = EncodeDate(2024, 3, 6);
const TDateTime kSoendag = EncodeDate(2024, 3, 3);
const TDateTime kEndret = EncodeDate(2024, 3, 2);

// Fixes the last day at kSiste. dager counts calendar days back to it, Sunday included, as the
// seven settled days of the eight-day suite show.
demo::TDemoValg Valg(int dager, int bonger, uint64_t froe) {
    demo::TDemoValg valg;
    valg.Dager = dager;
    valg.BongerPerDag = bonger;
    valg.SisteDag = kSiste;
    valg.Froe = froe;
    return valg;
}

// Fills through the "Sirko" layer. The tests read receipts from "SirkoStoreVaresalg" and
// settlements from the main database.
void Fyll(TStoreBuilder& store, const demo::TDemoValg& valg) {
    demo::FyllButikk(store.Layer("Sirko"), valg);
}

// The business day of a sale: the day starts at 03:00 (DOGNFORSKYVNING).
TDateTime ForretningsdagOf(TDateTime datoTid) {
    // Subtracts 3.0 / 24 of a day before DateOf: a sale at 01:30 on 03.03 becomes 22:30 on 02.03
    // and counts to 02.03, while one at 03:00 stays on 03.03.
    return DateOf(datoTid - 3.0 / 24);
}

class DemobutikkTest : public ::testing::Test {
protected:
    // One store serves every test of the fixture, built once because these tests only read it:
    // eight days of 150 receipts a day with seed 11.
    static void SetUpTestSuite() {
        store_ = new TStoreBuilder(kSiste);
        Fyll(*store_, Valg(8, 150, 11));
    }
    static void TearDownTestSuite() {
        delete store_;
        store_ = nullptr;
    }
    static TStoreBuilder& Store() { return *store_; }

private:
    // Owned by the fixture: it is created in SetUpTestSuite and deleted in TearDownTestSuite.
    static TStoreBuilder* store_;
};
TStoreBuilder* DemobutikkTest::store_ = nullptr;

TEST_F(DemobutikkTest, EveryReceiptsLinesEqualItsPaymentsAndACancelledReceiptHasNone) {
    std::map<int, Currency> linjer, betalinger;
    // Sums of line turnover and of payments per receipt id. A receipt with no rows in one map
    // reads as a default Currency through operator[].
    auto ds = Store().Query("SELECT BONGID, OMSETNING FROM BONGVARE", {}, "SirkoStoreVaresalg");
    for (; !ds->Eof(); ds->Next())
        linjer[ds->Fields(0).AsInteger()] += ds->Fields(1).AsCurrency();
    ds = Store().Query("SELECT BONGID, BELOEP FROM BONGBETMID", {}, "SirkoStoreVaresalg");
    for (; !ds->Eof(); ds->Next())
        betalinger[ds->Fields(0).AsInteger()] += ds->Fields(1).AsCurrency();

    int kansellerte = 0, returer = 0;
    ds = Store().Query("SELECT BONGID, FLGKANSELLERT, (SELECT COUNT(*) FROM BONGVARE V WHERE "
                       "V.BONGID = B.BONGID) FROM BONG B",
                       {}, "SirkoStoreVaresalg");
    for (; !ds->Eof(); ds->Next()) {
        const int bongId = ds->Fields(0).AsInteger();
        const int antallLinjer = ds->Fields(2).AsInteger();
        // Holds for cancelled receipts too, since the line-count check comes before the cancel
        // branch.
        EXPECT_GE(antallLinjer, 1) << bongId;
        EXPECT_LE(antallLinjer, 30) << bongId;
        // A cancelled receipt is only checked for having no payments. It is left out of the
        // balance and of the return count.
        if (ds->Fields(1).AsString() == "T") {
            ++kansellerte;
            EXPECT_FALSE(betalinger.contains(bongId)) << "cancelled receipt " << bongId;
            continue;
        }
        EXPECT_EQ(linjer[bongId], betalinger[bongId]) << "receipt " << bongId;
        // A receipt whose lines sum below zero counts as a return.
        if (linjer[bongId] < Currency()) ++returer;
    }
    // 28.02 to 06.03 is eight days. Without Sunday 03.03 seven are open, with one cancelled
    // receipt each.
    EXPECT_EQ(kansellerte, 7); // one a day, Sunday closed
    EXPECT_GT(returer, 0);
}

// The bottle machine's voucher counts bottles at the deposit rates of 2 and 3 kr: whole
// kroner, at least 2.
TEST_F(DemobutikkTest, DepositVouchersAreMadeOfBottlesAtTheDepositRates) {
    auto ds = Store().Query("SELECT OMSETNING FROM BONGVARE WHERE TEKST = 'Pantelapp'", {},
                            "SirkoStoreVaresalg");
    int vouchers = 0;
    for (; !ds->Eof(); ds->Next(), ++vouchers) {
        // The voucher is stored as negative turnover, so it is negated before the checks.
        const Currency beloep = -ds->Fields(0).AsCurrency();
        EXPECT_GE(beloep, Currency::Parse("2")) << beloep.ToString();
        // The last three characters of the two-decimal text must be ".00": 5.00 passes, 2.50 does
        // not.
        EXPECT_EQ(beloep.ToString(2).substr(beloep.ToString(2).size() - 3), ".00")
            << beloep.ToString();
    }
    EXPECT_GT(vouchers, 0);
}

TEST_F(DemobutikkTest, SettlementsAreTheSumsOfTheirReceipts) {
    // Receipt payments per business day and cashier, and per business day.
    std::map<std::pair<TDateTime, int>, Currency> perKasserer;
    std::map<TDateTime, Currency> perDag;
    auto ds = Store().Query("SELECT B.DATOTID, B.KASSERERNR, P.BELOEP FROM BONGBETMID P JOIN BONG "
                            "B ON B.BONGID = P.BONGID",
                            {}, "SirkoStoreVaresalg");
    for (; !ds->Eof(); ds->Next()) {
        // Payments are grouped by business day, so night sales land on the day before, as the
        // settlements' OPPGJOERFORDATO does.
        const TDateTime dag = ForretningsdagOf(ds->Fields(0).AsDateTime());
        perKasserer[{dag, ds->Fields(1).AsInteger()}] += ds->Fields(2).AsCurrency();
        perDag[dag] += ds->Fields(2).AsCurrency();
    }

    std::map<std::pair<TDateTime, int>, Currency> kasserer;
    int korte = 0;
    // With no database argument, the settlements are read from Query's default database, not from
    // SirkoStoreVaresalg.
    ds = Store().Query("SELECT K.OPPGJOERFORDATO, K.KASSERERNR, M.BELOEP, M.BELOEPOPPTALT, "
                       "M.BETALINGSMIDDELNR FROM BETMIDOPPGJOER M JOIN KASSEREROPPGJOER K ON "
                       "K.ZNR = M.ZNR");
    for (; !ds->Eof(); ds->Next()) {
        const Currency beloep = ds->Fields(2).AsCurrency(), opptalt = ds->Fields(3).AsCurrency();
        kasserer[{ds->Fields(0).AsDateTime(), ds->Fields(1).AsInteger()}] += beloep;
        // A counted amount that differs from the booked one must be below it, and only on payment
        // means 1.
        if (opptalt != beloep) {
            ++korte;
            EXPECT_LT(opptalt, beloep) << "only counted cash falls short";
            EXPECT_EQ(ds->Fields(4).AsInteger(), 1) << "only cash is counted short";
        }
    }
    // The whole maps are compared, so a day or cashier present on one side only fails just as a
    // differing sum does.
    EXPECT_EQ(kasserer, perKasserer);
    // At least one shortfall must exist, so the checks inside the loop above actually run.
    EXPECT_GT(korte, 0);

    // Till and day settlements hold the same day totals.
    for (const char* table : {"KASSEOPPGJOER", "DAGSOPPGJOER"}) {
        // Each day-level table pairs with its own payment-means table, and both are joined on ZNR.
        const std::string betMid =
            std::string(table) == "KASSEOPPGJOER" ? "BETMIDKASSEOPPGJOER" : "BETMIDDAGSOPPGJOER";
        std::map<TDateTime, Currency> totaler;
        ds = Store().Query("SELECT K.OPPGJOERFORDATO, M.BELOEP FROM " + betMid + " M JOIN " +
                           table + " K ON K.ZNR = M.ZNR");
        for (; !ds->Eof(); ds->Next())
            totaler[ds->Fields(0).AsDateTime()] += ds->Fields(1).AsCurrency();
        EXPECT_EQ(totaler, perDag) << table;
    }
}

TEST_F(DemobutikkTest, SundayIsClosedNightSalesBelongToTheDayBeforeAndOneDayWasChangedLater) {
    int nattsalg = 0;
    auto ds = Store().Query("SELECT DATOTID FROM BONG", {}, "SirkoStoreVaresalg");
    for (; !ds->Eof(); ds->Next()) {
        const TDateTime datoTid = ds->Fields(0).AsDateTime();
        // Minutes after midnight: 01:30 gives 90, and 22:29 gives 1349.
        const double minutt = (datoTid - DateOf(datoTid)) * 1440;
        EXPECT_NE(ForretningsdagOf(datoTid), kSoendag);
        EXPECT_LE(ForretningsdagOf(datoTid), kSiste);
        // A sale before 03:00 is a night sale of the previous business day. Any other sale must
        // fall from 06:00 (360) to before 22:30 (1350).
        if (minutt < 180)
            ++nattsalg;
        else
            EXPECT_TRUE(minutt >= 360 && minutt < 1350) << DateTimeToIso(datoTid);
    }
    EXPECT_GT(nattsalg, 0);

    for (const char* table : {"KASSEREROPPGJOER", "KASSEOPPGJOER", "DAGSOPPGJOER"}) {
        ds = Store().Query(std::string("SELECT OPPGJOERFORDATO, ENDRET FROM ") + table);
        std::set<TDateTime> dager;
        for (; !ds->Eof(); ds->Next()) {
            const TDateTime dato = ds->Fields(0).AsDateTime(), endret = ds->Fields(1).AsDateTime();
            dager.insert(dato);
            // The changed day's ENDRET is kSiste at 15:10, which is (15 * 60 + 10) / 1440 of a
            // day. Every other settlement was changed before noon of the day after its own.
            if (dato == kEndret)
                EXPECT_NEAR(endret, kSiste + (15 * 60 + 10) / 1440.0, 1e-6) << table;
            else
                EXPECT_LT(endret, dato + 1.5) << table << " " << DateTimeToIso(dato);
        }
        // Seven settled days per table, as for the cancelled receipts, and never the Sunday.
        EXPECT_EQ(dager.size(), 7u) << table;
        EXPECT_FALSE(dager.contains(kSoendag)) << table;
    }
}

// Every row of the receipts and cashier settlements, in key order, as text.
std::string Innhold(TStoreBuilder& store) {
    // Each row becomes its fields joined by "|" plus a line break, in key order, so two stores
    // with equal rows give equal text.
    std::string text;
    const std::vector<std::pair<std::string, std::string>> queries{
        {"SirkoStoreVaresalg", "SELECT * FROM BONG ORDER BY BONGID"},
        {"SirkoStoreVaresalg", "SELECT * FROM BONGVARE ORDER BY BONGVAREID"},
        {"SirkoStoreVaresalg", "SELECT * FROM BONGBETMID ORDER BY BONGBETMIDID"},
        {"Sirko", "SELECT * FROM KASSEREROPPGJOER ORDER BY ZNR"},
        {"Sirko", "SELECT * FROM BETMIDOPPGJOER ORDER BY ZNR, BETALINGSMIDDELNR"}};
    for (const auto& [database, sql] : queries) {
        auto ds = store.Query(sql, {}, database);
        for (; !ds->Eof(); ds->Next()) {
            for (int i = 0; i < ds->FieldCount(); ++i)
                text += ds->Fields(i).AsString() + "|";
            text += "\n";
        }
    }
    return text;
}

TEST(Demobutikk, TheSameSeedGivesTheSameStoreAndAnotherSeedAnother) {
    // Each call builds a fresh store over two days of 60 receipts, so only the seed differs
    // between the three runs.
    auto lag = [](uint64_t froe) {
        TStoreBuilder store(kSiste);
        Fyll(store, Valg(2, 60, froe));
        return Innhold(store);
    };
    const std::string foerste = lag(5);
    // Guards against two empty stores comparing equal.
    EXPECT_GT(foerste.size(), 1000u);
    EXPECT_EQ(lag(5), foerste);
    EXPECT_NE(lag(6), foerste);
}

// Seen at a moment, the store holds only what existed then; written night by night, it
// ends as the store written at once, the correction of the changed day included.
TEST(Demobutikk, AStoreWrittenNightByNightIsTheStoreWrittenAtOnce) {
    const std::string endret = "SELECT OPPGJOERFORDATO || ENDRET FROM DAGSOPPGJOER ORDER BY ZNR";
    const auto endringer = [&](TStoreBuilder& store) {
        std::vector<std::string> rader;
        for (auto ds = store.Query(endret); !ds->Eof(); ds->Next())
            rader.push_back(ds->Fields(0).AsString());
        return rader;
    };
    std::string heltInnhold;
    std::vector<std::string> heltEndret;
    {
        TStoreBuilder helt(kSiste); // one store at a time holds the connection names
        Fyll(helt, Valg(6, 60, 5));
        heltInnhold = Innhold(helt);
        heltEndret = endringer(helt);
    }

    // Same options as the whole store, filled in three runs: to 05.03 03:30, then on to 06.03
    // 03:30, then with no end.
    TStoreBuilder natt(kSiste);
    auto valg = Valg(6, 60, 5);
    // kSiste - 1 + 3.5 / 24 is 05.03 at 03:30, half an hour after business day 04.03 closed.
    // andreNatt is the same hour on 06.03.
    const TDateTime foersteNatt = kSiste - 1 + 3.5 / 24, andreNatt = kSiste + 3.5 / 24;
    valg.Til = foersteNatt;
    Fyll(natt, valg);
    EXPECT_LT(natt.Scalar("SELECT MAX(DATOTID) FROM BONG", {}, "SirkoStoreVaresalg").AsDateTime(),
              foersteNatt);
    // From 04.03 on, only 04.03 has a day settlement, because 05.03 is still running at 03:30 on
    // 05.03.
    EXPECT_EQ(natt.Scalar("SELECT COUNT(*) FROM DAGSOPPGJOER WHERE OPPGJOERFORDATO >= :D",
                          {{Variant::FromDateTime(kSiste - 2)}})
                  .AsInteger(),
              1)
        << "the business day that ended at 03:00 is settled, the next one has not begun";
    // The correction of the changed day carries ENDRET kSiste 15:10, after the first night, so no
    // settlement is yet changed after it was settled.
    EXPECT_EQ(natt.Scalar("SELECT COUNT(*) FROM DAGSOPPGJOER WHERE ENDRET > OPPGJOERFORETATT")
                  .AsInteger(),
              0)
        << "the correction comes later";

    valg.Fra = foersteNatt;
    valg.Til = andreNatt;
    Fyll(natt, valg);
    valg.Fra = andreNatt;
    // With no end, the last run covers the rest, and the three runs together must equal the single
    // fill in both rows and ENDRET values.
    valg.Til.reset();
    Fyll(natt, valg);
    EXPECT_EQ(Innhold(natt), heltInnhold);
    EXPECT_EQ(endringer(natt), heltEndret);
}

TEST(Demobutikk, DefaultReceiptCountsFollowTheWeekday) {
    TStoreBuilder store(kSiste);
    // Zero receipts per day asks for the default counts. Five days back from Wednesday 06.03 begin
    // on Saturday 02.03, and the closed Sunday leaves four days.
    Fyll(store, Valg(5, 0, 1)); // Saturday to Wednesday
    std::map<TDateTime, int> perDag;
    auto ds = store.Query("SELECT DATOTID FROM BONG", {}, "SirkoStoreVaresalg");
    for (; !ds->Eof(); ds->Next())
        ++perDag[ForretningsdagOf(ds->Fields(0).AsDateTime())];
    EXPECT_FALSE(perDag.contains(kSoendag));
    ASSERT_EQ(perDag.size(), 4u);
    for (const auto& [dag, antall] : perDag) {
        EXPECT_GE(antall, 600) << DateTimeToIso(dag);
        EXPECT_LE(antall, 1500) << DateTimeToIso(dag);
    }
    EXPECT_GT(perDag[EncodeDate(2024, 3, 2)], perDag[EncodeDate(2024, 3, 4)]); // Sat > Mon
}

TEST(Kontoplan, DepartmentsPostOnTheirOwnAccountOrTheParameterDefault) {
    struct Case {
        std::map<std::string, std::string> Parametere;
        std::map<int, int> Forventet; // department -> account
    };
    // Department 1 always posts on its own 3010. The deposit departments named by AVDUTPANT and
    // AVDINNPANT move to 3055, or to DEFAULTKREDITKONTONRPANT when it is set. The rest go to
    // DEFAULTKREDITKONTONR when it is set, else 3000.
    const std::vector<Case> cases{
        // No parameters: the catalogue values; department 11 is then no deposit one.
        {{}, {{1, 3010}, {10, 3000}, {11, 3000}}},
        {{{"AVDUTPANT", "11"}, {"AVDINNPANT", "12"}},
         {{1, 3010}, {10, 3000}, {11, 3055}, {12, 3055}}},
        {{{"AVDUTPANT", "11"},
          {"DEFAULTKREDITKONTONR", "3100"},
          {"DEFAULTKREDITKONTONRPANT", "3056"}},
         {{1, 3010}, {10, 3100}, {11, 3056}, {12, 3100}}},
        // An empty value counts as the catalogue value.
        {{{"DEFAULTKREDITKONTONR", ""}, {"AVDINNPANT", " "}}, {{10, 3000}, {12, 3000}}},
    };
    for (const Case& c : cases) {
        // A new store per case, so the parameters of one case never reach the next.
        TStoreBuilder store;
        store.AddAvdeling(1, "Frukt", 3010);
        store.AddAvdeling(10, "Aviser");
        store.AddAvdeling(11, "Pant ut");
        store.AddAvdeling(12, "Pant inn");
        for (const auto& [navn, verdi] : c.Parametere)
            store.SetParameter(navn, verdi, 1);
        for (const auto& [avdeling, konto] : c.Forventet)
            EXPECT_EQ(store
                          .Scalar("SELECT KONTONR FROM AVDELINGSKONTO WHERE AVDELINGSNR = :NR",
                                  std::vector<Variant>{avdeling})
                          .AsInteger(),
                      konto)
                << "department " << avdeling << " with " << c.Parametere.size() << " parameters";
    }
}

TEST(Kontoplan, PaymentMeansWithoutAnAccountPostOnTheBank) {
    TStoreBuilder store;
    // Added by plain SQL without a KONTONR; the store must still answer 1910 for it.
    store.Exec("INSERT INTO BETALINGSMIDDEL (BETALINGSMIDDELNR, NAVN) VALUES (7, 'Kort')");
    store.AddBetalingsmiddel(1, "Kontant", 1900, true);
    EXPECT_EQ(
        store.Scalar("SELECT KONTONR FROM BETALINGSMIDDEL WHERE BETALINGSMIDDELNR = 7").AsInteger(),
        1910);
    // Payment means 1 was added with account 1900 and the flag true, which must read back as "T".
    EXPECT_EQ(
        store.Scalar("SELECT FLGKONTANT FROM BETALINGSMIDDEL WHERE KONTONR = 1900").AsString(),
        "T");
}

TEST(Kontrollsiffer, GlnAndOrganisationNumbers) {
    // Each expected digit is the last digit of the full number in the comment beside it.
    EXPECT_EQ(demo::Gs1Kontrollsiffer(590123412345), 7); // 5901234123457
    EXPECT_EQ(demo::Gs1Kontrollsiffer(400638133393), 1); // 4006381333931
    EXPECT_EQ(demo::OrgnrKontrollsiffer(97476067), 3);   // 974760673
    EXPECT_EQ(demo::OrgnrKontrollsiffer(92312344), -1);  // remainder 1: no number
}

} // namespace
} // namespace sirko

namespace sirko {
namespace {

TEST(ButikkRader, OptionalNumbersStayNumbersAndOptionalTimesStayTimes) {
    testing::TStoreBuilder store;
    const int znr = store.AddDazirazuzsOppgjoer({.Godkjent = EncodeDate(2024, 3, 2) + 0.25});
    store.AddDazirazuzsLinje({.Znr = znr, .MvaProsent = 25.0});
    store.AddDazirazuzsLinje({.Znr = znr, .MvaProsent = 0.0});
    // The builder must store MVAPROSENT as SQLite integers and GODKJENT as date-time text. 0.25 of
    // a day after 02.03 is 06:00.
    EXPECT_EQ(store
                  .Scalar("SELECT GROUP_CONCAT(typeof(MVAPROSENT) || ':' || MVAPROSENT) FROM "
                          "DAZIRAZUZSOPPGJOERLINJE")
                  .AsString(),
              "integer:25,integer:0")
        << "numbers, not date-time texts";
    EXPECT_EQ(store.Scalar("SELECT GODKJENT FROM DAZIRAZUZSOPPGJOER").AsString(),
              "2024-03-02 06:00:00.000");
}

} // namespace
} // namespace sirko
