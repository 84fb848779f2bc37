// The SQL Server command-line tool that runs the delivered install script, and the one
// way the job starts it: from an argument vector (no batch file, no shell), with the
// database password in the tool's environment (SQLCMDPASSWORD), never on its command
// line or in a file, and with "-b" so that a failing script ends the tool with a
// non-zero exit code that the job checks.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace sirko {

// Where the tool is and what it connects to. The defaults are the store's own
// instance and login; the environment variables ZURIDIRAD_SQLCMD (the tool, a name
// searched on PATH or a path) and ZURIDIRAD_SQLCMD_SERVER replace them when set.
struct TInstallasjonsverktoey {
    std::string Program = "sqlcmd";
    std::string Server = ".\\QYSirko";
    std::string Bruker = "QYSirkoLogin";

    static TInstallasjonsverktoey FraMiljoe();
    // "-S server -U user -b -i script"
    std::vector<std::string> Argumenter(const std::string& skript) const;
};

// One run of a program: its arguments after the program name and the variables added
// to its environment for that run.
struct TProsessKall {
    std::string Program;
    std::vector<std::string> Argumenter;
    std::vector<std::pair<std::string, std::string>> Miljoe;
};

struct TProsessSvar {
    bool Startet = false;
    int Feilkode = 0;     // errno of a start that failed
    int Utgangskode = -1; // -1 when the program did not end normally
};

// Starts the program and waits for its end.
using TProsessStarter = std::function<TProsessSvar(const TProsessKall&)>;

// The program's process launcher (TExecFile), waiting without a time limit. The
// launcher hands its own environment on, so the added variables are set in it for the
// run and taken away (or given their old values back) afterwards. An argument holding
// a double quote cannot pass through the launcher's parameter text and is refused.
TProsessSvar StartOgVent(const TProsessKall& kall);

} // namespace sirko
