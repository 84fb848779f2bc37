// The entry sequence as the scheduler runs it: the built zuridirad in a temporary
// program folder (SIRKO_PROGRAMDIR) with a pinned clock (ZURIDIRAD_NOW). The tests read
// back what a run leaves behind: the store files, the Logg rows, PARAMETERE and the
// absence of anything else.
#include "../core/CoreTestSupport.h"
#include "../support/KjoerProgram.h"
#include "../support/SqliteRader.h"

#include "core/Felles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using Rows = sirko::testing::TRader;

struct RunResult {
    int ExitCode = -1;
    std::string Err;
};

class Entry : public ::testing::Test {
protected:
    sirko::testing::TempFolder folder{"zuridirad-entry"};

    std::string Dir() const { return folder.Path().string() + "/"; }
    std::string SirkoDb() const { return Dir() + "data/Sirko.db"; }

    RunResult Run(const std::vector<std::string>& args) {
        const auto r = sirko::testing::KjoerProgram(
            "zuridirad", args,
            {"SIRKO_PROGRAMDIR=" + Dir(), "ZURIDIRAD_NOW=2024-03-05 10:00:00", "NODENR=3"});
        return {r.ExitCode, r.Feil};
    }

    Rows Query(const std::string& sql) { return sirko::testing::LesRader(SirkoDb(), sql); }

    // MODULNR, LOGGTYPE and LOGGMELDING of every row, oldest first.
    Rows Log() { return Query("SELECT MODULNR, LOGGTYPE, LOGGMELDING FROM LOGG ORDER BY LOGGID"); }

    // The export's folders inside the program folder.
    void SettMapper() {
        Query("UPDATE PARAMETERE SET VERDI = '" + Dir() + "regnskap' WHERE NAVN = 'DAZIRAZUZSSTI'");
        Query("UPDATE PARAMETERE SET VERDI = '" + Dir() + "pdf' WHERE NAVN = 'DAZIRAZUZSSTIPDF'");
    }

    static std::string StartLine() {
        int major, minor, release, build;
        sirko::GetVersionNumbers(major, minor, release, build);
        return "PROGRAM STARTET, Build " + std::to_string(build);
    }
};

