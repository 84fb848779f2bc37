// Column formulas: how a formula is cut into tokens, what each token asks the row for,
// the arithmetic of the evaluator (unary signs, precedence, division by zero) and the
// one report per run of a formula that can never be evaluated.
#include "engine/FormelBeregning.h"

#include <gtest/gtest.h>

#include <map>

namespace sirko {
namespace {

// Field code n is worth n unless set; payment means kind k, number m is worth
// k * 1000 + m; generic fields and goods sales are worth their code plus 0.5. Every
// request is recorded.
class TFakeVerdier : public IFormelVerdier {
public:
    std::map<int, double> Felt;
    std::vector<std::string> Kall;

    double FeltVerdi(int kode) override {
        Kall.push_back("felt " + std::to_string(kode));
        const auto it = Felt.find(kode);
        return it == Felt.end() ? kode : it->second;
    }
    double BetalingsmiddelVerdi(int art, int nr) override {
        Kall.push_back("betalingsmiddel " + std::to_string(art) + " " + std::to_string(nr));
        return art * 1000 + nr;
    }
    double GenFeltVerdi(const TFinansOppgjoerFormel& f) override {
        Kall.push_back("genfelt " + std::to_string(f.FormelKode) + " vgr=" + f.Vgr);
        return f.FormelKode + 0.5;
    }
    double VaresalgVerdi(const TFinansOppgjoerFormel& f) override {
        Kall.push_back("varesalg " + std::to_string(f.FormelKode) + " avd=" + f.Avd);
        return f.FormelKode + 0.5;
    }
};

struct TFormelTilfelle {
    const char* formel;
    double verdi;
};

void SjekkFormler(std::initializer_list<TFormelTilfelle> tilfeller, TFakeVerdier& verdier) {
    TFormelBeregner beregner(nullptr);
    for (const auto& t : tilfeller) {
        SCOPED_TRACE(t.formel);
        EXPECT_DOUBLE_EQ(beregner.BeregnFormel(t.formel, verdier), t.verdi);
    }
}

TEST(BeregnFormel, EvaluatesArithmeticWithUnarySignsAndPrecedence) {
    TFakeVerdier verdier;
    verdier.Felt = {{8, 1.5}, {9, -4}, {10, 0}};
    SjekkFormler(
        {
            {"#2+#3*#4", 14},
            {"(#2+#3)*#4", 20},
            {"#10-#4-#3", 3},
            {"#24/#4/#3", 2},
            {"--#5", 5},
            {"#2*-#3", -6},
            {"#2- -#3", 5},
            {"-(#2+#3)", -5},
            {"#2*+#3", 6},
            {" ( #1 ) ", 1},
            {"8*#2", 3}, // decimal figures go in as numbers
            {"#1-9", 5}, // a negative figure after "-"
            {"#1--9", -3},
            {"9*9", 16},
            {"#7038010000737+#1", 7038010000738.0}, // 13-digit EAN is exact
            {"#5/#0", 0},                           // division by zero
            {"#1+#5/10", 0}, // a zero figure as divisor makes the whole formula 0
            {"#", 0},        // nothing to evaluate
            {"#+#4", 4},
            {"   ", 0},
            {"", 0},
        },
        verdier);
}

TEST(BeregnFormel, RejectedExpressionsGiveZero) {
    TFakeVerdier verdier;
    SjekkFormler(
        {
            {"#1+", 0},
            {"(#1", 0},
            {"#1)", 0},
            {"#1 #2", 0},
            {"#1.5", 0}, // "." and "," end a token; they are not decimal marks
            {"#1,5", 0},
            {"#5e3", 0},  // lower-case letters are no part of a token
            {"#12;3", 0}, // a literal must be digits only
            {"#1*/#2", 0},
            {"()", 0},
            {std::string(400, '9').insert(0, "#").c_str(), 0}, // beyond a double
        },
        verdier);
}

TEST(BeregnFormel, OverflowAndTheLengthBoundGiveZero) {
    TFakeVerdier verdier;
    TFormelBeregner beregner(nullptr);
    const std::string stort = "#1" + std::string(200, '0'); // 1e200
    EXPECT_EQ(beregner.BeregnFormel(stort + "/#1", verdier), 1e200);
    EXPECT_EQ(beregner.BeregnFormel(stort + "*" + stort, verdier), 0);

    std::string langt = "#1";
    while (langt.size() < 3 * MaksUttrykkLedd)
        langt += "+#1";
    EXPECT_EQ(beregner.BeregnFormel(langt.substr(0, 3 * (MaksUttrykkLedd / 2) - 1), verdier),
              MaksUttrykkLedd / 2);
    EXPECT_EQ(beregner.BeregnFormel(langt, verdier), 0);
}

TEST(BeregnFormel, TokensAskTheRowForTheirValues) {
    const struct {
        const char* formel;
        double verdi;
        std::vector<std::string> kall;
    } tilfeller[] = {
        {"37-39+#100", 37 - 39 + 100, {"felt 37", "felt 39"}},
        {"105", 1005, {"betalingsmiddel 1 5"}},
        {"#0+212", 2012, {"betalingsmiddel 2 12"}},
        {"305+400+100", 0, {}}, // kind 3 and payment means 0 have no value
        {"3101(VGR:1-5)*#2", 6203, {"genfelt 3101 vgr=1-5"}},
        {"4005(AVD:3)-1", 4004.5, {"varesalg 4005 avd=3", "felt 1"}},
        {"4006+5000+#1", 1, {}},                // codes above 4005 give 0
        {"2999", 0, {}},                        // payment means kind 29
        {"37ABC+1", 38, {"felt 37", "felt 1"}}, // the long token is skipped whole
        {"1234567890123", 0, {}},
    };
    for (const auto& t : tilfeller) {
        SCOPED_TRACE(t.formel);
        TFakeVerdier verdier;
        TFormelBeregner beregner(nullptr);
        EXPECT_DOUBLE_EQ(beregner.BeregnFormel(t.formel, verdier), t.verdi);
        EXPECT_EQ(verdier.Kall, t.kall);
    }
}

TEST(BeregnFormel, TokenErrorsEndTheRun) {
    const struct {
        const char* formel;
        const char* melding;
    } tilfeller[] = {
        {"3001(VGR:1-5", "Feilet ved tolkning av formel: ukorrekt terminering"},
        {"1+3001(VGR:X)", "Feilet ved tolkning av formel: feil i parameter, ukjent syntaks"},
        {"12;3", "Ugyldig feltkode i formel: '12;3'"},
        {"99999999999999999999", "Ugyldig feltkode i formel: '99999999999999999999'"},
    };
    for (const auto& t : tilfeller) {
        SCOPED_TRACE(t.formel);
        TFakeVerdier verdier;
        TFormelBeregner beregner(nullptr);
        try {
            beregner.BeregnFormel(t.formel, verdier);
            ADD_FAILURE() << "no error";
        } catch (const EFormelFeil& e) {
            EXPECT_EQ(e.Message(), t.melding);
        }
    }
}

TEST(LesFormelLedd, ReadsSignedTermsUpToTheNextSign) {
    size_t pos = 0;
    std::vector<std::pair<int, int64_t>> ledd;
    while (const auto l = LesFormelLedd("37-105+8", pos))
        ledd.emplace_back(l->Fortegn, l->Tall);
    EXPECT_EQ(ledd, (std::vector<std::pair<int, int64_t>>{{1, 37}, {-1, 105}, {1, 8}}));

    TFakeVerdier verdier;
    EXPECT_DOUBLE_EQ(BeregnFeltVerdi("37-105+8", verdier), 37 - 1005 + 8);
    pos = 0;
    EXPECT_THROW(LesFormelLedd("-+5", pos), EFormelFeil);
}

TEST(BeregnFormel, ReportsAFormulaThatCannotBeEvaluatedOncePerRun) {
    std::vector<std::string> logg;
    TFormelBeregner beregner([&](const std::string& melding) { logg.push_back(melding); });
    TFakeVerdier verdier;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(beregner.BeregnFormel("37+*39", verdier), 0);
        EXPECT_EQ(beregner.BeregnFormel("#1/#0", verdier), 0);
        EXPECT_EQ(beregner.BeregnFormel(std::string(200, '(') + "#1", verdier), 0);
    }
    EXPECT_EQ(logg, (std::vector<std::string>{
                        "Formelen \"37+*39\" kan ikke beregnes (ugyldig uttrykk) og gir 0",
                        "Formelen \"" + std::string(200, '(') +
                            "#1\" kan ikke beregnes (uttrykket er for langt eller for dypt "
                            "nøstet) og gir 0",
                    }));
}

} // namespace
} // namespace sirko
