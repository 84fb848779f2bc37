// The setup import and the database upgrades on an embedded store: which script
// versions install, what the install tool is given (and that the password reaches it
// only through its environment), what an older database gets added, and that a
// second run changes nothing.
#include "job/Databaseoppgradering.h"
#include "job/OppsettImport.h"
#include "job/Skriptversjon.h"

#include "core/Exceptions.h"
#include "services/Loggdm.h"
#include "services/ParametereDM.h"
#include "support/SqliteRader.h"
#include "support/StoreBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <sys/stat.h>

namespace sirko {
namespace {

using testing::TRader;
using testing::TStoreBuilder;

// Each of the three parts is compared as a number, not as text. So "2.0.10" is older than "2.1.0"
// but newer than "2.0.9", since 10 > 9. Spaces around parts and leading zeros do not count: " 3 .
// 0 . 1 " equals "3.0.1", and "2.01.0" equals "2.1.0".
TEST(Skriptversjon, ComparesPartByPartAsNumbers) {
    const struct {
        const char* ny;
        const char* gammel;
        int svar; // <0 older, 0 equal, >0 newer
    } tilfeller[] = {
        {"2.1.0", "2.0.9", 1},  {"2.1.0", "2.1.0", 0},  {"2.0.10", "2.1.0", -1},
        {"2.0.10", "2.0.9", 1}, {"10.0.0", "9.9.9", 1}, {"3.0.1", " 3 . 0 . 1 ", 0},
        {"2.01.0", "2.1.0", 0},
    };
    // All three operators are checked for every pair, so exactly one of <, == and > must hold, as
    // the expected sign says.
    for (const auto& t : tilfeller) {
        SCOPED_TRACE(std::string(t.ny) + " / " + t.gammel);
        const auto ny = LesSkriptversjon(t.ny), gammel = LesSkriptversjon(t.gammel);
        EXPECT_EQ(ny < gammel, t.svar < 0);
        EXPECT_EQ(ny == gammel, t.svar == 0);
        EXPECT_EQ(ny > gammel, t.svar > 0);
    }
    // Tekst gives the version back as it was read, with "10" kept as two digits.
    EXPECT_EQ(LesSkriptversjon("2.0.10").Tekst(), "2.0.10");
}

// Refused inputs include fewer or more than three parts, letters, a sign before a part, an empty
// part, trailing text after the third number and a part too large to read. Spaces, by contrast,
// were accepted in the test above.
TEST(Skriptversjon, AnythingButThreeNumbersIsRefused) {
    for (const char* tekst : {"", "2.1", "2.1.0.1", "2.a.0", "-1.0.0", "+1.0.0", "2..0", "3.0.1 x",
                              "99999999999.0.0"}) {
        // Accepting an input only adds a failure, so every input is still tried. An exception of
        // any type other than EConvertError escapes the catch and fails the test.
        try {
            LesSkriptversjon(tekst);
            ADD_FAILURE() << "accepted '" << tekst << "'";
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Ugyldig versjon '") + tekst +
                                                 "': ventet tre tall skilt med punktum "
                                                 "(for eksempel 2.1.0)");
        }
    }
}

// The marker is the first line starting with "--", an optional space and "konteringsversjon = "
// spelled exactly. Later markers are ignored (3.0.1 wins over 4.0.0), and a capitalised name, a
// block comment or a missing space around "=" does not count. At most twenty characters follow, so
// "1.2.3 -- a note further out" is cut to "1.2.3 -- a note furt". Trailing spaces are dropped. A
// marker with nothing after it still counts as found.
TEST(Skriptversjon, MarkerIsTheFirstExactOneAndTakesTwentyCharacters) {
    using Linjer = std::vector<std::string>;
    const struct {
        Linjer linjer;
        std::optional<std::string> merke;
    } tilfeller[] = {
        {{"USE Sirko", "-- konteringsversjon = 3.0.1   ", "-- konteringsversjon = 4.0.0"}, "3.0.1"},
        {{"/* Konteringsversjon = 3.0.1 */", "-- konteringsversjon=3.0.1"}, std::nullopt},
        {{"--konteringsversjon = 1.2.3 -- a note further out"}, "1.2.3 -- a note furt"},
        {{"-- konteringsversjon = "}, ""},
        {{}, std::nullopt},
    };
    for (const auto& t : tilfeller)
        EXPECT_EQ(FinnVersjonsmerke(t.linjer), t.merke);
}

// An embedded store with the parameter catalogue, the job's log and its collaborators.
class OppsettTest : public ::testing::Test {
protected:
    // The parameter catalogue and the log both use the "Sirko" layer, so the code under test reads
    // and writes the same database that Rader inspects. LOGG is emptied after the defaults are
    // installed, so each test's Logg() holds only what the code under test wrote.
    OppsettTest() {
        parametere.SetLayer(CreateDataAccessLayer("Sirko"));
        logg.SetLayer(CreateDataAccessLayer("Sirko"));
        parametere.InstallDefaultParams();
        store.Exec("DELETE FROM LOGG");
    }

