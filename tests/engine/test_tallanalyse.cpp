// Figure verification: the receipt window of the business day and the approval at
// exactly the tolerance, in exact money.
#include "engine/TallAnalyse.h"

#include "support/StoreBuilder.h"

#include "services/ParametereDM.h"

#include <gtest/gtest.h>

namespace sirko {
namespace {

using testing::TStoreBuilder;

const TDateTime kDag = EncodeDate(2024, 3, 1);

struct TallAnalyseTest : ::testing::Test {
    // The parameters get their own layer; Analyse writes the two settings before each TTallAnalyse
    // is built over them.
    TallAnalyseTest() { parametere.SetLayer(CreateDataAccessLayer("Sirko")); }

    void Bong(TDateTime tid, const char* beloep) {
        store.AddBong({.DatoTid = tid, .Betalinger = {{.Beloep = Currency::Parse(beloep)}}});
    }
    void Oppgjoer(const char* beloep) {
        store.AddKassererOppgjoer(
            {.OppgjoerForDato = kDag, .Betalingsmidler = {{.Beloep = Currency::Parse(beloep)}}});
    }
    std::unique_ptr<TTallAnalyse> Analyse(const char* avvik, const char* skift = "3") {
        store.SetParameter("GODKJENTTALLAVVIK", avvik, 2);
        store.SetParameter("DOGNFORSKYVNING", skift, 1);
        return std::make_unique<TTallAnalyse>(DataAccessLayerClass, "", "", parametere);
    }

    TStoreBuilder store{kDag};
    TZRBParams parametere;
};

// With shift 3 the day runs from 03:00 to 03:00 the next day, taking 10 + 100 = 110; with shift 0
// it runs midnight to midnight, taking 1 + 10 = 11.
TEST_F(TallAnalyseTest, BusinessDayWindowFollowsTheShift) {
    Bong(kDag + 2.5 / 24, "1");        // 02:30: the previous business day with shift 3
    Bong(kDag + 3.0 / 24, "10");       // 03:00: the first instant of the day
    Bong(kDag + 1 + 2.5 / 24, "100");  // 02:30 the next day: still this business day
    Bong(kDag + 1 + 3.0 / 24, "1000"); // 03:00 the next day: the next business day
    EXPECT_EQ(Analyse("1", "3")->BongBetalingsmidler(kDag), Currency::FromInt(110));
    EXPECT_EQ(Analyse("1", "0")->BongBetalingsmidler(kDag), Currency::FromInt(11));
}

// Settlements total 600.25 + 400.25 = 1000.50 against receipts of 1000.00, a difference of 0.50; a
// tolerance of 0,5 approves it, 0,49 does not, and -0,5 approves just as 0,5 does.
TEST_F(TallAnalyseTest, ApprovedWithinTheToleranceInclusive) {
    Bong(kDag + 0.5, "1000.00");
    Oppgjoer("600.25");
    Oppgjoer("400.25");
    struct TTilfelle {
        const char* Avvik;
        bool Godkjent;
    };
    for (const auto& t :
         std::vector<TTilfelle>{{"0,5", true}, {"0,49", false}, {"-0,5", true}, {"0", false}}) {
        auto a = Analyse(t.Avvik);
        EXPECT_EQ(a->ErGodkjent(kDag), t.Godkjent) << t.Avvik;
        EXPECT_EQ(a->SisteTall()->OppgjoerSum, Currency::Parse("1000.50"));
        EXPECT_EQ(a->SisteTall()->BongSum, Currency::Parse("1000.00"));
    }
    // One more cent makes the difference 0.51, just past 0,5.
    Oppgjoer("0.01");
    EXPECT_FALSE(Analyse("0,5")->ErGodkjent(kDag)) << "1000.51 against 1000.00";
}

TEST_F(TallAnalyseTest, MissingSettlementsCountAsZero) {
    Bong(kDag + 0.5, "100.00");
    // With no settlement the settlement sum is the zero Currency, and a tolerance of 100 covers
    // the 100.00 gap.
    auto tall = Analyse("1")->HentTall(kDag);
    EXPECT_EQ(tall->OppgjoerSum, Currency());
    EXPECT_EQ(tall->BongSum, Currency::FromInt(100));
    EXPECT_TRUE(Analyse("100")->ErGodkjent(kDag));
}

} // namespace
} // namespace sirko
