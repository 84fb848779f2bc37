// cdstool as a user runs it: JSON -> .CDS -> JSON must give back the same values
// (money exact, blobs as base64), the text table lines up, the XML form is read as
// well, delivered definitions are built from their source into the three import files,
// and bad input or usage ends with a message on standard error and exit code 2.
#include "../core/CoreTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/wait.h>

namespace {

using nlohmann::json;

// Result of one tool run. ExitCode stays -1 when popen fails or the process does not exit
// normally. Out is standard output and Err is standard error, which is read back from a file.
struct RunResult {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

// Each test runs the built cdstool through the shell against files in its own temporary folder.
class CdsTool : public ::testing::Test {
protected:
    // Holds the input files, the tool's output files and the captured standard error, stderr.txt.
    sirko::testing::TempFolder folder{"cdstool"};

    // Binary mode writes the bytes as given, with no newline translation. The ofstream temporary
    // is destroyed at the end of the full expression, so the file is flushed and closed before its
    // path is returned to the caller.
    std::string Write(const std::string& name, const std::string& content) {
        std::ofstream(folder.File(name), std::ios::binary) << content;
        return folder.File(name);
    }

    // input: a file for standard input (none: the test's own).
    RunResult Run(const std::vector<std::string>& args, const std::string& input = {}) {
        // Each argument is wrapped in single quotes so the shell passes a path with blanks, such
        // as the per-case folder "ut-a missing key", as one word.
        std::string command = std::string(SIRKO_BINARY_DIR) + "/bin/cdstool";
        for (const std::string& a : args)
            command += " '" + a + "'";
        // An empty input means no redirect, so the child inherits the test's own standard input.
        if (!input.empty()) command += " <'" + input + "'";
        // The shell's 2> truncates the file, so Err holds only this run's messages.
        command += " 2>'" + folder.File("stderr.txt") + "'";
        RunResult result;
        // popen captures only standard output. If it fails, the result keeps ExitCode -1 and empty
        // texts.
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return result;
        char buffer[4096];
        size_t n;
        // Reading until end of file before pclose keeps a large dump from blocking the child on a
        // full pipe.
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            result.Out.append(buffer, n);
        // pclose returns the wait status. A run ended by a signal maps to -1, so it never matches
        // an expected 0 or 2.
        int status = pclose(pipe);
        result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // Read after pclose, when the child has finished writing its error file.
        std::ifstream err(folder.File("stderr.txt"));
        std::stringstream text;
        text << err.rdbuf();
        result.Err = text.str();
        return result;
    }
};

// Written in the form dump writes, so that a round trip must reproduce it.
const json kSource = json::parse(R"({
  "fields": [
    {"name": "ZNR", "type": "Integer", "size": 0},
    {"name": "NAVN", "type": "String", "size": 20},
    {"name": "BELOEP", "type": "Currency", "size": 0},
    {"name": "STORT", "type": "Largeint", "size": 0},
    {"name": "NAAR", "type": "DateTime", "size": 0},
    {"name": "DATO", "type": "Date", "size": 0},
    {"name": "AKTIV", "type": "Boolean", "size": 0},
    {"name": "FAKTOR", "type": "Float", "size": 0},
    {"name": "NOTAT", "type": "Memo", "size": 0},
    {"name": "DATA", "type": "Blob", "size": 0}
  ],
  "rows": [
    {"ZNR": 5, "NAVN": "Æbler", "BELOEP": -1234.5678, "STORT": 9223372036854775807,
     "NAAR": "1850-06-15 10:30:00.123", "DATO": "2024-02-29 00:00:00.000", "AKTIV": true, "FAKTOR": 0.1,
     "NOTAT": "linje 1\r\nlinje \"2\"", "DATA": "AP8BPCY+"},
    {"ZNR": 6, "NAVN": null, "BELOEP": null, "STORT": null, "NAAR": null, "DATO": null, "AKTIV": null,
     "FAKTOR": null, "NOTAT": null, "DATA": null}
  ]
})");

// Build turns the JSON into a .CDS file, and dump must then reproduce kSource value for value. The
// text form is checked line by line as well.
TEST_F(CdsTool, BuildThenDumpGivesTheSameValues) {
    const std::string cds = folder.File("out.cds");
    RunResult build = Run({"build", Write("in.json", kSource.dump()), cds});
    ASSERT_EQ(build.ExitCode, 0) << build.Err;

    RunResult dump = Run({"dump", cds});
    ASSERT_EQ(dump.ExitCode, 0) << dump.Err;
    // Comparing parsed JSON ignores layout. The 64-bit maximum in STORT and the all-null second
    // row must still come back unchanged.
    EXPECT_EQ(json::parse(dump.Out), kSource);
    // Money is written as its exact decimal number, not as a rounded double.
    EXPECT_NE(dump.Out.find("\"BELOEP\":-1234.5678,"), std::string::npos) << dump.Out;

    // Only the first five lines are read. The second is the rule under the header, read just to
    // skip it.
    RunResult text = Run({"dump", "--text", cds});
    ASSERT_EQ(text.ExitCode, 0) << text.Err;
    std::istringstream lines(text.Out);
    std::string header, rule, first, second, count;
    std::getline(lines, header);
    std::getline(lines, rule);
    std::getline(lines, first);
    std::getline(lines, second);
    std::getline(lines, count);
    // Each column is as wide as its widest cell, header included, joined by " | ". NAVN is 5 wide
    // because "Æbler" counts 5 characters, though it is 6 bytes in UTF-8. The last column, DATA,
    // gets no padding.
    EXPECT_EQ(header, "ZNR | NAVN  |     BELOEP |               STORT | NAAR                    | "
                      "DATO                    "
                      "| AKTIV | FAKTOR | NOTAT                | DATA");
    // Numbers are right-aligned ("  5") and text and booleans left-aligned. The memo's CR LF is
    // shown as the visible escapes \r\n, which keeps the row on one line.
    EXPECT_EQ(first, "  5 | Æbler | -1234.5678 | 9223372036854775807 | 1850-06-15 10:30:00.123 | "
                     "2024-02-29 00:00:00.000 "
                     "| true  |    0.1 | linje 1\\r\\nlinje \"2\" | AP8BPCY+");
    // A null is printed as NULL, padded like any other value in its column.
    EXPECT_EQ(second, "  6 | NULL  |       NULL |                NULL | NULL                    | "
                      "NULL                    "
                      "| NULL  |   NULL | NULL                 | NULL");
    // The closing line counts the rows.
    EXPECT_EQ(count, "(2 rader)");
}

// The XML datapacket form is read too. i4 becomes Integer, string with WIDTH 20 becomes a String
// of size 20, and &#198; is decoded to Æ. The second ROW has no NAVN attribute, so it comes out as
// null.
TEST_F(CdsTool, DumpsTheXmlForm) {
    const std::string xml =
        "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"ZNR\" fieldtype=\"i4\"/><FIELD attrname=\"NAVN\" fieldtype=\"string\" "
        "WIDTH=\"20\"/>"
        "</FIELDS><PARAMS/></METADATA><ROWDATA><ROW ZNR=\"5\" NAVN=\"&#198;bler\"/><ROW "
        "ZNR=\"6\"/></ROWDATA>"
        "</DATAPACKET>";
    RunResult dump = Run({"dump", Write("example.xml", xml)});
    ASSERT_EQ(dump.ExitCode, 0) << dump.Err;
    // Compared as exact text, so the layout is pinned: fields on one line, each row on its own
    // line, and a final newline.
    EXPECT_EQ(dump.Out, "{\"fields\":[{\"name\":\"ZNR\",\"type\":\"Integer\",\"size\":0},"
                        "{\"name\":\"NAVN\",\"type\":\"String\",\"size\":20}],\"rows\":[\n"
                        "{\"ZNR\":5,\"NAVN\":\"Æbler\"},\n{\"ZNR\":6,\"NAVN\":null}\n]}\n");
}

// The usage text follows the one-line message on every wrong-usage case.
const std::string kUsage = "Bruk: cdstool dump [--text] FIL\n"
                           "      cdstool build JSON_FIL CDS_FIL\n"
                           "      cdstool definitions UT_MAPPE KILDE...\n"
                           "      cdstool sql sqlite|mssql < SETNING\n"
                           "      cdstool --help | --version\n";

// What the data access layer sends each store, for a statement read on standard input.
TEST_F(CdsTool, SqlShowsAStatementAsEachStoreReceivesIt) {
    // The sql command reads its statement from standard input, so the file is passed as input and
    // not as an argument.
    const std::string setning = Write("setning.sql", "SELECT DATEADD(hour, 3, D) FROM T");
    const RunResult sqlite = Run({"sql", "sqlite"}, setning);
    ASSERT_EQ(sqlite.ExitCode, 0) << sqlite.Err;
    // DATEADD in hours becomes strftime with an hours modifier. The tool adds a newline after the
    // statement.
    EXPECT_EQ(sqlite.Out, "SELECT strftime('%Y-%m-%d %H:%M:%f',D,(3) || ' hours') FROM T\n");
    const RunResult mssql = Run({"sql", "mssql"}, Write("tekst.sql", "SELECT A || 'x' FROM T"));
    ASSERT_EQ(mssql.ExitCode, 0) << mssql.Err;
    EXPECT_EQ(mssql.Out, "SELECT A + 'x' FROM T\n");
    // A store name other than sqlite or mssql is a usage error.
    EXPECT_EQ(Run({"sql", "oracle"}, setning).ExitCode, 2);
}

TEST_F(CdsTool, BadInputAndUsageEndWithExitCodeTwo) {
    // Built with an explicit length of 6, so the embedded zero bytes are kept. Construction from a
    // plain char pointer would stop at the first zero. Six bytes are fewer than the 24 the header
    // needs.
    const std::string truncated =
        Write("truncated.cds", std::string("\x96\x19\xE0\xBD\x01\x00", 6));
    // The field has no size key, and its only row gives text for an Integer. The message counts
    // rows from 1 and names the field.
    const std::string badJson =
        Write("bad.json", "{\"fields\":[{\"name\":\"A\",\"type\":\"Integer\"}],"
                          "\"rows\":[{\"A\":\"x\"}]}");
    // Each case gives the arguments and the whole expected standard error.
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"dump", truncated},
         "cdstool: " + truncated + ": avkortet ved byte 0: hodet trenger 24 byte, bare 6 igjen\n"},
        {{"dump", folder.File("missing.cds")},
         "cdstool: Kan ikke åpne filen " + folder.File("missing.cds") +
             ": No such file or directory\n"},
        {{"build", badJson, folder.File("x.cds")},
         "cdstool: " + badJson + ": rad 1, felt A: forventet et heltall, fikk \"x\"\n"},
        {{"dump"}, "cdstool: ukjent kommando eller feil argumenter\n" + kUsage},
        {{"dump", "--text", "a", "b"}, "cdstool: dump tar én fil\n" + kUsage},
        {{"definitions", folder.File("ut")},
         "cdstool: ukjent kommando eller feil argumenter\n" + kUsage},
    };
    for (const Case& c : cases) {
        // The trace shows the command and its last argument, which tells the cases apart.
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        RunResult result = Run(c.args);
        EXPECT_EQ(result.ExitCode, 2);
        EXPECT_EQ(result.Err, c.err);
        // A failed run writes nothing to standard output.
        EXPECT_EQ(result.Out, "");
    }
}