    // The default dialect is SQLite. The import tests pass MSSQL to reach the script install path.
    // The environment holds pointers to the fixture's members, so it must not outlive the fixture.
    TMiljoe Miljoe(TDialekt dialekt = TDialekt::SQLite) {
        return TMiljoe{.LagKlasse = DataAccessLayerClass,
                       .Parametere = &parametere,
                       .Logg = &logg,
                       .ProgramMappe = store.ProgramFolder(),
                       .Dialekt = dialekt,
                       .DBFunksjoner = DBFunksjonerClass};
    }

    // Rows are read from the store's data file for the named database. BANKKORT is read from
    // "SirkoStoreVaresalg" rather than the default.
    TRader Rader(const std::string& sql, const std::string& database = "Sirko") {
        return testing::LesRader(store.DataFile(database), sql);
    }
    // LOGGTYPE and LOGGMELDING, oldest first.
    TRader Logg() { return Rader("SELECT LOGGTYPE, LOGGMELDING FROM LOGG ORDER BY LOGGID"); }

    // store is declared first, so it is built before, and destroyed after, the catalogue and the
    // log that use it.
    TStoreBuilder store;
    TZRBParams parametere;
    TLogg logg;
};

// ---- Database upgrades ----

class Oppgradering : public OppsettTest {
protected:
    // Each call builds a fresh upgrader. When a test runs it twice, the second run can only learn
    // what was done from the database itself.
    void Oppgrader() {
        const TMiljoe miljoe = Miljoe();
        TDatabaseoppgradering(miljoe).OppgraderOppsett();
    }

