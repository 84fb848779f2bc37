// The nightly posting job on an embedded store with a small posting definition (sales
// credited on 3000, payments debited on 1900, per sales point): which days it settles
// and in which order, what a settled day holds, when an approved day is replaced, and
// what the staff are told.
#include "job/DazirazuzsOppgjoerJobb.h"
#include "job/JobbLaas.h"
#include "job/Kjoereplan.h"

#include "core/FormatSettings.h"
#include "services/Loggdm.h"
#include "services/ParametereDM.h"
#include "settlement/DazirazuzsOppgjoerLager.h"
#include "settlement/Dazirazuzsoppgjoer.h"
#include "support/StoreBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace sirko {
namespace {

using testing::DT;
using testing::TStoreBuilder;

TEST(Jobboppsett, DayAndFlagsFromTheSettings) {
    const TDateTime idag = EncodeDate(2024, 3, 5);
    const auto kl = [&](int t, int m) { return idag + (t * 60 + m) / 1440.0; };
    const struct {
        std::string innstillinger;
        TDateTime naa;
        TDateTime dato;
        bool datoGitt, tving, vis, verifiser, sjekk;
    } tilfeller[] = {
        {"", kl(8, 59), idag - 1, false, false, false, true, true},
        {"", kl(9, 0), idag, false, false, false, true, true},
        {"DATO=01.02.2011", kl(8, 0), EncodeDate(2011, 2, 1), true, false, false, true, true},
        {"dato=01.02.2011,TVING_EKSPORT=T,VisIkkeGodkjent=T", kl(8, 0), EncodeDate(2011, 2, 1),
         true, true, true, true, true},
        {"VERIFISERTALL=t SJEKKIKKEGODKJENT=F", kl(1, 0), idag - 1, false, false, false, false,
         false},
        {"VERIFISERTALL=T,TVING_EKSPORT=", kl(1, 0), idag - 1, false, false, false, true, true},
    };
    for (const auto& t : tilfeller) {
        SCOPED_TRACE(t.innstillinger);
        const TJobboppsett o = LesJobboppsett(t.innstillinger, t.naa);
        EXPECT_EQ(o.Dato, t.dato);
        EXPECT_EQ(o.DatoGitt, t.datoGitt);
        EXPECT_EQ(o.TvingEksport, t.tving);
        EXPECT_EQ(o.VisIkkeGodkjent, t.vis);
        EXPECT_EQ(o.VerifiserTall, t.verifiser);
        EXPECT_EQ(o.SjekkIkkeGodkjent, t.sjekk);
    }
    // REVERSER overrides the store's policy for one run, with T or F and nothing else.
    EXPECT_EQ(LesJobboppsett("DATO=01.02.2011,REVERSER=T", kl(8, 0)).Reverser, true);
    EXPECT_EQ(LesJobboppsett("reverser=F", kl(8, 0)).Reverser, false);
    EXPECT_EQ(LesJobboppsett("", kl(8, 0)).Reverser, std::nullopt);
    for (const char* ugyldig : {"REVERSER=t", "REVERSER=", "REVERSER=X", "REVERSER"})
        EXPECT_THROW(LesJobboppsett(ugyldig, kl(8, 0)), EJobbInnstilling) << ugyldig;
    // A name the settings do not know is kept to be told; the rest is read as usual.
    const TJobboppsett skrivefeil = LesJobboppsett("REVERSE=T,DATO=01.02.2011,X", kl(8, 0));
    EXPECT_EQ(skrivefeil.Ukjente, (std::vector<std::string>{"REVERSE", "X"}));
    EXPECT_TRUE(skrivefeil.DatoGitt);
    EXPECT_EQ(skrivefeil.Reverser, std::nullopt);
    for (const char* ugyldig : {"DATO=31.02.2011", "\"DATO= 1.2.92 2:0", "\"DATO=1.2.2011 0:00\""})
        EXPECT_THROW(LesJobboppsett(ugyldig, kl(1, 0)), EConvertError) << ugyldig;
}

TEST(JobbLaas, OneHolderAtATimeAndFreeAgainWhenReleased) {
    const std::string fil =
        (std::filesystem::temp_directory_path() / ("jobblaas-" + std::to_string(::getpid())))
            .string();
    {
        auto foerste = TJobbLaas::TaFil(fil);
        ASSERT_TRUE(foerste);
        EXPECT_FALSE(TJobbLaas::TaFil(fil)) << "a second holder must be refused";
    }
    EXPECT_TRUE(TJobbLaas::TaFil(fil)) << "released with its holder";
    std::filesystem::remove(fil);
}

const TDateTime kIdag = EncodeDate(2024, 3, 5);

class JobbTest : public ::testing::Test {
protected:
    // The nightly timer's time: 03:30, past the default business day's end at 03:00.
    JobbTest() : store(kIdag - 1) {
        SetProgramClock(kIdag + 3.5 / 24);
        parametere.SetLayer(CreateDataAccessLayer("Sirko"));
        logg.SetLayer(CreateDataAccessLayer("Sirko"));
        parametere.InstallDefaultParams();
        store.SetSystemoppsett();
        store.AddUtsalgssted(1, "Butikken", "7080003000017");
        store.AddUtsalgssted(2, "Kafeen");
        LeggTilDefinisjon();
    }
    ~JobbTest() override { SetProgramClock(std::nullopt); }

