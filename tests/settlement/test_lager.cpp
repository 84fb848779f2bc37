// The posting settlement store on an embedded store: number allocation and reuse,
// deletion of a whole settlement, lines in whole øre, penny rounding and approval in
// the database, the day's receipts, and the day written all or nothing.
#include "settlement/DazirazuzsOppgjoerLager.h"

#include "core/Exceptions.h"
#include "services/Loggdm.h"
#include "support/StoreBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace sirko {
namespace {

using testing::DT;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::TStoreBuilder;

Currency Kr(const char* tekst) {
    return Currency::Parse(tekst);
}

class Lager : public ::testing::Test {
protected:
    // Each test starts with an empty LOGG. The log writes through the "Sirko" layer, so its
    // messages land in the same store that Logg() reads.
    Lager() {
        store.Exec("DELETE FROM LOGG");
        logg.SetLayer(CreateDataAccessLayer("Sirko"));
    }

    // The table name is pasted into the SQL and only ZNR is bound, so callers pass fixed table
    // names.
    int Antall(const std::string& tabell, int znr) {
        return static_cast<int>(
            store.Scalar("SELECT COUNT(*) FROM " + tabell + " WHERE ZNR = :ZNR", {{znr}})
                .AsInteger());
    }
    int Antall(const std::string& tabell) {
        return static_cast<int>(store.Scalar("SELECT COUNT(*) FROM " + tabell).AsInteger());
    }
    // A new settlement as SkrivDag makes it: inside the day's transaction.
    int Opprett(TDateTime d) {
        // OpprettOppgjoer throws outside a transaction, as the first test shows. The commit makes
        // the number visible to later calls.
        auto transaksjon = store.Layer("Sirko").BeginDatabaseTransaction();
        const int znr = lager.OpprettOppgjoer(d);
        transaksjon->Commit();
        return znr;
    }
    std::vector<std::string> Logg() {
        std::vector<std::string> tekster;
        // Messages come back in the order they were written, by LOGGID.
        auto ds = store.Query("SELECT LOGGMELDING FROM LOGG ORDER BY LOGGID");
        for (ds->First(); !ds->Eof(); ds->Next())
            tekster.push_back(ds->Fields(0).AsString());
        return tekster;
    }
    // "sales point:credit" of each 7771 line, in key order.
    std::vector<std::string> Avrundingslinjer(int znr) {
        std::vector<std::string> linjer;
        auto ds = store.Query("SELECT UTSALGSSTEDNR, KREDITBELOEP FROM DAZIRAZUZSOPPGJOERLINJE "
                              "WHERE ZNR = :ZNR AND KREDITKONTONR = 7771 ORDER BY "
                              "DAZIRAZUZSOPPGJOERLINJEID",
                              {{znr}});
        for (ds->First(); !ds->Eof(); ds->Next())
            linjer.push_back(ds->Fields(0).AsString() + ":" +
                             ds->Fields(1).AsCurrency().ToString(2));
        return linjer;
    }
    // Each line has debit account 1920. An empty sales point is stored as null, and the credit
    // account defaults to 3000.
    void Linje(int znr, std::optional<int> utsalgssted, const char* debet, const char* kredit,
               int kreditKonto = 3000) {
        store.AddDazirazuzsLinje({.Znr = znr,
                                  .UtsalgsstedNr = utsalgssted,
                                  .DebetKontoNr = 1920,
                                  .DebetBeloep = Kr(debet),
                                  .KreditKontoNr = kreditKonto,
                                  .KreditBeloep = Kr(kredit)});
    }

