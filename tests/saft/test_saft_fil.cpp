// The cash-register file of small store days made here, checked against the standard's
// schema with xmllint and read back: one Z report per register settlement, numbered and
// timed as the register's own; what the reports say about returns, cancelled and
// training receipts, deposit, VAT rates, payments, cashiers, corrections and drawer
// openings; the grand totals carried on from the register's history; the warnings where
// the store's settlements and receipts disagree; the codes the store's mapping decides.
// Then the settings of the command, and what stops a file.
#include "SaftTestHjelp.h"

#include "saft/SaftEksport.h"

#include "core/CoreTestSupport.h"
#include "job/Databaseoppgradering.h"
#include "services/Loggdm.h"
#include "services/ParametereDM.h"
#include "support/StoreBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sirko::saft {
namespace {

namespace fs = std::filesystem;
using sirko::testing::Tekst;
using sirko::testing::TStoreBuilder;
using sirko::testing::ValiderMotSkjema;
using Tall = std::map<std::string, Variant>;
using Midler = std::vector<rader::TBetalingsmiddel>;

// Amounts are taken as text, the same way the file and the expected XPath values write them, so a
// figure such as "57.50" is compared exactly as written.
Currency Kr(const char* tekst) {
    return Currency::Parse(tekst);
}

// Friday 01.03.2024 is the first day of the period the fixture writes; hours passed to Bong and
// Kasseoppgjoer count from its midnight, so 48 + 9 is 09:00 on Sunday 03.03.
const TDateTime kDag = EncodeDate(2024, 3, 1);
// Appears in the file name, as companyIdent, and with "MVA" added as taxRegIdent; changing only
// its last digit to 915123456 gives the check-digit failure tested below.
constexpr const char* kOrgnr = "915123457";
// Payment means numbers; in the file they become the payment types BET1 and BET2.
constexpr int kKontant = 1, kBankkort = 2;

// One article of the test store: article number, EAN, goods group, department and VAT percent,
// which feed both AddVare and the receipt lines made by Linje.
struct TVare {
    int Nr;
    int64_t Ean;
    int Gruppe;
    int Avdeling;
    double Mva;
};
// Milk is at 25 %, bread at 15 %, and the two deposit articles are at 0 %; the deposit groups 1101
// and 1201 are the ones the constructor sets as VGRUTPANT and VGRINNPANT.
const TVare kMelk{1, 7038010000010, 1, 1, 25}, kBroed{2, 7038010000027, 2, 2, 15},
    kPant{3, 7038010000034, 1101, 11, 0}, kPantelapp{4, 7038010000041, 1201, 12, 0};

// The piece count follows the sign of the amount, so a negative amount gives a line of -1 piece;
// Omsetning is gross, including VAT. Example: Linje(kMelk, "-40.00", "-8.00") is one milk returned
// for 40.00, of which 8.00 is VAT.
rader::TBongLinje Linje(const TVare& v, const char* beloep, const char* mva) {
    return {.Ean = v.Ean,
            .VareNr = v.Nr,
            .Stk = Kr(beloep) < Currency() ? -1.0 : 1.0,
            .Omsetning = Kr(beloep),
            .MvaProsent = v.Mva,
            .MvaBeloep = Kr(mva)};
}

// One payment means line of a settlement: how many payments and their sum.
rader::TBetalingsmiddel Middel(int nr, int antall, const char* beloep) {
    return {.BetalingsmiddelNr = nr, .Antall = antall, .Beloep = Kr(beloep)};
}

// A small store built in an empty database, with the settings and master data the file needs:
// organisation number, bank account, deposit groups, two sales points, departments on accounts,
// four articles, two payment means, two card types and two employees.
class TSaftButikk {
public:
    // Members are built in declaration order, so the store exists before the constructor points
    // parametere at the same "Sirko" layer.
    TStoreBuilder store{kDag};
    TZRBParams parametere;
    sirko::testing::TempFolder mappe{"saft"};

    TSaftButikk() {
        parametere.SetLayer(CreateDataAccessLayer("Sirko"));
        store.SetSystemoppsett({.ForetaksNr = kOrgnr, .BankKontoNr = 1920});
        // With this business-day shift, the night receipt at hour 25.5 (01:30 on the 2nd) is
        // expected on the 1st's reports.
        store.SetParameter("DOGNFORSKYVNING", "3", 1);
        // These match the groups of kPant and kPantelapp, so the Z report shows deposit sold under
        // 1101 and deposit returned under 1201.
        store.SetParameter("VGRUTPANT", "1101", 1);
        store.SetParameter("VGRINNPANT", "1201", 1);
        store.AddUtsalgssted(1, "Butikken");
        store.AddUtsalgssted(2, "Kafeen");
        store.AddAvdeling(1, "Meieri", 3010);
        store.AddAvdeling(2, "Bakeri", 3020);
        // Both deposit departments post on 3055.
        store.AddAvdeling(11, "Pant ut", 3055);
        store.AddAvdeling(12, "Pant inn", 3055);
        // Each goods group is created with the department of its article before the article
        // itself.
        for (const TVare& v : {kMelk, kBroed, kPant, kPantelapp}) {
            store.AddVaregruppe(v.Gruppe, "", v.Avdeling);
            store.AddVare({.VareNr = v.Nr,
                           .VareNavn = "Vare " + std::to_string(v.Nr),
                           .VaregruppeNr = v.Gruppe,
                           .AvdelingsNr = v.Avdeling,
                           .MvaProsent = v.Mva,
                           .Ean = v.Ean});
        }
        // Cash is on 1900; bankkort is on 1910, which the file moves to the store's bank account
        // 1920 (see the SaftFilBankkonto test).
        store.AddBetalingsmiddel(kKontant, "Kontant", 1900, true);
        store.AddBetalingsmiddel(kBankkort, "Bankkort", 1910);
        store.AddBankkort(1, "BankAxept");
        store.AddBankkort(4, "American Express");
        // Only 1900 and 3010 get names here, so any other account the file uses must be described
        // without one, for example 1920 as "Konto 1920".
        store.AddKonto(1900, "Kontanter");
        store.AddKonto(3010, "Salg meieri");
        store.AddAnsatt(101, 1, "Kari", "Nordmann");
        store.AddAnsatt(102, 2, "Ola", "Hansen");
    }

