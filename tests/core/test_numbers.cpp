// Floating-point text: the shapes TryStrToFloat accepts and refuses, and conversions
// that give the same text whatever the process locale (LC_NUMERIC) says. The locale
// tests switch the process to a decimal-comma locale, generated with localedef into a
// private folder when the machine has none installed.
#include "core/Exceptions.h"
#include "core/FormatSettings.h"
#include "core/Text.h"
#include "core/Variant.h"

#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace sirko {
namespace {

namespace fs = std::filesystem;

// Norwegian settings accept a comma or a point as the decimal mark, surrounding spaces, a sign, a
// missing integer or fraction part and an exponent. Hex, infinity, NaN, thousands groups, a second
// separator, a bare exponent, an out-of-range value and trailing text are refused.
TEST(TryStrToFloat, AcceptsPlainDecimalsOnly) {
    const TFormatSettings norwegian = TFormatSettings::Norwegian();
    const TFormatSettings invariant = TFormatSettings::Invariant();
    struct Case {
        const char* text;
        // A reference, so each case needs settings that outlive the array, as the two locals above
        // do.
        const TFormatSettings& fs;
        std::optional<double> expected; // nullopt: refused
    };
    const Case cases[] = {
        {"1,5", norwegian, 1.5},
        {"1.5", norwegian, 1.5}, // typed by hand
        {" -0,25 ", norwegian, -0.25},
        {"+2", norwegian, 2.0},
        {",5", norwegian, 0.5},
        {"5,", norwegian, 5.0},
        {"1,5E3", norwegian, 1500.0},
        {"1e-05", norwegian, 1e-05}, // as FloatToStr writes small values
        {"1e+20", invariant, 1e20},
        {"2.5", invariant, 2.5},
        {"1,5", invariant, std::nullopt}, // "," groups thousands there
        {"0x1p3", norwegian, std::nullopt},
        {"0x10", norwegian, std::nullopt},
        {"inf", norwegian, std::nullopt},
        {"-INFINITY", norwegian, std::nullopt},
        {"nan", norwegian, std::nullopt},
        {"1 500,5", norwegian, std::nullopt},
        {"1.500,5", norwegian, std::nullopt},
        {"1,5,0", norwegian, std::nullopt},
        {"1e", norwegian, std::nullopt},
        {"e5", norwegian, std::nullopt},
        {",", norwegian, std::nullopt},
        {"-", norwegian, std::nullopt},
        {"--1", norwegian, std::nullopt},
        {"", norwegian, std::nullopt},
        {"1e400", norwegian, std::nullopt},
        {"12abc", norwegian, std::nullopt},
    };
    // Presence must agree first, then the exact double, and SCOPED_TRACE names the text in any
    // failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto v = TryStrToFloat(c.text, c.fs);
        ASSERT_EQ(v.has_value(), c.expected.has_value());
        if (v) {
            EXPECT_EQ(*v, *c.expected);
        }
    }
    // With '.' as the thousands separator, a point can no longer be taken as the decimal mark, so
    // the text is refused outright.
    TFormatSettings pointGroups = norwegian;
    pointGroups.ThousandSeparator = '.';
    EXPECT_FALSE(TryStrToFloat("1.500", pointGroups)); // would read 1500 as 1,5
    // StrToFloat raises EConvertError for the same hex text that TryStrToFloat refuses.
    EXPECT_THROW(StrToFloat("0x1p3"), EConvertError);
}

