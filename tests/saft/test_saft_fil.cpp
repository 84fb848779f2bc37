// The cash-register file of small store days made here, checked against the standard's
// schema with xmllint and read back: which Z reports there are (per register and
// business day, none for a day without sales), what they say about returns, cancelled
// and training receipts, deposit, VAT rates and payments, and how the grand totals carry
// on from the register's history. Then the settings of the command and a file that
// cannot be written.
#include "SaftTestHjelp.h"

#include "saft/SaftEksport.h"

#include "core/CoreTestSupport.h"
#include "services/ParametereDM.h"
#include "support/StoreBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sirko::saft {
namespace {

namespace fs = std::filesystem;
using sirko::testing::Tekst;
using sirko::testing::TStoreBuilder;
using sirko::testing::ValiderMotSkjema;

Currency Kr(const char* tekst) {
    return Currency::Parse(tekst);
}

const TDateTime kDag = EncodeDate(2024, 3, 1);
constexpr int kKontant = 1, kBankkort = 2;

struct TVare {
    int Nr;
    int64_t Ean;
    int Gruppe;
    int Avdeling;
    double Mva;
};
const TVare kMelk{1, 7038010000010, 1, 1, 25}, kBroed{2, 7038010000027, 2, 2, 15},
    kPant{3, 7038010000034, 1101, 11, 0}, kPantelapp{4, 7038010000041, 1201, 12, 0};

rader::TBongLinje Linje(const TVare& v, const char* beloep, const char* mva) {
    return {.Ean = v.Ean,
            .VareNr = v.Nr,
            .Stk = Kr(beloep) < Currency() ? -1.0 : 1.0,
            .Omsetning = Kr(beloep),
            .MvaProsent = v.Mva,
            .MvaBeloep = Kr(mva)};
}

class TSaftButikk {
public:
    TStoreBuilder store{kDag};
    TZRBParams parametere;
    sirko::testing::TempFolder mappe{"saft"};

    TSaftButikk() {
        parametere.SetLayer(CreateDataAccessLayer("Sirko"));
        store.SetSystemoppsett({.BankKontoNr = 1920});
        store.SetParameter("DOGNFORSKYVNING", "3", 1);
        store.AddUtsalgssted(1, "Butikken");
        store.AddUtsalgssted(2, "Kafeen");
        store.AddAvdeling(1, "Meieri", 3010);
        store.AddAvdeling(2, "Bakeri", 3020);
        store.AddAvdeling(11, "Pant ut", 3055);
        store.AddAvdeling(12, "Pant inn", 3055);
        for (const TVare& v : {kMelk, kBroed, kPant, kPantelapp}) {
            store.AddVaregruppe(v.Gruppe, "", v.Avdeling);
            store.AddVare({.VareNr = v.Nr,
                           .VareNavn = "Vare " + std::to_string(v.Nr),
                           .VaregruppeNr = v.Gruppe,
                           .AvdelingsNr = v.Avdeling,
                           .MvaProsent = v.Mva,
                           .Ean = v.Ean});
        }
        store.AddBetalingsmiddel(kKontant, "Kontant", 1900, true);
        store.AddBetalingsmiddel(kBankkort, "Bankkort", 1910);
        store.AddKonto(1900, "Kontanter");
        store.AddKonto(3010, "Salg meieri");
        store.AddAnsatt(101, 1, "Kari", "Nordmann");
    }

    TMiljoe Miljoe() {
        return TMiljoe{.LagKlasse = DataAccessLayerClass,
                       .Parametere = &parametere,
                       .ProgramMappe = store.ProgramFolder(),
                       .Klokke = [] { return EncodeDateTime(2024, 3, 10, 8, 0, 0); },
                       .Programversjon = "1.0.0.0"};
    }

    // A receipt at the given hour of kDag (past 24: the next morning).
    int Bong(double time, std::vector<rader::TBongLinje> linjer,
             std::vector<rader::TBongBetaling> betalinger, int kasse = 1, int sted = 1) {
        return store.AddBong({.DatoTid = kDag + time / 24,
                              .KasseNr = kasse,
                              .AnsattNr = 101,
                              .UtsalgsstedNr = sted,
                              .Linjer = std::move(linjer),
                              .Betalinger = std::move(betalinger)});
    }