    // The fixed clock sets the time stamp in the file name (20240310080000) and decides which
    // business days are over; Logg and DBFunksjoner stay unset unless a test sets them.
    TMiljoe Miljoe() {
        return TMiljoe{.LagKlasse = DataAccessLayerClass,
                       .Parametere = &parametere,
                       .ProgramMappe = store.ProgramFolder(),
                       .Klokke = [] { return EncodeDateTime(2024, 3, 10, 8, 0, 0); },
                       .Programversjon = "1.0.0.0"};
    }

    // A receipt at the given hour of kDag (past 24: the next morning).
    int Bong(double time, std::vector<rader::TBongLinje> linjer,
             std::vector<rader::TBongBetaling> betalinger, int kasse = 1, int sted = 1,
             int ansatt = 101) {
        // Hours become a fraction of a day: time 25.5 gives kDag + 1.0625, which is 01:30 on
        // 02.03.
        return store.AddBong({.DatoTid = kDag + time / 24,
                              .KasseNr = kasse,
                              .AnsattNr = ansatt,
                              .UtsalgsstedNr = sted,
                              .Linjer = std::move(linjer),
                              .Betalinger = std::move(betalinger)});
    }

    // A register's settlement of a business day, taken at the given hour of kDag.
    void Kasseoppgjoer(int znr, int kasse, int sted, int dag, double time, Tall tall,
                       Midler midler) {
        // OppgjoerForDato is the business day settled and OppgjoerForetatt the moment it was
        // taken; for ZNR 41 they differ, with day 0 and hour 26 giving a report for 01.03 taken at
        // 02:00 on 02.03.
        store.AddKasseOppgjoer({.Znr = znr,
                                .OppgjoerForDato = kDag + dag,
                                .OppgjoerForetatt = kDag + time / 24,
                                .KasseNr = kasse,
                                .UtsalgsstedNr = sted,
                                .Figures = std::move(tall),
                                .Betalingsmidler = std::move(midler)});
    }
    // A cashier's settlement has only an employee and a business day, no register or time, and is
    // checked against all of that employee's receipts that day.
    void Kassereroppgjoer(int znr, int ansatt, int dag, Tall tall, Midler midler) {
        store.AddKassererOppgjoer({.Znr = znr,
                                   .OppgjoerForDato = kDag + dag,
                                   .AnsattNr = ansatt,
                                   .Figures = std::move(tall),
                                   .Betalingsmidler = std::move(midler)});
    }