    // The tables the upgrades touch, as text, to compare one run with the next.
    std::string Tilstand() {
        // Every value is written followed by '|' and rows are not marked. This is enough to
        // compare two runs of the same tables for equality.
        std::ostringstream ut;
        for (const char* sql :
             {"SELECT * FROM VAREEGENSKAP ORDER BY 1", "SELECT * FROM TIDSSTYRING ORDER BY 1",
              "SELECT * FROM EKSPORTS ORDER BY 1", "SELECT * FROM MENY ORDER BY 1",
              "SELECT NAVN, VERDI FROM PARAMETERE ORDER BY NR",
              "SELECT RAPPORTNAVN FROM FINANSRAPPORT ORDER BY 1",
              "SELECT name, type FROM pragma_table_info('DAZIRAZUZSOPPGJOERLINJE')"})
            for (const auto& rad : Rader(sql))
                for (const auto& verdi : rad)
                    ut << verdi << '|';
        // The card table is read from the sales database, where the upgrade writes it.
        for (const auto& rad :
             Rader("SELECT * FROM BANKKORT ORDER BY TYPENR", "SirkoStoreVaresalg"))
            for (const auto& verdi : rad)
                ut << verdi << '|';
        return ut.str();
    }
};

// The upgrade adds FRITEKST3 back as VARCHAR(50) and overwrites goods property 41 while keeping 7
// and adding 42. It copies the cards into the sales database and replaces the old scheduler row.
// It also drops export format 9, renames the menu entry and report setting to their _v2 names, and
// removes the old report rows.
TEST_F(Oppgradering, AnOlderDatabaseGetsColumnsBankCardsSchedulerRowAndRenamedSetup) {
    // A database from before FRITEKST3, with the first generation's remains.
    store.Exec("ALTER TABLE DAZIRAZUZSOPPGJOERLINJE DROP COLUMN FRITEKST3");
    store.Exec("INSERT INTO VAREEGENSKAP VALUES (41, 'Gammel'), (7, 'Annen')");
    store.AddBankkort(3, "Visa");
    store.AddBankkort(1, "BankAxept");
    // The old row has command 28 and the old program. The new row gets number 5: the highest
    // number present before the run (4) plus one, even though row 4 is deleted.
    store.Exec("INSERT INTO TIDSSTYRING (TIDSSTYRINGID, KOMMANDO, PARAMETERE) VALUES (4, 28, "
               "'C:\\SIRKO\\DAZIRAZUZ.EXE -KONTERING')");
    // Only the export with FORMAT 9 is removed; the one with FORMAT 3 stays.
    store.Exec("INSERT INTO EKSPORTS (EKSPORTSID, FORMAT) VALUES (1, 9), (2, 3)");
    store.Exec("INSERT INTO MENY (MENYID, PARAMETERE) VALUES (1, 'Dazirazuzsrapport'), (2, 'X')");
    store.AddRapport({.RapportNavn = "Dazirazuzsoppgjoer"});
    store.AddRapport({.RapportNavn = "Dazirazuzsrapport"});
    store.AddRapport({.RapportNavn = "Dazirazuzsoppgjoer_v2"});
    // This precondition makes sure the rename below comes from the upgrade, not from the defaults.
    ASSERT_EQ(parametere.ReadString("DAZIRAZUZSNAVN"), "Dazirazuzsoppgjoer");

    Oppgrader();

    EXPECT_EQ(Rader("SELECT type FROM pragma_table_info('DAZIRAZUZSOPPGJOERLINJE') WHERE name = "
                    "'FRITEKST3'"),
              (TRader{{"VARCHAR(50)"}}));
    EXPECT_EQ(Rader("SELECT * FROM VAREEGENSKAP ORDER BY 1"),
              (TRader{{"7", "Annen"}, {"41", "Reseptbelagt apotekvare"}, {"42", "Ruter OSL"}}));
    // Cards are copied in TYPENR order, each with an empty PROSJEKTKODE.
    EXPECT_EQ(Rader("SELECT * FROM BANKKORT ORDER BY TYPENR", "SirkoStoreVaresalg"),
              (TRader{{"1", "BankAxept", ""}, {"3", "Visa", ""}}));
    EXPECT_EQ(Rader("SELECT name FROM pragma_table_info('BANKKORT')", "SirkoStoreVaresalg"),
              (TRader{{"TYPENR"}, {"NAVN"}, {"PROSJEKTKODE"}}));
    // The old row (command 28) goes; the new one starts the job nightly at 00:30:01.
    EXPECT_EQ(Rader("SELECT TIDSSTYRINGID, JOBBTYPE, DAGIMAANED, UTFOERDATO, UTFOERTID, "
                    "NESTEGANG, KOMMANDO, NODENR, PARAMETERE, VENT, SISTUTFOERT, TIMEOUT, "
                    "SISTETIMEOUT, FLGAKTIV FROM TIDSSTYRING"),
              (TRader{{"5", "1", "", "", "00:30:01", "2011-04-01 00:30:01.000", "3", "1",
                       "C:\\SIRKO\\ZURIDIRAD.EXE -ZURIDIRAD", "T", "", "", "", "T"}}));
    EXPECT_EQ(Rader("SELECT EKSPORTSID FROM EKSPORTS"), (TRader{{"2"}}));
    EXPECT_EQ(Rader("SELECT PARAMETERE FROM MENY ORDER BY MENYID"),
              (TRader{{"Dazirazuzsrapport_v2"}, {"X"}}));
    EXPECT_EQ(Rader("SELECT RAPPORTNAVN FROM FINANSRAPPORT"), (TRader{{"Dazirazuzsoppgjoer_v2"}}));
    EXPECT_EQ(parametere.ReadString("DAZIRAZUZSNAVN"), "Dazirazuzsoppgjoer_v2");
    // Both steps log one type-1 entry each, in this order.
    EXPECT_EQ(Logg(), (TRader{{"1", "Zuridirad.exe: Databaseoppgraderinger"},
                              {"1", "Zuridirad.exe: OppsettEndringer"}}));
}

// The first run does the full work because the column is missing. The second run must then leave
// every table as it was.
TEST_F(Oppgradering, ASecondRunChangesNothing) {
    store.AddBankkort(2, "Mastercard");
    store.Exec("ALTER TABLE DAZIRAZUZSOPPGJOERLINJE DROP COLUMN FRITEKST3");
    Oppgrader();
    // Hand-made changes that a second run must leave alone: the goods properties are
    // written only with the column, and a present scheduler row is kept as it is.
    store.Exec("UPDATE VAREEGENSKAP SET VAREEGENSKAPNAVN = 'Endret' WHERE VAREEGENSKAPNR = 41");
    store.Exec("UPDATE TIDSSTYRING SET UTFOERTID = '01:15:00'");
    const std::string foer = Tilstand();
    // The log is cleared so that only the second run's entries are compared. The same two entries
    // show that each run logs its steps even when it changes nothing.
    store.Exec("DELETE FROM LOGG");

    Oppgrader();

    EXPECT_EQ(Tilstand(), foer);
    EXPECT_EQ(Logg(), (TRader{{"1", "Zuridirad.exe: Databaseoppgraderinger"},
                              {"1", "Zuridirad.exe: OppsettEndringer"}}));
}

// An empty table gets row 1. A row counts as present when its parameters name the job's program in
// any letter case, as row 7 in lower case shows. A row for another program does not count, so a
// new row 8 (7 + 1) is added next to it.
TEST_F(Oppgradering, SchedulerRowCountsInAnyCaseAndANewOneFollowsTheHighestNumber) {
    Oppgrader();
    EXPECT_EQ(Rader("SELECT TIDSSTYRINGID FROM TIDSSTYRING"), (TRader{{"1"}}))
        << "the first row of an empty table";

    store.Exec("DELETE FROM TIDSSTYRING");
    store.Exec("INSERT INTO TIDSSTYRING (TIDSSTYRINGID, KOMMANDO, PARAMETERE) VALUES "
               "(7, 3, 'c:\\sirko\\zuridirad.exe -zuridirad')");
    Oppgrader();
    EXPECT_EQ(Rader("SELECT TIDSSTYRINGID FROM TIDSSTYRING"), (TRader{{"7"}}));

    store.Exec("UPDATE TIDSSTYRING SET PARAMETERE = 'C:\\SIRKO\\ANNET.EXE'");
    Oppgrader();
    EXPECT_EQ(
        Rader("SELECT TIDSSTYRINGID, PARAMETERE FROM TIDSSTYRING ORDER BY 1"),
        (TRader{{"7", "C:\\SIRKO\\ANNET.EXE"}, {"8", "C:\\SIRKO\\ZURIDIRAD.EXE -ZURIDIRAD"}}));
}

// The sales database already holds a table without PROSJEKTKODE and one renamed row. The upgrade
// adds the column and the missing rows 2 and 3, and keeps the name "Bankkort" for row 1.
TEST_F(Oppgradering, ABankCardCopyThatStoppedHalfwayIsFinished) {
    for (auto [nr, navn] : {std::pair{1, "BankAxept"}, {2, "Mastercard"}, {3, "Visa"}})
        store.AddBankkort(nr, navn);
    // The table and the first row made it before the last run stopped; a name changed
    // since in the sales database stays.
    store.Exec("CREATE TABLE BANKKORT (TYPENR INTEGER PRIMARY KEY, NAVN TEXT NOT NULL)", {},
               "SirkoStoreVaresalg");
    store.Exec("INSERT INTO BANKKORT VALUES (1, 'Bankkort')", {}, "SirkoStoreVaresalg");

    Oppgrader();

    EXPECT_EQ(
        Rader("SELECT TYPENR, NAVN, PROSJEKTKODE FROM BANKKORT ORDER BY 1", "SirkoStoreVaresalg"),
        (TRader{{"1", "Bankkort", ""}, {"2", "Mastercard", ""}, {"3", "Visa", ""}}));
}

// A view stands in for the table, so its columns can be read but none can be added. The exception
// names the field.
TEST_F(Oppgradering, AColumnThatCannotBeAddedStopsTheUpgradeNamingIt) {
    // A view in place of the table: its columns can be read, none can be added.
    store.Exec("DROP TABLE DAZIRAZUZSOPPGJOERLINJE");
    store.Exec("CREATE VIEW DAZIRAZUZSOPPGJOERLINJE AS SELECT 1 AS ZNR");
    try {
        Oppgrader();
        FAIL() << "the upgrade went on";
    } catch (const Exception& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("Feilet ved opprettelse av felt FRITEKST3: "))
            << e.what();
    }
    // Both tables are still empty, so the goods properties and the scheduler row come after the
    // column step and are not written once it fails.
    EXPECT_EQ(Rader("SELECT COUNT(*) FROM VAREEGENSKAP"), (TRader{{"0"}}));
    EXPECT_EQ(Rader("SELECT COUNT(*) FROM TIDSSTYRING"), (TRader{{"0"}}));
}