    std::string Skriv(TDateTime fra, TDateTime til) {
        return SkrivSaft(Miljoe(), {.Fra = fra, .Til = til, .Mappe = mappe.Path().string()});
    }
};

// Two registers at two sales points over three days: a day with a return, a cancelled
// receipt, a training receipt, deposit both ways, three VAT rates and a night sale; a
// Saturday without sales; a last day. Receipts before the period give the history.
class SaftFil : public ::testing::Test {
protected:
    void SetUp() override {
        b.Bong(-48 + 12, {Linje(kMelk, "1000.00", "200.00")}, {{kBankkort, Kr("1000.00")}});
        b.Bong(-48 + 13, {Linje(kMelk, "-100.00", "-20.00")}, {{kBankkort, Kr("-100.00")}});

        b.Bong(10,
               {Linje(kMelk, "100.00", "20.00"), Linje(kBroed, "57.50", "7.50"),
                Linje(kPant, "3.00", "0.00")},
               {{kKontant, Kr("60.50")}, {kBankkort, Kr("100.00")}});
        b.Bong(11, {Linje(kMelk, "-40.00", "-8.00")}, {{kKontant, Kr("-40.00")}});
        b.store.AddBong({.DatoTid = kDag + 0.5,
                         .AnsattNr = 101,
                         .UtsalgsstedNr = 1,
                         .Linjer = {Linje(kMelk, "500.00", "100.00")},
                         .Kansellert = true});
        const int trening = b.Bong(13, {Linje(kBroed, "23.00", "3.00")}, {});
        b.store.Exec("UPDATE BONG SET FLGTRENING = 'T' WHERE BONGID = :ID", {{trening}},
                     "SirkoStoreVaresalg");
        b.Bong(14, {Linje(kPantelapp, "-10.00", "0.00"), Linje(kMelk, "50.00", "10.00")},
               {{kBankkort, Kr("40.00")}});
        b.Bong(25.5, {Linje(kMelk, "20.00", "4.00")}, {}); // the night: still this day
        b.Bong(10, {Linje(kBroed, "23.00", "3.00")}, {{kBankkort, Kr("23.00")}}, 2, 2);

        b.Bong(48 + 9, {Linje(kMelk, "10.00", "2.00")}, {});
        fil = b.Skriv(kDag, kDag + 2);
        ASSERT_TRUE(dokument.load_file(fil.c_str()));
    }

    pugi::xml_node Rapport(int kasse, const char* dato) {
        return dokument
            .select_node(("//cashregister[registerID='" + std::to_string(kasse) +
                          "']/event/eventReport[reportDate='" + dato + "']")
                             .c_str())
            .node();
    }

