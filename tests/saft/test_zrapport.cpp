// The figures of a Z report from one register's receipts, without a database: what
// counts as sales, returns, voids, training and discounts, how VAT and payments are
// summed, in total and per cashier, how the grand totals carry on from the report
// before, the official example file's own day, and where a settlement's own figures
// and its receipts disagree.
#include "saft/ZRapport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace sirko::saft {
namespace {

Currency Kr(const char* tekst) {
    return Currency::Parse(tekst);
}

TZLinje Linje(const char* gruppe, double stk, const char* beloep, const char* mva, double sats) {
    return {.Varegruppe = gruppe,
            .Stk = stk,
            .Omsetning = Kr(beloep),
            .Mva = Kr(mva),
            .MvaProsent = sats};
}

TZBong Bong(std::vector<TZLinje> linjer, std::vector<TZBetaling> betalinger, int ansatt = 1) {
    static int id = 0;
    return {.BongId = ++id,
            .Tid = 45000.5,
            .Ansatt = ansatt,
            .Linjer = linjer,
            .Betalinger = betalinger};
}

constexpr int kKontant = 1, kKort = 2;
TZBetaling Betalt(int middel, const char* beloep, int korttype = 0) {
    return {.Betalingsmiddel = middel, .Korttype = korttype, .Beloep = Kr(beloep)};
}

// Every case below builds its receipts with Bong, so each one gets a fresh BongId from the shared
// counter, even when the same receipt, such as kansellert, is reused in two cases.
TEST(ZRapport, SumsEachKindOfReceiptAsTheStoreDoes) {
    struct Tilfelle {
        const char* navn;
        std::vector<TZBong> bonger;
        std::function<void(const TZRapport&)> sjekk;
    };
    TZBong kansellert = Bong({Linje("1", 1, "500.00", "100.00", 25)}, {});
    kansellert.Kansellert = true;
    TZBong trening = Bong({Linje("1", 1, "70.00", "14.00", 25)}, {Betalt(kKontant, "70.00")});
    trening.Trening = true;
    TZBong rabatt = Bong({Linje("1", 1, "90.00", "18.00", 25)}, {Betalt(kKort, "90.00")});
    rabatt.Linjer[0].Rabatt = Kr("10.00");
    rabatt.Rabatt = Kr("5.00");
    // One receipt mixing zero-rate lines: deposit taken (1101, 6.00) and deposit paid back (1201,
    // -10.00), both marked outside the VAT act just below, plus a 25 % line and a zero-rated
    // newspaper line (1001). Its total is 6 + 40 - 10 + 45 = 81.00, which the cash payment
    // matches.
    TZBong pant = Bong({Linje("1101", 2, "6.00", "0.00", 0), Linje("1", 2, "40.00", "8.00", 25),
                        Linje("1201", 1, "-10.00", "0.00", 0), Linje("1001", 1, "45.00", "0", 0)},
                       {Betalt(kKontant, "81.00")});
    pant.Linjer[0].UtenforMvaloven = pant.Linjer[2].UtenforMvaloven = true;

    const Tilfelle tilfeller[] = {
        {"several VAT rates and payment means, cards by type",
         {Bong({Linje("1", 2, "100.00", "20.00", 25), Linje("2", 1, "57.50", "7.50", 15),
                Linje("3", 1, "20.00", "0.00", 0)},
               {Betalt(kKontant, "77.50"), Betalt(kKort, "100.00", 4)}),
          Bong({Linje("2", 1.5, "23.00", "3.00", 15)}, {Betalt(kKort, "23.00", 1)})},
         [](const TZRapport& z) {
             // Line amounts include VAT and only line amounts are summed: 100.00 + 57.50 + 20.00 +
             // 23.00 = 200.50.
             EXPECT_EQ(z.TotalSalg, Kr("200.50"));
             EXPECT_EQ(z.Salgskvitteringer, 2);
             // Net is the line amount less its VAT, so the 25 % line gives 100.00 - 20.00 = 80.00.
             EXPECT_EQ(z.MvaSatser.at({25}).Netto, Kr("80.00"));
             EXPECT_EQ(z.MvaSatser.at({25}).Mva, Kr("20.00"));
             // Both 15 % lines add up: (57.50 - 7.50) + (23.00 - 3.00) = 70.00 net, and 7.50 +
             // 3.00 = 10.50 VAT.
             EXPECT_EQ(z.MvaSatser.at({15}).Netto, Kr("70.00"));
             EXPECT_EQ(z.MvaSatser.at({15}).Mva, Kr("10.50"));
             EXPECT_EQ(z.MvaSatser.at({0}).Netto, Kr("20.00"));
             // Group "2" sums fractional quantities and amounts across receipts: 1 + 1.5 = 2.5
             // pieces and 57.50 + 23.00 = 80.50.
             EXPECT_EQ(z.Varegrupper.at("2"), (TAntallBeloep{2.5, Kr("80.50")}));
             // Payments are keyed by payment means and card type, so the two card payments stay
             // apart here.
             EXPECT_EQ(z.Betalinger.at({kKort, 4}), (TAntallBeloep{1, Kr("100.00")}));
             EXPECT_EQ(z.Betalinger.at({kKort, 1}), (TAntallBeloep{1, Kr("23.00")}));
             // As the settlement keeps it: per means, whatever the card.
             EXPECT_EQ(z.Stall.Betalingsmidler.at(kKort), (TAntallBeloep{2, Kr("123.00")}));
             // The settlement's VAT is the sum over all rates: 20.00 + 7.50 + 3.00 + 0.00 = 30.50.
             EXPECT_EQ(z.Stall.Mva, Kr("30.50"));
             EXPECT_EQ(z.Grandtotal.Salg, Kr("200.50"));
         }},
        {"a return receipt is a return, not a sales receipt, and lowers the total",
         {Bong({Linje("1", 1, "100.00", "20.00", 25)}, {Betalt(kKontant, "100.00")}),
          Bong({Linje("1", -1, "-40.00", "-8.00", 25)}, {Betalt(kKontant, "-40.00")})},
         [](const TZRapport& z) {
             // The return's negative amount is subtracted: 100.00 - 40.00 = 60.00.
             EXPECT_EQ(z.TotalSalg, Kr("60.00"));
             EXPECT_EQ(z.Salgskvitteringer, 1);
             // Customers count every receipt, sale or return, while the count of sales receipts
             // above leaves the return out.
             EXPECT_EQ(z.Stall.Kunder, 2);
             // The settlement keeps returns as a positive amount, 40.00, not -40.00.
             EXPECT_EQ(z.Stall.Returer, (TAntallBeloep{1, Kr("40.00")}));
             // The return's negative line lowers the rate's net: (100 - 20) + (-40 + 8) = 48.00.
             EXPECT_EQ(z.MvaSatser.at({25}).Netto, Kr("48.00"));
             // Grand totals keep sales and returns apart, and Netto() is their difference, 100.00
             // - 40.00.
             EXPECT_EQ(z.Grandtotal.Salg, Kr("100.00"));
             EXPECT_EQ(z.Grandtotal.Retur, Kr("40.00"));
             EXPECT_EQ(z.Grandtotal.Netto(), Kr("60.00"));
         }},
        {"deposit both ways is outside the VAT act, newspapers zero-rated",
         {pant},
         [](const TZRapport& z) {
             EXPECT_EQ(z.TotalSalg, Kr("81.00"));
             // The key {0, true} is zero rate outside the VAT act, and it holds both deposit
             // lines: 6.00 - 10.00 = -4.00.
             EXPECT_EQ(z.MvaSatser.at({0, true}).Netto, Kr("-4.00"));
             // The newspaper line's VAT is given as "0" rather than "0.00" and still lands under
             // zero rate within the VAT act.
             EXPECT_EQ(z.MvaSatser.at({0, false}).Netto, Kr("45.00"));
             EXPECT_EQ(z.Varegrupper.at("1201").Beloep, Kr("-10.00"));
             EXPECT_EQ(z.Stall.Returer.Antall, 0); // the receipt as a whole is a sale
         }},
        {"cancelled and training receipts count only as themselves",
         {kansellert, trening,
          Bong({Linje("1", 1, "10.00", "2.00", 25)}, {Betalt(kKort, "10.00")})},
         [](const TZRapport& z) {
             // Neither the cancelled receipt nor the training receipt counts as a sale, nor do
             // their lines reach the totals, VAT or grand total.
             EXPECT_EQ(z.Salgskvitteringer, 1);
             EXPECT_EQ(z.TotalSalg, Kr("10.00"));
             // A cancelled receipt is counted with the amount of its lines, 500.00, even though
             // nothing was paid.
             EXPECT_EQ(z.Stall.Kanselleringer, (TAntallBeloep{1, Kr("500.00")}));
             EXPECT_EQ(z.Stall.Treninger, (TAntallBeloep{1, Kr("70.00")}));
             EXPECT_EQ(z.Stall.Kunder, 1);
             // The training receipt's cash payment leaves no payment entry behind, so the only
             // payment key is the card.
             EXPECT_EQ(z.Betalinger.count({kKontant}), 0u);
             EXPECT_EQ(z.MvaSatser.at({25}).Mva, Kr("2.00"));
             EXPECT_EQ(z.Grandtotal.Salg, Kr("10.00"));
         }},
        {"discounts on lines and on the receipt",
         {rabatt},
         [](const TZRapport& z) {
             // The line discount and the receipt discount count as two discounts totalling 10.00 +
             // 5.00 = 15.00.
             EXPECT_EQ(z.Stall.Rabatter, (TAntallBeloep{2, Kr("15.00")}));
             // Discounts are only recorded; the total stays the line amount of 90.00 and does not
             // lose the 5.00 receipt discount.
             EXPECT_EQ(z.TotalSalg, Kr("90.00"));
         }},
        {"a register's day of cancelled receipts only has no sales",
         {kansellert},
         [](const TZRapport& z) {
             EXPECT_EQ(z.Salgskvitteringer, 0);
             EXPECT_TRUE(z.Varegrupper.empty());
             EXPECT_TRUE(z.Betalinger.empty());
             // With no sales the total is the default Currency, not a missing value.
             EXPECT_EQ(z.TotalSalg, Currency());
         }},
    };
    for (const Tilfelle& t : tilfeller) {
        SCOPED_TRACE(t.navn);
        // Each case starts from an empty grand total, so its grand totals come from its own
        // receipts alone.
        t.sjekk(BeregnZRapport(t.bonger, {}));
    }
}

// The official example file's day (ExampleFile_SAF-T_Cash_Register_999999999_...): three
// sales receipts and a return by two cashiers, and its Z report's figures. Its counts
// of article groups and payments follow no rule the store's settlements share (a return
// there takes one off a payment type's count); the file counts quantities and payments
// as the settlements do, so those two counts are not held against the example.
TEST(ZRapport, TheOfficialExampleDay) {
    constexpr int kKasserer1000 = 1000, kKasserer1001 = 1001, kCash = 1, kDebcard = 2;
    const TZRapport z = BeregnZRapport(
        {Bong({Linje("100", 2, "32.80", "4.28", 15), Linje("100", 1, "25.80", "3.37", 15),
               Linje("100", 1, "27.80", "3.63", 15)},
              {Betalt(kDebcard, "86.40")}, kKasserer1001),
         // Paid 295.00 in cash for 295.40: the example rounds the cash payment.
         Bong({Linje("200", 1, "116.00", "23.20", 25), Linje("300", 6, "179.40", "35.88", 25)},
              {Betalt(kCash, "295.00")}, kKasserer1001),
         Bong({Linje("200", 1, "116.00", "23.20", 25), Linje("100", 2, "32.80", "4.28", 15)},
              {Betalt(kDebcard, "148.80")}, kKasserer1000),
         Bong({Linje("100", -1, "-16.40", "-2.14", 15)}, {Betalt(kDebcard, "-16.40")},
              kKasserer1000)},
        {});
    // The total comes from the lines, not from payments: 86.40 + 295.40 + 148.80 - 16.40 = 514.20,
    // whereas the payments add up to 513.80.
    EXPECT_EQ(z.TotalSalg, Kr("514.20"));
    EXPECT_EQ(z.Salgskvitteringer, 3); // reportReceiptNum: sales receipts only
    EXPECT_EQ(z.Stall.Returer, (TAntallBeloep{1, Kr("16.40")}));
    // Group 100 over both cashiers: 32.80 + 25.80 + 27.80 + 32.80 - 16.40 = 102.80.
    EXPECT_EQ(z.Varegrupper.at("100").Beloep, Kr("102.80"));
    EXPECT_EQ(z.Varegrupper.at("200").Beloep, Kr("232.00"));
    EXPECT_EQ(z.Varegrupper.at("300").Beloep, Kr("179.40"));
    EXPECT_EQ(z.Betalinger.at({kCash}).Beloep, Kr("295.00"));
    // Debit card payments net of the refund: 86.40 + 148.80 - 16.40 = 218.80.
    EXPECT_EQ(z.Betalinger.at({kDebcard}).Beloep, Kr("218.80"));
    // Net per 15 % line: 28.52 + 22.43 + 24.17 + 28.52 - 14.26 = 89.38, and the VAT is 4.28 + 3.37
    // + 3.63 + 4.28 - 2.14 = 13.42.
    EXPECT_EQ(z.MvaSatser.at({15}).Netto, Kr("89.38"));
    EXPECT_EQ(z.MvaSatser.at({15}).Mva, Kr("13.42"));
    // Net at 25 %: 92.80 twice plus 143.52 gives 329.12, and the VAT is 23.20 + 23.20 + 35.88 =
    // 82.28.
    EXPECT_EQ(z.MvaSatser.at({25}).Netto, Kr("329.12"));
    EXPECT_EQ(z.MvaSatser.at({25}).Mva, Kr("82.28"));
    // Per cashier, cashier 1000's return offsets their own sale in group 100: 32.80 - 16.40 =
    // 16.40.
    EXPECT_EQ(z.Ansatte.at(kKasserer1000).Varegrupper.at("100").Beloep, Kr("16.40"));
    EXPECT_EQ(z.Ansatte.at(kKasserer1000).Varegrupper.at("200").Beloep, Kr("116.00"));
    EXPECT_EQ(z.Ansatte.at(kKasserer1001).Varegrupper.at("100").Beloep, Kr("86.40"));
    EXPECT_EQ(z.Ansatte.at(kKasserer1001).Varegrupper.at("300").Beloep, Kr("179.40"));
    // Cashier 1000's card payments: 148.80 - 16.40 = 132.40.
    EXPECT_EQ(z.Ansatte.at(kKasserer1000).Betalinger.at({kDebcard}).Beloep, Kr("132.40"));
    EXPECT_EQ(z.Ansatte.at(kKasserer1001).Betalinger.at({kCash}).Beloep, Kr("295.00"));
    EXPECT_EQ(z.Ansatte.at(kKasserer1001).Betalinger.at({kDebcard}).Beloep, Kr("86.40"));
    // Sales in the grand total are the three sales receipts before the return, 530.60; the return
    // is carried separately.
    EXPECT_EQ(z.Grandtotal.Salg, Kr("530.60"));
    EXPECT_EQ(z.Grandtotal.Retur, Kr("16.40"));
    EXPECT_EQ(z.Grandtotal.Netto(), Kr("514.20"));
}

TEST(ZRapport, GrandTotalsCarryOnFromTheReportBefore) {
    const TGrandTotal foer{.Salg = Kr("1000.00"), .Retur = Kr("50.00")};
    const TZRapport mandag =
        BeregnZRapport({Bong({Linje("1", 1, "200.00", "40.00", 25)}, {Betalt(kKort, "200.00")}),
                        Bong({Linje("1", -1, "-25.00", "-5.00", 25)}, {Betalt(kKort, "-25.00")})},
                       foer);
    // Each side of the grand total adds the day's figures to the one passed in: 1000 + 200 and 50
    // + 25.
    EXPECT_EQ(mandag.Grandtotal.Salg, Kr("1200.00"));
    EXPECT_EQ(mandag.Grandtotal.Retur, Kr("75.00"));
    // Tuesday starts from Monday's grand total, so 1200 + 10 = 1210 in sales and 1210 - 75 = 1135
    // net.
    const TZRapport tirsdag = BeregnZRapport(
        {Bong({Linje("1", 1, "10.00", "2.00", 25)}, {Betalt(kKort, "10.00")})}, mandag.Grandtotal);
    EXPECT_EQ(tirsdag.Grandtotal.Salg, Kr("1210.00"));
    EXPECT_EQ(tirsdag.Grandtotal.Netto(), Kr("1135.00"));
}

TEST(ZRapport, NamesEveryFieldWhereASettlementAndItsReceiptsDisagree) {
    const TZRapport z = BeregnZRapport(
        {Bong({Linje("1", 1, "100.00", "20.00", 25)}, {Betalt(kKontant, "100.00")}),
         Bong({Linje("1", -1, "-40.00", "-8.00", 25)}, {Betalt(kKort, "-40.00", 2)})},
        {});
    TOppgjoerstall oppgjoeret = z.Stall;
    // A settlement identical to the receipts' own figures yields no deviations.
    EXPECT_TRUE(Avvik(oppgjoeret, z.Stall, "BETMIDKASSEOPPGJOER").empty());

    oppgjoeret.Returer.Antall = 2;
    oppgjoeret.Betalingsmidler[kKontant].Beloep = Kr("99.00");
    // Removing the card means makes it compare as zero count and zero amount against the receipts.
    oppgjoeret.Betalingsmidler.erase(kKort);
    // The third argument becomes the prefix of the payment-means field names in the deviations.
    const auto avvik = Avvik(oppgjoeret, z.Stall, "BETMIDKASSEOPPGJOER");
    std::vector<std::string> tekst;
    for (const TAvvik& a : avvik)
        tekst.push_back(a.Felt + ": " + a.IOppgjoeret + " / " + a.IKvitteringene);
    // Deviations come in this order: the return count first, then each payment means in key order,
    // with its count before its amount; only the fields that differ are listed.
    EXPECT_EQ(tekst, (std::vector<std::string>{
                         "RETURANTALL: 2 / 1",
                         "BETMIDKASSEOPPGJOER.BELOEP (betalingsmiddel 1): 99.00 / 100.00",
                         "BETMIDKASSEOPPGJOER.ANTALL (betalingsmiddel 2): 0 / 1",
                         "BETMIDKASSEOPPGJOER.BELOEP (betalingsmiddel 2): 0.00 / -40.00",
                     }));
}

} // namespace
} // namespace sirko::saft
