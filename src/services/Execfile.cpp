// posix_spawnp reports a failed exec (missing program, no execute right) as its own
// return value, so a start failure is known before Execute answers. The process
// inherits the environment and working folder but no open descriptors beyond the
// standard three (the program opens its files close-on-exec through the libraries it
// uses; sockets of the database drivers are not meant for the child).
#include "Execfile.h"

#include <cerrno>
#include <thread>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sirko {

namespace {

// A program named with a folder part that exists but cannot be run, or that is not on
// the PATH: the cases in which the associated program is tried.
bool IsNotRunnable(int error) {
    return error == ENOENT || error == EACCES || error == ENOEXEC;
}

std::string FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::string list = path;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::string folder = list.substr(start, end - start);
        if (folder.empty()) folder = ".";
        const std::string candidate = folder + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

} // namespace

std::vector<std::string> TExecFile::SplitParameters(const std::string& parameters) {
    std::vector<std::string> args;
    std::string current;
    bool inArg = false, quoted = false;
    for (char c : parameters) {
        if (c == '"') {
            quoted = !quoted;
            inArg = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inArg) args.push_back(std::move(current));
            current.clear();
            inArg = false;
        } else {
            current += c;
            inArg = true;
        }
    }
    if (inArg) args.push_back(std::move(current));
    return args;
}

int TExecFile::NiceValue(TPriorityClass priority) {
    switch (priority) {
    case TPriorityClass::pcIdle:
        return 19;
    case TPriorityClass::pcHigh:
        return -5;
    case TPriorityClass::pcRealTime:
        return -15;
    case TPriorityClass::pcNormal:
        break;
    }
    return 0;
}

std::string TExecFile::AssociatedProgram(const std::string&) const {
    return FindOnPath("xdg-open");
}

int TExecFile::Spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The caller's environment with the program's own variables in place of any of
    // the same name.
    std::vector<std::string> variabler;
    for (const auto& [navn, verdi] : Environment)
        variabler.push_back(navn + "=" + verdi);
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        bool erstattet = false;
        for (const auto& [navn, verdi] : Environment)
            erstattet = erstattet || (entry.size() > navn.size() && entry.starts_with(navn) &&
                                      entry[navn.size()] == '=');
        if (!erstattet) envp.push_back(*e);
    }
    for (std::string& v : variabler)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data());
    if (rc != 0) return rc;
    pid_ = pid;
    // Raising the priority needs a right the job rarely has; the program then runs at
    // the normal priority, which is what the caller gets on a plain account anyway.
    const int nice = NiceValue(Priority);
    if (nice != 0) setpriority(PRIO_PROCESS, static_cast<id_t>(pid), nice);
    return 0;
}

void TExecFile::Fail(int error) {
    lastError_ = error;
    if (OnFail) OnFail(*this);
}

bool TExecFile::Execute() {
    pid_ = 0;
    exitCode_ = -1;
    if (CommandLine.empty()) {
        Fail(ENOENT);
        return false;
    }
    std::vector<std::string> args{CommandLine};
    for (std::string& p : SplitParameters(Parameters))
        args.push_back(std::move(p));
    int rc = Spawn(args);
    if (rc != 0 && Associate && IsNotRunnable(rc)) {
        const std::string program = AssociatedProgram(CommandLine);
        if (program.empty()) {
            Fail(rc);
            return false;
        }
        args.insert(args.begin(), program);
        rc = Spawn(args);
    }
    if (rc != 0) {
        Fail(rc);
        return false;
    }
    if (Wait) WaitForEnd();
    return true;
}

void TExecFile::WaitForEnd() {
    busy_ = true;
    int status = 0;
    if (WaitStyle == TWaitStyle::wSuspend) {
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } else {
        const auto start = std::chrono::steady_clock::now();
        const auto limit = WaitLimit();
        for (;;) {
            const pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                break;
            }
            if (done < 0 && errno != EINTR) break;
            if (limit.count() > 0 && std::chrono::steady_clock::now() - start > limit) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    busy_ = false;
}

} // namespace sirko
