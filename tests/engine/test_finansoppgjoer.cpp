// The figures module on an embedded store: SQL sections merged by their link column,
// parameters of a one-day run, the day list with "Sum perioden", name look-ups with
// the bank account and sales point rules, a later NULL against an earlier value, sales
// point loops over 0 to 100 and the receipts' sales points, thresholds over every
// day of a loop section, and the errors that end a run.
#include "engine/FinansOppgjoerdm.h"

#include "EngineTestSupport.h"

#include "core/FormatSettings.h"
#include "services/ParametereDM.h"

#include <gtest/gtest.h>

namespace sirko {
namespace {

using testing::TStoreBuilder;

// Midnight of the day most runs cover; receipts are placed at fractions of a day after it, e.g. 10
// / 24.0 is ten o'clock.
const TDateTime kDag = EncodeDate(2024, 3, 1);

// Each test fills its own store and calls Kjoer; because definitions are reread on every call,
// reports, columns and statements added between two runs in one test are seen by the second run.
class FinansOppgjoerTest : public ::testing::Test {
protected:
    // The parameters get their data access layer once, before any run, and every module built by
    // Kjoer points at this same object.
    FinansOppgjoerTest() { parametere.SetLayer(CreateDataAccessLayer("Sirko")); }

    // Runs the named report for the period; the module stays for inspection.
    TdmFinansoppgjoer& Kjoer(const std::string& navn, TDateTime fra, TDateTime til) {
        // Reread here so that anything added to the store since the last call takes part; kept as
        // a member because ReportWithoutSectionsLeavesNoDataset looks up a second report in it.
        definisjoner = testing::LastDefinisjoner(store);
        // Assigning a new module destroys the previous one, so a reference returned by an earlier
        // Kjoer must not be used after the next call.
        modul = std::make_unique<TdmFinansoppgjoer>(
            TMiljoe{.LagKlasse = DataAccessLayerClass, .Parametere = &parametere});
        // The statements must be known before HentRapportData, which finds them by their number
        // and stops with an error when a number is not among them.
        modul->SettSQLDefinisjoner(definisjoner.Sql);
        // kriterier is a member so a test can set other criteria, such as UtsalgsstedNr, before
        // the run and read them afterwards.
        kriterier.FraDato = fra;
        kriterier.TilDato = til;
        modul->HentRapportData(kriterier, definisjoner.Finn(navn));
        return *modul;
    }

    // Declares one column of a layout; the layout number is the one written after the colon in a
    // report's section header, e.g. 1000 for "[Post:1000]".
    void Kolonne(int oppsett, int defNr, const std::string& felt, const std::string& type) {
        store.AddKolonne(
            {.OppsettNr = oppsett, .DefNr = defNr, .FeltNavn = felt, .DataType = type});
    }

