// Running a procedure body of PROSEDYRE on the embedded store.
#include "EmbeddedProcedure.h"

#include "SQLScanner.h"
#include "dbXDataAccessLayer.h"

#include "core/Text.h"

#include <algorithm>
#include <cmath>

namespace sirko {

namespace {

// The body is the first column of the row found; an empty result means there is no such procedure.
constexpr const char* kProcedureBodySQL = "SELECT SQLTEKST FROM PROSEDYRE WHERE NAVN = :NAVN";
// SQLite savepoint statements. After ROLLBACK TO the savepoint stays open, so the error path still
// releases it.
constexpr const char* kSavepointSQL = "SAVEPOINT zuridirad_proc";
constexpr const char* kRollbackToSavepointSQL = "ROLLBACK TO zuridirad_proc";
constexpr const char* kReleaseSavepointSQL = "RELEASE zuridirad_proc";

// Compares with SameText, ignoring case. Returns names.size() when the name is absent, which
// callers test for.
size_t IndexOfName(const std::vector<std::string>& names, const std::string& name) {
    return static_cast<size_t>(
        std::find_if(names.begin(), names.end(),
                     [&](const std::string& n) { return SameText(n, name); }) -
        names.begin());
}

} // namespace

std::vector<std::string> SplitProcedureBody(const std::string& body) {
    std::vector<std::string> result;
    std::string current;
    auto flush = [&] {
        // Whitespace-only pieces are dropped, so "A;;B;" gives two statements. The last flush
        // keeps a final statement that has no ";".
        if (!Trim(current).empty()) result.push_back(current);
        current.clear();
    };
    for (size_t i = 0; i < body.size();) {
        const TSQLRun run = SQLRunAt(body, i);
        if (run.Kind == TSQLRunKind::Comment)
            current += ' ';
        else if (run.Kind == TSQLRunKind::Code && body[i] == ';')
            flush();
        else
            current.append(body, i, run.End - i);
        i = run.End;
    }
    flush();
    return result;
}

int TEmbeddedProcedureRunner::Run(const std::string& procName, const std::vector<Variant>& values) {
    TClientDataSet bodyResult;
    layer_.RunQuery(kProcedureBodySQL, {Variant(procName)}, {}, bodyResult);
    if (bodyResult.IsEmpty())
        throw ESQLDriverError("Fant ikke den lagrede prosedyren '" + procName + "'.");
    const std::vector<std::string> statements = SplitProcedureBody(bodyResult.Fields(0).AsString());

    // Names are kept per statement for binding, and merged without regard to case into one list in
    // order of first appearance. ":A, :B" then ":b, :C" gives A, B, C, and the second value binds
    // both :B and :b.
    std::vector<std::vector<std::string>> statementNames;
    std::vector<std::string> names;
    for (const auto& statement : statements) {
        statementNames.push_back(layer_.ParamNamesOf(statement));
        for (const auto& name : statementNames.back())
            if (IndexOfName(names, name) == names.size()) names.push_back(name);
    }
    // Fewer values than names passes here; the loop raises only when a statement needs a value
    // that was not given.
    if (values.size() > names.size())
        throw EListError("Listeindeksen er utenfor grensene (" + std::to_string(names.size()) +
                         "): prosedyren " + procName + " har " + std::to_string(names.size()) +
                         " parametere");

    // Set before the first statement, so a failure in any later one undoes all earlier ones.
    layer_.RunStatement(kSavepointSQL, {}, {});
    int result = 0;
    try {
        for (size_t s = 0; s < statements.size(); ++s) {
            std::vector<Variant> bound;
            for (const auto& name : statementNames[s]) {
                const size_t index = IndexOfName(names, name);
                if (index >= values.size())
                    throw EDatabaseError("Ingen verdi for parameteren '" + name +
                                         "' i prosedyren " + procName);
                bound.push_back(values[index]);
            }
            TClientDataSet rows;
            layer_.RunQuery(statements[s], bound, {}, rows);
            // Only a result with columns and rows replaces the answer, so a later UPDATE keeps
            // what an earlier SELECT gave.
            if (rows.FieldCount() > 0 && !rows.IsEmpty()) {
                rows.Last();
                const TField& first = rows.Fields(0);
                // The last row's first column is rounded half away from zero (2.5 gives 3); NULL
                // gives 0.
                result = first.IsNull() ? 0 : static_cast<int>(std::llround(first.AsFloat()));
            }
        }
    } catch (...) {
        // Errors of the rollback or release are swallowed, so the statement's own error is
        // rethrown unchanged.
        try {
            layer_.RunStatement(kRollbackToSavepointSQL, {}, {});
            layer_.RunStatement(kReleaseSavepointSQL, {}, {});
        } catch (...) {
            // The statement's own error is the one to report.
        }
        throw;
    }
    // Releasing keeps the work of every statement.
    layer_.RunStatement(kReleaseSavepointSQL, {}, {});
    return result;
}

} // namespace sirko
