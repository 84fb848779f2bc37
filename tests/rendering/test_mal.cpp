// Pipelines by name, the layout format and the content built from datasets.
#include "RapportData.h"

#include "core/FormatSettings.h"
#include "engine/Pipeline.h"
#include "rendering/RapportInnhold.h"
#include "rendering/RapportMal.h"

#include <gtest/gtest.h>

namespace sirko::testing {
namespace {

// Names are compared without case under one owner. "seksjonsnr1" therefore clashes with
// "SeksjonsNr1", and the message quotes the rejected spelling.
TEST(Pipeline, SecondPipelineOfTheSameNameUnderOneOwnerFails) {
    TKomponentEier eier, annen;
    TClientDataSet ds;
    TDataPipeline a(&eier, "SeksjonsNr1", &ds);
    try {
        TDataPipeline b(&eier, "seksjonsnr1", &ds);
        FAIL() << "duplicate accepted";
    } catch (const EComponentError& e) {
        EXPECT_STREQ(e.what(), "En komponent med navnet seksjonsnr1 finnes allerede");
    }
    TDataPipeline c(&annen, "SeksjonsNr1", &ds); // another owner is another namespace
    // There is only one pipeline because b never got registered and c went to the other owner.
    EXPECT_EQ(eier.Pipelines().size(), 1u);
    EXPECT_EQ(eier.FinnPipeline("SEKSJONSNR1"), &a);
    {
        TDataPipeline d(&eier, "SeksjonsNr2", &ds);
        // A rename to a taken name throws and leaves the old name in place.
        EXPECT_THROW(d.SettNavn("SeksjonsNr1"), EComponentError);
        EXPECT_EQ(d.Navn(), "SeksjonsNr2");
    }
    EXPECT_EQ(eier.FinnPipeline("SeksjonsNr2"), nullptr) << "a freed pipeline leaves its owner";
}

// Orientation and one column's alignment are set away from the standard layout, so equality proves
// they survive the blob.
TEST(RapportMal, OwnLayoutRoundTripsThroughTheBlob) {
    auto d = LagDemoRapport(1);
    TRapportMal mal = StandardMal(d->Beskrivelse);
    mal.Retning = TSideRetning::Liggende;
    mal.Seksjoner[0].Kolonner[1].Justering = TJustering::Senter;
    const std::string blob = SkrivRapportMal(mal);
    EXPECT_NE(blob.find("\"format\": \"sirko-rapportmal\""), std::string::npos);
    EXPECT_NE(blob.find("Månedsoppgjør"), std::string::npos) << "readable, not escaped";
    std::optional<TRapportMal> lest = LesRapportMal(blob);
    ASSERT_TRUE(lest);
    EXPECT_EQ(*lest, mal);
}

TEST(RapportMal, EmptyOrForeignBlobIsNotOurs) {
    // The optional must come back empty, not throw. The cases are empty text, a binary blob, XML,
    // JSON without a format, another format, version 2, and an array. The length is given so the
    // embedded zero bytes are kept.
    const std::string tilfeller[] = {
        "",
        std::string("TPF0\x0bTppReport\x00\x01\x02", 17),
        "<layout/>",
        R"({"tittel":"x"})",
        R"({"format":"annen","versjon":1})",
        R"({"format":"sirko-rapportmal","versjon":2,"seksjoner":[]})",
        R"(["format","sirko-rapportmal"])",
    };
    for (const std::string& blob : tilfeller)
        EXPECT_FALSE(LesRapportMal(blob)) << blob;
}

// Each blob claims our format and version 1, so it must throw ERapportMal instead of being
// ignored.
TEST(RapportMal, DamagedLayoutOfOursNamesTheFault) {
    const std::pair<std::string, std::string> tilfeller[] = {
        {R"({"format":"sirko-rapportmal","versjon":1,"seksjoner":[{"tittel":"x"}]})",
         "En seksjon i rapportmalen mangler pipeline"},
        {R"({"format":"sirko-rapportmal","versjon":1,"seksjoner":[{"pipeline":"A","kolonner":[{"justering":"skjev"}]}]})",
         "Ukjent justering i rapportmalen: skjev"},
        {R"({"format":"sirko-rapportmal","versjon":1,"seksjoner":{"pipeline":"A"}})",
         "Rapportmalen kan ikke leses: "},
    };
    for (const auto& [blob, melding] : tilfeller) {
        try {
            LesRapportMal(blob);
            ADD_FAILURE() << blob;
        } catch (const ERapportMal& e) {
            // rfind(melding, 0) == 0 checks only the start of the message, so the parser's text
            // after "kan ikke leses: " may vary.
            EXPECT_EQ(std::string(e.what()).rfind(melding, 0), 0u) << e.what();
        }
    }
}

// LastMal of our own blob replaces the layout. A foreign blob drops it, and Mal falls back to
// StandardMal of the description.
TEST(RapportMal, LoadedLayoutWinsOverTheDescriptionUntilAForeignBlobComes) {
    auto d = LagDemoRapport(1);
    TRapportMal egen;
    egen.Tittel = "Egen";
    egen.Seksjoner.push_back({"SeksjonsNr3",
                              "Bare betaling",
                              false,
                              {{"NAVN", "Navn", 10, -1, TJustering::Auto, false}}});
    d->Rapport->LastMal(SkrivRapportMal(egen));
    EXPECT_TRUE(d->Rapport->HarEgenMal());
    EXPECT_EQ(d->Rapport->Mal(), egen);
    d->Rapport->LastMal("binary layout of another program");
    EXPECT_FALSE(d->Rapport->HarEgenMal());
    EXPECT_EQ(d->Rapport->Mal(), StandardMal(d->Beskrivelse));
}

TEST(RapportInnhold, FormatsNumbersTheNorwegianWay) {
    // Tuples give value, decimals, grouping and expected text. 999.999 rounds to 1 000,00, so the
    // carry reaches the thousands group. -0.001 rounds to zero and shows no minus sign.
    const std::tuple<double, int, bool, const char*> tilfeller[] = {
        {0, 2, true, "0,00"},
        {1234.5, 2, true, "1 234,50"},
        {-1234567.891, 2, true, "-1 234 567,89"},
        {999.999, 2, true, "1 000,00"},
        {-0.001, 2, true, "0,00"},
        {42, 0, true, "42"},
        {-1000, 0, true, "-1 000"},
        {12.3456, 3, true, "12,346"},
        {3000, 0, false, "3000"},
        {-0.001, 2, false, "0,00"},
    };
    for (const auto& [verdi, des, gruppert, tekst] : tilfeller)
        EXPECT_EQ(FormaterTall(verdi, des, gruppert), tekst) << verdi;
}

TEST(RapportInnhold, HeaderSkipsEmptyFieldsAndColumnsResolveTypes) {
    auto d = LagDemoRapport(3);
    d->Hode.First();
    d->Hode.Edit();
    d->Hode.FieldByName("BUTIKKNR").Clear();
    // A store's older text is Windows-1252; the report shows it as the characters meant.
    d->Hode.FieldByName("BUTIKKNAVN").SetAsString("Sirko \xD8kern");
    d->Hode.Post();
    // Row 1 of the postings is edited (account 3001). Last then leaves the cursor on record 3,
    // which must still be there after the build.
    d->Seksjoner[1]->First();
    d->Seksjoner[1]->Next();
    d->Seksjoner[1]->Edit();
    d->Seksjoner[1]->FieldByName("KONTONAVN").SetAsString("Bj\xF8rn");
    d->Seksjoner[1]->Post();
    d->Seksjoner[1]->Last();
    TRapportMal mal = StandardMal(d->Beskrivelse);
    // The field named here does not exist in the dataset. Its column still gets a fifth cell, left
    // empty.
    mal.Seksjoner[1].Kolonner.push_back({"FINNES_IKKE", "Mangler", 5, -1, TJustering::Auto, false});
    // The print time becomes Utskrevet as dd.mm.yyyy hh:mm.
    TRapportInnhold inn = ByggRapportInnhold(mal, &d->Eier, EncodeDateTime(2024, 3, 6, 7, 5));
    EXPECT_EQ(inn.HodeLinjer,
              (std::vector<std::string>{"Sirko Dagligvare AS", "Sirko Økern",
                                        "Periode: 01.03.2024 - 05.03.2024", "Org.nr. 987654321"}));
    EXPECT_EQ(inn.Utskrevet, "06.03.2024 07:05");
    ASSERT_EQ(inn.Seksjoner.size(), 3u);
    const TInnholdSeksjon& kontering = inn.Seksjoner[1];
    EXPECT_EQ(kontering.Kolonner[0].Justering, TJustering::Hoyre);
    EXPECT_EQ(kontering.Kolonner[1].Justering, TJustering::Venstre);
    ASSERT_EQ(kontering.Rader.size(), 4u); // three rows and the total
    EXPECT_EQ(kontering.Rader[1].Celler[0].Tekst, "3001") << "account numbers are not grouped";
    EXPECT_EQ(kontering.Rader[1].Celler[1].Tekst, "Bjørn");
    EXPECT_EQ(kontering.Rader[1].Celler[2].Tekst, "1,25"); // currency 1.25
    ASSERT_EQ(kontering.Rader[1].Celler.size(), 5u);
    EXPECT_EQ(kontering.Rader[1].Celler[4].Tekst, "") << "missing field stays empty";
    const TInnholdRad& sum = kontering.Rader.back();
    EXPECT_EQ(sum.Type, TRadType::Sum);
    EXPECT_EQ(sum.Celler[0].Tekst, "Sum");
    // Debit sums to 0.25 + 1.25 + 2.25 = 3.75. Credit sums to 29997.0003, shown with two decimals.
    EXPECT_EQ(sum.Celler[2].Tekst, "3,75");
    EXPECT_EQ(sum.Celler[3].Tekst, "29 997,00");
    // The cursors the figures module left stay where they were.
    EXPECT_EQ(d->Seksjoner[1]->RecNo(), 3);
}

// 200 EANs of 13 digits add up beyond what Currency holds; the column is never
// totalled, so it must not be added up at all.
TEST(RapportInnhold, OnlyColumnsMarkedForATotalAreAddedUp) {
    // Both grouping modes must give one total row at the end.
    for (bool grupper : {false, true}) {
        TKomponentEier eier;
        TClientDataSet dager, varer;
        dager.AddFieldDef("DATO", TFieldType::ftDateTime);
        dager.CreateDataSet();
        dager.AppendRecord({Variant::FromDateTime(EncodeDate(2024, 3, 1))});
        varer.AddFieldDef("DATO", TFieldType::ftDateTime);
        varer.AddFieldDef("EAN", TFieldType::ftFloat);
        varer.AddFieldDef("BELOEP", TFieldType::ftFloat);
        varer.CreateDataSet();
        for (int i = 0; i < 200; ++i)
            varer.AppendRecord(
                {Variant::FromDateTime(EncodeDate(2024, 3, 1)), 7038010000000.0 + i, 0.1});
        TDataPipeline plDato(&eier, "plDato", &dager);
        TDataPipeline plVarer(&eier, "SeksjonsNr1", &varer);
        TRapportMal mal;
        mal.Seksjoner.push_back({"SeksjonsNr1",
                                 "Varer",
                                 grupper,
                                 {{"EAN", "EAN", 15, 0, TJustering::Auto, false},
                                  {"BELOEP", "Beløp", 10, 2, TJustering::Auto, true}}});

        TRapportInnhold inn = ByggRapportInnhold(mal, &eier, 0);
        ASSERT_EQ(inn.Seksjoner.size(), 1u);
        const TInnholdRad& sum = inn.Seksjoner[0].Rader.back();
        ASSERT_EQ(sum.Type, TRadType::Sum) << "grupper=" << grupper;
        EXPECT_FALSE(sum.Celler[0].Tall);
        EXPECT_EQ(sum.Celler[0].Tekst, "Sum");
        // 200 rows of 0.1 give 20,00. Cell 0 carries the "Sum" label rather than an EAN figure.
        EXPECT_EQ(sum.Celler[1].Tekst, "20,00");
    }
}

TEST(RapportInnhold, SectionWhosePipelineIsMissingIsLeftOut) {
    auto d = LagDemoRapport(2);
    TRapportMal mal = StandardMal(d->Beskrivelse);
    // A pipeline name no one registered drops the section. The posting section disappears and
    // payment means moves up to index 1.
    mal.Seksjoner[1].Pipeline = "plKontoSalg";
    TRapportInnhold inn = ByggRapportInnhold(mal, &d->Eier, 0);
    ASSERT_EQ(inn.Seksjoner.size(), 2u);
    EXPECT_EQ(inn.Seksjoner[1].Tittel, "Betalingsmidler");
}

} // namespace
} // namespace sirko::testing