// The locale's files are made once per machine and user and kept in the temporary
// folder; a run that finds them skips localedef.
std::optional<fs::path> DecimalCommaLocalePath(std::string& whyNot) {
    // One folder per user id, so users on the same machine neither share nor overwrite each
    // other's files.
    const fs::path root = fs::temp_directory_path() /
                          ("zuridirad-test-locales-" + std::to_string(static_cast<long>(getuid())));
    const fs::path target = root / "nb_NO.UTF-8";
    // An LC_NUMERIC file in place means an earlier run finished, so localedef is skipped.
    if (fs::exists(target / "LC_NUMERIC")) return root;
    std::error_code ec;
    fs::create_directories(root, ec);
    // mkdtemp replaces XXXXXX with a unique name, so parallel runs build in separate folders.
    std::string staging = (root / "stagingXXXXXX").string();
    if (!mkdtemp(staging.data())) {
        whyNot = "cannot create a folder under " + root.string();
        return std::nullopt;
    }
    const std::string command =
        "localedef -i nb_NO -f UTF-8 '" + staging + "/nb_NO.UTF-8' >/dev/null 2>&1";
    const int rc = std::system(command.c_str());
    // Success is judged by the built LC_NUMERIC file, not by the exit code, which is only
    // reported.
    if (!fs::exists(fs::path(staging) / "nb_NO.UTF-8" / "LC_NUMERIC")) {
        fs::remove_all(staging, ec);
        whyNot = "localedef could not build nb_NO.UTF-8 (exit " + std::to_string(rc) +
                 "); the locales package holds its sources";
        return std::nullopt;
    }
    fs::rename(fs::path(staging) / "nb_NO.UTF-8", target, ec); // a parallel run may win
    fs::remove_all(staging, ec);
    // The root is returned even when the rename lost to a parallel run, whose folder is then
    // already in place.
    return root;
}

class DecimalCommaLocale : public ::testing::Test {
protected:
    void SetUp() override {
        // The current locale name is copied into a string, since later setlocale calls may
        // overwrite the buffer it points to.
        previous_ = std::setlocale(LC_ALL, nullptr);
        // An installed nb_NO.UTF-8 is used directly. Otherwise one is built and found through
        // LOCPATH.
        if (std::setlocale(LC_ALL, "nb_NO.UTF-8")) return;
        std::string whyNot;
        const auto path = DecimalCommaLocalePath(whyNot);
        // GTEST_SKIP in SetUp skips the test body when no locale can be had.
        if (!path) GTEST_SKIP() << "no decimal-comma locale: " << whyNot;
        // LOCPATH points the C library at the built locale folder before setlocale is tried again.
        locPath_.emplace("LOCPATH", path->string());
        ASSERT_NE(std::setlocale(LC_ALL, "nb_NO.UTF-8"), nullptr);
    }
    // Restores the locale saved in SetUp, so later tests run with the original one.
    void TearDown() override { std::setlocale(LC_ALL, previous_.c_str()); }

    std::string previous_;
    std::optional<testing::ScopedEnv> locPath_;
};

TEST_F(DecimalCommaLocale, NumberConversionsIgnoreTheProcessLocale) {
    char c[16];
    // This check proves the process really uses a decimal comma, so the expectations below show
    // the library ignoring it.
    std::snprintf(c, sizeof c, "%.1f", 1.5);
    ASSERT_STREQ(c, "1,5") << "the C library does not follow the decimal-comma locale";

    const TFormatSettings invariant = TFormatSettings::Invariant();
    EXPECT_EQ(FloatToStr(1.5, invariant), "1.5");
    EXPECT_EQ(FloatToStr(0.1 + 0.2, invariant), "0.3");
    // Without settings, the regional decimal comma is used. With the invariant settings, a point
    // is used whatever the locale.
    EXPECT_EQ(FloatToStr(-1234.5), "-1234,5");
    EXPECT_EQ(FloatToStr(1e20, invariant), "1e+20");
    EXPECT_EQ(FormatFloatFixed(1234.5, 2, invariant), "1234.50");
    // -0.001 rounds to zero and is written without a minus sign.
    EXPECT_EQ(FormatFloatFixed(-0.001, 2), "0,00");
    EXPECT_EQ(TryStrToFloat("0,75"), 0.75); // GODKJENTTALLAVVIK as the store holds it
    EXPECT_EQ(TryStrToFloat("0.75"), 0.75);
    EXPECT_EQ(TryStrToFloat("2.5", invariant), 2.5);
    // Format writes points under the comma locale. 2.25 at one decimal gives 2.2, and %06.1f pads
    // -2.5 with zeros after the sign.
    EXPECT_EQ(Format("%.2f|%s|%6.1f|%-6.1f|%06.1f|%e", {1.25, 0.5, 2.25, 2.25, -2.5, 1500.0}),
              "1.25|0.5|   2.2|2.2   |-002.5|1.500000e+03");
    // Variant text conversion writes a point, and reading text accepts the comma.
    EXPECT_EQ(Variant(2.5).AsString(), "2.5");
    EXPECT_EQ(Variant(std::string("1,5")).AsFloat(), 1.5);
}

} // namespace
} // namespace sirko
