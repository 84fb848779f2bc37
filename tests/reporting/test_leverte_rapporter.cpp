// The delivered reports on the demo store: each runs through `finansrapport --request`
// into a PDF that is read back with pdftotext and held against the store's own rows (a
// formula column, a threshold message, the sums), and each opens in the report window
// under X. The posting definition the nightly job runs is not offered there.
#include "PosteringsButikk.h"

#include "demobutikk/Demobutikk.h"
#include "reporting/FinansOppgjoerRapportFrm.h"

#include "rendering/CustomReportViewFrame.h"
#include "rendering/PrivatSkjerm.h"
#include "rendering/QtMiljoe.h"
#include "rendering/RapportViser.h"
#include "rendering/TestHjelp.h"
#include "services/ParametereDM.h"
#include "support/KjoerProgram.h"
#include "support/SqliteRader.h"
#include "support/StoreBuilder.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace sirko {
namespace {

const bool kPaaSkjerm = testing::VisesPaaSkjerm("LeverteRapporterIVinduet");

const TDateTime kSisteDag = EncodeDate(2024, 1, 20); // a Saturday; Sunday the 14th is closed

// An amount as SQLite's printf('%.2f') writes it ("-1234.50"), as the reports print it
// ("-1 234,50").
std::string Kroner(std::string tall) {
    std::string fortegn;
    if (!tall.empty() && tall[0] == '-') {
        fortegn = "-";
        tall.erase(0, 1);
    }
    const size_t punkt = tall.find('.');
    std::string heltall = tall.substr(0, punkt);
    // Spaces are inserted from the right end leftward, so each insert leaves the earlier positions
    // still valid.
    for (ptrdiff_t i = static_cast<ptrdiff_t>(heltall.size()) - 3; i > 0; i -= 3)
        heltall.insert(static_cast<size_t>(i), " ");
    return fortegn + heltall + "," + tall.substr(punkt + 1);
}

// A week of the demo store with the delivered definitions imported.
class Demobutikken : public ::testing::Test {
protected:
    // The demo week has seven days of 300 receipts each, ending on kSisteDag, written into the
    // Sirko layer before the definitions are delivered.
    void SetUp() override {
        demo::TDemoValg valg;
        valg.Dager = 7;
        valg.BongerPerDag = 300;
        valg.SisteDag = kSisteDag;
        valg.Froe = 5;
        demo::FyllButikk(store_.Layer("Sirko"), valg);
        LeverDefinisjoner(store_.ProgramFolder());
    }

    // This reads rows straight from the Sirko data file, apart from the program, so the expected
    // figures come from the store itself.
    testing::TRader Sirko(const std::string& sql) {
        return testing::LesRader(store_.DataFile("Sirko"), sql);
    }
    // The one value a statement gives.
    std::string Verdi(const std::string& sql) {
        const auto rader = Sirko(sql);
        EXPECT_EQ(rader.size(), 1u) << sql;
        // If the expectation fails with no row or no column, an empty string is returned instead.
        return rader.empty() || rader[0].empty() ? std::string() : rader[0][0];
    }

