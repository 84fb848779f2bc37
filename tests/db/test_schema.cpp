// The embedded store as the connections module creates it: the files appear on first
// use, the calendar covers the days the reports need, money and names behave as on
// the store's server, procedures answer the next free key, and a posting settlement's
// lines and generic fields go with its header under either table name.
#include "core/Exceptions.h"
#include "db/StoreSchema.h"
#include "support/StoreBuilder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

using namespace sirko;
using namespace sirko::testing;

// TStoreBuilder leaves the three default database files in place; EnsureStoreDatabase returns true
// when it creates a file and false when the file already exists.
TEST(StoreSchema, CreatesEachDefaultFileOnceAndLeavesAnExistingFileAlone) {
    TStoreBuilder store;
    for (const char* name : {"Sirko", "SirkoStoreVaresalg", "ZRBTransactions"})
        EXPECT_TRUE(std::filesystem::is_regular_file(store.DataFile(name))) << name;

    const std::string file = store.ProgramFolder() + "other/Sirko.db";
    EXPECT_TRUE(EnsureStoreDatabase(file, "Sirko"));
    EXPECT_FALSE(EnsureStoreDatabase(file, "Sirko"));
    // No temporary file is left beside it.
    int entries = 0;
    // Exactly one regular file means the database was built without leaving a temporary file next
    // to it.
    for (auto& e : std::filesystem::directory_iterator(store.ProgramFolder() + "other/"))
        entries += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 1);
}

