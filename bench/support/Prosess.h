// Whole-process timing for the benchmarks that compare a program run with its baseline:
// each side is a fresh process (posix_spawn, the benchmark's own environment), so both
// pay for start-up and a cold cache alike.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace sirko::bench {

// Runs args[0] with the rest as its arguments, standard output to `ut`; the wall time in
// seconds, and the process's peak resident set in kB when maksRssKb is given. A run that
// fails ends the benchmark: a failed side would time nothing.
inline double KjoerProsess(const std::vector<std::string>& args, const char* ut = "/dev/null",
                           long* maksRssKb = nullptr) {
    std::vector<std::string> a = args;
    std::vector<char*> argv;
    for (auto& s : a)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t h;
    posix_spawn_file_actions_init(&h);
    posix_spawn_file_actions_addopen(&h, 1, ut, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int status = -1;
    rusage bruk{};
    if (posix_spawn(&pid, argv[0], &h, nullptr, argv.data(), environ) == 0)
        wait4(pid, &status, 0, &bruk);
    if (maksRssKb) *maksRssKb = bruk.ru_maxrss;
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&h);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << "benchmark: " << args[0] << " failed\n";
        std::exit(1);
    }
    return s;
}

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace sirko::bench
