// The figures of a Z report from one register's receipts of a day, without a database:
// what counts as sales, returns, voids, training and discounts, how VAT and payments
// are summed, and how the grand totals carry on from the report before.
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

TZBong Bong(std::vector<TZLinje> linjer, std::vector<TZBetaling> betalinger) {
    static int id = 0;
    return {.BongId = ++id, .Tid = 45000.5, .Linjer = linjer, .Betalinger = betalinger};
}

constexpr int kKontant = 1, kKort = 2;

TEST(ZRapport, SumsEachKindOfReceiptAsTheStoreDoes) {
    struct Tilfelle {
        const char* navn;
        std::vector<TZBong> bonger;
        std::function<void(const TZRapport&)> sjekk;
    };
    TZBong kansellert = Bong({Linje("1", 1, "500.00", "100.00", 25)}, {});
    kansellert.Kansellert = true;
    TZBong trening = Bong({Linje("1", 1, "70.00", "14.00", 25)}, {{kKontant, Kr("70.00")}});
    trening.Trening = true;
    TZBong rabatt = Bong({Linje("1", 1, "90.00", "18.00", 25)}, {{kKort, Kr("90.00")}});
    rabatt.Linjer[0].Rabatt = Kr("10.00");
    rabatt.Rabatt = Kr("5.00");

    const Tilfelle tilfeller[] = {
        {"several VAT rates and payment means",
         {Bong({Linje("1", 2, "100.00", "20.00", 25), Linje("2", 1, "57.50", "7.50", 15),
                Linje("3", 1, "20.00", "0.00", 0)},
               {{kKontant, Kr("77.50")}, {kKort, Kr("100.00")}}),
          Bong({Linje("2", 1.5, "23.00", "3.00", 15)}, {{kKort, Kr("23.00")}})},
         [](const TZRapport& z) {
             EXPECT_EQ(z.TotalSalg, Kr("200.50"));
             EXPECT_EQ(z.Bonger, 2);
             EXPECT_EQ(z.MvaSatser.at(25).Netto, Kr("80.00"));
             EXPECT_EQ(z.MvaSatser.at(25).Mva, Kr("20.00"));
             EXPECT_EQ(z.MvaSatser.at(15).Netto, Kr("70.00"));
             EXPECT_EQ(z.MvaSatser.at(15).Mva, Kr("10.50"));
             EXPECT_EQ(z.MvaSatser.at(0).Netto, Kr("20.00"));
             EXPECT_EQ(z.Varegrupper.at("2").Antall, 2.5);
             EXPECT_EQ(z.Varegrupper.at("2").Beloep, Kr("80.50"));
             EXPECT_EQ(z.Betalinger.at(kKort).Antall, 2);
             EXPECT_EQ(z.Betalinger.at(kKort).Beloep, Kr("123.00"));
             EXPECT_EQ(z.Skuffaapninger, 1); // only the receipt paid partly in cash
             EXPECT_EQ(z.Grandtotal.Salg, Kr("200.50"));
         }},
        {"a return receipt is a return, not a sale, and lowers the total",
         {Bong({Linje("1", 1, "100.00", "20.00", 25)}, {{kKontant, Kr("100.00")}}),
          Bong({Linje("1", -1, "-40.00", "-8.00", 25)}, {{kKontant, Kr("-40.00")}})},
         [](const TZRapport& z) {
             EXPECT_EQ(z.TotalSalg, Kr("60.00"));
             EXPECT_EQ(z.Returer.Antall, 1);
             EXPECT_EQ(z.Returer.Beloep, Kr("40.00"));
             EXPECT_EQ(z.MvaSatser.at(25).Netto, Kr("48.00"));
             EXPECT_EQ(z.Grandtotal.Salg, Kr("100.00"));
             EXPECT_EQ(z.Grandtotal.Retur, Kr("40.00"));
             EXPECT_EQ(z.Grandtotal.Netto(), Kr("60.00"));
         }},
        {"deposit sold and returned bottles are lines of the receipt like any other",
         {Bong({Linje("1101", 2, "6.00", "0.00", 0), Linje("1", 2, "40.00", "8.00", 25),
                Linje("1201", 1, "-10.00", "0.00", 0)},
               {{kKontant, Kr("36.00")}})},
         [](const TZRapport& z) {
             EXPECT_EQ(z.TotalSalg, Kr("36.00"));
             EXPECT_EQ(z.MvaSatser.at(0).Netto, Kr("-4.00"));
             EXPECT_EQ(z.Varegrupper.at("1201").Beloep, Kr("-10.00"));
             EXPECT_EQ(z.Returer.Antall, 0); // the receipt as a whole is a sale
         }},
        {"cancelled and training receipts count only as themselves",
         {kansellert, trening, Bong({Linje("1", 1, "10.00", "2.00", 25)}, {{kKort, Kr("10.00")}})},
         [](const TZRapport& z) {
             EXPECT_EQ(z.Bonger, 1);
             EXPECT_EQ(z.TotalSalg, Kr("10.00"));
             EXPECT_EQ(z.Kanselleringer.Antall, 1);
             EXPECT_EQ(z.Kanselleringer.Beloep, Kr("500.00"));
             EXPECT_EQ(z.Treninger.Antall, 1);
             EXPECT_EQ(z.Treninger.Beloep, Kr("70.00"));
             EXPECT_EQ(z.Betalinger.count(kKontant), 0u);
             EXPECT_EQ(z.MvaSatser.at(25).Mva, Kr("2.00"));
             EXPECT_EQ(z.Grandtotal.Salg, Kr("10.00"));
         }},
        {"discounts on lines and on the receipt",
         {rabatt},
         [](const TZRapport& z) {
             EXPECT_EQ(z.Rabatter.Antall, 2);
             EXPECT_EQ(z.Rabatter.Beloep, Kr("15.00"));
             EXPECT_EQ(z.TotalSalg, Kr("90.00"));
         }},
        {"a register's day of cancelled receipts only has no sales",
         {kansellert},
         [](const TZRapport& z) {
             EXPECT_EQ(z.Bonger, 0);
             EXPECT_TRUE(z.Varegrupper.empty());
             EXPECT_TRUE(z.Betalinger.empty());
             EXPECT_EQ(z.TotalSalg, Currency());
         }},
    };
    for (const Tilfelle& t : tilfeller) {
        SCOPED_TRACE(t.navn);
        t.sjekk(BeregnZRapport(t.bonger, {}, {kKontant}));
    }
}

TEST(ZRapport, GrandTotalsCarryOnFromTheReportBefore) {
    const TGrandTotal foer{.Salg = Kr("1000.00"), .Retur = Kr("50.00")};
    const TZRapport mandag =
        BeregnZRapport({Bong({Linje("1", 1, "200.00", "40.00", 25)}, {{kKort, Kr("200.00")}}),
                        Bong({Linje("1", -1, "-25.00", "-5.00", 25)}, {{kKort, Kr("-25.00")}})},
                       foer, {kKontant});
    EXPECT_EQ(mandag.Grandtotal.Salg, Kr("1200.00"));
    EXPECT_EQ(mandag.Grandtotal.Retur, Kr("75.00"));
    const TZRapport tirsdag =
        BeregnZRapport({Bong({Linje("1", 1, "10.00", "2.00", 25)}, {{kKort, Kr("10.00")}})},
                       mandag.Grandtotal, {kKontant});
    EXPECT_EQ(tirsdag.Grandtotal.Salg, Kr("1210.00"));
    EXPECT_EQ(tirsdag.Grandtotal.Netto(), Kr("1135.00"));
}

} // namespace
} // namespace sirko::saft
