// Printing through a real print queue and the printer selection of the workstation.
// Each test process runs its own cupsd (scripts/cups-test-server) with a Generic PDF
// queue "SirkoTestPDF" that writes every job to a file, so a print can be read back;
// the machine's own printing setup is never touched. CUPS_SERVER is fixed before the
// first CUPS call of the process, because the client library remembers the server.
#include "RapportData.h"
#include "TestHjelp.h"

#include "core/Text.h"
#include "db/BaseDataAccessLayer.h"
#include "rendering/Skriver.h"
#include "services/Loggdm.h"
#include "support/StoreBuilder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace sirko::testing {
namespace {

const std::string kKoe = "SirkoTestPDF";

// A fresh folder per process, never one by process id: a folder left by a killed
// run whose id came round again would hand the start script a stale pid file, and
// it would stop whatever process now has that id (perhaps a parallel test's cupsd).
// Under /tmp, not TMPDIR, because the socket path must fit a sockaddr_un.
struct TServerMappe {
    std::string Sti;
    TServerMappe() {
        std::string mal = "/tmp/sirko-cups-XXXXXX";
        if (mkdtemp(mal.data()) == nullptr) return;
        Sti = mal;
        setenv("CUPS_SERVER", (Sti + "/cups.sock").c_str(), 1);
    }
    ~TServerMappe() {
        std::error_code ec;
        if (!Sti.empty()) std::filesystem::remove_all(Sti, ec);
    }
};

const std::string& ServerMappe() {
    static const TServerMappe mappe;
    return mappe.Sti;
}
// Before any test runs, so no CUPS call can come first.
const bool kServerValgt = (ServerMappe(), true);

class Skriver : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        (void)kServerValgt;
        if (ServerMappe().empty()) {
            startFeil_ = "no folder for the print server in /tmp";
            return;
        }
        TKjoering k = Kjoer(std::string(SIRKO_SOURCE_DIR) + "/scripts/cups-test-server start " +
                            ServerMappe() + " 2>&1");
        startFeil_ = k.Kode == 0 ? "" : k.Utdata;
    }
    static void TearDownTestSuite() {
        Kjoer(std::string(SIRKO_SOURCE_DIR) + "/scripts/cups-test-server stop " + ServerMappe());
    }

    void SetUp() override {
        ASSERT_EQ(startFeil_, "") << "the private print server did not start";
        std::filesystem::remove(Utfil());
        setenv("NODENR", "7", 1);
        logg_.SetLayer(CreateDataAccessLayer(DatabaseNames[0]));
        forrigeLogg_ = Logg;
        Logg = &logg_;
        demo_ = LagDemoRapport(30);
        demo_->Rapport->DeviceType = "Printer";
        demo_->Rapport->ShowPrintDialog = false;
    }
    void TearDown() override {
        Logg = forrigeLogg_;
        unsetenv("NODENR");
        SkriverValgHook() = nullptr;
    }

    static std::string Utfil() { return ServerMappe() + "/out/" + kKoe + ".pdf"; }

    // Waits until the queue has no pending job; true when the output file holds a PDF.
    static bool VentPaaUtskrift() {
        for (int i = 0; i < 300; ++i) {
            TKjoering jobber = Kjoer("lpstat -o 2>/dev/null");
            if (jobber.Utdata.empty() && FilFinnes(Utfil()) &&
                std::filesystem::file_size(Utfil()) > 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // The attributes CUPS holds for the queue's latest job, as "name (type) = value" lines.
    static std::string SisteJobbAttributter() {
        TKjoering jobber = Kjoer("lpstat -W all -o 2>/dev/null | sed -n 's/^" + kKoe +
                                 "-\\([0-9]*\\).*/\\1/p' | sort -n | tail -1");
        const std::string id = Trim(jobber.Utdata);
        const std::string test = ServerMappe() + "/get-job.test";
        std::ofstream(test) << "{ OPERATION Get-Job-Attributes\n GROUP operation-attributes-tag\n"
                               " ATTR charset attributes-charset utf-8\n ATTR naturalLanguage "
                               "attributes-natural-language en\n"
                               " ATTR uri printer-uri $uri\n ATTR integer job-id "
                            << id
                            << "\n"
                               " ATTR keyword requested-attributes all\n STATUS successful-ok }\n";
        std::string sokkel;
        for (char c : ServerMappe() + "/cups.sock")
            sokkel += c == '/' ? std::string("%2F") : std::string(1, c);
        return Kjoer("ipptool -tv 'ipp://" + sokkel + "/printers/" + kKoe + "' '" + test + "' 2>&1")
            .Utdata;
    }
    static int JobberTotalt() {
        return Forekomster(Kjoer("lpstat -W all -o 2>/dev/null").Utdata, kKoe + "-");
    }

    std::vector<std::string> LoggLinjer() {
        std::vector<std::string> linjer;
        auto rader =
            store_.Query("SELECT MODULNR, LOGGTYPE, LOGGMELDING FROM LOGG ORDER BY LOGGID");
        for (rader->First(); !rader->Eof(); rader->Next())
            linjer.push_back(rader->Fields(0).AsString() + "|" + rader->Fields(1).AsString() + "|" +
                             rader->Fields(2).AsString());
        return linjer;
    }

    TStoreBuilder store_;
    TLogg logg_;
    TLogg* forrigeLogg_ = nullptr;
    std::unique_ptr<TDemoRapport> demo_;
    static inline std::string startFeil_;
};

TEST_F(Skriver, PrintingToTheQueueProducesTheFile) {
    demo_->Rapport->SetPrinterName("sirkotestpdf");
    EXPECT_EQ(demo_->Rapport->PrinterName(), kKoe) << "the installed spelling is kept";
    demo_->Rapport->BinName = "Skuff 2";
    demo_->Rapport->Print();
    ASSERT_TRUE(VentPaaUtskrift());
    const std::string tekst = Kjoer("pdftotext -layout '" + Utfil() + "' -").Utdata;
    EXPECT_NE(tekst.find("Månedsoppgjør"), std::string::npos) << tekst;
    EXPECT_NE(tekst.find("Kjøtt og pålegg"), std::string::npos);
    EXPECT_NE(tekst.find("1 234,50"), std::string::npos);
    EXPECT_NE(tekst.find("Side 1 av "), std::string::npos);
    // The tray travels to the queue as the job's input slot.
    const std::string attributter = SisteJobbAttributter();
    EXPECT_NE(attributter.find("InputSlot (nameWithoutLanguage) = Skuff 2"), std::string::npos)
        << attributter;
}

TEST_F(Skriver, PrinterListHasDefaultInstalledAndScreen) {
    EXPECT_EQ(SkriverNavnListe(), (std::vector<std::string>{"Default", kKoe, "Screen"}));
    const std::pair<std::string, bool> tilfeller[] = {
        {"SirkoTestPDF", true}, {"sirkotestpdf", true}, {"Default", true}, {"DEFAULT", true},
        {"Screen", false},      {"SCREEN", false},      {"Ukjent", false}, {"", false},
    };
    for (const auto& [navn, finnes] : tilfeller)
        EXPECT_EQ(SkriverFinnes(navn), finnes) << navn;
}

TEST_F(Skriver, NodeRowWithScreenInLowerCasePrintsOnTheDefaultPrinterWithItsTray) {
    store_.AddNode(7, "screen", "Skuff 2");
    TSkriverValg valg = HentNodeSkriver(false);
    EXPECT_EQ(valg.Skriver, "Default");
    EXPECT_EQ(valg.Skuff, "Skuff 2");
    VelgSkriverOgSkrivUt(*demo_->Rapport, "Dazirazuzsrapport_v2");
    EXPECT_EQ(demo_->Rapport->PrinterName(), "Default");
    EXPECT_EQ(demo_->Rapport->BinName, "Skuff 2");
    EXPECT_TRUE(VentPaaUtskrift());
    EXPECT_TRUE(LoggLinjer().empty());
}

TEST_F(Skriver, PrinterMissingOnThisMachineIsLoggedAndTheReportsOwnPrinterPrints) {
    store_.AddNode(7, "Kontorskriver", "Skuff 4");
    demo_->Rapport->BinName = "Manuell";
    VelgSkriverOgSkrivUt(*demo_->Rapport, "Dazirazuzsrapport_v2");
    EXPECT_EQ(
        LoggLinjer(),
        (std::vector<std::string>{
            "0|3|Valgt skriver i noderegister finnes ikke på denne maskinen: Kontorskriver"}));
    EXPECT_EQ(demo_->Rapport->PrinterName(), "Default");
    EXPECT_EQ(demo_->Rapport->BinName, "Default");
    EXPECT_TRUE(VentPaaUtskrift());
}

TEST_F(Skriver, NoNodeRowLeavesPrinterAndTrayAsTheReportHasThem) {
    store_.AddNode(8, kKoe, "Skuff 9"); // another workstation
    demo_->Rapport->BinName = "Manuell";
    TSkriverValg valg = HentNodeSkriver(false);
    EXPECT_EQ(valg.Skriver, "");
    EXPECT_EQ(valg.Skuff, "");
    VelgSkriverOgSkrivUt(*demo_->Rapport, "Dazirazuzsrapport_v2");
    EXPECT_EQ(demo_->Rapport->PrinterName(), "Default");
    EXPECT_EQ(demo_->Rapport->BinName, "Manuell");
    EXPECT_TRUE(VentPaaUtskrift());
    EXPECT_TRUE(LoggLinjer().empty());

    unsetenv("NODENR"); // node 0, and no row 0 either
    EXPECT_EQ(HentNodeSkriver(false).Skriver, "");
}

TEST_F(Skriver, NamesLongerThanHundredCharactersAreCutBeforeTheLookup) {
    const std::string lang = std::string(98, 'x') + "øå" + "resten";
    store_.AddNode(7, lang, std::string(120, 's'));
    TSkriverValg valg = HentNodeSkriver(false);
    EXPECT_EQ(Utf8Length(valg.Skriver), 100u);
    EXPECT_EQ(valg.Skriver, std::string(98, 'x') + "øå");
    EXPECT_EQ(valg.Skuff, std::string(100, 's'));
    SkrivUtPaaSkriver(*demo_->Rapport, valg, false);
    EXPECT_EQ(LoggLinjer(), (std::vector<std::string>{
                                "0|3|Valgt skriver i noderegister finnes ikke på denne maskinen: " +
                                std::string(98, 'x') + "øå"}));
    EXPECT_TRUE(VentPaaUtskrift());
}

TEST_F(Skriver, ScreenPrinterPrintsNothingAndSaysSo) {
    demo_->Rapport->SetPrinterName("Screen");
    const int foer = JobberTotalt();
    SkrivUtPaaSkriver(*demo_->Rapport, TSkriverValg(), false);
    EXPECT_EQ(LoggLinjer(), (std::vector<std::string>{
                                "0|3|Skriveren klarte ikke å skrive ut rapporten: ppDagsRap. "
                                "Screen printer does not support printing."}));
    EXPECT_EQ(JobberTotalt(), foer);
}

TEST_F(Skriver, ChoiceHookReplacesTheNodeLookupAndGiroReadsTheGiroPair) {
    store_.AddNode(7, "Kontorskriver", "Skuff 4");
    store_.Exec("UPDATE NODE SET GIROSKRIVER = :S, GIROSKRIVERSKUFF = :T WHERE NODENR = 7",
                std::vector<Variant>{"SirkoTestPDF", "Giroskuff"});
    TSkriverValg giro = HentNodeSkriver(true);
    EXPECT_EQ(giro.Skriver, kKoe);
    EXPECT_EQ(giro.Skuff, "Giroskuff");

    std::string sett;
    SkriverValgHook() = [&](TRapportKomponent& r, const std::string& navn, TSkriverValg& valg) {
        sett = r.Navn() + "/" + navn;
        valg = TSkriverValg(LowerCase(kKoe), "Skuff 3"); // letter case alone is no refusal
    };
    VelgSkriverOgSkrivUt(*demo_->Rapport, "Dazirazuzsrapport_v2");
    EXPECT_EQ(sett, "ppDagsRap/Dazirazuzsrapport_v2");
    EXPECT_EQ(demo_->Rapport->PrinterName(), kKoe);
    EXPECT_EQ(demo_->Rapport->BinName, "Skuff 3");
    EXPECT_TRUE(VentPaaUtskrift());
    EXPECT_TRUE(LoggLinjer().empty()) << "the Node row was not consulted";
}

} // namespace
} // namespace sirko::testing