    void LeggTilDefinisjon() {
        store.AddRapport(
            {.RapportNavn = "Testkontering", .DataFetch = "[Post:100]SQL(100),SQL(101)"});
        const std::pair<const char*, const char*> kolonner[] = {
            {"DATO", "DATETIME"},         {"ZNR", "INTEGER"},
            {"UTSALGSSTEDNR", "INTEGER"}, {"AVDELINGSNR", "INTEGER"},
            {"DEBETKONTONR", "INTEGER"},  {"DEBETBELOEP", "CURRENCY"},
            {"KREDITKONTONR", "INTEGER"}, {"KREDITBELOEP", "CURRENCY"},
            {"MVAPROSENT", "FLOAT"},      {"FRITEKST1", "STRING"},
            {"FRITEKST2", "STRING"},      {"FRITEKST3", "STRING"},
            {"ANTALLRADER", "INTEGER"}};
        int nr = 0;
        for (const auto& [felt, type] : kolonner)
            store.AddKolonne({.OppsettNr = 100, .DefNr = ++nr, .FeltNavn = felt, .DataType = type});
        store.AddSQL({.SqlNr = 100,
                      .DatabaseNavn = "SirkoStoreVaresalg",
                      .SqlTekst = "SELECT B.UTSALGSSTEDNR, 3000 AS KREDITKONTONR, "
                                  "SUM(V.OMSETNING) AS KREDITBELOEP, COUNT(*) AS ANTALLRADER "
                                  "FROM BONG B JOIN BONGVARE V ON V.BONGID = B.BONGID "
                                  "WHERE B.DATOTID >= :fradato AND B.DATOTID < :tildato "
                                  "GROUP BY B.UTSALGSSTEDNR"});
        store.AddSQL({.SqlNr = 101,
                      .DatabaseNavn = "SirkoStoreVaresalg",
                      .SqlTekst = "SELECT B.UTSALGSSTEDNR, 1900 AS DEBETKONTONR, "
                                  "SUM(P.BELOEP) AS DEBETBELOEP, COUNT(*) AS ANTALLRADER "
                                  "FROM BONG B JOIN BONGBETMID P ON P.BONGID = B.BONGID "
                                  "WHERE B.DATOTID >= :fradato AND B.DATOTID < :tildato "
                                  "GROUP BY B.UTSALGSSTEDNR"});
    }

    // Two receipts of the day and the cashier settlement that agrees with them.
    void Dag(TDateTime dag, bool medOppgjoer = true) {
        store.AddBong({.DatoTid = dag + 10 / 24.0, .KasseNr = 1, .UtsalgsstedNr = 1});
        store.AddBong({.DatoTid = dag + 14 / 24.0,
                       .KasseNr = 5,
                       .UtsalgsstedNr = 2,
                       .Linjer = {{.Omsetning = Currency::Parse("49.90")}}});
        if (medOppgjoer)
            store.AddKassererOppgjoer({.OppgjoerForDato = dag,
                                       .Betalingsmidler = {{.Beloep = Currency::Parse("149.90")}}});
    }

    std::unique_ptr<TDazirazuzsOppgjoerJobb> Jobb() {
        auto jobb = std::make_unique<TDazirazuzsOppgjoerJobb>(miljoe);
        jobb->Rapportnavn = "Testkontering";
        return jobb;
    }

    // The days the job went through, in order, as its log shows them.
    std::vector<std::string> BehandledeDager() {
        std::vector<std::string> dager;
        auto rader =
            store.Query("SELECT LOGGMELDING FROM LOGG WHERE LOGGMELDING LIKE 'Zuridirad.exe: "
                        "UtfoerJobb __.__.____' ORDER BY LOGGID");
        for (rader->First(); !rader->Eof(); rader->Next())
            dager.push_back(rader->Fields(0).AsString().substr(26));
        return dager;
    }

    int Antall(const std::string& sql, const TParams& p = {}) {
        return static_cast<int>(store.Scalar(sql, p).AsInteger());
    }

