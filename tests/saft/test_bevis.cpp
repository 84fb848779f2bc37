// The cash-register file proven against the posting settlements the job approved: a
// week of the demo store is settled by the nightly job with the delivered posting
// definition, the file of the week is written, and day by day the Z reports' sales per
// VAT rate and payments per payment means add up to the settlement's credit and debit
// lines, with the differences the posting report names: deposit sold and returned,
// penny rounding and the cashiers' cash differences. The run finds nothing to warn of:
// the demo's register and cashier settlements agree with its receipts.
#include "SaftTestHjelp.h"

#include "saft/SaftEksport.h"

#include "core/CoreTestSupport.h"
#include "core/Felles.h"
#include "core/FormatSettings.h"
#include "demobutikk/Demobutikk.h"
#include "job/DazirazuzsOppgjoerJobb.h"
#include "services/Loggdm.h"
#include "services/ParametereDM.h"
#include "support/StoreBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace sirko::saft {
namespace {

namespace fs = std::filesystem;
using sirko::testing::DT;
using sirko::testing::Tekst;
using sirko::testing::TStoreBuilder;

// Wednesday 28.02.2024 to Tuesday 05.03.2024, Sunday 03.03 closed.
const TDateTime kSisteDag = EncodeDate(2024, 3, 5);
constexpr int kDager = 7;
constexpr int kKontantKonto = 1900;

Currency Kr(const std::string& tekst) {
    return Currency::Parse(tekst);
}
// A VAT rate as an exact key, whether it comes as "15.00" or as 15.0.
Currency Sats(double prosent) {
    return Currency::FromDouble(prosent);
}

// What one side of the proof says about a day.
struct TDagstall {
    std::map<Currency, Currency> SalgPerSats; // gross, incl. deposit both ways
    std::map<int, Currency> BetalingPerKonto; // by the payment means' account
    Currency PantSolgt, PantReturnert, Oereavrunding, Kassedifferanse;
};

class SaftBevis : public ::testing::Test {
protected:
    void SetUp() override {
        demo::TDemoValg valg;
        valg.Dager = kDager;
        valg.BongerPerDag = 240;
        valg.SisteDag = kSisteDag;
        valg.Froe = 7;
        demo::FyllButikk(store.Layer("Sirko"), valg);
        parametere.SetLayer(CreateDataAccessLayer("Sirko"));
        logg.SetLayer(CreateDataAccessLayer("Sirko"));
        parametere.InstallDefaultParams();
        store.SetParameter("DOGNFORSKYVNING", "3", 1);
        store.SetParameter("GODKJENTTALLAVVIK", "1", 2);
        for (const char* fil :
             {"FINANSRAPPORT.CDS", "FINANSRAPPORTKOLONNE.CDS", "FINANSRAPPORTSQL.CDS"})
            fs::copy_file(fs::path(SIRKO_DEFINISJONSMAPPE) / fil,
                          fs::path(store.ProgramFolder()) / fil);
    }

