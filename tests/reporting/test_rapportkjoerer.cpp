// Report requests run in-process, as the nightly job runs them: the delivered posting
// report for a day written as a PDF under its final name only, read back as text;
// the default layout of a definition without its own; and the failures that must
// leave no file (an undefined report, a folder that cannot be made, a final name that
// cannot be taken).
#include "PosteringsButikk.h"

#include "reporting/RapportKjoerer.h"

#include "rendering/TestHjelp.h"
#include "support/KjoerProgram.h"

#include "core/Text.h"
#include "services/Loggdm.h"
#include "services/ParametereDM.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

namespace sirko {
namespace {

namespace fs = std::filesystem;

TEST_F(PosteringsRapport, WritesTheDaysSettlementAsPdfNamedLikeThePostingFile) {
    const std::string mappe = ut_.Fil("rapporter fra butikk");
    TRapportKjoerer kjoerer(Miljoe());
    const std::string fil = kjoerer.Utfoer(Pdf(mappe));

    EXPECT_EQ(fil, mappe + "/QYDazirazuz20240131-g-15.pdf");
    EXPECT_EQ(Filer(mappe), std::vector<std::string>{"QYDazirazuz20240131-g-15.pdf"});
    // The report object's device settings are as before the request.
    EXPECT_EQ(kjoerer.Rapport().DeviceType, kEnhetSkjerm);
    EXPECT_EQ(kjoerer.Rapport().OutputFileName, "");
    EXPECT_TRUE(kjoerer.Rapport().ShowPrintDialog);
    EXPECT_FALSE(kjoerer.Rapport().AllowPrintToFile);
    const auto tekst = testing::Kjoer("pdftotext -layout '" + fil + "' -");
    ASSERT_EQ(tekst.Kode, 0);
    const std::string& t = tekst.Utdata;
    for (const char* bit : {"Konteringsrapport",
                            "Testbutikken AS",
                            "Testbutikken",
                            "1001",
                            "31.01.2024",
                            "7080000000001",
                            "7080000000018",
                            "Salgsinntekt",
                            "Bankinnskudd",
                            "Kassedifferanser",
                            "Kolonial",
                            "Kiosken",
                            "1 250,50",
                            "99,99",
                            "1 350,49",
                            "Posteringslinjer",
                            "Sum per utsalgssted",
                            "Generiske felt",
                            "Betalingsmidler fra bonger",
                            "Betalingsmidler fra oppgjør"})
        EXPECT_NE(t.find(bit), std::string::npos) << bit << "\n" << t;
    EXPECT_EQ(t.find("777,77"), std::string::npos) << "the deleted settlement shows";
    // The account name whole on its line, and the cash difference naming its cashier.
    EXPECT_TRUE(std::regex_search(t, std::regex(R"(1580 +Fordring mobilbetaling +10 885,20)")))
        << t;
    EXPECT_EQ(t.find("…"), std::string::npos) << t;
    EXPECT_TRUE(
        std::regex_search(t, std::regex(R"(7790 +Kassedifferanser .*Kasserer 7 Bjørn Økern\n)")))
        << t;

    // The day proof: a settlement without the day's receipts does not prove, and says
    // which check fails and by how much.
    EXPECT_TRUE(std::regex_search(
        t,
        std::regex(
            R"(Salg fra bongene mot postert per mva-sats +0,00 +12 235,69 +12 235,69 +Stemmer ikke)")))
        << t;
    EXPECT_TRUE(
        std::regex_search(t, std::regex(R"(Dagsbevis +12 235,69 +Dagen går ikke opp: salg\n)")))
        << t;

    // The figures behind the pages: six lines, two sales points, five generic fields, and
    // the day proof's four sections and the replaced settlement's (none here).
    TdmFinansoppgjoer& figurer = kjoerer.Figurer();
    ASSERT_EQ(figurer.AntallSeksjoner(), 9);
    EXPECT_EQ(figurer.DataProvider(0).Data().RecordCount(), 1);
    EXPECT_EQ(figurer.DataProvider(1).Data().RecordCount(), 6);
    TClientDataSet& summer = figurer.DataProvider(2).Data();
    ASSERT_EQ(summer.RecordCount(), 2);
    for (summer.First(); !summer.Eof(); summer.Next())
        EXPECT_EQ(summer.FieldByName("DIFFERANSE").AsCurrency(), Currency());
    EXPECT_EQ(figurer.DataProvider(3).Data().RecordCount(), 5);
}

// A request counts its run in the parameter store it was given: the report's own
// counter, or the settlement counter for a report without one. The program-wide store
// is not set here, as it is not in finansrapport.
TEST_F(PosteringsRapport, ARequestCountsItsRunInTheGivenParameterStore) {
    store_.SetParameter("RAPLOGGTIDDAZIRAZUZSRAPPORT", "4", 1);
    store_.SetParameter("RAPLOGGTIDOPPGJOER", "0", 1);
    store_.AddRapport({.RapportNavn = "Posteringer_v1", .DataFetch = "[P:9210]SQL(9211)"});
    TZRBParams parametere;
    parametere.SetLayer(DataAccessLayerClass("Sirko"));
    TLogg logg;
    logg.SetLayer(DataAccessLayerClass("Sirko"));
    auto miljoe = Miljoe();
    miljoe.Parametere = &parametere;
    miljoe.Logg = &logg;
    TRapportKjoerer kjoerer(miljoe);

    kjoerer.Utfoer(Pdf(ut_.Fil("pdf")));
    auto f = Pdf(ut_.Fil("pdf"));
    f.RapportNavn = "Posteringer_v1";
    kjoerer.Utfoer(f);
    auto teller = [&](const char* navn) {
        return store_
            .Scalar(std::string("SELECT VERDI FROM PARAMETERE WHERE NAVN = '") + navn + "'")
            .AsString();
    };
    EXPECT_EQ(teller("RAPLOGGTIDDAZIRAZUZSRAPPORT"), "5");
    EXPECT_EQ(teller("RAPLOGGTIDOPPGJOER"), "1");
    EXPECT_FALSE(parametere.ParamExists("RAPLOGGTIDPOSTERINGER")) << "a counter is not created";
    EXPECT_EQ(store_
                  .Scalar("SELECT COUNT(*) FROM LOGG WHERE MODULNR = 22 AND LOGGMELDING IN "
                          "('RAPPORTTELLER: DAZIRAZUZSRAPPORT TIDSSTYRT', "
                          "'RAPPORTTELLER: OPPGJOER TIDSSTYRT')")
                  .AsInteger(),
              2);
}

TEST_F(PosteringsRapport, AnUndefinedReportFailsAndWritesNothing) {
    const std::string mappe = ut_.Fil("pdf");
    TRapportKjoerer kjoerer(Miljoe());
    auto f = Pdf(mappe);
    f.RapportNavn = "Finnesikke";
    EXPECT_THROW(kjoerer.Utfoer(f), ERapportIkkeDefinert);
    EXPECT_FALSE(fs::exists(mappe));
}

TEST_F(PosteringsRapport, AFolderThatCannotBeMadeFailsBeforeTheRun) {
    std::ofstream(ut_.Fil("en fil")) << "x";
    TRapportKjoerer kjoerer(Miljoe());
    try {
        kjoerer.Utfoer(Pdf(ut_.Fil("en fil") + "/pdf"));
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("Klarte ikke å opprette mappen"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(Filer(ut_.Sti()), std::vector<std::string>{"en fil"});
}

TEST_F(PosteringsRapport, AFinalNameThatCannotBeTakenLeavesNoTemporaryFile) {
    const std::string mappe = ut_.Fil("pdf");
    fs::create_directories(mappe + "/QYDazirazuz20240131-g-15.pdf/opptatt");
    TRapportKjoerer kjoerer(Miljoe());
    EXPECT_THROW(kjoerer.Utfoer(Pdf(mappe)), Exception);
    EXPECT_EQ(Filer(mappe), std::vector<std::string>{"QYDazirazuz20240131-g-15.pdf"});
    EXPECT_TRUE(fs::is_directory(mappe + "/QYDazirazuz20240131-g-15.pdf"));
    EXPECT_EQ(kjoerer.Rapport().DeviceType, kEnhetSkjerm) << "settings put back after a failure";
    EXPECT_FALSE(kjoerer.Rapport().AllowPrintToFile);
}

TEST_F(PosteringsRapport, WithoutAFileNameTheLogNameStoreAndDateNameTheFile) {
    SetProgramClock(EncodeDateTime(2024, 2, 1, 1, 30));
    struct TKlokke {
        ~TKlokke() { SetProgramClock(std::nullopt); }
    } klokke;
    const std::string mappe = ut_.Fil("rtf");
    TRapportKjoerer kjoerer(Miljoe());
    auto f = Pdf(mappe);
    f.Format = "RTF";
    f.FilNavn.clear();
    const std::string fil = kjoerer.Utfoer(f);
    EXPECT_EQ(fil, mappe + "/DAZIRAZUZSRAPPORT 1001 20240201.rtf");
    EXPECT_NE(testing::LesFil(fil).find("Kassedifferanser"), std::string::npos);

    // Spreadsheets are written as .xlsx, the only Excel format the device writes.
    f.Format = "XLS";
    f.FilNavn = "QYDazirazuz20240131-g-15.xml";
    EXPECT_EQ(kjoerer.Utfoer(f), mappe + "/QYDazirazuz20240131-g-15.xlsx");
    EXPECT_EQ(Filer(mappe), (std::vector<std::string>{"DAZIRAZUZSRAPPORT 1001 20240201.rtf",
                                                      "QYDazirazuz20240131-g-15.xlsx"}));
}

// finansrapport --request LINE, the built program as a scheduler starts it: the job's
// line with its "%" for blanks writes the PDF and names it; a malformed line and an
// undefined report end with exit code 2, one line on standard error, an error in the
// database log and no file.
TEST_F(PosteringsRapport, TheProgramPerformsARequestWithoutAWindow) {
    auto kjoer = [&](const std::string& linje) {
        return testing::KjoerProgram("finansrapport", {"--request", linje},
                                     {"SIRKO_PROGRAMDIR=" + store_.ProgramFolder()});
    };
    const std::string mappe = ut_.Fil("rapporter fra butikk");
    const auto r = kjoer("Dazirazuzsrapport_v2,Dato:31.01.2024,PDF:\"" +
                         ReplaceAll(mappe, " ", "%") + "\",QYDazirazuz20240131-g-15.xml");
    ASSERT_EQ(r.ExitCode, 0) << r.Feil;
    EXPECT_EQ(r.Ut, mappe + "/QYDazirazuz20240131-g-15.pdf\n");
    EXPECT_EQ(Filer(mappe), std::vector<std::string>{"QYDazirazuz20240131-g-15.pdf"});
    const auto tekst = testing::Kjoer("pdftotext '" + mappe + "/QYDazirazuz20240131-g-15.pdf' -");
    EXPECT_NE(tekst.Utdata.find("Kassedifferanser"), std::string::npos);

    const std::string annen = ut_.Fil("annen");
    for (const std::string& linje :
         {"Dazirazuzsrapport_v2,Dato:31.13.2024,PDF:" + annen + ",a.xml",
          "Dazirazuzsrapport_v2,Dato:31.01.2024,DOC:" + annen + ",a.xml",
          "Dazirazuzsrapport_v2,Dato:31.01.2024,PDF:" + annen + ",../a.xml",
          "Finnesikke,Dato:31.01.2024,PDF:" + annen + ",a.xml",
          // a relative folder would be made under whatever folder the program runs in
          std::string("Dazirazuzsrapport_v2,Dato:31.01.2024,PDF:relativ-rapportmappe,a.xml")}) {
        SCOPED_TRACE(linje);
        const auto feil = kjoer(linje);
        EXPECT_EQ(feil.ExitCode, 2);
        EXPECT_EQ(testing::Forekomster(feil.Feil, "\n"), 1) << feil.Feil;
        EXPECT_TRUE(feil.Ut.empty());
        EXPECT_FALSE(fs::exists(annen));
        EXPECT_FALSE(fs::exists("relativ-rapportmappe"));
    }
    EXPECT_EQ(store_
                  .Scalar("SELECT COUNT(*) FROM LOGG WHERE MODULNR = 22 AND LOGGTYPE = 3 AND "
                          "LOGGMELDING LIKE 'Rapportforespørsel feilet: %'")
                  .AsInteger(),
              5);
}

// Started without arguments the program opens the window; without a display it says
// so in one line and ends with code 1 instead of being ended by Qt.
TEST(FinansrapportVindu, WithoutADisplayEndsWithOneLineAndCode1) {
    testing::TTempMappe mappe;
    const auto r = testing::KjoerProgram("finansrapport", {},
                                         {"SIRKO_PROGRAMDIR=" + mappe.Sti() + "/",
                                          "DISPLAY=", "QT_QPA_PLATFORM=", "WAYLAND_DISPLAY="});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(testing::Forekomster(r.Feil, "\n"), 1) << r.Feil;
    EXPECT_EQ(r.Feil.rfind("finansrapport: ", 0), 0u) << r.Feil;
    EXPECT_NE(r.Feil.find("DISPLAY"), std::string::npos) << r.Feil;
}

// A definition without its own layout prints with the default one: the description
// as title, column titles from the two heading lines, and the money columns of a
// section that is not per day added up.
TEST(RapportBeskrivelse, DefaultLayoutOfADefinition) {
    TRapport rapport;
    rapport.Navn = "Dazirazuzsrapport_v2";
    rapport.Beskrivelse = "Konteringsrapport";
    auto seksjon = std::make_unique<TRapportSeksjon>();
    seksjon->Navn = "Sum_per_utsalgssted";
    seksjon->DataFetch = "SQL(1)";
    for (auto [felt, t1, t2, type] :
         {std::tuple{"DEBETKONTONR", "Debet-", "konto", TFieldType::ftInteger},
          {"MVAPROSENT", "Mva", "%", TFieldType::ftFloat},
          {"DEBETBELOEP", "Debet", "", TFieldType::ftCurrency}}) {
        auto k = std::make_unique<TFeltDefinisjon>();
        k->FeltNavn = felt;
        k->Tittel1 = t1;
        k->Tittel2 = t2;
        k->DataType = type;
        k->AntallTegn = 8;
        k->AntallDesimaler = 2;
        seksjon->Kolonner.push_back(std::move(k));
    }
    rapport.Seksjoner.push_back(std::move(seksjon));
    auto loekke = std::make_unique<TRapportSeksjon>();
    loekke->Navn = "Dager";
    loekke->DataFetch = "<DATO,10,>";
    auto k = std::make_unique<TFeltDefinisjon>();
    k->FeltNavn = "BELOEP";
    k->DataType = TFieldType::ftCurrency;
    loekke->Kolonner.push_back(std::move(k));
    rapport.Seksjoner.push_back(std::move(loekke));

    const TRapportBeskrivelse b = BeskrivRapport(rapport);
    EXPECT_EQ(b.Tittel, "Konteringsrapport");
    ASSERT_EQ(b.Seksjoner.size(), 2u);
    const auto& s = b.Seksjoner[0];
    EXPECT_EQ(s.Pipeline, "Sum_per_utsalgssted");
    EXPECT_EQ(s.Tittel, "Sum per utsalgssted");
    EXPECT_FALSE(s.Loekke);
    ASSERT_EQ(s.Kolonner.size(), 3u);
    EXPECT_EQ(s.Kolonner[0].Tittel, "Debetkonto");
    EXPECT_EQ(s.Kolonner[0].Desimaler, -1);
    EXPECT_FALSE(s.Kolonner[0].Summer);
    EXPECT_EQ(s.Kolonner[1].Tittel, "Mva %");
    EXPECT_EQ(s.Kolonner[1].Desimaler, 2);
    EXPECT_FALSE(s.Kolonner[1].Summer);
    EXPECT_TRUE(s.Kolonner[2].Summer);
    EXPECT_TRUE(b.Seksjoner[1].Loekke);
    EXPECT_FALSE(b.Seksjoner[1].Kolonner[0].Summer) << "loop sections carry their own totals";
    EXPECT_EQ(b.Seksjoner[1].Kolonner[0].Bredde, 10);
    EXPECT_EQ(s.Kolonner[0].Bredde, 11) << "as wide as its heading";
}

} // namespace
} // namespace sirko
