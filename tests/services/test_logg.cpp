// The database log: what a row holds, how texts are cleaned, that a failing write
// never reaches the caller, the type column of older tables, report counters and the
// visual-logging switch.
#include "services/Loggdm.h"
#include "services/ParametereDM.h"

#include "core/CoreTestSupport.h"
#include "core/Felles.h"
#include "db/BaseDataAccessLayer.h"
#include "support/CapturedLog.h"
#include "support/StoreBuilder.h"

#include <gtest/gtest.h>

namespace sirko {
namespace {

using testing::ScopedEnv;
using testing::TStoreBuilder;

// Each test starts from an empty LOGG table. The log and the parameter store get separate layers
// on the "Sirko" connection, and node is declared first so NODENR is already 7 when the rest is
// built.
class LoggTest : public ::testing::Test {
protected:
    // Members are constructed in declaration order. The environment variable is therefore set
    // before the store and the log exist, and every row written here carries node 7.
    LoggTest() : node("NODENR", "7") {
        store.Exec("DELETE FROM LOGG");
        logg = std::make_unique<TLogg>();
        logg->SetLayer(CreateDataAccessLayer("Sirko"));
        params.SetLayer(CreateDataAccessLayer("Sirko"));
    }

    // Ordering by LOGGID returns rows in the order they were written, which the tests below rely
    // on.
    std::unique_ptr<TClientDataSet> Rows() {
        return store.Query("SELECT MODULNR, LOGGMELDING, LOGGTYPE, BRUKERNR, NODENR, DATOTID FROM "
                           "LOGG ORDER BY LOGGID");
    }

