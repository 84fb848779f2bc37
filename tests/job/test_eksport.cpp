// The export on an embedded store: which approved settlements get their posting file
// and PDF report, and how the files waiting in the XML folder reach the accounting
// folder: whole, never over a different file, and gone from the XML folder only once
// shipped and archived.
#include "job/Eksport.h"

#include "core/DateTime.h"
#include "services/Loggdm.h"
#include "services/ParametereDM.h"
#include "support/StoreBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <utility>

namespace sirko {
namespace {

namespace fs = std::filesystem;
using testing::TStoreBuilder;

TEST(AbsoluttMappe, OnlyAbsolutePathsEndingInASlash) {
    const std::pair<std::string, std::string> tilfeller[] = {
        {"/srv/regnskap", "/srv/regnskap/"},
        {" /srv/rapporter fra butikk/ ", "/srv/rapporter fra butikk/"},
        {"S:\\Dazirazuz\\", ""},
        {"regnskap", ""},
        {"", ""},
    };
    for (const auto& [verdi, mappe] : tilfeller)
        EXPECT_EQ(AbsoluttMappe(verdi), mappe) << verdi;
}

std::string Les(const fs::path& fil) {
    std::ifstream in(fil, std::ios::binary);
    std::stringstream tekst;
    tekst << in.rdbuf();
    return tekst.str();
}

const TDateTime kIdag = EncodeDate(2024, 3, 5);

class EksportTest : public ::testing::Test {
protected:
    EksportTest() {
        SetProgramClock(kIdag + 0.5 / 24);
        parametere.SetLayer(CreateDataAccessLayer("Sirko"));
        logg.SetLayer(CreateDataAccessLayer("Sirko"));
        parametere.InstallDefaultParams();
        store.SetSystemoppsett();
        store.SetParameter("DAZIRAZUZSSTI", Regnskap().string());
        store.SetParameter("DAZIRAZUZSSTIPDF",
                           (fs::path(store.ProgramFolder()) / "rapporter fra butikk").string());
    }
    ~EksportTest() override { SetProgramClock(std::nullopt); }

    fs::path Regnskap() const { return fs::path(store.ProgramFolder()) / "regnskap"; }
    fs::path Xml() const { return fs::path(store.ProgramFolder()) / "Dazirazuzsoppgjoer"; }

    void Vent(const std::string& navn, const std::string& innhold) {
        fs::create_directories(Xml());
        std::ofstream(Xml() / navn, std::ios::binary) << innhold;
    }

    std::vector<std::string> Logg(int type) {
        std::vector<std::string> linjer;
        auto rader = store.Query("SELECT LOGGMELDING FROM LOGG WHERE LOGGTYPE = :T ORDER BY LOGGID",
                                 {{type}});
        for (rader->First(); !rader->Eof(); rader->Next())
            linjer.push_back(rader->Fields(0).AsString());
        return linjer;
    }

    // As the report program writes it: the folder made, the file in it.
    TDazirazuzsEksport Eksport() {
        return TDazirazuzsEksport(
            miljoe, [this](const std::string& mappe, const std::string& fil, TDateTime dato) {
                fs::create_directories(mappe);
                std::ofstream(mappe + fil) << "%PDF";
                pdfer.push_back(mappe + fil + "@" + FormatDateTime("dd.mm.yyyy", dato));
            });
    }
    // Whether the report of the settlement is noted as waiting.
    bool Venter(int znr) const {
        std::error_code ec;
        for (const auto& note : fs::directory_iterator(Xml() / "pdf-venter", ec))
            if (note.path().filename().string().starts_with(std::to_string(znr) + "_")) return true;
        return false;
    }