    // The Z reports of the day, added up over the registers.
    TDagstall FraZRapportene(const pugi::xml_document& fil, TDateTime dag) {
        TDagstall t;
        const std::string dato = FormatDateTime("yyyy-mm-dd", dag);
        const std::string utPant = std::to_string(parametere.ReadInteger("VGRUTPANT"));
        const std::string innPant = std::to_string(parametere.ReadInteger("VGRINNPANT"));
        for (const auto& r :
             fil.select_nodes(("//eventReport[reportDate='" + dato + "']").c_str())) {
            for (const auto& v : r.node().select_nodes("reportCashSalesVat/reportCashSaleVat"))
                t.SalgPerSats[Kr(Tekst(v.node(), "vatPerc"))] +=
                    Kr(Tekst(v.node(), "cashSaleAmnt")) + Kr(Tekst(v.node(), "vatAmnt"));
            for (const auto& p : r.node().select_nodes("reportPayments/reportPayment"))
                t.BetalingPerKonto[std::stoi(Tekst(p.node(), "accID"))] +=
                    Kr(Tekst(p.node(), "paymentAmnt"));
            for (const auto& g : r.node().select_nodes("reportArtGroups/reportArtGroup")) {
                const std::string gruppe = Tekst(g.node(), "artGroupID");
                if (gruppe == utPant) t.PantSolgt += Kr(Tekst(g.node(), "artGroupAmnt"));
                if (gruppe == innPant) t.PantReturnert -= Kr(Tekst(g.node(), "artGroupAmnt"));
            }
        }
        Currency salg, betalt;
        for (const auto& [sats, beloep] : t.SalgPerSats)
            salg += beloep;
        for (const auto& [konto, beloep] : t.BetalingPerKonto)
            betalt += beloep;
        // What the payments hold beyond the sales is what penny rounding must take.
        t.Oereavrunding = betalt - salg;
        // The cash the cashiers counted less the cash the receipts say the drawer holds.
        t.Kassedifferanse =
            store
                .Scalar("SELECT COALESCE(SUM(M.BELOEPOPPTALT - M.BELOEP), 0) FROM KASSEREROPPGJOER "
                        "K JOIN BETMIDOPPGJOER M ON M.ZNR = K.ZNR JOIN BETALINGSMIDDEL B ON "
                        "B.BETALINGSMIDDELNR = M.BETALINGSMIDDELNR WHERE B.FLGKONTANT = 'T' AND "
                        "K.OPPGJOERFORDATO = :DATO",
                        {{DT(dag)}})
                .AsCurrency();
        return t;
    }

    // The lines of the day's approved settlement, sorted into the same figures.
    TDagstall FraOppgjoeret(int znr) {
        TDagstall t;
        auto linjer = store.Query("SELECT DEBETKONTONR, DEBETBELOEP, KREDITKONTONR, KREDITBELOEP, "
                                  "MVAPROSENT, FRITEKST1 FROM DAZIRAZUZSOPPGJOERLINJE WHERE ZNR = "
                                  ":ZNR",
                                  {{znr}});
        for (linjer->First(); !linjer->Eof(); linjer->Next()) {
            const Currency debet = linjer->Fields(1).AsCurrency();
            const Currency kredit = linjer->Fields(3).AsCurrency();
            const std::string tekst = linjer->Fields(5).AsString();
            const int debetKonto = linjer->Fields(0).IsNull() ? 0 : linjer->Fields(0).AsInteger();
            const int kreditKonto = linjer->Fields(2).IsNull() ? 0 : linjer->Fields(2).AsInteger();
            if (!linjer->Fields(4).IsNull()) {
                t.SalgPerSats[Sats(linjer->Fields(4).AsFloat())] += kredit - debet;
                if (tekst == "Solgt pant") t.PantSolgt += kredit - debet;
                if (tekst == "Returnert pant") t.PantReturnert += debet - kredit;
            } else if (tekst == "Kassedifferanse") {
                if (debetKonto == kKontantKonto) t.Kassedifferanse += debet;
                if (kreditKonto == kKontantKonto) t.Kassedifferanse -= kredit;
            } else if (kreditKonto == 7771 || debetKonto == 7771) {
                t.Oereavrunding += kredit - debet;
            } else {
                if (debetKonto) t.BetalingPerKonto[debetKonto] += debet;
                if (kreditKonto) t.BetalingPerKonto[kreditKonto] -= kredit;
            }
        }
        return t;
    }

