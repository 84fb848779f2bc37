// The one reading of SQL text for everything here that must tell code from quoted
// text and comments: the ":name" marker scan, the SQLite rewrite of the common
// dialect and the splitting of a procedure body into statements. Whatever one of
// them takes for a literal, a quoted name or a comment, the others take for the same.
//
// The rule: '...' is a string literal ('' inside is a quote); "..." and [...] are
// quoted names ("" and ]] inside stand for the closing character); -- is a comment to
// the end of the line (the line break is not part of it); /*...*/ is a comment (not
// nested). Anything opened and not closed runs to the end of the text.
#pragma once

#include <cstddef>
#include <string_view>

namespace sirko {

enum class TSQLRunKind { Code, StringLiteral, QuotedName, Comment };

// A stretch of SQL text of one kind, from the position asked about to End (one past).
struct TSQLRun {
    TSQLRunKind Kind;
    size_t End;
};

// The literal, quoted name or comment that opens at position i, or one character of
// code.
TSQLRun SQLRunAt(std::string_view sql, size_t i);

} // namespace sirko
