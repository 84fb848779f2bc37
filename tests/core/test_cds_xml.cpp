// The XML datapacket form: the example of the format description read and written
// exactly in both variants, the unmerged form, the value syntax of other writers, and
// garbage that must fail with a message naming the source.
#include "CdsTestSupport.h"
#include "core/CdsFormat.h"

#include <gtest/gtest.h>

namespace sirko {
namespace {

// A packet with an i4 field and a string field 20 wide. The second row has no NAVN attribute,
// which loads as NULL, and the first row writes its first letter as a numeric character reference.
const std::string kExampleBody =
    "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"ZNR\" fieldtype=\"i4\"/>"
    "<FIELD attrname=\"NAVN\" fieldtype=\"string\" WIDTH=\"20\"/></FIELDS><PARAMS/></METADATA>"
    "<ROWDATA><ROW ZNR=\"5\" NAVN=\"&#198;bler\"/><ROW ZNR=\"6\"/></ROWDATA></DATAPACKET>";
// The declaration and the two spaces before the root must be exactly what the dfXML writer emits,
// because saved output is compared to this string byte for byte.
const std::string kExample = "<?xml version=\"1.0\" standalone=\"yes\"?>  " + kExampleBody;

using sirko::testing::ViewRows;

// Wraps field and row fragments in the same declaration and envelope as kExample. The params
// argument replaces the empty PARAMS element, which lets a case add a CHANGE_LOG.
std::string Packet(const std::string& fields, const std::string& rows,
                   const std::string& params = "<PARAMS/>") {
    return "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET "
           "Version=\"2.0\"><METADATA><FIELDS>" +
           fields + "</FIELDS>" + params + "</METADATA><ROWDATA>" + rows +
           "</ROWDATA></DATAPACKET>";
}

TEST(CdsXml, ReadsAndWritesTheExampleInBothVariants) {
    TClientDataSet ds;
    LoadDataPacket(ds, kExample, "example.xml");
    ASSERT_EQ(ds.FieldCount(), 2);
    EXPECT_EQ(ds.Fields(0).DataType(), TFieldType::ftInteger);
    EXPECT_EQ(ds.Fields(1).DataType(), TFieldType::ftString);
    EXPECT_EQ(ds.Fields(1).Size(), 20);
    // The missing NAVN comes back as NULL, not as an empty string.
    EXPECT_EQ(ViewRows(ds), (std::vector<std::vector<Variant>>{{5, "Æbler"}, {6, Variant()}}));

    // The plain XML variant writes the letter as a reference again, so the output equals the
    // input.
    EXPECT_EQ(SaveDataPacket(ds, TDataPacketFormat::dfXML), kExample);
    const std::string utf8 = SaveDataPacket(ds, TDataPacketFormat::dfXMLUTF8);
    // The UTF-8 variant differs in two places: an encoding attribute in the declaration, and raw
    // UTF-8 bytes in place of the reference.
    std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>  " + kExampleBody;
    // The reference is six characters long and is replaced by the two UTF-8 bytes of the same
    // letter.
    expected.replace(expected.find("&#198;"), 6, "\xC3\x86");
    EXPECT_EQ(utf8, expected);

    TClientDataSet back;
    // Reading the UTF-8 output gives the same rows, so both variants load alike.
    LoadDataPacket(back, utf8, "utf8.xml");
    EXPECT_EQ(ViewRows(back), ViewRows(ds));
}

// Rows carrying RowState attributes, plus a CHANGE_LOG in PARAMS, must resolve to the rows a
// merged packet holds.
TEST(CdsXml, ResolvesRowStatesAndTheChangeLog) {
    const std::string fields = "<FIELD attrname=\"ZNR\" fieldtype=\"i4\"/><FIELD attrname=\"NAVN\" "
                               "fieldtype=\"string\" WIDTH=\"20\"/>";
    TClientDataSet ds;
    LoadDataPacket(
        ds,
        Packet(fields,
               "<ROW RowState=\"4\" ZNR=\"5\" NAVN=\"&#198;bler\"/><ROW RowState=\"4\" ZNR=\"6\"/>",
               "<PARAMS CHANGE_LOG=\"1 0 4 2 0 4\"/>"),
        "unmerged.xml");
    // These are the same two rows as in the merged example.
    EXPECT_EQ(ViewRows(ds), (std::vector<std::vector<Variant>>{{5, "Æbler"}, {6, Variant()}}));

    // Row 3 modifies row 1: an absent ZNR there is "unchanged", not NULL.
    LoadDataPacket(
        ds,
        Packet(fields,
               "<ROW RowState=\"5\" ZNR=\"5\" NAVN=\"Epler\"/><ROW RowState=\"4\" ZNR=\"6\"/>"
               "<ROW RowState=\"12\" NAVN=\"P&#230;rer\"/><ROW RowState=\"14\" ZNR=\"9\"/>",
               "<PARAMS CHANGE_LOG=\"1 0 4 2 0 4 3 1 8 4 0 4 4 0 2\"/>"),
        "edited.xml");
    // Row 1 keeps ZNR 5 and takes NAVN from row 3, and the row with ZNR 9 is absent from the
    // result. So the log decides which rows survive, not the order of the ROW elements.
    EXPECT_EQ(ViewRows(ds), (std::vector<std::vector<Variant>>{{5, "Pærer"}, {6, Variant()}}));
}

TEST(CdsXml, ReadsTheValueSyntaxOfOtherWriters) {
    TClientDataSet ds;
    LoadDataPacket(
        ds,
        Packet(
            "<FIELD attrname=\"D\" fieldtype=\"date\"/><FIELD attrname=\"T\" fieldtype=\"time\"/>"
            "<FIELD attrname=\"S\" fieldtype=\"dateTime\"/><FIELD attrname=\"S2\" "
            "fieldtype=\"dateTime\"/>"
            "<FIELD attrname=\"B\" fieldtype=\"boolean\"/><FIELD attrname=\"F\" fieldtype=\"r8\"/>"
            "<FIELD attrname=\"BCD\" fieldtype=\"fixed\" DECIMALS=\"4\" WIDTH=\"10\"/>"
            "<FIELD attrname=\"M\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>"
            "<FIELD attrname=\"G\" fieldtype=\"bin.hex\" SUBTYPE=\"Graphics\"/>"
            "<FIELD fieldname=\"Length (cm)\" attrname=\"Length__cm_\" fieldtype=\"ui2\"/>"
            "<FIELD attrname=\"W\" fieldtype=\"string.uni\" WIDTH=\"40\"/>",
            "<ROW Length__cm_=\"65535\" D=\"19930101\" T=\"10:00:00000\" "
            "S=\"19950202T01:05:03000\" "
            "S2=\"19881228\" B=\"true\" F=\"1.5e3\" BCD=\"3.0000\" "
            "M=\"a&#013;&#010;&quot;b&quot;\" G=\"AP8B\" "
            "W=\"&#216;l\"/>"),
        "other.xml");
    ASSERT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.FieldByName("D").AsDateTime(), EncodeDate(1993, 1, 1));
    EXPECT_EQ(ds.FieldByName("T").AsDateTime(), EncodeTime(10, 0, 0));
    EXPECT_EQ(ds.FieldByName("S").AsDateTime(), EncodeDateTime(1995, 2, 2, 1, 5, 3));
    // A dateTime value with no time part loads as midnight of that date.
    EXPECT_EQ(ds.FieldByName("S2").AsDateTime(), EncodeDate(1988, 12, 28));
    EXPECT_TRUE(ds.FieldByName("B").AsBoolean());
    // 1.5e3 is exactly representable as a double, so exact equality holds.
    EXPECT_EQ(ds.FieldByName("F").AsFloat(), 1500.0);
    // A fixed field with four decimals becomes a currency field.
    EXPECT_EQ(ds.FieldByName("BCD").DataType(), TFieldType::ftCurrency);
    EXPECT_EQ(ds.FieldByName("BCD").AsCurrency(), Currency::FromInt(3));
    EXPECT_EQ(ds.FieldByName("M").DataType(), TFieldType::ftMemo);
    // The Text subtype holds plain text with character references, here CR LF and quotes, rather
    // than base64.
    EXPECT_EQ(ds.FieldByName("M").AsString(), "a\r\n\"b\"");
    EXPECT_EQ(ds.FieldByName("G").DataType(), TFieldType::ftBlob);
    // The Graphics value is base64: AP8B gives the three bytes checked here. They include a NUL,
    // hence the explicit length.
    EXPECT_EQ(ds.FieldByName("G").AsVariant(), Variant(TBytes{std::string("\0\xFF\x01", 3)}));
    // The field is found by its fieldname, while the row attribute uses the attrname. 65535 is the
    // largest ui2 value.
    EXPECT_EQ(ds.FieldByName("Length (cm)").AsInteger(), 65535);
    // WIDTH 40 gives a Size of 20, half the width.
    EXPECT_EQ(ds.FieldByName("W").Size(), 20);
    EXPECT_EQ(ds.FieldByName("W").AsString(), "Øl");
}

TEST(CdsXml, HandMadeWindows1252FileIsRead) {
    TClientDataSet ds;
    // The literal breaks after \xC6 because a hex escape swallows every hex digit that follows,
    // and b is one.
    LoadDataPacket(ds,
                   Packet("<FIELD attrname=\"NAVN\" fieldtype=\"string\" WIDTH=\"20\"/>",
                          "<ROW NAVN=\"\xC6"
                          "bler\"/>"),
                   "ansi.xml");
    // The single byte 0xC6, in a file whose declaration has no encoding attribute, is read as
    // Windows-1252 and comes back as Æ.
    EXPECT_EQ(ds.FieldByName("NAVN").AsString(), "Æbler");
}

// Each malformed input must throw ECdsFormatError with a message that starts with the source name
// passed to LoadDataPacket.
TEST(CdsXml, GarbageFailsWithTheSourceAndTheFault) {
    const std::string i4 = "<FIELD attrname=\"ZNR\" fieldtype=\"i4\"/>";
    // In the cases below, the bad number fails on row 2 after row 1 parses. 4294967296 is 2^32 and
    // does not fit an i4, 20230230 names a thirtieth of February, and * is not a base64 character.
    struct Case {
        const char* what;
        std::string data;
        const char* message;
    } cases[] = {
        {"unclosed", "<DATAPACKET><METADATA>",
         "DATA.XML: ikke velformet XML: Start-end tags mismatch ved byte 21"},
        {"not XML at all", "hello",
         "DATA.XML: ikke en datapakke: den begynner med 68 65 6C 6C, verken den binære signaturen "
         "96 19 E0 BD eller XML"},
        {"other root", "<?xml version=\"1.0\"?><FOO/>",
         "DATA.XML: rotelementet i XML-en er <FOO>, ikke <DATAPACKET>"},
        {"no fields", "<DATAPACKET/>", "DATA.XML: datapakken har ikke noe METADATA/FIELDS-element"},
        {"unknown type", Packet("<FIELD attrname=\"X\" fieldtype=\"r16\"/>", ""),
         "DATA.XML: felt X: fieldtype \"r16\" støttes ikke"},
        {"nested",
         Packet("<FIELD attrname=\"D\" fieldtype=\"nested\"><FIELDS/><PARAMS/></FIELD>", ""),
         "DATA.XML: felt D: nestede datasett og sammensatte felt støttes ikke"},
        {"bad number", Packet(i4, "<ROW ZNR=\"5\"/><ROW ZNR=\"5x\"/>"),
         "DATA.XML: felt ZNR, rad 2: \"5x\" er ikke en gyldig Integer-verdi"},
        {"out of range", Packet(i4, "<ROW ZNR=\"4294967296\"/>"),
         "DATA.XML: felt ZNR, rad 1: \"4294967296\" er ikke en gyldig Integer-verdi"},
        {"bad date", Packet("<FIELD attrname=\"D\" fieldtype=\"date\"/>", "<ROW D=\"20230230\"/>"),
         "DATA.XML: felt D, rad 1: \"20230230\" er ikke en gyldig Date-verdi"},
        {"bad base64",
         Packet("<FIELD attrname=\"B\" fieldtype=\"bin.hex\" SUBTYPE=\"Binary\"/>",
                "<ROW B=\"A*==\"/>"),
         "DATA.XML: felt B, rad 1: verdien er ikke base64"},
        {"bad RowState", Packet(i4, "<ROW RowState=\"x\"/>"),
         "DATA.XML: rad 1: RowState \"x\" er ikke en poststatus"},
        {"bad change log", Packet(i4, "", "<PARAMS CHANGE_LOG=\"1 0 x\"/>"),
         "DATA.XML: CHANGE_LOG har noe som ikke er et tall"},
    };
    // Each case gets a fresh dataset, and SCOPED_TRACE names the case when it fails.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TClientDataSet ds;
        try {
            LoadDataPacket(ds, c.data, "DATA.XML");
            ADD_FAILURE() << "no error";
        } catch (const ECdsFormatError& e) {
            // Messages are compared whole, so row numbers counted from 1 and the quoted values
            // must match exactly.
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

} // namespace
} // namespace sirko
