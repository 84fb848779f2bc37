// The recording of sent statements. A record is one line: the kind, the database, the
// value count and the text, separated by tabs, with backslash, tab, line feed and
// carriage return escaped in the text. Each line is written with one append and
// flushed, so that programs run one after the other share a file.
#include "SQLRecording.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <tuple>

namespace sirko {

namespace {

// Counts the TRecordingPause objects alive in this thread; nested pauses work because recording
// resumes only when the count is back to zero.
thread_local int pauseDepth = 0;

const char* KindWord(TSentKind kind) {
    switch (kind) {
    case TSentKind::Query:
        return "query";
    case TSentKind::Statement:
        return "statement";
    case TSentKind::Procedure:
        return "procedure";
    }
    // Reached only for a value outside the three named kinds, which is then written as a query.
    return "query";
}

// Escaping the backslash as well as the breaks keeps Unescaped exact, and leaves the three tabs
// between fields as the only tabs on the line.
std::string Escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A backslash before any other character yields that character, so an escaped backslash gives one
// backslash; a lone backslash at the very end is kept as it is.
std::string Unescaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

struct TRecorder {
    std::mutex Lock;
    // The key holds every field that is written, so the same statement, database and value count
    // is recorded once per process.
    std::set<std::tuple<int, std::string, std::string, int>> Seen;
};

TRecorder& Recorder() {
    static TRecorder recorder;
    return recorder;
}

} // namespace

void RecordSentStatement(const TSentStatement& statement) {
    if (pauseDepth > 0) return;
    // The variable is read on each call; when it is unset or empty, nothing is recorded or
    // remembered.
    const char* file = std::getenv("ZURIDIRAD_SQLOPPTAK");
    if (!file || !*file) return;
    TRecorder& recorder = Recorder();
    std::lock_guard guard(recorder.Lock);
    if (!recorder.Seen
             .emplace(static_cast<int>(statement.Kind), statement.Database, statement.Text,
                      statement.ValueCount)
             .second)
        return;
    const std::string line =
        std::string(KindWord(statement.Kind)) + "\t" + Escaped(statement.Database) + "\t" +
        std::to_string(statement.ValueCount) + "\t" + Escaped(statement.Text) + "\n";
    // The file is opened in append mode and closed for each record; if it cannot be opened, the
    // record is dropped without an error.
    if (FILE* out = std::fopen(file, "a")) {
        std::fwrite(line.data(), 1, line.size(), out);
        std::fclose(out);
    }
}

TRecordingPause::TRecordingPause() {
    ++pauseDepth;
}
TRecordingPause::~TRecordingPause() {
    --pauseDepth;
}

std::vector<TSentStatement> ReadSQLRecording(const std::string& file) {
    std::vector<TSentStatement> records;
    // A missing or unreadable file makes the first getline fail, so the result is empty.
    std::ifstream in(file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // For "query\tMain\t0\tSELECT 1" this gives a=5, b=10 and c=12, and the text starts at 13;
        // a line with fewer than three tabs is skipped.
        const size_t a = line.find('\t');
        const size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
        const size_t c = b == std::string::npos ? b : line.find('\t', b + 1);
        if (c == std::string::npos) continue;
        const std::string kind = line.substr(0, a);
        TSentStatement record;
        // An unknown kind word is read as a query, and a count that is not a number becomes 0
        // through atoi.
        record.Kind = kind == "procedure"   ? TSentKind::Procedure
                      : kind == "statement" ? TSentKind::Statement
                                            : TSentKind::Query;
        record.Database = Unescaped(line.substr(a + 1, b - a - 1));
        record.ValueCount = std::atoi(line.substr(b + 1, c - b - 1).c_str());
        record.Text = Unescaped(line.substr(c + 1));
        records.push_back(std::move(record));
    }
    return records;
}

} // namespace sirko