    const TDateTime dag = EncodeDate(2024, 3, 1);
    TStoreBuilder store{EncodeDate(2024, 3, 1)};
    TLogg logg;
    // The default business day: from 03:00 to 03:00 the next day.
    TDazirazuzsOppgjoerLager lager{store.Layer("Sirko"), store.Layer("SirkoStoreVaresalg"), logg,
                                   [] { return TSalgsdoegnregel(3); }};
};

// The highest number counts even when that settlement is deleted. After 1, the deleted 7 makes the
// next new number 8. Day 1 is unapproved, so it keeps 1. Once 8 is approved, that day gets 9
// instead of reusing it.
TEST_F(Lager, NewNumbersFollowTheHighestEvenWhenDeleted) {
    EXPECT_THROW(lager.OpprettOppgjoer(dag), Exception) << "not outside a transaction";
    EXPECT_EQ(Antall("DAZIRAZUZSOPPGJOER"), 0);
    EXPECT_EQ(Opprett(dag), 1);
    store.AddDazirazuzsOppgjoer(
        {.Znr = 7, .OppgjoerForDato = dag - 5, .Slettet = EncodeDate(2024, 2, 27)});
    // Day 1's settlement is unapproved and reused; another day gets 7 + 1.
    EXPECT_EQ(Opprett(dag), 1);
    EXPECT_EQ(Opprett(dag + 1), 8);
    store.Exec("UPDATE DAZIRAZUZSOPPGJOER SET GODKJENT = :G WHERE ZNR = 8", {{DT(dag + 2)}});
    EXPECT_EQ(Opprett(dag + 1), 9);
}

// A settlement marked deleted is neither found (-1) nor reused, so the next number is 2. SLETTET
// is set, and XMLGENERERT stores the exact time passed in.
TEST_F(Lager, ADeletionMarkedSettlementIsNotReusedAndMarksAreStored) {
    store.AddDazirazuzsOppgjoer({.Znr = 1, .OppgjoerForDato = dag});
    lager.MarkerSlettet(1);
    lager.MarkerEksportert(1, dag + 2.5);
    EXPECT_EQ(lager.FinnUgodkjentOppgjoer(dag), -1);
    EXPECT_EQ(Opprett(dag), 2);
    auto hode = store.Query("SELECT SLETTET, XMLGENERERT FROM DAZIRAZUZSOPPGJOER WHERE ZNR = 1");
    EXPECT_FALSE(hode->Fields(0).IsNull());
    EXPECT_DOUBLE_EQ(hode->Fields(1).AsDateTime(), dag + 2.5);
}

// Of the two unapproved settlements for the day, the lower (3) is reused. Only its lines and
// generic fields are removed, and OPPRETTET keeps its old value. First and last sale come from
// receipts in the business day 03:00 to 03:00: 06:00 and midnight count, while 03:00 the next day
// does not.
TEST_F(Lager, ReuseTakesTheLowestUnapprovedAndEmptiesItOnly) {
    store.SetSystemoppsett({.EgenId = 42});
    store.AddDazirazuzsOppgjoer({.Znr = 3, .OppgjoerForDato = dag, .Opprettet = dag - 10});
    store.AddDazirazuzsOppgjoer({.Znr = 5, .OppgjoerForDato = dag});
    for (int znr : {3, 5}) {
        Linje(znr, 1, "1", "1");
        store.AddGenFelt("dazirazuzsoppgjoer", znr, 3101, 1, "1");
    }
    store.AddBong({.DatoTid = dag + 0.25});
    store.AddBong({.DatoTid = dag + 1}); // the night after still belongs to the business day
    store.AddBong({.DatoTid = dag + 1 + 3.0 / 24}); // the next business day's first instant

    EXPECT_EQ(Opprett(dag), 3);
    EXPECT_EQ(Antall("DAZIRAZUZSOPPGJOERLINJE", 3), 0);
    EXPECT_EQ(Antall("DAZIRAZUZSOPPGJOERGENFELT", 3), 0);
    EXPECT_EQ(Antall("DAZIRAZUZSOPPGJOERLINJE", 5), 1);
    EXPECT_EQ(Antall("DAZIRAZUZSOPPGJOERGENFELT", 5), 1);
    auto hode = store.Query("SELECT FOERSTESALG, SISTESALG, OPPRETTET FROM DAZIRAZUZSOPPGJOER "
                            "WHERE ZNR = 3");
    EXPECT_DOUBLE_EQ(hode->Fields(0).AsDateTime(), dag + 0.25);
    EXPECT_DOUBLE_EQ(hode->Fields(1).AsDateTime(), dag + 1);
    EXPECT_DOUBLE_EQ(hode->Fields(2).AsDateTime(), dag - 10);
}

// Without receipts, first and last sale both equal the day. VIRKSOMHETSID comes from EgenId, and
// GODKJENT stays null.
TEST_F(Lager, ANewHeaderOfADayWithoutReceiptsSpansTheDayItself) {
    store.SetSystemoppsett({.EgenId = 42});
    const int znr = Opprett(dag);
    auto hode = store.Query("SELECT OPPGJOERFORDATO, FOERSTESALG, SISTESALG, VIRKSOMHETSID, "
                            "OPPRETTET, GODKJENT FROM DAZIRAZUZSOPPGJOER WHERE ZNR = :ZNR",
                            {{znr}});
    EXPECT_DOUBLE_EQ(hode->Fields(0).AsDateTime(), dag);
    EXPECT_DOUBLE_EQ(hode->Fields(1).AsDateTime(), dag);
    EXPECT_DOUBLE_EQ(hode->Fields(2).AsDateTime(), dag);
    EXPECT_EQ(hode->Fields(3).AsInteger(), 42);
    EXPECT_FALSE(hode->Fields(4).IsNull());
    EXPECT_TRUE(hode->Fields(5).IsNull());
}

TEST_F(Lager, DeletingASettlementRemovesItsLinesAndFieldsWithoutTheCascade) {
    // The store's own cascade is off, as on a database whose schema has none.
    store.Exec("PRAGMA foreign_keys = OFF");
    for (int znr : {1, 2}) {
        store.AddDazirazuzsOppgjoer({.Znr = znr});
        Linje(znr, 1, "1", "1");
        store.AddGenFelt("dazirazuzsoppgjoer", znr, 3100, 1);
    }
    // SlettOppgjoer has to remove settlement 1's lines and generic fields itself, and must leave
    // settlement 2's untouched.
    lager.SlettOppgjoer(1);
    EXPECT_EQ(Antall("DAZIRAZUZSOPPGJOER", 1), 0);
    EXPECT_EQ(Antall("DAZIRAZUZSOPPGJOERLINJE", 1), 0);
    EXPECT_EQ(Antall("DAZIRAZUZSOPPGJOERGENFELT", 1), 0);
    EXPECT_EQ(Antall("DAZIRAZUZSOPPGJOERLINJE", 2), 1);
    EXPECT_EQ(Antall("DAZIRAZUZSOPPGJOERGENFELT", 2), 1);
}

// Rounding half away from zero gives 12.345 → 12.35, -12.345 → -12.35 and 12.3449 → 12.34.
TEST_F(Lager, LinesAreStoredInWholeOereRoundedHalfAwayFromZero) {
    store.AddDazirazuzsOppgjoer({.Znr = 1});
    TClientDataSet data;
    for (const char* navn : {"DATO"})
        data.AddFieldDef(navn, TFieldType::ftDateTime);
    for (const char* navn : {"UTSALGSSTEDNR", "AVDELINGSNR", "DEBETKONTONR", "KREDITKONTONR"})
        data.AddFieldDef(navn, TFieldType::ftInteger);
    for (const char* navn : {"DEBETBELOEP", "KREDITBELOEP"})
        data.AddFieldDef(navn, TFieldType::ftCurrency);
    data.AddFieldDef("MVAPROSENT", TFieldType::ftFloat);
    for (const char* navn : {"FRITEKST1", "FRITEKST2", "FRITEKST3"})
        data.AddFieldDef(navn, TFieldType::ftString, 50);
    data.CreateDataSet();
    // DATO, UTSALGSSTEDNR, AVDELINGSNR, DEBETKONTONR, KREDITKONTONR, DEBETBELOEP,
    // KREDITBELOEP, MVAPROSENT, FRITEKST1-3
    data.AppendRecord(
        {DT(dag), 1, 10, 1920, 3000, Kr("12.345"), Kr("-12.345"), 25.0, "a", "b", "c"});
    data.AppendRecord({DT(dag), Variant(), Variant(), Variant(), 3000, Variant(), Kr("12.3449"),
                       Variant(), Variant(), Variant(), Variant()});
    data.AppendRecord(
        {DT(dag), 1, 10, 1920, 3000, Variant(), Variant(), 25.0, "uten beløp", "", ""});

    // The third row has neither amount, so it is dropped, leaving two lines.
    const auto linjer = LesPosteringslinjer(data);
    ASSERT_EQ(linjer.size(), 2u);
    EXPECT_TRUE(lager.LagreLinjer(1, linjer));
    // LagreLinjer reports false when there is nothing to store.
    EXPECT_FALSE(lager.LagreLinjer(1, {}));

    auto ds = store.Query("SELECT DEBETBELOEP, KREDITBELOEP, UTSALGSSTEDNR, DEBETKONTONR, "
                          "MVAPROSENT, FRITEKST1 FROM DAZIRAZUZSOPPGJOERLINJE ORDER BY "
                          "DAZIRAZUZSOPPGJOERLINJEID");
    ASSERT_EQ(ds->RecordCount(), 2);
    EXPECT_EQ(ds->Fields(0).AsCurrency(), Kr("12.35"));
    EXPECT_EQ(ds->Fields(1).AsCurrency(), Kr("-12.35"));
    EXPECT_EQ(ds->Fields(5).AsString(), "a");
    ds->Next();
    EXPECT_EQ(ds->Fields(0).AsCurrency(), Kr("0"));
    EXPECT_EQ(ds->Fields(1).AsCurrency(), Kr("12.34"));
    EXPECT_TRUE(ds->Fields(2).IsNull());
    // An empty debit account is stored as 0, while an empty sales point, VAT and text stay null.
    EXPECT_EQ(ds->Fields(3).AsInteger(), 0);
    EXPECT_TRUE(ds->Fields(4).IsNull());
    EXPECT_TRUE(ds->Fields(5).IsNull());
}

// Sales point 1 has credit 499.47 + 0.50 + 0.10 - 0.10 = 499.97 against debit 500.00. Sales point
// 0 has 10.00 - 9.98 = 0.02, and sales point 2 has 100.00 - 99.97 = 0.03, so its line goes from
// -0.03 to 0. Sales point 3 is 2.00 over the tolerance.
TEST_F(Lager, PennyRoundingChangesOneLinePerSalesPointByItsKey) {
    store.AddDazirazuzsOppgjoer({.Znr = 1});
    // Sales point 1: 0.03 short, two rounding lines; only the first takes the difference.
    Linje(1, 1, "500.00", "499.47");
    Linje(1, 1, "0", "0.50", 7771);
    Linje(1, 1, "0", "0.10", 7771);
    Linje(1, 1, "0", "-0.10", 7771);
    // Sales point 0 written as empty: 0.02 short, no rounding line yet.
    Linje(1, std::nullopt, "10.00", "9.98");
    // Sales point 2: a rounding line that cancels the difference is set to 0.
    Linje(1, 2, "100.00", "100.00");
    Linje(1, 2, "0", "-0.03", 7771);
    // Sales point 3: beyond the tolerance, left as it is.
    Linje(1, 3, "100.00", "98.00");

    // Sales points are handled in ascending order (0, 1, 2, 3), as the log order shows.
    lager.SjekkOreavrunding(1, dag, Kr("1"));

    // The line created for sales point 0 comes last because it gets the highest ID. It is dated
    // the day and has no debit account.
    EXPECT_THAT(Avrundingslinjer(1),
                ElementsAre("1:0.53", "1:0.10", "1:-0.10", "2:0.00", "0:0.02"));
    auto ny = store.Query("SELECT DATO, DEBETKONTONR FROM DAZIRAZUZSOPPGJOERLINJE WHERE "
                          "KREDITKONTONR = 7771 AND UTSALGSSTEDNR = 0");
    EXPECT_DOUBLE_EQ(ny->Fields(0).AsDateTime(), dag);
    EXPECT_TRUE(ny->Fields(1).IsNull());
    EXPECT_THAT(
        Logg(),
        ElementsAre("Zuridirad.exe: SjekkOreavrunding",
                    "Zuridirad.exe: SjekkOreavrunding, differanse 0,02 på utsalgsstednr 0",
                    "Zuridirad.exe: SjekkOreavrunding, oppretter rad",
                    "Zuridirad.exe: SjekkOreavrunding, differanse 0,03 på utsalgsstednr 1",
                    "Zuridirad.exe: SjekkOreavrunding, oppdaterer rad, tidligere verdi 0,5",
                    "Zuridirad.exe: SjekkOreavrunding, differanse 0,03 på utsalgsstednr 2",
                    "Zuridirad.exe: SjekkOreavrunding, oppdaterer rad, tidligere verdi -0,03",
                    "Zuridirad.exe: SjekkOreavrunding, for stor differanse 2 på "
                    "utsalgsstednr 3"));
}

// Each sales point is 0.03 off, but the settlement totals are 20.00 on both sides. That
// whole-settlement check stops the run before any line is touched.
TEST_F(Lager, PennyRoundingLeavesABalancedSettlementAlone) {
    store.AddDazirazuzsOppgjoer({.Znr = 1});
    Linje(1, 1, "10.00", "9.97");
    Linje(1, 2, "10.00", "10.03");
    lager.SjekkOreavrunding(1, dag, Kr("1"));
    EXPECT_TRUE(Avrundingslinjer(1).empty());
    EXPECT_THAT(Logg(), ElementsAre("Zuridirad.exe: SjekkOreavrunding",
                                    "Zuridirad.exe: SjekkOreavrunding, ingen differanse"));
}

// Settlement 1 differs by 0.004 and is approved, and its figures are asked for with its own date.
// Settlement 2 is an øre off, so it fails with and without verification and adds the same message
// twice. Settlement 3 has no lines and fails even when forced. The messages accumulate in one
// vector across the calls.
TEST_F(Lager, ApprovalMarksBalancedSettlementsAndGivesReasonsOtherwise) {
    store.AddDazirazuzsOppgjoer({.Znr = 1, .OppgjoerForDato = dag});
    Linje(1, 1, "100.004", "100.00");
    store.AddDazirazuzsOppgjoer({.Znr = 2});
    Linje(2, 1, "100.01", "100.00");
    std::vector<std::string> meldinger;
    TDateTime spurtDag = 0;
    const auto tall = [&](TDateTime d) {
        spurtDag = d;
        return true;
    };

    EXPECT_TRUE(lager.GodkjennDazirazuzsOppgjoer(1, false, true, tall, meldinger));
    EXPECT_DOUBLE_EQ(spurtDag, dag);
    EXPECT_FALSE(lager.GodkjennDazirazuzsOppgjoer(2, false, false, tall, meldinger));
    EXPECT_FALSE(lager.GodkjennDazirazuzsOppgjoer(
        2, false, true, [](TDateTime) { return false; }, meldinger));
    store.AddDazirazuzsOppgjoer({.Znr = 3});
    EXPECT_FALSE(lager.GodkjennDazirazuzsOppgjoer(3, true, false, tall, meldinger));

    EXPECT_FALSE(store.Scalar("SELECT GODKJENT FROM DAZIRAZUZSOPPGJOER WHERE ZNR = 1").IsNull());
    EXPECT_TRUE(store.Scalar("SELECT GODKJENT FROM DAZIRAZUZSOPPGJOER WHERE ZNR = 2").IsNull());
    EXPECT_THAT(meldinger,
                ElementsAre("Beløp for kredit og debet går ikke i balanse i konteringsoppgjør "
                            "znr 2.",
                            "Beløp for kredit og debet går ikke i balanse i konteringsoppgjør "
                            "znr 2.",
                            "Fant ikke ZNR 3, konteringsoppgjøret kunne ikke godkjennes"));
    // Forcing approves settlement 2 despite its imbalance.
    EXPECT_TRUE(lager.GodkjennDazirazuzsOppgjoer(2, true, true, tall, meldinger));
}

// An empty dataset fails. A single row fails while it carries nothing, even with a sales point and
// a zero debit amount, and passes once debit is 10. With two rows the check passes even though the
// second is empty. Each failure writes one log message.
TEST_F(Lager, PostingDataCheckRefusesDataThatCarriesNothing) {
    TClientDataSet data;
    for (const char* navn :
         {"ZNR", "UTSALGSSTEDNR", "AVDELINGSNR", "DEBETKONTONR", "KREDITKONTONR"})
        data.AddFieldDef(navn, TFieldType::ftInteger);
    for (const char* navn : {"DEBETBELOEP", "KREDITBELOEP"})
        data.AddFieldDef(navn, TFieldType::ftCurrency);
    data.CreateDataSet();
    EXPECT_FALSE(SjekkData(data, logg));
    data.AppendRecord({Variant(), Variant(), Variant(), 0, Variant(), Variant(), Variant()});
    EXPECT_FALSE(SjekkData(data, logg));
    data.Edit();
    data.FieldByName("UTSALGSSTEDNR").SetAsInteger(1);
    data.FieldByName("DEBETBELOEP").SetAsCurrency(Kr("0"));
    data.Post();
    EXPECT_FALSE(SjekkData(data, logg));
    data.Edit();
    data.FieldByName("DEBETBELOEP").SetAsCurrency(Kr("10"));
    data.Post();
    EXPECT_TRUE(SjekkData(data, logg));
    data.AppendRecord({Variant(), Variant(), Variant(), 0, 0, Variant(), Variant()});
    EXPECT_TRUE(SjekkData(data, logg));
    EXPECT_THAT(Logg(), ElementsAre("Zuridirad.exe: SjekkData, ingen data",
                                    "Zuridirad.exe: Sjekkdata, bare én rad uten data",
                                    "Zuridirad.exe: Sjekkdata, bare én rad uten data"));
}

// The registers and sales points of a day are those of the receipts its lines are
// posted from: its business day, and a receipt at the next day's first instant is the
// next day's only.
TEST_F(Lager, TheDaysRegistersAndSalesPointsAreThoseOfItsBusinessDay) {
    // 03:00 on the day and 02:30 the next night both belong to the day. 03:00 the next day and
    // 02:30 on the day itself belong to other days. Sales point 4 counts although the master data
    // lacks it, and the results are sorted because their order is not fixed.
    store.AddUtsalgssted(1, "Kiosk", "7080000000011");
    store.AddBong({.DatoTid = dag + 3.0 / 24, .KasseNr = 2, .UtsalgsstedNr = 1});
    store.AddBong({.DatoTid = dag + 1 + 2.5 / 24, .KasseNr = 3, .UtsalgsstedNr = 4});
    store.AddBong({.DatoTid = dag + 1 + 3.0 / 24, .KasseNr = 9, .UtsalgsstedNr = 9});
    store.AddBong({.DatoTid = dag + 2.5 / 24, .KasseNr = 8, .UtsalgsstedNr = 8});
    auto kasser = lager.KasserMedSalg(dag);
    std::sort(kasser.begin(), kasser.end());
    EXPECT_THAT(kasser, ElementsAre(2, 3));
    auto steder = lager.UtsalgsstederMedSalg(dag);
    std::sort(steder.begin(), steder.end());
    EXPECT_THAT(steder, ElementsAre(1, 4));
}

// Only the sales points the master data knows have a GLN to give; a receipt on sales
// point 0 (the column's default) or on a number UTSALGSSTED lacks gets none.
TEST_F(Lager, OnlyKnownSalesPointsAnswerWithTheirGln) {
    store.AddUtsalgssted(1, "Kiosk", "7080000000011");
    store.AddUtsalgssted(2, "Kafé");
    // Sales points 0 and 7 are left out. Sales point 2 is known but has no GLN, so it answers with
    // an empty string.
    EXPECT_EQ(lager.KjenteUtsalgssteder({0, 1, 2, 7}),
              (std::map<int, std::string>{{1, "7080000000011"}, {2, ""}}));
}

// The day's writing as a whole.
class Dag : public Lager {
protected:
    // The day gets one line per debit/credit pair, at sales point 1. LagreGenFelt adds one generic
    // field and reports true, and the figures are always approved.
    TDagsoppgjoer Oppgjoer(std::vector<std::pair<const char*, const char*>> beloep) {
        TDagsoppgjoer d;
        d.Dag = dag;
        for (auto [debet, kredit] : beloep)
            d.Linjer.push_back({.Dato = dag,
                                .UtsalgsstedNr = 1,
                                .DebetKontoNr = 1920,
                                .DebetBeloep = Kr(debet),
                                .KreditKontoNr = 3000,
                                .KreditBeloep = Kr(kredit)});
        d.LagreGenFelt = [this](int znr) {
            store.AddGenFelt("dazirazuzsoppgjoer", znr, 3101, 1, "1");
            return true;
        };
        d.TallErGodkjent = [](TDateTime) { return true; };
        return d;
    }
};

TEST_F(Dag, IsWrittenRoundedAndApproved) {
    // 100.00 against 60.00 + 39.98 = 99.98 leaves 0.02. A rounding line of 0.02 is added, giving
    // three lines, and the day balances and is approved.
    const TDagsresultat r = lager.SkrivDag(Oppgjoer({{"100.00", "60.00"}, {"0", "39.98"}}));
    EXPECT_EQ(r.Znr, 1);
    EXPECT_TRUE(r.Godkjent);
    EXPECT_TRUE(r.Meldinger.empty());
    EXPECT_EQ(Antall("DAZIRAZUZSOPPGJOERLINJE", 1), 3);
    EXPECT_EQ(Antall("DAZIRAZUZSOPPGJOERGENFELT", 1), 1);
    EXPECT_THAT(Avrundingslinjer(1), ElementsAre("1:0.02"));

    // A rerun of the approved day builds a new settlement; the unapproved one is reused.
    auto ubalansert = Oppgjoer({{"100.00", "90.00"}});
    // The day is already approved, so a new number 2 is made. 100.00 against 90.00 is beyond the
    // tolerance, so it stays unapproved.
    const TDagsresultat r2 = lager.SkrivDag(ubalansert);
    EXPECT_EQ(r2.Znr, 2);
    EXPECT_FALSE(r2.Godkjent);
    EXPECT_THAT(r2.Meldinger, ElementsAre(HasSubstr("znr 2.")));
    EXPECT_EQ(lager.SkrivDag(ubalansert).Znr, 2);
    // The rerun reuses 2 and replaces its content, so there is still one line and one generic
    // field.
    EXPECT_EQ(Antall("DAZIRAZUZSOPPGJOERLINJE", 2), 1);
    EXPECT_EQ(Antall("DAZIRAZUZSOPPGJOERGENFELT", 2), 1);
}

TEST_F(Dag, WithoutLinesKeepsASettlementOnlyWhenTheDayHadSales) {
    auto tom = Oppgjoer({});
    tom.LagreGenFelt = [](int) { return false; };
    // Without lines and without generic fields, no settlement is kept and the result is -1.
    EXPECT_EQ(lager.SkrivDag(tom).Znr, -1);
    EXPECT_EQ(Antall("DAZIRAZUZSOPPGJOER"), 0);

    // Generic fields only: kept, but approval finds no lines.
    const TDagsresultat r = lager.SkrivDag(Oppgjoer({}));
    EXPECT_EQ(r.Znr, 1);
    EXPECT_FALSE(r.Godkjent);
    EXPECT_EQ(Antall("DAZIRAZUZSOPPGJOERGENFELT", 1), 1);
}

TEST_F(Dag, ThatFailsLeavesNothingAndARerunConverges) {
    // The day first balances through a rounding line of 0.01, so the rerun below stores two lines.
    auto oppgjoer = Oppgjoer({{"100.00", "99.99"}});
    // Fails after header, generic fields, lines and rounding are written.
    oppgjoer.TallErGodkjent = [](TDateTime) -> bool { throw EDatabaseError("tapt forbindelse"); };
    // The wrapped message gives the date as dd.mm.yyyy, then "\r\n", then the original error text.
    EXPECT_THROW(
        try { lager.SkrivDag(oppgjoer); } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Klarte ikke å opprette konteringsoppgjør for 01.03.2024.\r\n"
                                   "Feilmelding: tapt forbindelse");
            throw;
        },
        Exception);
    EXPECT_EQ(Antall("DAZIRAZUZSOPPGJOER"), 0);
    EXPECT_EQ(Antall("DAZIRAZUZSOPPGJOERLINJE"), 0);
    EXPECT_EQ(Antall("DAZIRAZUZSOPPGJOERGENFELT"), 0);
    // What the failed day logged is the store's record of it and survives the rollback.
    EXPECT_THAT(Logg(), ::testing::Contains(HasSubstr("SjekkOreavrunding, differanse")));

    // The rollback freed number 1, so the rerun gets it again.
    const TDagsresultat r = lager.SkrivDag(Oppgjoer({{"100.00", "99.99"}}));
    EXPECT_EQ(r.Znr, 1);
    EXPECT_TRUE(r.Godkjent);
    EXPECT_EQ(Antall("DAZIRAZUZSOPPGJOERLINJE", 1), 2);
}

