// The diagnostic log: connection and driver messages for whoever installs or debugs
// the program. It goes to standard error when the program runs with /DEBUG and to a
// rotating file in the program folder otherwise, so that an unattended run leaves a
// trace without filling the disk. It is never the database log and never holds a
// password.
#pragma once

#include <string>

namespace sirko {

inline constexpr const char* kDiagnosticLogFile = "zuridirad.log";

// Replaces spdlog's default logger. A folder that cannot take the file falls back to
// standard error (warnings and errors only).
void ConfigureDiagnosticLog(bool toStandardError, const std::string& programFolder);

} // namespace sirko
