// The X display of the window tests. An Xvfb of the process's own takes the first
// free display number of :90..:120; the number is only taken when Xvfb itself wins
// the display's lock, so parallel test processes never share or steal one. Xvfb
// writes its number to -displayfd once it is ready; the test then also connects to
// its socket, since that is what Qt will do. The server dies with the test process
// (PR_SET_PDEATHSIG), so a test killed on a timeout leaves no server behind.
#include "PrivatSkjerm.h"

#include "TestHjelp.h"

#include "rendering/QtMiljoe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sirko::testing {
namespace {

using Klokke = std::chrono::steady_clock;

constexpr int kFoersteSkjerm = 90;
constexpr int kSisteSkjerm = 120;
// Generous: two test processes under the sanitizers share two cores.
constexpr auto kStartFrist = std::chrono::seconds(30);

std::set<std::string>& SkjermSuiter() {
    static std::set<std::string> suiter;
    return suiter;
}

std::string& Feil() {
    static std::string feil;
    return feil;
}

bool Tom(const char* navn) {
    const char* v = std::getenv(navn);
    return v == nullptr || *v == '\0';
}

std::string Feilkode() {
    return std::strerror(errno);
}

// Resolved before fork, so the child only calls async-signal-safe functions.
std::string FinnIPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream mapper(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string mappe; std::getline(mapper, mappe, ':');) {
        const std::string fil = (mappe.empty() ? "." : mappe) + "/" + program;
        if (access(fil.c_str(), X_OK) == 0) return fil;
    }
    return {};
}

bool TarImotForbindelser(int nummer) {
    const std::string sti = "/tmp/.X11-unix/X" + std::to_string(nummer);
    sockaddr_un adresse{};
    adresse.sun_family = AF_UNIX;
    std::strncpy(adresse.sun_path, sti.c_str(), sizeof adresse.sun_path - 1);
    const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    const bool ok = connect(s, reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse) == 0;
    close(s);
    return ok;
}

class TXvfb {
public:
    // Empty on success, else why no server runs.
    std::string Start() {
        const std::string program = FinnIPath("Xvfb");
        if (program.empty())
            return "Xvfb is not installed (apt-get install xvfb; scripts/bootstrap installs it)";
        mappe_.emplace();
        std::string feil;
        for (int nummer = kFoersteSkjerm; nummer <= kSisteSkjerm; ++nummer) {
            switch (Forsoek(program, nummer, feil)) {
            case TUtfall::Klar:
                return {};
            case TUtfall::Opptatt:
                continue;
            case TUtfall::Feil:
                return feil;
            }
        }
        return "Xvfb found no free display in :" + std::to_string(kFoersteSkjerm) +
               "..:" + std::to_string(kSisteSkjerm) + "; the last one said:\n" + feil;
    }

    void Stopp() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            if (!VentPaaSlutt(pid_, std::chrono::seconds(5))) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
            }
            pid_ = -1;
        }
        mappe_.reset();
    }

    int Nummer() const { return nummer_; }