// Another process on the same store file can neither write nor see the day until it is
// committed: the number is allocated under the day's write lock.
TEST_F(Dag, HoldsTheStoresWriteLockWhileTheDayIsWritten) {
    // The existing highest number is 4, so the day's settlement gets 5.
    store.AddDazirazuzsOppgjoer({.Znr = 4, .OppgjoerForDato = dag - 1});
    sqlite3* annen = nullptr;
    ASSERT_EQ(sqlite3_open(store.DataFile("Sirko").c_str(), &annen), SQLITE_OK);
    auto oppgjoer = Oppgjoer({{"1.00", "1.00"}});
    int annenSkriv = SQLITE_OK;
    std::string annenMaks;
    // This runs inside SkrivDag, after the number is allocated. A second connection cannot start a
    // write (SQLITE_BUSY), and its read still sees 4 because 5 is not committed.
    oppgjoer.LagreGenFelt = [&](int) {
        annenSkriv = sqlite3_exec(annen, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_exec(
            annen, "SELECT MAX(ZNR) FROM DAZIRAZUZSOPPGJOER",
            [](void* ut, int, char** verdier, char**) {
                *static_cast<std::string*>(ut) = verdier[0];
                return 0;
            },
            &annenMaks, nullptr);
        return true;
    };
    EXPECT_EQ(lager.SkrivDag(oppgjoer).Znr, 5);
    EXPECT_EQ(annenSkriv, SQLITE_BUSY);
    EXPECT_EQ(annenMaks, "4");
    sqlite3_close(annen);
}

} // namespace
} // namespace sirko