    TStoreBuilder store{kSisteDag};
    TZRBParams parametere;
    TLogg logg;
    sirko::testing::TempFolder mappe{"saft-bevis"};
};

TEST_F(SaftBevis, EachApprovedDayAddsUpToItsPostingSettlementWithTheNamedDifferences) {
    const TDateTime natt = kSisteDag + 1 + 3.5 / 24; // the timer's 03:30 after the last day
    TMiljoe miljoe{.LagKlasse = DataAccessLayerClass,
                   .Parametere = &parametere,
                   .Logg = &logg,
                   .ProgramMappe = store.ProgramFolder(),
                   .DBFunksjoner = DBFunksjonerClass,
                   .Klokke = [natt] { return natt; }};
    TDazirazuzsOppgjoerJobb jobb(miljoe);
    jobb.Rapportnavn = "Dazirazuzsoppgjoer_v2";
    jobb.UtfoerJobb("");

    const TDateTime foersteDag = kSisteDag - (kDager - 1);
    const TSaftResultat saft =
        SkrivSaft(miljoe, {.Fra = foersteDag, .Til = kSisteDag, .Mappe = mappe.Path().string()});
    const auto validering = sirko::testing::ValiderMotSkjema(saft.Fil);
    ASSERT_EQ(validering.ExitCode, 0) << validering.Feil;
    pugi::xml_document dokument;
    ASSERT_TRUE(dokument.load_file(saft.Fil.c_str()));
    // The registers' and the cashiers' own settlements agree with their receipts, and
    // every register settlement of the week is a Z report under its own number.
    EXPECT_EQ(saft.Advarsler, std::vector<std::string>{});
    EXPECT_EQ(dokument.select_nodes("//eventReport").size(),
              static_cast<size_t>(store
                                      .Scalar("SELECT COUNT(*) FROM KASSEOPPGJOER WHERE "
                                              "OPPGJOERFORDATO >= :FRA",
                                              {{DT(foersteDag)}})
                                      .AsInteger()));

    int bevisteDager = 0, dagerMedPant = 0, dagerMedKassedifferanse = 0;
    for (TDateTime dag = foersteDag; dag <= kSisteDag; dag += 1) {
        SCOPED_TRACE(DateToStr(dag));
        const Variant znr = store.Scalar(
            "SELECT ZNR FROM DAZIRAZUZSOPPGJOER WHERE OPPGJOERFORDATO = :DATO AND GODKJENT IS NOT "
            "NULL AND SLETTET IS NULL",
            {{DT(dag)}});
        const TDagstall z = FraZRapportene(dokument, dag);
        if (znr.IsNull()) {
            EXPECT_EQ(IsoDayOfWeek(dag), 7) << "only the closed Sunday has no settlement";
            EXPECT_TRUE(z.BetalingPerKonto.empty()) << "and no Z report";
            continue;
        }
        const TDagstall postert = FraOppgjoeret(static_cast<int>(znr.AsInteger()));
        // Rates without sales stand in the Z reports with zeros.
        std::map<Currency, Currency> zSalg;
        for (const auto& [sats, beloep] : z.SalgPerSats)
            if (beloep != Currency() || postert.SalgPerSats.count(sats)) zSalg[sats] = beloep;
        EXPECT_GE(postert.SalgPerSats.size(), 2u);
        EXPECT_EQ(zSalg, postert.SalgPerSats) << "sales per VAT rate";
        // The cash differences on the cash account are named on their own, below.
        EXPECT_GE(postert.BetalingPerKonto.size(), 2u);
        EXPECT_EQ(z.BetalingPerKonto, postert.BetalingPerKonto) << "payments per payment means";
        EXPECT_EQ(z.PantSolgt, postert.PantSolgt) << "deposit sold";
        EXPECT_EQ(z.PantReturnert, postert.PantReturnert) << "deposit returned";
        EXPECT_EQ(z.Oereavrunding, postert.Oereavrunding) << "penny rounding";
        EXPECT_EQ(z.Kassedifferanse, postert.Kassedifferanse) << "cash differences";
        ++bevisteDager;
        dagerMedPant += z.PantSolgt != Currency() && z.PantReturnert != Currency();
        dagerMedKassedifferanse += z.Kassedifferanse != Currency();
    }
    EXPECT_EQ(bevisteDager, kDager - 1);
    // The week holds what the named differences are about.
    EXPECT_GT(dagerMedPant, 0);
    EXPECT_GT(dagerMedKassedifferanse, 0);
}

} // namespace
} // namespace sirko::saft