    // Writes the file for the business days fra to til, inclusive, into the temporary folder and
    // returns what SkrivSaft reports, including its warnings.
    TSaftResultat Skriv(TDateTime fra, TDateTime til) {
        return SkrivSaft(Miljoe(), {.Fra = fra, .Til = til, .Mappe = mappe.Path().string()});
    }
};

// Two registers at two sales points over three days, settled as the tills settled
// them: a day with a return, a cancelled receipt, a training receipt, deposit both
// ways, three VAT rates and a night sale; a Saturday without sales; a last day.
// Receipts before the period give the history.
void FyllButikken(TSaftButikk& b) {
    // History before the period: a sale of 1000.00 and a return of 100.00 on register 1 on 28.02,
    // which start the grand totals.
    b.Bong(-48 + 12, {Linje(kMelk, "1000.00", "200.00")}, {{kBankkort, Kr("1000.00")}});
    b.Bong(-48 + 13, {Linje(kMelk, "-100.00", "-20.00")}, {{kBankkort, Kr("-100.00")}});

    // The mixed receipt: 100.00 milk at 25 %, 57.50 bread at 15 % and 3.00 deposit sold, paid
    // 60.50 cash and 100.00 by card.
    b.Bong(10,
           {Linje(kMelk, "100.00", "20.00"), Linje(kBroed, "57.50", "7.50"),
            Linje(kPant, "3.00", "0.00")},
           {{kKontant, Kr("60.50")}, {kBankkort, Kr("100.00")}});
    // The return, refunded in cash.
    b.Bong(11, {Linje(kMelk, "-40.00", "-8.00")}, {{kKontant, Kr("-40.00")}});
    // A cancelled receipt is added directly with its flag and without a register number; it is
    // reported as reportVoidTransAmnt 500.00 and is not counted as a sale.
    b.store.AddBong({.DatoTid = kDag + 0.5,
                     .AnsattNr = 101,
                     .UtsalgsstedNr = 1,
                     .Linjer = {Linje(kMelk, "500.00", "100.00")},
                     .Kansellert = true});
    // A training receipt is written first and flagged afterwards through Exec; it is reported as
    // reportTrainingAmnt 23.00 and is kept out of the 15 % sales.
    const int trening = b.Bong(13, {Linje(kBroed, "23.00", "3.00")}, {});
    b.store.Exec("UPDATE BONG SET FLGTRENING = 'T' WHERE BONGID = :ID", {{trening}},
                 "SirkoStoreVaresalg");
    // 10.00 deposit returned against 50.00 of milk, paid with the 40.00 difference by card.
    b.Bong(14, {Linje(kPantelapp, "-10.00", "0.00"), Linje(kMelk, "50.00", "10.00")},
           {{kBankkort, Kr("40.00")}});
    b.Bong(25.5, {Linje(kMelk, "20.00", "4.00")}, {}); // the night: still this day
    // The café's only receipt, on register 2 at sales point 2; its cashier is still employee 101.
    b.Bong(10, {Linje(kBroed, "23.00", "3.00")}, {{kBankkort, Kr("23.00")}}, 2, 2);
    // The only receipt on Sunday 03.03, which goes to ZNR 43.
    b.Bong(48 + 9, {Linje(kMelk, "10.00", "2.00")}, {});

    // The register's own figures, set to agree with the receipts: four customers, VAT 33.50 =
    // 26.00 at 25 % + 7.50 at 15 %, and card 140.00 = 100.00 + 40.00. The correction,
    // drawer-opening and pay-in/out figures come only from here.
    b.Kasseoppgjoer(41, 1, 1, 0, 26,
                    {{"ANTALLKUNDER", 4},
                     {"RETURANTALL", 1},
                     {"RETURBELOEP", Kr("40.00")},
                     {"KANSELERINGANTALL", 1},
                     {"KANSELERINGBELOEP", Kr("500.00")},
                     {"TRENINGANTALL", 1},
                     {"TRENINGBELOEP", Kr("23.00")},
                     {"MVABELOEP", Kr("33.50")},
                     {"ANTALLNULLSALG", 2},
                     {"KORRSISTEANTALL", 3},
                     {"KORRSISTEBELOEP", Kr("45.00")},
                     {"KORRTIDLIGEREANTALL", 1},
                     {"KORRTIDLIGEREBELOEP", Kr("12.50")},
                     {"INNBETALT", Kr("500.00")},
                     {"UTBETALT", Kr("120.00")}},
                    {Middel(kKontant, 3, "40.50"), Middel(kBankkort, 2, "140.00")});
    // The café's settlement is taken at 20:00 on the same day.
    b.Kasseoppgjoer(42, 2, 2, 0, 20, {{"ANTALLKUNDER", 1}, {"MVABELOEP", Kr("3.00")}},
                    {Middel(kBankkort, 1, "23.00")});
    // Day 2 is Sunday 03.03, and the settlement is taken at 21:00 that day.
    b.Kasseoppgjoer(43, 1, 1, 2, 48 + 21, {{"ANTALLKUNDER", 1}, {"MVABELOEP", Kr("2.00")}},
                    {Middel(kKontant, 1, "10.00")});
    // Employee 101 served on both registers, so this settlement covers both: 5 customers = 4 + 1,
    // VAT 36.50 = 33.50 + 3.00, and card 163.00 = 140.00 + 23.00.
    b.Kassereroppgjoer(51, 101, 0,
                       {{"ANTALLKUNDER", 5},
                        {"RETURANTALL", 1},
                        {"RETURBELOEP", Kr("40.00")},
                        {"KANSELERINGANTALL", 1},
                        {"KANSELERINGBELOEP", Kr("500.00")},
                        {"TRENINGANTALL", 1},
                        {"TRENINGBELOEP", Kr("23.00")},
                        {"MVABELOEP", Kr("36.50")}},
                       {Middel(kKontant, 3, "40.50"), Middel(kBankkort, 3, "163.00")});
    b.Kassereroppgjoer(53, 101, 2, {{"ANTALLKUNDER", 1}, {"MVABELOEP", Kr("2.00")}},
                       {Middel(kKontant, 1, "10.00")});
}

// Every test starts with the filled store and a file already written for 01.03 to 03.03; a test
// that changes the store calls Skriv again.
class SaftFil : public ::testing::Test {
protected:
    void SetUp() override {
        FyllButikken(b);
        Skriv();
    }

    // The fixed clock gives every run the same file name, so the previous file is removed before
    // the next run; a failed load stops only this helper, and the test goes on with the old
    // document.
    void Skriv() {
        if (!fil.empty()) fs::remove(fil);
        resultat = b.Skriv(kDag, kDag + 2);
        fil = resultat.Fil;
        ASSERT_TRUE(dokument.load_file(fil.c_str()));
    }

    // The eventReport with that report ID; when there is none, the node is empty and Tekst on it
    // gives "".
    pugi::xml_node Rapport(const char* znr) {
        return dokument.select_node(("//eventReport[reportID='" + std::string(znr) + "']").c_str())
            .node();
    }