    // 10 was exported (before the ledger's history was kept), then replaced by 11, and
    // the store reverses re-posted days.
    void ByttetDag() {
        store.AddUtsalgssted(1, "Butikken", "7080003000017");
        store.AddDazirazuzsOppgjoer({.Znr = 10,
                                     .OppgjoerForDato = kIdag - 3,
                                     .Godkjent = kIdag - 2,
                                     .XmlGenerert = kIdag - 2,
                                     .Slettet = kIdag - 1});
        store.AddDazirazuzsOppgjoer(
            {.Znr = 11, .OppgjoerForDato = kIdag - 3, .Godkjent = kIdag - 1});
        for (const auto& [znr, beloep] : {std::pair{10, "125.00"}, std::pair{11, "130.00"}}) {
            store.AddGenFelt("dazirazuzsoppgjoer", znr, 3100, 1, "7080003000017");
            store.AddDazirazuzsLinje({.Znr = znr,
                                      .Dato = kIdag - 3,
                                      .UtsalgsstedNr = 1,
                                      .DebetKontoNr = 1920,
                                      .DebetBeloep = Currency::Parse(beloep)});
            store.AddDazirazuzsLinje({.Znr = znr,
                                      .Dato = kIdag - 3,
                                      .UtsalgsstedNr = 1,
                                      .KreditKontoNr = 3000,
                                      .KreditBeloep = Currency::Parse(beloep)});
        }
        store.AddGenFelt("dazirazuzsoppgjoer", 11, 3106, 10);
        store.AddGenFelt("dazirazuzsoppgjoer", 11, 3107, 10);
    }

