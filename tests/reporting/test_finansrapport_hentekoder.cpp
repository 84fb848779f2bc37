// A settlement report of fixed fetch codes and formulas run end to end through
// `finansrapport --dump --json`: cashier rows with payment means, generic fields and
// goods sales, the period total and the day's VAT rows.
#include "support/KjoerProgram.h"
#include "support/StoreBuilder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace sirko {
namespace {

using testing::TStoreBuilder;

// Runs finansrapport on the program folder; its standard output, or the exit code and
// error text as a test failure.
std::string KjoerDump(const std::string& mappe, const std::vector<std::string>& args) {
    // A failure is recorded but the output is still returned, so the caller's parse runs on
    // whatever was printed.
    const auto r = testing::KjoerProgram("finansrapport", args, {"SIRKO_PROGRAMDIR=" + mappe});
    EXPECT_EQ(r.ExitCode, 0) << r.Feil;
    return r.Ut;
}

TEST(FinansrapportHentekoder, CashierReportOfFixedCodesAndFormulas) {
    TStoreBuilder store(EncodeDate(2024, 3, 1));
    store.SetSystemoppsett();
    store.AddAnsatt(1, 5, "Kari", "Nordmann");
    store.AddAnsatt(2, 6, "Ola", "Hansen");
    const auto kr = [](int64_t k) { return Currency::FromInt(k); };
    // z1 is the settlement number of cashier 5, with INNBETALT 50, UTBETALT 20 and one payment
    // means of 300 counted as 290.
    const int z1 = store.AddKassererOppgjoer(
        {.KassererNr = 5,
         .AnsattNr = 1,
         .Figures = {{"INNBETALT", kr(50)}, {"UTBETALT", kr(20)}},
         .Betalingsmidler = {{.Beloep = kr(300), .BeloepOpptalt = kr(290)}}});
    store.AddKassererOppgjoer(
        {.KassererNr = 6, .AnsattNr = 2, .Betalingsmidler = {{.Beloep = kr(100)}}});
    // This generic field 3103 on z1 holds 12.5, which formula 3103 later reads into FELT4.
    store.AddGenFelt("kassereroppgjoer", z1, 3103, 12.5);
    // The EAN row is written to the SirkoStoreVaresalg layer with goods group 7, which the
    // 4000(VGR:7) formula filters on.
    store.Exec("INSERT INTO EANINFO (EANNR, VARENR, VAREGRUPPENR, AVDELINGSNR) VALUES "
               "(7038010000010, 1, 7, 3)",
               {}, "SirkoStoreVaresalg");
    store.AddBong({.DatoTid = EncodeDateTime(2024, 3, 1, 20), .KassererNr = 5});
    // One day settlement is added, and its VAT row holds rate 25, VAT 80 and value 400; the Mva
    // section reads these back.
    const int dag = store.AddDagsOppgjoer({});
    store.Exec("INSERT INTO DAGMVABELOEP (ZNR, MVASATS, MVABELOP, UTVERDI) VALUES (:Z, 25, 80, "
               "400)",
               std::vector<Variant>{dag});

    // The fetch defines three sections, Kasserere, Sum and Mva, with setups 1 to 3 and fetch codes
    // 10, 13 and 100; the first row's TYPE is checked as 10. Setup 3 gets no columns, yet its rows
    // still carry MVASATS and the turnovers.
    store.AddRapport({.RapportNavn = "Kassereroppgjoer",
                      .Periode = 1,
                      .DataFetch = "[Kasserere:1]10;[Sum:2]13;[Mva:3]100"});
    int defNr = 0;
    // The five formulas of setup 1 become FELT1 to FELT5 in order, numbered by defNr from 1.
    for (const char* formel : {"37-39", "101", "201-101", "3103", "4000(VGR:7)"})
        store.AddKolonne({.OppsettNr = 1, .DefNr = ++defNr, .FunkTekst = formel});
    // Setup 2 has one column of 101, so the period row's FELT1 is 300 plus 100 from the two
    // cashiers, giving 400.
    store.AddKolonne({.OppsettNr = 2, .DefNr = 1, .FunkTekst = "101"});

    const auto j = nlohmann::json::parse(KjoerDump(
        store.ProgramFolder(), {"--dump", "Kassereroppgjoer", "--fra", "01.03.2024", "--json"}));
    ASSERT_EQ(j["sections"].size(), 3u) << j.dump(1);
    const auto& kasserere = j["sections"][0]["rows"];
    ASSERT_EQ(kasserere.size(), 2u) << j.dump(1);
    EXPECT_EQ(kasserere[0]["TYPE"], 10);
    EXPECT_EQ(kasserere[0]["ZNR"], z1);
    EXPECT_EQ(kasserere[0]["KASSERERNR"], "5");
    EXPECT_EQ(kasserere[0]["KASSERERNAVN"], "Kari Nordmann");
    EXPECT_EQ(kasserere[0]["DATO"], "2024-03-01 00:00:00");
    // The expected values trace back to the data: 37-39 gives 50−20=30, 101 gives the payment of
    // 300, 201-101 gives counted minus expected, 290−300=−10, and 3103 gives 12.5.
    const std::vector<double> forventet{30, 300, -10, 12.5, 100};
    for (size_t i = 0; i < forventet.size(); ++i)
        EXPECT_EQ(kasserere[0]["FELT" + std::to_string(i + 1)], forventet[i]) << i;
    EXPECT_EQ(kasserere[1]["KASSERERNAVN"], "Ola Hansen");
    EXPECT_EQ(kasserere[1]["FELT2"], 100);

    const auto& sum = j["sections"][1]["rows"];
    ASSERT_EQ(sum.size(), 1u);
    // The period total is marked by ZNR 0 and a fixed far date rather than a real settlement.
    EXPECT_EQ(sum[0]["ZNR"], 0);
    EXPECT_EQ(sum[0]["DATO"], "2059-12-31 00:00:00");
    EXPECT_EQ(sum[0]["FELT1"], 400);

    const auto& mva = j["sections"][2]["rows"];
    ASSERT_EQ(mva.size(), 1u);
    EXPECT_EQ(mva[0]["MVASATS"], 25);
    // The net turnover is the value less the VAT: 400−80=320.
    EXPECT_EQ(mva[0]["NETTOOMSETNING"], 320);
    EXPECT_EQ(mva[0]["BRUTTOOMSETNING"], 400);
}

} // namespace
} // namespace sirko
