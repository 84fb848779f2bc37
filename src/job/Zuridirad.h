// The program entry and the command dispatcher. The scheduler starts the program with
// a command ("-ZURIDIRAD" builds, approves and exports posting settlements;
// "-LESINNOPPSETT" installs the job's own setup) and optional job settings after
// "-PARAMS". The dispatcher has no state of its own: its operations are class-level
// and reach the start-up modules program-wide.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sirko {

inline constexpr const char* kCommandZuridirad = "-ZURIDIRAD";
inline constexpr const char* kCommandLesInnOppsett = "-LESINNOPPSETT";
// Prints what -ZURIDIRAD would do now, and writes nothing.
inline constexpr const char* kCommandPlan = "-PLAN";
// Writes the store days of a period as a cash-register file in the national standard.
inline constexpr const char* kCommandSaft = "-SAFT";
inline constexpr const char* kApplicationTitle = "Dazirazuzsoppgjør";
inline constexpr const char* kVersion2ReportName = "Dazirazuzsoppgjoer_v2";
// The delivered report printed as the PDF beside each exported posting file.
inline constexpr const char* kPosteringsrapport = "Dazirazuzsrapport_v2";

class TDazirazuzSingleton {
public:
    TDazirazuzSingleton() = delete;

    static void SingletonExecute();
    static void LesInnOppsett();
    static void OppgraderOppsett();
    static void Foreta(const std::string& settings, const std::string& reportName);
    static void Eksporter();
    // Writes the cash-register file of the -PARAMS period and prints its name.
    static void Saft(const std::string& settings);

    // The value of the last "-PARAMS value" pair among the arguments after the command;
    // a "-PARAMS" in the last position has no value and is ignored.
    static std::string FindJobSettings(const std::vector<std::string>& arguments);
};

// The command line after the program name, kept for the operations that read it.
const std::vector<std::string>& ProgramArguments();

// Which command the first argument selects; anything else selects nothing.
enum class TCommand { None, Zuridirad, LesInnOppsett, Plan, Saft };
TCommand CommandOf(const std::vector<std::string>& arguments);

// The first argument the program does not understand: a first argument that is no
// command, or a later one that is neither "-PARAMS", the value right after it, nor one
// of the flags /DEBUG, /LOGGTID and /CHECKNET. None when every argument is understood.
std::optional<std::string> UkjentArgument(const std::vector<std::string>& arguments);

// Exit codes: the run did its work; it could not start or its work failed; it did not
// understand its command line (after bringing the setup up to date).
inline constexpr int kUtfallOk = 0;
inline constexpr int kUtfallFeilet = 1;
inline constexpr int kUtfallUkjentArgument = 2;

// Runs the program with the arguments after the program name; returns the exit code.
int RunZuridirad(const std::vector<std::string>& arguments);

} // namespace sirko
