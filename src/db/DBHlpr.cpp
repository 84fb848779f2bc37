// The dialect helper: the process-wide helper object, the SQL Server and SQLite
// rewrites of the common dialect, and the ODBC data source lookup behind the ini
// files. The SQL Server rewrite is three blind text replacements (string literals
// included), as the store's other programs do it. The SQLite rewrite has to make the
// same statements run on a file database that keeps date-times as local ISO text, so
// it works on tokens: it must not touch quoted text except to complete ISO date
// literals to the stored form, or a comparison with '2005-12-31' would never match
// the stored '2005-12-31 00:00:00.000'.
#include "db/DBHlpr.h"

#include "core/SirkoApplication.h"
#include "core/Text.h"
#include "db/BaseDataAccessLayer.h"
#include "db/GDBPassOrd.h"
#include "db/SQLConnection.h"
#include "db/SQLScanner.h"

#include <odbcinst.h>
#include <spdlog/spdlog.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace sirko {

namespace {

struct THelperState {
    THelperClass HelperClass = HelperClassOf<TMSSQLHelper>("TMSSQLHelper");
    std::unique_ptr<TDBHelper> Helper;
    bool UseMSSQL = false;
    TTransactionDesc LastDesc;
    TConnectionResolver Resolver;
    uint32_t NextTransactionId = 1;
};

THelperState& State() {
    static THelperState state;
    return state;
}

// SQLite's own clock, as the local ISO text the store keeps.
constexpr const char* kSQLiteNow = "strftime('%Y-%m-%d %H:%M:%f','now','localtime')";

bool IsIdentStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}
bool IsIdentChar(char c) {
    return IsIdentStart(c) || std::isdigit(static_cast<unsigned char>(c)) || c == '$';
}

size_t SkipBlanks(std::string_view s, size_t i) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
        ++i;
    return i;
}

// Index of the ")" that closes the "(" at open, honouring quotes and comments; npos
// when it is missing.
size_t MatchingParen(std::string_view s, size_t open) {
    int depth = 0;
    for (size_t i = open; i < s.size();) {
        if (const TSQLRun run = SQLRunAt(s, i); run.Kind != TSQLRunKind::Code) {
            i = run.End;
            continue;
        }
        const char c = s[i];
        if (c == '(')
            ++depth;
        else if (c == ')' && --depth == 0)
            return i;
        ++i;
    }
    return std::string_view::npos;
}

bool AllDigits(std::string_view s) {
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return !s.empty();
}

bool IsIsoDate(std::string_view s) {
    return s.size() == 10 && AllDigits(s.substr(0, 4)) && s[4] == '-' &&
           AllDigits(s.substr(5, 2)) && s[7] == '-' && AllDigits(s.substr(8, 2));
}

bool IsIsoTime(std::string_view s) {
    return s.size() == 8 && AllDigits(s.substr(0, 2)) && s[2] == ':' && AllDigits(s.substr(3, 2)) &&
           s[5] == ':' && AllDigits(s.substr(6, 2));
}

// 'YYYY-MM-DD' and 'YYYY-MM-DD HH:MM:SS' become the stored form with time and
// milliseconds; any other literal is copied as it is.
std::string CompleteIsoLiteral(std::string_view literal) {
    const std::string_view body =
        literal.size() >= 2 ? literal.substr(1, literal.size() - 2) : std::string_view();
    if (IsIsoDate(body)) return "'" + std::string(body) + " 00:00:00.000'";
    if (body.size() == 19 && IsIsoDate(body.substr(0, 10)) && body[10] == ' ' &&
        IsIsoTime(body.substr(11)))
        return "'" + std::string(body) + ".000'";
    return std::string(literal);
}

// Walks the code of inner (string literals and comments skipped), calling atTopLevel(i)
// at each character outside all parentheses; atTopLevel answers where the walk goes on.
template <class F> void WalkTopLevel(std::string_view inner, F atTopLevel) {
    int depth = 0;
    for (size_t i = 0; i < inner.size();) {
        if (const TSQLRun run = SQLRunAt(inner, i); run.Kind != TSQLRunKind::Code) {
            i = run.End;
            continue;
        }
        const char c = inner[i];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (depth == 0) {
            i = atTopLevel(i);
            continue;
        }
        ++i;
    }
}

