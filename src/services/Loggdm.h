// The database log: one row in table Logg per message, read by the suite's log viewer
// and by the staff. It is the batch job's only record, so writing to it never stops
// the job: a failed insert is dropped, counted and kept as the last failure text
// (echoed on standard error when the program runs with /DEBUG). Texts are cut to the
// column's 250 characters, counted as characters, never bytes. The type column is
// LoggType on SQL Server and on the embedded store when its table has it (older
// databases call it Type); it is detected on the first write and kept for the run.
// The log shares the main connection, so a row written while a day's transaction is
// open would vanish with that day's rollback: such rows are held and written as soon
// as the transaction has ended, committed or rolled back. A row whose write failed
// (the database locked or read-only) is kept and tried once more before the end row.
#pragma once

#include "db/Dialekt.h"

#include <deque>
#include <memory>
#include <string>
#include <string_view>

namespace sirko {

class TDataAccessLayer;
class TZRBParams;

// Kinds of log row; the stored LoggType is the kind + 1.
enum TLoggKind : int {
    lkInfo = 0,
    lkWarning = 1,
    lkError = 2,
    lkProgramStarted = 3,
    lkProgramEnded = 4,
};

// Module numbers written by this program.
inline constexpr int kModulProgram = 0;
inline constexpr int kModulRapport = 22;
inline constexpr int kModulVisuellLogging = 27;
inline constexpr int kModulKontering = 28;

inline constexpr size_t kLoggMeldingMaxLength = 250;

class TLogg {
public:
    // Reads the node number.
    TLogg();
    ~TLogg();
    TLogg(const TLogg&) = delete;
    TLogg& operator=(const TLogg&) = delete;

    // The log's table is on this layer; the dialect tells how to find its type column.
    void SetLayer(std::unique_ptr<TDataAccessLayer> layer, TDialekt dialekt = TDialekt::SQLite);
    // Turns visual logging (module 27) on for the program of this file name, as the
    // store's parameter VISUELLOGGINGAVPROGRAMMER lists them. Nothing in this program
    // turns it on; it stays off without a store.
    void SetVisualLogging(TZRBParams* params, std::string programFileName);
    TDataAccessLayer* Layer() const { return layer_.get(); }

    // Never raises for database failures. Module 27 with visual logging on reads the
    // parameter VISUELLOGGINGAVPROGRAMMER, and a bad parameter raises from there.
    void WriteLog(int kind, int module, const std::string& text);
    void LogInfo(int module, const std::string& text) { WriteLog(lkInfo, module, text); }
    void LogWarning(int module, const std::string& text) { WriteLog(lkWarning, module, text); }
    void LogError(int module, const std::string& text) { WriteLog(lkError, module, text); }
    void LogProgramStarted();
    void LogProgramEnded();
    // Writes the held rows now, when the connection has no open transaction.
    void Flush();
    // Rows that are not in the table: held for an open transaction, or refused by the
    // database and not yet written by a later try.
    size_t UnwrittenCount() const { return held_.size() + failed_.size(); }
    // Logs the run of a report and counts it in RAPLOGG<name> or RAPLOGGTID<name> of the
    // given parameter store when that parameter exists; counting errors are swallowed.
    // Without a store the run is only logged.
    void LogReportCounter(const std::string& name, bool scheduled, TZRBParams* params);

    void DetectLogTypeColumn();
    void SetLogTypeColumn(bool hasLoggType);

    // Whether the program's code is in the comma list; an item that is not an integer
    // raises EConvertError.
    bool VisualLoggingEnabled(const std::string& list, std::string_view programFileName) const;
    // 1 to 4 for the suite's programs that show visual logging, 0 for any other.
    static int VisualLoggingProgramCode(std::string_view programFileName);

    // The text as it is stored: double quotes become apostrophes, cut to 250 characters.
    static std::string CleanText(const std::string& text);

    int NodeNr() const { return nodeNr_; }
    int FailureCount() const { return failureCount_; }
    const std::string& LastFailure() const { return lastFailure_; }
    // Error rows logged in this run (written or not), and the first of them: a run that
    // logged an error has failed for its scheduler too.
    int ErrorCount() const { return errorCount_; }
    const std::string& FirstError() const { return firstError_; }
    // The database's own message of the last failed write.
    const std::string& LastFailureCause() const { return lastFailureCause_; }
    bool HasLoggType() const { return hasLoggType_; }
    bool ColumnDetected() const { return columnDetected_; }
    const std::string& TypeColumnName() const { return typeColumnName_; }

    int UserNr = 0;
    // Print each failed write on standard error (the /DEBUG switch).
    bool EchoFailures = false;

private:
    struct THeldRow {
        int kind, module;
        std::string text; // cleaned
    };
    // Writes one row; false (counted as a failure) when the database refused it.
    bool Insert(const THeldRow& row);
    void LogReportRun(const std::string& report, bool scheduled);

    std::unique_ptr<TDataAccessLayer> layer_;
    TDialekt dialekt_ = TDialekt::SQLite;
    TZRBParams* visualLoggingParams_ = nullptr; // null: visual logging off
    std::string programFileName_;
    std::deque<THeldRow> held_;
    std::deque<THeldRow> failed_;
    int nodeNr_ = 0;
    int failureCount_ = 0;
    std::string lastFailure_;
    std::string lastFailureCause_;
    int errorCount_ = 0;
    std::string firstError_;
    bool hasLoggType_ = false;
    bool columnDetected_ = false;
    std::string typeColumnName_ = "Type";
};

// The program-wide log, set by the entry while it exists.
extern TLogg* Logg;

} // namespace sirko
