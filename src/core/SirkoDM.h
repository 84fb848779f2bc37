// The command-line flags module, created first at start-up. It reads the switches
// "/DEBUG", "/LOGGTID" and "/CHECKNET" (whole arguments, any case) and sets the
// process-wide two-digit-year window of 50: a two-digit year is read as the first year
// ending in those digits that is not more than 50 years back ("30" is 2030 in 2024).
#pragma once

#include <string>
#include <vector>

namespace sirko {

class TdmSirko {
public:
    // argv[0] is the program and is not read.
    TdmSirko(int argc, const char* const* argv);
    // The arguments after the program name.
    explicit TdmSirko(const std::vector<std::string>& arguments);

    bool Debug = false;
    bool LoggTid = false;
    bool CheckNet = false;
    // Free text for the modules; empty from the start.
    std::string Tekst;

    // Whether the argument is one of the three flags (whole, any letter case).
    static bool ErFlagg(const std::string& argument);

private:
    void ReadFlags(const std::vector<std::string>& arguments);
};

} // namespace sirko
