// The process launcher: argument vectors without a shell, waiting styles, the time
// limit, failures and the associated program of a document.
#include "services/Execfile.h"

#include "core/CoreTestSupport.h"
#include "core/DiagnosticLog.h"

#include <spdlog/spdlog.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace sirko {
namespace {

using sirko::testing::TempFolder;

// A script that writes each of its arguments on its own line to the file `out`.
std::string RecorderScript(const TempFolder& dir, const std::string& out) {
    const std::string path = dir.File("record.sh");
    // The script appends rather than overwrites, so several arguments end up one per line in call
    // order.
    std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << out
                        << "'; done\n";
    // It is made executable so that it can be run directly as CommandLine, with no interpreter in
    // front.
    chmod(path.c_str(), 0755);
    return path;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class TShortMinuteExec : public TExecFile {
protected:
    // Scales WaitTimeout at 200 ms per unit, so a timeout of 1 gives a 200 ms limit instead of a
    // long wait.
    std::chrono::milliseconds WaitLimit() const override {
        return std::chrono::milliseconds(200 * WaitTimeout);
    }
};

class TFixedAssociation : public TExecFile {
public:
    std::string Program;

protected:
    // Returns Program whatever the document, so a test decides which program, if any, is
    // associated.
    std::string AssociatedProgram(const std::string&) const override { return Program; }
};

// The diagnostic log file is open while the child runs; the child lists its own open descriptors,
// and the log file must not appear among them.
TEST(ExecFile, ALaunchedProgramInheritsNoLogFile) {
    TempFolder dir("zexec-");
    const auto previous = spdlog::default_logger();
    ConfigureDiagnosticLog(false, dir.Path().string() + "/");
    spdlog::info("the log file is open");
    const std::string out = dir.File("fds.txt");
    TExecFile exec;
    exec.CommandLine = "/bin/sh";
    exec.Parameters = "-c \"ls -l /proc/self/fd/ > '" + out + "'\"";
    exec.Wait = true;
    const bool started = exec.Execute();
    // The previous logger is restored before any ASSERT, so a failing assertion cannot leave this
    // test's logger in place.
    spdlog::set_default_logger(previous);
    ASSERT_TRUE(started);
    const std::string listing = ReadAll(out);
    // fds.txt is open through the shell's own redirection, which shows that the listing really
    // names files.
    EXPECT_NE(listing.find("fds.txt"), std::string::npos) << listing;
    EXPECT_EQ(listing.find(kDiagnosticLogFile), std::string::npos) << listing;
}

TEST(ExecFile, SplitsParametersAtBlanksAndKeepsQuotedTextTogether) {
    using V = std::vector<std::string>;
    // Runs of blanks collapse, quotes group text and are themselves dropped, and a pair of empty
    // quotes still yields an empty argument.
    EXPECT_EQ(TExecFile::SplitParameters(""), V{});
    EXPECT_EQ(TExecFile::SplitParameters("  a   b "), (V{"a", "b"}));
    EXPECT_EQ(TExecFile::SplitParameters("-i \"C:/my scripts/x.sql\" -b"),
              (V{"-i", "C:/my scripts/x.sql", "-b"}));
    EXPECT_EQ(TExecFile::SplitParameters("\"\" x"), (V{"", "x"}));
}

TEST(ExecFile, PassesArgumentsWithoutAShell) {
    TempFolder dir("execfile");
    const std::string out = dir.File("args.txt");
    TExecFile exec;
    exec.CommandLine = RecorderScript(dir, out);
    // Command substitution, a semicolon and a quoted pair go in as plain text; the script must
    // receive them word by word.
    exec.Parameters = "one \"two words\" $(touch " + dir.File("pwned") + ") ;rm";
    exec.Wait = true;
    exec.WaitStyle = TWaitStyle::wSuspend;
    ASSERT_TRUE(exec.Execute());
    EXPECT_EQ(exec.ExitCode(), 0);
    EXPECT_EQ(ReadAll(out), "one\ntwo words\n$(touch\n" + dir.File("pwned") + ")\n;rm\n");
    // Had a shell expanded $(touch ...), the file would exist.
    EXPECT_FALSE(std::filesystem::exists(dir.File("pwned")));
}

TEST(ExecFile, TheProgramsOwnVariablesReachItAndNotTheCaller) {
    TempFolder dir("execfile");
    const std::string out = dir.File("env.txt");
    setenv("ZEXEC_ARV", "fra kalleren", 1);
    setenv("ZEXEC_HEMMELIG", "kallerens", 1);
    const std::string skript = dir.File("env.sh");
    std::ofstream(skript)
        << "#!/bin/sh\nprintf '%s|%s' \"$ZEXEC_ARV\" \"$ZEXEC_HEMMELIG\" > \"$1\"\n";
    std::filesystem::permissions(skript, std::filesystem::perms::owner_all);
    TExecFile exec;
    exec.CommandLine = skript;
    exec.Parameters = "\"" + out + "\"";
    // Environment adds or overrides only the named variables: ZEXEC_ARV is still inherited, and
    // the override's quote and dollar sign reach the script unchanged.
    exec.Environment = {{"ZEXEC_HEMMELIG", "pl'ov $x"}};
    exec.Wait = true;
    const bool started = exec.Execute();
    // Read before unsetenv, so the check shows that Execute left the caller's own value alone.
    const std::string egen = std::getenv("ZEXEC_HEMMELIG");
    unsetenv("ZEXEC_ARV");
    unsetenv("ZEXEC_HEMMELIG");
    ASSERT_TRUE(started);
    EXPECT_EQ(ReadAll(out), "fra kalleren|pl'ov $x");
    EXPECT_EQ(egen, "kallerens") << "the caller's environment is left as it was";
}

TEST(ExecFile, RegularWaitEndsWhenTheProgramEnds) {
    TExecFile exec;
    exec.CommandLine = "/bin/sh";
    exec.Parameters = "-c \"exit 3\"";
    exec.Wait = true;
    ASSERT_TRUE(exec.Execute());
    // With Wait set, the program's exit status is returned through ExitCode, and the process is no
    // longer busy.
    EXPECT_EQ(exec.ExitCode(), 3);
    EXPECT_FALSE(exec.Busy());
}

TEST(ExecFile, RegularWaitStopsAtTheTimeLimitAndLeavesTheProgramRunning) {
    TShortMinuteExec exec; // one "minute" is 200 ms here
    exec.CommandLine = "sleep";
    exec.Parameters = "30";
    exec.Wait = true;
    exec.WaitTimeout = 1;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(exec.Execute());
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(200));
    EXPECT_LT(waited, std::chrono::seconds(10));
    // -1 means the wait hit the limit; the probe with signal 0 then shows the process is still
    // alive.
    EXPECT_EQ(exec.ExitCode(), -1);
    EXPECT_EQ(kill(exec.ProcessId(), 0), 0) << "the program must still run";
    // The still-running sleep is killed and reaped so that it outlives neither the test nor the
    // process table.
    kill(exec.ProcessId(), SIGKILL);
    waitpid(exec.ProcessId(), nullptr, 0);
}

TEST(ExecFile, WithoutWaitAnswersAtOnceWithTheNiceValueOfThePriority) {
    TExecFile exec;
    exec.CommandLine = "sleep";
    exec.Parameters = "30";
    exec.Priority = TPriorityClass::pcIdle;
    ASSERT_TRUE(exec.Execute());
    // errno is cleared before getpriority, because -1 is also a valid nice value, so only errno
    // can tell an error apart.
    errno = 0;
    // pcIdle maps to nice 19, the lowest scheduling priority on Linux.
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(exec.ProcessId())), 19);
    kill(exec.ProcessId(), SIGKILL);
    waitpid(exec.ProcessId(), nullptr, 0);
}