// A small posting definition in the source form of definitions/.
const json kDefinisjon = json::parse(R"J({
  "kommentar": ["A posting definition of one section."],
  "rapport": {"RAPPORTNAVN": "Dazirazuzs_test", "BESKRIVELSE": "Prøve", "PERIODE": 1,
              "FLGKANOVERSTYREPERIODE": "F", "DATAFETCH": "[Post:1000]SQL(1001),SQL(1002)"},
  "kolonner": [
    {"OPPSETTNR": 1000, "DEFNR": 1, "FELTNAVN": "KREDITKONTONR", "DATATYPE": "INTEGER",
     "TITTEL1": "Konto", "ANTALLTEGN": 6, "ANTALLDESIMALER": 0},
    {"OPPSETTNR": 1000, "DEFNR": 2, "FELTNAVN": "KREDITBELOEP", "DATATYPE": "CURRENCY",
     "TERSKELVERDI": 1000.5, "TERSKELMINDRESTORRE": ">"}
  ],
  "sql": [
    {"SQLNR": 1001, "DATABASENAVN": "SirkoStoreVaresalg", "NAVN": "Salg",
     "SQLTEKST": ["SELECT 3000 AS KREDITKONTONR,", "       SUM(OMSETNING) AS KREDITBELOEP", "FROM BONGVARE"]},
    {"SQLNR": 1002, "DATABASENAVN": "Sirko", "SQLTEKST": "SELECT 1 AS KREDITKONTONR",
     "LINKSQL": 1001, "LINKFELT": "KREDITKONTONR"}
  ]
})J");

