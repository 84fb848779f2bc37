// Reading SQL text into code, literals, quoted names and comments.
#include "SQLScanner.h"

namespace sirko {

namespace {

// End of the quoted run opened at i and closed by `close`; a doubled closing
// character stays inside.
size_t QuotedEnd(std::string_view sql, size_t i, char close) {
    for (size_t j = i + 1; j < sql.size(); ++j) {
        if (sql[j] != close) continue;
        if (j + 1 < sql.size() && sql[j + 1] == close) {
            ++j;
            continue;
        }
        return j + 1;
    }
    return sql.size();
}

} // namespace

TSQLRun SQLRunAt(std::string_view sql, size_t i) {
    const char c = sql[i];
    const char next = i + 1 < sql.size() ? sql[i + 1] : '\0';
    switch (c) {
    case '\'':
        return {TSQLRunKind::StringLiteral, QuotedEnd(sql, i, '\'')};
    case '"':
        return {TSQLRunKind::QuotedName, QuotedEnd(sql, i, '"')};
    case '[':
        return {TSQLRunKind::QuotedName, QuotedEnd(sql, i, ']')};
    case '-':
        if (next == '-') {
            const size_t end = sql.find('\n', i + 2);
            return {TSQLRunKind::Comment, end == std::string_view::npos ? sql.size() : end};
        }
        break;
    case '/':
        if (next == '*') {
            const size_t end = sql.find("*/", i + 2);
            return {TSQLRunKind::Comment, end == std::string_view::npos ? sql.size() : end + 2};
        }
        break;
    default:
        break;
    }
    return {TSQLRunKind::Code, i + 1};
}

} // namespace sirko
