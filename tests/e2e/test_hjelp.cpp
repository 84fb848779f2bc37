// The installer's first look at each program: --help lists every command the program
// takes and --version names it, both on standard output with exit code 0, and in the
// language of the database log.
#include "../core/CoreTestSupport.h"
#include "../support/KjoerProgram.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

struct Program {
    std::string name;
    std::vector<std::string> commands; // each must appear in the usage
};

const Program kPrograms[] = {
    {"zuridirad",
     {"-ZURIDIRAD", "-LESINNOPPSETT", "-PLAN", "-SAFT", "REVERSER", "-PARAMS", "/DEBUG", "/LOGGTID",
      "/CHECKNET", "--help", "--version", "Avslutningskoder"}},
    {"finansrapport",
     {"--request", "--dump", "--fra", "--til", "--json", "--help", "--version",
      "Avslutningskoder"}},
    {"cdstool",
     {"dump", "--text", "build", "definitions", "sql", "--help", "--version", "Avslutningskoder"}},
};

TEST(Hjelp, EveryProgramShowsItsUsageAndVersionWithExitCodeZero) {
    // No program folder is opened: an empty one stays empty.
    sirko::testing::TempFolder folder("hjelp");
    const std::vector<std::string> env{"SIRKO_PROGRAMDIR=" + folder.Path().string() + "/"};
    for (const Program& p : kPrograms) {
        SCOPED_TRACE(p.name);
        const auto help = sirko::testing::KjoerProgram(p.name, {"--help"}, env);
        EXPECT_EQ(help.ExitCode, 0);
        EXPECT_EQ(help.Feil, "");
        EXPECT_TRUE(help.Ut.starts_with("Bruk: " + p.name)) << help.Ut;
        for (const std::string& command : p.commands)
            EXPECT_NE(help.Ut.find(command), std::string::npos) << command << "\n" << help.Ut;

        const auto version = sirko::testing::KjoerProgram(p.name, {"--version"}, env);
        EXPECT_EQ(version.ExitCode, 0);
        EXPECT_TRUE(
            std::regex_match(version.Ut, std::regex(p.name + " \\d+\\.\\d+\\.\\d+\\.\\d+\n")))
            << version.Ut;
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

} // namespace
