// zuridirad: the nightly posting-settlement job. Started by the store's scheduler;
// reports to the database log. --help and --version are for the people who install it.
#include "core/Felles.h"
#include "job/Zuridirad.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

// In the language of the database log, like every line the program writes.
const char* const kBruk =
    "Bruk: zuridirad KOMMANDO [-PARAMS INNSTILLINGER] [/DEBUG] [/LOGGTID] [/CHECKNET]\n"
    "      zuridirad --help | --version\n"
    "\n"
    "Kommandoer (nøyaktig slik, store bokstaver):\n"
    "  -ZURIDIRAD      lager, kontrollerer, godkjenner og eksporterer konteringsoppgjørene\n"
    "                  (nattens kjøring)\n"
    "  -LESINNOPPSETT  oppsettet: lager databasen i en ny programmappe, installerer\n"
    "                  parameterkatalogen, oppgraderer databasen og leser inn leverte\n"
    "                  rapportdefinisjoner; kjøres én gang ved installasjon og oppgradering\n"
    "  -PLAN           viser hva -ZURIDIRAD med de samme innstillingene ville gjort nå,\n"
    "                  og skriver ingenting\n"
    "  -SAFT           skriver periodens Z-rapporter som SAF-T Cash Register-fil:\n"
    "                  -PARAMS FRA=dd.mm.yyyy,TIL=dd.mm.yyyy[,MAPPE=/absolutt/mappe]\n"
    "                  (uten MAPPE: programmappen/saft/); skriver filens navn\n"
    "\n"
    "  -PARAMS INNSTILLINGER  jobbinnstillinger, NAVN=VERDI atskilt med komma, f.eks.\n"
    "                  DATO=01.02.2011,TVING_EKSPORT=T (DATO, TVING_EKSPORT, VERIFISERTALL,\n"
    "                  SJEKKIKKEGODKJENT, VISIKKEGODKJENT, REVERSER); den siste gjelder\n"
    "  /DEBUG          diagnoseloggen til standard feil i stedet for zuridirad.log\n"
    "  /LOGGTID, /CHECKNET  leses og tas vare på for modulene\n"
    "  --help          viser denne teksten\n"
    "  --version       viser programversjonen\n"
    "\n"
    "Uten argumenter gjør programmet ingenting. Programmappen er SIRKO_PROGRAMDIR, ellers\n"
    "programfilens mappe; den må finnes. Kjøringen logges i tabellen Logg.\n"
    "\n"
    "Avslutningskoder: 0 arbeidet er gjort; 1 kjøringen kunne ikke starte, feilet eller\n"
    "kunne ikke skrive loggen sin (én linje på standard feil sier hvorfor); 2 ukjent\n"
    "kommando eller argument (oppsettet er likevel oppdatert), eller innstillinger -SAFT\n"
    "ikke kan kjøres med (da åpnes ingenting).\n";

} // namespace

// Only an argument list that is exactly "--help" or exactly "--version" is answered here; every
// other list, including an empty one or "--help" followed by more arguments, goes to RunZuridirad.
int main(int argc, char** argv) {
    // argv[0] is skipped, so the vector holds only what follows the program name and is empty when
    // argc is 1.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // The size check keeps "--help /DEBUG" from counting as a help request; that list goes to
    // RunZuridirad like any other.
    if (arguments.size() == 1 && arguments[0] == "--help") {
        std::cout << kBruk;
        return sirko::kUtfallOk;
    }
    // Like --help, this is answered without calling RunZuridirad, so it does not need the program
    // folder the job itself requires.
    if (arguments.size() == 1 && arguments[0] == "--version") {
        std::cout << "zuridirad " << sirko::GetVersionString() << "\n";
        return sirko::kUtfallOk;
    }
    try {
        // RunZuridirad's return value becomes the process exit code unchanged; the usage text
        // documents 0, 1 and 2 for it.
        return sirko::RunZuridirad(arguments);
    } catch (const std::exception& e) {
        // Only start-up failures get here: the database log did not exist yet.
        std::cerr << "zuridirad: " << e.what() << "\n";
        // An exception escaping RunZuridirad ends the process with this code after one line on
        // standard error, prefixed with the program name.
        return sirko::kUtfallFeilet;
    }
}
