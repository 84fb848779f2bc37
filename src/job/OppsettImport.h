// The setup import (the -LESINNOPPSETT command, and the first step of every version 2
// run): the delivered report definitions, and under version 3 on SQL Server the
// delivered install script when its version is not older than the installed one.
#pragma once

#include "Installasjonsverktoey.h"
#include "Skriptversjon.h"
#include "engine/Miljoe.h"

#include <functional>
#include <string>
#include <vector>

namespace sirko {

inline constexpr const char* kSkriptmappe = "Dazirazuzsoppgjoer/scripts/";
inline constexpr const char* kHovedskript = "1.install_hoved.sql";

class TOppsettImport {
public:
    // importerDefinisjoner imports the definition files waiting beside the program;
    // passord gives the database password, asked for only when the script runs.
    TOppsettImport(const TMiljoe& miljoe, std::function<void()> importerDefinisjoner,
                   TInstallasjonsverktoey verktoey, std::function<std::string()> passord,
                   TProsessStarter starter = StartOgVent);

    void LesInnOppsett();

    std::string Skriptsti() const;
    // The version in DAZIRAZUZVERSJON; raises when it is missing or not three numbers.
    TSkriptversjon InstallertVersjon();
    // Runs the main script with the tool and logs how that went; never raises for a
    // tool that is missing or fails.
    void Installer(const TSkriptversjon& versjon);

private:
    void InstallerSkriptVedBehov();

    const TMiljoe& miljoe_;
    std::function<void()> importerDefinisjoner_;
    TInstallasjonsverktoey verktoey_;
    std::function<std::string()> passord_;
    TProsessStarter starter_;
};

// The lines of a text file without their line ends (LF or CR LF) and without a UTF-8
// byte order mark; raises EInOutError naming the file when it cannot be read.
std::vector<std::string> LesLinjer(const std::string& fil);

} // namespace sirko