TEST(ExecFile, AMissingProgramFailsOnceThroughOnFail) {
    int failures = 0;
    TExecFile exec;
    exec.CommandLine = "/no/such/program-zuridirad";
    exec.OnFail = [&](TExecFile& sender) {
        ++failures;
        EXPECT_EQ(&sender, &exec);
    };
    // A program that cannot be started makes Execute return false, calls OnFail exactly once with
    // the launcher itself, and leaves the errno in LastError.
    EXPECT_FALSE(exec.Execute());
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(exec.LastError(), ENOENT);
}

TEST(ExecFile, ADocumentOpensInItsAssociatedProgram) {
    TempFolder dir("execfile");
    const std::string out = dir.File("args.txt");
    const std::string document = dir.File("rapport.pdf");
    std::ofstream(document) << "%PDF-1.4\n";

    TFixedAssociation exec;
    exec.Program = RecorderScript(dir, out);
    exec.CommandLine = document;
    exec.Parameters = "--side 2";
    exec.Associate = true;
    exec.Wait = true;
    ASSERT_TRUE(exec.Execute());
    // With Associate set, the associated program receives the document as its first argument,
    // followed by the split Parameters.
    EXPECT_EQ(ReadAll(out), document + "\n--side\n2\n");

    int failures = 0;
    TFixedAssociation none; // no program for the document
    none.CommandLine = document;
    none.Associate = true;
    none.OnFail = [&](TExecFile&) { ++failures; };
    // With Program left unset, Execute fails through OnFail and LastError reports EACCES.
    EXPECT_FALSE(none.Execute());
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(none.LastError(), EACCES);
}

} // namespace
} // namespace sirko
