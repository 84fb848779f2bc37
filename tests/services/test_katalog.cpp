// The default catalogue as a whole: its size and make-up, the limits of its texts,
// and the rows other units rely on at their catalogue positions.
#include "services/ParameterKatalog.h"
#include "services/ParametereDM.h"

#include "core/Text.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace sirko {
namespace {

// Walks every catalogue row once. It tallies rows by type and by category and checks each row's
// own limits. Names must be unique and contain no lower-case letter. Descriptions must be
// non-blank and at most 50 long, and labels at most 30, both measured with Utf8Length rather than
// in bytes.
TEST(ParameterKatalog, HasTheSuitesMakeUp) {
    const auto katalog = ParameterKatalog();
    // The suite's 546 rows and the posting's reversal policy (DAZIRAZUZREVERSER).
    ASSERT_EQ(katalog.size(), 547u);
    // A std::map keeps its keys sorted, so each whole tally can be compared below with one literal
    // map. Any unexpected type or category code then shows up as an extra key in the failure
    // output.
    std::map<int, int> perType, perCategory;
    std::set<std::string_view> names;
    int withoutLabel = 0;
    for (const TParamKatalogRad& row : katalog) {
        ++perType[row.Type];
        ++perCategory[row.Kategori];
        // set::insert returns false in .second when the name is already present, so each duplicate
        // is reported by its name.
        EXPECT_TRUE(names.insert(row.Navn).second) << "twice: " << row.Navn;
        // A name passes only if UpperCase leaves it unchanged, that is, it has no lower-case
        // letter.
        EXPECT_EQ(UpperCase(row.Navn), row.Navn);
        EXPECT_LE(Utf8Length(row.Beskrivelse), 50u) << row.Navn;
        EXPECT_FALSE(Trim(row.Beskrivelse).empty()) << row.Navn;
        EXPECT_LE(Utf8Length(row.Ledetekst), 30u) << row.Navn;
        if (row.Ledetekst.empty()) ++withoutLabel;
        // Two name prefixes fix other fields. A row starting with FLG must be boolean. A row
        // starting with RAPLOGG must be an integer in category 14, which is how the report counter
        // in the log reads such rows.
        if (row.Navn.starts_with("FLG")) {
            EXPECT_EQ(row.Type, ptBoolean) << row.Navn;
        }
        if (row.Navn.starts_with("RAPLOGG")) {
            EXPECT_EQ(row.Type, ptInteger) << row.Navn;
            EXPECT_EQ(row.Kategori, 14) << row.Navn;
        }
    }
    // The five type counts sum to 547 (91 + 171 + 4 + 19 + 262), so every row has one of these
    // five types.
    EXPECT_EQ(
        perType,
        (std::map<int, int>{
            {ptString, 91}, {ptInteger, 171}, {ptFloat, 4}, {ptDateTime, 19}, {ptBoolean, 262}}));
    // These counts also sum to 547, so every row's category lies in 0 to 17 and no code is
    // skipped.
    EXPECT_EQ(perCategory, (std::map<int, int>{{0, 4},
                                               {1, 27},
                                               {2, 40},
                                               {3, 3},
                                               {4, 30},
                                               {5, 9},
                                               {6, 109},
                                               {7, 56},
                                               {8, 29},
                                               {9, 13},
                                               {10, 94},
                                               {11, 14},
                                               {12, 16},
                                               {13, 4},
                                               {14, 85},
                                               {15, 5},
                                               {16, 6},
                                               {17, 3}}));
    // Exactly two rows may have an empty label. Every other row must carry one.
    EXPECT_EQ(withoutLabel, 2);
}

// Each nr is the row's 1-based catalogue position, the same number the installed PARAMETERE row
// gets as NR.
TEST(ParameterKatalog, RowsOtherUnitsReadStandAtTheirPositions) {
    struct Expected {
        size_t nr;
        std::string_view name;
        int type;
        std::string_view value;
        int category;
    };
    const Expected rows[] = {
        {1, "ESSEKSTERNTID", ptDateTime, "", 15},
        {8, "VGRUTPANT", ptInteger, "0", 5},
        {126, "FLGVISRAPPORTEKSPORT", ptBoolean, "F", 14},
        {173, "DOGNFORSKYVNING", ptInteger, "3", 10},
        {263, "GODKJENTTALLAVVIK", ptFloat, "1", 8},
        {264, "DAZIRAZUZBEHANDLINGSTID", ptInteger, "2", 8},
        {349, "DAZIRAZUZSSTI", ptString, "S:\\Marnes Varenett AS\\Data\\QYDazirazuz", 8},
        {389, "FLGOPPRETTXMLMELDINGER", ptBoolean, "F", 10},
        {438, "DAZIRAZUZSNAVN", ptString, "Dazirazuzsoppgjoer", 7},
        {447, "VISUELLOGGINGAVPROGRAMMER", ptString, "1,2,3,4", 6},
        {491, "DAZIRAZUZTESTMODUS", ptBoolean, "F", 10},
        {546, "FLGRINGHKVEDESS", ptBoolean, "F", -1}, // category not fixed by the suite
    };
    const auto katalog = ParameterKatalog();
    for (const Expected& e : rows) {
        // The catalogue is indexed from 0, so nr 1 reads index 0 and nr 546 reads index 545.
        const TParamKatalogRad& row = katalog[e.nr - 1];
        EXPECT_EQ(row.Navn, e.name) << e.nr;
        EXPECT_EQ(row.Type, e.type) << e.name;
        EXPECT_EQ(row.Verdi, e.value) << e.name;
        // A category of -1 means the category is not checked for that row.
        if (e.category >= 0) {
            EXPECT_EQ(row.Kategori, e.category) << e.name;
        }
    }
    // The three rows the suite names by meaning only follow their neighbours.
    EXPECT_EQ(katalog[75].Navn, "FLGKASRABFELTVREG");
    EXPECT_EQ(katalog[76].Type, ptString);
    EXPECT_EQ(katalog[76].Kategori, 10);
    EXPECT_EQ(katalog[118].Navn, "FLGVISSALDODIALOG");
    EXPECT_EQ(katalog[119].Verdi, "T");
    EXPECT_EQ(katalog[119].Kategori, 7);
    EXPECT_EQ(katalog[127].Navn, "FLGVISBONGTEKST2");
    EXPECT_EQ(katalog[128].Verdi, "F");
    EXPECT_EQ(katalog[128].Kategori, 2);
    EXPECT_EQ(katalog[128].Type, ptBoolean);
}

// Rows whose Standard is Naa get their value from the program clock when CatalogueDefault is
// asked, not when the catalogue is built. With the clock pinned to 2024-03-05 10:11:12, each of
// rows 1, 338, 385, 415 and 519 yields "05.03.2024 10:11:12", in day.month.year order.
TEST(ParameterKatalog, ComputedDefaultsAreTakenAtInstallTime) {
    const auto katalog = ParameterKatalog();
    SetProgramClock(EncodeDateTime(2024, 3, 5, 10, 11, 12));
    for (size_t nr : {1u, 338u, 385u, 415u, 519u}) {
        EXPECT_EQ(katalog[nr - 1].Standard, TKatalogStandard::Naa) << nr;
        EXPECT_EQ(TZRBParams::CatalogueDefault(katalog[nr - 1]), "05.03.2024 10:11:12") << nr;
    }
    // Unpins the clock so later checks and tests see real time again.
    SetProgramClock(std::nullopt);
    EXPECT_EQ(katalog[188].Navn, "KHSAPPLIKASJONMAPPE");
    // Only the end of this computed folder is fixed, so only the suffix is compared.
    EXPECT_TRUE(TZRBParams::CatalogueDefault(katalog[188]).ends_with("/VazuZurur/Settlement/"));
}

} // namespace
} // namespace sirko
