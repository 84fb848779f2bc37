// The nightly run on a demo store with the delivered definitions, as the scheduler
// starts it (clock pinned at 00:30): a run killed at any moment and run again ends
// where an uninterrupted run ends, and two runs started at once settle each day once.
#include "../core/CoreTestSupport.h"
#include "../support/KjoerProgram.h"
#include "../support/SqliteRader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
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
        // The setup command installs the parameter catalogue, so that a copy can be given
        // its export folders.
        ASSERT_EQ(KjoerProgram("zuridirad", {"-LESINNOPPSETT"}, Env(*mal_)).ExitCode, 0);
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
                "ZURIDIRAD_NOW=2024-03-05 03:30:00"};
    }

    // A fresh copy of the demo folder, as no run has touched it; with the export's
    // folders inside it when asked, and otherwise with the export switched off (the
    // catalogue's folders are Windows shares, which a run refuses as an error).
    std::unique_ptr<sirko::testing::TempFolder> NyMappe(bool medEksport = false) {
        auto mappe = std::make_unique<sirko::testing::TempFolder>("natt");
        fs::copy(mal_->Path(), mappe->Path(), fs::copy_options::recursive);
        if (!medEksport)
            Les(*mappe, "UPDATE PARAMETERE SET VERDI = 'T' WHERE NAVN = 'DAZIRAZUZTESTMODUS'");
        if (medEksport) {
            Les(*mappe, "UPDATE PARAMETERE SET VERDI = '" + mappe->File("regnskap") +
                            "' WHERE NAVN = 'DAZIRAZUZSSTI'");
            Les(*mappe, "UPDATE PARAMETERE SET VERDI = '" + mappe->File("rapporter fra butikk") +
                            "' WHERE NAVN = 'DAZIRAZUZSSTIPDF'");
        }
        return mappe;
    }

    // The files of a folder of the program folder: name and content, or names only.
    static Rows Filer(const sirko::testing::TempFolder& mappe, const std::string& under,
                      bool medInnhold = true) {
        Rows filer;
        const fs::path sti = mappe.Path() / under;
        if (!fs::exists(sti)) return filer;
        for (const auto& fil : fs::directory_iterator(sti)) {
            if (!fil.is_regular_file()) continue;
            std::ifstream in(fil.path(), std::ios::binary);
            std::string innhold(std::istreambuf_iterator<char>(in), {});
            filer.push_back({fil.path().filename().string(), medInnhold ? innhold : ""});
        }
        std::sort(filer.begin(), filer.end());
        return filer;
    }

    // Whatever reached the accounting folder after a kill is a whole file as the full run
    // ships it. A copy cut short stays under its hidden working name, which no reader
    // picks up and the next run removes.
    static void KunHeleFiler(const sirko::testing::TempFolder& mappe, const Rows& fullKjoering) {
        for (const auto& fil : Filer(mappe, "regnskap")) {
            if (fil[0].starts_with(".") && fil[0].ends_with(".skrives")) continue;
            EXPECT_NE(std::find(fullKjoering.begin(), fullKjoering.end(), fil), fullKjoering.end())
                << fil[0];
        }
    }

    // Every folder and file under the program folder, the files with their content.
    static Rows AlleFiler(const sirko::testing::TempFolder& mappe) {
        Rows filer;
        for (const auto& fil : fs::recursive_directory_iterator(mappe.Path())) {
            const std::string navn = fs::relative(fil.path(), mappe.Path()).string();
            if (!fil.is_regular_file()) {
                filer.push_back({navn + "/", ""});
                continue;
            }
            std::ifstream in(fil.path(), std::ios::binary);
            filer.push_back({navn, std::string(std::istreambuf_iterator<char>(in), {})});
        }
        std::sort(filer.begin(), filer.end());
        return filer;
    }

    // How many points a killing test spreads over a run: ZURIDIRAD_DREPEPUNKTER for the
    // long form, 12 in the suite.
    static int Drepepunkter() {
        const char* verdi = std::getenv("ZURIDIRAD_DREPEPUNKTER");
        return verdi ? std::max(1, std::atoi(verdi)) : 12;
    }

    static Rows Les(const sirko::testing::TempFolder& mappe, const std::string& sql) {
        return sirko::testing::LesRader(mappe.File("data/Sirko.db"), sql);
    }

    // What the settlements hold, without the times they were made at.
    static Rows Tilstand(const sirko::testing::TempFolder& mappe) {
        return Les(mappe,
                   "SELECT K.ZNR, substr(K.OPPGJOERFORDATO, 1, 10), K.GODKJENT IS NOT NULL, "
                   "K.SLETTET IS NOT NULL, K.XMLGENERERT IS NOT NULL, "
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
        const auto& summer = rad[5];
        const auto a = summer.find('/'), b = summer.rfind('/');
        EXPECT_EQ(summer.substr(a + 1, b - a - 1), summer.substr(b + 1)) << rad[1] << " balanced";
    }

    const int kPunkter = Drepepunkter();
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

TEST_F(Nattkjoering, AKilledExportShipsEveryFileOnceAndWholeWithItsReport) {
    auto referanse = NyMappe(true);
    const auto start = std::chrono::steady_clock::now();
    const auto r = KjoerProgram("zuridirad", kNatt, Env(*referanse));
    const auto varighet = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(r.ExitCode, 0) << r.Feil;
    const Rows db = Tilstand(*referanse);
    const Rows regnskap = Filer(*referanse, "regnskap");
    const Rows pdf = Filer(*referanse, "rapporter fra butikk", false);
    // Days at least DAZIRAZUZBEHANDLINGSTID (2) old are exported: 28.02-02.03.
    ASSERT_EQ(regnskap.size(), 4u);
    ASSERT_EQ(pdf.size(), regnskap.size());
    for (size_t i = 0; i < regnskap.size(); ++i)
        EXPECT_EQ(fs::path(regnskap[i][0]).replace_extension(".pdf").string(), pdf[i][0]);
    EXPECT_EQ(Filer(*referanse, "Dazirazuzsoppgjoer"), Rows{}) << "nothing left to ship";

    const int punkter = Drepepunkter();
    int avbrutt = 0;
    // Where each kill landed: before the first settlement, while the days were written,
    // while files and reports were written, while they were shipped, after the end.
    std::map<std::string, int> faser;
    const auto fase = [&](const sirko::testing::TempFolder& mappe) -> std::string {
        const Rows antall =
            Les(mappe, "SELECT COUNT(*), COUNT(XMLGENERERT) FROM DAZIRAZUZSOPPGJOER");
        const size_t oppgjort = std::stoul(antall[0][0]), eksportert = std::stoul(antall[0][1]);
        const size_t sendt = Filer(mappe, "regnskap").size();
        if (oppgjort == 0) return "1 before any settlement";
        if (oppgjort < db.size()) return "2 generation";
        if (eksportert < regnskap.size()) return "3 files and reports";
        if (sendt < regnskap.size()) return "4 shipping";
        return "5 after the end";
    };
    for (int i = 1; i <= punkter; ++i) {
        SCOPED_TRACE("killed after " + std::to_string(i) + "/" + std::to_string(punkter + 1) +
                     " of a run");
        auto mappe = NyMappe(true);
        const auto kjoering = StartProgram("zuridirad", kNatt, Env(*mappe));
        std::this_thread::sleep_for(varighet * i / (punkter + 1));
        ::kill(kjoering.Pid, SIGKILL);
        VentPaa(kjoering);
        KunHeleFiler(*mappe, regnskap);
        if (Filer(*mappe, "regnskap") != regnskap) ++avbrutt;
        ++faser[fase(*mappe)];

        const auto igjen = KjoerProgram("zuridirad", kNatt, Env(*mappe));
        ASSERT_EQ(igjen.ExitCode, 0) << igjen.Feil;
        EXPECT_EQ(Tilstand(*mappe), db);
        EXPECT_EQ(Filer(*mappe, "regnskap"), regnskap);
        EXPECT_EQ(Filer(*mappe, "rapporter fra butikk", false), pdf);
        EXPECT_EQ(Filer(*mappe, "Dazirazuzsoppgjoer"), Rows{});
    }
    EXPECT_GT(avbrutt, 0) << "no kill landed before the files were shipped";
    for (const auto& [navn, antall] : faser)
        std::cout << "kills in phase " << navn << ": " << antall << "\n";
}

// -PLAN tells the night from the store as it stands and leaves every file of the
// program folder as it was (no log row, no lock file, no folder); the days it says the
// run settles are those the run then settles. In a folder without a store it makes none.
TEST_F(Nattkjoering, ThePlanWritesNothingAndNamesTheDaysTheRunSettles) {
    auto mappe = NyMappe(true);
    const Rows foer = AlleFiler(*mappe);
    const auto plan = KjoerProgram("zuridirad", {"-PLAN"}, Env(*mappe));
    ASSERT_EQ(plan.ExitCode, 0) << plan.Feil;
    EXPECT_EQ(AlleFiler(*mappe), foer);

    // "  04.03.2024 (nattens dag): konteres; ..." as 2024-03-04
    Rows planlagt;
    std::istringstream linjer(plan.Ut);
    for (std::string linje; std::getline(linjer, linje);)
        if (linje.starts_with("  ") && linje.find("): konteres") != std::string::npos)
            planlagt.push_back(
                {linje.substr(8, 4) + "-" + linje.substr(5, 2) + "-" + linje.substr(2, 2)});
    std::sort(planlagt.begin(), planlagt.end());
    ASSERT_EQ(KjoerProgram("zuridirad", kNatt, Env(*mappe)).ExitCode, 0);
    EXPECT_EQ(Les(*mappe, "SELECT DISTINCT substr(OPPGJOERFORDATO, 1, 10) FROM "
                          "DAZIRAZUZSOPPGJOER ORDER BY 1"),
              planlagt)
        << plan.Ut;

    const auto igjen = KjoerProgram("zuridirad", {"-PLAN"}, Env(*mappe));
    EXPECT_NE(igjen.Ut.find("04.03.2024 (nattens dag): godkjent znr "), std::string::npos)
        << igjen.Ut;

    sirko::testing::TempFolder tom("plan-tom");
    const auto uten = KjoerProgram("zuridirad", {"-PLAN"}, Env(tom));
    EXPECT_EQ(uten.ExitCode, 0) << uten.Feil;
    EXPECT_TRUE(fs::is_empty(tom.Path()));
}

// The posting report's day proof, as a script reads it (finansrapport --dump --json):
// every settled demo day, with its night sales, cash shortfalls, deposit and cancelled
// receipts, proves three ways.
TEST_F(Nattkjoering, EverySettledDemoDayProvesInItsPostingReport) {
    auto mappe = NyMappe();
    ASSERT_EQ(KjoerProgram("zuridirad", kNatt, Env(*mappe)).ExitCode, 0);
    const Rows dager = Les(*mappe, "SELECT strftime('%d.%m.%Y', OPPGJOERFORDATO) FROM "
                                   "DAZIRAZUZSOPPGJOER WHERE SLETTET IS NULL ORDER BY 1");
    ASSERT_EQ(dager.size(), 5u);
    for (const auto& dag : dager) {
        SCOPED_TRACE(dag[0]);
        const auto r = KjoerProgram("finansrapport",
                                    {"--dump", "Dazirazuzsrapport_v2", "--fra", dag[0], "--json"},
                                    Env(*mappe));
        ASSERT_EQ(r.ExitCode, 0) << r.Feil;
        EXPECT_NE(r.Ut.find("\"Dagen går opp\""), std::string::npos) << r.Ut;
        EXPECT_EQ(r.Ut.find("Stemmer ikke"), std::string::npos) << r.Ut;
        EXPECT_NE(r.Ut.find("\"Kansellerte bonger\""), std::string::npos) << r.Ut;
    }
}

// A shipped day posted again, killed at any moment and the same command run again (then
// a plain night): the accounting folder holds each day exactly once, its live
// settlement, however many versions reached it: every other shipped version has its
// reversal there, and a replacement never arrives before the reversals it needs.
TEST_F(Nattkjoering, AKilledRepostingRunAgainLeavesEveryDayBookedOnce) {
    const std::vector<std::string> omposter{"-ZURIDIRAD", "-PARAMS", "DATO=01.03.2024"};
    const auto etterNatten = [&] {
        auto mappe = NyMappe(true);
        EXPECT_EQ(KjoerProgram("zuridirad", kNatt, Env(*mappe)).ExitCode, 0);
        return mappe;
    };
    // What the accounting folder holds net per day: posting files less reversals.
    const auto netto = [&](const sirko::testing::TempFolder& mappe) {
        std::map<std::string, std::multiset<int>> dager;
        std::vector<std::pair<std::string, int>> reversert;
        static const std::regex navn(R"(QYDazirazuz([0-9]{8})-[^-]*-([0-9]+)(-R([0-9]+))?\.xml)");
        for (const auto& fil : Filer(mappe, "regnskap", false)) {
            std::smatch treff;
            if (!std::regex_match(fil[0], treff, navn)) continue;
            if (treff[4].matched)
                reversert.emplace_back(treff[1].str(), std::stoi(treff[4].str()));
            else
                dager[treff[1].str()].insert(std::stoi(treff[2].str()));
        }
        for (const auto& [dag, znr] : reversert) {
            const auto funnet = dager[dag].find(znr);
            EXPECT_NE(funnet, dager[dag].end()) << "a reversal of " << znr << " not booked";
            if (funnet != dager[dag].end()) dager[dag].erase(funnet);
        }
        return dager;
    };
    // Each exported day's live settlement, once.
    const auto levende = [&](const sirko::testing::TempFolder& mappe) {
        std::map<std::string, std::multiset<int>> dager;
        for (const auto& rad :
             Les(mappe, "SELECT replace(substr(OPPGJOERFORDATO, 1, 10), '-', ''), "
                        "ZNR FROM DAZIRAZUZSOPPGJOER WHERE SLETTET IS NULL AND "
                        "XMLGENERERT IS NOT NULL"))
            dager[rad[0]].insert(std::stoi(rad[1]));
        return dager;
    };

    auto referanse = etterNatten();
    const Rows foer = Filer(*referanse, "regnskap");
    const auto start = std::chrono::steady_clock::now();
    const auto r = KjoerProgram("zuridirad", omposter, Env(*referanse));
    const auto varighet = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(r.ExitCode, 0) << r.Feil;
    const Rows regnskap = Filer(*referanse, "regnskap");
    Rows nye;
    for (const auto& fil : regnskap)
        if (std::find(foer.begin(), foer.end(), fil) == foer.end()) nye.push_back(fil);
    ASSERT_EQ(nye.size(), 2u) << "the store's policy reverses a re-posted day by default";
    std::smatch treff;
    ASSERT_TRUE(std::regex_match(nye[0][0], treff, std::regex(R"((.*-[0-9]+)-R[0-9]+\.xml)")))
        << nye[0][0];
    EXPECT_EQ(treff[1].str() + ".xml", nye[1][0]) << "the replacement sorts right after it";
    EXPECT_EQ(netto(*referanse), levende(*referanse));

    const int punkter = Drepepunkter();
    for (int i = 1; i <= punkter; ++i) {
        SCOPED_TRACE("killed after " + std::to_string(i) + "/" + std::to_string(punkter + 1) +
                     " of a run");
        auto mappe = etterNatten();
        const auto kjoering = StartProgram("zuridirad", omposter, Env(*mappe));
        std::this_thread::sleep_for(varighet * i / (punkter + 1));
        ::kill(kjoering.Pid, SIGKILL);
        VentPaa(kjoering);

        const auto igjen = KjoerProgram("zuridirad", omposter, Env(*mappe));
        ASSERT_EQ(igjen.ExitCode, 0) << igjen.Feil;
        EXPECT_EQ(netto(*mappe), levende(*mappe));
        EXPECT_EQ(Filer(*mappe, "Dazirazuzsoppgjoer"), Rows{});
        const Rows etter = Filer(*mappe, "regnskap");
        ASSERT_EQ(KjoerProgram("zuridirad", kNatt, Env(*mappe)).ExitCode, 0);
        EXPECT_EQ(Filer(*mappe, "regnskap"), etter) << "a plain night ships nothing more";
    }
}

} // namespace
