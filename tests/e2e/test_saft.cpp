// zuridirad -SAFT as a user runs it: the cash-register file of a period on a program
// folder the demo store filled, its name on standard output and valid against the
// standard's schema; settings it cannot run with give one line and exit code 2 and open
// nothing.
#include "../core/CoreTestSupport.h"
#include "../saft/SaftTestHjelp.h"
#include "../support/KjoerProgram.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using sirko::testing::KjoerProgram;

class SaftKommando : public ::testing::Test {
protected:
    sirko::testing::TempFolder folder{"saft-e2e"};

    std::vector<std::string> Env() const {
        return {"SIRKO_PROGRAMDIR=" + folder.Path().string() + "/",
                "ZURIDIRAD_NOW=2024-03-08 08:00:00"};
    }
};

TEST_F(SaftKommando, WritesTheFileOfThePeriodAndPrintsItsName) {
    const auto demo = KjoerProgram(
        "demobutikk", {"--dager", "4", "--bonger", "30", "--siste", "06.03.2024"}, Env());
    ASSERT_EQ(demo.ExitCode, 0) << demo.Feil;

    const auto r =
        KjoerProgram("zuridirad", {"-SAFT", "-PARAMS", "FRA=04.03.2024,TIL=06.03.2024"}, Env());
    ASSERT_EQ(r.ExitCode, 0) << r.Feil;
    // The demo's settlements agree with its receipts: no warning on standard error.
    EXPECT_EQ(r.Feil, "");
    ASSERT_FALSE(r.Ut.empty());
    const std::string fil = r.Ut.substr(0, r.Ut.size() - 1);
    EXPECT_EQ(r.Ut.back(), '\n');
    EXPECT_EQ(fs::path(fil).parent_path(), folder.Path() / "saft");
    EXPECT_TRUE(fs::path(fil).filename().string().starts_with("SAF-T Cash Register_"));
    EXPECT_TRUE(fs::path(fil).filename().string().ends_with("_20240308080000.xml"));
    const auto validering = sirko::testing::ValiderMotSkjema(fil);
    EXPECT_EQ(validering.ExitCode, 0) << validering.Feil;

    // Into a folder of its own choosing, made when missing.
    const fs::path annen = folder.Path() / "ut" / "saft";
    const auto iMappe = KjoerProgram(
        "zuridirad", {"-SAFT", "-PARAMS", "FRA=05.03.2024,TIL=05.03.2024,MAPPE=" + annen.string()},
        Env());
    ASSERT_EQ(iMappe.ExitCode, 0) << iMappe.Feil;
    EXPECT_EQ(fs::path(iMappe.Ut.substr(0, iMappe.Ut.size() - 1)).parent_path(), annen);
}

TEST_F(SaftKommando, BadSettingsGiveOneLineAndExitCodeTwoAndOpenNothing) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> tilfeller = {
        {{"-SAFT"}, "zuridirad: -SAFT: FRA mangler (dd.mm.yyyy)\n"},
        {{"-SAFT", "-PARAMS", "FRA=02.03.2024,TIL=01.03.2024"},
         "zuridirad: -SAFT: TIL=01.03.2024 er før FRA=02.03.2024\n"},
        {{"-SAFT", "-PARAMS", "FRA=01.03.2024,TIL=01.03.2024,MAPPE=saft"},
         "zuridirad: -SAFT: MAPPE=saft er ingen absolutt mappe\n"},
    };
    for (const auto& [args, feil] : tilfeller) {
        SCOPED_TRACE(args.back());
        const auto r = KjoerProgram("zuridirad", args, Env());
        EXPECT_EQ(r.ExitCode, 2);
        EXPECT_EQ(r.Feil, feil);
        EXPECT_EQ(r.Ut, "");
    }
    EXPECT_TRUE(fs::is_empty(folder.Path()));
}

} // namespace