// One source file is built into FINANSRAPPORT.CDS, FINANSRAPPORTKOLONNE.CDS and
// FINANSRAPPORTSQL.CDS under ut. Each file is then read back with the tool's own dump.
TEST_F(CdsTool, BuildsDefinitionsIntoTheFilesTheStoreImports) {
    const std::string ut = folder.File("ut");
    RunResult build = Run({"definitions", ut, Write("post.json", kDefinisjon.dump())});
    ASSERT_EQ(build.ExitCode, 0) << build.Err;

    // Uses EXPECT rather than ASSERT, because gtest's ASSERT can only be used in functions
    // returning void, and this lambda returns the parsed packet.
    auto dump = [&](const std::string& fil) {
        RunResult r = Run({"dump", ut + "/" + fil});
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        return json::parse(r.Out);
    };
    // Lists fields as "name:type " in file order, each followed by a blank, so a whole schema
    // compares as one string.
    auto felter = [](const json& packet) {
        std::string tekst;
        for (const json& f : packet["fields"])
            tekst += f["name"].get<std::string>() + ":" + f["type"].get<std::string>() + " ";
        return tekst;
    };
    // RAPPORTTYPE and RAPPORT are not in the source, so the row holds null for them.
    const json rapport = dump("FINANSRAPPORT.CDS");
    EXPECT_EQ(felter(rapport), "RAPPORTNAVN:String BESKRIVELSE:String PERIODE:Integer "
                               "FLGKANOVERSTYREPERIODE:String DATAFETCH:Memo RAPPORTTYPE:Integer "
                               "RAPPORT:Blob ");
    EXPECT_EQ(rapport["rows"], json::parse(R"J([{"RAPPORTNAVN": "Dazirazuzs_test",
        "BESKRIVELSE": "Prøve", "PERIODE": 1, "FLGKANOVERSTYREPERIODE": "F",
        "DATAFETCH": "[Post:1000]SQL(1001),SQL(1002)", "RAPPORTTYPE": null, "RAPPORT": null}])J"));

    // The schema holds every column the file has, including those the source leaves out (TEKST,
    // TITTEL2 and so on). Those come out as null, as TITTEL1 does in the second row.
    const json kolonner = dump("FINANSRAPPORTKOLONNE.CDS");
    EXPECT_EQ(felter(kolonner),
              "OPPSETTNR:Integer DEFNR:Integer TEKST:String FUNKTEKST:Memo TITTEL1:String "
              "TITTEL2:String ANTALLTEGN:Integer ANTALLDESIMALER:Integer FELTNAVN:String "
              "DATATYPE:String TERSKELVERDI:Float TERSKELMINDRESTORRE:String "
              "FLGTERSKELERPROSENT:String PROSENTAVFELT:String ");
    // ASSERT first, so that the index 1 below is valid.
    ASSERT_EQ(kolonner["rows"].size(), 2u);
    EXPECT_EQ(kolonner["rows"][1]["DATATYPE"], "CURRENCY");
    EXPECT_EQ(kolonner["rows"][1]["TERSKELVERDI"], 1000.5);
    EXPECT_EQ(kolonner["rows"][1]["TITTEL1"], nullptr);

    const json sql = dump("FINANSRAPPORTSQL.CDS");
    EXPECT_EQ(felter(sql), "SQLNR:Integer DATABASENAVN:String SQLTEKST:Memo NAVN:String "
                           "LINKSQL:Integer LINKFELT:String ");
    ASSERT_EQ(sql["rows"].size(), 2u);
    // An SQLTEKST given as an array of lines is joined with "\n", with no newline after the last
    // line.
    EXPECT_EQ(
        sql["rows"][0]["SQLTEKST"],
        "SELECT 3000 AS KREDITKONTONR,\n       SUM(OMSETNING) AS KREDITBELOEP\nFROM BONGVARE");
    EXPECT_EQ(sql["rows"][1]["LINKSQL"], 1001);
    EXPECT_EQ(sql["rows"][1]["LINKFELT"], "KREDITKONTONR");
}

