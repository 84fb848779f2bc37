// The command line as the scheduler writes it: an exact command and the last
// "-PARAMS value" pair.
#include "job/Zuridirad.h"

#include <gtest/gtest.h>

using namespace sirko;
using Args = std::vector<std::string>;

// Only the first argument can be the command, matched exactly and case-sensitively; a leading
// option or an empty list gives None.
TEST(Dispatch, SelectsOnlyExactCommands) {
    EXPECT_EQ(CommandOf({"-ZURIDIRAD"}), TCommand::Zuridirad);
    EXPECT_EQ(CommandOf({"-LESINNOPPSETT", "/DEBUG"}), TCommand::LesInnOppsett);
    EXPECT_EQ(CommandOf({"-PLAN", "-PARAMS", "DATO=01.02.2011"}), TCommand::Plan);
    EXPECT_EQ(CommandOf({"-kontering"}), TCommand::None);
    EXPECT_EQ(CommandOf({"-zuridirad"}), TCommand::None);
    EXPECT_EQ(CommandOf({"/DEBUG", "-ZURIDIRAD"}), TCommand::None);
    EXPECT_EQ(CommandOf({}), TCommand::None);
}

// Only pairs after position 0 count; the last -PARAMS followed by a value wins, a -PARAMS with
// nothing after it is ignored, and lower-case -params is not recognised.
TEST(Dispatch, LastParamsPairWinsAndATrailingParamsIsIgnored) {
    const struct {
        Args args;
        std::string settings;
    } cases[] = {
        {{"-ZURIDIRAD"}, ""},
        {{"-ZURIDIRAD", "-PARAMS", "DATO=01.02.2011"}, "DATO=01.02.2011"},
        {{"-ZURIDIRAD", "-PARAMS", "DATO=01.02.2011", "-PARAMS", "DATO=02.02.2011"},
         "DATO=02.02.2011"},
        {{"-ZURIDIRAD", "-PARAMS"}, ""},
        {{"-ZURIDIRAD", "-PARAMS", "A=1", "-PARAMS"}, "A=1"},
        {{"-PARAMS", "X=1"}, ""}, // position 0 is the command
        {{"-ZURIDIRAD", "-params", "A=1"}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TDazirazuzSingleton::FindJobSettings(c.args), c.settings);
}

// Returns the first argument not understood, or nullopt: after an exact command, option names such
// as /debug and /CheckNet pass in any case, the word after -PARAMS is consumed whatever it reads,
// and /DEBUG=1 or a second loose value such as B=2 is reported.
TEST(Dispatch, NamesTheFirstArgumentItDoesNotUnderstand) {
    const struct {
        Args args;
        std::optional<std::string> ukjent;
    } cases[] = {
        {{}, std::nullopt},
        {{"-ZURIDIRAD"}, std::nullopt},
        {{"-ZURIDIRAD", "/debug", "/LOGGTID", "/CheckNet"}, std::nullopt},
        {{"-ZURIDIRAD", "-PARAMS", "DATO=01.02.2011", "/DEBUG"}, std::nullopt},
        {{"-ZURIDIRAD", "-PARAMS"}, std::nullopt},
        // The value after -PARAMS is taken whatever it reads, as the job takes it.
        {{"-LESINNOPPSETT", "-PARAMS", "--bogus"}, std::nullopt},
        {{"-ZURIDIRAD", "-PARAMS", "-PARAMS", "A=1"}, std::nullopt},
        {{"-zuridirad"}, "-zuridirad"},
        {{"--bogus", "-ZURIDIRAD"}, "--bogus"},
        {{"/DEBUG", "-ZURIDIRAD"}, "/DEBUG"},
        {{"-ZURIDIRAD", "--bogus"}, "--bogus"},
        {{"-ZURIDIRAD", "/DEBUG=1"}, "/DEBUG=1"},
        {{"-ZURIDIRAD", "-params", "A=1"}, "-params"},
        {{"-ZURIDIRAD", "-PARAMS", "A=1", "B=2"}, "B=2"},
    };
    // PrintToString shows the whole argument list when a case fails.
    for (const auto& c : cases)
        EXPECT_EQ(UkjentArgument(c.args), c.ukjent) << ::testing::PrintToString(c.args);
}