    TSaftButikk b;
    std::string fil;
    TSaftResultat resultat;
    pugi::xml_document dokument;
};

TEST_F(SaftFil, IsNamedAsTheStandardNamesItAndValidatesAgainstTheSchema) {
    // The name is made from the organisation number and the clock's 10.03.2024 08:00.
    EXPECT_EQ(fs::path(fil).filename(), "SAF-T Cash Register_915123457_20240310080000.xml");
    const auto validering = ValiderMotSkjema(fil);
    EXPECT_EQ(validering.ExitCode, 0) << validering.Feil;
    // Only the file: no working file stays beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(b.mappe.Path()), fs::directory_iterator()), 1);
    EXPECT_EQ(Tekst(dokument, "/auditfile/header/startDate"), "2024-03-01");
    // The end date is kDag + 2, the last day passed to Skriv.
    EXPECT_EQ(Tekst(dokument, "/auditfile/header/endDate"), "2024-03-03");
    EXPECT_EQ(Tekst(dokument, "/auditfile/company/companyIdent"), "915123457");
    EXPECT_EQ(Tekst(dokument, "/auditfile/company/taxRegIdent"), "915123457MVA");
    EXPECT_EQ(Tekst(dokument, "/auditfile/company/companyName"), "Testbutikken AS");
    EXPECT_TRUE(dokument.select_nodes("//cashtransaction").empty());
    // Settlements and receipts that agree leave nothing to say.
    EXPECT_EQ(resultat.Advarsler, std::vector<std::string>{});
}

// The file says what it is: the back office's summary of the register's settlement, not
// the till's electronic journal; the till system where the store names it.
TEST_F(SaftFil, SaysWhatItIs) {
    const std::string ikkeJournal = "ikke kassens elektroniske journal";
    EXPECT_NE(Tekst(dokument, "/auditfile/header/headerComment").find(ikkeJournal),
              std::string::npos);
    // eventText belongs to the event that holds the report, hence parent().
    EXPECT_EQ(Tekst(Rapport("41").parent(), "eventText"),
              "Z-rapport 41 for kasse 1, salgsdøgn 01.03.2024: bakkontorets sammendrag av "
              "kassens oppgjør (KASSEOPPGJOER) med tallene regnet fra butikkens kvitteringer; "
              "ikke kassens elektroniske journal. Kassesystem: ikke oppgitt i butikken.");

    // A KASSESYSTEM row with NR 0 names the till system; it shows only after the file is written
    // again.
    b.store.Exec("INSERT INTO SAFTKODE (KODETYPE, NR, TEKST) VALUES ('KASSESYSTEM', 0, "
                 "'Kasse 3000 v4.2')");
    Skriv();
    EXPECT_NE(Tekst(Rapport("42").parent(), "eventText").find("Kassesystem: Kasse 3000 v4.2."),
              std::string::npos);
    EXPECT_NE(Tekst(dokument, "/auditfile/header/headerComment").find("Kasse 3000 v4.2"),
              std::string::npos);
}

TEST_F(SaftFil, HasOneZReportPerSettlementNumberedAndTimedAsTheRegisters) {
    std::vector<std::string> rapporter;
    // Reports are collected location by location in file order, each with its register, number,
    // business date and time, and the event's own date and time.
    for (const auto& x : dokument.select_nodes("//location"))
        for (const auto& e : x.node().select_nodes("cashregister/event")) {
            const pugi::xml_node r = e.node().child("eventReport");
            rapporter.push_back(Tekst(x.node(), "name") + " " + Tekst(r, "registerID") + " " +
                                Tekst(r, "reportID") + " " + Tekst(r, "reportDate") + " " +
                                Tekst(r, "reportTime") + " " + Tekst(e.node(), "eventDate") + " " +
                                Tekst(e.node(), "eventTime"));
        }
    // The night's register is settled at 02:00 the next morning: the report is the
    // business day's, taken the next day.
    EXPECT_EQ(rapporter,
              (std::vector<std::string>{"Butikken 1 41 2024-03-01 02:00:00 2024-03-02 02:00:00",
                                        "Butikken 1 43 2024-03-03 21:00:00 2024-03-03 21:00:00",
                                        "Kafeen 2 42 2024-03-01 20:00:00 2024-03-01 20:00:00"}));
    // Every event is a Z report, and ZREP maps to the standard's 13009.
    for (const auto& e : dokument.select_nodes("//event"))
        EXPECT_EQ(Tekst(e.node(), "eventType"), "ZREP");
    EXPECT_EQ(Tekst(dokument, "//basic[basicID='ZREP']/predefinedBasicID"), "13009");
}

TEST_F(SaftFil, TheDayWithEveryKindOfReceipt) {
    const pugi::xml_node z = Rapport("41");
    ASSERT_TRUE(z);
    // Worked figures: 25 % is 130.00 gross (100 - 40 + 50 + 20) minus 26.00 VAT, which leaves
    // 104.00; 15 % is 57.50 - 7.50 = 50.00; 0 % is 3.00 - 10.00 = -7.00; the total is 130.00 +
    // 57.50 - 7.00 = 180.50. The grand total is 1000.00 of history plus the day's 180.50 with the
    // 40.00 return added back, which is 1220.50; returns are 100.00 + 40.00 = 140.00.
    const std::vector<std::pair<const char*, const char*>> forventet = {
        {"reportTotalCashSales/totalCashSaleAmnt", "180.50"},
        {"reportReceiptNum", "3"}, // sales receipts: not the return
        {"reportOpenCashBoxNum", "2"},
        {"reportReturnNum", "1"},
        {"reportReturnAmnt", "40.00"},
        {"reportVoidTransNum", "1"},
        {"reportVoidTransAmnt", "500.00"},
        {"reportTrainingNum", "1"},
        {"reportTrainingAmnt", "23.00"},
        {"reportCorrLines/reportCorrLine[1]/corrLineNum", "3"},
        {"reportCorrLines/reportCorrLine[1]/corrLineAmnt", "45.00"},
        {"reportCorrLines/reportCorrLine[2]/corrLineNum", "1"},
        {"reportCorrLines/reportCorrLine[2]/corrLineAmnt", "12.50"},
        {"reportPayIns/reportPayIn/payInAmnt", "500.00"},
        {"reportPayOuts/reportPayOut/payOutAmnt", "120.00"},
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
        {"reportEmpArtGroups/reportEmpArtGroup[empID='101' and artGroupID='1']/artGroupAmnt",
         "130.00"},
        {"reportPayments/reportPayment[paymentType='BET1']/paymentNum", "3"},
        {"reportPayments/reportPayment[paymentType='BET1']/paymentAmnt", "40.50"},
        {"reportPayments/reportPayment[paymentType='BET2']/paymentAmnt", "140.00"},
        {"reportPayments/reportPayment[paymentType='BET2']/accID", "1920"},
        {"reportEmpPayments/reportEmpPayment[empID='101' and paymentType='BET2']/paymentAmnt",
         "140.00"},
        {"reportGrandTotalSales", "1220.50"},
        {"reportGrandTotalReturn", "140.00"},
        {"reportGrandTotalSalesNet", "1080.50"},
    };
    // The XPath is streamed into each failure so the figure that differs is named.
    for (const auto& [xpath, verdi] : forventet)
        EXPECT_EQ(Tekst(z, xpath), verdi) << xpath;
    // Payment types take the standard's codes: cash 12001 and bankkort 12002.
    EXPECT_EQ(Tekst(dokument, "//basic[basicID='BET2']/predefinedBasicID"), "12002");
    EXPECT_EQ(Tekst(dokument, "//basic[basicID='BET1']/predefinedBasicID"), "12001");
    // 1920 has no row among the store's accounts, so the file describes it by its number.
    EXPECT_EQ(Tekst(dokument, "//ledgerAccount[accID='1920']/accDesc"), "Konto 1920");
}

TEST_F(SaftFil, GrandTotalsCarryOnPerRegister) {
    const pugi::xml_node sisteDag = Rapport("43");
    // The same register carries on: 1220.50 + 10.00 sold on 03.03 = 1230.50, with no new returns,
    // so the net is 1090.50.
    EXPECT_EQ(Tekst(sisteDag, "reportGrandTotalSales"), "1230.50");
    EXPECT_EQ(Tekst(sisteDag, "reportGrandTotalReturn"), "140.00");
    EXPECT_EQ(Tekst(sisteDag, "reportGrandTotalSalesNet"), "1090.50");
    const pugi::xml_node kafe = Rapport("42");
    // Register 2's totals start from its own receipts only: the café's 23.00.
    EXPECT_EQ(Tekst(kafe, "reportGrandTotalSales"), "23.00");
    EXPECT_EQ(Tekst(kafe, "reportReceiptNum"), "1");
}

// Where the store's settlements and its receipts part, the run names the settlement
// and the field; a register's day of receipts without a settlement gets no invented Z
// report, and its sales still count in the grand totals.
TEST_F(SaftFil, WarnsWhereSettlementsAndReceiptsDisagree) {
    // The settlement claims two returns where the receipts show one.
    b.store.Exec("UPDATE KASSEOPPGJOER SET RETURANTALL = 2 WHERE ZNR = 41");
    // Cashier settlement 51's card amount now differs from the receipts' 163.00.
    b.store.Exec("UPDATE BETMIDOPPGJOER SET BELOEP = 150 WHERE ZNR = 51 AND BETALINGSMIDDELNR = 2");
    // Register 2's day loses its settlement, so it gets no Z report.
    b.store.Exec("DELETE FROM KASSEOPPGJOER WHERE ZNR = 42");
    // A new receipt by employee 102 on register 1 raises Z 41's receipt figures to 5 customers,
    // 36.50 VAT and card 3 times for 163.00, and 102 has no cashier settlement.
    b.Bong(16, {Linje(kBroed, "23.00", "3.00")}, {{kBankkort, Kr("23.00")}}, 1, 1, 102);
    Skriv();
    EXPECT_EQ(
        resultat.Advarsler,
        (std::vector<std::string>{
            "Z-rapport ZNR 41 (Kasse 1 på utsalgssted 1, salgsdøgn 01.03.2024): ANTALLKUNDER er "
            "4 i kasseoppgjøret, kvitteringene gir 5",
            "Z-rapport ZNR 41 (Kasse 1 på utsalgssted 1, salgsdøgn 01.03.2024): RETURANTALL er 2 "
            "i kasseoppgjøret, kvitteringene gir 1",
            "Z-rapport ZNR 41 (Kasse 1 på utsalgssted 1, salgsdøgn 01.03.2024): MVABELOEP er "
            "33.50 i kasseoppgjøret, kvitteringene gir 36.50",
            "Z-rapport ZNR 41 (Kasse 1 på utsalgssted 1, salgsdøgn 01.03.2024): "
            "BETMIDKASSEOPPGJOER.ANTALL (betalingsmiddel 2) er 2 i kasseoppgjøret, kvitteringene "
            "gir 3",
            "Z-rapport ZNR 41 (Kasse 1 på utsalgssted 1, salgsdøgn 01.03.2024): "
            "BETMIDKASSEOPPGJOER.BELOEP (betalingsmiddel 2) er 140.00 i kasseoppgjøret, "
            "kvitteringene gir 163.00",
            "Kasse 2 på utsalgssted 2 har 1 kvitteringer salgsdøgnet 01.03.2024, men intet "
            "kasseoppgjør: ingen Z-rapport for dagen (salget er med i grandtotalene)",
            "Kassereroppgjør ZNR 51 (ansatt 101, salgsdøgn 01.03.2024): BETMIDOPPGJOER.BELOEP "
            "(betalingsmiddel 2) er 150.00 i kassereroppgjøret, kvitteringene gir 163.00",
            "Ansatt 102 har 1 kvitteringer salgsdøgnet 01.03.2024, men intet kassereroppgjør "
            "(KASSEREROPPGJOER)",
        }));
    // The file has the receipts' figures, and no report for the unsettled register-day.
    EXPECT_EQ(Tekst(Rapport("41"), "reportReturnNum"), "1");
    // The café's only day had its settlement deleted, so register 2 is not in the file at all, and
    // the file still validates.
    EXPECT_FALSE(dokument.select_node("//cashregister[registerID='2']"));
    EXPECT_EQ(ValiderMotSkjema(fil).ExitCode, 0);
}

// A register settled twice in a business day: each Z report has the receipts up to its
// own time, the later one the rest, and the grand totals run through both.
TEST_F(SaftFil, ADayWithTwoSettlementsSplitsItsReceiptsByTheirTimes) {
    // A receipt at 07:00 on 03.03 and a settlement at 08:00 on the same business day put that
    // receipt in ZNR 44, while 43 at 21:00 keeps the 10.00 sale at 09:00; the grand totals go
    // 1220.50 + 5.00 = 1225.50, then + 10.00 = 1235.50.
    b.Bong(48 + 7, {Linje(kMelk, "5.00", "1.00")}, {});
    b.Kasseoppgjoer(44, 1, 1, 2, 48 + 8, {}, {});
    Skriv();
    EXPECT_EQ(Tekst(Rapport("44"), "reportTotalCashSales/totalCashSaleAmnt"), "5.00");
    EXPECT_EQ(Tekst(Rapport("44"), "reportGrandTotalSales"), "1225.50");
    EXPECT_EQ(Tekst(Rapport("43"), "reportTotalCashSales/totalCashSaleAmnt"), "10.00");
    EXPECT_EQ(Tekst(Rapport("43"), "reportGrandTotalSales"), "1235.50");
}

// The store's receipts from a register begin after its first Z report (receipts purged,
// a store moved to this back office): the grand totals cannot go back to the register's
// start, and the run says so.
TEST_F(SaftFil, WarnsWhenTheGrandTotalsStartAfterTheRegistersFirstZReport) {
    // A settlement for 25.02 taken at 21:00, before the first receipt from register 1 on 28.02.
    b.Kasseoppgjoer(30, 1, 1, -5, -5 * 24 + 21, {}, {});
    Skriv();
    EXPECT_EQ(resultat.Advarsler,
              std::vector<std::string>{
                  "Kasse 1 på utsalgssted 1: kassens første Z-rapport i butikken er fra "
                  "25.02.2024, men butikkens kvitteringer fra kassen begynner 28.02.2024; "
                  "grandtotalene regnes fra butikkens første kvittering, ikke fra kassens start"});
}

// What the store's mapping decides (SAFTKODE): a goods group's kind, a card type's
// payment type, and the deposit articles whose 0 % sales are outside the VAT act.
TEST_F(SaftFil, CodesComeFromTheStoresMapping) {
    // With the fixture's mapping, milk's group 1 is 04003 and the deposit group 1101 is 04999.
    EXPECT_EQ(Tekst(dokument, "//basic[basicType='04' and basicID='1']/predefinedBasicID"),
              "04003");
    EXPECT_EQ(Tekst(dokument, "//basic[basicType='04' and basicID='1101']/predefinedBasicID"),
              "04999");
    // Group 1 is mapped to 04006, and both deposit articles to VAT code 6; the 0 % deposit sales
    // of -7.00 then move from code 5 to code 6, and code 5 stays with 0.00.
    b.store.Exec("INSERT INTO SAFTKODE (KODETYPE, NR, STANDARDKODE, TEKST) VALUES ('VAREGRUPPE', "
                 "1, '04006', 'Mat'), ('VARE', 3, '6', 'Pant'), ('VARE', 4, '6', 'Pant')");
    // A card type on the payment makes the payment type BET2-<type>; type 4, American Express,
    // gets 12003.
    b.Bong(17, {Linje(kMelk, "30.00", "6.00")},
           {{.BetalingsmiddelNr = kBankkort, .Beloep = Kr("30.00"), .TypeNr = 4}});
    b.Bong(18, {Linje(kMelk, "15.00", "3.00")},
           {{.BetalingsmiddelNr = kBankkort, .Beloep = Kr("15.00"), .TypeNr = 1}});
    Skriv();
    EXPECT_EQ(ValiderMotSkjema(fil).ExitCode, 0);
    EXPECT_EQ(Tekst(dokument, "//basic[basicType='04' and basicID='1']/predefinedBasicID"),
              "04006");
    EXPECT_EQ(Tekst(dokument, "//basic[basicID='BET2-4']/predefinedBasicID"), "12003");
    EXPECT_EQ(Tekst(dokument, "//basic[basicID='BET2-4']/basicDesc"), "Bankkort American Express");
    EXPECT_EQ(Tekst(dokument, "//basic[basicID='BET2-1']/predefinedBasicID"), "12002");
    const pugi::xml_node z = Rapport("41");
    EXPECT_EQ(Tekst(z, "reportPayments/reportPayment[paymentType='BET2-4']/paymentAmnt"), "30.00");
    EXPECT_EQ(Tekst(z, "reportCashSalesVat/reportCashSaleVat[vatCode='6']/cashSaleAmnt"), "-7.00");
    EXPECT_EQ(Tekst(z, "reportCashSalesVat/reportCashSaleVat[vatCode='5']/cashSaleAmnt"), "0.00");
    EXPECT_EQ(Tekst(dokument, "//vatCodeDetail[vatCode='6']/standardVatCode"), "6");
}

// The working files killed runs left go with the next run; nothing else in the folder.
TEST_F(SaftFil, TheNextRunRemovesWhatKilledRunsLeft) {
    const fs::path mappe = b.mappe.Path();
    // Leftovers of earlier runs: a dot, the standard's name with nine digits and a time stamp, and
    // ".skrives"; they are removed whatever the organisation number.
    const std::vector<std::string> etterlatte = {
        ".SAF-T Cash Register_915123457_20240301120000.xml.skrives",
        ".SAF-T Cash Register_987654321_20240302120000.xml.skrives"};
    // Names that do not match that pattern stay, even with the same ending.
    const std::vector<std::string> andre = {".annen.xml.skrives", "notat.txt",
                                            ".SAF-T Cash Register_x.xml.skrives"};
    for (const auto& navn : etterlatte)
        std::ofstream(mappe / navn) << "<auditfile>";
    for (const auto& navn : andre)
        std::ofstream(mappe / navn) << "x";
    Skriv();
    for (const auto& navn : etterlatte)
        EXPECT_FALSE(fs::exists(mappe / navn)) << navn;
    for (const auto& navn : andre)
        EXPECT_TRUE(fs::exists(mappe / navn)) << navn;
    EXPECT_TRUE(fs::exists(fil));
}

// A receipt on the 1st with a period of only the 2nd: no events, but locations, articles and
// employees are still written.
TEST(SaftFilUtenSalg, APeriodWithoutReceiptsGivesAValidFileWithoutReports) {
    TSaftButikk b;
    b.Bong(10, {Linje(kMelk, "100.00", "20.00")}, {});
    const std::string fil = b.Skriv(kDag + 1, kDag + 1).Fil;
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
    // The same store is written twice, once with bank account 1920 and once with none (0).
    for (const auto& [bankkonto, forventet] :
         std::vector<std::pair<int, std::string>>{{1920, "1920"}, {0, "1910"}}) {
        TSaftButikk b;
        b.store.SetSystemoppsett({.ForetaksNr = kOrgnr, .BankKontoNr = bankkonto});
        b.Bong(10, {Linje(kMelk, "100.00", "20.00")}, {{kBankkort, Kr("100.00")}});
        // A settlement of the day is needed for a report with payments to exist.
        b.Kasseoppgjoer(1, 1, 1, 0, 20, {}, {});
        pugi::xml_document dokument;
        ASSERT_TRUE(dokument.load_file(b.Skriv(kDag, kDag).Fil.c_str()));
        EXPECT_EQ(Tekst(dokument, "//reportPayment[paymentType='BET2']/accID"), forventet)
            << "BANKKONTONR " << bankkonto;
        EXPECT_EQ(dokument.select_nodes("//ledgerAccount[accID='0']").size(), 0u);
    }
}

// What the store has that a file cannot be written with stops the run with its reason,
// before any file is there, under any name.
TEST(SaftFilFeiler, WhatStopsTheFileIsNamedAndLeavesNothing) {
    // Each case changes a fresh store and names the exact message the run must stop with.
    const struct {
        const char* navn;
        std::function<void(TSaftButikk&)> endring;
        std::string feil;
    } tilfeller[] = {
        {"no organisation number",
         [](TSaftButikk& b) { b.store.SetSystemoppsett({.ForetaksNr = ""}); },
         "Organisasjonsnummeret '' (SYSTEMOPPSETT.FORETAKSNR) mangler; SAF-T-filen skrives ikke"},
        {"blanks and letters",
         [](TSaftButikk& b) { b.store.SetSystemoppsett({.ForetaksNr = "12 34/ab"}); },
         "Organisasjonsnummeret '12 34/ab' (SYSTEMOPPSETT.FORETAKSNR) er ikke ni siffer; "
         "SAF-T-filen skrives ikke"},
        {"a wrong check digit",
         [](TSaftButikk& b) { b.store.SetSystemoppsett({.ForetaksNr = "915 123 456"}); },
         "Organisasjonsnummeret '915 123 456' (SYSTEMOPPSETT.FORETAKSNR) har feil "
         "kontrollsiffer; SAF-T-filen skrives ikke"},
        {"a payment means not set up",
         [](TSaftButikk& b) {
             // Payment means 99 was never added with AddBetalingsmiddel.
             b.Bong(10, {Linje(kMelk, "10.00", "2.00")}, {{99, Kr("10.00")}});
         },
         "Betalingsmiddel 99 er brukt på kvitteringer i perioden, men finnes ikke i "
         "BETALINGSMIDDEL; SAF-T-filen skrives ikke"},
        {"a code the standard's list does not have",
         [](TSaftButikk& b) {
             // 04099 is not among the standard's goods group codes; the message names the row as
             // VAREGRUPPE 0.
             b.store.Exec("UPDATE SAFTKODE SET STANDARDKODE = '04099' WHERE KODETYPE = "
                          "'VAREGRUPPE'");
         },
         "SAFTKODE VAREGRUPPE 0: '04099' er ingen varegruppekode i liste 04; SAF-T-filen "
         "skrives ikke"},
        {"a rate without a standard VAT code",
         [](TSaftButikk& b) {
             // A line without an article, at a rate that no standard VAT code has.
             b.Bong(10, {{.Omsetning = Kr("11.10"), .MvaProsent = 11.11, .MvaBeloep = Kr("1.11")}},
                    {});
         },
         "Mva-satsen 11.11 % har ingen standard mva-kode; SAF-T-filen skrives ikke"},
    };
    // A new store and folder for each case, so no change or file carries over to the next.
    for (const auto& t : tilfeller) {
        SCOPED_TRACE(t.navn);
        TSaftButikk b;
        t.endring(b);
        try {
            b.Skriv(kDag, kDag);
            ADD_FAILURE() << "a file was written";
        } catch (const Exception& e) {
            EXPECT_EQ(e.what(), t.feil);
        }
        // Neither the file nor a working file may be left after a stop.
        EXPECT_TRUE(fs::is_empty(b.mappe.Path()));
    }
}

// Accepted as the file writes it: blanks between the digit groups left out.
TEST(SaftOrganisasjonsnummer, NineDigitsWithAValidCheckDigit) {
    // Blanks between the digit groups are removed, and the check digit is checked on the nine
    // digits.
    EXPECT_EQ(Organisasjonsnummer("915 123 457"), "915123457");
    EXPECT_EQ(Organisasjonsnummer("999999999"), "999999999"); // the official example's
}

// The clock stands at 10.03.2024 08:00: the 9th is over, the 10th is not.
TEST(SaftFilFeiler, APeriodWhoseLastBusinessDayIsNotOverGetsNoFile) {
    // With the clock at 10.03.2024 08:00, a period ending on the 10th or later is refused.
    TSaftButikk c;
    EXPECT_THROW(c.Skriv(kDag, EncodeDate(2024, 3, 10)), Exception);
    EXPECT_THROW(c.Skriv(kDag, EncodeDate(2024, 3, 31)), Exception);
    // The emptiness check comes before the run that succeeds, which writes a file.
    EXPECT_TRUE(fs::is_empty(c.mappe.Path()));
    EXPECT_NO_THROW(c.Skriv(kDag, EncodeDate(2024, 3, 9)));
}

// An older store gets the mapping table from the job's database upgrade, with the
// delivered defaults, once: the store's own rows stay as they are on the next run.
TEST(SaftKodetabell, TheUpgradeMakesItWithItsDefaultsOnce) {
    TSaftButikk b;
    TLogg logg;
    logg.SetLayer(CreateDataAccessLayer("Sirko"));
    // The upgrade needs the default parameters in place.
    b.parametere.InstallDefaultParams();
    // Dropping the table makes the store look like one from before the mapping.
    b.store.Exec("DROP TABLE SAFTKODE");
    TMiljoe miljoe = b.Miljoe();
    // The upgrade uses a log and the database functions, which Miljoe() leaves unset.
    miljoe.Logg = &logg;
    miljoe.DBFunksjoner = DBFunksjonerClass;
    TDatabaseoppgradering(miljoe).OppgraderOppsett();
    // Reads the mapping rows in a fixed order as "type nr code text", so the lists compare stably.
    const auto rader = [&] {
        std::vector<std::string> ut;
        auto ds = b.store.Query("SELECT KODETYPE, NR, STANDARDKODE, TEKST FROM SAFTKODE ORDER BY "
                                "KODETYPE, NR");
        for (ds->First(); !ds->Eof(); ds->Next())
            ut.push_back(ds->Fields(0).AsString() + " " + ds->Fields(1).AsString() + " " +
                         ds->Fields(2).AsString() + " " + ds->Fields(3).AsString());
        return ut;
    };
    EXPECT_EQ(rader(), (std::vector<std::string>{"BANKKORT 0 12002 Bankkort",
                                                 "VAREGRUPPE 0 04003 Varesalg"}));
    // The store's own change must survive a second upgrade, which adds no rows and resets nothing.
    b.store.Exec("UPDATE SAFTKODE SET STANDARDKODE = '04014' WHERE KODETYPE = 'VAREGRUPPE'");
    TDatabaseoppgradering(miljoe).OppgraderOppsett();
    EXPECT_EQ(rader(), (std::vector<std::string>{"BANKKORT 0 12002 Bankkort",
                                                 "VAREGRUPPE 0 04014 Varesalg"}));
}

TEST(SaftInnstillinger, APeriodAndAnAbsoluteFolderOrOneLineWhy) {
    // Keys are accepted in any case ("til") and separated by commas.
    const TSaftInnstillinger o = LesSaftInnstillinger("FRA=01.03.2024,til=31.03.2024,MAPPE=/srv/x");
    EXPECT_EQ(o.Fra, EncodeDate(2024, 3, 1));
    EXPECT_EQ(o.Til, EncodeDate(2024, 3, 31));
    EXPECT_EQ(o.Mappe, "/srv/x");
    // MAPPE may be left out and then reads as "".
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
    // Each bad setting must throw ESaftInnstilling with the exact one-line message; any other
    // exception is not caught here and fails the test.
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