// ---- Setup import ----

// Writes the main install script with the given marker line.
void SkrivSkript(const std::string& programMappe, const std::string& merkelinje) {
    // The tests expect the result at Dazirazuzsoppgjoer/scripts/1.install_hoved.sql under the
    // program folder.
    const std::string mappe = programMappe + kSkriptmappe;
    std::filesystem::create_directories(mappe);
    // The file is written in binary so its "\r\n" endings reach it unchanged. The marker line,
    // with "\r" after it, must still be found.
    std::ofstream(mappe + kHovedskript, std::ios::binary) << "\xEF\xBB\xBFUSE Sirko\r\n"
                                                          << merkelinje << "\r\nGO\r\n";
}

class Import : public OppsettTest {
protected:
    // The setup name ending in _v3 selects the version 3 path. The installed version starts at
    // 2.1.0.
    Import() {
        parametere.WriteString("DAZIRAZUZSNAVN", "Dazirazuzsoppgjoer_v3");
        store.SetParameter("DAZIRAZUZVERSJON", "2.1.0");
    }

    // Runs the import; the tool calls are recorded and answered as a tool that ran well.
    void LesInn(TDialekt dialekt) {
        const TMiljoe miljoe = Miljoe(dialekt);
        // The second argument counts definition imports in importer, and the password source
        // always returns "hemmelig".
        TOppsettImport import(
            miljoe, [this] { ++importer; }, TInstallasjonsverktoey{}, [] { return "hemmelig"; },
            [&](const TProsessKall& kall) {
                kall_.push_back(kall);
                return TProsessSvar{.Startet = true, .Utgangskode = 0};
            });
        import.LesInnOppsett();
    }

