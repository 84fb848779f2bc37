// The job is single-threaded while it installs, so changing its own environment for
// the length of one child process is safe; the variable is gone again before the
// launcher returns, also when it raises.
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

// Sets variables for as long as it lives and then restores what was there.
class TMidlertidigMiljoe {
public:
    explicit TMidlertidigMiljoe(const std::vector<std::pair<std::string, std::string>>& variabler) {
        for (const auto& [navn, verdi] : variabler) {
            tidligere_.emplace_back(navn, Miljoevariabel(navn.c_str()));
            setenv(navn.c_str(), verdi.c_str(), 1);
        }
    }
    ~TMidlertidigMiljoe() {
        for (const auto& [navn, verdi] : tidligere_) {
            if (verdi)
                setenv(navn.c_str(), verdi->c_str(), 1);
            else
                unsetenv(navn.c_str());
        }
    }
    TMidlertidigMiljoe(const TMidlertidigMiljoe&) = delete;
    TMidlertidigMiljoe& operator=(const TMidlertidigMiljoe&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> tidligere_;
};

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

    TProsessSvar svar;
    {
        TMidlertidigMiljoe miljoe(kall.Miljoe);
        svar.Startet = prosess.Execute();
    }
    svar.Feilkode = prosess.LastError();
    svar.Utgangskode = prosess.ExitCode();
    return svar;
}

} // namespace sirko
