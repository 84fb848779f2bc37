// Save and load through every form: all field types, NULL beside empty values,
// Norwegian letters, extreme integers, money with four decimals, date-times before
// 1899-12-30, control characters in memos and arbitrary bytes in blobs must come back
// exactly. Files too: errors name the file.
#include "CoreTestSupport.h"
#include "core/CdsFormat.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>

namespace sirko {
namespace {

// Fills the dataset with fourteen fields, one for each type the forms must carry, and four rows:
// extremes, NULLs, zeros beside empties, and upper bounds. CreateDataSet must come after every
// AddFieldDef and before any AppendRecord.
void BuildSample(TClientDataSet& ds) {
    // The trailing true marks ID as required, which the round-trip test checks survives, so even
    // the all-NULL row still sets ID.
    ds.AddFieldDef("ID", TFieldType::ftLargeint, 0, true);
    ds.AddFieldDef("LITEN", TFieldType::ftSmallint);
    ds.AddFieldDef("TALL", TFieldType::ftInteger);
    ds.AddFieldDef("NAVN", TFieldType::ftString, 30);
    ds.AddFieldDef("BELOEP", TFieldType::ftCurrency);
    ds.AddFieldDef("FAKTOR", TFieldType::ftFloat);
    ds.AddFieldDef("AKTIV", TFieldType::ftBoolean);
    ds.AddFieldDef("DATO", TFieldType::ftDate);
    ds.AddFieldDef("TID", TFieldType::ftTime);
    ds.AddFieldDef("STEMPEL", TFieldType::ftDateTime);
    ds.AddFieldDef("NOTAT", TFieldType::ftMemo);
    ds.AddFieldDef("DATA", TFieldType::ftBlob);
    // A name with spaces, parentheses, a slash and non-ASCII letters is not a valid XML attribute
    // name, yet it must come back unchanged.
    ds.AddFieldDef("Lengde (cm)/Øre", TFieldType::ftInteger);
    ds.AddFieldDef("RowState", TFieldType::ftSmallint); // the name of XML's row status attribute
    ds.CreateDataSet();
    const auto dt = [](TDateTime v) { return Variant::FromDateTime(v); };
    // Row 1 holds the largest int64, the smallest Smallint and Integer, a leap day, a time one
    // millisecond before midnight and a timestamp in 1850. The blob string is built with an
    // explicit length of 8 because it starts with a NUL byte, and without that length it would be
    // empty.
    ds.AppendRecord({std::numeric_limits<int64_t>::max(), -32768,
                     std::numeric_limits<int32_t>::min(), "æøå ÆØÅ €", Currency::FromRaw(-12345678),
                     0.1, true, dt(EncodeDate(2024, 2, 29)), dt(EncodeTime(23, 59, 59, 999)),
                     dt(EncodeDateTime(1850, 6, 15, 10, 30, 0, 123)),
                     "Linje 1\r\nLinje \"2\" & <3> 'x'\ttab æ",
                     TBytes{std::string("\0\xFF\x01 <&>\"", 8)}, 17, 3});
    // Default Variants are NULL, so row 2 is NULL in every field except ID, which holds the
    // smallest int64.
    std::vector<Variant> nulls(14);
    nulls[0] = std::numeric_limits<int64_t>::min();
    ds.AppendRecord(nulls);
    // Row 3 puts zero and empty values beside NULL: an empty string, memo and blob, money of one
    // raw unit, day zero as a date and as a time, and a NULL integer. A form that folds empty into
    // NULL or drops the smallest unit fails here.
    ds.AppendRecord({0, 0, 0, "", Currency::FromRaw(1), -1e300, false, dt(EncodeDate(1899, 12, 30)),
                     dt(0), dt(EncodeDate(2000, 1, 1)), "", TBytes{}, Variant(), 0});
    // Row 4 holds a 15-character name inside the size of 30, a large raw money value, a NULL
    // boolean, year 1 and the last millisecond of 9999, a 5000-character memo and a 70000-byte
    // blob.
    ds.AppendRecord({1, 1, 1, std::string(14, 'k') + "x", Currency::FromRaw(922337203685477),
                     8.800000000000001, Variant(), dt(EncodeDate(1, 1, 1)),
                     dt(EncodeTime(0, 0, 0, 1)), dt(EncodeDateTime(9999, 12, 31, 23, 59, 59, 999)),
                     std::string(5000, 'm'), TBytes{std::string(70000, '\xAB')}, -1, 12});
}

// Turns each physical row into comparable Variants. NULL stays an empty Variant, text and blob
// cells become their text bytes, and every other cell is replaced by its GetInt value.
std::vector<std::vector<Variant>> AllRows(const TClientDataSet& ds) {
    std::vector<std::vector<Variant>> rows;
    for (size_t r = 0; r < ds.PhysicalRowCount(); ++r) {
        rows.emplace_back();
        for (int f = 0; f < ds.FieldCount(); ++f) {
            const TCell& cell = ds.PhysicalRow(r)[f];
            rows.back().push_back(cell.IsNull() ? Variant() : Variant(std::string(cell.GetText())));
            // Numbers compare by their 8 bytes, text by its bytes.
            if (!cell.IsNull() && !IsTextType(ds.Fields(f).DataType()) &&
                ds.Fields(f).DataType() != TFieldType::ftBlob)
                rows.back().back() = Variant(cell.GetInt());
        }
    }
    return rows;
}

class CdsRoundTrip : public ::testing::TestWithParam<TDataPacketFormat> {};

TEST_P(CdsRoundTrip, EveryTypeAndEdgeValueComesBackExactly) {
    TClientDataSet original;
    BuildSample(original);
    // These bytes are kept as the reference for the second save at the end.
    const std::string packet = SaveDataPacket(original, GetParam());
    TClientDataSet back;
    LoadDataPacket(back, packet, "roundtrip");

    // ASSERT stops the test here, since the loop and AllRows index fields by position.
    ASSERT_EQ(back.FieldCount(), original.FieldCount());
    for (int f = 0; f < original.FieldCount(); ++f) {
        SCOPED_TRACE(original.Fields(f).FieldName());
        EXPECT_EQ(back.Fields(f).FieldName(), original.Fields(f).FieldName());
        EXPECT_EQ(back.Fields(f).DataType(), original.Fields(f).DataType());
        EXPECT_EQ(back.Fields(f).Size(), original.Fields(f).Size());
        EXPECT_EQ(back.Fields(f).Def().Required, original.Fields(f).Def().Required);
    }
    // Whole tables are compared, so a single wrong cell shows as a mismatch of the vectors.
    EXPECT_EQ(AllRows(back), AllRows(original));
    // Saved again, the packet is the same: nothing drifts on a second pass.
    EXPECT_EQ(SaveDataPacket(back, GetParam()), packet);
}

// Runs the round trip once in each of the three forms. The lambda names each instance, and its
// default branch covers dfXMLUTF8.
INSTANTIATE_TEST_SUITE_P(AllForms, CdsRoundTrip,
                         ::testing::Values(TDataPacketFormat::dfBinary, TDataPacketFormat::dfXML,
                                           TDataPacketFormat::dfXMLUTF8),
                         [](const auto& info) {
                             switch (info.param) {
                             case TDataPacketFormat::dfBinary:
                                 return "Binary";
                             case TDataPacketFormat::dfXML:
                                 return "Xml";
                             default:
                                 return "XmlUtf8";
                             }
                         });

TEST(CdsSave, ValuesNoFormCanHoldAreRefusedWithTheirPlace) {
    // Only these two forms are checked for refusals.
    for (TDataPacketFormat format : {TDataPacketFormat::dfBinary, TDataPacketFormat::dfXML}) {
        TClientDataSet ds;
        // The dataset name appears in the error message.
        ds.Name = "cdsData";
        ds.AddFieldDef("BELOEP", TFieldType::ftCurrency);
        ds.AddFieldDef("DATO", TFieldType::ftDateTime);
        ds.CreateDataSet();
        // Row 1 is valid, so the error must come from row 2, with rows numbered from 1.
        ds.AppendRecord({Currency::FromInt(1), Variant()});
        ds.AppendRecord({Currency::FromRaw(std::numeric_limits<int64_t>::max()), Variant()});
        try {
            SaveDataPacket(ds, format);
            ADD_FAILURE() << "no error";
        } catch (const ECdsFormatError& e) {
            EXPECT_EQ(std::string(e.what()), "Kan ikke lagre datasettet cdsData: felt BELOEP, rad "
                                             "2: beløpet er utenfor gyldig område");
        }
        // Clears the rows but keeps the fields, so the next appended row is row 1 again.
        ds.EmptyDataSet();
        // 1e9 days lies far beyond 9999-12-31, which the sample saves without error.
        ds.AppendRecord({Variant(), Variant::FromDateTime(1e9)});
        try {
            SaveDataPacket(ds, format);
            ADD_FAILURE() << "no error";
        } catch (const ECdsFormatError& e) {
            EXPECT_EQ(std::string(e.what()), "Kan ikke lagre datasettet cdsData: felt DATO, rad 1: "
                                             "dato og tid er utenfor gyldig område");
        }
    }
}

TEST(CdsFiles, SaveAndLoadThroughFilesDetectTheForm) {
    sirko::testing::TempFolder folder("cds");
    TClientDataSet original;
    BuildSample(original);
    original.SaveToFile(folder.File("data.cds"));
    original.SaveToFile(folder.File("data.cds.xml"), TDataPacketFormat::dfXMLUTF8);
    for (const char* name : {"data.cds", "data.cds.xml"}) {
        TClientDataSet back;
        // LoadFromFile gets no form argument, so it must tell the binary and XML files apart by
        // itself.
        back.LoadFromFile(folder.File(name));
        EXPECT_EQ(AllRows(back), AllRows(original)) << name;
        // After loading, the cursor stands on the first record.
        EXPECT_EQ(back.RecNo(), 1);
    }

    TClientDataSet ds;
    const std::string missing = folder.File("missing.cds");
    try {
        ds.LoadFromFile(missing);
        ADD_FAILURE() << "no error";
    } catch (const ECdsFormatError& e) {
        // The message carries the full path and the system's error text.
        EXPECT_EQ(std::string(e.what()),
                  "Kan ikke åpne filen " + missing + ": No such file or directory");
    }
    const std::string broken = folder.File("broken.cds");
    // The temporary stream closes at the end of the statement, so the five bytes are on disk
    // before the load. They begin with the four bytes the binary signature uses, so the file is
    // taken as binary and fails on its short header.
    std::ofstream(broken, std::ios::binary) << std::string("\x96\x19\xE0\xBD\x01", 5);
    try {
        ds.LoadFromFile(broken);
        ADD_FAILURE() << "no error";
    } catch (const ECdsFormatError& e) {
        // This message starts with the path alone and gives the offset, the 24 bytes a header
        // needs and the 5 that remain.
        EXPECT_EQ(std::string(e.what()),
                  broken + ": avkortet ved byte 0: hodet trenger 24 byte, bare 5 igjen");
    }
    try {
        // The missing directories make the file impossible to create, and the error uses the
        // create wording, not the open wording.
        original.SaveToFile(folder.File("no/such/folder.cds"));
        ADD_FAILURE() << "no error";
    } catch (const ECdsFormatError& e) {
        EXPECT_EQ(std::string(e.what()), "Kan ikke opprette filen " +
                                             folder.File("no/such/folder.cds") +
                                             ": No such file or directory");
    }
}

} // namespace
} // namespace sirko