// Every damaged source is refused with one message line and exit code 2. The output folder is
// never created.
TEST_F(CdsTool, RefusesADamagedOrIncompleteDefinitionWithOneLineAndWritesNothing) {
    // Every case writes post.json under the same name, so each message names this path.
    const std::string fil = folder.File("post.json");
    const std::string annen = folder.File("annen.json");
    struct Case {
        const char* navn;
        std::function<void(json&)> skad;
        std::string feil; // after "cdstool: <file>: "
    } cases[] = {
        {"a missing key", [](json& d) { d["rapport"].erase("RAPPORTNAVN"); },
         "/rapport: RAPPORTNAVN mangler"},
        {"a column without type", [](json& d) { d["kolonner"][1].erase("DATATYPE"); },
         "/kolonner/1: DATATYPE mangler"},
        {"a type the engine does not know", [](json& d) { d["kolonner"][1]["DATATYPE"] = "MONEY"; },
         "/kolonner/1/DATATYPE: \"MONEY\" er ingen av DATETIME, STRING, BOOLEAN, INTEGER, "
         "FLOAT, CURRENCY"},
        {"a mistyped key", [](json& d) { d["sql"][0]["SQLTXT"] = "x"; },
         "/sql/0: ukjent nøkkel \"SQLTXT\""},
        {"a number as text", [](json& d) { d["kolonner"][0]["DEFNR"] = "1"; },
         "/kolonner/0/DEFNR: forventet et heltall, fikk \"1\""},
        {"a duplicate SQL number", [](json& d) { d["sql"][1]["SQLNR"] = 1001; },
         "/sql/1: SQL 1001 er definert to ganger"},
        {"a duplicate column", [](json& d) { d["kolonner"][1]["DEFNR"] = 1; },
         "/kolonner/1: oppsett 1000 har DEFNR 1 to ganger"},
        {"a statement the data fetch names but no source defines",
         [](json& d) { d["sql"].erase(1); },
         "/rapport/DATAFETCH: SQL(1002) er nevnt, men ikke definert i denne filen"},
        {"a blank that splits the section",
         [](json& d) { d["rapport"]["DATAFETCH"] = "[Post:1000]SQL(1001), SQL(1002)"; },
         "/rapport/DATAFETCH: seksjonen \"SQL(1002)\" har ingen kolonner"},
        {"a posting number below 1000",
         [](json& d) {
             // The SQL number is changed along with the data fetch, so only the rule on numbers
             // below 1000 is broken, not the check that a named statement is defined.
             d["rapport"]["DATAFETCH"] = "[Post:1000]SQL(1001),SQL(999)";
             d["sql"][1]["SQLNR"] = 999;
         },
         "/sql/1: SQL 999: konteringsdefinisjoner bruker numre fra 1000"},
        {"a report numbered like a posting definition",
         [](json& d) { d["rapport"]["RAPPORTNAVN"] = "Kassen"; },
         "/kolonner/0: oppsett 1000: numre fra 1000 hører til konteringsdefinisjoner (leverte "
         "rapporter bruker 9000-9999)"},
        {"text the file cannot hold", [](json& d) { d["sql"][0]["NAVN"] = "Salg \u20ac\u2192"; },
         "/sql/0/NAVN: har tegn som Windows-1252 ikke har"},
    };
    // Each case starts from a fresh copy of kDefinisjon and applies one change. Its own output
    // folder, named after the case, must not exist afterwards.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.navn);
        json kilde = kDefinisjon;
        c.skad(kilde);
        const std::string ut = folder.File(std::string("ut-") + c.navn);
        RunResult r = Run({"definitions", ut, Write("post.json", kilde.dump())});
        EXPECT_EQ(r.ExitCode, 2);
        // The message is prefixed with the tool name and the source path, then the JSON pointer
        // and the reason.
        EXPECT_EQ(r.Err, "cdstool: " + fil + ": " + c.feil + "\n");
        EXPECT_FALSE(std::filesystem::exists(ut));
    }

    // Two sources claiming the same setup: the second is refused, naming the first.
    json andre = kDefinisjon;
    // The second source keeps the copied columns of setup 1000 but has its own name and statement.
    // Only the setup number clashes, and because post.json is listed first, annen.json is the one
    // refused.
    andre["rapport"]["RAPPORTNAVN"] = "Dazirazuzs_andre";
    andre["sql"] =
        json::parse(R"([{"SQLNR": 1003, "DATABASENAVN": "Sirko", "SQLTEKST": "SELECT 1"}])");
    andre["rapport"]["DATAFETCH"] = "[Post:1000]SQL(1003)";
    RunResult r = Run({"definitions", folder.File("ut"), Write("post.json", kDefinisjon.dump()),
                       Write("annen.json", andre.dump())});
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_EQ(r.Err, "cdstool: " + annen +
                         ": /rapport/DATAFETCH: oppsett 1000 er også definert i " + fil + "\n");
}

} // namespace
