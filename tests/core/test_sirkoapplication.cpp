// The application context (program folder, config ini, dialog hook) and the
// command-line flags module.
#include "CoreTestSupport.h"
#include "core/DateTime.h"
#include "core/SirkoApplication.h"
#include "core/SirkoDM.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace sirko {
namespace {

namespace fs = std::filesystem;

// Each case pairs an argument list with the flags it should set. A flag is set only by a whole
// argument that equals /DEBUG, /LOGGTID or /CHECKNET in any letter case. So "/DEBUG=1", "/DEBUGX",
// a bare "DEBUG" and " /DEBUG" with a leading blank set nothing, and other arguments such as
// "-PARAMS" are passed over. Tekst stays empty in every case.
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
    // The window is first set to 0, so the later check of 50 can only pass if the constructor set
    // it.
    SetTwoDigitYearCenturyWindow(0);
    const char* argv[] = {"/DEBUG", "-ZURIDIRAD", "/LoggTid"};
    // In the argc/argv form the first entry counts as the program name. "/DEBUG" there leaves
    // Debug false, while "/LoggTid" later in the list still counts.
    const TdmSirko flags(3, argv);
    EXPECT_FALSE(flags.Debug);
    EXPECT_TRUE(flags.LoggTid);
    EXPECT_EQ(TwoDigitYearCenturyWindow(), 50);
}

TEST(SirkoApplication, ProgramFolderIsTheExecutablesFolderUnlessConfigured) {
    const testing::TempFolder folder("sirkoapp");
    const std::string dir = folder.Path().string();
    const std::string exeName = fs::canonical("/proc/self/exe").string();
    {
        // With the variable unset, ExePath is the folder of the canonical executable path with one
        // trailing slash, and ParentWindow starts at zero.
        const testing::ScopedEnv env("SIRKO_PROGRAMDIR", std::nullopt);
        const TSirkoApplication app;
        EXPECT_EQ(app.ExeName, exeName);
        EXPECT_EQ(app.ExePath, fs::path(exeName).parent_path().string() + "/");
        EXPECT_EQ(app.ParentWindow, 0u);
    }
    {
        // A folder given without a trailing slash gets one appended. The folder has no
        // SirkoConfig.INI yet, so ConfigIniFile stays empty.
        const testing::ScopedEnv env("SIRKO_PROGRAMDIR", dir);
        const TSirkoApplication app;
        EXPECT_EQ(app.ExeName, exeName);
        EXPECT_EQ(app.ExePath, dir + "/");
        EXPECT_EQ(app.ConfigIniFile, "");
    }
    // Once the ini file exists, the next block finds it. A folder given with its own trailing
    // slash still yields a single slash in both ExePath and the ini path.
    std::ofstream(folder.File("SirkoConfig.INI")) << "[x]\n";
    {
        const testing::ScopedEnv env("SIRKO_PROGRAMDIR", dir + "/");
        const TSirkoApplication app;
        EXPECT_EQ(app.ExePath, dir + "/");
        EXPECT_EQ(app.ConfigIniFile, dir + "/SirkoConfig.INI");
    }
}

TEST(SirkoApplication, DialogsGoToStandardErrorUntilAHandlerIsSet) {
    TSirkoApplication app;
    ::testing::internal::CaptureStderr();
    // With no handler set, each dialog text goes to standard error on its own line. The Yes/No
    // question is answered mrNo, the declining answer.
    app.ShowInfo("Rapporten er skrevet");
    const TModalResult answer =
        app.ShowDialog("Slette?", TMsgDlgType::mtConfirmation, mbYes | mbNo);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Rapporten er skrevet\nSlette?\n");
    EXPECT_EQ(answer, TModalResult::mrNo);

    std::string shown;
    // Once a handler is set, the handler receives the text and its return value becomes the
    // dialog's answer.
    app.SetDialogHandler([&](const std::string& text, TMsgDlgType, TMsgDlgButtons) {
        shown = text;
        return TModalResult::mrYes;
    });
    EXPECT_EQ(app.ShowDialog("Slette?", TMsgDlgType::mtConfirmation, mbYes | mbNo),
              TModalResult::mrYes);
    EXPECT_EQ(shown, "Slette?");
}

TEST(SirkoApplication, UnattendedAnswerDeclinesWhenItCan) {
    // The declining button is preferred: Cancel over OK, Abort over Retry and Ignore, and Retry
    // over Ignore when Abort is absent. OK alone gives mrOk, and no buttons gives mrNone.
    EXPECT_EQ(UnattendedAnswer(mbOK), TModalResult::mrOk);
    EXPECT_EQ(UnattendedAnswer(mbOK | mbCancel), TModalResult::mrCancel);
    EXPECT_EQ(UnattendedAnswer(mbYes | mbNo | mbCancel), TModalResult::mrCancel);
    EXPECT_EQ(UnattendedAnswer(mbAbort | mbRetry | mbIgnore), TModalResult::mrAbort);
    EXPECT_EQ(UnattendedAnswer(mbRetry | mbIgnore), TModalResult::mrRetry);
    EXPECT_EQ(UnattendedAnswer(0), TModalResult::mrNone);
}

TEST(SirkoApplication, OneInstancePerProcess) {
    // Every call returns a reference to the same object.
    EXPECT_EQ(&SirkoApplication(), &SirkoApplication());
}

} // namespace
} // namespace sirko
