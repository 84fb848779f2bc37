// Updating DAZIRAZUZVERSJON is the install script's business; the job only reads it.
// The embedded store has no install script: its schema comes with the program.
#include "OppsettImport.h"

#include "OppsettSQL.h"
#include "Zuridirad.h"

#include "core/ClientDataSet.h"
#include "core/Exceptions.h"
#include "core/Text.h"
#include "services/Loggdm.h"
#include "services/ParametereDM.h"
#include "settlement/Posteringsfil.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace sirko {

// Reading in binary keeps any CR, which is stripped per line, so LF and CR LF files give the same
// lines. A last line with no line end is still kept.
std::vector<std::string> LesLinjer(const std::string& fil) {
    std::ifstream inn(fil, std::ios::binary);
    if (!inn) throw EInOutError("Kan ikke åpne filen " + fil + ": " + std::strerror(errno));
    std::vector<std::string> linjer;
    for (std::string linje; std::getline(inn, linje);) {
        if (!linje.empty() && linje.back() == '\r') linje.pop_back();
        linjer.push_back(std::move(linje));
    }
    // Only the first line can carry the byte order mark, so it is checked after splitting.
    if (!linjer.empty() && linjer.front().starts_with("\xEF\xBB\xBF")) linjer.front().erase(0, 3);
    return linjer;
}

TOppsettImport::TOppsettImport(const TMiljoe& miljoe, std::function<void()> importerDefinisjoner,
                               TInstallasjonsverktoey verktoey,
                               std::function<std::string()> passord, TProsessStarter starter)
    : miljoe_(miljoe), importerDefinisjoner_(std::move(importerDefinisjoner)),
      verktoey_(std::move(verktoey)), passord_(std::move(passord)), starter_(std::move(starter)) {}

std::string TOppsettImport::Skriptsti() const {
    return miljoe_.ProgramMappe + kSkriptmappe + kHovedskript;
}

// Definitions are always imported first. The install script is considered only under version 3,
// and never on the embedded store.
void TOppsettImport::LesInnOppsett() {
    miljoe_.Logg->LogInfo(kModulKontering, "Zuridirad.exe: LesInnOppsett");
    importerDefinisjoner_();
    if (miljoe_.Parametere->ReadString("DAZIRAZUZSNAVN") != kDazirazuzsnavnVersjon3) return;
    if (miljoe_.Dialekt == TDialekt::SQLite) {
        miljoe_.Logg->LogInfo(
            kModulKontering, "Zuridirad: Den innebygde databasen har ikke noe installasjonsskript; "
                             "versjon 3 installeres bare på SQL Server");
        return;
    }
    InstallerSkriptVedBehov();
}

TSkriptversjon TOppsettImport::InstallertVersjon() {
    // Uses a new layer on the main database. With no parameter row it raises, so
    // InstallerSkriptVedBehov stops before anything is run.
    auto lag = miljoe_.LagKlasse(miljoe_.Databaser.Hoved);
    const auto rad = lag->OpenQuery(oppsettsql::kInstallertVersjon);
    if (rad->Eof())
        throw Exception("Parameteren DAZIRAZUZVERSJON finnes ikke; installert versjon er ukjent");
    return LesSkriptversjon(rad->Fields(0).AsString());
}

void TOppsettImport::InstallerSkriptVedBehov() {
    // A missing script file raises from LesLinjer. A script with no version mark ends here without
    // reading the installed version.
    const auto merke = FinnVersjonsmerke(LesLinjer(Skriptsti()));
    if (!merke) return;
    const TSkriptversjon ny = LesSkriptversjon(*merke);
    const TSkriptversjon gammel = InstallertVersjon();
    const std::string versjoner = ny.Tekst() + " , gammel versjon " + gammel.Tekst();
    // An older script is only logged as an error; an equal version is run again, logged as "Lik
    // versjon".
    if (ny < gammel) {
        miljoe_.Logg->LogError(
            kModulKontering, "Zuridirad: Ny versjon er eldre enn installert versjon: " + versjoner);
        return;
    }
    miljoe_.Logg->LogInfo(kModulKontering, (ny == gammel ? "Zuridirad: Lik versjon funnet: "
                                                         : "Zuridirad: Ny versjon funnet: ") +
                                               versjoner);
    Installer(ny);
}

void TOppsettImport::Installer(const TSkriptversjon& versjon) {
    // The password reaches the tool through the SQLCMDPASSWORD environment variable, not the
    // arguments. passord_ is called only here, just before the tool starts.
    const TProsessKall kall{.Program = verktoey_.Program,
                            .Argumenter = verktoey_.Argumenter(Skriptsti()),
                            .Miljoe = {{"SQLCMDPASSWORD", passord_()}}};
    const TProsessSvar svar = starter_(kall);
    // A tool that could not be started gives its start error in Feilkode, which is logged instead
    // of raised.
    if (!svar.Startet) {
        miljoe_.Logg->LogError(kModulKontering,
                               "Zuridirad: Fant ikke SQL Server-verktøyet " + verktoey_.Program +
                                   " (" + std::strerror(svar.Feilkode) +
                                   "); installasjonsskriptet er ikke kjørt. Legg sqlcmd i PATH "
                                   "eller sett ZURIDIRAD_SQLCMD til verktøyets sti");
        return;
    }
    if (svar.Utgangskode != 0) {
        // A negative exit code is reported as an interrupted run rather than as a code.
        const std::string slutt = svar.Utgangskode < 0
                                      ? "ble avbrutt"
                                      : "endte med kode " + std::to_string(svar.Utgangskode);
        miljoe_.Logg->LogError(kModulKontering, "Zuridirad: Installasjonsskriptet " +
                                                    std::string(kHovedskript) +
                                                    " feilet: " + verktoey_.Program + " " + slutt);
        return;
    }
    miljoe_.Logg->LogInfo(kModulKontering, "Zuridirad: Installasjonsskriptet " +
                                               std::string(kHovedskript) + " for versjon " +
                                               versjon.Tekst() + " er kjørt");
}

} // namespace sirko