TEST(StoreSchema, ADatabaseWithoutScriptFailsAndLeavesNoFile) {
    TStoreBuilder store;
    const std::string file = store.ProgramFolder() + "Faktura.db";
    try {
        // A name with no schema script throws, and the check after the catch confirms no file is
        // left behind.
        EnsureStoreDatabase(file, "Faktura");
        FAIL() << "expected an exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  "Kunne ikke opprette databasen Faktura: ingen skjema for denne databasen");
    }
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(StoreSchema, CalendarHoldsEveryDayFrom2000To2060WithNorwegianWeekdays) {
    TStoreBuilder store;
    auto ds = store.Query("SELECT COUNT(*) AS N, MIN(DATO) AS FRA, MAX(DATO) AS TIL FROM DAG");
    // Sixty-one years of 365 days plus sixteen leap days (every fourth year in the range, the
    // first included) give 22265 + 16 = 22281 rows, one per day.
    EXPECT_EQ(ds->FieldByName("N").AsInteger(), 22281);
    EXPECT_EQ(ds->FieldByName("FRA").AsDateTime(), EncodeDate(2000, 1, 1));
    EXPECT_EQ(ds->FieldByName("TIL").AsDateTime(), EncodeDate(2060, 12, 31));
    const struct {
        TDateTime Day;
        const char* Name;
    } cases[] = {{EncodeDate(2005, 12, 31), "Lørdag"},
                 {EncodeDate(2024, 2, 29), "Torsdag"},
                 {EncodeDate(2024, 3, 3), "Søndag"},
                 {EncodeDate(2000, 1, 3), "Mandag"}};
    // The cases include a leap day and weekday names with non-ASCII letters.
    for (const auto& c : cases)
        EXPECT_EQ(
            store.Scalar("SELECT UKEDAGNAVN FROM DAG WHERE DATO = :DATO", {{DT(c.Day)}}).AsString(),
            c.Name);
}

TEST(StoreSchema, MoneyReadsBackExactlyAndNamesCompareWithoutCase) {
    TStoreBuilder store;
    const int znr = store.AddDazirazuzsOppgjoer();
    // FromRaw(1) is the smallest step of 0.0001, so the sum checks all four decimals: 0.0001 +
    // 12345678.1234 - 0.0050 + 0.1 = 12345678.2185.
    const Currency amounts[] = {Currency::FromRaw(1), Currency::Parse("12345678.1234"),
                                Currency::Parse("-0.0050"), Currency::Parse("0.1")};
    for (Currency amount : amounts)
        store.AddDazirazuzsLinje({.Znr = znr, .DebetKontoNr = 1900, .DebetBeloep = amount});
    auto ds = store.Query("SELECT DEBETBELOEP FROM DAZIRAZUZSOPPGJOERLINJE ORDER BY "
                          "DAZIRAZUZSOPPGJOERLINJEID");
    for (Currency amount : amounts) {
        ASSERT_FALSE(ds->Eof());
        EXPECT_EQ(ds->Fields(0).AsCurrency(), amount);
        ds->Next();
    }
    // The lower-case older table name reaches the same rows as DAZIRAZUZSOPPGJOERLINJE.
    EXPECT_EQ(store
                  .Scalar("SELECT SUM(DEBETBELOEP) FROM konteringsoppgjoerlinje WHERE ZNR = :ZNR",
                          {{znr}})
                  .AsCurrency(),
              Currency::Parse("12345678.2185"));

    store.SetParameter("DAZIRAZUZSNAVN", "Dazirazuzsoppgjoer_v2");
    // The parameter was stored under an upper-case name and is found by its lower-case form.
    EXPECT_EQ(store.Scalar("select verdi from parametere where navn = :n", {{"dazirazuzsnavn"}})
                  .AsString(),
              "Dazirazuzsoppgjoer_v2");
}

TEST(StoreSchema, GenericFieldProceduresAnswerTheNextFreeKey) {
    TStoreBuilder store;
    TDataAccessLayer& main = store.Layer();
    const int znr = store.AddDagsOppgjoer();
    // With no generic fields yet the procedure answers 1; after two rows it answers 3, one past
    // the rows present, and the procedure name is matched without regard to case.
    EXPECT_EQ(main.ExecProc("GET_DAGSOPPGJOERGENFELTID", std::nullopt), 1);
    store.AddGenFelt("dagsoppgjoer", znr, 3100, 1.5);
    store.AddGenFelt("dagsoppgjoer", znr, 3101, 2.5);
    EXPECT_EQ(main.ExecProc("get_dagsoppgjoergenfeltid", std::nullopt), 3);

    const int kznr = store.AddDazirazuzsOppgjoer();
    store.AddGenFelt("dazirazuzsoppgjoer", kznr, 3100, 0);
    // Both names of the posting settlement procedure see the one row added, while the cash and
    // cashier procedures still see none.
    for (const char* proc : {"GET_DAZIRAZUZSOPPGJOERGENFELTID", "GET_konteringsoppgjoerGENFELTID"})
        EXPECT_EQ(main.ExecProc(proc, std::nullopt), 2) << proc;
    for (const char* proc : {"GET_KASSEOPPGJOERGENFELTID", "GET_KASSEREROPPGJOERGENFELTID"})
        EXPECT_EQ(main.ExecProc(proc, std::nullopt), 1) << proc;
}

TEST(StoreSchema, PostingSettlementLinesAndFieldsGoWithTheirHeader) {
    TStoreBuilder store;
    const int keep = store.AddDazirazuzsOppgjoer();
    const int drop = store.AddDazirazuzsOppgjoer();
    for (int znr : {keep, drop}) {
        store.AddDazirazuzsLinje(
            {.Znr = znr, .KreditKontoNr = 3000, .KreditBeloep = Currency::FromInt(10)});
        store.AddGenFelt("dazirazuzsoppgjoer", znr, 3101, 1, "1");
    }
    // Deleting one header removes its line and its field row, leaving only those of the kept
    // header.
    store.Exec("DELETE FROM DAZIRAZUZSOPPGJOER WHERE ZNR = :ZNR", {{drop}});
    EXPECT_EQ(store.Scalar("SELECT COUNT(*) FROM DAZIRAZUZSOPPGJOERLINJE").AsInteger(), 1);
    EXPECT_EQ(store.Scalar("SELECT COUNT(*) FROM DAZIRAZUZSOPPGJOERGENFELT").AsInteger(), 1);

    // The older names reach the same rows, for reading and for deleting.
    EXPECT_EQ(store.Scalar("select Max(ZNR) from konteringsoppgjoer").AsInteger(), keep);
    // The older names also accept deletes, which empty the newer tables.
    store.Exec("delete from konteringsoppgjoergenfelt where znr=:znr", {{keep}});
    store.Exec("delete from konteringsoppgjoerlinje where znr=:znr", {{keep}});
    EXPECT_EQ(store.Scalar("SELECT COUNT(*) FROM DAZIRAZUZSOPPGJOERLINJE").AsInteger(), 0);
    EXPECT_EQ(store.Scalar("SELECT COUNT(*) FROM DAZIRAZUZSOPPGJOERGENFELT").AsInteger(), 0);
}

TEST(StoreSchema, ReceiptsOfTheSalesDatabaseAreReachableFromTheMainConnection) {
    TStoreBuilder store;
    store.AddBong({.DatoTid = EncodeDateTime(2024, 3, 1, 9, 30), .UtsalgsstedNr = 2});
    store.AddBong({.DatoTid = EncodeDateTime(2024, 3, 1, 17, 0),
                   .Linjer = {{.Omsetning = Currency::FromInt(40)}, {}},
                   .Betalinger = {{.BetalingsmiddelNr = 1, .Beloep = Currency::FromInt(90)},
                                  {.BetalingsmiddelNr = 5, .Beloep = Currency::FromInt(50)}}});
    // The dbo-qualified name on the main connection reaches the receipts of the sales database.
    EXPECT_EQ(store.Scalar("SELECT COUNT(*) FROM SirkoStoreVaresalg.dbo.BONG").AsInteger(), 2);
    // The explicit payments and turnover come to 140 and 40, so the rest of each expected 240
    // comes from the builder's defaults for the parts not given.
    EXPECT_EQ(
        store.Scalar("SELECT SUM(BELOEP) FROM BONGBETMID", {}, "SirkoStoreVaresalg").AsCurrency(),
        Currency::FromInt(240));
    EXPECT_EQ(
        store.Scalar("SELECT SUM(OMSETNING) FROM BONGVARE", {}, "SirkoStoreVaresalg").AsCurrency(),
        Currency::FromInt(240));
}
