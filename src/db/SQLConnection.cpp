// The connection component: parameter lines, the ":name" marker scan shared by both
// drivers, opening the driver by name and the per-connection statement cache.
#include "SQLConnection.h"

#include "SQLScanner.h"

#include "core/Text.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>

namespace sirko {

// ---- parameter lines -------------------------------------------------------------

int TConnectionParams::IndexOf(std::string_view name) const {
    return IndexOfName(lines_, name);
}

std::string TConnectionParams::Value(std::string_view name) const {
    return ValueByName(lines_, name);
}

// Removing or replacing goes through IndexOf, so a name that differs only in case still hits the
// existing line, and a replacement rewrites that line with the caller's spelling of the name.
void TConnectionParams::SetValue(std::string_view name, const std::string& value) {
    const int index = IndexOf(name);
    if (value.empty()) {
        if (index >= 0) lines_.erase(lines_.begin() + index);
        return;
    }
    std::string line = std::string(name) + "=" + value;
    if (index >= 0)
        lines_[static_cast<size_t>(index)] = std::move(line);
    else
        lines_.push_back(std::move(line));
}

// The separator goes only between lines, so there is no trailing newline and an empty list gives
// "".
std::string TConnectionParams::Text() const {
    std::string text;
    for (const auto& line : lines_) {
        if (!text.empty()) text += '\n';
        text += line;
    }
    return text;
}

// ---- ":name" markers ---------------------------------------------------------------

namespace {

// Bytes of 0x80 and above count as name characters, so UTF-8 letters inside a marker name stay
// part of it; the unsigned cast keeps isalnum away from negative char values.
bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

} // namespace

// One pass over the text: every run the scanner reports as other than code is copied verbatim up
// to its end. Outside those runs each marker becomes "?". Example: "a = :Id AND b::int" gives "a =
// ? AND b::int" with names ["Id"].
TParsedSQL ParseSQLParams(std::string_view sql) {
    TParsedSQL result;
    std::string& out = result.Sql;
    out.reserve(sql.size());
    size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        if (const TSQLRun run = SQLRunAt(sql, i); run.Kind != TSQLRunKind::Code) {
            out.append(sql.substr(i, run.End - i));
            i = run.End;
        } else if (c == ':' && i + 1 < sql.size() && sql[i + 1] == ':') {
            out += "::";
            i += 2;
        } else if (c == ':' && i + 1 < sql.size() && IsNameChar(sql[i + 1])) {
            size_t end = i + 1;
            while (end < sql.size() && IsNameChar(sql[end]))
                ++end;
            // A name keeps its case as written, and a repeated marker adds its name again, one
            // entry for each "?".
            result.ParamNames.emplace_back(sql.substr(i + 1, end - i - 1));
            out += '?';
            i = end;
        } else {
            out += c;
            ++i;
        }
    }
    return result;
}

// Each marker takes the first value whose name matches, and brukt records which values were taken.
// Example: markers :a, :b, :a with {b=2, a=1} give [1, 2, 1]. If two values share a name, only the
// first is ever taken, so the second fails the unused check.
std::vector<Variant> VerdierEtterNavn(std::string_view sql,
                                      std::initializer_list<TNavngittVerdi> verdier) {
    // The statement as a reader finds it in the code: its first words.
    const auto hvilken = [&] {
        std::string start(sql.substr(0, std::min<size_t>(sql.size(), 60)));
        return "\"" + start + (sql.size() > 60 ? "...\"" : "\"");
    };
    const std::vector<std::string> navn = ParseSQLParams(sql).ParamNames;
    std::vector<bool> brukt(verdier.size(), false);
    std::vector<Variant> liste;
    liste.reserve(navn.size());
    for (const std::string& marker : navn) {
        size_t i = 0;
        for (const TNavngittVerdi& v : verdier) {
            if (SameText(v.first, marker)) break;
            ++i;
        }
        if (i == verdier.size())
            throw EDatabaseError("Ingen verdi for parameteren '" + marker + "' i " + hvilken());
        liste.push_back((verdier.begin() + i)->second);
        brukt[i] = true;
    }
    size_t i = 0;
    for (const TNavngittVerdi& v : verdier)
        if (!brukt[i++])
            throw EDatabaseError("Ingen parameter '" + std::string(v.first) + "' i " + hvilken());
    return liste;
}

