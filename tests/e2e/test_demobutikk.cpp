// demobutikk as the demo script runs it: the built executable on a temporary program
// folder (SIRKO_PROGRAMDIR). The tests read the store files it leaves behind.
#include "../core/CoreTestSupport.h"
#include "../support/KjoerProgram.h"
#include "../support/SqliteRader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using Rows = sirko::testing::TRader;

// KjoerProgram's standard error (Feil) is the only output these tests read, besides the exit code.
struct RunResult {
    int ExitCode = -1;
    std::string Err;
};

class Demobutikk : public ::testing::Test {
protected:
    // Serves as the program folder. The store databases appear under its data subfolder.
    sirko::testing::TempFolder folder{"demobutikk-e2e"};

    // Ends with a slash, so it serves both as SIRKO_PROGRAMDIR and as the prefix for data paths.
    std::string Dir() const { return folder.Path().string() + "/"; }

    RunResult Run(const std::vector<std::string>& args) {
        const auto r =
            sirko::testing::KjoerProgram("demobutikk", args, {"SIRKO_PROGRAMDIR=" + Dir()});
        return {r.ExitCode, r.Feil};
    }

    // Reads rows from data/<database>.db, the file demobutikk writes for that database.
    Rows Query(const std::string& database, const std::string& sql) {
        return sirko::testing::LesRader(Dir() + "data/" + database + ".db", sql);
    }
};

// A second run with the same options must be refused with exit code 1 and leave the receipts as
// they were.
TEST_F(Demobutikk, FillsAFreshProgramFolderAndRefusesAFilledOne) {
    const std::vector<std::string> args{"--dager", "4",          "--bonger", "40",
                                        "--siste", "06.03.2024", "--frø",    "9"};
    RunResult r = Run(args);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;

    // Sunday 03.03 is closed: Monday to Wednesday at 40 receipts each.
    const Rows bonger{{"120", "2024-03-04"}};
    // The first ten characters of DATOTID are its date, so MIN gives the first trading day.
    const std::string bongSql = "SELECT COUNT(*), MIN(substr(DATOTID, 1, 10)) FROM BONG";
    EXPECT_EQ(Query("SirkoStoreVaresalg", bongSql), bonger);
    EXPECT_EQ(Query("Sirko", "SELECT DISTINCT substr(OPPGJOERFORDATO, 1, 10) FROM KASSEREROPPGJOER "
                             "ORDER BY 1"),
              (Rows{{"2024-03-04"}, {"2024-03-05"}, {"2024-03-06"}}));
    EXPECT_EQ(
        Query("Sirko", "SELECT COUNT(*), MIN(length(GLN)), MAX(length(GLN)) FROM UTSALGSSTED"),
        (Rows{{"3", "13", "13"}}));
    EXPECT_EQ(Query("Sirko", "SELECT length(FORETAKSNR), EANLOKASJONSNR > 0 FROM SYSTEMOPPSETT"),
              (Rows{{"9", "1"}}));
    // SQLite gives 1 or 0 for a comparison. This checks a range of 8 to 12 departments, and that
    // some have no account, without pinning the generated count.
    EXPECT_EQ(Query("Sirko", "SELECT COUNT(*) BETWEEN 8 AND 12, COUNT(KONTONR) < COUNT(*) FROM "
                             "AVDELING"),
              (Rows{{"1", "1"}}));
    EXPECT_EQ(Query("Sirko", "SELECT KONTONR FROM BETALINGSMIDDEL WHERE NAVN = 'Bankkort'"),
              (Rows{{"1910"}}));
    EXPECT_EQ(Query("Sirko", "SELECT NAVN, VERDI FROM PARAMETERE WHERE NAVN LIKE '%PANT' AND "
                             "KATEGORI = 5 ORDER BY NAVN"),
              (Rows{{"AVDINNPANT", "12"},
                    {"AVDUTPANT", "11"},
                    {"VGRINNPANT", "1201"},
                    {"VGRUTPANT", "1101"}}));
    EXPECT_EQ(Query("Sirko", "SELECT COUNT(*) FROM AVDELINGSKONTO WHERE AVDELINGSNR IN (11, 12) "
                             "AND KONTONR = 3055"),
              (Rows{{"2"}}));

    // Same options on the now filled folder.
    r = Run(args);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Err.find("already holds"), std::string::npos) << r.Err;
    EXPECT_EQ(Query("SirkoStoreVaresalg", bongSql), bonger);
}

// Each bad option ends with exit code 2, its own message and the usage text.
TEST_F(Demobutikk, BadOptionsEndWithUsageAndTouchNothing) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"--dager", "0"}, "--dager wants a whole number"},
        {{"--dager", "3x"}, "--dager wants a whole number"},
        {{"--bonger", "-5"}, "--bonger wants a whole number"},
        {{"--siste", "31.02.2024"}, "--siste wants a date"},
        {{"--frø"}, "missing value after --frø"},
        {{"--days", "3"}, "unknown option --days"},
    };
    for (const auto& [args, message] : cases) {
        const RunResult r = Run(args);
        EXPECT_EQ(r.ExitCode, 2) << args[0];
        EXPECT_NE(r.Err.find(message), std::string::npos) << r.Err;
        EXPECT_NE(r.Err.find("Usage: demobutikk"), std::string::npos) << r.Err;
    }
    EXPECT_EQ(Run({"--help"}).ExitCode, 0);
    // Neither the refused runs nor --help left any file behind.
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

} // namespace