    // Both counters are kept across LesInn calls; the table-driven test clears kall_ for each
    // case.
    int importer = 0;
    std::vector<TProsessKall> kall_;
};

// With a version 2 setup, only the definitions are imported. The tool is never called, even on SQL
// Server with a newer script present.
TEST_F(Import, VersionTwoOnlyImportsTheDefinitions) {
    parametere.WriteString("DAZIRAZUZSNAVN", "Dazirazuzsoppgjoer_v2");
    SkrivSkript(store.ProgramFolder(), "-- konteringsversjon = 9.0.0");
    LesInn(TDialekt::MSSQL);
    EXPECT_EQ(importer, 1);
    EXPECT_TRUE(kall_.empty());
    EXPECT_EQ(Logg(), (TRader{{"1", "Zuridirad.exe: LesInnOppsett"}}));
}

// On the embedded store, version 3 still imports the definitions but runs no script; the log
// explains why.
TEST_F(Import, VersionThreeOnTheEmbeddedStoreSaysThereIsNoScript) {
    SkrivSkript(store.ProgramFolder(), "-- konteringsversjon = 9.0.0");
    LesInn(TDialekt::SQLite);
    EXPECT_EQ(importer, 1);
    EXPECT_TRUE(kall_.empty());
    EXPECT_EQ(Logg(),
              (TRader{{"1", "Zuridirad.exe: LesInnOppsett"},
                      {"1", "Zuridirad: Den innebygde databasen har ikke noe "
                            "installasjonsskript; versjon 3 installeres bare på SQL Server"}}));
}

