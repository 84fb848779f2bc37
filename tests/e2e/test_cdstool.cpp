// cdstool as a user runs it: JSON -> .CDS -> JSON must give back the same values
// (money exact, blobs as base64), the text table lines up, the XML form is read as
// well, and bad input or usage ends with a message on standard error and exit code 2.
#include "../core/CoreTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {

using nlohmann::json;

struct RunResult {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

class CdsTool : public ::testing::Test {
protected:
    sirko::testing::TempFolder folder{"cdstool"};

    std::string Write(const std::string& name, const std::string& content) {
        std::ofstream(folder.File(name), std::ios::binary) << content;
        return folder.File(name);
    }

    RunResult Run(const std::vector<std::string>& args) {
        std::string command = std::string(SIRKO_BINARY_DIR) + "/bin/cdstool";
        for (const std::string& a : args)
            command += " '" + a + "'";
        command += " 2>'" + folder.File("stderr.txt") + "'";
        RunResult result;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return result;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            result.Out.append(buffer, n);
        int status = pclose(pipe);
        result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

TEST_F(CdsTool, BuildThenDumpGivesTheSameValues) {
    const std::string cds = folder.File("out.cds");
    RunResult build = Run({"build", Write("in.json", kSource.dump()), cds});
    ASSERT_EQ(build.ExitCode, 0) << build.Err;

    RunResult dump = Run({"dump", cds});
    ASSERT_EQ(dump.ExitCode, 0) << dump.Err;
    EXPECT_EQ(json::parse(dump.Out), kSource);
    // Money is written as its exact decimal number, not as a rounded double.
    EXPECT_NE(dump.Out.find("\"BELOEP\":-1234.5678,"), std::string::npos) << dump.Out;

    RunResult text = Run({"dump", "--text", cds});
    ASSERT_EQ(text.ExitCode, 0) << text.Err;
    std::istringstream lines(text.Out);
    std::string header, rule, first, second, count;
    std::getline(lines, header);
    std::getline(lines, rule);
    std::getline(lines, first);
    std::getline(lines, second);
    std::getline(lines, count);
    EXPECT_EQ(header, "ZNR | NAVN  |     BELOEP |               STORT | NAAR                    | "
                      "DATO                    "
                      "| AKTIV | FAKTOR | NOTAT                | DATA");
    EXPECT_EQ(first, "  5 | Æbler | -1234.5678 | 9223372036854775807 | 1850-06-15 10:30:00.123 | "
                     "2024-02-29 00:00:00.000 "
                     "| true  |    0.1 | linje 1\\r\\nlinje \"2\" | AP8BPCY+");
    EXPECT_EQ(second, "  6 | NULL  |       NULL |                NULL | NULL                    | "
                      "NULL                    "
                      "| NULL  |   NULL | NULL                 | NULL");
    EXPECT_EQ(count, "(2 rows)");
}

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
    EXPECT_EQ(dump.Out, "{\"fields\":[{\"name\":\"ZNR\",\"type\":\"Integer\",\"size\":0},"
                        "{\"name\":\"NAVN\",\"type\":\"String\",\"size\":20}],\"rows\":[\n"
                        "{\"ZNR\":5,\"NAVN\":\"Æbler\"},\n{\"ZNR\":6,\"NAVN\":null}\n]}\n");
}

TEST_F(CdsTool, BadInputAndUsageEndWithExitCodeTwo) {
    const std::string truncated =
        Write("truncated.cds", std::string("\x96\x19\xE0\xBD\x01\x00", 6));
    const std::string badJson =
        Write("bad.json", "{\"fields\":[{\"name\":\"A\",\"type\":\"Integer\"}],"
                          "\"rows\":[{\"A\":\"x\"}]}");
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"dump", truncated},
         "cdstool: " + truncated +
             ": truncated at byte 0: the header needs 24 bytes, only 6 left\n"},
        {{"dump", folder.File("missing.cds")},
         "cdstool: Cannot open file " + folder.File("missing.cds") +
             ": No such file or directory\n"},
        {{"build", badJson, folder.File("x.cds")},
         "cdstool: " + badJson + ": row 1, field A: expected a whole number, got \"x\"\n"},
        {{"dump"},
         "cdstool: unknown command or wrong arguments\nusage: cdstool dump [--text] FILE\n"
         "       cdstool build JSON_FILE CDS_FILE\n"},
        {{"dump", "--text", "a", "b"},
         "cdstool: dump takes one file\nusage: cdstool dump [--text] FILE\n"
         "       cdstool build JSON_FILE CDS_FILE\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        RunResult result = Run(c.args);
        EXPECT_EQ(result.ExitCode, 2);
        EXPECT_EQ(result.Err, c.err);
        EXPECT_EQ(result.Out, "");
    }
}

} // namespace
