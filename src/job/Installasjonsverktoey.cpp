// The SQL Server tool started through the process launcher: the password goes into
// the tool's own environment only, never into this process's or onto a command line.
#include "Installasjonsverktoey.h"

#include "core/Exceptions.h"
#include "services/Execfile.h"

#include <cstdlib>
#include <optional>

namespace sirko {

namespace {

std::optional<std::string> Miljoevariabel(const char* navn) {
    const char* verdi = std::getenv(navn);
    if (!verdi) return std::nullopt;
    return std::string(verdi);
}

// The launcher splits its parameter text at blanks outside double quotes.
std::string Parametertekst(const std::vector<std::string>& argumenter) {
    std::string tekst;
    for (const std::string& a : argumenter) {
        if (a.find('"') != std::string::npos)
            throw Exception("Argumentet " + a + " inneholder et anførselstegn og kan ikke sendes");
        if (!tekst.empty()) tekst += ' ';
        tekst += '"' + a + '"';
    }
    return tekst;
}

} // namespace

TInstallasjonsverktoey TInstallasjonsverktoey::FraMiljoe() {
    TInstallasjonsverktoey v;
    if (auto program = Miljoevariabel("ZURIDIRAD_SQLCMD"); program && !program->empty())
        v.Program = *program;
    if (auto server = Miljoevariabel("ZURIDIRAD_SQLCMD_SERVER"); server && !server->empty())
        v.Server = *server;
    return v;
}

std::vector<std::string> TInstallasjonsverktoey::Argumenter(const std::string& skript) const {
    return {"-S", Server, "-U", Bruker, "-b", "-i", skript};
}

TProsessSvar StartOgVent(const TProsessKall& kall) {
    TExecFile prosess;
    prosess.CommandLine = kall.Program;
    prosess.Parameters = Parametertekst(kall.Argumenter);
    prosess.Wait = true;
    prosess.WaitStyle = TWaitStyle::wSuspend;

    prosess.Environment = kall.Miljoe;
    TProsessSvar svar;
    svar.Startet = prosess.Execute();
    svar.Feilkode = prosess.LastError();
    svar.Utgangskode = prosess.ExitCode();
    return svar;
}

} // namespace sirko
