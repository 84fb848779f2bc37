// finansrapport --dump end to end: the executable runs in a program folder holding an
// embedded store made by the test and delivered definition files; it imports and
// archives them, runs the definition for the period and prints JSON; bad input and a
// failing statement end with exit code 2 and one line on standard error.
#include "support/KjoerProgram.h"
#include "support/StoreBuilder.h"

#include "core/ClientDataSet.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace sirko {
namespace {

namespace fs = std::filesystem;
using testing::TStoreBuilder;

// Runs the finansrapport executable with SIRKO_PROGRAMDIR set to the given folder, so the program
// finds the store and the definition files there. It returns the exit code, standard output and
// standard error together.
testing::TProgramKjoering Kjoer(const std::string& programMappe,
                                const std::vector<std::string>& args) {
    return testing::KjoerProgram("finansrapport", args, {"SIRKO_PROGRAMDIR=" + programMappe});
}

// Builds a client dataset from the field definitions, appends each row and saves it in the given
// packet format. Rows are taken by value, so padding them leaves the caller's lists untouched.
void LagFil(const std::string& sti, const std::vector<TFieldDef>& felter,
            const std::vector<std::vector<Variant>>& rader, TDataPacketFormat format) {
    TClientDataSet ds;
    for (const auto& f : felter)
        ds.AddFieldDef(f.Name, f.DataType, f.Size);
    ds.CreateDataSet();
    for (auto r : rader) {
        // Each row is padded or cut to the field count, so a row may give only its leading values
        // and the rest stay default Variants. The definition rows leave RAPPORT unset, and the
        // column rows give four of their ten fields.
        r.resize(felter.size());
        ds.AppendRecord(r);
    }
    ds.SaveToFile(sti, format);
}

TEST(FinansrapportDump, ImportsRunsAndPrintsTheSectionsAsJson) {
    TStoreBuilder store(EncodeDate(2024, 3, 1));
    store.SetSystemoppsett();
    store.AddKonto(3000, "Salg");
    // There are three receipts with one payment each: 100.10 and 0.20 on the 1st and 19.99 on the
    // 2nd. Grouping by day later gives two rows, the first summing to 100.30 from two receipts.
    for (auto [dag, beloep] : {std::pair{1, "100.10"}, {1, "0.20"}, {2, "19.99"}})
        store.AddBong({.DatoTid = EncodeDateTime(2024, 3, dag, 12),
                       .Betalinger = {{.Beloep = Currency::Parse(beloep)}}});
    const std::string mappe = store.ProgramFolder();

    // The definition file is written as XML while the other two are binary, so the run must read
    // both formats. Feilrapport's fetch names only statement 3, which selects from a table the
    // store lacks.
    LagFil(mappe + "FINANSRAPPORT.CDS",
           {{"RAPPORTNAVN", TFieldType::ftString, 50},
            {"BESKRIVELSE", TFieldType::ftString, 50},
            {"PERIODE", TFieldType::ftInteger},
            {"FLGKANOVERSTYREPERIODE", TFieldType::ftString, 1},
            {"DATAFETCH", TFieldType::ftMemo},
            {"RAPPORT", TFieldType::ftBlob}},
           {{"Dagsrapport", "Salg per dag", 4, "T", "[Salg:1]SQL(1),SQL(2)"},
            {"Feilrapport", "", 1, "F", "[F:2]SQL(3)"}},
           TDataPacketFormat::dfXML);
    // These are the six columns of setup 1. DAG, KREDITBELOEP, ANTALL and KREDITKONTONR come from
    // statement 1 and MERKNAD from statement 2. KREDITKONTONAVN comes from neither, yet is
    // expected as Salg, the name AddKonto gave account 3000.
    std::vector<TFieldDef> kolonneFelter = {{"OPPSETTNR", TFieldType::ftInteger},
                                            {"DEFNR", TFieldType::ftInteger},
                                            {"FELTNAVN", TFieldType::ftString, 50},
                                            {"DATATYPE", TFieldType::ftString, 20}};
    for (const char* f : {"TEKST", "FUNKTEKST", "TITTEL1", "TITTEL2"})
        kolonneFelter.push_back({f, TFieldType::ftString, 50});
    kolonneFelter.push_back({"ANTALLTEGN", TFieldType::ftInteger});
    kolonneFelter.push_back({"ANTALLDESIMALER", TFieldType::ftInteger});
    LagFil(mappe + "FINANSRAPPORTKOLONNE.CDS", kolonneFelter,
           {{1, 1, "DAG", "INTEGER"},
            {1, 2, "KREDITBELOEP", "CURRENCY"},
            {1, 3, "ANTALL", "INTEGER"},
            {1, 4, "KREDITKONTONR", "INTEGER"},
            {1, 5, "KREDITKONTONAVN", "STRING"},
            {1, 6, "MERKNAD", "STRING"}},
           TDataPacketFormat::dfBinary);
    // Statement 1 sums payments per day inside the period bound through :fradato and :tildato.
    // Statement 2 yields one row with DAG 2, joined on LINKFELT DAG, so only the second row gets
    // MERKNAD and the first keeps it null.
    LagFil(mappe + "FINANSRAPPORTSQL.CDS",
           {{"SQLNR", TFieldType::ftInteger},
            {"DATABASENAVN", TFieldType::ftString, 50},
            {"SQLTEKST", TFieldType::ftMemo},
            {"NAVN", TFieldType::ftString, 50},
            {"LINKSQL", TFieldType::ftInteger},
            {"LINKFELT", TFieldType::ftString, 50}},
           {{1, "SirkoStoreVaresalg",
             "SELECT CAST(substr(B.DATOTID, 9, 2) AS INTEGER) AS DAG, MIN(B.DATOTID) AS DATO, "
             "SUM(BB.BELOEP) AS "
             "KREDITBELOEP, COUNT(*) AS ANTALL, 3000 AS KREDITKONTONR FROM BONG B JOIN BONGBETMID "
             "BB ON BB.BONGID = B.BONGID WHERE B.DATOTID >= :fradato AND B.DATOTID < :tildato "
             "GROUP BY 1 ORDER BY 1",
             "Salg", Variant(), "DAG"},
            {2, "Sirko", "SELECT 2 AS DAG, 'sjekket' AS MERKNAD", "Merknad", Variant(), "DAG"},
            {3, "Sirko", "SELECT * FROM FINNESIKKE", "Feil", Variant(), Variant()}},
           TDataPacketFormat::dfBinary);

    // The name is given in lower case yet finds Dagsrapport, and the text run below uses the
    // stored spelling. Both days appear although the statement keeps DATOTID below :tildato, so
    // the bound handed over lies after noon on the 2nd.
    const testing::TProgramKjoering r = Kjoer(
        mappe, {"--dump", "dagsrapport", "--fra", "01.03.2024", "--til", "02.03.2024", "--json"});
    ASSERT_EQ(r.ExitCode, 0) << r.Feil;
    // This is checked on the raw text, not the parsed value. Adding 100.10 and 0.20 in binary
    // floating point can carry trailing digits, and the output must read exactly 100.3 followed by
    // a comma.
    EXPECT_NE(r.Ut.find("\"KREDITBELOEP\": 100.3,"), std::string::npos)
        << "money without binary noise:\n"
        << r.Ut;
    const auto j = nlohmann::json::parse(r.Ut);
    EXPECT_EQ(j["report"], "Dagsrapport");
    // JURIDISKNAVN comes from the system setup that SetSystemoppsett wrote into the store.
    EXPECT_EQ(j["header"]["JURIDISKNAVN"], "Testbutikken AS");
    // A whole number in a floating-point column is a JSON integer, as in the sections.
    EXPECT_TRUE(j["header"]["BUTIKKNR"].is_number_integer()) << j["header"].dump();
    EXPECT_EQ(j["header"]["PERIODEDATO"], "01.03.2024 - 02.03.2024");
    // The days of the period, without the row that sums it under the calendar's end.
    ASSERT_EQ(j["days"].size(), 2u) << j["days"].dump();
    for (const auto& dag : j["days"])
        EXPECT_NE(dag["UKEDAGNAVN"], "Sum perioden") << dag.dump();
    ASSERT_EQ(j["sections"].size(), 1u);
    EXPECT_EQ(j["sections"][0]["name"], "Salg");
    const auto& rader = j["sections"][0]["rows"];
    ASSERT_EQ(rader.size(), 2u) << r.Ut;
    // DATO is MIN(B.DATOTID) as stored text, so day 1 shows the earlier receipt's time of 12:00.
    EXPECT_EQ(rader[0]["DATO"], "2024-03-01 12:00:00");
    EXPECT_EQ(rader[0]["ANTALL"], 2);
    EXPECT_EQ(rader[0]["KREDITKONTONAVN"], "Salg");
    EXPECT_TRUE(rader[0]["MERKNAD"].is_null());
    // TERSKELOVERSKREDET is neither a column nor a selected field, yet each row carries it, null
    // here.
    EXPECT_TRUE(rader[0]["TERSKELOVERSKREDET"].is_null());
    EXPECT_EQ(rader[1]["KREDITBELOEP"], 19.99);
    EXPECT_EQ(rader[1]["MERKNAD"], "sjekket");

    // After the first run the three delivered files are gone from the folder and exactly three
    // entries sit in BACKUP, so the import both reads and archives them.
    for (const char* fil :
         {"FINANSRAPPORT.CDS", "FINANSRAPPORTKOLONNE.CDS", "FINANSRAPPORTSQL.CDS"})
        EXPECT_FALSE(fs::exists(mappe + fil)) << fil;
    EXPECT_EQ(std::distance(fs::directory_iterator(mappe + "BACKUP"), fs::directory_iterator()), 3);

    // The files were archived by the first run, so this run can only use the imported definitions.
    // It omits --til and --json, prints text, and still yields both days' rows.
    const testing::TProgramKjoering tekst =
        Kjoer(mappe, {"--dump", "Dagsrapport", "--fra", "01.03.2024"});
    ASSERT_EQ(tekst.ExitCode, 0) << tekst.Feil;
    EXPECT_NE(tekst.Ut.find("== Salg (2 rader) =="), std::string::npos) << tekst.Ut;
    // Numbers as in the JSON: a decimal point and no padding zeros, whole ones bare.
    EXPECT_NE(tekst.Ut.find(" 100.3 "), std::string::npos) << tekst.Ut;
    EXPECT_EQ(tekst.Ut.find("100.3000"), std::string::npos) << tekst.Ut;
    EXPECT_EQ(tekst.Ut.find("Sum perioden"), std::string::npos) << tekst.Ut;

    struct TTilfelle {
        std::vector<std::string> Args;
        std::string Feil;
    };
    // Each bad input must give exactly this one line on standard error: an unknown name, a day of
    // 32, or a missing --fra, which prints the usage.
    const std::vector<TTilfelle> feil = {
        {{"--dump", "Finnes ikke", "--fra", "01.03.2024"},
         "finansrapport: Fant ikke rapportdefinisjonen Finnes ikke\n"},
        {{"--dump", "Dagsrapport", "--fra", "32.03.2024"},
         "finansrapport: ugyldig dato '32.03.2024' (DD.MM.YYYY)\n"},
        {{"--dump", "Dagsrapport"},
         "finansrapport: Bruk: finansrapport --dump NAVN --fra DD.MM.YYYY [--til DD.MM.YYYY] "
         "[--json]\n"},
    };
    for (const auto& t : feil) {
        const testing::TProgramKjoering f = Kjoer(mappe, t.Args);
        EXPECT_EQ(f.ExitCode, 2) << t.Feil;
        EXPECT_EQ(f.Feil, t.Feil);
    }
    // The database's own message follows the prefix, so only the start is compared. Counting
    // newlines proves the error stays on a single line.
    const testing::TProgramKjoering sqlFeil =
        Kjoer(mappe, {"--dump", "Feilrapport", "--fra", "01.03.2024"});
    EXPECT_EQ(sqlFeil.ExitCode, 2);
    EXPECT_EQ(sqlFeil.Feil.rfind("finansrapport: SQL nr 3 feilet: ", 0), 0u) << sqlFeil.Feil;
    EXPECT_EQ(std::count(sqlFeil.Feil.begin(), sqlFeil.Feil.end(), '\n'), 1);
}

} // namespace
} // namespace sirko
