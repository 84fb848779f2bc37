// The T-SQL check of the sqlserver tests: a statement in the program's common dialect
// is turned into the text SQL Server receives (the layer's SQL Server rewrite, then
// the ODBC markers as FreeTDS sends them, @P1, @P2, ...) and parsed by the T-SQL
// grammar of npm's node-sql-parser (tsql/, installed by scripts/bootstrap). A statement
// the grammar cannot read because of a gap of the grammar, not a fault of ours, stands
// in parserhull.json with the reason, reviewed by hand; any other statement must parse.
#pragma once

#include "db/DBHlpr.h"
#include "db/SQLConnection.h"
#include "db/SQLScanner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace sirko::testing {

// A statement as SQL Server receives it, and where it comes from.
struct TTsqlSetning {
    std::string Kilde;
    std::string Tekst;
};

inline std::string TsqlMappe() {
    return std::string(SIRKO_SOURCE_DIR) + "/tests/sqlserver/";
}

// The ODBC markers "?" outside literals, quoted names and comments become @P1, @P2, ...
inline std::string MedFreeTdsMarkoerer(const std::string& sql) {
    std::string ut;
    int nr = 0;
    for (size_t i = 0; i < sql.size();) {
        const TSQLRun run = SQLRunAt(sql, i);
        if (run.Kind == TSQLRunKind::Code && sql[i] == '?')
            ut += "@P" + std::to_string(++nr);
        else
            ut.append(sql, i, run.End - i);
        i = run.End;
    }
    return ut;
}

// The program's statement as the layer sends it to SQL Server.
inline std::string SomSqlServerFaarDen(const std::string& programTekst) {
    return MedFreeTdsMarkoerer(ParseSQLParams(TMSSQLHelper().TranslateSQL(programTekst)).Sql);
}

// A procedure call as FreeTDS sends the layer's call (return value first, the values
// from position 1), in T-SQL.
inline std::string ProsedyrekallSomTsql(const std::string& navn, int verdier) {
    std::string kall = "EXEC [dbo].[" + navn + "]";
    for (int i = 1; i <= verdier; ++i)
        kall += (i == 1 ? " @P" : ", @P") + std::to_string(i);
    return kall;
}

// Blanks and line breaks folded to one blank, so the list of gaps is compared by text.
inline std::string Sammenpresset(const std::string& sql) {
    std::string ut;
    for (char c : sql) {
        const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (blank && (ut.empty() || ut.back() == ' ')) continue;
        ut += blank ? ' ' : c;
    }
    while (!ut.empty() && ut.back() == ' ')
        ut.pop_back();
    return ut;
}

// The parser's verdict on each text: nothing when it parsed, its message otherwise.
// Fails the test when the parser cannot run at all.
inline std::vector<std::optional<std::string>> ParseTsql(const std::vector<std::string>& tekster) {
    const std::string skript = TsqlMappe() + "tsql/tsqlsjekk.js";
    if (!std::filesystem::exists(TsqlMappe() + "tsql/node_modules/node-sql-parser")) {
        ADD_FAILURE() << "node-sql-parser is not installed in " << TsqlMappe()
                      << "tsql (scripts/bootstrap installs it)";
        return {};
    }
    char navn[] = "/tmp/tsql-XXXXXX";
    const int fd = mkstemp(navn);
    if (fd >= 0) close(fd);
    std::ofstream(navn, std::ios::binary) << nlohmann::json(tekster).dump();
    const std::string kommando = "node '" + skript + "' '" + navn + "'";
    std::string svar;
    if (FILE* ut = popen(kommando.c_str(), "r")) {
        char buffer[65536];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, ut)) > 0)
            svar.append(buffer, n);
        const int kode = pclose(ut);
        EXPECT_EQ(kode, 0) << kommando;
    }
    std::remove(navn);
    std::vector<std::optional<std::string>> dommer;
    try {
        for (const auto& d : nlohmann::json::parse(svar))
            dommer.push_back(d.is_null() ? std::nullopt
                                         : std::optional<std::string>(d.get<std::string>()));
    } catch (const std::exception& e) {
        ADD_FAILURE() << "the parser gave no verdicts: " << e.what() << "\n" << svar;
    }
    if (dommer.size() != tekster.size()) {
        ADD_FAILURE() << tekster.size() << " statements, " << dommer.size() << " verdicts";
        dommer.assign(tekster.size(), std::string("no verdict"));
    }
    return dommer;
}

// The reviewed list: statement (folded) -> why the parser cannot read it.
inline std::map<std::string, std::string> Parserhull() {
    std::ifstream inn(TsqlMappe() + "parserhull.json");
    std::map<std::string, std::string> hull;
    for (const auto& h : nlohmann::json::parse(inn)) {
        EXPECT_FALSE(h.at("grunn").get<std::string>().empty()) << h.dump();
        hull[Sammenpresset(h.at("sql").get<std::string>())] = h.at("grunn").get<std::string>();
    }
    return hull;
}

// The statements that did not parse, folded, each with where it came from.
struct TTsqlUtfall {
    std::map<std::string, std::string> Feilet; // folded text -> source and message
    size_t Antall = 0;
};

// Parses every statement; one that fails and is not in the reviewed list fails the
// test with its source, the parser's message and the text.
inline TTsqlUtfall SjekkTsql(const std::vector<TTsqlSetning>& setninger) {
    std::vector<std::string> tekster;
    for (const auto& s : setninger)
        tekster.push_back(s.Tekst);
    const auto dommer = ParseTsql(tekster);
    const auto hull = Parserhull();
    TTsqlUtfall utfall;
    utfall.Antall = setninger.size();
    for (size_t i = 0; i < setninger.size() && i < dommer.size(); ++i) {
        if (!dommer[i]) continue;
        const std::string tekst = Sammenpresset(setninger[i].Tekst);
        utfall.Feilet[tekst] = setninger[i].Kilde + ": " + *dommer[i];
        EXPECT_TRUE(hull.count(tekst))
            << setninger[i].Kilde << " does not parse as T-SQL: " << *dommer[i] << "\n"
            << setninger[i].Tekst;
    }
    return utfall;
}

} // namespace sirko::testing