TEST_F(Entry, WithoutArgumentsNothingIsOpenedOrWritten) {
    const RunResult r = Run({});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST_F(Entry, FirstRunCreatesTheStoreAndInstallsTheCatalogueOnce) {
    RunResult r = Run({"-ZURIDIRAD"});
    // The catalogue's export folders are Windows shares: refused, and said so.
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Err.rfind("zuridirad: 2 feil i databaseloggen; den første: Zuridirad.exe: "
                          "Parameteren DAZIRAZUZSSTIPDF",
                          0),
              0u)
        << r.Err;
    ASSERT_TRUE(std::filesystem::exists(SirkoDb()));

    EXPECT_EQ(Query("SELECT COUNT(*), COUNT(DISTINCT NR), MIN(NR), MAX(NR) FROM PARAMETERE"),
              (Rows{{"547", "547", "1", "547"}}));
    EXPECT_EQ(Query("SELECT NR, NAVN, VERDI, PARAMETERTYPE FROM PARAMETERE WHERE NR IN (1, 8, 438, "
                    "491, 546) ORDER BY NR"),
              (Rows{{"1", "ESSEKSTERNTID", "05.03.2024 10:00:00", "3"},
                    {"8", "VGRUTPANT", "0", "1"},
                    // The catalogue's value, renamed by the run's setup changes.
                    {"438", "DAZIRAZUZSNAVN", "Dazirazuzsoppgjoer_v2", "0"},
                    {"491", "DAZIRAZUZTESTMODUS", "F", "4"},
                    {"546", "FLGRINGHKVEDESS", "F", "4"}}));

    Rows log = Log();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log.front(), (std::vector<std::string>{"0", "4", StartLine()}));
    EXPECT_EQ(log.back(), (std::vector<std::string>{"0", "5", "PROGRAM AVSLUTTET"}));
    EXPECT_EQ(Query("SELECT DISTINCT NODENR, BRUKERNR FROM LOGG"), (Rows{{"3", "0"}}));
    // The catalogue's folders are Windows shares: the export refuses them, and nothing
    // else fails.
    EXPECT_EQ(Query("SELECT COUNT(*), SUM(LOGGMELDING LIKE 'Zuridirad.exe: Parameteren "
                    "DAZIRAZUZSSTI%må være en absolutt mappe%') FROM LOGG WHERE LOGGTYPE = 3"),
              (Rows{{"2", "2"}}));

    // The second run finds the catalogue and installs nothing.
    Query("UPDATE PARAMETERE SET VERDI = 'T' WHERE NAVN = 'FLGVISRAPPORTEKSPORT'");
    SettMapper();
    r = Run({"-ZURIDIRAD"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(Query("SELECT COUNT(*), MAX(NR) FROM PARAMETERE"), (Rows{{"547", "547"}}));
    EXPECT_EQ(Query("SELECT VERDI FROM PARAMETERE WHERE NAVN = 'FLGVISRAPPORTEKSPORT'"),
              (Rows{{"T"}}));
    EXPECT_EQ(Query("SELECT COUNT(*) FROM LOGG WHERE LOGGTYPE IN (4, 5)"), (Rows{{"4"}}));

    // No message files: nothing in these runs had anything to tell the staff.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        EXPECT_NE(entry.path().extension(), ".MLD") << entry.path();
    EXPECT_FALSE(std::filesystem::exists(Dir() + "ENDRET"));
}

// A mistyped command or flag still brings the setup up to date, then says what it did
// not understand, so that a unit file or crontab with a typo does not pass for a night.
TEST_F(Entry, AnUnknownCommandOrArgumentUpgradesTheSetupAndEndsWithExitCodeTwo) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{"-zuridirad"},
         "zuridirad: ukjent kommando '-zuridirad' (zuridirad --help viser bruken)\n"},
        {{"--bogus"}, "zuridirad: ukjent kommando '--bogus' (zuridirad --help viser bruken)\n"},
        {{"/LOGGTID", "-ZURIDIRAD"},
         "zuridirad: ukjent kommando '/LOGGTID' (zuridirad --help viser bruken)\n"},
        {{"-LESINNOPPSETT", "--bogus"},
         "zuridirad: ukjent argument '--bogus' (zuridirad --help viser bruken)\n"},
        {{"-LESINNOPPSETT", "/LOGGTID", "-PARAMS", "DATO=01.02.2011", "debug"},
         "zuridirad: ukjent argument 'debug' (zuridirad --help viser bruken)\n"},
    };
    for (const Case& c : cases) {
        const RunResult r = Run(c.args);
        EXPECT_EQ(r.ExitCode, 2) << c.args[0];
        EXPECT_EQ(r.Err, c.err);
    }
    Query("DELETE FROM LOGG");
    Query("DELETE FROM TIDSSTYRING");
    const RunResult r = Run({"-kontering"});
    ASSERT_EQ(r.ExitCode, 2) << r.Err;
    EXPECT_EQ(Log(), (Rows{{"0", "4", StartLine()},
                           {"28", "1", "Zuridirad.exe: Databaseoppgraderinger"},
                           {"28", "1", "Zuridirad.exe: OppsettEndringer"},
                           {"0", "5", "PROGRAM AVSLUTTET"}}));
    EXPECT_EQ(Query("SELECT COUNT(*) FROM PARAMETERE"), (Rows{{"547"}}));
    // The suite's scheduler starts the job nightly; the sales database has its BANKKORT.
    EXPECT_EQ(Query("SELECT TIDSSTYRINGID, UTFOERTID, NESTEGANG, PARAMETERE FROM TIDSSTYRING"),
              (Rows{{"1", "00:30:01", "2011-04-01 00:30:01.000",
                     "C:\\SIRKO\\ZURIDIRAD.EXE -ZURIDIRAD"}}));
    EXPECT_EQ(sirko::testing::LesRader(Dir() + "data/SirkoStoreVaresalg.db",
                                       "SELECT name FROM pragma_table_info('BANKKORT')"),
              (Rows{{"TYPENR"}, {"NAVN"}, {"PROSJEKTKODE"}}));
}