// An equal version also installs, and logs "Lik" instead of "Ny". An older version logs a type-3
// warning and does not install. A line without the exact marker logs nothing further and does not
// install.
TEST_F(Import, InstallsAnEqualOrNewerScriptVersionOnly) {
    const struct {
        const char* merkelinje;
        const char* installert;
        std::vector<std::string> logg; // after "LesInnOppsett"; type 1 unless "!" first
        bool installeres;
    } tilfeller[] = {
        {"-- konteringsversjon = 2.1.0",
         "2.0.9",
         {"Zuridirad: Ny versjon funnet: 2.1.0 , gammel versjon 2.0.9",
          "Zuridirad: Installasjonsskriptet 1.install_hoved.sql for versjon 2.1.0 er kjørt"},
         true},
        {"-- konteringsversjon = 2.1.0",
         "2.1.0",
         {"Zuridirad: Lik versjon funnet: 2.1.0 , gammel versjon 2.1.0",
          "Zuridirad: Installasjonsskriptet 1.install_hoved.sql for versjon 2.1.0 er kjørt"},
         true},
        {"-- konteringsversjon = 2.0.10",
         "2.1.0",
         {"!Zuridirad: Ny versjon er eldre enn installert versjon: 2.0.10 , gammel versjon 2.1.0"},
         false},
        {"--konteringsversjon = 3.0.1          ",
         "2.0.10",
         {"Zuridirad: Ny versjon funnet: 3.0.1 , gammel versjon 2.0.10",
          "Zuridirad: Installasjonsskriptet 1.install_hoved.sql for versjon 3.0.1 er kjørt"},
         true},
        {"-- version 3.0.1", "2.0.0", {}, false},
    };
    for (const auto& t : tilfeller) {
        SCOPED_TRACE(t.merkelinje + std::string(" / ") + t.installert);
        SkrivSkript(store.ProgramFolder(), t.merkelinje);
        // The script, the installed version, the log and the recorded calls are reset for each
        // case, so one case cannot affect the next.
        store.SetParameter("DAZIRAZUZVERSJON", t.installert);
        store.Exec("DELETE FROM LOGG");
        kall_.clear();

        LesInn(TDialekt::MSSQL);

        // A "!" prefix in a case turns the entry into type 3, with the "!" removed.
        TRader forventet{{"1", "Zuridirad.exe: LesInnOppsett"}};
        for (const std::string& linje : t.logg)
            forventet.push_back(linje.starts_with("!")
                                    ? std::vector<std::string>{"3", linje.substr(1)}
                                    : std::vector<std::string>{"1", linje});
        EXPECT_EQ(Logg(), forventet);
        // ASSERT stops this case before kall_[0] is read when no call was made.
        ASSERT_EQ(kall_.size(), t.installeres ? 1u : 0u);
        if (!t.installeres) continue;
        const std::string skript =
            store.ProgramFolder() + "Dazirazuzsoppgjoer/scripts/1.install_hoved.sql";
        EXPECT_EQ(kall_[0].Program, "sqlcmd");
        // The password appears nowhere among the arguments. "-b" and "-i" come last before the
        // script path.
        EXPECT_EQ(kall_[0].Argumenter,
                  (std::vector<std::string>{"-S", ".\\QYSirko", "-U", "QYSirkoLogin", "-b", "-i",
                                            skript}));
        // The password reaches the tool only as SQLCMDPASSWORD in the child's environment.
        EXPECT_EQ(kall_[0].Miljoe, (std::vector<std::pair<std::string, std::string>>{
                                       {"SQLCMDPASSWORD", "hemmelig"}}));
    }
}

// A missing script ends the import with an EInOutError naming its path. A missing DAZIRAZUZVERSJON
// parameter ends it with its own message. Neither case reaches the tool.
TEST_F(Import, AMissingScriptOrInstalledVersionStopsTheImportWithItsCause) {
    try {
        LesInn(TDialekt::MSSQL);
        ADD_FAILURE() << "a missing script was not noticed";
    } catch (const EInOutError& e) {
        EXPECT_NE(std::string(e.what()).find("Dazirazuzsoppgjoer/scripts/1.install_hoved.sql"),
                  std::string::npos)
            << e.what();
    }

    SkrivSkript(store.ProgramFolder(), "-- konteringsversjon = 2.1.0");
    store.Exec("DELETE FROM PARAMETERE WHERE NAVN = 'DAZIRAZUZVERSJON'");
    try {
        LesInn(TDialekt::MSSQL);
        ADD_FAILURE() << "a missing installed version was not noticed";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Parameteren DAZIRAZUZVERSJON finnes ikke; installert versjon er ukjent");
    }
    EXPECT_TRUE(kall_.empty());
}

// ---- The tool itself, through the program's process launcher ----

