// finansrapport: runs a stored report definition for a period and prints its datasets
// (`--dump`); the settlement report window joins this executable later. The program
// folder is the folder of the executable, or SIRKO_PROGRAMDIR when set.
#include "reporting/FinansRapportDump.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    try {
        return sirko::KjoerFinansrapport(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                         std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "finansrapport: " << e.what() << "\n";
        return 1;
    }
}
