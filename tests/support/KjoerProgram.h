// Runs one of the built executables the way a scheduler or a user would, for the
// end-to-end tests: a fresh process (posix_spawn, no shell) with the test's own
// environment plus the variables the test sets, its standard output and standard error
// captured in temporary files outside the program folder, so a test can also check
// that a run left the folder untouched.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sirko::testing {

struct TProgramKjoering {
    int ExitCode = -1; // -1 when the program could not start or did not exit normally
    std::string Ut, Feil;
};

// A program started and not yet waited for: a test may kill it or start another
// beside it before it waits.
struct TStartetProgram {
    pid_t Pid = -1;
    std::string UtFil, FeilFil;
};

// path: the executable, or with searchPath a tool's name looked up on PATH. env:
// "NAME=value" entries that replace the process's own variables of the same names.
inline TStartetProgram StartExecutable(const std::string& path, bool searchPath,
                                       std::vector<std::string> args,
                                       const std::vector<std::string>& env) {
    args.insert(args.begin(), path);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> environment(env);
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& own : env)
            replaced = replaced || entry.starts_with(own.substr(0, own.find('=') + 1));
        if (!replaced) environment.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    auto temporary = [] {
        std::string name = "/tmp/zkjoering-XXXXXX";
        const int fd = mkstemp(name.data());
        if (fd >= 0) close(fd);
        return name;
    };
    TStartetProgram startet{-1, temporary(), temporary()};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, startet.UtFil.c_str(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_addopen(&actions, 2, startet.FeilFil.c_str(), O_WRONLY | O_TRUNC, 0);
    pid_t pid = 0;
    const auto spawn = searchPath ? posix_spawnp : posix_spawn;
    if (spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0)
        startet.Pid = pid;
    posix_spawn_file_actions_destroy(&actions);
    return startet;
}

// program: the executable's name in the build's bin folder.
inline TStartetProgram StartProgram(const std::string& program, std::vector<std::string> args,
                                    const std::vector<std::string>& env) {
    return StartExecutable(std::string(SIRKO_BINARY_DIR) + "/bin/" + program, false,
                           std::move(args), env);
}

// Waits for the program and collects what it wrote; a killed program gives ExitCode -1.
inline TProgramKjoering VentPaa(const TStartetProgram& startet) {
    TProgramKjoering result;
    if (startet.Pid > 0) {
        int status = 0;
        waitpid(startet.Pid, &status, 0);
        result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    auto read = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::remove(file.c_str());
        return text.str();
    };
    result.Ut = read(startet.UtFil);
    result.Feil = read(startet.FeilFil);
    return result;
}

inline TProgramKjoering KjoerProgram(const std::string& program, std::vector<std::string> args,
                                     const std::vector<std::string>& env) {
    return VentPaa(StartProgram(program, std::move(args), env));
}

// A system tool on PATH (xmllint, pdftotext), run the same way: no shell, so file names
// with blanks pass as they are.
inline TProgramKjoering KjoerVerktoey(const std::string& verktoey, std::vector<std::string> args) {
    return VentPaa(StartExecutable(verktoey, true, std::move(args), {}));
}

} // namespace sirko::testing
