// The nightly run on a demo store with the delivered definitions, as the scheduler
// starts it (clock pinned at 00:30): a run killed at any moment and run again ends
// where an uninterrupted run ends, and two runs started at once settle each day once.
#include "../core/CoreTestSupport.h"
#include "../support/KjoerProgram.h"
#include "../support/SqliteRader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Rows = sirko::testing::TRader;
using sirko::testing::KjoerProgram;
using sirko::testing::StartProgram;
using sirko::testing::VentPaa;

const std::vector<std::string> kNatt{"-ZURIDIRAD"};

class Nattkjoering : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        mal_ = new sirko::testing::TempFolder("natt-mal");
        const auto r = KjoerProgram(
            "demobutikk", {"--dager", "6", "--bonger", "120", "--siste", "04.03.2024"}, Env(*mal_));
        ASSERT_EQ(r.ExitCode, 0) << r.Feil;
        // A delivery: the definition files beside the program, imported by the next run.
        for (const auto& fil : fs::directory_iterator(SIRKO_DEFINISJONSMAPPE))
            if (fil.path().extension() == ".CDS")
                fs::copy_file(fil.path(), mal_->Path() / fil.path().filename());
    }
    static void TearDownTestSuite() {
        delete mal_;
        mal_ = nullptr;
    }

    static std::vector<std::string> Env(const sirko::testing::TempFolder& mappe) {
        return {"SIRKO_PROGRAMDIR=" + mappe.Path().string() + "/",
                "ZURIDIRAD_NOW=2024-03-05 00:30:00"};
    }

    // A fresh copy of the demo folder, as no run has touched it.
    std::unique_ptr<sirko::testing::TempFolder> NyMappe() {
        auto mappe = std::make_unique<sirko::testing::TempFolder>("natt");
        fs::copy(mal_->Path(), mappe->Path(), fs::copy_options::recursive);
        return mappe;
    }

    static Rows Les(const sirko::testing::TempFolder& mappe, const std::string& sql) {
        return sirko::testing::LesRader(mappe.File("data/Sirko.db"), sql);
    }

    // What the settlements hold, without the times they were made at.
    static Rows Tilstand(const sirko::testing::TempFolder& mappe) {
        return Les(mappe,
                   "SELECT K.ZNR, substr(K.OPPGJOERFORDATO, 1, 10), K.GODKJENT IS NOT NULL, "
                   "K.SLETTET IS NOT NULL, "
                   "(SELECT COUNT(*) || '/' || SUM(DEBETBELOEP) || '/' || SUM(KREDITBELOEP) FROM "
                   "DAZIRAZUZSOPPGJOERLINJE L WHERE L.ZNR = K.ZNR), "
                   "(SELECT COUNT(*) || '/' || SUM(VERDI1) FROM DAZIRAZUZSOPPGJOERGENFELT G "
                   "WHERE G.ZNR = K.ZNR) "
                   "FROM DAZIRAZUZSOPPGJOER K ORDER BY K.ZNR");
    }

    // Lines or generic fields whose header is gone.
    static Rows Foreldreloese(const sirko::testing::TempFolder& mappe) {
        return Les(mappe, "SELECT (SELECT COUNT(*) FROM DAZIRAZUZSOPPGJOERLINJE WHERE ZNR NOT IN "
                          "(SELECT ZNR FROM DAZIRAZUZSOPPGJOER)), (SELECT COUNT(*) FROM "
                          "DAZIRAZUZSOPPGJOERGENFELT WHERE ZNR NOT IN (SELECT ZNR FROM "
                          "DAZIRAZUZSOPPGJOER))");
    }

    static inline sirko::testing::TempFolder* mal_ = nullptr;
};

TEST_F(Nattkjoering, AKilledRunAndItsRerunEndWhereAnUninterruptedRunEnds) {
    auto referanse = NyMappe();
    const auto start = std::chrono::steady_clock::now();
    const auto r = KjoerProgram("zuridirad", kNatt, Env(*referanse));
    const auto varighet = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(r.ExitCode, 0) << r.Feil;
    const Rows forventet = Tilstand(*referanse);
    // The demo days: five open days (Sunday closed), each approved and balanced.
    ASSERT_EQ(forventet.size(), 5u);
    for (const auto& rad : forventet) {
        EXPECT_EQ(rad[2], "1") << rad[1] << " approved";
        const auto& summer = rad[4];
        const auto a = summer.find('/'), b = summer.rfind('/');
        EXPECT_EQ(summer.substr(a + 1, b - a - 1), summer.substr(b + 1)) << rad[1] << " balanced";
    }

    constexpr int kPunkter = 12;
    int avbrutt = 0; // kills that stopped the run before its end
    for (int i = 1; i <= kPunkter; ++i) {
        SCOPED_TRACE("killed after " + std::to_string(i) + "/" + std::to_string(kPunkter + 1) +
                     " of a run");
        auto mappe = NyMappe();
        const auto kjoering = StartProgram("zuridirad", kNatt, Env(*mappe));
        std::this_thread::sleep_for(varighet * i / (kPunkter + 1));
        ::kill(kjoering.Pid, SIGKILL);
        VentPaa(kjoering);
        EXPECT_EQ(Foreldreloese(*mappe), (Rows{{"0", "0"}}));
        if (Tilstand(*mappe) != forventet) ++avbrutt;

        const auto igjen = KjoerProgram("zuridirad", kNatt, Env(*mappe));
        ASSERT_EQ(igjen.ExitCode, 0) << igjen.Feil;
        EXPECT_EQ(Tilstand(*mappe), forventet);
    }
    EXPECT_GT(avbrutt, 0) << "no kill landed before the end of a run";
}

TEST_F(Nattkjoering, TwoRunsStartedAtOnceSettleEachDayOnce) {
    auto referanse = NyMappe();
    ASSERT_EQ(KjoerProgram("zuridirad", kNatt, Env(*referanse)).ExitCode, 0);

    auto mappe = NyMappe();
    const auto en = StartProgram("zuridirad", kNatt, Env(*mappe));
    const auto to = StartProgram("zuridirad", kNatt, Env(*mappe));
    ASSERT_EQ(VentPaa(en).ExitCode, 0);
    ASSERT_EQ(VentPaa(to).ExitCode, 0);
    EXPECT_EQ(Tilstand(*mappe), Tilstand(*referanse));
    EXPECT_EQ(
        Les(*mappe, "SELECT COUNT(*) FROM LOGG WHERE LOGGMELDING LIKE 'Zuridirad.exe feilet%'"),
        (Rows{{"0"}}));
}

TEST_F(Nattkjoering, SettlementsWaitingTooLongAreAnnouncedToTheStaffAsAnEventMessage) {
    auto mappe = NyMappe();
    const auto r =
        KjoerProgram("zuridirad", {"-ZURIDIRAD", "-PARAMS", "VISIKKEGODKJENT=T"}, Env(*mappe));
    ASSERT_EQ(r.ExitCode, 0) << r.Feil;
    // The days older than DAZIRAZUZBEHANDLINGSTID (2) were settled by this run and not
    // yet exported when the job looked.
    std::string melding;
    for (const auto& fil : fs::directory_iterator(mappe->Path()))
        if (fil.path().extension() == ".MLD") {
            std::ifstream in(fil.path(), std::ios::binary);
            melding.assign(std::istreambuf_iterator<char>(in), {});
        }
    EXPECT_NE(melding.find("Ikke eksporterte Dazirazuzsopp"), std::string::npos) << melding;
    EXPECT_NE(melding.find("er godkjent, men IKKE eksportert"), std::string::npos) << melding;
}

} // namespace