    ScopedEnv node;
    TStoreBuilder store;
    TZRBParams params;
    std::unique_ptr<TLogg> logg;
};

// Each call writes exactly one row. The type codes are 4 for start, 1 for info, 2 for warning, 3
// for error and 5 for end. The start and end rows use module 0, and the start text carries the
// build number from GetVersionNumbers. The user is 0 and the node comes from NODENR.
TEST_F(LoggTest, EachKindWritesOneRowWithTypeModuleAndNode) {
    int major, minor, release, build;
    GetVersionNumbers(major, minor, release, build);
    logg->LogProgramStarted();
    logg->LogInfo(kModulKontering, "Zuridirad.exe: SingletonExecute");
    logg->LogWarning(kModulKontering, "advarsel");
    logg->LogError(kModulProgram, "Zuridirad.exe feilet: x");
    logg->LogProgramEnded();

    auto rows = Rows();
    const std::vector<std::tuple<int, std::string, int>> expected = {
        {0, "PROGRAM STARTET, Build " + std::to_string(build), 4},
        {28, "Zuridirad.exe: SingletonExecute", 1},
        {28, "advarsel", 2},
        {0, "Zuridirad.exe feilet: x", 3},
        {0, "PROGRAM AVSLUTTET", 5},
    };
    ASSERT_EQ(rows->RecordCount(), 5);
    // The cursor advances once per expected tuple, so the rows must match in count and in order.
    for (const auto& [modul, tekst, type] : expected) {
        EXPECT_EQ(rows->FieldByName("MODULNR").AsInteger(), modul);
        EXPECT_EQ(rows->FieldByName("LOGGMELDING").AsString(), tekst);
        EXPECT_EQ(rows->FieldByName("LOGGTYPE").AsInteger(), type);
        EXPECT_EQ(rows->FieldByName("BRUKERNR").AsInteger(), 0);
        EXPECT_EQ(rows->FieldByName("NODENR").AsInteger(), 7);
        EXPECT_FALSE(rows->FieldByName("DATOTID").IsNull());
        rows->Next();
    }
    EXPECT_EQ(logg->FailureCount(), 0);
    // The current table layout reports its type column as "LoggType". An older layout reports
    // "Type" instead.
    EXPECT_EQ(logg->TypeColumnName(), "LoggType");
}

// 300 two-byte characters make 600 bytes. The stored text is the first 500 bytes, which is 250
// whole characters, so the cut counts characters, not bytes.
TEST_F(LoggTest, TextsAreCleanedAndCutToTwoHundredFiftyCharacters) {
    std::string long300;
    for (int i = 0; i < 300; ++i)
        long300 += "ø"; // two bytes each
    logg->LogInfo(28, long300);
    logg->LogInfo(28, "Kunne ikke lese \"fil\" fra O'Hara");
    auto rows = Rows();
    EXPECT_EQ(rows->FieldByName("LOGGMELDING").AsString(), long300.substr(0, 500));
    rows->Next();
    // Double quotes become single quotes, while existing single quotes are kept as they are.
    EXPECT_EQ(rows->FieldByName("LOGGMELDING").AsString(), "Kunne ikke lese 'fil' fra O'Hara");
}

// A layer whose connection is gone.
class TBrokenLayer : public TDataAccessLayer {
public:
    // Only ExecSQLParams is overridden, so every parameterised write through this layer fails as
    // if the connection had closed.
    TBrokenLayer() : TDataAccessLayer("Sirko") {}
    void ExecSQLParams(const std::string&, const TParams&) override {
        throw EDatabaseError("Connection is closed");
    }
};

// The write fails inside LogError, but the call still returns normally. LastFailure holds the
// cleaned text, then " -> ", then the database message and the SQL with its values filled in, the
// parts separated by \r.
TEST_F(LoggTest, AFailedWriteReturnsNormallyAndIsCounted) {
    logg->SetLayer(std::make_unique<TBrokenLayer>());
    // Setting this to true names the LoggType column in the INSERT, as the expected failure text
    // shows.
    logg->SetLogTypeColumn(true);
    EXPECT_NO_THROW(logg->LogError(28, "Feil \"x\""));
    EXPECT_EQ(logg->FailureCount(), 1);
    EXPECT_EQ(logg->LastFailure(),
              "Feil 'x' -> \rConnection is closed\rINSERT INTO Logg (DatoTid, ModulNr, LoggMelding,"
              "LoggType,BrukerNr,NodeNr) values (CURRENT_TIMESTAMP, 28, 'Feil 'x'', 3, 0, 7)");
    // The rows after a refused one wait for the try at the end, in their order, instead
    // of each waiting out a lock.
    EXPECT_NO_THROW(logg->LogInfo(28, "neste"));
    // "neste" is queued rather than tried, so the failure count stays 1 while two rows now wait.
    EXPECT_EQ(logg->FailureCount(), 1);
    EXPECT_EQ(logg->UnwrittenCount(), 2u);

    // A log with no layer at all also counts the failure instead of throwing.
    TLogg noLayer;
    EXPECT_NO_THROW(noLayer.LogInfo(28, "x"));
    EXPECT_EQ(noLayer.FailureCount(), 1);

    // With /DEBUG each failure is shown on standard error as it happens.
    logg->EchoFailures = true;
    ::testing::internal::CaptureStderr();
    // Ending the program tries the queue, fails again and echoes that failure. The end row joins
    // the queue behind the two waiting rows.
    logg->LogProgramEnded();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("(2): Feil 'x' -> \rConnection is closed"), std::string::npos) << err;
    EXPECT_EQ(logg->UnwrittenCount(), 3u) << "the end row waits behind the refused ones";
}

// The log shares the main connection with the day's transaction: what is logged while
// a day is written must outlive the day's rollback, in the order it was logged.
TEST_F(LoggTest, RowsLoggedInsideATransactionSurviveItsRollbackInOrder) {
    // A separate layer opens the day's transaction, while the log writes on its own layer over the
    // same "Sirko" connection.
    auto lag = CreateDataAccessLayer("Sirko");
    {
        auto transaksjon = lag->BeginDatabaseTransaction();
        logg->LogWarning(28, "advarsel under dagen");
        // This DELETE is rolled back with the transaction. The two log rows around it must still
        // appear, which shows they are not lost with the rollback.
        lag->ExecSQL("DELETE FROM LOGG"); // part of the day: rolled back with it
        logg->LogInfo(28, "avrunding");
    } // rolled back
    logg->LogError(28, "dagen feilet");
    {
        auto transaksjon = lag->BeginDatabaseTransaction();
        logg->LogInfo(28, "godkjent");
        transaksjon->Commit();
    }
    // Flush writes whatever is still held. Afterwards nothing waits, and the four texts appear in
    // the order they were logged.
    logg->Flush();

    auto rows = Rows();
    std::vector<std::string> texts;
    for (rows->First(); !rows->Eof(); rows->Next())
        texts.push_back(rows->FieldByName("LOGGMELDING").AsString());
    EXPECT_EQ(texts, (std::vector<std::string>{"advarsel under dagen", "avrunding", "dagen feilet",
                                               "godkjent"}));
    EXPECT_EQ(logg->UnwrittenCount(), 0u);
}

// A row the database refuses (a lock held elsewhere) is tried again before the end row.
TEST_F(LoggTest, ARefusedRowIsWrittenBeforeTheEndRowOnceTheTableTakesIt) {
    // Renaming the table makes the insert fail, so the error row waits (count 1). Restoring the
    // name lets LogProgramEnded write that row first and the end row after it.
    store.Exec("ALTER TABLE LOGG RENAME TO LOGG_BORTE");
    logg->LogError(0, "Zuridirad.exe feilet: låst");
    EXPECT_EQ(logg->UnwrittenCount(), 1u);
    store.Exec("ALTER TABLE LOGG_BORTE RENAME TO LOGG");
    logg->LogProgramEnded();
    auto rows = Rows();
    ASSERT_EQ(rows->RecordCount(), 2);
    EXPECT_EQ(rows->FieldByName("LOGGMELDING").AsString(), "Zuridirad.exe feilet: låst");
    rows->Next();
    EXPECT_EQ(rows->FieldByName("LOGGMELDING").AsString(), "PROGRAM AVSLUTTET");
    EXPECT_EQ(logg->UnwrittenCount(), 0u);
}

TEST_F(LoggTest, AMissingTableOnARealConnectionIsCountedToo) {
    // With the table dropped, the first write fails at once and is counted. LastFailure starts
    // with the text and the " -> \r" separator.
    store.Exec("DROP TABLE LOGG");
    EXPECT_NO_THROW(logg->LogInfo(28, "tapt"));
    EXPECT_EQ(logg->FailureCount(), 1);
    EXPECT_TRUE(logg->LastFailure().starts_with("tapt -> \r")) << logg->LastFailure();
}

// In the older layout the column is named TYPE. The log uses it without failing, reports "Type",
// and the warning's code 2 lands there.
TEST_F(LoggTest, AnOlderTableWritesTheTypeToItsTypeColumn) {
    store.Exec("DROP TABLE LOGG");
    store.Exec("CREATE TABLE LOGG (LOGGID INTEGER PRIMARY KEY, DATOTID TEXT, MODULNR INTEGER, "
               "LOGGMELDING TEXT, TYPE INTEGER, BRUKERNR INTEGER, NODENR INTEGER)");
    logg->LogWarning(28, "gammel tabell");
    EXPECT_EQ(logg->FailureCount(), 0) << logg->LastFailure();
    EXPECT_EQ(logg->TypeColumnName(), "Type");
    EXPECT_EQ(store.Scalar("SELECT TYPE FROM LOGG").AsInteger(), 2);
}

// The name is trimmed, so "  DAGSRAPPORT " counts as DAGSRAPPORT. A timed run (true) increments
// RAPLOGGTID<name> from 4 to 5. A manual run (false) uses RAPLOGG<name>, which is absent here and
// is not created, yet the run is still logged. UKEBAD's counter holds "x", so its update fails,
// and the failure goes to the captured log instead of being thrown.
TEST_F(LoggTest, ReportCounterLogsTheTrimmedNameAndCountsOnlyExistingCounters) {
    store.SetParameter("RAPLOGGTIDDAGSRAPPORT", "4", 1);
    store.SetParameter("RAPLOGGUKEBAD", "x", 0); // not an INTEGER: swallowed
    testing::TCapturedLog log;
    logg->LogReportCounter("  DAGSRAPPORT ", true, &params);
    logg->LogReportCounter("DAGSRAPPORT", false, &params);
    logg->LogReportCounter("UKEBAD", false, &params);
    EXPECT_NE(log.Text().find("Rapporttelleren for UKEBAD ble ikke oppdatert: "), std::string::npos)
        << log.Text();

    EXPECT_EQ(store.Scalar("SELECT VERDI FROM PARAMETERE WHERE NAVN = 'RAPLOGGTIDDAGSRAPPORT'")
                  .AsString(),
              "5");
    EXPECT_FALSE(params.ParamExists("RAPLOGGDAGSRAPPORT"));
    auto rows = Rows();
    EXPECT_EQ(rows->FieldByName("LOGGMELDING").AsString(), "RAPPORTTELLER: DAGSRAPPORT TIDSSTYRT");
    // Report counter rows are written with module 22. Their texts end in TIDSSTYRT for timed runs
    // and MANUELT for manual ones.
    EXPECT_EQ(rows->FieldByName("MODULNR").AsInteger(), 22);
    rows->Next();
    EXPECT_EQ(rows->FieldByName("LOGGMELDING").AsString(), "RAPPORTTELLER: DAGSRAPPORT MANUELT");
}

// The counter is counted in the store it is given, never in the program-wide one.
TEST_F(LoggTest, ReportCounterCountsInTheStoreItIsGiven) {
    // With nullptr no counter is touched. Only the call given params takes 4 to 5, yet both runs
    // are logged.
    store.SetParameter("RAPLOGGTIDDAGSRAPPORT", "4", 1);
    logg->LogReportCounter("DAGSRAPPORT", true, nullptr);
    logg->LogReportCounter("DAGSRAPPORT", true, &params);
    EXPECT_EQ(params.ReadInteger("RAPLOGGTIDDAGSRAPPORT"), 5);
    EXPECT_EQ(Rows()->RecordCount(), 2) << "both runs are logged";
}

// Rows for the visual-logging module are dropped until SetVisualLogging has been given a store and
// a program name.
TEST_F(LoggTest, VisualLoggingFollowsTheSwitchAndTheProgramList) {
    logg->LogInfo(kModulVisuellLogging, "av");
    EXPECT_EQ(Rows()->RecordCount(), 0);

    // This program is not in the list of programs with visual logging.
    logg->SetVisualLogging(&params, "zuridirad");
    // The switch is read from the store at each log call, so setting it after SetVisualLogging
    // still takes effect.
    store.SetParameter("VISUELLOGGINGAVPROGRAMMER", "1,2,3,4");
    logg->LogInfo(kModulVisuellLogging, "ikke dette programmet");
    EXPECT_EQ(Rows()->RecordCount(), 0);
    // A listed program logs it, by the store the log was given.
    logg->SetVisualLogging(&params, "rovuzuze.exe");
    logg->LogInfo(kModulVisuellLogging, "dette programmet");
    EXPECT_EQ(Rows()->RecordCount(), 1);

    // The list is parsed as integers and compared against the program name as given, so the
    // upper-case name does not match. A non-number in the list raises EConvertError.
    EXPECT_TRUE(logg->VisualLoggingEnabled("2,4", "rovuzuze.exe"));
    EXPECT_FALSE(logg->VisualLoggingEnabled("1,2,3", "rovuzuze.exe"));
    EXPECT_FALSE(logg->VisualLoggingEnabled("1,2,3,4", "ROVUZUZE.EXE"));
    EXPECT_FALSE(logg->VisualLoggingEnabled("1", "zuridirad"));
    EXPECT_THROW(logg->VisualLoggingEnabled("1,x,3", "Sirkofakt.exe"), EConvertError);

    // While visual logging is set, a missing switch row propagates as EParametere instead of being
    // swallowed, unlike failed writes.
    store.Exec("DELETE FROM PARAMETERE WHERE NAVN = 'VISUELLOGGINGAVPROGRAMMER'");
    try {
        logg->LogInfo(kModulVisuellLogging, "uten parameter");
        ADD_FAILURE() << "a missing parameter raises for module 27";
    } catch (const EParametere& e) {
        EXPECT_EQ(e.Message(), "Det finnes ingen parameter med navn 'VISUELLOGGINGAVPROGRAMMER'");
    }
    // The same holds when the row exists but has a type other than STRING.
    store.SetParameter("VISUELLOGGINGAVPROGRAMMER", "1,2", 1);
    try {
        logg->LogInfo(kModulVisuellLogging, "feil type");
        ADD_FAILURE() << "a parameter of the wrong type raises for module 27";
    } catch (const EParametere& e) {
        EXPECT_EQ(e.Message(), "Parameter VISUELLOGGINGAVPROGRAMMER er ikke av type STRING");
    }
}

} // namespace
} // namespace sirko