private:
    enum class TUtfall { Klar, Opptatt, Feil };

    static bool VentPaaSlutt(pid_t pid, Klokke::duration frist, int* status = nullptr) {
        const auto slutt = Klokke::now() + frist;
        do {
            if (waitpid(pid, status, WNOHANG) == pid) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (Klokke::now() < slutt);
        return false;
    }

    TUtfall Forsoek(const std::string& program, int nummer, std::string& feil) {
        const std::string skjerm = ":" + std::to_string(nummer);
        const std::string logg = mappe_->Fil("xvfb" + std::to_string(nummer) + ".log");
        int ror[2];
        if (pipe2(ror, O_CLOEXEC) != 0) {
            feil = "pipe failed: " + Feilkode();
            return TUtfall::Feil;
        }
        std::vector<std::string> argumenter = {
            program,    skjerm,    "-displayfd", std::to_string(ror[1]), "-nolisten", "tcp",
            "-noreset", "-screen", "0",          "1600x1200x24"};
        std::vector<char*> argv;
        for (std::string& a : argumenter)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        const pid_t forelder = getpid();
        const pid_t pid = fork();
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != forelder) _exit(126);
            const int inn = open("/dev/null", O_RDONLY | O_CLOEXEC);
            const int ut = open(logg.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (inn < 0 || ut < 0 || dup2(inn, 0) < 0 || dup2(ut, 1) < 0 || dup2(ut, 2) < 0 ||
                fcntl(ror[1], F_SETFD, 0) != 0)
                _exit(126);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(ror[1]);
        if (pid < 0) {
            close(ror[0]);
            feil = "fork failed: " + Feilkode();
            return TUtfall::Feil;
        }

        // The number arrives, newline-terminated, when the server is ready; end of
        // file means it gave up.
        const auto frist = Klokke::now() + kStartFrist;
        std::string svar;
        while (svar.find('\n') == std::string::npos) {
            const auto igjen =
                std::chrono::duration_cast<std::chrono::milliseconds>(frist - Klokke::now())
                    .count();
            if (igjen <= 0) break;
            pollfd p{ror[0], POLLIN, 0};
            const int r = poll(&p, 1, static_cast<int>(igjen));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            char buf[32];
            const ssize_t n = read(ror[0], buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            svar.append(buf, static_cast<size_t>(n));
        }
        close(ror[0]);

        if (svar.find('\n') != std::string::npos) {
            while (!TarImotForbindelser(nummer) && Klokke::now() < frist)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (TarImotForbindelser(nummer)) {
                pid_ = pid;
                nummer_ = nummer;
                return TUtfall::Klar;
            }
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            feil = "Xvfb " + skjerm + " reported ready but refuses connections:\n" + LesFil(logg);
            return TUtfall::Feil;
        }

        // End of file comes as the server's files close, a moment before it can be
        // reaped.
        int status = 0;
        if (!VentPaaSlutt(
                pid, std::max<Klokke::duration>(frist - Klokke::now(), std::chrono::seconds(5)),
                &status)) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            feil = "Xvfb " + skjerm + " was not ready within " +
                   std::to_string(kStartFrist.count()) + " s:\n" + LesFil(logg);
            return TUtfall::Feil;
        }
        const std::string utdata = LesFil(logg);
        // Another server holds the number (its lock file or its socket).
        if (utdata.find("already active") != std::string::npos ||
            utdata.find("Cannot establish any listening sockets") != std::string::npos) {
            feil = utdata;
            return TUtfall::Opptatt;
        }
        feil = "Xvfb " + skjerm + " stopped (status " + std::to_string(status) + "):\n" + utdata;
        return TUtfall::Feil;
    }

    std::optional<TTempMappe> mappe_;
    pid_t pid_ = -1;
    int nummer_ = -1;
};

class TSkjermMiljoe : public ::testing::Environment {
public:
    void SetUp() override {
        if (!SkjermTestValgt()) return;
        if (Tom("DISPLAY")) {
            Feil() = xvfb_.Start();
            if (!Feil().empty()) {
                // Batch tests of the same run still work without a display.
                std::fprintf(stderr, "no X display for the window tests: %s\n", Feil().c_str());
                return;
            }
            setenv("DISPLAY", (":" + std::to_string(xvfb_.Nummer())).c_str(), 1);
        }
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        // Made here, before any batch test would make it offscreen.
        try {
            SikreSkjermApplikasjon();
        } catch (const ESkjerm& e) {
            Feil() = e.what();
            std::fprintf(stderr, "no X display for the window tests: %s\n", e.what());
        }
    }
    // The Qt application is never freed and keeps its connection; it processes no
    // more events after the last test, so the server going away ends nothing early.
    void TearDown() override { xvfb_.Stopp(); }

private:
    static bool SkjermTestValgt() {
        const ::testing::UnitTest& alle = *::testing::UnitTest::GetInstance();
        for (int i = 0; i < alle.total_test_suite_count(); ++i) {
            const ::testing::TestSuite& suite = *alle.GetTestSuite(i);
            if (SkjermSuiter().count(suite.name()) == 0) continue;
            for (int j = 0; j < suite.total_test_count(); ++j)
                if (suite.GetTestInfo(j)->should_run()) return true;
        }
        return false;
    }

    TXvfb xvfb_;
};

const bool kMiljoeRegistrert = (::testing::AddGlobalTestEnvironment(new TSkjermMiljoe), true);

} // namespace

bool VisesPaaSkjerm(const char* testSuite) {
    (void)kMiljoeRegistrert;
    SkjermSuiter().insert(testSuite);
    return true;
}

const std::string& SkjermFeil() {
    return Feil();
}

} // namespace sirko::testing
