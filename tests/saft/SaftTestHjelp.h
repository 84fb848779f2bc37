// What the cash-register tests share: the standard's schema (copied unchanged into
// data/) and xmllint run on a file against it, with no shell between (the file names
// hold blanks), and the file read back for XPath questions.
#pragma once

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <pugixml.hpp>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sirko::testing {

inline std::string SaftSkjema() {
    return std::string(SIRKO_SOURCE_DIR) +
           "/tests/saft/data/Norwegian_SAF-T_Cash_Register_Schema_v_1.00.xsd";
}

struct TValidering {
    int ExitCode = -1;
    std::string Feil; // xmllint's own messages
};

// xmllint --noout --schema <the standard's schema> fil
inline TValidering ValiderMotSkjema(const std::string& fil) {
    std::string feilfil = "/tmp/saft-xmllint-XXXXXX";
    const int fd = mkstemp(feilfil.data());
    if (fd >= 0) close(fd);
    std::vector<std::string> args = {"xmllint", "--noout", "--schema", SaftSkjema(), fil};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t handlinger;
    posix_spawn_file_actions_init(&handlinger);
    posix_spawn_file_actions_addopen(&handlinger, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&handlinger, 2, feilfil.c_str(), O_WRONLY | O_TRUNC, 0);
    TValidering resultat;
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xmllint", &handlinger, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        resultat.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&handlinger);
    std::ifstream inn(feilfil);
    std::stringstream tekst;
    tekst << inn.rdbuf();
    resultat.Feil = tekst.str();
    std::remove(feilfil.c_str());
    return resultat;
}

// The text of the first node the XPath finds ("" when none).
inline std::string Tekst(const pugi::xml_node& node, const std::string& xpath) {
    return node.select_node(xpath.c_str()).node().text().as_string();
}

} // namespace sirko::testing