    testing::TStoreBuilder store_{kSisteDag};
};

TEST_F(Demobutikken, EachDeliveredReportPrintsTheStoresFigures) {
    // The largest cash shortfall of the week: its day is the day the reports run for.
    const auto manko = Sirko(
        "SELECT substr(K.OPPGJOERFORDATO, 1, 10), K.ZNR, K.KASSERERNR, "
        "A.FORNAVN || ' ' || A.ETTERNAVN, printf('%.2f', B.BELOEPOPPTALT - B.BELOEP), K.POSENR "
        "FROM KASSEREROPPGJOER K JOIN ANSATT A ON A.ANSATTNR = K.ANSATTNR "
        "JOIN BETMIDOPPGJOER B ON B.ZNR = K.ZNR AND B.BETALINGSMIDDELNR = 1 "
        "WHERE B.BELOEPOPPTALT - B.BELOEP < -100 ORDER BY B.BELOEPOPPTALT - B.BELOEP LIMIT 1");
    ASSERT_EQ(manko.size(), 1u) << "the demo week has a shortfall over the limit";
    const std::string iso = manko[0][0], znr = manko[0][1], kasserer = manko[0][2],
                      navn = manko[0][3], differanse = manko[0][4], poseNr = manko[0][5];
    // The ISO date is rewritten as DD.MM.YYYY, so "2024-01-16" becomes "16.01.2024".
    const std::string dato = iso.substr(8, 2) + "." + iso.substr(5, 2) + "." + iso.substr(0, 4);
    // The settlements of that day, in the alias the statement gives them.
    auto paa = [&](const char* alias) {
        return std::string("substr(") + alias + ".OPPGJOERFORDATO, 1, 10) = '" + iso + "'";
    };

    // The first sum covers only the shortfall cashier's settlement. The next sums over every
    // cashier settled that day and is matched against the report's period total.
    const std::string kasserersSum =
        Verdi("SELECT printf('%.2f', SUM(BELOEP)) FROM BETMIDOPPGJOER WHERE ZNR = " + znr);
    const std::string kassereresSum =
        Verdi("SELECT printf('%.2f', SUM(B.BELOEP)) FROM BETMIDOPPGJOER B JOIN KASSEREROPPGJOER "
              "K ON K.ZNR = B.ZNR WHERE " +
              paa("K"));
    // This gives the day's total and the total per customer, both as two-decimal text.
    const auto dag = Sirko("SELECT printf('%.2f', SUM(B.BELOEP)), "
                           "printf('%.2f', SUM(B.BELOEP) / D.ANTALLKUNDER) "
                           "FROM DAGSOPPGJOER D JOIN BETMIDDAGSOPPGJOER B ON B.ZNR = D.ZNR "
                           "WHERE " +
                           paa("D"));
    const auto mva25 =
        Sirko("SELECT printf('%.2f', M.MVABELOP), printf('%.2f', M.UTVERDI - M.MVABELOP) "
              "FROM DAGMVABELOEP M JOIN DAGSOPPGJOER D ON D.ZNR = M.ZNR "
              "WHERE M.MVASATS = 25 AND " +
              paa("D"));
    // The sum of TYPENR 2 is held against the line the report labels Visa.
    const std::string visa = Verdi(
        "SELECT printf('%.2f', SUM(A.BELOEP)) FROM BANKKORTAVSTEMMING A JOIN DAGSOPPGJOER D ON "
        "D.ZNR = A.ZNR WHERE A.TYPENR = 2 AND " +
        paa("D"));
    const std::string kortIKassereroppgjoer =
        Verdi("SELECT printf('%.2f', SUM(B.BELOEP)) FROM BETMIDOPPGJOER B JOIN KASSEREROPPGJOER "
              "K ON K.ZNR = B.ZNR WHERE B.BETALINGSMIDDELNR = 2 AND " +
              paa("K"));
    const auto kioskLinje =
        Sirko("SELECT L.TEKST, printf('%.2f', L.BELOEP) FROM KHSOPPGJOERLINJE L JOIN KHSOPPGJOER "
              "K ON K.KHSOPPGJOERID = L.KHSOPPGJOERID WHERE K.KASSENR = 6 AND L.LINJENR = 1 "
              "AND " +
              paa("K"));
    const std::string linjeSum =
        Verdi("SELECT printf('%.2f', SUM(L.BELOEP)) FROM KHSOPPGJOERLINJE L JOIN KHSOPPGJOER K ON "
              "K.KHSOPPGJOERID = L.KHSOPPGJOERID WHERE " +
              paa("K"));
    // This sums the whole table, with no date filter; the demo week lies inside January, so it
    // equals the month's sum.
    const std::string maanedensSum =
        Verdi("SELECT printf('%.2f', SUM(BELOEP)) FROM BETMIDOPPGJOER");
    ASSERT_EQ(dag.size(), 1u);
    ASSERT_EQ(mva25.size(), 1u);
    ASSERT_EQ(kioskLinje.size(), 1u);
    ASSERT_FALSE(poseNr.empty()) << "a cashier with cash seals a bag";

    struct Tilfelle {
        std::string Rapport, Periode;
        std::vector<std::string> Viser; // texts the PDF must hold
    };
    // Each case names a report, its period argument and texts the PDF must hold. Periodeoversikt
    // takes period 3 instead of a date.
    const std::vector<Tilfelle> tilfeller{
        {"Kasseroppgjør",
         "Dato:" + dato,
         {"Kasseroppgjør", navn, Kroner(differanse), Kroner(kasserersSum), "Sum perioden",
          Kroner(kassereresSum), "Overskredne terskler",
          "Kasserer " + kasserer + " " + navn + " har overskredet terskel for Kontantdifferanse."}},
        {"Dagsrapport",
         "Dato:" + dato,
         {"Dagsrapport", Kroner(dag[0][0]), Kroner(dag[0][1]), Kroner(mva25[0][0]),
          Kroner(mva25[0][1]), "Mva per sats", "Kansellerte bonger og trening"}},
        {"Bankkortavstemming",
         "Dato:" + dato,
         {"Bankkortavstemming", "Visa", Kroner(visa), Kroner(kortIKassereroppgjoer)}},
        {"Posenummer", "Dato:" + dato, {"Posenummer for kontantposer", poseNr, navn}},
        {"Linjeoppgjør",
         "Dato:" + dato,
         {"Linjeoppgjør per kasse", kioskLinje[0][0], Kroner(kioskLinje[0][1]), Kroner(linjeSum)}},
        // The month of the program's today, day by day.
        {"Periodeoversikt",
         "3",
         {"Periodeoversikt per dag", "Januar 2024", "Sum perioden", Kroner(maanedensSum),
          "Tirsdag 16.01.2024"}},
    };

    testing::TTempMappe ut;
    for (const Tilfelle& t : tilfeller) {
        SCOPED_TRACE(t.Rapport);
        // The request packs the name, the period and the PDF folder and file into one argument.
        // ZURIDIRAD_NOW is set to the morning after kSisteDag, which the month case reads as
        // today.
        const auto r = testing::KjoerProgram(
            "finansrapport",
            {"--request", t.Rapport + "," + t.Periode + ",PDF:" + ut.Sti() + ",rapport.pdf"},
            {"SIRKO_PROGRAMDIR=" + store_.ProgramFolder(), "ZURIDIRAD_NOW=2024-01-21 07:00:00"});
        ASSERT_EQ(r.ExitCode, 0) << r.Feil;
        // pdftotext -layout writes to standard output through "-", keeping columns on one line so
        // amounts can be found as text.
        const auto tekst = testing::Kjoer("pdftotext -layout '" + ut.Fil("rapport.pdf") + "' -");
        ASSERT_EQ(tekst.Kode, 0);
        for (const std::string& bit : t.Viser)
            EXPECT_NE(tekst.Utdata.find(bit), std::string::npos) << bit << "\n" << tekst.Utdata;
    }
}

class LeverteRapporterIVinduet : public Demobutikken {
protected:
    void SetUp() override {
        (void)kPaaSkjerm;
        // The test stops here if the screen setup already reported an error, before any window is
        // built.
        ASSERT_TRUE(testing::SkjermFeil().empty()) << testing::SkjermFeil();
        SikreSkjermApplikasjon();
        Demobutikken::SetUp();
        // Messages are collected in meldinger instead of shown. The hook captures this, so
        // TearDown clears it after the window is destroyed.
        TfrmFinansOppgjoerRapport::Meldingsvisning() = [this](QMessageBox::Icon,
                                                              const QString& tekst) {
            meldinger.push_back(tekst.toStdString());
        };
        parametere_.SetLayer(DataAccessLayerClass("Sirko"));
        vindu = std::make_unique<TfrmFinansOppgjoerRapport>(
            TMiljoe{.LagKlasse = DataAccessLayerClass,
                    .Parametere = &parametere_,
                    .ProgramMappe = store_.ProgramFolder()});
    }
    void TearDown() override {
        vindu.reset();
        TfrmFinansOppgjoerRapport::Meldingsvisning() = nullptr;
    }