// A stand-in for sqlcmd, first on PATH while it lives, that writes its arguments (one
// per line) and the password variable it was given next to itself and ends as told:
// with an exit code, or killed.
class TFalskSqlcmd {
public:
    // The folder is placed first on PATH so "sqlcmd" resolves to the script written here. If PATH
    // was unset, "/usr/bin:/bin" follows so the shell and printf can still be found.
    TFalskSqlcmd() {
        std::filesystem::create_directories(mappe);
        if (const char* path = std::getenv("PATH")) gammelPath_ = path;
        setenv("PATH", (mappe + ":" + gammelPath_.value_or("/usr/bin:/bin")).c_str(), 1);
    }
    // PATH is restored exactly, or unset if it was unset before, so later tests find the real
    // tools.
    ~TFalskSqlcmd() {
        if (gammelPath_)
            setenv("PATH", gammelPath_->c_str(), 1);
        else
            unsetenv("PATH");
        std::filesystem::remove_all(mappe);
    }
    // Copying is refused because each copy would restore PATH and delete the folder on its own
    // destruction.
    TFalskSqlcmd(const TFalskSqlcmd&) = delete;
    TFalskSqlcmd& operator=(const TFalskSqlcmd&) = delete;

    // slutt: "exit N" or "kill -9 $$".
    void Lag(const std::string& slutt) {
        // Earlier outputs are removed so that a run that never starts leaves no files from the
        // previous case.
        std::filesystem::remove(mappe + "argv");
        std::filesystem::remove(mappe + "passord");
        // Each argument is written on its own line. "${SQLCMDPASSWORD-(ingen)}" writes "(ingen)"
        // only when the variable is unset, so an empty password is still written as empty.
        std::ofstream(Fil()) << "#!/bin/sh\n"
                             << "printf '%s\\n' \"$@\" > '" << mappe << "argv'\n"
                             << "printf '%s' \"${SQLCMDPASSWORD-(ingen)}\" > '" << mappe
                             << "passord'\n"
                             << slutt << "\n";
        // The executable bits are needed for PATH lookup to run the script.
        chmod(Fil().c_str(), 0755);
    }
    // With the file gone, the launcher cannot find any "sqlcmd" in the fake folder.
    void Fjern() { std::filesystem::remove(Fil()); }
    // A file that does not exist reads as an empty string.
    std::string Les(const std::string& navn) const {
        std::ifstream inn(mappe + navn);
        return {std::istreambuf_iterator<char>(inn), {}};
    }

    // The process id in the name keeps test processes running at once from sharing the folder.
    const std::string mappe =
        (std::filesystem::temp_directory_path() / ("falsk-sqlcmd-" + std::to_string(::getpid())))
            .string() +
        "/";

private:
    std::string Fil() const { return mappe + "sqlcmd"; }
    std::optional<std::string> gammelPath_;
};

// The import runs through the program's own launcher, not a recorder. The exit code, a kill and a
// missing tool each give their own log line.
TEST_F(Import, RunsTheToolOnPathWithThePasswordOnlyInItsEnvironmentAndLogsItsFailures) {
    SkrivSkript(store.ProgramFolder(), "-- konteringsversjon = 2.1.0");
    TFalskSqlcmd sqlcmd;
    const std::string skript =
        store.ProgramFolder() + "Dazirazuzsoppgjoer/scripts/1.install_hoved.sql";
    const struct {
        const char* slutt; // none: the tool is missing
        std::string logg;
    } tilfeller[] = {
        {"exit 0", "1|Zuridirad: Installasjonsskriptet 1.install_hoved.sql for versjon 2.1.0 er "
                   "kjørt"},
        {"exit 1", "3|Zuridirad: Installasjonsskriptet 1.install_hoved.sql feilet: sqlcmd endte "
                   "med kode 1"},
        {"kill -9 $$",
         "3|Zuridirad: Installasjonsskriptet 1.install_hoved.sql feilet: sqlcmd ble avbrutt"},
        {nullptr, "3|Zuridirad: Fant ikke SQL Server-verktøyet sqlcmd (No such file or "
                  "directory); installasjonsskriptet er ikke kjørt. Legg sqlcmd i PATH eller "
                  "sett ZURIDIRAD_SQLCMD til verktøyets sti"},
    };
    for (const auto& t : tilfeller) {
        SCOPED_TRACE(t.slutt ? t.slutt : "missing");
        if (t.slutt)
            sqlcmd.Lag(t.slutt);
        else
            sqlcmd.Fjern();
        store.Exec("DELETE FROM LOGG");

        const TMiljoe miljoe = Miljoe(TDialekt::MSSQL);
        // Without a launcher argument, the real process start is used. The password source returns
        // "plovbrunq".
        TOppsettImport(
            miljoe, [] {}, TInstallasjonsverktoey{}, [] { return std::string("plovbrunq"); })
            .LesInnOppsett();

        const TRader logg = Logg();
        // The three entries are the import start, the version found and the result. Only the
        // result differs between cases.
        ASSERT_EQ(logg.size(), 3u);
        EXPECT_EQ(logg[2][0] + "|" + logg[2][1], t.logg);
        // When the tool is missing, no files were written to compare.
        if (!t.slutt) continue;
        EXPECT_EQ(sqlcmd.Les("argv"), "-S\n.\\QYSirko\n-U\nQYSirkoLogin\n-b\n-i\n" + skript + "\n");
        EXPECT_EQ(sqlcmd.Les("passord"), "plovbrunq");
        // After the run, the test's own environment has no SQLCMDPASSWORD, so the child's variable
        // did not leak back.
        EXPECT_EQ(std::getenv("SQLCMDPASSWORD"), nullptr) << "left in the job's environment";
    }
}

