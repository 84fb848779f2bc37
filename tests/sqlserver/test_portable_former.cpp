// The portable forms: one statement text serves both products once the layer has
// rewritten it. Each form runs for real on the embedded store (SQLite) and gives the
// value the definitions rely on; on the SQL Server side its rewritten text is exactly
// what the server gets and must parse as T-SQL.
#include "TsqlSjekk.h"

#include "core/DateTime.h"
#include "support/StoreBuilder.h"

#include <gtest/gtest.h>

using namespace sirko;
using namespace sirko::testing;

namespace {

struct TForm {
    const char* Navn;
    std::string Program; // the common dialect, as a definition writes it
    std::vector<Variant> Verdier;
    const char* Database;
    std::string SQLite; // the value on the embedded store (a date-time as ISO text)
    std::string Tsql;   // what SQL Server receives
};

std::string SomTekst(const Variant& verdi) {
    return verdi.Type() == TVarType::DateTime ? DateTimeToIso(verdi.AsDateTime())
                                              : verdi.AsString();
}

TEST(PortableForms, RunOnTheEmbeddedStoreAndReachSqlServerAsParsableTsql) {
    const Variant kveld = Variant::FromDateTime(EncodeDateTime(2024, 3, 4, 22, 30, 0));
    const std::vector<TForm> former{
        {"hours added to a date-time, across midnight",
         "SELECT DATEADD(hour, 3, :fra) AS X",
         {kveld},
         "Sirko",
         "2024-03-05 01:30:00.000",
         "SELECT DATEADD(hour, 3, @P1) AS X"},
        {"hours taken from a column's value (a negative count)",
         "SELECT DATEADD(hour, -(T.N), :fra) FROM (SELECT 23 AS N) T",
         {kveld},
         "Sirko",
         "2024-03-03 23:30:00.000",
         "SELECT DATEADD(hour, -(T.N), @P1) FROM (SELECT 23 AS N) T"},
        {"days added",
         "SELECT DATEADD(day, 1, :fra)",
         {kveld},
         "Sirko",
         "2024-03-05 22:30:00.000",
         "SELECT DATEADD(day, 1, @P1)"},
        {"text concatenation: every operand text, a number cast first",
         "SELECT 'Kasserer ' || CAST(:nr AS VARCHAR(10)) || '.'",
         {Variant(7)},
         "Sirko",
         "Kasserer 7.",
         "SELECT 'Kasserer ' + CAST(@P1 AS VARCHAR(10)) + '.'"},
        {"a number as text",
         "SELECT CAST(:znr AS VARCHAR(20))",
         {Variant(123456)},
         "Sirko",
         "123456",
         "SELECT CAST(@P1 AS VARCHAR(20))"},
        {"blanks trimmed on both sides (no TRIM before SQL Server 2017)",
         "SELECT CAST(LTRIM(RTRIM(:t)) AS INTEGER)",
         {Variant(std::string("  3 "))},
         "Sirko",
         "3",
         "SELECT CAST(LTRIM(RTRIM(@P1)) AS INTEGER)"},
        {"a table of the other store database",
         "SELECT COUNT(*) FROM Sirko.dbo.PARAMETERE P WHERE P.NAVN = 'DOGNFORSKYVNING'",
         {},
         "SirkoStoreVaresalg",
         "1",
         "SELECT COUNT(*) FROM Sirko.dbo.PARAMETERE P WHERE P.NAVN = 'DOGNFORSKYVNING'"},
        {"a date literal",
         "select cast('2059-12-31' as date)",
         {},
         "Sirko",
         "2059-12-31 00:00:00.000",
         "select cast('2059-12-31' as datetime)"},
    };

    TStoreBuilder store;
    ASSERT_TRUE(DBHlpr()->IsSQLite());
    store.SetParameter("DOGNFORSKYVNING", "3");
    std::vector<TTsqlSetning> tsql;
    for (const TForm& f : former) {
        SCOPED_TRACE(f.Navn);
        EXPECT_EQ(SomTekst(store.Scalar(f.Program, f.Verdier, f.Database)), f.SQLite);
        EXPECT_EQ(SomSqlServerFaarDen(f.Program), f.Tsql);
        tsql.push_back({f.Navn, SomSqlServerFaarDen(f.Program)});
    }
    const auto utfall = SjekkTsql(tsql);
    EXPECT_TRUE(utfall.Feilet.empty()) << "a portable form is no gap of the parser";
}

// A unit the SQLite rewrite does not know stays as it is, so the embedded store names
// the form it cannot run instead of computing something else.
TEST(PortableForms, AnUnknownDateUnitIsLeftForTheStoreToRefuse) {
    EXPECT_EQ(TSQLiteHelper().TranslateSQL("SELECT DATEADD(week, 1, X) FROM T"),
              "SELECT DATEADD(week, 1, X) FROM T");
    EXPECT_EQ(TSQLiteHelper().TranslateSQL("SELECT DATEADD(hour, 1) FROM T"),
              "SELECT DATEADD(hour, 1) FROM T");
    EXPECT_EQ(TSQLiteHelper().TranslateSQL("SELECT 'DATEADD(hour, 1, X)' -- DATEADD(day,1,Y)"),
              "SELECT 'DATEADD(hour, 1, X)' -- DATEADD(day,1,Y)");
}

} // namespace