    TSaftButikk b;
    std::string fil;
    pugi::xml_document dokument;
};

TEST_F(SaftFil, IsNamedAsTheStandardNamesItAndValidatesAgainstTheSchema) {
    EXPECT_EQ(fs::path(fil).filename(), "SAF-T Cash Register_987654321_20240310080000.xml");
    const auto validering = ValiderMotSkjema(fil);
    EXPECT_EQ(validering.ExitCode, 0) << validering.Feil;
    // Only the file: no working file stays beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(b.mappe.Path()), fs::directory_iterator()), 1);
    EXPECT_EQ(Tekst(dokument, "/auditfile/header/startDate"), "2024-03-01");
    EXPECT_EQ(Tekst(dokument, "/auditfile/header/endDate"), "2024-03-03");
    EXPECT_EQ(Tekst(dokument, "/auditfile/company/companyIdent"), "987654321");
    EXPECT_EQ(Tekst(dokument, "/auditfile/company/companyName"), "Testbutikken AS");
    EXPECT_TRUE(dokument.select_nodes("//cashtransaction").empty());
}

TEST_F(SaftFil, HasOneZReportPerRegisterAndBusinessDayWithSales) {
    std::vector<std::string> rapporter;
    for (const auto& x : dokument.select_nodes("//location"))
        for (const auto& r : x.node().select_nodes("cashregister/event/eventReport"))
            rapporter.push_back(Tekst(x.node(), "name") + " " + Tekst(r.node(), "registerID") +
                                " " + Tekst(r.node(), "reportDate") + " " +
                                Tekst(r.node(), "reportType"));
    EXPECT_EQ(rapporter, (std::vector<std::string>{"Butikken 1 2024-03-01 Z report",
                                                   "Butikken 1 2024-03-03 Z report",
                                                   "Kafeen 2 2024-03-01 Z report"}));
    for (const auto& e : dokument.select_nodes("//event"))
        EXPECT_EQ(Tekst(e.node(), "eventType"), "ZREP");
    EXPECT_EQ(Tekst(dokument, "//basic[basicID='ZREP']/predefinedBasicID"), "13009");
    // The night sale at 01:30 closes the first day's report.
    EXPECT_EQ(Tekst(Rapport(1, "2024-03-01"), "reportTime"), "01:30:00");
}

TEST_F(SaftFil, TheDayWithEveryKindOfReceipt) {
    const pugi::xml_node z = Rapport(1, "2024-03-01");
    ASSERT_TRUE(z);
    const std::vector<std::pair<const char*, const char*>> forventet = {
        {"reportTotalCashSales/totalCashSaleAmnt", "180.50"},
        {"reportReceiptNum", "4"},
        {"reportOpenCashBoxNum", "3"},
        {"reportReturnNum", "1"},
        {"reportReturnAmnt", "40.00"},
        {"reportVoidTransNum", "1"},
        {"reportVoidTransAmnt", "500.00"},
        {"reportTrainingNum", "1"},
        {"reportTrainingAmnt", "23.00"},
        {"reportCashSalesVat/reportCashSaleVat[vatPerc='25.00']/cashSaleAmnt", "104.00"},
        {"reportCashSalesVat/reportCashSaleVat[vatPerc='25.00']/vatAmnt", "26.00"},
        {"reportCashSalesVat/reportCashSaleVat[vatPerc='25.00']/vatCode", "3"},
        {"reportCashSalesVat/reportCashSaleVat[vatPerc='15.00']/cashSaleAmnt", "50.00"},
        {"reportCashSalesVat/reportCashSaleVat[vatPerc='15.00']/vatAmnt", "7.50"},
        {"reportCashSalesVat/reportCashSaleVat[vatPerc='15.00']/vatCode", "31"},
        {"reportCashSalesVat/reportCashSaleVat[vatPerc='12.00']/cashSaleAmnt", "0.00"},
        {"reportCashSalesVat/reportCashSaleVat[vatPerc='0.00']/cashSaleAmnt", "-7.00"},
        {"reportCashSalesVat/reportCashSaleVat[vatPerc='0.00']/vatCode", "5"},
        {"reportArtGroups/reportArtGroup[artGroupID='1101']/artGroupAmnt", "3.00"},
        {"reportArtGroups/reportArtGroup[artGroupID='1201']/artGroupAmnt", "-10.00"},
        {"reportArtGroups/reportArtGroup[artGroupID='1']/artGroupNum", "2"}, // one returned
        {"reportArtGroups/reportArtGroup[artGroupID='1']/artGroupAmnt", "130.00"},
        {"reportArtGroups/reportArtGroup[artGroupID='1']/accID", "3010"},
        {"reportPayments/reportPayment[paymentType='BET1']/paymentNum", "3"},
        {"reportPayments/reportPayment[paymentType='BET1']/paymentAmnt", "40.50"},
        {"reportPayments/reportPayment[paymentType='BET2']/paymentAmnt", "140.00"},
        {"reportPayments/reportPayment[paymentType='BET2']/accID", "1920"},
        {"reportGrandTotalSales", "1220.50"},
        {"reportGrandTotalReturn", "140.00"},
        {"reportGrandTotalSalesNet", "1080.50"},
    };
    for (const auto& [xpath, verdi] : forventet)
        EXPECT_EQ(Tekst(z, xpath), verdi) << xpath;
    EXPECT_EQ(Tekst(dokument, "//basic[basicID='BET2']/predefinedBasicID"), "12002");
    EXPECT_EQ(Tekst(dokument, "//basic[basicID='BET1']/predefinedBasicID"), "12001");
    EXPECT_EQ(Tekst(dokument, "//ledgerAccount[accID='1920']/accDesc"), "Konto 1920");
}

TEST_F(SaftFil, GrandTotalsCarryOnPerRegister) {
    const pugi::xml_node sisteDag = Rapport(1, "2024-03-03");
    EXPECT_EQ(Tekst(sisteDag, "reportGrandTotalSales"), "1230.50");
    EXPECT_EQ(Tekst(sisteDag, "reportGrandTotalReturn"), "140.00");
    EXPECT_EQ(Tekst(sisteDag, "reportGrandTotalSalesNet"), "1090.50");
    const pugi::xml_node kafe = Rapport(2, "2024-03-01");
    EXPECT_EQ(Tekst(kafe, "reportGrandTotalSales"), "23.00");
    EXPECT_EQ(Tekst(kafe, "reportReceiptNum"), "1");
}

TEST(SaftFilUtenSalg, APeriodWithoutReceiptsGivesAValidFileWithoutReports) {
    TSaftButikk b;
    b.Bong(10, {Linje(kMelk, "100.00", "20.00")}, {});
    const std::string fil = b.Skriv(kDag + 1, kDag + 1);
    const auto validering = ValiderMotSkjema(fil);
    EXPECT_EQ(validering.ExitCode, 0) << validering.Feil;
    pugi::xml_document dokument;
    ASSERT_TRUE(dokument.load_file(fil.c_str()));
    EXPECT_TRUE(dokument.select_nodes("//event").empty());
    EXPECT_EQ(dokument.select_nodes("//location").size(), 2u);
    EXPECT_EQ(Tekst(dokument, "//article[artID='2']/artGroupID"), "2");
    EXPECT_EQ(Tekst(dokument, "//employee[empID='101']/surName"), "Nordmann");
}

// A payment means on 1910 is posted on the store's own bank account, and stays on 1910
// when the store has none (0), as the posting has it: never on an account 0.
TEST(SaftFilBankkonto, AMeansOn1910TakesTheStoresBankAccountWhenItHasOne) {
    for (const auto& [bankkonto, forventet] :
         std::vector<std::pair<int, std::string>>{{1920, "1920"}, {0, "1910"}}) {
        TSaftButikk b;
        b.store.SetSystemoppsett({.BankKontoNr = bankkonto});
        b.Bong(10, {Linje(kMelk, "100.00", "20.00")}, {{kBankkort, Kr("100.00")}});
        pugi::xml_document dokument;
        ASSERT_TRUE(dokument.load_file(b.Skriv(kDag, kDag).c_str()));
        EXPECT_EQ(Tekst(dokument, "//reportPayment[paymentType='BET2']/accID"), forventet)
            << "BANKKONTONR " << bankkonto;
        EXPECT_EQ(dokument.select_nodes("//ledgerAccount[accID='0']").size(), 0u);
    }
}

TEST(SaftFilFeiler, AStoreWithoutAnOrganisationNumberGetsNoFile) {
    TSaftButikk b;
    b.store.SetSystemoppsett({.ForetaksNr = ""});
    EXPECT_THROW(b.Skriv(kDag, kDag), Exception);
    EXPECT_TRUE(fs::is_empty(b.mappe.Path()));
}

// A rate the standard has no output code for is refused, not guessed; the working file
// goes with it.
TEST(SaftFilFeiler, ARateWithoutAStandardCodeLeavesNothingUnderAnyName) {
    TSaftButikk c;
    c.Bong(10, {{.Omsetning = Kr("11.10"), .MvaProsent = 11.11, .MvaBeloep = Kr("1.11")}}, {});
    EXPECT_THROW(c.Skriv(kDag, kDag), Exception);
    EXPECT_TRUE(fs::is_empty(c.mappe.Path()));
}

// The clock stands at 10.03.2024 08:00: the 9th is over, the 10th is not.
TEST(SaftFilFeiler, APeriodWhoseLastBusinessDayIsNotOverGetsNoFile) {
    TSaftButikk c;
    EXPECT_THROW(c.Skriv(kDag, EncodeDate(2024, 3, 10)), Exception);
    EXPECT_THROW(c.Skriv(kDag, EncodeDate(2024, 3, 31)), Exception);
    EXPECT_TRUE(fs::is_empty(c.mappe.Path()));
    EXPECT_NO_THROW(c.Skriv(kDag, EncodeDate(2024, 3, 9)));
}

TEST(SaftInnstillinger, APeriodAndAnAbsoluteFolderOrOneLineWhy) {
    const TSaftInnstillinger o = LesSaftInnstillinger("FRA=01.03.2024,til=31.03.2024,MAPPE=/srv/x");
    EXPECT_EQ(o.Fra, EncodeDate(2024, 3, 1));
    EXPECT_EQ(o.Til, EncodeDate(2024, 3, 31));
    EXPECT_EQ(o.Mappe, "/srv/x");
    EXPECT_EQ(LesSaftInnstillinger("FRA=01.03.2024,TIL=01.03.2024").Mappe, "");

    const std::vector<std::pair<const char*, const char*>> feil = {
        {"", "FRA mangler (dd.mm.yyyy)"},
        {"FRA=01.03.2024", "TIL mangler (dd.mm.yyyy)"},
        {"FRA=31.02.2024,TIL=01.03.2024", "FRA=31.02.2024 er ingen dato (dd.mm.yyyy)"},
        {"FRA=2024-03-01,TIL=01.03.2024", "FRA=2024-03-01 er ingen dato (dd.mm.yyyy)"},
        {"FRA=02.03.2024,TIL=01.03.2024", "TIL=01.03.2024 er før FRA=02.03.2024"},
        {"FRA=01.03.2024,TIL=01.03.2024,MAPPE=saft", "MAPPE=saft er ingen absolutt mappe"},
        {"FRA=01.03.2024,TIL=01.03.2024,MAPE=/srv", "ukjent innstilling 'MAPE=/srv'"},
    };
    for (const auto& [innstillinger, melding] : feil) {
        SCOPED_TRACE(innstillinger);
        try {
            LesSaftInnstillinger(innstillinger);
            ADD_FAILURE() << "accepted";
        } catch (const ESaftInnstilling& e) {
            EXPECT_STREQ(e.what(), melding);
        }
    }
}

} // namespace
} // namespace sirko::saft
