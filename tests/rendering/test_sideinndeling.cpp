// Pagination of a report's tables, on small contents laid out directly: a group (a
// day's heading, rows and total; a table without days as a whole) that would straddle
// the foot of a page starts on the next page when it fits there, and a longer one runs
// on as before; a text is never cut: its column widens, and in a table too wide for
// even a landscape page it wraps. What an accountant reads is checked in the PDF's text.
#include "TestHjelp.h"

#include "rendering/RapportSider.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

namespace sirko::testing {
namespace {

TInnholdRad Data(std::vector<std::string> tekster, TRadType type = TRadType::Data) {
    TInnholdRad rad;
    rad.Type = type;
    for (auto& t : tekster)
        rad.Celler.push_back({std::move(t), std::nullopt});
    return rad;
}

TInnholdRad Gruppe(const std::string& tekst) {
    TInnholdRad rad;
    rad.Type = TRadType::Gruppe;
    rad.GruppeTekst = tekst;
    return rad;
}

TInnholdSeksjon Tabell(const std::string& tittel,
                       const std::vector<std::pair<std::string, int>>& kolonner) {
    TInnholdSeksjon s;
    s.Tittel = tittel;
    for (const auto& [navn, bredde] : kolonner)
        s.Kolonner.push_back({.Tittel = navn, .Bredde = bredde});
    return s;
}

// A table of `rader` rows whose only purpose is to fill the page before the next one.
TInnholdSeksjon Fyll(int rader) {
    TInnholdSeksjon s = Tabell("Fyll", {{"Tekst", 20}});
    for (int i = 0; i < rader; ++i)
        s.Rader.push_back(Data({"fyll " + std::to_string(i)}));
    return s;
}

// The pages (from 0) on which a text stands.
std::set<int> SiderMed(const TRapportDokument& dok, const std::string& tekst) {
    std::set<int> sider;
    for (size_t i = 0; i < dok.Sider.size(); ++i)
        for (const TSideElement& e : dok.Sider[i].Elementer)
            if (e.Type == TSideElement::TType::Tekst && e.Tekst == QString::fromStdString(tekst))
                sider.insert(static_cast<int>(i));
    return sider;
}

// The pages a group's texts stand on, all of them together.
std::set<int> SiderMedAlle(const TRapportDokument& dok, const std::vector<std::string>& tekster) {
    std::set<int> sider;
    for (const auto& t : tekster) {
        const std::set<int> her = SiderMed(dok, t);
        EXPECT_FALSE(her.empty()) << t << " is missing";
        sider.insert(her.begin(), her.end());
    }
    return sider;
}

std::string PdfTekst(const TRapportDokument& dok, const TTempMappe& mappe) {
    const std::string fil = mappe.Fil("rapport.pdf");
    SkrivPdf(dok, fil);
    return Kjoer("pdftotext -layout '" + fil + "' -").Utdata;
}

// Whatever fills the page before them, the small table (heading, rows, sum) and each
// day (heading, rows, sum) stand on one page, and no "(forts.)" is needed.
TEST(Sideinndeling, AGroupThatWouldStraddleTheFootOfAPageStartsOnTheNextOne) {
    for (int fyll = 20; fyll <= 75; ++fyll) {
        TRapportInnhold innhold;
        innhold.Tittel = "Konteringsrapport";
        innhold.Seksjoner.push_back(Fyll(fyll));

        TInnholdSeksjon felt = Tabell("Generiske felt", {{"Felt", 6}, {"Beløp", 12}});
        std::vector<std::string> feltTekster{"Generiske felt"};
        for (int i = 0; i < 8; ++i) {
            felt.Rader.push_back(Data({"310" + std::to_string(i), std::to_string(i) + ",00"}));
            feltTekster.push_back("310" + std::to_string(i));
        }
        felt.Rader.push_back(Data({"Sum", "28,00"}, TRadType::Sum));
        feltTekster.push_back("28,00");
        innhold.Seksjoner.push_back(felt);

        TInnholdSeksjon dager = Tabell("Kasseroppgjør", {{"Kasserer", 12}, {"Beløp", 12}});
        std::vector<std::vector<std::string>> dagTekster;
        for (int dag = 1; dag <= 3; ++dag) {
            const std::string d = std::to_string(dag);
            dager.Rader.push_back(Gruppe("Dag " + d));
            dagTekster.push_back({"Dag " + d, "sum dag " + d});
            for (int i = 0; i < 6; ++i) {
                dager.Rader.push_back(Data({"kasserer " + d + "-" + std::to_string(i), "1,00"}));
                dagTekster.back().push_back("kasserer " + d + "-" + std::to_string(i));
            }
            dager.Rader.push_back(Data({"Sum", "sum dag " + d}, TRadType::Sum));
        }
        innhold.Seksjoner.push_back(dager);

        const TRapportDokument dok = SideInndel(innhold);
        EXPECT_EQ(SiderMedAlle(dok, feltTekster).size(), 1u) << fyll << " rows before it";
        EXPECT_TRUE(SiderMed(dok, "Generiske felt (forts.)").empty()) << fyll;
        for (const auto& tekster : dagTekster) {
            EXPECT_EQ(SiderMedAlle(dok, tekster).size(), 1u) << tekster[0] << " after " << fyll;
            EXPECT_TRUE(SiderMed(dok, tekster[0] + " (forts.)").empty()) << fyll;
        }
    }
}

// A group longer than a page starts where it stands and runs on under its repeated
// heading, as a table without days or as one day; so does one that would fit a page
// but starts in the upper half of one, which it would leave empty.
TEST(Sideinndeling, AGroupLongerThanAPageOrStartingHighRunsOnUnderItsHeading) {
    for (const int rader : {150, 50})
        for (const bool somDag : {false, true}) {
            TRapportInnhold innhold;
            innhold.Seksjoner.push_back(Fyll(5));
            TInnholdSeksjon lang = Tabell("Posteringslinjer", {{"Konto", 8}, {"Beløp", 12}});
            if (somDag) lang.Rader.push_back(Gruppe("Dag 1"));
            for (int i = 0; i < rader; ++i)
                lang.Rader.push_back(Data({"linje " + std::to_string(i), "1,00"}));
            innhold.Seksjoner.push_back(lang);

            const TRapportDokument dok = SideInndel(innhold);
            const std::string sist = "linje " + std::to_string(rader - 1);
            EXPECT_EQ(SiderMed(dok, "linje 0"), std::set<int>{0}) << rader << " " << somDag;
            EXPECT_GE(*SiderMed(dok, sist).begin(), 1) << rader << " " << somDag;
            EXPECT_FALSE(SiderMed(dok, "Posteringslinjer (forts.)").empty()) << somDag;
            if (somDag) EXPECT_FALSE(SiderMed(dok, "Dag 1 (forts.)").empty());
        }
}

// An account name longer than its column prints whole on its row: the column widens on
// a portrait page, and in a table as wide as a landscape page it takes the room of
// columns wider than their texts.
TEST(Sideinndeling, ALongAccountNameComesOutWholeOnItsLine) {
    struct TTilfelle {
        const char* Hva;
        std::vector<std::pair<std::string, int>> Kolonner;
    };
    const std::vector<TTilfelle> tilfeller{
        {"portrait", {{"Konto", 6}, {"Kontonavn", 12}, {"Debet", 13}}},
        {"landscape, full width",
         {{"Konto", 6},
          {"Kontonavn", 12},
          {"Debet", 13},
          {"Avdeling", 40},
          {"Merknad", 40},
          {"Tekst", 40},
          {"Tekst 3", 20}}},
    };
    for (const TTilfelle& t : tilfeller) {
        TInnholdSeksjon s = Tabell("Posteringslinjer", t.Kolonner);
        for (const char* navn : {"Fordring mobilbetaling", "Pantelapper til gode"}) {
            std::vector<std::string> celler{"1580", navn, "10 885,20"};
            celler.resize(t.Kolonner.size(), "Kolonial");
            s.Rader.push_back(Data(celler));
        }
        TRapportInnhold innhold;
        innhold.Seksjoner.push_back(s);
        const TRapportDokument dok = SideInndel(innhold);
        EXPECT_EQ(dok.Liggende, t.Kolonner.size() > 3) << t.Hva;

        TTempMappe mappe;
        const std::string tekst = PdfTekst(dok, mappe);
        for (const char* linje : {R"(1580 +Fordring mobilbetaling +10 885,20)",
                                  R"(1580 +Pantelapper til gode +10 885,20)"})
            EXPECT_TRUE(std::regex_search(tekst, std::regex(linje))) << t.Hva << "\n" << tekst;
        EXPECT_EQ(tekst.find("…"), std::string::npos) << t.Hva << tekst;
    }
}

// A table whose texts are too wide for even a landscape page wraps them onto more
// lines: the row grows, no word is lost and nothing is shortened.
TEST(Sideinndeling, TextsTooWideForLandscapeWrapRatherThanBeingCut) {
    TInnholdSeksjon s = Tabell("Merknader", {});
    const std::string merknad = "kassereren talte kontantene to ganger før oppgjøret";
    for (int i = 0; i < 6; ++i)
        s.Kolonner.push_back({.Tittel = "Merknad " + std::to_string(i), .Bredde = 20});
    s.Rader.push_back(Data(std::vector<std::string>(6, merknad)));
    s.Rader.push_back(Data(std::vector<std::string>(6, "kort")));
    TRapportInnhold innhold;
    innhold.Seksjoner.push_back(s);
    const TRapportDokument dok = SideInndel(innhold);
    ASSERT_TRUE(dok.Liggende);

    TTempMappe mappe;
    const std::string tekst = PdfTekst(dok, mappe);
    EXPECT_EQ(tekst.find("…"), std::string::npos) << tekst;
    for (const char* ord : {"kassereren", "talte", "kontantene", "ganger", "oppgjøret"})
        EXPECT_EQ(Forekomster(tekst, ord), 6) << ord << "\n" << tekst;
    // The wrapped row stands taller than the short one below it.
    double hoeyde[2] = {0, 0};
    for (const TSideElement& e : dok.Sider[0].Elementer)
        if (e.Type == TSideElement::TType::Tekst && e.Tekst == QString::fromStdString(merknad))
            hoeyde[0] = e.Rekt.height();
        else if (e.Type == TSideElement::TType::Tekst && e.Tekst == QStringLiteral("kort"))
            hoeyde[1] = e.Rekt.height();
    EXPECT_GT(hoeyde[0], 1.5 * hoeyde[1]);
}

} // namespace
} // namespace sirko::testing
