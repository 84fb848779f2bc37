// A record of what the data access layer sends, for checking the program's statements
// against a product that cannot run here (SQL Server). When the environment variable
// ZURIDIRAD_SQLOPPTAK names a file, every distinct statement a layer runs is appended
// to it once per process, in the program's common dialect (before the dialect's
// rewrite, so it can be rewritten for any product), with the logical database it went
// to; a procedure is recorded by its name and the number of values it was given.
// Values are never recorded. The file is plain text, one record a line, and several
// programs may append to one file in turn.
#pragma once

#include <string>
#include <vector>

namespace sirko {

enum class TSentKind { Query, Statement, Procedure };

struct TSentStatement {
    TSentKind Kind = TSentKind::Query;
    std::string Database;
    std::string Text;   // the statement, or the procedure's name
    int ValueCount = 0; // procedures: the values bound
    bool operator==(const TSentStatement&) const = default;
};

// Appends the statement to the recording, when one is asked for and the statement is
// new to this process; raises nothing (a record is an aid, never a reason to fail).
void RecordSentStatement(const TSentStatement& statement);

// While one lives in a thread, that thread records nothing: the embedded store's own
// machinery (a procedure body and the look-up of it) is not what a server receives.
class TRecordingPause {
public:
    TRecordingPause();
    ~TRecordingPause();
    TRecordingPause(const TRecordingPause&) = delete;
    TRecordingPause& operator=(const TRecordingPause&) = delete;
};

// The records of a recording file, in the order written; a missing file has none.
std::vector<TSentStatement> ReadSQLRecording(const std::string& file);

} // namespace sirko