// Arguments with spaces, an empty argument and shell characters arrive as written. A password with
// a quote, semicolon and dollar sign arrives intact. The value the job had before the run is kept.
TEST(Prosessstart, ArgumentsAndEnvironmentPassUnchangedAndTheJobsOwnValueStays) {
    TFalskSqlcmd sqlcmd;
    sqlcmd.Lag("exit 3");
    setenv("SQLCMDPASSWORD", "fra foer", 1);
    const TProsessSvar svar =
        StartOgVent({.Program = "sqlcmd",
                     .Argumenter = {"/opt/sirko program/a b.sql", "", "x;$(y)"},
                     .Miljoe = {{"SQLCMDPASSWORD", "pl'ov brunq;$x"}}});
    // The value is read and then unset before the checks, so later tests never inherit it.
    const char* etter = std::getenv("SQLCMDPASSWORD");
    const std::string egen = etter ? etter : "(ingen)";
    unsetenv("SQLCMDPASSWORD");
    EXPECT_TRUE(svar.Startet);
    // The child's exit code 3 is reported as given, not treated as a launch failure.
    EXPECT_EQ(svar.Utgangskode, 3);
    EXPECT_EQ(sqlcmd.Les("argv"), "/opt/sirko program/a b.sql\n\nx;$(y)\n");
    EXPECT_EQ(sqlcmd.Les("passord"), "pl'ov brunq;$x");
    EXPECT_EQ(egen, "fra foer") << "the password never enters the job's own environment";
    // An argument containing a double quote is refused with an Exception instead of being started.
    EXPECT_THROW(StartOgVent({.Program = "sqlcmd", .Argumenter = {"a\"b"}}), Exception);
}

TEST(Installasjonsverktoey, SettingsComeFromTheEnvironmentWhenSet) {
    // Without the variables, the tool is "sqlcmd" on PATH with the local server name.
    const TInstallasjonsverktoey standard = TInstallasjonsverktoey::FraMiljoe();
    EXPECT_EQ(standard.Program, "sqlcmd");
    EXPECT_EQ(standard.Server, ".\\QYSirko");

    setenv("ZURIDIRAD_SQLCMD", "/opt/mssql-tools18/bin/sqlcmd", 1);
    setenv("ZURIDIRAD_SQLCMD_SERVER", "butikkserver,1433", 1);
    const TInstallasjonsverktoey satt = TInstallasjonsverktoey::FraMiljoe();
    // Both variables are unset right after reading, so later tests see the defaults again.
    unsetenv("ZURIDIRAD_SQLCMD");
    unsetenv("ZURIDIRAD_SQLCMD_SERVER");
    EXPECT_EQ(satt.Program, "/opt/mssql-tools18/bin/sqlcmd");
    EXPECT_EQ(satt.Server, "butikkserver,1433");
    // The user has no variable here, so it keeps its default when the others are set.
    EXPECT_EQ(satt.Bruker, "QYSirkoLogin");
}

} // namespace
} // namespace sirko
