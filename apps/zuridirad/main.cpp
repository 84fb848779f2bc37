// zuridirad: the nightly posting-settlement job. Started by the store's scheduler;
// reports to the database log. --help and --version are for the people who install it.
#include "core/Felles.h"
#include "job/Zuridirad.h"

#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

const char* const kUsage =
    "Usage: zuridirad COMMAND [-PARAMS SETTINGS] [/DEBUG] [/LOGGTID] [/CHECKNET]\n"
    "\n"
    "Commands (exact, upper case):\n"
    "  -ZURIDIRAD      build, check, approve and export the posting settlements\n"
    "  -LESINNOPPSETT  import delivered report definitions and upgrade the setup\n"
    "\n"
    "SETTINGS is a comma-separated NAME=VALUE list, e.g. DATO=01.02.2011,TVING_EKSPORT=T.\n"
    "Without arguments the program does nothing. The program folder is the folder of\n"
    "the executable, or SIRKO_PROGRAMDIR when set. Results go to the database log.\n"
    "\n"
    "  --help      show this text\n"
    "  --version   show the program version\n";

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && arguments[0] == "--help") {
        std::cout << kUsage;
        return 0;
    }
    if (arguments.size() == 1 && arguments[0] == "--version") {
        std::cout << "zuridirad " << sirko::GetVersionString() << "\n";
        return 0;
    }
    try {
        return sirko::RunZuridirad(arguments);
    } catch (const std::exception& e) {
        // Only start-up failures get here: the database log did not exist yet.
        std::cerr << "zuridirad: " << e.what() << "\n";
        return 1;
    }
}
