// TExecFile starts another program and optionally waits for it. The setup import runs
// the generated SQL install script through it and waits. On Linux the program is
// started with posix_spawn from an argument vector: CommandLine is the program and
// Parameters are split into arguments (blanks separate, double quotes group), and no
// shell ever sees the text, so nothing in a parameter can start a second command.
// Window styles have no meaning for a batch program and are kept only as settings;
// priorities become nice values; the associated program of a document is the
// desktop's opener (xdg-open) when one is on the PATH.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

namespace sirko {

enum class TWindowStyle {
    wsNorm,
    wsMinimize,
    wsMaximize,
    wsHide,
    wsMinNoActivate,
    wsShowNoActivate
};
enum class TPriorityClass { pcNormal, pcIdle, pcHigh, pcRealTime };
enum class TWaitStyle { wRegular, wSuspend };

class TExecFile {
public:
    TExecFile() = default;
    virtual ~TExecFile() = default;
    TExecFile(const TExecFile&) = delete;
    TExecFile& operator=(const TExecFile&) = delete;

    std::string CommandLine;
    std::string Parameters;
    TWindowStyle WindowStyle = TWindowStyle::wsNorm;
    TPriorityClass Priority = TPriorityClass::pcNormal;
    bool Wait = false;
    TWaitStyle WaitStyle = TWaitStyle::wRegular;
    int WaitTimeout = 0; // minutes; 0 waits without limit
    bool Associate = false;
    std::function<void(TExecFile& sender)> OnFail;
    // Variables the started program gets besides (or in place of) the caller's own,
    // which stay as they are: a secret for the child never enters this process's
    // environment.
    std::vector<std::pair<std::string, std::string>> Environment;

    // True when a program was started (ended or not); false when nothing could be.
    bool Execute();

    int LastError() const { return lastError_; }
    pid_t ProcessId() const { return pid_; }
    bool Busy() const { return busy_; }
    // The exit status of the waited-for program; -1 when it was not waited for to its end.
    int ExitCode() const { return exitCode_; }

    // The arguments that Parameters stands for.
    static std::vector<std::string> SplitParameters(const std::string& parameters);
    // Nice value of a priority class.
    static int NiceValue(TPriorityClass priority);

protected:
    // Length of the wait limit; tests shorten the minute.
    virtual std::chrono::milliseconds WaitLimit() const {
        return std::chrono::minutes(WaitTimeout);
    }
    // The desktop's program for opening a document; empty when there is none.
    virtual std::string AssociatedProgram(const std::string& document) const;

private:
    int Spawn(const std::vector<std::string>& argv);
    void Fail(int error);
    void WaitForEnd();

    int lastError_ = 0;
    pid_t pid_ = 0;
    bool busy_ = false;
    int exitCode_ = -1;
};

} // namespace sirko