    TZRBParams parametere_;
    std::vector<std::string> meldinger;
    std::unique_ptr<TfrmFinansOppgjoerRapport> vindu;
};

TEST_F(LeverteRapporterIVinduet, OffersEveryReportButThePostingInputAndShowsEach) {
    const std::vector<std::string> navn =
        RapporterForVinduet(vindu->Kjoerer().Definisjoner().Rapporter());
    EXPECT_EQ(navn, (std::vector<std::string>{"Bankkortavstemming", "Dagsrapport",
                                              "Dazirazuzsrapport_v2", "Kasseroppgjør",
                                              "Linjeoppgjør", "Periodeoversikt", "Posenummer"}));
    vindu->VisRapporter(navn);
    vindu->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(vindu.get()));
    // Each combo entry is selected in turn, given the last demo day as both dates, and shown.
    for (int i = 0; i < vindu->cmbRapportListe->count(); ++i) {
        vindu->cmbRapportListe->setCurrentIndex(i);
        const std::string rapport = vindu->RapportNavn(vindu->ValgtRapportIndeks());
        SCOPED_TRACE(rapport);
        vindu->SettDatoer(kSisteDag, kSisteDag);
        meldinger.clear();
        QTest::mouseClick(vindu->btnVis, Qt::LeftButton);
        if (rapport == "Dazirazuzsrapport_v2") {
            // No night has settled the demo week yet.
            EXPECT_EQ(meldinger, std::vector<std::string>{"Ingen data for valgt periode"});
            continue;
        }
        // The streamed front() is evaluated only when the check fails, which is when meldinger has
        // entries.
        EXPECT_TRUE(meldinger.empty()) << meldinger.front();
        ASSERT_NE(vindu->frame->ppViewer->Dokument(), nullptr);
        // Each shown report must have a document in the viewer with at least one page.
        EXPECT_GE(vindu->frame->ppViewer->SideAntall(), 1);
    }
}

} // namespace
} // namespace sirko
