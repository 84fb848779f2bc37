// The one reading of SQL text: literals, quoted names and comments as the scanner
// sees them, and its three users (marker scan, SQLite rewrite, procedure body split)
// agreeing on them, brackets included.
#include "db/DBHlpr.h"
#include "db/EmbeddedProcedure.h"
#include "db/SQLConnection.h"
#include "db/SQLScanner.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace sirko {
namespace {

using TRuns = std::vector<std::pair<TSQLRunKind, std::string>>;

// Every stretch of the text that is not code, in order.
TRuns QuotedAndComments(std::string_view sql) {
    TRuns runs;
    for (size_t i = 0; i < sql.size();) {
        const TSQLRun run = SQLRunAt(sql, i);
        if (run.Kind != TSQLRunKind::Code) runs.emplace_back(run.Kind, sql.substr(i, run.End - i));
        i = run.End;
    }
    return runs;
}

TEST(SQLScanner, TellsLiteralsQuotedNamesAndCommentsFromCode) {
    constexpr auto S = TSQLRunKind::StringLiteral;
    constexpr auto N = TSQLRunKind::QuotedName;
    constexpr auto C = TSQLRunKind::Comment;
    const struct {
        const char* Sql;
        TRuns Runs;
    } cases[] = {
        {"SELECT A FROM T WHERE B = 1", {}},
        {"'it''s' || 'x'", {{S, "'it''s'"}, {S, "'x'"}}},
        {"\"a\"\"b\" [c]]d] [e'f]", {{N, "\"a\"\"b\""}, {N, "[c]]d]"}, {N, "[e'f]"}}},
        {"a -- one ' two\nb /* three [ */ c", {{C, "-- one ' two"}, {C, "/* three [ */"}}},
        {"'-- no comment' \"/* no */\" [--]",
         {{S, "'-- no comment'"}, {N, "\"/* no */\""}, {N, "[--]"}}},
        {"a - -b / *c", {}},
        {"x 'open", {{S, "'open"}}},
        {"x [open", {{N, "[open"}}},
        {"x /* open", {{C, "/* open"}}},
        {"x --", {{C, "--"}}},
        {"'a''", {{S, "'a''"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sql);
        EXPECT_EQ(QuotedAndComments(c.Sql), c.Runs);
    }
}

// A bracketed name holding a quote, a colon or a semicolon is one name to all three.
TEST(SQLScanner, BracketedNamesAreNamesToEveryUser) {
    const TParsedSQL parsed = ParseSQLParams("SELECT [a:b;c], :x FROM T");
    EXPECT_EQ(parsed.Sql, "SELECT [a:b;c], ? FROM T");
    EXPECT_EQ(parsed.ParamNames, std::vector<std::string>{"x"});

    EXPECT_EQ(SplitProcedureBody("SELECT [a;b] FROM T; -- c;d\nSELECT ';' /* ; */"),
              (std::vector<std::string>{"SELECT [a;b] FROM T", "  \nSELECT ';'  "}));

    const TSQLiteHelper sqlite;
    EXPECT_EQ(sqlite.TranslateSQL("SELECT [it's] FROM T WHERE DATO = '2005-12-31'"),
              "SELECT [it's] FROM T WHERE DATO = '2005-12-31 00:00:00.000'");
    EXPECT_EQ(sqlite.TranslateSQL("SELECT [GetDate()], cast([x)] as date) FROM T"),
              "SELECT [GetDate()], strftime('%Y-%m-%d %H:%M:%f',[x)]) FROM T");
}

} // namespace
} // namespace sirko
