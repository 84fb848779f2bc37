// Extended formulas: every reason Tolk gives for a malformed formula, the selectors it
// keeps, and the SQL conditions of selector values with their bound parameters, also
// run on an embedded store to show that a value cannot change the statement.
#include "engine/FinansOppgjoerFormel.h"

#include "support/StoreBuilder.h"

#include <gtest/gtest.h>

namespace sirko {
namespace {

// Each formula fails exactly one check; where a formula could fail several, the expected reason
// shows which check comes first.
TEST(Tolk, MalformedFormulasFailWithTheirReason) {
    const struct {
        const char* formel;
        const char* grunn;
    } tilfeller[] = {
        {"3001(VGR:1-5", "ukorrekt terminering"},
        {"3001)VGR:1(", "ukorrekt terminering"},
        {"3001)", "ukorrekt terminering"},
        {"30A1", "feil format på formelkode"},
        {"(VGR:1)", "feil format på formelkode"},
        {" 3001", "feil format på formelkode"},
        {"99999999999999999999", "feil format på formelkode"},
        {"3001()", "tom subformel"},
        {"3001( )", "tom subformel"},
        // The last character is dropped whatever it is, so the ")" is left in.
        {"3001(VGR:1-5)X", "Ugyldige tegn i subformel"},
        {"3001(vgr:1)", "Ugyldige tegn i subformel"},
        {"3001(VGR:1.5)", "Ugyldige tegn i subformel"},
        // Characters are checked in every item before any selector name.
        {"3001(ABC:1;VGR:1.5)", "Ugyldige tegn i subformel"},
        {"3001(VGR:1;avd:x)", "Ugyldige tegn i subformel"},
        {"3001(ABC:1)", "feil i subformel, ukjent funksjon"},
        {"3001(VGR:1;;AVD:2)", "feil i subformel, ukjent funksjon"},
        {"3001(VGR:1-x)", "feil i fra-til parameter"},
        {"3001(VGR:x-1)", "feil i fra-til parameter"},
        {"3001(VGR:-1)", "feil i fra-til parameter"},
        {"3001(VGR:1,2-3)", "feil i fra-til parameter"},
        {"3001(VGR:1,,2)", "feil i komma separert parameter"},
        {"3001(VGR:1,)", "feil i komma separert parameter"},
        {"3001(VGR:)", "feil i parameter, ukjent syntaks"},
        {"3001(VGR)", "feil i parameter, ukjent syntaks"},
        {"3001(VGR:1:2)", "feil i parameter, ukjent syntaks"},
        {"3001(EAN:99999999999999999999)", "feil i parameter, ukjent syntaks"},
    };
    // Every message carries the same prefix, and only the reason differs.
    for (const auto& t : tilfeller) {
        SCOPED_TRACE(t.formel);
        try {
            // A formula that parses reaches ADD_FAILURE and is counted as a failure.
            TFinansOppgjoerFormel::Tolk(t.formel);
            ADD_FAILURE() << "no error";
        } catch (const EFormelFeil& e) {
            EXPECT_EQ(e.Message(), std::string("Feilet ved tolkning av formel: ") + t.grunn);
        }
    }
}

TEST(Tolk, KeepsCodeAndSelectorValuesAsWritten) {
    // A bare code sets no selector: the text selectors are empty, the dates are -1 and the number
    // selectors are 0.
    const auto plain = TFinansOppgjoerFormel::Tolk("3101");
    EXPECT_EQ(plain.FormelKode, 3101);
    EXPECT_EQ(plain.Vgr + plain.Avd + plain.Ean + plain.VareNr + plain.VareType, "");
    EXPECT_EQ(plain.FraDato, -1);
    EXPECT_EQ(plain.TilDato, -1);
    EXPECT_EQ(plain.KassererNr + plain.KasseNr + plain.ZNr + plain.AnsattNr, 0);

    // Every text selector at once; ranges and lists are kept unparsed, as written.
    const auto alle = TFinansOppgjoerFormel::Tolk(
        "4000(EAN:7038010000737;VGR:100-199;AVD:3;VARENR:1,5,7;VARETYPE:2)");
    EXPECT_EQ(alle.FormelKode, 4000);
    EXPECT_EQ(alle.Ean, "7038010000737");
    EXPECT_EQ(alle.Vgr, "100-199");
    EXPECT_EQ(alle.Avd, "3");
    EXPECT_EQ(alle.VareNr, "1,5,7");
    EXPECT_EQ(alle.VareType, "2");

    // Blanks separate items like ";", quotes enclose one, and a repeated selector keeps
    // its last value.
    const auto delt = TFinansOppgjoerFormel::Tolk("3101(VGR:1 \"AVD:2\"; VGR:4)");
    // The later VGR:4 replaces VGR:1.
    EXPECT_EQ(delt.Vgr, "4");
    EXPECT_EQ(delt.Avd, "2");
}

TEST(LesHeltall, ReadsWhole64BitNumbersAndNothingElse) {
    const struct {
        const char* tekst;
        std::optional<int64_t> verdi;
    } tilfeller[] = {
        {"0", 0},
        {"007", 7},
        {"+5", 5},
        {"-5", -5},
        {"7038010000737", 7038010000737},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"18446744073709551616", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+-5", std::nullopt},
        {"--5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"1,5", std::nullopt},
        {"0x10", std::nullopt},
    };
    // Leading zeros and a single sign are accepted; blanks, a second sign, separators, hex, and
    // anything outside int64 such as INT64_MAX + 1 give nullopt.
    for (const auto& t : tilfeller) {
        SCOPED_TRACE(t.tekst);
        EXPECT_EQ(LesHeltall(t.tekst), t.verdi);
    }
}

TEST(LagSQLBetingelse, EveryValueShapeBecomesBoundMarkersInTextOrder) {
    const struct {
        const char* verdi;
        bool sitert;
        bool medAnd;
        const char* sql;
        std::vector<Variant> parametre;
    } tilfeller[] = {
        {"7", false, false, "C=:v1 ", {int64_t{7}}},
        {"7", true, true, " AND C=:v1 ", {"7"}},
        {"10-19", false, false, "C>=:v1 AND C<=:v2 ", {int64_t{10}, int64_t{19}}},
        {"10-19", true, false, "C>=:v1 AND C<=:v2 ", {"10", "19"}},
        {"1,2", false, false, "C IN (:v1,:v2) ", {int64_t{1}, int64_t{2}}},
        {"1,5,9", true, true, " AND ((C=:v1)  OR (C=:v2)  OR (C=:v3) ) ", {"1", "5", "9"}},
        {"7038010000737", false, false, "C=:v1 ", {int64_t{7038010000737}}},
        {"  ", false, true, "", {}},
        {"", true, false, "", {}},
    };
    // sitert binds text instead of int64 values; medAnd puts " AND " in front; a blank or empty
    // value gives no condition and binds nothing. An unquoted list becomes IN, while a quoted one
    // becomes ORed equalities.
    for (const auto& t : tilfeller) {
        SCOPED_TRACE(t.verdi);
        std::vector<Variant> parametre;
        EXPECT_EQ(LagSQLBetingelse(t.verdi, "C", t.sitert, t.medAnd, parametre), t.sql);
        EXPECT_EQ(parametre, t.parametre);
    }
}

// Markers continue from the parameters already in the list, so after two entries the next marker
// is :v3.
TEST(LagSQLBetingelse, MarkersFollowParametersAlreadyInTheStatement) {
    std::vector<Variant> parametre{1.0, 2.0}; // :fradato, :tildato
    EXPECT_EQ(LagSQLBetingelse("5", "g.FELTNR", false, false, parametre), "g.FELTNR=:v3 ");
    EXPECT_EQ(parametre.back(), Variant(int64_t{5}));
    // Only the first '-' splits the text, so the rest "2-3" stays whole.
    EXPECT_EQ(DelFraTil("1-2-3"), (std::pair<std::string, std::string>{"1", "2-3"}));
    // An empty condition gets no AND.
    EXPECT_EQ(LeggTilAnd(""), "");
    EXPECT_EQ(LeggTilAnd("a=1"), "a=1 AND ");
}

// Field 3101 holds 10, 20 and 40 under FELTDATA1 '1', '2' and '3'; field 3102 is excluded by the
// first condition.
TEST(LagSQLBetingelse, ConditionsSelectOnTheStoreAndValuesStayValues) {
    testing::TStoreBuilder store;
    store.AddGenFelt("kassereroppgjoer", 1, 3101, 10, "1");
    store.AddGenFelt("kassereroppgjoer", 1, 3101, 20, "2");
    store.AddGenFelt("kassereroppgjoer", 1, 3101, 40, "3");
    store.AddGenFelt("kassereroppgjoer", 1, 3102, 80, "1");

    auto sum = [&](const std::string& feltData1, bool sitert) {
        std::vector<Variant> parametre;
        // The first condition has no AND and the second adds one; both bind into the same list, so
        // the markers keep counting.
        std::string w = LagSQLBetingelse("3101", "g.FELTNR", false, false, parametre);
        w += LagSQLBetingelse(feltData1, "g.FELTDATA1", sitert, true, parametre);
        const Variant verdi = store.Scalar(
            "SELECT SUM(g.verdi1) FROM kassereroppgjoergenfelt g WHERE " + w, parametre);
        return verdi.IsNull() ? 0.0 : verdi.AsFloat();
    };
    // '1,3' gives 10 + 40 = 50, '2-3' gives 20 + 40 = 60, and an empty value adds no condition,
    // giving all three rows, 70.
    EXPECT_EQ(sum("1,3", true), 50);
    EXPECT_EQ(sum("2-3", true), 60);
    EXPECT_EQ(sum("", true), 70);
    EXPECT_EQ(sum("2", false), 20);
    // A value written to look like SQL stays one bound value and matches no row, so the sum is 0
    // instead of 70.
    EXPECT_EQ(sum("1' OR '1'='1", true), 0);
    EXPECT_EQ(sum("0) OR (1=1", false), 0);
}

} // namespace
} // namespace sirko