// Position of the last top-level word "as" inside a cast's parentheses, npos if none.
size_t LastTopLevelAs(std::string_view inner) {
    size_t found = std::string_view::npos;
    WalkTopLevel(inner, [&](size_t i) {
        if (!IsIdentStart(inner[i])) return i + 1;
        size_t j = i;
        while (j < inner.size() && IsIdentChar(inner[j]))
            ++j;
        if (SameText(inner.substr(i, j - i), "as")) found = i;
        return j;
    });
    return found;
}

std::string TranslateForSQLite(std::string_view s);

// The cast starting at the "(" at open: a cast to a date type becomes the ISO text of
// the instant (InterBase's dialect-1 date carries the time of day too, and SQL Server
// gets "as datetime"); other casts are kept with their inner text translated.
std::string TranslateCast(std::string_view castWord, std::string_view s, size_t open,
                          size_t close) {
    const std::string_view inner = s.substr(open + 1, close - open - 1);
    const size_t as = LastTopLevelAs(inner);
    if (as != std::string_view::npos) {
        const std::string type = LowerCase(Trim(inner.substr(as + 2)));
        if (type == "date" || type == "datetime" || type == "timestamp")
            return "strftime('%Y-%m-%d %H:%M:%f'," + TranslateForSQLite(Trim(inner.substr(0, as))) +
                   ")";
    }
    return std::string(castWord) + "(" + TranslateForSQLite(inner) + ")";
}

// The arguments of a call whose parentheses enclose inner, split at its top-level
// commas.
std::vector<std::string_view> TopLevelArguments(std::string_view inner) {
    std::vector<std::string_view> arguments;
    size_t start = 0;
    WalkTopLevel(inner, [&](size_t i) {
        if (inner[i] == ',') {
            arguments.push_back(inner.substr(start, i - start));
            start = i + 1;
        }
        return i + 1;
    });
    arguments.push_back(inner.substr(start));
    return arguments;
}

// SQLite's date modifier for a DATEADD unit; empty for a unit the rewrite leaves alone.
std::string SQLiteModifierOf(std::string_view unit) {
    const std::string u = LowerCase(Trim(unit));
    if (u == "hour" || u == "hh") return "hours";
    if (u == "day" || u == "dd" || u == "d") return "days";
    if (u == "minute" || u == "mi" || u == "n") return "minutes";
    return "";
}

// DATEADD(unit, n, x), SQL Server's own form, becomes the ISO text of x moved by n
// units; empty when the call is not one the rewrite knows (SQLite then names it).
std::string TranslateDateAdd(std::string_view s, size_t open, size_t close) {
    const std::vector<std::string_view> arguments =
        TopLevelArguments(s.substr(open + 1, close - open - 1));
    if (arguments.size() != 3) return "";
    const std::string modifier = SQLiteModifierOf(arguments[0]);
    if (modifier.empty()) return "";
    return "strftime('%Y-%m-%d %H:%M:%f'," + TranslateForSQLite(Trim(arguments[2])) + ",(" +
           TranslateForSQLite(Trim(arguments[1])) + ") || ' " + modifier + "')";
}