    TStoreBuilder store;
    TZRBParams parametere;
    TLogg logg;
    std::vector<std::string> pdfer;
    TMiljoe miljoe{
        .LagKlasse = DataAccessLayerClass,
        .Parametere = &parametere,
        .Logg = &logg,
        .ProgramMappe = store.ProgramFolder(),
        .DBFunksjoner = DBFunksjonerClass,
    };
};

TEST_F(EksportTest, SettlementsPastTheProcessingTimeAreStampedAndTheirReportPrintsTheStamp) {
    const int gammel =
        store.AddDazirazuzsOppgjoer({.OppgjoerForDato = kIdag - 2, .Godkjent = kIdag});
    const int ny = store.AddDazirazuzsOppgjoer({.OppgjoerForDato = kIdag - 1, .Godkjent = kIdag});
    for (int znr : {gammel, ny})
        store.AddDazirazuzsLinje(
            {.Znr = znr, .DebetKontoNr = 1920, .DebetBeloep = Currency::FromInt(5)});
    std::string stempletVedPdf = "?";
    auto eksport = TDazirazuzsEksport(miljoe, [&](const std::string& mappe, const std::string& fil,
                                                  TDateTime dato) {
        stempletVedPdf =
            store.Scalar("SELECT XMLGENERERT FROM DAZIRAZUZSOPPGJOER WHERE ZNR = :Z", {{gammel}})
                .AsString();
        fs::create_directories(mappe);
        pdfer.push_back(mappe + fil + "@" + FormatDateTime("dd.mm.yyyy", dato));
    });
    eksport.Eksporter();

    const std::string navn = "QYDazirazuz20240303-" +
                             store.Scalar("SELECT EANLOKASJONSNR FROM SYSTEMOPPSETT").AsString() +
                             "-" + std::to_string(gammel);
    EXPECT_TRUE(fs::exists(Regnskap() / (navn + ".xml")));
    EXPECT_TRUE(fs::exists(Xml() / "prosessert" / (navn + ".xml")));
    EXPECT_EQ(pdfer, (std::vector<std::string>{store.ProgramFolder() + "rapporter fra butikk/" +
                                               navn + ".pdf@03.03.2024"}));
    // The report is printed after the mark, so its "Eksportert" is the moment stamped.
    EXPECT_EQ(stempletVedPdf,
              store.Scalar("SELECT XMLGENERERT FROM DAZIRAZUZSOPPGJOER WHERE ZNR = :Z", {{gammel}})
                  .AsString());
    EXPECT_NE(stempletVedPdf, "");
    EXPECT_TRUE(
        store.Scalar("SELECT XMLGENERERT FROM DAZIRAZUZSOPPGJOER WHERE ZNR = :Z", {{ny}}).IsNull())
        << "yesterday's waits for its processing time";
    EXPECT_TRUE(fs::is_empty(Xml() / "pdf-venter"));
}

// The files are stamped together after they are written; a settlement that fails stops
// the export, and those written before it are stamped (their reports waiting) first.
// One settlement whose file cannot be written holds no other back: it is told with its
// ZNR and what to mend, the others are written, stamped and shipped, and it waits.
TEST_F(EksportTest, AFailingSettlementHoldsNoOtherBackAndSaysWhatToMend) {
    std::vector<int> znr;
    for (TDateTime dag : {kIdag - 5, kIdag - 4, kIdag - 3}) {
        znr.push_back(store.AddDazirazuzsOppgjoer({.OppgjoerForDato = dag, .Godkjent = kIdag}));
        store.AddDazirazuzsLinje(
            {.Znr = znr.back(), .DebetKontoNr = 1920, .DebetBeloep = Currency::FromInt(5)});
    }
    // The second one's name is taken by a folder: its file cannot be put in place.
    const std::string gln = store.Scalar("SELECT EANLOKASJONSNR FROM SYSTEMOPPSETT").AsString();
    const fs::path opptatt =
        Xml() / ("QYDazirazuz20240301-" + gln + "-" + std::to_string(znr[1]) + ".xml");
    fs::create_directories(opptatt / "opptatt");
    Eksport().Eksporter();

    const auto stemplet = [&](int z) {
        return !store.Scalar("SELECT XMLGENERERT FROM DAZIRAZUZSOPPGJOER WHERE ZNR = :Z", {{z}})
                    .IsNull();
    };
    EXPECT_TRUE(stemplet(znr[0]));
    EXPECT_FALSE(stemplet(znr[1]));
    EXPECT_TRUE(stemplet(znr[2])) << "the export goes on past the failing settlement";
    EXPECT_EQ(std::distance(fs::directory_iterator(Regnskap()), fs::directory_iterator()), 2);
    ASSERT_EQ(Logg(3).size(), 1u);
    EXPECT_NE(Logg(3)[0].find("Klarte ikke å eksportere konteringsoppgjøret for ZNR " +
                              std::to_string(znr[1]) + " (01.03.2024): "),
              std::string::npos)
        << Logg(3)[0];
    EXPECT_EQ(Logg(3)[0].find_first_of("\r\n"), std::string::npos) << "one line";

    // The company name holds a character XML forbids: the error names the store's table
    // and column; once mended, the next run exports it.
    fs::remove_all(opptatt);
    store.Exec("UPDATE SYSTEMOPPSETT SET JURIDISKNAVN = 'Kiosk\x01"
               "AS'");
    Eksport().Eksporter();
    ASSERT_EQ(Logg(3).size(), 2u);
    EXPECT_NE(Logg(3)[1].find("(SYSTEMOPPSETT.JURIDISKNAVN) har tegnet U+0001"), std::string::npos)
        << Logg(3)[1];
    EXPECT_FALSE(stemplet(znr[1]));
    store.Exec("UPDATE SYSTEMOPPSETT SET JURIDISKNAVN = 'Kiosk AS'");
    Eksport().Eksporter();
    EXPECT_TRUE(stemplet(znr[1]));
    EXPECT_EQ(Logg(3).size(), 2u);
    EXPECT_EQ(std::distance(fs::directory_iterator(Regnskap()), fs::directory_iterator()), 3);
}

// A report that cannot be written never holds the posting back, and is written by the
// first run after the cause is gone: whether a folder not set up, or a failing device.
TEST_F(EksportTest, AReportThatFailsIsWrittenByALaterRunAndThePostingShipsMeanwhile) {
    for (TDateTime dag : {kIdag - 4, kIdag - 3}) {
        const int znr = store.AddDazirazuzsOppgjoer({.OppgjoerForDato = dag, .Godkjent = kIdag});
        store.AddDazirazuzsLinje(
            {.Znr = znr, .KreditKontoNr = 3000, .KreditBeloep = Currency::FromInt(5)});
    }
    store.SetParameter("DAZIRAZUZSSTIPDF", "S:\\Rapporter\\");
    Eksport().Eksporter();
    EXPECT_EQ(store.Scalar("SELECT COUNT(XMLGENERERT) FROM DAZIRAZUZSOPPGJOER").AsInteger(), 2);
    EXPECT_EQ(std::distance(fs::directory_iterator(Regnskap()), fs::directory_iterator()), 2)
        << "the posting files are shipped";
    EXPECT_TRUE(pdfer.empty());
    ASSERT_EQ(Logg(3).size(), 1u);
    EXPECT_NE(Logg(3)[0].find("DAZIRAZUZSSTIPDF"), std::string::npos) << Logg(3)[0];

    // The folder is set, but the device fails for the first report: it is told with its
    // cause and waits, and the loop goes on with the next.
    const std::string rapporter = store.ProgramFolder() + "rapporter";
    store.SetParameter("DAZIRAZUZSSTIPDF", rapporter);
    bool foerste = true;
    TDazirazuzsEksport(miljoe, [&](const std::string& mappe, const std::string& fil, TDateTime) {
        if (std::exchange(foerste, false))
            throw EInOutError("Kan ikke skrive filen x.pdf: No space left on device");
        fs::create_directories(mappe);
        pdfer.push_back(mappe + fil);
    }).Eksporter();
    ASSERT_EQ(Logg(3).size(), 2u);
    ASSERT_EQ(pdfer.size(), 1u) << "the second report is written";
    pdfer.clear();
    EXPECT_EQ(store.Scalar("SELECT MODULNR FROM LOGG WHERE LOGGTYPE = 3 ORDER BY LOGGID DESC")
                  .AsInteger(),
              0);
    for (const std::string& del :
         {std::string("Feilet ved PDF eksport av konteringsoppgjør. Feil: ZNR "),
          "DAZIRAZUZSSTIPDF " + rapporter + "/", std::string("No space left on device"),
          std::string("rapporten venter til neste kjøring")})
        EXPECT_NE(Logg(3)[1].find(del), std::string::npos) << Logg(3)[1];

    Eksport().Eksporter();
    ASSERT_EQ(pdfer.size(), 1u);
    EXPECT_EQ(pdfer[0].substr(0, rapporter.size() + 13), rapporter + "/QYDazirazuz2");
    EXPECT_NE(pdfer[0].find(".pdf@01.03.2024"), std::string::npos) << pdfer[0];
    Eksport().Eksporter();
    EXPECT_EQ(pdfer.size(), 1u) << "written once";

    // A note in the earlier form, "<ZNR>.venter" holding its three lines, is read too.
    std::ofstream(Xml() / "pdf-venter" / "7.venter") << "7\n01.03.2024\nQYDazirazuz7.pdf\n";
    Eksport().Eksporter();
    ASSERT_EQ(pdfer.size(), 2u);
    EXPECT_EQ(pdfer[1], rapporter + "/QYDazirazuz7.pdf@01.03.2024");
    EXPECT_TRUE(fs::is_empty(Xml() / "pdf-venter"));
}

TEST_F(EksportTest, WaitingFilesAreShippedArchivedAndThenGone) {
    Vent("QYDazirazuz20240301-1-1.xml", "en");
    Vent("QYDazirazuz20240302-1-2.xml", "to");
    Vent("annet.xml", "ikke vårt");
    Vent(".QYDazirazuz20240303-1-3.xml.skrives", "halv");
    fs::create_directories(Regnskap());
    std::ofstream(Regnskap() / ".QYDazirazuz20240301-1-1.xml.skrives")
        << "rest av en stoppet kjøring";

    Eksport().Eksporter();
    EXPECT_EQ(Les(Regnskap() / "QYDazirazuz20240301-1-1.xml"), "en");
    EXPECT_EQ(Les(Regnskap() / "QYDazirazuz20240302-1-2.xml"), "to");
    EXPECT_EQ(std::distance(fs::directory_iterator(Regnskap()), {}), 2)
        << "only whole posting files in the accounting folder";
    EXPECT_EQ(Les(Xml() / "prosessert" / "QYDazirazuz20240302-1-2.xml"), "to");
    EXPECT_FALSE(fs::exists(Xml() / "QYDazirazuz20240301-1-1.xml"));
    EXPECT_TRUE(fs::exists(Xml() / "annet.xml"));
    EXPECT_EQ(Logg(1).back(), "Zuridirad.exe: Eksportert 2");
}

TEST_F(EksportTest, AFileAlreadyInTheAccountingFolderIsKeptUnlessItIsTheSame) {
    fs::create_directories(Regnskap());
    std::ofstream(Regnskap() / "QYDazirazuz20240301-1-1.xml") << "samme";
    std::ofstream(Regnskap() / "QYDazirazuz20240302-1-2.xml") << "gammel";
    Vent("QYDazirazuz20240301-1-1.xml", "samme");
    Vent("QYDazirazuz20240302-1-2.xml", "ny");

    Eksport().Eksporter();
    EXPECT_FALSE(fs::exists(Xml() / "QYDazirazuz20240301-1-1.xml")) << "the same file: archived";
    EXPECT_TRUE(fs::exists(Xml() / "prosessert" / "QYDazirazuz20240301-1-1.xml"));
    EXPECT_EQ(Les(Regnskap() / "QYDazirazuz20240302-1-2.xml"), "gammel") << "never replaced";
    EXPECT_EQ(Les(Xml() / "QYDazirazuz20240302-1-2.xml"), "ny") << "a different file waits";
    ASSERT_EQ(Logg(2).size(), 1u);
    EXPECT_NE(Logg(2)[0].find("finnes allerede med samme innhold"), std::string::npos);
    ASSERT_EQ(Logg(3).size(), 1u);
    EXPECT_NE(Logg(3)[0].find("finnes allerede med annet innhold"), std::string::npos);
}

TEST_F(EksportTest, AFolderParameterThatIsNotAnAbsolutePathShipsNothing) {
    store.SetParameter("DAZIRAZUZSSTI", "S:\\Dazirazuz\\");
    Vent("QYDazirazuz20240301-1-1.xml", "en");
    Eksport().Eksporter();
    EXPECT_TRUE(fs::exists(Xml() / "QYDazirazuz20240301-1-1.xml"));
    ASSERT_EQ(Logg(3).size(), 1u);
    EXPECT_NE(Logg(3)[0].find("DAZIRAZUZSSTI"), std::string::npos) << Logg(3)[0];
}

TEST_F(EksportTest, AnAccountingFolderThatCannotBeMadeFailsTheShippingAndKeepsTheFiles) {
    std::ofstream(Regnskap()) << "en fil, ikke en mappe";
    Vent("QYDazirazuz20240301-1-1.xml", "en");
    try {
        Eksport().Eksporter();
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_TRUE(std::string(e.what()).starts_with("Eksport av konteringsoppgjør feilet: "))
            << e.what();
    }
    EXPECT_TRUE(fs::exists(Xml() / "QYDazirazuz20240301-1-1.xml"));
}

TEST_F(EksportTest, TestModeDoesNothingAtAll) {
    store.SetParameter("DAZIRAZUZTESTMODUS", "T", 4);
    Vent("QYDazirazuz20240301-1-1.xml", "en");
    const auto foer = store.Scalar("SELECT COUNT(*) FROM LOGG").AsInteger();
    Eksport().Eksporter();
    EXPECT_FALSE(fs::exists(Regnskap()));
    EXPECT_EQ(store.Scalar("SELECT COUNT(*) FROM LOGG").AsInteger(), foer);
}

// A replacement asked to reverse (REVERSER) ships the reversal of the settlement it
// replaces right before itself: the replaced lines with debit and credit swapped, under a
// key of its own that names both. A reversal left without its replacement is never
// shipped.
TEST_F(EksportTest, AReversalShipsRightBeforeItsReplacementAndNeverAlone) {
    ByttetDag();
    Eksport().Eksporter();
    std::vector<std::string> sendt;
    for (const auto& fil : fs::directory_iterator(Regnskap()))
        sendt.push_back(fil.path().filename().string());
    std::sort(sendt.begin(), sendt.end());
    EXPECT_EQ(sendt, (std::vector<std::string>{"QYDazirazuz20240302-7080000000001-11-R10.xml",
                                               "QYDazirazuz20240302-7080000000001-11.xml"}));
    const std::string reversering =
        Les(Regnskap() / "QYDazirazuz20240302-7080000000001-11-R10.xml");
    EXPECT_NE(reversering.find("pky=\"20240302-7080003000017-11-R10\""), std::string::npos)
        << reversering;
    EXPECT_NE(reversering.find("etrn=\"10\""), std::string::npos) << reversering;
    // 1920 was debited 125.00 in the replaced settlement: the reversal credits it.
    EXPECT_TRUE(std::regex_search(reversering, std::regex(R"(cacc="1920"[^>]*camt="125.00")")))
        << reversering;
    EXPECT_EQ(reversering.find("130.00"), std::string::npos) << reversering;

    Vent("QYDazirazuz20240302-7080000000001-12-R11.xml", "<x/>");
    Eksport().Eksporter();
    EXPECT_FALSE(fs::exists(Regnskap() / "QYDazirazuz20240302-7080000000001-12-R11.xml"));
    EXPECT_TRUE(fs::exists(Xml() / "QYDazirazuz20240302-7080000000001-12-R11.xml"));
    EXPECT_EQ(Logg(2),
              (std::vector<std::string>{
                  "Zuridirad.exe: Reverseringen QYDazirazuz20240302-7080000000001-12-R11.xml "
                  "venter på QYDazirazuz20240302-7080000000001-12.xml"}));
}

// A reversal that cannot ship (a foreign file holds its name) holds its replacement back:
// the ledger keeps the old version alone rather than both, and every run says so as an
// error until the reversal ships.
TEST_F(EksportTest, AReversalThatCannotShipHoldsItsReplacementBackEveryRun) {
    ByttetDag();
    fs::create_directories(Regnskap());
    const std::string reversering = "QYDazirazuz20240302-7080000000001-11-R10.xml";
    const std::string erstatter = "QYDazirazuz20240302-7080000000001-11.xml";
    std::ofstream(Regnskap() / reversering) << "fremmed";
    for (int natt = 1; natt <= 2; ++natt) {
        SCOPED_TRACE("run " + std::to_string(natt));
        Eksport().Eksporter();
        EXPECT_FALSE(fs::exists(Regnskap() / erstatter));
        EXPECT_TRUE(fs::exists(Xml() / erstatter));
        const auto feil = Logg(3);
        ASSERT_EQ(feil.size(), 2u * natt);
        EXPECT_NE(feil[2 * natt - 1].find(erstatter + " sendes ikke før reverseringen av ZNR 10 er "
                                                      "sendt"),
                  std::string::npos)
            << feil[2 * natt - 1];
    }
    fs::remove(Regnskap() / reversering);
    Eksport().Eksporter();
    EXPECT_TRUE(fs::exists(Regnskap() / reversering));
    EXPECT_TRUE(fs::exists(Regnskap() / erstatter));
    EXPECT_EQ(
        store.Scalar("SELECT COUNT(*) FROM DAZIRAZUZSSENDT WHERE SENDT IS NOT NULL").AsInteger(),
        2);
    EXPECT_EQ(Logg(3).size(), 4u);
}

// A file whose settlement was replaced before the file shipped never reaches the ledger:
// it is set aside, and the replacement's export owes no reversal of it.
TEST_F(EksportTest, AFileReplacedBeforeItShippedIsSetAsideNotShipped) {
    const int znr = store.AddDazirazuzsOppgjoer({.OppgjoerForDato = kIdag - 3, .Godkjent = kIdag});
    store.AddDazirazuzsLinje(
        {.Znr = znr, .DebetKontoNr = 1920, .DebetBeloep = Currency::FromInt(5)});
    store.SetParameter("DAZIRAZUZSSTI", "S:\\regnskap");
    Eksport().Eksporter(); // written and stamped; the accounting folder is not set up
    store.SetParameter("DAZIRAZUZSSTI", Regnskap().string());
    store.Exec("UPDATE DAZIRAZUZSOPPGJOER SET SLETTET = CURRENT_TIMESTAMP");
    Eksport().Eksporter();
    EXPECT_TRUE(!fs::exists(Regnskap()) || fs::is_empty(Regnskap()));
    EXPECT_EQ(std::distance(fs::directory_iterator(Xml() / "erstattet"), fs::directory_iterator()),
              1);
    EXPECT_EQ(Logg(2).size(), 1u);
}

} // namespace
} // namespace sirko