    TStoreBuilder store;
    TZRBParams parametere;
    TLogg logg;
    std::vector<std::pair<std::string, std::string>> sendt; // heading, text
    TMiljoe miljoe{
        .LagKlasse = DataAccessLayerClass,
        .Parametere = &parametere,
        .Logg = &logg,
        .ProgramMappe = store.ProgramFolder(),
        .DBFunksjoner = DBFunksjonerClass,
        .SendMelding = [this](int, const std::string& o, const std::string& t, int,
                              int) { sendt.emplace_back(o, t); },
    };
};

TEST_F(JobbTest, SettlesYesterdayWithItsRegistersSalesPointsAndPaymentTotals) {
    Dag(kIdag - 1);
    Jobb()->UtfoerJobb("SJEKKIKKEGODKJENT=F");

    auto hode = store.Query("SELECT ZNR, GODKJENT FROM DAZIRAZUZSOPPGJOER WHERE SLETTET IS NULL");
    ASSERT_EQ(hode->RecordCount(), 1);
    const int znr = hode->FieldByName("ZNR").AsInteger();
    EXPECT_FALSE(hode->FieldByName("GODKJENT").IsNull()) << "a balanced day is approved";
    auto summer = store.Query("SELECT UTSALGSSTEDNR, SUM(DEBETBELOEP), SUM(KREDITBELOEP) FROM "
                              "DAZIRAZUZSOPPGJOERLINJE WHERE ZNR = :Z GROUP BY UTSALGSSTEDNR "
                              "ORDER BY 1",
                              {{znr}});
    ASSERT_EQ(summer->RecordCount(), 2);
    for (summer->First(); !summer->Eof(); summer->Next())
        EXPECT_EQ(summer->Fields(1).AsCurrency(), summer->Fields(2).AsCurrency());

    auto felt = store.Query("SELECT FELTNR, FELTDATA1, VERDI1 FROM DAZIRAZUZSOPPGJOERGENFELT "
                            "WHERE ZNR = :Z ORDER BY FELTNR, VERDI1",
                            {{znr}});
    std::vector<std::string> sett;
    for (felt->First(); !felt->Eof(); felt->Next())
        sett.push_back(felt->Fields(0).AsString() + ":" + felt->Fields(1).AsString() + ":" +
                       FormatFloatFixed(felt->Fields(2).AsFloat(), 2));
    EXPECT_EQ(sett, (std::vector<std::string>{"3100:7080003000017:1,00", "3100::2,00",
                                              "3101:1:1,00", "3101:5:5,00", "3103::149,90",
                                              "3104::149,90", "3108:1:149,90", "3109:1:149,90"}));
    EXPECT_TRUE(std::filesystem::exists(store.ProgramFolder() + "konteringsoppgjoer.cds"));
}

// A receipt on sales point 0, which the master data does not know, is posted and
// counted like any other, but has no GLN to give: it gets no 3100 field, so it can never
// become the posting key's GLN.
TEST_F(JobbTest, AReceiptOnAnUnknownSalesPointIsPostedButGivesNoGln) {
    Dag(kIdag - 1);
    store.AddBong({.DatoTid = kIdag - 1 + 0.5, .KasseNr = 6, .UtsalgsstedNr = 0});
    Jobb()->UtfoerJobb("SJEKKIKKEGODKJENT=F,VERIFISERTALL=F");

    const int znr = Antall("SELECT ZNR FROM DAZIRAZUZSOPPGJOER");
    auto felt = store.Query("SELECT FELTDATA1 || ':' || CAST(VERDI1 AS INTEGER) FROM "
                            "DAZIRAZUZSOPPGJOERGENFELT WHERE ZNR = :Z AND FELTNR = 3100 ORDER BY "
                            "VERDI1",
                            {{znr}});
    std::vector<std::string> steder;
    for (felt->First(); !felt->Eof(); felt->Next())
        steder.push_back(felt->Fields(0).AsString());
    EXPECT_EQ(steder, (std::vector<std::string>{"7080003000017:1", ":2"}));
    EXPECT_EQ(Antall("SELECT COUNT(*) FROM DAZIRAZUZSOPPGJOERLINJE WHERE ZNR = :Z AND "
                     "UTSALGSSTEDNR = 0",
                     {{znr}}),
              2)
        << "its sale and its payment are posted";
    EXPECT_EQ(Antall("SELECT COUNT(*) FROM DAZIRAZUZSOPPGJOERGENFELT WHERE ZNR = :Z AND FELTNR = "
                     "3101 AND VERDI1 = 6",
                     {{znr}}),
              1);
    TDazirazuzsOppgjoerLager lager(store.Layer("Sirko"), store.Layer("SirkoStoreVaresalg"), logg,
                                   [] { return TSalgsdoegnregel(3); });
    EXPECT_EQ(lager.LesPosteringsfil(znr, TPosteringsfilVersjon::Versjon2).UtsalgsstedGln,
              "7080003000017");
}

// The receipts' list of sales points in use fails under its own text, apart from the
// storing of their fields.
TEST_F(JobbTest, AFailingListOfSalesPointsInUseIsReportedUnderItsOwnText) {
    Dag(kIdag - 1);
    TDazirazuzsOppgjoer oppgjoer(miljoe, store.Layer("Sirko"), store.Layer("SirkoStoreVaresalg"));
    auto data = oppgjoer.GenererDazirazuzsoppgjoerData("Testkontering", kIdag - 1);
    store.Exec("ALTER TABLE BONG RENAME COLUMN UTSALGSSTEDNR TO UTSTED", {}, "SirkoStoreVaresalg");
    try {
        oppgjoer.ForetaDazirazuzsoppgjoer(*data, false, kIdag - 1);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("Klarte ikke å opprette liste av utsalgssteder i bruk "
                                             "for 04.03.2024 \r\n Feilmelding: "),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(Antall("SELECT COUNT(*) FROM DAZIRAZUZSOPPGJOER"), 0);
}

TEST_F(JobbTest, AnApprovedDayIsReplacedOnlyWhenTheDateIsGiven) {
    Dag(kIdag - 1);
    Jobb()->UtfoerJobb("SJEKKIKKEGODKJENT=F");
    const int foerste = Antall("SELECT ZNR FROM DAZIRAZUZSOPPGJOER");

    Jobb()->UtfoerJobb("SJEKKIKKEGODKJENT=F");
    EXPECT_EQ(Antall("SELECT COUNT(*) FROM DAZIRAZUZSOPPGJOER"), 1);
    EXPECT_EQ(Antall("SELECT COUNT(*) FROM LOGG WHERE LOGGMELDING = 'Zuridirad.exe: Det finnes "
                     "allerede et godkjent konteringsoppgjør på dato 04.03.2024'"),
              1);

    Jobb()->UtfoerJobb("DATO=04.03.2024");
    EXPECT_EQ(store.Scalar("SELECT SLETTET FROM DAZIRAZUZSOPPGJOER WHERE ZNR = :Z", {{foerste}})
                  .AsDateTime(),
              kIdag + 3.5 / 24)
        << "stamped by the program's clock, as every other stamp";
    EXPECT_EQ(Antall("SELECT COUNT(*) FROM DAZIRAZUZSOPPGJOER WHERE SLETTET IS NULL AND "
                     "GODKJENT IS NOT NULL AND ZNR > :Z",
                     {{foerste}}),
              1);
    // The replacement names what it replaced, and the log warns that the ledger's voucher
    // is to be replaced once the first was exported.
    const int andre = Antall("SELECT ZNR FROM DAZIRAZUZSOPPGJOER WHERE SLETTET IS NULL");
    EXPECT_EQ(Antall("SELECT VERDI1 FROM DAZIRAZUZSOPPGJOERGENFELT WHERE ZNR = :Z AND FELTNR = "
                     "3106",
                     {{andre}}),
              foerste);
    EXPECT_EQ(Antall("SELECT COUNT(*) FROM LOGG WHERE LOGGTYPE = 2 AND LOGGMELDING = :T",
                     {{Variant("Zuridirad.exe: Konteringsoppgjør znr " + std::to_string(andre) +
                               " for 04.03.2024 erstatter znr " + std::to_string(foerste) +
                               ", som ikke ble eksportert")}}),
              1);

    // The store's policy (DAZIRAZUZREVERSER, T by default) marks the replaced settlement
    // to be reversed should it ever have reached the ledger.
    EXPECT_EQ(Antall("SELECT VERDI1 FROM DAZIRAZUZSOPPGJOERGENFELT WHERE FELTNR = 3107 AND ZNR = "
                     ":Z",
                     {{andre}}),
              foerste);

    store.Exec("UPDATE DAZIRAZUZSOPPGJOER SET XMLGENERERT = :T WHERE ZNR = :Z",
               {{DT(kIdag + 3.6 / 24), andre}});
    const auto levende = [&] {
        return Antall("SELECT ZNR FROM DAZIRAZUZSOPPGJOER WHERE SLETTET IS NULL");
    };
    // The plan of such a re-post tells what the ledger gets.
    const auto planlinje = [&](const std::string& innstillinger) {
        for (const std::string& linje : Kjoereplan(miljoe, innstillinger))
            if (linje.find("(DATO)") != std::string::npos) return linje;
        return std::string();
    };
    EXPECT_NE(planlinje("DATO=04.03.2024")
                  .find("slettemerkes (eksportert: regnskapet får først en reversering av det)"),
              std::string::npos)
        << planlinje("DATO=04.03.2024");
    EXPECT_NE(planlinje("DATO=04.03.2024,REVERSER=F")
                  .find("(eksportert: regnskapet må erstatte bilaget, DAZIRAZUZREVERSER=F)"),
              std::string::npos);
    Jobb()->UtfoerJobb("DATO=04.03.2024");
    EXPECT_EQ(Antall("SELECT VERDI1 FROM DAZIRAZUZSOPPGJOERGENFELT WHERE FELTNR = 3107 AND ZNR = "
                     ":Z",
                     {{levende()}}),
              andre);
    EXPECT_EQ(Antall("SELECT COUNT(*) FROM LOGG WHERE LOGGTYPE = 2 AND LOGGMELDING LIKE :T",
                     {{Variant("% erstatter znr " + std::to_string(andre) +
                               ", som ble eksportert 05.03.2024 03:36; eksporten sender "
                               "regnskapet en reversering av det først")}}),
              1);
    // A ledger that replaces by key: REVERSER=F for one run, or the store's setting.
    const int tredje = levende();
    store.Exec("UPDATE DAZIRAZUZSOPPGJOER SET XMLGENERERT = GODKJENT WHERE ZNR = :Z", {{tredje}});
    Jobb()->UtfoerJobb("DATO=04.03.2024,REVERSER=F");
    EXPECT_EQ(Antall("SELECT COUNT(*) FROM DAZIRAZUZSOPPGJOERGENFELT WHERE FELTNR = 3107 AND ZNR "
                     "= :Z",
                     {{levende()}}),
              0);
    EXPECT_EQ(Antall("SELECT COUNT(*) FROM LOGG WHERE LOGGTYPE = 2 AND LOGGMELDING LIKE :T",
                     {{Variant("% erstatter znr " + std::to_string(tredje) +
                               ", som ble eksportert %; regnskapet må erstatte bilaget, ikke "
                               "legge det til")}}),
              1);
}

// A cashier settlement corrected after its day was approved and exported: the next
// night warns and tells the staff once, with the figures and the command that re-posts
// the day; a later correction is told again, and the re-posted day is quiet.
TEST_F(JobbTest, AChangeAfterApprovalIsToldOncePerChange) {
    Dag(kIdag - 1);
    Jobb()->UtfoerJobb("");
    const int znr = Antall("SELECT ZNR FROM DAZIRAZUZSOPPGJOER");
    store.Exec("UPDATE DAZIRAZUZSOPPGJOER SET XMLGENERERT = GODKJENT");
    const auto endre = [&](TDateTime endret) {
        store.Exec("UPDATE BETMIDOPPGJOER SET BELOEP = BELOEP - 10");
        store.Rader().MarkerEndret(kIdag - 1, endret);
    };
    const auto advarsler = [&] {
        return Antall("SELECT COUNT(*) FROM LOGG WHERE LOGGTYPE = 2 AND LOGGMELDING LIKE "
                      "'Zuridirad.exe: Konteringsoppgjør znr % for 04.03.2024 er endret etter "
                      "godkjenning %'");
    };
    ASSERT_TRUE(sendt.empty());

    // A settlement saved again without a change of its figures is no change.
    store.Rader().MarkerEndret(kIdag - 1, kIdag + 0.55);
    SetProgramClock(kIdag + 0.58);
    Jobb()->UtfoerJobb("");
    EXPECT_TRUE(sendt.empty());

    endre(kIdag + 0.6);
    SetProgramClock(kIdag + 1 + 3.5 / 24);
    // The plan shows what the run will tell, and tells no one itself.
    const int loggrader = Antall("SELECT COUNT(*) FROM LOGG");
    const auto plan = Kjoereplan(miljoe, "");
    EXPECT_NE(std::find(plan.begin(), plan.end(),
                        "  04.03.2024 (kasserer- eller dagsoppgjør endret): godkjent znr " +
                            std::to_string(znr) +
                            " blir stående; endret etter godkjenning (kassereroppgjør 149,90 -> "
                            "139,90, kassedifferanse 0,00 -> 10,00), varsles; konter på nytt: "
                            "zuridirad -ZURIDIRAD -PARAMS DATO=04.03.2024"),
              plan.end());
    EXPECT_TRUE(sendt.empty());
    EXPECT_EQ(Antall("SELECT COUNT(*) FROM LOGG"), loggrader);
    Jobb()->UtfoerJobb("");
    Jobb()->UtfoerJobb(""); // the same night again
    ASSERT_EQ(sendt.size(), 1u);
    EXPECT_EQ(sendt[0].first, "Godkjent Dazirazuzsoppgjør er endret");
    EXPECT_EQ(sendt[0].second,
              "Kasserer- eller dagsoppgjør for dato 04.03.2024 er endret etter at "
              "konteringsoppgjør ZNR " +
                  std::to_string(znr) +
                  " ble godkjent (sist endret 05.03.2024 14:24).\r\n\r\n"
                  "Kassereroppgjørenes betalingsmidler: 149,90 da oppgjøret ble kontert, 139,90 "
                  "nå (endring -10,00).\r\nBetalingsmiddel 1: forventet 149,90 -> 139,90, talt "
                  "149,90 -> 149,90, differanse 0,00 -> 10,00.\r\nEn ny kontering endrer "
                  "kassedifferansen i regnskapet med 10,00.\r\n\r\nRegnskapet har fortsatt "
                  "tallene fra før "
                  "endringen. Konter dagen på nytt med:\r\nzuridirad -ZURIDIRAD -PARAMS "
                  "DATO=04.03.2024\r\n");
    EXPECT_EQ(advarsler(), 1);
    EXPECT_EQ(Antall("SELECT COUNT(*) FROM DAZIRAZUZSOPPGJOER"), 1) << "nothing is re-posted";

    endre(kIdag + 1 + 0.5);
    SetProgramClock(kIdag + 2 + 3.5 / 24);
    Jobb()->UtfoerJobb("");
    ASSERT_EQ(sendt.size(), 2u) << "a new change is told again";
    EXPECT_NE(sendt[1].second.find("129,90 nå (endring -20,00)"), std::string::npos)
        << sendt[1].second;

    // A recount of the counted cash, saved by a till whose clock runs a month ahead: the
    // payments are as before, the cash difference is not, and it is told with its amount.
    store.Exec("UPDATE BETMIDOPPGJOER SET BELOEPOPPTALT = BELOEPOPPTALT - 50");
    store.Rader().MarkerEndret(kIdag - 1, kIdag + 30);
    Jobb()->UtfoerJobb("");
    ASSERT_EQ(sendt.size(), 3u) << "a recount is a change";
    EXPECT_NE(sendt[2].second.find("talt 149,90 -> 99,90, differanse 0,00 -> -30,00"),
              std::string::npos)
        << sendt[2].second;
    EXPECT_NE(sendt[2].second.find("endrer kassedifferansen i regnskapet med -30,00"),
              std::string::npos)
        << sendt[2].second;
    // The future ENDRET masks no later change.
    endre(kIdag + 2 + 0.1);
    SetProgramClock(kIdag + 2 + 3.6 / 24);
    Jobb()->UtfoerJobb("");
    ASSERT_EQ(sendt.size(), 4u) << "a change after a future-dated one is told";
    EXPECT_NE(sendt[3].second.find("119,90 nå (endring -30,00)"), std::string::npos)
        << sendt[3].second;

    Jobb()->UtfoerJobb("DATO=04.03.2024,VERIFISERTALL=F");
    Jobb()->UtfoerJobb("");
    EXPECT_EQ(sendt.size(), 4u) << "the re-posted day is approved after the change";
    EXPECT_EQ(advarsler(), 4);
}

TEST_F(JobbTest, FigureCheckFollowsTheSettingDuringGeneration) {
    Dag(kIdag - 1, /*medOppgjoer=*/false); // no cashier settlement: figures disagree
    Jobb()->UtfoerJobb("SJEKKIKKEGODKJENT=F,VERIFISERTALL=F");
    EXPECT_EQ(Antall("SELECT COUNT(*) FROM DAZIRAZUZSOPPGJOER WHERE GODKJENT IS NOT NULL"), 1)
        << "without the figure check a balanced day is approved";

    Jobb()->UtfoerJobb("DATO=04.03.2024,VISIKKEGODKJENT=T");
    EXPECT_EQ(Antall("SELECT COUNT(*) FROM DAZIRAZUZSOPPGJOER WHERE SLETTET IS NULL AND GODKJENT "
                     "IS NULL"),
              1);
    ASSERT_FALSE(sendt.empty());
    EXPECT_EQ(sendt[0].first, "Dazirazuzsoppgjør ble ikke godkjent");
    EXPECT_NE(sendt[0].second.find("Datasammenstilling mellom bong og oppgjør går ikke i balanse"),
              std::string::npos)
        << sendt[0].second;
}

TEST_F(JobbTest, CatchUpTakesUnfinishedThenChangedThenMissingDaysEachOnce) {
    for (int i = 4; i >= 1; --i)
        Dag(kIdag - i);
    // 02.03 has an unfinished settlement and a changed cashier settlement; 03.03 changed.
    store.AddDazirazuzsOppgjoer({.OppgjoerForDato = EncodeDate(2024, 3, 2)});
    store.AddKassererOppgjoer({.OppgjoerForDato = EncodeDate(2024, 3, 2), .Endret = kIdag - 0.5});
    store.AddKassererOppgjoer({.OppgjoerForDato = EncodeDate(2024, 3, 3), .Endret = kIdag - 0.5});

    Jobb()->UtfoerJobb("VERIFISERTALL=F");
    // 04.03 again among the changed days: its cashier settlement was made after midnight
    // (it finds its approved settlement and stops). Today's business day has not begun to
    // end, so the missing-day scan stops at yesterday.
    EXPECT_EQ(BehandledeDager(), (std::vector<std::string>{"04.03.2024", "02.03.2024", "03.03.2024",
                                                           "04.03.2024", "01.03.2024"}));
    EXPECT_EQ(Antall("SELECT COUNT(*) FROM DAZIRAZUZSOPPGJOER WHERE SLETTET IS NULL AND GODKJENT "
                     "IS NOT NULL"),
              4);
    EXPECT_EQ(Antall("SELECT COUNT(*) FROM DAZIRAZUZSOPPGJOER"), 4)
        << "one settlement per day, the unfinished one rebuilt under its own number";
}

TEST_F(JobbTest, ADayAheadOfTheClockIsNotSettled) {
    Dag(kIdag + 1); // its cashier settlement counts as changed
    Jobb()->UtfoerJobb("VERIFISERTALL=F");
    EXPECT_EQ(Antall("SELECT COUNT(*) FROM LOGG WHERE LOGGMELDING = 'Zuridirad.exe: Konterer "
                     "ikke fremtidig dato 06.03.2024'"),
              1);
    EXPECT_EQ(Antall("SELECT COUNT(*) FROM DAZIRAZUZSOPPGJOER"), 0);
}

// At 00:30 the kiosk still sells into yesterday's business day (DOGNFORSKYVNING 3): the
// day waits for a later run, quietly, and a DATO for it is refused as an error. The
// job goes by its context's clock, not by the program's (pinned past 03:00 here).
TEST_F(JobbTest, ADayIsSettledOnlyOnceItsBusinessDayIsOver) {
    TDateTime klokke = kIdag + 0.5 / 24;
    miljoe.Klokke = [&klokke] { return klokke; };
    Dag(kIdag - 1);
    for (const char* innstillinger : {"", "DATO=04.03.2024"})
        Jobb()->UtfoerJobb(innstillinger);
    EXPECT_EQ(Antall("SELECT COUNT(*) FROM DAZIRAZUZSOPPGJOER"), 0);
    EXPECT_EQ(Antall("SELECT COUNT(*) FROM LOGG WHERE LOGGMELDING = 'Zuridirad.exe: Konterer ikke "
                     "04.03.2024 før salgsdøgnet er over 05.03.2024 03:00'"),
              2);
    EXPECT_EQ(Antall("SELECT COUNT(*) FROM LOGG WHERE LOGGTYPE <> 1"), 1);
    EXPECT_EQ(Antall("SELECT COUNT(*) FROM LOGG WHERE LOGGTYPE = 3 AND LOGGMELDING = "
                     "'Zuridirad.exe: DATO=04.03.2024 blir ikke kontert: det skjer først når "
                     "salgsdøgnet er over 05.03.2024 03:00'"),
              1)
        << "only the day asked for by DATO";
    EXPECT_TRUE(sendt.empty());

    klokke = kIdag + 3.0 / 24;
    Jobb()->UtfoerJobb("");
    EXPECT_EQ(Antall("SELECT COUNT(*) FROM DAZIRAZUZSOPPGJOER WHERE GODKJENT IS NOT NULL"), 1);
}

// A quiet night (nothing new to settle) does the same work, and logs the same rows, on a
// store with a long history of closed days as on a young one.
TEST_F(JobbTest, AQuietNightDoesNotGrowWithTheStoresAge) {
    const auto stilleNatt = [&](int dager) {
        for (const char* tabell :
             {"DAZIRAZUZSOPPGJOERLINJE", "DAZIRAZUZSOPPGJOERGENFELT", "DAZIRAZUZSOPPGJOER"})
            store.Exec(std::string("DELETE FROM ") + tabell);
        for (const char* tabell : {"BONGVARE", "BONGBETMID", "BONG"})
            store.Exec(std::string("DELETE FROM ") + tabell, {}, "SirkoStoreVaresalg");
        store.Exec("DELETE FROM PARAMETERE WHERE NAVN = 'DAZIRAZUZKONTROLLERTBONG'");
        for (int i = dager; i >= 2; i -= 2) // every other day closed
            Dag(kIdag - i, /*medOppgjoer=*/false);
        Jobb()->UtfoerJobb("VERIFISERTALL=F");
        EXPECT_EQ(Antall("SELECT COUNT(*) FROM DAZIRAZUZSOPPGJOER"), dager / 2);
        store.Exec("DELETE FROM LOGG");
        Jobb()->UtfoerJobb("VERIFISERTALL=F"); // the next run: nothing left to do
        EXPECT_EQ(Antall("SELECT COUNT(*) FROM LOGG WHERE LOGGMELDING LIKE 'Zuridirad.exe: "
                         "SjekkDazirazuzsOppgjoer: 0 nye bonger etter bong %'"),
                  1)
            << "the scan reads no receipt of the history";
        return Antall("SELECT COUNT(*) FROM LOGG");
    };
    const int ung = stilleNatt(6);
    const int gammel = stilleNatt(120);
    EXPECT_EQ(gammel, ung);
    EXPECT_EQ(Antall("SELECT COUNT(*) FROM LOGG WHERE LOGGMELDING = 'Zuridirad.exe: Ingen bonger'"),
              1)
        << "only the night's own day, which was closed";
}

// A store closed on Sunday whose night kiosk sells at 01:30 on Sunday's date: the sale
// is Saturday's, in Saturday's registers and receipt total, and Sunday has no receipts,
// so neither Monday's night (whose own day is Sunday) nor Tuesday's tries to settle it,
// and the scan's mark moves past every receipt.
TEST_F(JobbTest, TheNightKiosksSaleAfterMidnightBelongsToTheDayBefore) {
    const TDateTime loerdag = kIdag - 3, soendag = kIdag - 2;
    TDateTime klokke = kIdag - 1 + 3.5 / 24;
    miljoe.Klokke = [&klokke] { return klokke; };
    Dag(loerdag);
    const int kiosk = store.AddBong({.DatoTid = soendag + 1.5 / 24,
                                     .KasseNr = 6,
                                     .UtsalgsstedNr = 1,
                                     .Linjer = {{.Omsetning = Currency::FromInt(20)}}});
    store.AddKassererOppgjoer(
        {.OppgjoerForDato = loerdag, .Betalingsmidler = {{.Beloep = Currency::FromInt(20)}}});
    for (; klokke < kIdag + 1; klokke += 1)
        Jobb()->UtfoerJobb("");

    EXPECT_EQ(Antall("SELECT COUNT(*) FROM DAZIRAZUZSOPPGJOER WHERE OPPGJOERFORDATO = :D",
                     {{Variant::FromDateTime(soendag)}}),
              0);
    EXPECT_EQ(Antall("SELECT COUNT(*) FROM LOGG WHERE LOGGTYPE <> 1"), 0)
        << "no failed data check, no warning";
    auto lordag = store.Query("SELECT ZNR FROM DAZIRAZUZSOPPGJOER WHERE OPPGJOERFORDATO = :D AND "
                              "GODKJENT IS NOT NULL",
                              {{Variant::FromDateTime(loerdag)}});
    ASSERT_EQ(lordag->RecordCount(), 1);
    const int znr = lordag->Fields(0).AsInteger();
    EXPECT_EQ(Antall("SELECT COUNT(*) FROM DAZIRAZUZSOPPGJOERGENFELT WHERE ZNR = :Z AND FELTNR = "
                     "3101 AND VERDI1 = 6",
                     {{znr}}),
              1)
        << "the kiosk's register";
    EXPECT_EQ(store
                  .Scalar("SELECT VERDI1 FROM DAZIRAZUZSOPPGJOERGENFELT WHERE ZNR = :Z AND "
                          "FELTNR = 3103",
                          {{znr}})
                  .AsCurrency(),
              Currency::Parse("169.90"));
    EXPECT_EQ(store.Scalar("SELECT VERDI FROM PARAMETERE WHERE NAVN = 'DAZIRAZUZKONTROLLERTBONG'")
                  .AsString(),
              std::to_string(kiosk));
}

// A till that sends a day's receipts a month late: the next night finds that day, as it
// finds yesterday, because the scan reads what came in since its mark, not a week of days.
TEST_F(JobbTest, LateReceiptsOfAnyAgeAreFound) {
    Dag(kIdag - 1);
    Jobb()->UtfoerJobb("");
    ASSERT_EQ(Antall("SELECT COUNT(*) FROM DAZIRAZUZSOPPGJOER"), 1);

    // Without a cashier settlement, so that only the missing-day scan can find the day.
    const TDateTime gammel = kIdag - 40;
    Dag(gammel, /*medOppgjoer=*/false);
    const auto plan = Kjoereplan(miljoe, "VERIFISERTALL=F");
    EXPECT_NE(std::find(plan.begin(), plan.end(),
                        "  25.01.2024 (bonger uten oppgjør): konteres; godkjennes når debet og "
                        "kredit er like"),
              plan.end());
    store.Exec("DELETE FROM LOGG");
    Jobb()->UtfoerJobb("VERIFISERTALL=F");
    // The night's day, again as a changed day (its cashier settlement is of today), and
    // the late one.
    EXPECT_EQ(BehandledeDager(),
              (std::vector<std::string>{"04.03.2024", "04.03.2024", "25.01.2024"}));
    EXPECT_EQ(Antall("SELECT COUNT(*) FROM DAZIRAZUZSOPPGJOER WHERE OPPGJOERFORDATO = :D AND "
                     "GODKJENT IS NOT NULL",
                     {{Variant::FromDateTime(gammel)}}),
              1);
}

TEST_F(JobbTest, NoReceiptsAtAllLeaveNothingToCatchUp) {
    Jobb()->UtfoerJobb("");
    EXPECT_EQ(BehandledeDager(), (std::vector<std::string>{"04.03.2024"}));
    EXPECT_EQ(Antall("SELECT COUNT(*) FROM DAZIRAZUZSOPPGJOER"), 0);
}

TEST_F(JobbTest, StaffAreToldOfSettlementsWaitingLongerThanTheProcessingTime) {
    store.AddDazirazuzsOppgjoer({.Znr = 7, .OppgjoerForDato = kIdag - 3, .Godkjent = kIdag - 2});
    store.AddDazirazuzsOppgjoer({.Znr = 8, .OppgjoerForDato = kIdag - 1, .Godkjent = kIdag});
    store.AddDazirazuzsOppgjoer({.Znr = 9, .OppgjoerForDato = kIdag - 4});
    Jobb()->UtfoerJobb("SJEKKIKKEGODKJENT=F,VISIKKEGODKJENT=T");
    ASSERT_EQ(sendt.size(), 1u);
    EXPECT_EQ(sendt[0].first, "Ikke eksporterte Dazirazuzsoppgjør");
    EXPECT_EQ(sendt[0].second, "Følgende konteringsoppgjør ZNR er ikke eksportert:\r\n\r\n"
                               "7 for dato 02.03.2024 er godkjent, men IKKE eksportert\r\n"
                               "9 for dato 01.03.2024 er IKKE godkjent og IKKE eksportert\r\n");
}

TEST_F(JobbTest, AnUnknownDefinitionFailsTheDayWithItsName) {
    Dag(kIdag - 1);
    auto jobb = Jobb();
    jobb->Rapportnavn = "Finnesikke";
    try {
        jobb->UtfoerJobb("SJEKKIKKEGODKJENT=F");
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("Finnesikke"), std::string::npos) << e.what();
    }
    EXPECT_EQ(
        Antall("SELECT COUNT(*) FROM LOGG WHERE LOGGMELDING LIKE 'Zuridirad.exe: UtfoerJobb: %'"),
        1);
    EXPECT_EQ(Antall("SELECT COUNT(*) FROM DAZIRAZUZSOPPGJOER"), 0);
}

} // namespace
} // namespace sirko
