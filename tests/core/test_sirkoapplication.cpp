// The application context (program folder, config ini, dialog hook) and the
// command-line flags module.
#include "core/DateTime.h"
#include "core/SirkoApplication.h"
#include "core/SirkoDM.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace sirko {
namespace {

namespace fs = std::filesystem;

TEST(TdmSirko, FlagsAreWholeArgumentsInAnyCase) {
    const struct {
        std::vector<std::string> args;
        bool debug, loggTid, checkNet;
    } cases[] = {
        {{}, false, false, false},
        {{"-ZURIDIRAD", "/debug"}, true, false, false},
        {{"/DeBuG"}, true, false, false},
        {{"/DEBUG=1"}, false, false, false},
        {{"DEBUG", "/DEBUGX", " /DEBUG"}, false, false, false},
        {{"/loggtid", "/CheckNet"}, false, true, true},
        {{"-PARAMS", "DATO=01.02.2024", "/CHECKNET", "/LOGGTID", "/DEBUG"}, true, true, true},
    };
    for (const auto& c : cases) {
        const TdmSirko flags(c.args);
        EXPECT_EQ(flags.Debug, c.debug) << ::testing::PrintToString(c.args);
        EXPECT_EQ(flags.LoggTid, c.loggTid) << ::testing::PrintToString(c.args);
        EXPECT_EQ(flags.CheckNet, c.checkNet) << ::testing::PrintToString(c.args);
        EXPECT_EQ(flags.Tekst, "");
    }
}

TEST(TdmSirko, SkipsTheProgramNameAndSetsTheTwoDigitYearWindow) {
    SetTwoDigitYearCenturyWindow(0);
    const char* argv[] = {"/DEBUG", "-ZURIDIRAD", "/LoggTid"};
    const TdmSirko flags(3, argv);
    EXPECT_FALSE(flags.Debug);
    EXPECT_TRUE(flags.LoggTid);
    EXPECT_EQ(TwoDigitYearCenturyWindow(), 50);
}

class SirkoApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("SIRKO_PROGRAMDIR"))
            old_ = old;
        std::string pattern = (fs::temp_directory_path() / "sirkoappXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        if (old_)
            setenv("SIRKO_PROGRAMDIR", old_->c_str(), 1);
        else
            unsetenv("SIRKO_PROGRAMDIR");
        fs::remove_all(dir_);
    }

    fs::path dir_;
    std::optional<std::string> old_;
};

TEST_F(SirkoApplicationTest, ProgramFolderIsTheExecutablesFolderUnlessConfigured) {
    unsetenv("SIRKO_PROGRAMDIR");
    const TSirkoApplication fromExe;
    EXPECT_EQ(fs::path(fromExe.ExeName), fs::canonical("/proc/self/exe"));
    EXPECT_EQ(fromExe.ExePath, fs::path(fromExe.ExeName).parent_path().string() + "/");
    EXPECT_EQ(fromExe.ParentWindow, 0u);

    setenv("SIRKO_PROGRAMDIR", dir_.c_str(), 1);
    const TSirkoApplication configured;
    EXPECT_EQ(configured.ExePath, dir_.string() + "/");
    EXPECT_EQ(configured.ExeName, fromExe.ExeName);
    EXPECT_EQ(configured.ConfigIniFile, "");

    setenv("SIRKO_PROGRAMDIR", (dir_.string() + "/").c_str(), 1);
    std::ofstream(dir_ / "SirkoConfig.INI") << "[x]\n";
    const TSirkoApplication withIni;
    EXPECT_EQ(withIni.ExePath, dir_.string() + "/");
    EXPECT_EQ(withIni.ConfigIniFile, dir_.string() + "/SirkoConfig.INI");
}

TEST_F(SirkoApplicationTest, DialogsGoToStandardErrorUntilAHandlerIsSet) {
    TSirkoApplication app;
    ::testing::internal::CaptureStderr();
    app.ShowInfo("Rapporten er skrevet");
    const TModalResult answer =
        app.ShowDialog("Slette?", TMsgDlgType::mtConfirmation, mbYes | mbNo);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Rapporten er skrevet\nSlette?\n");
    EXPECT_EQ(answer, TModalResult::mrNo);

    std::string shown;
    app.SetDialogHandler([&](const std::string& text, TMsgDlgType, TMsgDlgButtons) {
        shown = text;
        return TModalResult::mrYes;
    });
    EXPECT_EQ(app.ShowDialog("Slette?", TMsgDlgType::mtConfirmation, mbYes | mbNo),
              TModalResult::mrYes);
    EXPECT_EQ(shown, "Slette?");
}

TEST(SirkoApplication, UnattendedAnswerDeclinesWhenItCan) {
    EXPECT_EQ(UnattendedAnswer(mbOK), TModalResult::mrOk);
    EXPECT_EQ(UnattendedAnswer(mbOK | mbCancel), TModalResult::mrCancel);
    EXPECT_EQ(UnattendedAnswer(mbYes | mbNo | mbCancel), TModalResult::mrCancel);
    EXPECT_EQ(UnattendedAnswer(mbAbort | mbRetry | mbIgnore), TModalResult::mrAbort);
    EXPECT_EQ(UnattendedAnswer(mbRetry | mbIgnore), TModalResult::mrRetry);
    EXPECT_EQ(UnattendedAnswer(0), TModalResult::mrNone);
}

TEST(SirkoApplication, OneInstancePerProcess) {
    EXPECT_EQ(&SirkoApplication(), &SirkoApplication());
}

} // namespace
} // namespace sirko