// ---- the connection ----------------------------------------------------------------

TSQLConnection::TSQLConnection(std::string name) : Name(std::move(name)) {}

TSQLConnection::~TSQLConnection() {
    Close();
}

// driver_ is set only after the driver open returns, so a throwing open leaves the connection
// closed. AfterConnect already sees the session through Driver(); if it throws, the session is
// closed again before the error propagates.
void TSQLConnection::Open() {
    if (driver_) return;
    std::unique_ptr<TSQLDriverConnection> driver;
    if (SameText(DriverName, "SQLite"))
        driver = OpenSQLiteDriver(Params);
    else if (SameText(DriverName, "MSSQL"))
        driver = OpenOdbcDriver(Params);
    else if (StartsText("DevartInterBase", DriverName) || SameText(DriverName, "InterBase"))
        throw EDatabaseError("InterBase finnes ikke på denne plattformen; sett DRIVER til "
                             "SQLITE eller MSSQL i databasens ini-fil");
    else
        throw EDatabaseError("Ukjent databasedriver '" + DriverName + "'");
    driver_ = std::move(driver);
    if (AfterConnect) {
        try {
            AfterConnect(*this);
        } catch (...) {
            Close();
            throw;
        }
    }
}

// A failing rollback is logged, not thrown, because Close also runs from the destructor.
void TSQLConnection::Close() {
    if (transactionOpen_) {
        try {
            RollbackTransaction();
        } catch (const std::exception& e) {
            spdlog::warn("Tilkoblingen '{}': tilbakerulling ved lukking feilet: {}", Name,
                         e.what());
        }
    }
    cache_.clear(); // statements before the session they belong to
    driver_.reset();
}

void TSQLConnection::BeginTransaction() {
    // Driver() runs first, so a closed connection reports "not open" before the transaction check.
    TSQLDriverConnection& driver = Driver();
    if (transactionOpen_)
        throw EDatabaseError("Tilkoblingen '" + Name + "' har allerede en åpen transaksjon");
    driver.BeginTransaction();
    transactionOpen_ = true;
}

void TSQLConnection::CommitTransaction() {
    if (!transactionOpen_)
        throw EDatabaseError("Tilkoblingen '" + Name + "' har ingen åpen transaksjon å fullføre");
    // A failed commit leaves the transaction open for the rollback that follows.
    Driver().CommitTransaction();
    // The flag is cleared only once the driver's commit has returned.
    transactionOpen_ = false;
}

void TSQLConnection::RollbackTransaction() {
    if (!transactionOpen_) return;
    // The flag is cleared before the driver call, so a failing rollback still leaves no open
    // transaction and Close does not try again.
    transactionOpen_ = false;
    Driver().RollbackTransaction();
}

TSQLDriverConnection& TSQLConnection::Driver() {
    if (!driver_) throw EDatabaseError("Tilkoblingen '" + Name + "' er ikke åpen");
    return *driver_;
}

// The key is the text with its ":name" markers. The returned pointers point into the map entry and
// stay valid until that entry is evicted or Close clears the cache.
TSQLConnection::TPrepared TSQLConnection::PrepareCached(const std::string& sql) {
    TSQLDriverConnection& driver = Driver();
    auto it = cache_.find(sql);
    if (it == cache_.end()) {
        // With the cache at its limit, the entry with the lowest LastUse is the one unused
        // longest, since useCounter_ rises with every call; a linear scan finds it.
        if (cache_.size() >= kCacheSize) {
            auto oldest =
                std::min_element(cache_.begin(), cache_.end(), [](const auto& a, const auto& b) {
                    return a.second.LastUse < b.second.LastUse;
                });
            cache_.erase(oldest);
        }
        // Eviction happens before Prepare, so if Prepare throws, the evicted entry is gone and
        // nothing is added.
        TParsedSQL parsed = ParseSQLParams(sql);
        TCacheEntry entry;
        entry.Statement = driver.Prepare(parsed.Sql);
        entry.ParamNames = std::move(parsed.ParamNames);
        it = cache_.emplace(sql, std::move(entry)).first;
    }
    it->second.LastUse = ++useCounter_;
    return {it->second.Statement.get(), &it->second.ParamNames};
}

} // namespace sirko
