// finansrapport: the settlement report window for the store's staff (no arguments),
// a report request without a window (`--request "LINE"`, as the nightly job makes
// them) and the definition runner (`--dump`). The program folder is the folder of the
// executable, or SIRKO_PROGRAMDIR when set.
#include "core/Felles.h"
#include "reporting/FinansRapportDump.h"
#include "reporting/FinansRapportProgram.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

// In the language of the database log, like every line the program writes.
const char* const kBruk =
    "Bruk: finansrapport\n"
    "      finansrapport --request \"FORESPØRSEL\"\n"
    "      finansrapport --dump NAVN --fra DD.MM.YYYY [--til DD.MM.YYYY] [--json]\n"
    "      finansrapport --help | --version\n"
    "\n"
    "  (uten argumenter)  åpner rapportvinduet for oppgjørsrapportene (krever skjerm)\n"
    "  --request FORESPØRSEL  skriver én rapport uten vindu, slik nattjobben gjør:\n"
    "                  NAVN,PERIODE[,FORMAT:\"MAPPE\"[,FIL]], f.eks.\n"
    "                  Dazirazuzsrapport_v2,Dato:31.01.2024,PDF:\"/srv/rapporter\";\n"
    "                  filen som ble skrevet, navngis på standard ut\n"
    "  --dump NAVN     kjører rapportdefinisjonen NAVN for perioden og skriver hoderaden,\n"
    "                  dagene og hver seksjon som tabeller, eller som JSON med --json\n"
    "  --help          viser denne teksten\n"
    "  --version       viser programversjonen\n"
    "\n"
    "Programmappen er SIRKO_PROGRAMDIR, ellers programfilens mappe; leverte\n"
    "definisjonsfiler der leses inn først.\n"
    "\n"
    "Avslutningskoder: 0 gjort; 1 databasene kunne ikke åpnes eller ingen skjerm;\n"
    "2 feil bruk, ukjent rapport, ugyldig dato eller en kjøring som feilet (én linje på\n"
    "standard feil).\n";

} // namespace

int main(int argc, char** argv) {
    try {
        const std::vector<std::string> argumenter(argv + 1, argv + argc);
        if (argumenter.empty()) return sirko::KjoerRapportVindu(std::cerr);
        if (argumenter.size() == 1 && argumenter[0] == "--help") {
            std::cout << kBruk;
            return 0;
        }
        if (argumenter.size() == 1 && argumenter[0] == "--version") {
            std::cout << "finansrapport " << sirko::GetVersionString() << "\n";
            return 0;
        }
        if (argumenter.size() == 2 && argumenter[0] == "--request")
            return sirko::KjoerRapportForespoersel(argumenter[1], std::cout, std::cerr);
        if (argumenter[0] == "--request") {
            std::cerr << "finansrapport: --request tar én forespørsel "
                         "(finansrapport --help viser bruken)\n";
            return 2;
        }
        return sirko::KjoerFinansrapport(argumenter, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "finansrapport: " << e.what() << "\n";
        return 1;
    }
}
