// finansrapport: the settlement report window for the store's staff (no arguments),
// a report request without a window (`--request "LINE"`, as the nightly job makes
// them) and the definition runner (`--dump`). The program folder is the folder of the
// executable, or SIRKO_PROGRAMDIR when set.
#include "reporting/FinansRapportDump.h"
#include "reporting/FinansRapportProgram.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    try {
        const std::vector<std::string> argumenter(argv + 1, argv + argc);
        if (argumenter.empty()) return sirko::KjoerRapportVindu(std::cerr);
        if (argumenter.size() == 2 && argumenter[0] == "--request")
            return sirko::KjoerRapportForespoersel(argumenter[1], std::cout, std::cerr);
        if (!argumenter.empty() && argumenter[0] == "--request") {
            std::cerr << "finansrapport: Bruk: finansrapport --request \"FORESPØRSEL\"\n";
            return 2;
        }
        return sirko::KjoerFinansrapport(argumenter, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "finansrapport: " << e.what() << "\n";
        return 1;
    }
}
