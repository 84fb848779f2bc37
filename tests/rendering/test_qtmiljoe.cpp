// The Qt application as a program gets it, each case in a fresh process
// (qtbarn/QtBarn.cpp): batch work never depends on a display, a window reports a
// display it cannot open instead of ending the process, and making the application
// leaves number conversion with the decimal point whatever the environment's locale.
#include "TestHjelp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace sirko::testing {
namespace {

// An X display number that no server holds: no socket and no lock file.
std::string LedigSkjerm() {
    for (int nummer = 150; nummer < 200; ++nummer)
        if (!FilFinnes("/tmp/.X11-unix/X" + std::to_string(nummer)) &&
            !FilFinnes("/tmp/.X" + std::to_string(nummer) + "-lock"))
            return ":" + std::to_string(nummer);
    return {};
}

// Runs the child with only the display variables given here; standard error joins
// the output, and the exit status is 128 + signal when a signal ended it.
TKjoering KjoerBarn(const std::string& miljoe, const std::string& argumenter) {
    return Kjoer("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + miljoe + " '" +
                 std::string(SIRKO_QTBARN) + "' " + argumenter + " 2>&1; echo \"exit=$?\"");
}

TEST(QtMiljoe, BatchWorkIgnoresADisplayThatCannotBeOpened) {
    const std::string doed = LedigSkjerm();
    ASSERT_FALSE(doed.empty()) << "no free display number in :150..:199";
    TTempMappe mappe;
    for (const std::string& skjerm : {doed, std::string("")}) {
        const std::string pdf =
            mappe.Fil("rapport" + skjerm.substr(skjerm.empty() ? 0 : 1) + ".pdf");
        TKjoering k = KjoerBarn("DISPLAY=" + skjerm, "batch '" + pdf + "'");
        EXPECT_NE(k.Utdata.find("plattform=offscreen\n"), std::string::npos) << k.Utdata;
        EXPECT_NE(k.Utdata.find("exit=0\n"), std::string::npos) << k.Utdata;
        EXPECT_TRUE(FilFinnes(pdf)) << "DISPLAY=" << skjerm;
    }
}

TEST(QtMiljoe, WindowWithoutADisplayFailsWithAClearMessage) {
    const std::string doed = LedigSkjerm();
    ASSERT_FALSE(doed.empty()) << "no free display number in :150..:199";
    const std::pair<std::string, std::string> tilfeller[] = {
        {"DISPLAY=" + doed, "DISPLAY=" + doed},
        {"DISPLAY=", "DISPLAY"},
    };
    for (const auto& [miljoe, melding] : tilfeller) {
        TKjoering k = KjoerBarn(miljoe, "vindu");
        EXPECT_NE(k.Utdata.find("rendering_qtbarn: "), std::string::npos) << k.Utdata;
        EXPECT_NE(k.Utdata.find(melding), std::string::npos) << k.Utdata;
        EXPECT_NE(k.Utdata.find("exit=1\n"), std::string::npos) << k.Utdata;
    }
}

// A decimal-comma locale built for the test, since a build machine often has none.
class Tallformat : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        mappe_ = new TTempMappe;
        const TKjoering k =
            Kjoer("localedef -c -i nb_NO -f UTF-8 '" + mappe_->Fil("nb_NO.UTF-8") + "' 2>&1");
        if (!FilFinnes(mappe_->Fil("nb_NO.UTF-8/LC_NUMERIC")))
            feil_ = "localedef could not build nb_NO.UTF-8 (the locales package holds its "
                    "sources): " +
                    k.Utdata;
    }
    static void TearDownTestSuite() {
        delete mappe_;
        mappe_ = nullptr;
    }
    static TTempMappe* mappe_;
    static std::string feil_;
};
TTempMappe* Tallformat::mappe_ = nullptr;
std::string Tallformat::feil_;

TEST_F(Tallformat, MakingTheApplicationKeepsTheDecimalPoint) {
    if (!feil_.empty()) GTEST_SKIP() << feil_;
    TKjoering k = KjoerBarn("LOCPATH='" + mappe_->Sti() + "' LC_ALL=nb_NO.UTF-8", "tall");
    // The environment's locale took effect, except for numbers.
    EXPECT_NE(k.Utdata.find("LC_CTYPE=nb_NO.UTF-8\n"), std::string::npos) << k.Utdata;
    EXPECT_NE(k.Utdata.find("LC_NUMERIC=C\n"), std::string::npos) << k.Utdata;
    EXPECT_NE(k.Utdata.find("strtod=15\n"), std::string::npos) << k.Utdata;
    EXPECT_NE(k.Utdata.find("StrToFloat=15\n"), std::string::npos) << k.Utdata;
    EXPECT_NE(k.Utdata.find("exit=0\n"), std::string::npos) << k.Utdata;
}

} // namespace
} // namespace sirko::testing
