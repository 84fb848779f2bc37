// The command-line flags module. Arguments are compared whole after upper-casing:
// "/debug" counts, "/DEBUG=1" does not.
#include "SirkoDM.h"

#include "DateTime.h"
#include "Text.h"

namespace sirko {

namespace {

constexpr int kTwoDigitYearWindow = 50;

// Skips argv[0] and any null entries.
std::vector<std::string> ArgumentsAfterProgram(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        if (argv[i]) arguments.emplace_back(argv[i]);
    return arguments;
}

} // namespace

TdmSirko::TdmSirko(int argc, const char* const* argv)
    : TdmSirko(ArgumentsAfterProgram(argc, argv)) {}

TdmSirko::TdmSirko(const std::vector<std::string>& arguments) {
    // The year window is set on every construction, before the flags are read.
    SetTwoDigitYearCenturyWindow(kTwoDigitYearWindow);
    ReadFlags(arguments);
}

bool TdmSirko::ErFlagg(const std::string& argument) {
    const std::string upper = UpperCase(argument);
    // Compares the whole argument after upper-casing: "/debug" matches, but "/DEBUG=1" and "
    // /DEBUG" do not.
    return upper == "/DEBUG" || upper == "/LOGGTID" || upper == "/CHECKNET";
}

void TdmSirko::ReadFlags(const std::vector<std::string>& arguments) {
    // Arguments that are not flags are ignored. A repeated flag just sets the same field again.
    for (const std::string& argument : arguments) {
        const std::string upper = UpperCase(argument);
        if (upper == "/DEBUG")
            Debug = true;
        else if (upper == "/LOGGTID")
            LoggTid = true;
        else if (upper == "/CHECKNET")
            CheckNet = true;
    }
}

} // namespace sirko