TEST_F(Entry, LesInnOppsettUpgradesUnderVersionTwoAndSaysTheEmbeddedStoreHasNoScript) {
    RunResult r = Run({"-LESINNOPPSETT"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(Log(), (Rows{{"0", "4", StartLine()},
                           {"28", "1", "Zuridirad.exe: Databaseoppgraderinger"},
                           {"28", "1", "Zuridirad.exe: OppsettEndringer"},
                           {"28", "1", "Zuridirad.exe: LesInnOppsett"},
                           {"0", "5", "PROGRAM AVSLUTTET"}}));

    // Version 3 upgrades nothing, and the embedded store has no install script to run.
    Query("UPDATE PARAMETERE SET VERDI = 'Dazirazuzsoppgjoer_v3' WHERE NAVN = 'DAZIRAZUZSNAVN'");
    Query("DELETE FROM LOGG");
    r = Run({"-LESINNOPPSETT"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(Log(), (Rows{{"0", "4", StartLine()},
                           {"28", "1", "Zuridirad.exe: LesInnOppsett"},
                           {"28", "1",
                            "Zuridirad: Den innebygde databasen har ikke noe installasjonsskript; "
                            "versjon 3 installeres bare på SQL Server"},
                           {"0", "5", "PROGRAM AVSLUTTET"}}));
}

TEST_F(Entry, ARunThatFindsTheStoreLockedLeavesTheUpgradesToTheRunHoldingIt) {
    ASSERT_EQ(Run({"-LESINNOPPSETT"}).ExitCode, 0);
    Query("DELETE FROM LOGG");
    Query("DELETE FROM TIDSSTYRING");
    {
        // Another run of the job holds the store's lock.
        const int fd = ::open((SirkoDb() + ".zuridirad.lock").c_str(), O_RDWR | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        const RunResult r = Run({"-kontering"});
        ::close(fd);
        ASSERT_EQ(r.ExitCode, 2) << r.Err;
    }
    EXPECT_EQ(Log(), (Rows{{"0", "4", StartLine()},
                           {"28", "1",
                            "Zuridirad.exe: En annen kjøring av jobben pågår for denne butikken; "
                            "den oppgraderer databasen"},
                           {"0", "5", "PROGRAM AVSLUTTET"}}));
    EXPECT_EQ(Query("SELECT COUNT(*) FROM TIDSSTYRING"), (Rows{{"0"}}));
}

TEST_F(Entry, VersionTwoRunsTheJobWithTheLastSettings) {
    struct Case {
        std::vector<std::string> args;
        std::string settings;
    };
    const Case cases[] = {
        {{"-ZURIDIRAD", "-PARAMS", "DATO=01.02.2011", "-PARAMS", "DATO=02.02.2011"},
         "DATO=02.02.2011"},
        {{"-ZURIDIRAD", "-PARAMS"}, ""},
        {{"-ZURIDIRAD", "/DEBUG", "-PARAMS", "DATO=01.02.2011,TVING_EKSPORT=T"},
         "DATO=01.02.2011,TVING_EKSPORT=T"},
    };
    ASSERT_EQ(Run({"-LESINNOPPSETT"}).ExitCode, 0);
    SettMapper();
    for (const Case& c : cases) {
        Query("DELETE FROM LOGG");
        const RunResult r = Run(c.args);
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        // The job's own steps (which days, what it found) lie between its start and the
        // export; the empty store has no receipts, so nothing fails.
        const Rows log = Log();
        ASSERT_GE(log.size(), 10u) << c.settings;
        EXPECT_EQ(Rows(log.begin(), log.begin() + 8),
                  (Rows{{"0", "4", StartLine()},
                        {"28", "1", "Zuridirad.exe: Databaseoppgraderinger"},
                        {"28", "1", "Zuridirad.exe: OppsettEndringer"},
                        {"28", "1", "Zuridirad.exe: SingletonExecute"},
                        {"28", "1", "Zuridirad.exe: LesInnOppsett"},
                        {"28", "1", "Zuridirad.exe: Foreta(" + c.settings + ")"},
                        {"28", "1", "Zuridirad.exe: UtfoerJobb Dazirazuzsoppgjoer_v2"},
                        {"28", "1", "Zuridirad.exe: Henter jobboppsett " + c.settings}}))
            << c.settings;
        EXPECT_EQ(Rows(log.end() - 3, log.end()), (Rows{{"28", "1", "Zuridirad.exe: Eksporter"},
                                                        {"28", "1", "Zuridirad.exe: Eksportert 0"},
                                                        {"0", "5", "PROGRAM AVSLUTTET"}}))
            << c.settings;
    }
}

TEST_F(Entry, VersionThreeRunsTheProcedureAndExportsUnlessInTestMode) {
    ASSERT_EQ(Run({"-LESINNOPPSETT"}).ExitCode, 0);
    Query("UPDATE PARAMETERE SET VERDI = 'Dazirazuzsoppgjoer_v3' WHERE NAVN = 'DAZIRAZUZSNAVN'");
    SettMapper();
    Query("DELETE FROM LOGG");
    ASSERT_EQ(Run({"-ZURIDIRAD"}).ExitCode, 0);
    EXPECT_EQ(Log(), (Rows{{"0", "4", StartLine()},
                           {"28", "1", "Zuridirad.exe: SingletonExecute"},
                           {"28", "1", "Zuridirad.exe: Eksporter"},
                           {"28", "1", "Zuridirad.exe: Eksportert 0"},
                           {"0", "5", "PROGRAM AVSLUTTET"}}));

    Query("UPDATE PARAMETERE SET VERDI = 'T' WHERE NAVN = 'DAZIRAZUZTESTMODUS'");
    Query("DELETE FROM LOGG");
    ASSERT_EQ(Run({"-ZURIDIRAD"}).ExitCode, 0);
    EXPECT_EQ(Log(), (Rows{{"0", "4", StartLine()},
                           {"28", "1", "Zuridirad.exe: SingletonExecute"},
                           {"0", "5", "PROGRAM AVSLUTTET"}}));
}

// Under version 3 no settlement run imports the delivery: the PDF report does, so a
// posting report delivered just now is the one printed.
TEST_F(Entry, VersionThreePrintsAPostingReportDeliveredJustNow) {
    ASSERT_EQ(Run({"-LESINNOPPSETT"}).ExitCode, 0);
    Query("UPDATE PARAMETERE SET VERDI = 'Dazirazuzsoppgjoer_v3' WHERE NAVN = 'DAZIRAZUZSNAVN'");
    SettMapper();
    Query("UPDATE SYSTEMOPPSETT SET BUTIKKNR = 4711, EANLOKASJONSNR = 7080000000017");
    Query("INSERT INTO DAZIRAZUZSOPPGJOER (ZNR, OPPGJOERFORDATO, GODKJENT, REVISJON) VALUES "
          "(3, '2024-03-01 00:00:00.000', '2024-03-02 03:30:00.000', 1)");
    Query("INSERT INTO DAZIRAZUZSOPPGJOERLINJE (ZNR, DATO, DEBETKONTONR, DEBETBELOEP, "
          "KREDITKONTONR, KREDITBELOEP) VALUES (3, '2024-03-01 00:00:00.000', 1920, 10, 3000, 10)");
    for (const char* fil :
         {"FINANSRAPPORT.CDS", "FINANSRAPPORTKOLONNE.CDS", "FINANSRAPPORTSQL.CDS"})
        std::filesystem::copy_file(std::string(SIRKO_DEFINISJONSMAPPE) + "/" + fil, Dir() + fil);
    const RunResult r = Run({"-ZURIDIRAD"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_FALSE(std::filesystem::exists(Dir() + "FINANSRAPPORT.CDS")) << "imported";
    EXPECT_TRUE(std::filesystem::exists(Dir() + "pdf/QYDazirazuz20240301-7080000000017-3-1.pdf"));
    EXPECT_EQ(Query("SELECT COUNT(*) FROM LOGG WHERE LOGGTYPE = 3"), (Rows{{"0"}}));
}

// The scheduler must see a failed run: one line on standard error and exit code 1,
// besides the log row.
TEST_F(Entry, AFailingCommandIsLoggedOnceAndTheRunSaysSo) {
    ASSERT_EQ(Run({"-LESINNOPPSETT"}).ExitCode, 0);
    Query("UPDATE PARAMETERE SET PARAMETERTYPE = 1 WHERE NAVN = 'DAZIRAZUZSNAVN'");
    Query("DELETE FROM LOGG");
    const RunResult r = Run({"-ZURIDIRAD"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Err,
              "zuridirad: Zuridirad.exe feilet: Parameter DAZIRAZUZSNAVN er ikke av type STRING\n");
    EXPECT_EQ(
        Log(),
        (Rows{{"0", "4", StartLine()},
              {"0", "3", "Zuridirad.exe feilet: Parameter DAZIRAZUZSNAVN er ikke av type STRING"},
              {"0", "5", "PROGRAM AVSLUTTET"}}));
}

// A day that does not exist is no night's work: the scheduler sees the failure.
TEST_F(Entry, ABadDayInTheSettingsFailsTheRun) {
    ASSERT_EQ(Run({"-LESINNOPPSETT"}).ExitCode, 0);
    SettMapper();
    const RunResult r = Run({"-ZURIDIRAD", "-PARAMS", "DATO=31.02.2026"});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_TRUE(r.Err.starts_with("zuridirad: Zuridirad.exe feilet: ") &&
                r.Err.find("31.02.2026") != std::string::npos)
        << r.Err;
    EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
}

// Settings the job cannot trust: a REVERSER it could only guess at is refused before
// anything is opened; a name it does not know is told and the run goes on.
TEST_F(Entry, ARepostChoiceOtherThanTOrFIsRefusedAndAnUnknownSettingIsTold) {
    for (const char* innstilling : {"DATO=01.03.2024,REVERSER=X", "REVERSER=", "REVERSER=t"}) {
        const RunResult r = Run({"-ZURIDIRAD", "-PARAMS", innstilling});
        EXPECT_EQ(r.ExitCode, 2) << innstilling;
        EXPECT_TRUE(r.Err.starts_with("zuridirad: -ZURIDIRAD: REVERSER=")) << r.Err;
        EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
    }
    EXPECT_FALSE(std::filesystem::exists(SirkoDb())) << "nothing is opened";

    ASSERT_EQ(Run({"-LESINNOPPSETT"}).ExitCode, 0);
    SettMapper();
    const RunResult r = Run({"-ZURIDIRAD", "-PARAMS", "REVERSE=T"});
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Err, "zuridirad: ukjent innstilling 'REVERSE' i -PARAMS; den blir ikke brukt\n");
    EXPECT_EQ(
        Query("SELECT COUNT(*) FROM LOGG WHERE LOGGTYPE = 2 AND LOGGMELDING = 'Zuridirad.exe: "
              "ukjent innstilling ''REVERSE'' i -PARAMS; den blir ikke brukt'"),
        (Rows{{"1"}}));
}

// A re-post (DATO) that finds another run holding the store did not happen, and says
// so; a night that finds it leaves the work to the other run.
TEST_F(Entry, ADateAskedForWhileAnotherRunHoldsTheStoreFailsTheRun) {
    ASSERT_EQ(Run({"-LESINNOPPSETT"}).ExitCode, 0);
    SettMapper();
    const int fd = ::open((SirkoDb() + ".zuridirad.lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const RunResult omposter = Run({"-ZURIDIRAD", "-PARAMS", "DATO=01.03.2024"});
    const RunResult natt = Run({"-ZURIDIRAD"});
    ::close(fd);
    EXPECT_EQ(omposter.ExitCode, 1);
    EXPECT_NE(omposter.Err.find("En annen kjøring av jobben pågår"), std::string::npos)
        << omposter.Err;
    EXPECT_NE(omposter.Err.find("DATO ble ikke kontert"), std::string::npos) << omposter.Err;
    EXPECT_EQ(natt.ExitCode, 0) << natt.Err;
}

// A store another process holds locked: the run cannot write, not even its log, and
// says so on standard error with exit code 1 after a bounded wait.
TEST_F(Entry, ARunOnALockedStoreSaysSo) {
    ASSERT_EQ(Run({"-LESINNOPPSETT"}).ExitCode, 0);
    sqlite3* annen = nullptr;
    ASSERT_EQ(sqlite3_open(SirkoDb().c_str(), &annen), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(annen, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const RunResult r = Run({"-ZURIDIRAD"});
    sqlite3_exec(annen, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(annen);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_TRUE(r.Err.starts_with("zuridirad: ") && r.Err.ends_with("database is locked\n"))
        << r.Err;
    EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
}

TEST_F(Entry, AStartFailureBeforeTheLogExistsEndsWithOneLineAndExitCodeOne) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::string message;
    };
    const Case cases[] = {
        {"unknown driver", [&] { std::ofstream(Dir() + "Sirko.ini") << "DRIVER=INTERBASE\r\n"; },
         "INTERBASE"},
        {"data is a file", [&] { std::ofstream(Dir() + "data") << "not a folder"; }, "data"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(Dir() + "data");
        std::filesystem::remove(Dir() + "Sirko.ini");
        c.prepare();
        const RunResult r = Run({"-ZURIDIRAD"});
        EXPECT_EQ(r.ExitCode, 1) << c.name;
        // The diagnostic log may add lines of its own; the failure is one "zuridirad:" line.
        std::istringstream lines(r.Err);
        int failureLines = 0;
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("zuridirad: ")) {
                ++failureLines;
                EXPECT_NE(line.find(c.message), std::string::npos) << c.name << ": " << line;
            }
        }
        EXPECT_EQ(failureLines, 1) << c.name << ":\n" << r.Err;
        EXPECT_FALSE(std::filesystem::exists(SirkoDb())) << c.name;
    }
}

// A mistyped program folder must not get a fresh empty store that the night then runs on.
TEST_F(Entry, AProgramFolderThatDoesNotExistIsRefusedAndNothingIsCreated) {
    const std::string missing = Dir() + "finnes-ikke/";
    const auto r =
        sirko::testing::KjoerProgram("zuridirad", {"-ZURIDIRAD"}, {"SIRKO_PROGRAMDIR=" + missing});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Feil, "zuridirad: Programmappen " + missing + " finnes ikke (SIRKO_PROGRAMDIR)\n");
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

} // namespace

TEST_F(Entry, DiagnosticLogGoesToAFileUnlessDebugSendsItToStandardError) {
    RunResult r = Run({"-LESINNOPPSETT"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    std::ifstream file(Dir() + "zuridirad.log");
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("Kobler til SQLite-databasen"), std::string::npos) << text.str();

    r = Run({"-LESINNOPPSETT", "/debug"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_NE(r.Err.find("Kobler til SQLite-databasen"), std::string::npos) << r.Err;
}
