// Folding of posting lines: duplicates cancel or add into their partner, lone
// duplicates and lines without account or source rows disappear, and the copy that
// outlives the engine is independent of its source.
#include "settlement/DatasetFunksjoner.h"

#include "core/Exceptions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace sirko {
namespace {

// TRad's defaults give sales point 1, credit account 3000, no debit account and VAT 25, so each
// case sets only the fields that differ. Empty optionals are written as null fields.
struct TRad {
    std::optional<int> Utsalgssted = 1;
    int Kredit = 3000; // credit account
    int Debet = 0;     // debit account
    std::optional<double> Mva = 25;
    std::string FriTekst1, FriTekst2, FriTekst3;
    std::optional<Currency> KreditBeloep, DebetBeloep;
    std::optional<int> AntallRader;
};

Variant V(const std::optional<int>& v) {
    return v ? Variant(*v) : Variant();
}

// The values passed to AppendRecord must follow the AddFieldDef order. DATO is always the same
// date, and ZNR and AVDELINGSNR are always null, so they never separate two rows.
std::unique_ptr<TClientDataSet> Posteringsdata(const std::vector<TRad>& rader) {
    auto ds = std::make_unique<TClientDataSet>();
    ds->AddFieldDef("DATO", TFieldType::ftDateTime);
    ds->AddFieldDef("ZNR", TFieldType::ftInteger);
    ds->AddFieldDef("UTSALGSSTEDNR", TFieldType::ftInteger);
    ds->AddFieldDef("AVDELINGSNR", TFieldType::ftInteger);
    ds->AddFieldDef("DEBETKONTONR", TFieldType::ftInteger);
    ds->AddFieldDef("DEBETBELOEP", TFieldType::ftCurrency);
    ds->AddFieldDef("KREDITKONTONR", TFieldType::ftInteger);
    ds->AddFieldDef("KREDITBELOEP", TFieldType::ftCurrency);
    ds->AddFieldDef("MVAPROSENT", TFieldType::ftFloat);
    ds->AddFieldDef("FRITEKST1", TFieldType::ftString, 50);
    ds->AddFieldDef("FRITEKST2", TFieldType::ftString, 50);
    ds->AddFieldDef("FRITEKST3", TFieldType::ftString, 50);
    ds->AddFieldDef("ANTALLRADER", TFieldType::ftInteger);
    ds->CreateDataSet();
    for (const TRad& r : rader)
        ds->AppendRecord({Variant::FromDateTime(EncodeDate(2024, 3, 1)), Variant(),
                          V(r.Utsalgssted), Variant(), r.Debet,
                          r.DebetBeloep ? Variant(*r.DebetBeloep) : Variant(), r.Kredit,
                          r.KreditBeloep ? Variant(*r.KreditBeloep) : Variant(),
                          r.Mva ? Variant(*r.Mva) : Variant(), r.FriTekst1, r.FriTekst2,
                          r.FriTekst3, V(r.AntallRader)});
    return ds;
}

// Each remaining row as "FRITEKST2:credit amount".
std::vector<std::string> Rester(TClientDataSet& ds) {
    std::vector<std::string> rester;
    for (ds.First(); !ds.Eof(); ds.Next())
        rester.push_back(ds.FieldByName("FRITEKST2").AsString() + ":" +
                         ds.FieldByName("KREDITBELOEP").AsCurrency().ToString(2));
    return rester;
}

Currency Kr(int kroner) {
    return Currency::FromInt(kroner);
}

// A row whose FRITEKST1 equals this marker is a duplicate. Every other row, including one with
// other text in FRITEKST1, is a candidate partner.
const std::string D(kDuplikatMerke);

struct TFoldeCase {
    const char* Navn;
    std::vector<TRad> Rader;
    // Forventet lists the rows left after folding, in dataset order, in the "FRITEKST2:credit"
    // form that Rester produces.
    std::vector<std::string> Forventet;
};

// In KeyMismatchesFindNoPartner each duplicate differs from the row of the same FRITEKST2 in
// exactly one key part. None of them finds a partner, so all five vanish and the five originals
// stay at 1.00. VAT is compared exactly (25.0000001 is not 25), and "T" does not match "t". In
// EmptyKeyPartsReadAsZero the null sales point and VAT match the zeros: 4 + 1 = 5.
class Folding : public ::testing::TestWithParam<TFoldeCase> {};

TEST_P(Folding, LeavesTheExpectedLines) {
    auto ds = Posteringsdata(GetParam().Rader);
    TDatasetFunksjoner::SlaaSammenDuplikater(*ds);
    // In LinesWithoutAccountOrSourceRowsGo the row with both accounts 0 goes, while the debit-only
    // row stays even at 0.00. A row with ANTALLRADER 0 goes, but a null count or a count of 2
    // stays.
    EXPECT_EQ(Rester(*ds), GetParam().Forventet);
}

// Worked numbers. Opposite amounts: 100 and -100 both disappear and b:7 stays. Other amounts: 250
// + 100 = 350 on the non-duplicate row. Duplicate first: 5 and 6 both go to the row of 10, which
// ends at 21, while the "KODE:ANNET" row keeps its 1. Cancelled partner: -3 and 3 remove each
// other, then the duplicate 2 folds into the 40, giving 42.
INSTANTIATE_TEST_SUITE_P(
    Cases, Folding,
    ::testing::Values(
        TFoldeCase{"OppositeAmountsCancel",
                   {{.FriTekst1 = D, .FriTekst2 = "a", .KreditBeloep = Kr(100)},
                    {.FriTekst2 = "a", .KreditBeloep = Kr(-100)},
                    {.FriTekst2 = "b", .KreditBeloep = Kr(7)}},
                   {"b:7.00"}},
        TFoldeCase{"OtherAmountsAddUp",
                   {{.FriTekst2 = "a", .KreditBeloep = Kr(250)},
                    {.FriTekst1 = D, .FriTekst2 = "a", .KreditBeloep = Kr(100)}},
                   {"a:350.00"}},
        // The duplicate comes first; the partner is a later row, never a duplicate.
        TFoldeCase{"DuplicateBeforeItsPartner",
                   {{.FriTekst1 = D, .FriTekst2 = "a", .KreditBeloep = Kr(5)},
                    {.FriTekst1 = D, .FriTekst2 = "a", .KreditBeloep = Kr(6)},
                    {.FriTekst1 = "KODE:ANNET", .FriTekst2 = "a", .KreditBeloep = Kr(1)},
                    {.FriTekst2 = "a", .KreditBeloep = Kr(10)}},
                   {"a:1.00", "a:21.00"}},
        // After the first partner cancels, the next duplicate of the key finds the next.
        TFoldeCase{"CancelledPartnerPassesToTheNext",
                   {{.FriTekst2 = "a", .KreditBeloep = Kr(-3)},
                    {.FriTekst2 = "a", .KreditBeloep = Kr(40)},
                    {.FriTekst1 = D, .FriTekst2 = "a", .KreditBeloep = Kr(3)},
                    {.FriTekst1 = D, .FriTekst2 = "a", .KreditBeloep = Kr(2)}},
                   {"a:42.00"}},
        TFoldeCase{"LoneDuplicateVanishes",
                   {{.FriTekst1 = D, .FriTekst2 = "a", .KreditBeloep = Kr(5)},
                    {.FriTekst2 = "b", .KreditBeloep = Kr(5)}},
                   {"b:5.00"}},
        // Every part of the key must match: sales point, accounts, VAT, texts 2 and 3.
        TFoldeCase{"KeyMismatchesFindNoPartner",
                   {{.Utsalgssted = 2, .FriTekst2 = "s", .KreditBeloep = Kr(1)},
                    {.Kredit = 3001, .FriTekst2 = "k", .KreditBeloep = Kr(1)},
                    {.Mva = 25.0000001, .FriTekst2 = "m", .KreditBeloep = Kr(1)},
                    {.FriTekst2 = "t", .FriTekst3 = "x", .KreditBeloep = Kr(1)},
                    {.FriTekst2 = "T", .KreditBeloep = Kr(1)},
                    {.Utsalgssted = 1, .FriTekst1 = D, .FriTekst2 = "s", .KreditBeloep = Kr(9)},
                    {.Kredit = 3000, .FriTekst1 = D, .FriTekst2 = "k", .KreditBeloep = Kr(9)},
                    {.Mva = 25, .FriTekst1 = D, .FriTekst2 = "m", .KreditBeloep = Kr(9)},
                    {.FriTekst1 = D, .FriTekst2 = "t", .FriTekst3 = "y", .KreditBeloep = Kr(9)},
                    {.FriTekst1 = D, .FriTekst2 = "t", .KreditBeloep = Kr(9)}},
                   {"s:1.00", "k:1.00", "m:1.00", "t:1.00", "T:1.00"}},
        // An empty sales point and VAT read as 0 and match 0.
        TFoldeCase{
            "EmptyKeyPartsReadAsZero",
            {{.Utsalgssted = std::nullopt,
              .Mva = std::nullopt,
              .FriTekst2 = "a",
              .KreditBeloep = Kr(4)},
             {.Utsalgssted = 0, .Mva = 0, .FriTekst1 = D, .FriTekst2 = "a", .KreditBeloep = Kr(1)}},
            {"a:5.00"}},
        TFoldeCase{"LinesWithoutAccountOrSourceRowsGo",
                   {{.Kredit = 0, .Debet = 0, .FriTekst2 = "ingen konto", .KreditBeloep = Kr(5)},
                    {.Kredit = 0, .Debet = 1920, .FriTekst2 = "debet", .KreditBeloep = Kr(0)},
                    {.FriTekst2 = "null rader", .KreditBeloep = Kr(5), .AntallRader = 0},
                    {.FriTekst2 = "ukjent antall", .KreditBeloep = Kr(5)},
                    {.FriTekst2 = "to rader", .KreditBeloep = Kr(5), .AntallRader = 2}},
                   {"debet:0.00", "ukjent antall:5.00", "to rader:5.00"}}),
    [](const auto& info) { return std::string(info.param.Navn); });

// Debit 10 and 5 have the same sign and add to 15, while credit 1 and -1 sum to 0. The row
// survives because only one side is opposite.
TEST(Folding, AddsDebitAmountsAndCancelsOnlyWhenBothSidesAreOpposite) {
    auto ds = Posteringsdata({{.Kredit = 0,
                               .Debet = 1920,
                               .FriTekst2 = "a",
                               .KreditBeloep = Kr(1),
                               .DebetBeloep = Kr(10)},
                              {.Kredit = 0,
                               .Debet = 1920,
                               .FriTekst1 = D,
                               .FriTekst2 = "a",
                               .KreditBeloep = Kr(-1),
                               .DebetBeloep = Kr(5)}});
    TDatasetFunksjoner::SlaaSammenDuplikater(*ds);
    ASSERT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->FieldByName("DEBETBELOEP").AsCurrency(), Kr(15));
    EXPECT_EQ(ds->FieldByName("KREDITBELOEP").AsCurrency(), Kr(0));
}

// The copy must keep the original value "a" after the source is edited and destroyed.
TEST(DatasetCopy, IsIndependentOfItsSourceAndRefusesNone) {
    auto kilde = Posteringsdata({{.FriTekst2 = "a", .KreditBeloep = Kr(1)}});
    auto kopi = TDatasetFunksjoner::KopierDataset(kilde.get());
    kilde->Edit();
    kilde->FieldByName("FRITEKST2").SetAsString("endret");
    kilde->Post();
    kilde.reset();
    ASSERT_TRUE(kopi->Active());
    EXPECT_EQ(Rester(*kopi), std::vector<std::string>{"a:1.00"});
    // The inner catch checks the message and then rethrows, so EXPECT_THROW still sees an
    // Exception.
    EXPECT_THROW(
        try { TDatasetFunksjoner::KopierDataset(nullptr); } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Client not Assigned");
            throw;
        },
        Exception);
}

} // namespace
} // namespace sirko