std::string TranslateForSQLite(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 32);
    for (size_t i = 0; i < s.size();) {
        if (const TSQLRun run = SQLRunAt(s, i); run.Kind != TSQLRunKind::Code) {
            const std::string_view text = s.substr(i, run.End - i);
            if (run.Kind == TSQLRunKind::StringLiteral)
                out += CompleteIsoLiteral(text);
            else
                out.append(text);
            i = run.End;
            continue;
        }
        const char c = s[i];
        if (c == '{' && StartsText("{$NOLOCK$}", s.substr(i))) {
            i += 10;
            continue;
        }
        if (IsIdentStart(c) && (i == 0 || !IsIdentChar(s[i - 1]))) {
            size_t j = i;
            while (j < s.size() && IsIdentChar(s[j]))
                ++j;
            const std::string_view word = s.substr(i, j - i);
            if (SameText(word, "CURRENT_TIMESTAMP")) {
                out += kSQLiteNow;
                i = j;
                continue;
            }
            if (SameText(word, "dbo") && j < s.size() && s[j] == '.') {
                i = j + 1; // Name.dbo.TABLE -> Name.TABLE; dbo.TABLE -> TABLE
                continue;
            }
            if (SameText(word, "DATEADD")) {
                const size_t open = SkipBlanks(s, j);
                const size_t close = open < s.size() && s[open] == '(' ? MatchingParen(s, open)
                                                                       : std::string_view::npos;
                if (close != std::string_view::npos) {
                    if (std::string moved = TranslateDateAdd(s, open, close); !moved.empty()) {
                        out += moved;
                        i = close + 1;
                        continue;
                    }
                }
            }
            if (SameText(word, "GetDate") || SameText(word, "cast")) {
                const size_t open = SkipBlanks(s, j);
                if (open < s.size() && s[open] == '(') {
                    const size_t close = MatchingParen(s, open);
                    if (close != std::string_view::npos) {
                        if (SameText(word, "GetDate")) {
                            if (Trim(s.substr(open + 1, close - open - 1)).empty()) {
                                out += kSQLiteNow;
                                i = close + 1;
                                continue;
                            }
                        } else {
                            out += TranslateCast(word, s, open, close);
                            i = close + 1;
                            continue;
                        }
                    }
                }
            }
            out.append(word);
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

bool IsSecretName(std::string_view name) {
    return SameText(name, "PWD") || SameText(name, "Password");
}

// The password files' names: those of DatabaseIniFiles in lower case, except the
// label database's, which the suite writes as it is.
constexpr std::array<const char*, 6> kPasswordIniFiles = {"sirko.ini",           "varesalg.ini",
                                                          "zrbtransactions.ini", "faktura.ini",
                                                          "rapporter.ini",       "RSPosters.ini"};

} // namespace

TDBHelper::TDBHelper() = default;

std::string TDBHelper::TranslateSQL(const std::string& sql) const {
    return sql;
}

void TDBHelper::Log(const std::string& message) const {
    // The diagnostic log names the helper class, as the connection messages do.
    spdlog::info("[{}] {}", ClassName(), message);
}

TTransactionDesc TDBHelper::StartTransaction(int databaseIndex) {
    TTransactionDesc desc;
    if (TransactionSwitch) {
        if (TSQLConnection* con = State().Resolver ? State().Resolver(databaseIndex) : nullptr) {
            desc.TransactionID = State().NextTransactionId++;
            con->Driver().Prepare("BEGIN TRANSACTION")->Execute();
        }
    }
    State().LastDesc = desc;
    return desc;
}

bool TDBHelper::InTransaction(int databaseIndex) const {
    if (databaseIndex < 0 || databaseIndex > 4 || !State().Resolver) return false;
    TSQLConnection* con = State().Resolver(databaseIndex);
    return con != nullptr && con->InTransaction();
}

void TDBHelper::Commit(int databaseIndex, const TTransactionDesc&) {
    if (!TransactionSwitch || !State().Resolver) return;
    if (TSQLConnection* con = State().Resolver(databaseIndex); con && con->InTransaction())
        con->Driver().Prepare("COMMIT")->Execute();
}

void TDBHelper::Rollback(int databaseIndex, const TTransactionDesc&) {
    if (!TransactionSwitch || !State().Resolver) return;
    if (TSQLConnection* con = State().Resolver(databaseIndex); con && con->InTransaction())
        con->Driver().Prepare("ROLLBACK")->Execute();
}

void TDBHelper::Commit(int databaseIndex) {
    Commit(databaseIndex, State().LastDesc);
}
void TDBHelper::Rollback(int databaseIndex) {
    Rollback(databaseIndex, State().LastDesc);
}

std::string TDBHelper::ServerFromDSN(int databaseIndex) const {
    return DSNValueOrEmpty(databaseIndex, "Server");
}

std::string TDBHelper::DatabaseFromDSN(int databaseIndex) const {
    return DSNValueOrEmpty(databaseIndex, "DataBase");
}

std::string TDBHelper::DSNValueOrEmpty(int databaseIndex, const std::string& valueName) const {
    std::string cause;
    try {
        return ReadDSNValue(databaseIndex, valueName);
    } catch (const std::exception& e) {
        cause = e.what();
    } catch (...) {
        cause = "ukjent feil";
    }
    spdlog::warn("[{}] Kan ikke lese {} fra ODBC-datakilden til database {}: {}", ClassName(),
                 valueName, databaseIndex, cause);
    return "";
}

std::string TDBHelper::ReadDSNValue(int databaseIndex, const std::string& valueName) const {
    if (databaseIndex < 0 || databaseIndex >= static_cast<int>(DatabaseIniFiles.size())) return "";
    const std::string file = SirkoApplication().ExePath + DatabaseIniFiles[databaseIndex];
    Log("Loading ODBC_DSN from file - " + file);
    // The store's programs spell the ini names in either case; a file that is not
    // there at all ends the lookup without a second log line.
    const std::optional<std::string> path =
        FindFileNoCase(SirkoApplication().ExePath, DatabaseIniFiles[databaseIndex]);
    if (!path) return "";
    const std::string dsn = ReadIniValue(*path, "ODBC DSN");
    // unixODBC's installer library reads the user's odbc.ini and the system one
    // (ODBCINI, ODBCSYSINI) the way its driver manager does; a data source that is
    // missing there gives the default, empty text.
    std::string result;
    if (!dsn.empty()) {
        char buffer[1024] = {};
        const int n = SQLGetPrivateProfileString(dsn.c_str(), valueName.c_str(), "", buffer,
                                                 sizeof buffer, "odbc.ini");
        if (n > 0)
            result.assign(buffer, static_cast<size_t>(n) < sizeof buffer ? n : sizeof buffer - 1);
        result = std::string(result.c_str()); // the count may include the terminator
    }
    const std::string shown = IsSecretName(valueName) && !result.empty() ? "********" : result;
    Log("Loaded : " + valueName + " " + shown + " from key - SOFTWARE\\ODBC\\ODBC.INI\\" + dsn +
        "\\");
    return result;
}

std::string TDBHelper::DatabasePassword(int databaseIndex) const {
    if (databaseIndex < 0 || databaseIndex >= static_cast<int>(kPasswordIniFiles.size())) return "";
    return ReadDatabasePassword(kPasswordIniFiles[databaseIndex]);
}

std::string TMSSQLHelper::TranslateSQL(const std::string& sql) const {
    std::string s = ReplaceAll(sql, "||", "+");
    s = ReplaceText(std::move(s), "as date)", "as datetime)");
    return ReplaceText(std::move(s), "{$NOLOCK$}", "WITH(NOLOCK)");
}

std::string TSQLiteHelper::CurrentTimeSQL() const {
    return std::string(" ") + kSQLiteNow + " ";
}

std::string TSQLiteHelper::TranslateSQL(const std::string& sql) const {
    return TranslateForSQLite(sql);
}

TDBHelper* DBHlpr() {
    THelperState& st = State();
    if (!st.Helper) st.Helper = st.HelperClass.Create();
    return st.Helper.get();
}

void SetHelperClassType(const THelperClass& helperClass) {
    THelperState& st = State();
    if (st.Helper && !helperClass.IsInstance(*st.Helper))
        throw EInvalidHelperClassInit(
            "Invalid use of DBHlpr, can not set HelperClassType after the Helper is created.");
    st.HelperClass = helperClass;
}

bool SelectMSSQL() {
    State().UseMSSQL = true;
    SetHelperClassType(HelperClassOf<TMSSQLHelper>("TMSSQLHelper"));
    return true;
}

bool SelectSQLite() {
    SetHelperClassType(HelperClassOf<TSQLiteHelper>("TSQLiteHelper"));
    State().UseMSSQL = false;
    return true;
}

bool UseMSSQL() {
    return State().UseMSSQL;
}

TTransactionDesc LastTransactionDesc() {
    return State().LastDesc;
}

void FreeDBHlpr() {
    THelperState& st = State();
    st.Helper.reset();
    st.HelperClass = HelperClassOf<TMSSQLHelper>("TMSSQLHelper");
    st.UseMSSQL = false;
    st.LastDesc = {};
}

void SetConnectionResolver(TConnectionResolver resolver) {
    State().Resolver = std::move(resolver);
}

} // namespace sirko