    // Returns the message of the exception that ended the run, or "(no error)" so that a run that
    // succeeds fails the comparison with a readable value.
    std::string Feil(const std::string& navn, TDateTime fra, TDateTime til) {
        try {
            Kjoer(navn, fra, til);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "(no error)";
    }

    // The embedded store every run reads from.
    TStoreBuilder store;
    TZRBParams parametere;
    testing::TLastedeDefinisjoner definisjoner;
    // Empty until the first Kjoer, then the module of the most recent run.
    std::unique_ptr<TdmFinansoppgjoer> modul;
    TDynRapCriteria kriterier;
};

// Statement 1000 makes till 1's row from two payments, 100.10 + 0.20 = 100.30, over 2 rows;
// statement 1001 adds TEKST to it and creates row 3; statement 1002 touches only row 3.
TEST_F(FinansOppgjoerTest, MergesStatementsByLinkColumnInOneDayRun) {
    // Receipts of the day (the last one a second before midnight) and one of the next day.
    store.AddBong({.DatoTid = kDag + 10 / 24.0,
                   .KasseNr = 1,
                   .Betalinger = {{.Beloep = Currency::Parse("100.10")}}});
    // One second before midnight still falls inside the day, so the run's upper bound reaches the
    // next midnight and the comparison with it is exclusive.
    store.AddBong({.DatoTid = kDag + 86399 / 86400.0,
                   .KasseNr = 1,
                   .Betalinger = {{.Beloep = Currency::Parse("0.20")}}});
    // Exactly the next midnight is outside a one-day run, so till 2 never gets a row.
    store.AddBong(
        {.DatoTid = kDag + 1, .KasseNr = 2, .Betalinger = {{.Beloep = Currency::Parse("7")}}});
    store.SetSystemoppsett();
    // The section runs the three statements in the order given, and each later statement merges
    // into the rows the earlier ones made.
    store.AddRapport(
        {.RapportNavn = "Flett", .DataFetch = "[Post:1000]SQL(1000),SQL(1001),SQL(1002)"});
    Kolonne(1000, 1, "LINK", "INTEGER");
    Kolonne(1000, 2, "KREDITBELOEP", "CURRENCY");
    Kolonne(1000, 3, "ANTALLRADER", "INTEGER");
    Kolonne(1000, 4, "TEKST", "STRING");
    store.AddSQL({.SqlNr = 1000,
                  .DatabaseNavn = "SirkoStoreVaresalg",
                  .SqlTekst = "SELECT B.KASSENR AS LINK, SUM(BB.BELOEP) AS KREDITBELOEP, "
                              "COUNT(*) AS ANTALLRADER FROM BONG B JOIN BONGBETMID BB ON "
                              "BB.BONGID = B.BONGID WHERE B.DATOTID >= :fradato AND "
                              "B.DATOTID < :tildato GROUP BY B.KASSENR",
                  .LinkFelt = "LINK"});
    // Row 1 receives NULL for KREDITBELOEP and ANTALLRADER, and 100.30 and 2 must stand; row 3 is
    // new and gets ANTALLRADER 0.
    store.AddSQL({.SqlNr = 1001,
                  .SqlTekst = "SELECT 1 AS LINK, NULL AS KREDITBELOEP, 'x' AS TEKST, NULL AS "
                              "ANTALLRADER UNION ALL SELECT 3, 5, 'y', 0",
                  .LinkFelt = "LINK"});
    // A NULL arriving after row 3's 0 is what turns that empty value into NULL.
    store.AddSQL(
        {.SqlNr = 1002, .SqlTekst = "SELECT 3 AS LINK, NULL AS ANTALLRADER", .LinkFelt = "LINK"});

    // From and to are the same day, so this is a one-day run.
    auto& m = Kjoer("Flett", kDag, kDag);
    TClientDataSet& d = *m.cdsData();
    // Only links 1 and 3 exist, because till 2's receipt lies outside the day.
    ASSERT_EQ(d.RecordCount(), 2);
    d.First();
    EXPECT_EQ(d.FieldByName("LINK").AsInteger(), 1);
    EXPECT_EQ(d.FieldByName("KREDITBELOEP").AsCurrency(), Currency::Parse("100.30"));
    EXPECT_EQ(d.FieldByName("ANTALLRADER").AsInteger(), 2) << "a NULL must not erase a value";
    EXPECT_EQ(d.FieldByName("TEKST").AsString(), "x");
    EXPECT_EQ(d.FieldByName("DATO").AsDateTime(), kDag) << "no DATO column: the run's day";
    d.Next();
    EXPECT_EQ(d.FieldByName("LINK").AsInteger(), 3);
    EXPECT_TRUE(d.FieldByName("ANTALLRADER").IsNull()) << "a later NULL turns a 0 into NULL";
    EXPECT_TRUE(m.HarData());

    // The day list holds the run's days and then a summary row dated 31.12.2059, so a one-day run
    // gives 2 rows.
    TClientDataSet& dager = *m.DagListe();
    ASSERT_EQ(dager.RecordCount(), 2);
    dager.First();
    EXPECT_EQ(dager.FieldByName("DATO").AsDateTime(), kDag);
    dager.Next();
    EXPECT_EQ(dager.FieldByName("DATO").AsDateTime(), EncodeDate(2059, 12, 31));
    EXPECT_EQ(dager.FieldByName("UKEDAGNAVN").AsString(), "Sum perioden");
    // For one day the header shows just that date.
    EXPECT_EQ(m.RapportHeaderInfo().FieldByName("PERIODEDATO").AsString(), "01.03.2024");
    EXPECT_EQ(m.RapportHeaderInfo().FieldByName("JURIDISKNAVN").AsString(), "Testbutikken AS");
}

// A link value is compared as the result's link column holds it: text "5" and integer
// 5 are one row, whether they come from two statements or two rows of one.
TEST_F(FinansOppgjoerTest, MergesLinkValuesOfDifferentTypesInTheLinkColumnsType) {
    // Both rows carry the text link '5', so the second row's ANTALL 2 overwrites the first row's 1
    // within one merged row.
    store.AddSQL({.SqlNr = 2000,
                  .SqlTekst = "SELECT '5' AS LINK, 1 AS ANTALL UNION ALL SELECT '5', 2",
                  .LinkFelt = "LINK"});
    // Integer 5 meets the text '5' of the statement before; once both are held in the layout's
    // LINK type they are the same link.
    store.AddSQL({.SqlNr = 2001, .SqlTekst = "SELECT 5 AS LINK, 'x' AS TEKST", .LinkFelt = "LINK"});
    int oppsett = 2000;
    // The same two statements run under layout 2001 with an INTEGER link and under 2002 with a
    // STRING link.
    for (const char* linkType : {"INTEGER", "STRING"}) {
        SCOPED_TRACE(linkType);
        const std::string navn = std::string("Flett") + linkType;
        store.AddRapport({.RapportNavn = navn,
                          .DataFetch = "[F:" + std::to_string(++oppsett) + "]SQL(2000),SQL(2001)"});
        Kolonne(oppsett, 1, "LINK", linkType);
        Kolonne(oppsett, 2, "ANTALL", "INTEGER");
        Kolonne(oppsett, 3, "TEKST", "STRING");

        // In either case there is one row, and its link reads back as "5".
        TClientDataSet& d = *Kjoer(navn, kDag, kDag).cdsData();
        ASSERT_EQ(d.RecordCount(), 1);
        d.First();
        EXPECT_EQ(d.FieldByName("LINK").AsString(), "5");
        EXPECT_EQ(d.FieldByName("ANTALL").AsInteger(), 2) << "the statement's second row";
        EXPECT_EQ(d.FieldByName("TEKST").AsString(), "x") << "the second statement";
    }
}

TEST_F(FinansOppgjoerTest, PeriodRunKeepsNullDatesAndListsEveryDayInOrder) {
    store.AddRapport({.RapportNavn = "Periode", .Periode = 4, .DataFetch = "[P:1]SQL(1)"});
    Kolonne(1, 1, "N", "INTEGER");
    // DATO is present but NULL, and it must stay NULL: the run's day is filled in only where the
    // result has no DATO column at all.
    store.AddSQL({.SqlNr = 1, .SqlTekst = "SELECT 1 AS N, NULL AS DATO"});
    // kDag to kDag + 2 inclusive, three days.
    auto& m = Kjoer("Periode", kDag, kDag + 2);
    m.cdsData()->First();
    EXPECT_TRUE(m.cdsData()->FieldByName("DATO").IsNull());
    std::vector<std::string> dager;
    for (m.DagListe()->First(); !m.DagListe()->Eof(); m.DagListe()->Next())
        dager.push_back(DateToStr(m.DagListe()->FieldByName("DATO").AsDateTime()));
    // Every day from fra through til in order, followed by the summary date.
    EXPECT_EQ(dager,
              (std::vector<std::string>{"01.03.2024", "02.03.2024", "03.03.2024", "31.12.2059"}));
    EXPECT_EQ(m.RapportHeaderInfo().FieldByName("PERIODEDATO").AsString(),
              "01.03.2024 - 03.03.2024");
}

// The number columns come from the statement, and each name column is filled from the number it
// belongs to.
TEST_F(FinansOppgjoerTest, NameLookupsAndTheBankAccountRule) {
    store.AddKonto(1910, "Bank");
    store.AddKonto(3000, "Salg");
    store.AddUtsalgssted(0, "Hovedbutikk");
    // Cashier number 5 in the statement resolves to this employee, whose first and last names are
    // joined by a space.
    store.AddAnsatt(1, 5, "Kari", "Nordmann");
    store.AddRapport({.RapportNavn = "Navn", .DataFetch = "[N:1]SQL(1)"});
    int nr = 1;
    for (auto [felt, type] :
         std::vector<std::pair<std::string, std::string>>{{"KREDITKONTONR", "INTEGER"},
                                                          {"KREDITKONTONAVN", "STRING"},
                                                          {"DEBETKONTONR", "INTEGER"},
                                                          {"DEBETKONTONAVN", "STRING"},
                                                          {"UTSALGSSTEDNR", "INTEGER"},
                                                          {"UTSALGSSTEDNAVN", "STRING"},
                                                          {"UTSALGSSTEDNR2", "INTEGER"},
                                                          {"KASSERERNR", "STRING"},
                                                          {"KASSERERNAVN", "STRING"}})
        Kolonne(1, nr++, felt, type);
    // Row one holds credit 1910, debit 3000, sales point 0 and cashier '5'; row two holds 1910 on
    // both sides, sales point 11 and cashier '99', who is not in the store.
    store.AddSQL({.SqlNr = 1,
                  .SqlTekst =
                      "SELECT 1910 AS KREDITKONTONR, 3000 AS DEBETKONTONR, 0 AS "
                      "UTSALGSSTEDNR, '5' AS KASSERERNR UNION ALL SELECT 1910, 1910, 11, '99'"});

    // Joins every field from index 2 onward, each followed by "|", so fields 0 and 1 are left out
    // of the comparison.
    auto rader = [&] {
        std::vector<std::string> ut;
        TClientDataSet& d = *modul->cdsData();
        for (d.First(); !d.Eof(); d.Next()) {
            std::string rad;
            for (int i = 2; i < d.FieldCount(); ++i)
                rad += d.Fields(i).AsString() + "|";
            ut.push_back(rad);
        }
        return ut;
    };
    // With bank account 1920 set, 1910 shows as 1920 wherever it appears and keeps the name Bank,
    // while 3000 stays as it is; cashier 99 is unknown, so his name stays empty.
    store.SetSystemoppsett({.BankKontoNr = 1920});
    Kjoer("Navn", kDag, kDag);
    EXPECT_EQ(rader(),
              (std::vector<std::string>{"1920|Bank|3000|Salg|0|Hovedbutikk|11|5|Kari Nordmann|",
                                        "1920|Bank|1920|Bank|11|Hovedbutikk|11|99||"}));

    // A bank account number of 0 leaves 1910 as it is.
    store.SetSystemoppsett({.BankKontoNr = 0});
    Kjoer("Navn", kDag, kDag);
    EXPECT_EQ(rader()[1], "1910|Bank|1910|Bank|11|Hovedbutikk|11|99||");
}

// A later statement's NULL on a row an earlier one filled: a value stands, an empty one
// (0, "", day 0) becomes NULL, and NULL stays NULL; in each column type.
TEST_F(FinansOppgjoerTest, LaterNullKeepsAValueAndTurnsAnEmptyOneIntoNull) {
    struct TTilfelle {
        const char* Type;
        const char* Verdi; // the first statement's value, as SQL
        // Whether V is NULL after the second statement's NULL has been merged in.
        bool BlirNull;
    };
    // BOOLEAN 0 counts as a value and stands; the last case starts from NULL and stays NULL.
    const std::vector<TTilfelle> tilfeller = {
        {"INTEGER", "7", false},
        {"INTEGER", "0", true},
        {"FLOAT", "0.5", false},
        {"FLOAT", "0", true},
        {"CURRENCY", "0.01", false},
        {"CURRENCY", "0", true},
        {"STRING", "'x'", false},
        {"STRING", "''", true},
        {"DATETIME", "'2024-03-01 10:00:00'", false},
        {"DATETIME", "'1899-12-30 00:00:00'", true},
        {"BOOLEAN", "0", false},
        {"INTEGER", "NULL", true},
    };
    int nr = 0;
    for (const auto& t : tilfeller) {
        SCOPED_TRACE(std::string(t.Type) + " " + t.Verdi);
        ++nr;
        // Each case has its own report, layout and statement numbers so the cases cannot collide;
        // e.g. nr 1 uses layout 101 with SQL 2 and 3.
        const std::string navn = "Null" + std::to_string(nr);
        store.AddRapport({.RapportNavn = navn,
                          .DataFetch = "[N:" + std::to_string(100 + nr) + "]SQL(" +
                                       std::to_string(2 * nr) + "),SQL(" +
                                       std::to_string(2 * nr + 1) + ")"});
        Kolonne(100 + nr, 1, "LINK", "INTEGER");
        Kolonne(100 + nr, 2, "V", t.Type);
        store.AddSQL({.SqlNr = 2 * nr,
                      .SqlTekst = std::string("SELECT 1 AS LINK, ") + t.Verdi + " AS V",
                      .LinkFelt = "LINK"});
        store.AddSQL(
            {.SqlNr = 2 * nr + 1, .SqlTekst = "SELECT 1 AS LINK, NULL AS V", .LinkFelt = "LINK"});

        TClientDataSet& d = *Kjoer(navn, kDag, kDag).cdsData();
        ASSERT_EQ(d.RecordCount(), 1);
        d.First();
        EXPECT_EQ(d.FieldByName("V").IsNull(), t.BlirNull);
    }
}

// A loop over sales points runs 0 to 100 and every sales point the period's receipts
// carry, whether UTSALGSSTED has it or not; a sales point only in the table and above
// 100 is not run. The statements after the loop see the run's own sales point again.
TEST_F(FinansOppgjoerTest, SalesPointLoopRunsZeroToHundredAndTheReceiptsSalesPoints) {
    // 5 lies within 0 to 100 and is run; 150 appears only in the table and is above 100, so it is
    // not run.
    store.AddUtsalgssted(5);
    store.AddUtsalgssted(150);
    // Sales point 7 has one receipt on the day and 230 has two; the receipt for 300 falls on the
    // next day, outside the period, so 300 is not run.
    for (auto [tid, sted] : std::vector<std::pair<TDateTime, int>>{
             {kDag + 0.4, 7}, {kDag + 0.5, 230}, {kDag + 0.6, 230}, {kDag + 1, 300}})
        store.AddBong({.DatoTid = tid, .UtsalgsstedNr = sted});
    // SQL 1 and 2 run once for each sales point of the loop, and SQL 3 runs once after the loop
    // has closed.
    store.AddRapport(
        {.RapportNavn = "Steder", .DataFetch = "[U:1]<UTSALGSSTEDNR,SQL(1),SQL(2),>,SQL(3)"});
    Kolonne(1, 1, "UTSALGSSTEDNR", "INTEGER");
    Kolonne(1, 2, "BONGER", "INTEGER");
    Kolonne(1, 3, "ETTER", "INTEGER");
    // Echoes the loop's sales point, so every sales point that is run gets a row even when it has
    // no receipts.
    store.AddSQL({.SqlNr = 1,
                  .SqlTekst = "SELECT :utsalgsstednr AS UTSALGSSTEDNR",
                  .LinkFelt = "UTSALGSSTEDNR"});
    store.AddSQL({.SqlNr = 2,
                  .DatabaseNavn = "SirkoStoreVaresalg",
                  .SqlTekst = "SELECT UTSALGSSTEDNR, COUNT(*) AS BONGER FROM BONG WHERE "
                              "UTSALGSSTEDNR = :utsalgsstednr AND DATOTID >= :fradato AND "
                              "DATOTID < :tildato GROUP BY UTSALGSSTEDNR",
                  .LinkFelt = "UTSALGSSTEDNR"});
    // With no LinkFelt its row is added rather than merged into the loop's row for sales point 1,
    // and :utsalgsstednr is again the run's own -1.
    store.AddSQL({.SqlNr = 3, .SqlTekst = "SELECT 1 AS UTSALGSSTEDNR, :utsalgsstednr AS ETTER"});
    // The run's own sales point, which the loop must hand back unchanged.
    kriterier.UtsalgsstedNr = -1;
    auto& m = Kjoer("Steder", kDag, kDag);
    EXPECT_EQ(kriterier.UtsalgsstedNr, -1);

    // 0 to 100 in order, with 7 showing its one receipt, then 230 showing two, then SQL 3's row.
    std::vector<std::string> forventet;
    for (int n = 0; n <= 100; ++n)
        forventet.push_back(std::to_string(n) + (n == 7 ? "/1/" : "//"));
    forventet.push_back("230/2/");
    forventet.push_back("1//-1");
    TClientDataSet& d = *m.cdsData();
    d.SetMasterSource(nullptr, ""); // every day's rows, not only the first day's
    std::vector<std::string> rader;
    for (d.First(); !d.Eof(); d.Next())
        rader.push_back(d.FieldByName("UTSALGSSTEDNR").AsString() + "/" +
                        d.FieldByName("BONGER").AsString() + "/" +
                        d.FieldByName("ETTER").AsString());
    EXPECT_EQ(rader, forventet);
}

TEST_F(FinansOppgjoerTest, ThresholdsCheckEveryDayOfALoopSection) {
    store.SetParameter("FLGBRUKTERSKELVERDIER", "T", 4);
    store.AddRapport({.RapportNavn = "Terskel", .DataFetch = "[T:1]<UTSALGSSTEDNR,SQL(1),>"});
    Kolonne(1, 1, "KONTANT", "FLOAT");
    // KONTANT is flagged when its value is greater than 10, and every day's 50 is.
    store.Exec("UPDATE FINANSRAPPORTKOLONNE SET TEKST = 'Kontant', TERSKELVERDI = 10, "
               "TERSKELMINDRESTORRE = '>' WHERE OPPSETTNR = 1");
    // Rows come only for sales point 0, one for each day in DAG within the period.
    store.AddSQL({.SqlNr = 1,
                  .SqlTekst = "SELECT DATO, 50 AS KONTANT FROM DAG WHERE DATO >= :fradato AND "
                              "DATO < :tildato AND :utsalgsstednr = 0"});
    // Three days give three messages, even though the section shows only the first day.
    auto& m = Kjoer("Terskel", kDag, kDag + 2);
    EXPECT_EQ(m.TerskelMeldinger().size(), 3u);
    TClientDataSet& d = *m.cdsData();
    EXPECT_EQ(d.RecordCount(), 1) << "the section shows the rows of the day list's first day";
    // With the master link lifted, the rows of all three days are visible, and each names KONTANT
    // as the column that crossed its threshold.
    d.SetMasterSource(nullptr, "");
    int merket = 0;
    for (d.First(); !d.Eof(); d.Next())
        merket += d.FieldByName("TERSKELOVERSKREDET").AsString() == "KONTANT";
    EXPECT_EQ(merket, 3);
}

TEST_F(FinansOppgjoerTest, ErrorsThatEndTheRun) {
    store.AddRapport({.RapportNavn = "Mangler", .DataFetch = "[A:1]SQL(7)"});
    store.AddRapport({.RapportNavn = "Feil", .DataFetch = "[A:1]SQL(3)"});
    // The number after the colon must be a whole number, and '1O' is not one.
    store.AddRapport({.RapportNavn = "Kode", .DataFetch = "[K:2]1O"});
    // A loop opened with '<' and never closed with '>'.
    store.AddRapport({.RapportNavn = "Loekke", .DataFetch = "[A:1]<UTSALGSSTEDNR,SQL(3)"});
    store.AddSQL({.SqlNr = 3, .SqlTekst = "SELECT * FROM FINNESIKKE"});
    EXPECT_EQ(Feil("Mangler", kDag, kDag), "SQL nr 7 ble ikke funnet i definisjonslisten");
    // The message starts with the statement's number and continues with the store's own error,
    // which names the missing table.
    EXPECT_EQ(Feil("Feil", kDag, kDag).rfind("SQL nr 3 feilet: ", 0), 0u);
    EXPECT_NE(Feil("Feil", kDag, kDag).find("FINNESIKKE"), std::string::npos);
    EXPECT_EQ(Feil("Kode", kDag, kDag), "'1O' er ikke et gyldig heltall");
    EXPECT_EQ(Feil("Loekke", kDag, kDag),
              "Løkken '<UTSALGSSTEDNR' i seksjon A mangler avsluttende '>'");
    // A report name that is not in the definitions.
    EXPECT_EQ(Feil("FinnesIkke", kDag, kDag), "Rapportdefinisjonen finnes ikke");
}

TEST_F(FinansOppgjoerTest, ReportWithoutSectionsLeavesNoDataset) {
    store.AddRapport({.RapportNavn = "Tom", .Periode = 3, .DataFetch = ""});
    store.AddRapport({.RapportNavn = "En", .DataFetch = "[E:1]SQL(1)"});
    store.AddSQL({.SqlNr = 1, .SqlTekst = "SELECT 1 AS X"});
    // A first run builds a dataset, so the next run on the same module has one to drop.
    Kjoer("En", kDag, kDag);
    ASSERT_NE(modul->cdsData(), nullptr);
    // The report with no sections runs on the same module, and the earlier run's dataset does not
    // survive it.
    modul->HentRapportData(kriterier, definisjoner.Finn("Tom"));
    EXPECT_EQ(modul->cdsData(), nullptr);
    EXPECT_FALSE(modul->HarData());
    // The header still gets a period text, here the month, and the day list still holds the day
    // and the summary row.
    EXPECT_EQ(modul->RapportHeaderInfo().FieldByName("PERIODEDATO").AsString(), "Mars 2024");
    EXPECT_EQ(modul->DagListe()->RecordCount(), 2);
}

} // namespace
} // namespace sirko
