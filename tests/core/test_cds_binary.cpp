// The binary .CDS form against packets built byte by byte: the worked example of
// the format description (read and written back identically), the unmerged form with
// a change log, the wider set of packet types other writers use, and damaged files,
// which must fail with a message that names the file and the fault.
#include "CdsTestSupport.h"
#include "core/CdsFormat.h"

#include <gtest/gtest.h>

#include <cstring>

namespace sirko {
namespace {

// Little-endian byte building for hand-made packets.
class Bytes {
public:
    // Appends the low eight bits of v as one byte.
    Bytes& U8(unsigned v) {
        out_ += static_cast<char>(v);
        return *this;
    }
    Bytes& U16(unsigned v) { return Raw(static_cast<uint16_t>(v)); }
    Bytes& U32(uint32_t v) { return Raw(v); }
    Bytes& I64(int64_t v) { return Raw(v); }
    Bytes& F64(double v) { return Raw(v); }
    Bytes& Text(std::string_view s) {
        out_ += s;
        return *this;
    }
    // A one-byte length followed by the text, which is how names appear in the packet.
    Bytes& Name(std::string_view s) { return U8(static_cast<unsigned>(s.size())).Text(s); }
    Bytes& Add(const std::string& s) {
        out_ += s;
        return *this;
    }
    const std::string& Str() const { return out_; }
    // Lets a Bytes chain be returned or passed wherever a std::string is expected, as Field and
    // Packet do.
    operator std::string() const { return out_; }

private:
    // Copies the value's bytes in host order, so the words come out little-endian on a
    // little-endian machine.
    template <typename T> Bytes& Raw(T v) {
        out_.append(reinterpret_cast<const char*>(&v), sizeof v);
        return *this;
    }
    std::string out_;
};

// A field or packet property: name, size, type word, value bytes.
std::string Prop(std::string_view name, unsigned size, unsigned type, const std::string& value) {
    // Name, two-byte size, two-byte type word, then the value bytes. kWidth20 is "WIDTH", size 2,
    // type 0x02 and the two bytes of 20.
    return Bytes().Name(name).U16(size).U16(type).Add(value);
}
std::string TextProp(std::string_view name, std::string_view value) {
    // The value is a two-byte length that counts the trailing NUL, then the text, then the NUL:
    // "Autoinc" gives a length of 8.
    return Prop(name, 2, 0x49,
                Bytes().U16(static_cast<unsigned>(value.size() + 1)).Text(value).U8(0));
}
std::string Field(std::string_view name, unsigned size, unsigned type,
                  std::vector<std::string> props = {}, unsigned attributes = 0) {
    Bytes b;
    // After the name come the size, the type, the attribute word and the count of the properties
    // that follow, each two bytes.
    b.Name(name).U16(size).U16(type).U16(attributes).U16(static_cast<unsigned>(props.size()));
    for (const auto& p : props)
        b.Add(p);
    return b;
}
// Header + fields + packet properties + records, with the offsets filled in.
std::string Packet(const std::vector<std::string>& fields,
                   const std::vector<std::string>& packetProps, unsigned recordCount,
                   const std::string& records) {
    Bytes meta;
    for (const auto& f : fields)
        meta.Add(f);
    meta.U16(static_cast<unsigned>(packetProps.size()));
    for (const auto& p : packetProps)
        meta.Add(p);
    // The 24 header bytes are: signature at 0, a word of 1 at 4, the header length 24 at 8, the
    // field count at 12, the record count at 14, a word of 3 at 18, and at 22 the offset where the
    // records begin. The tests patch bytes 8, 12 and 22 to break a packet.
    return Bytes()
        .Text("\x96\x19\xE0\xBD")
        .U32(1)
        .U32(24)
        .U16(static_cast<unsigned>(fields.size()))
        .U32(recordCount)
        .U32(3)
        .U16(static_cast<unsigned>(24 + meta.Str().size()))
        .Add(meta)
        .Add(records);
}

// Shared by the string fields whose width is 20.
const std::string kWidth20 = Prop("WIDTH", 2, 0x02, Bytes().U16(20));

// The worked example: ZNR (integer) and NAVN (string 20), rows (5, 'Æbler') and (6, NULL).
std::string WorkedExample() {
    // Records start at 63 (0x3F). Each opens with two bytes, the second holding two bits per
    // field, then the present values. Record 1 is 1 + 1 + 4 + 1 + 5 = 12 bytes and ends at 75
    // (0x4B). In record 2 the mark 0x04 leaves NAVN out, so it ends after ZNR at 81.
    return Packet({Field("ZNR", 4, 0x01), Field("NAVN", 1, 0x49, {kWidth20})}, {}, 2,
                  Bytes()
                      .U8(0)
                      .U8(0x00)
                      .U32(5)
                      .U8(5)
                      .Text("\xC6"
                            "bler")
                      .U8(0)
                      .U8(0x04)
                      .U32(6));
}

using sirko::testing::ViewRows;

// Loads into target when one is given, else into a scratch dataset. Answers the ECdsFormatError
// text, or "(no error)" when the load succeeds; other exceptions pass through.
std::string LoadError(const std::string& data, TClientDataSet* target = nullptr) {
    TClientDataSet local;
    try {
        LoadDataPacket(target ? *target : local, data, "TEST.CDS");
    } catch (const ECdsFormatError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(CdsBinary, ReadsTheWorkedExampleAndWritesItBackByteForByte) {
    const std::string example = WorkedExample();
    // Metadata is 12 bytes for ZNR, 25 for NAVN with its WIDTH and 2 for the empty packet-property
    // count. So the records start at 24 + 39 = 63, and byte 0x16 is the low byte of that offset.
    ASSERT_EQ(example.size(), 81u);
    EXPECT_EQ(static_cast<unsigned char>(example[0x16]), 0x3F);

    TClientDataSet ds;
    LoadDataPacket(ds, example, "example");
    ASSERT_EQ(ds.FieldCount(), 2);
    EXPECT_EQ(ds.Fields(0).FieldName(), "ZNR");
    EXPECT_EQ(ds.Fields(0).DataType(), TFieldType::ftInteger);
    EXPECT_EQ(ds.Fields(1).DataType(), TFieldType::ftString);
    EXPECT_EQ(ds.Fields(1).Size(), 20);
    // Loading leaves the cursor on the first record.
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(ViewRows(ds), (std::vector<std::vector<Variant>>{{5, "Æbler"}, {6, Variant()}}));

    // Saving must reproduce every byte, the offsets included.
    EXPECT_EQ(SaveDataPacket(ds, TDataPacketFormat::dfBinary), example);

    // Built through the ordinary API, the same data gives the same bytes.
    TClientDataSet built;
    built.AddFieldDef("ZNR", TFieldType::ftInteger);
    built.AddFieldDef("NAVN", TFieldType::ftString, 20);
    built.CreateDataSet();
    built.AppendRecord({5, "Æbler"});
    built.AppendRecord({6, Variant()});
    // Appending Variant() stores NULL, which must write the same 0x04 mark as the hand-built
    // packet.
    EXPECT_EQ(built.SaveToString(), example);
}

// The example saved without merging, and a later edit, delete and insert on top of it.
TEST(CdsBinary, ResolvesTheChangeLogToTheCurrentRows) {
    // Builds the CHANGE_LOG property: a count, then the numbers, which are read as triples
    // (record, previous, kind).
    auto changeLog = [](std::vector<uint32_t> numbers) {
        Bytes value;
        value.U32(static_cast<uint32_t>(numbers.size()));
        for (uint32_t n : numbers)
            value.U32(n);
        return Prop("CHANGE_LOG", 4, 0x82, value);
    };
    const std::vector<std::string> fields = {Field("ZNR", 4, 0x01),
                                             Field("NAVN", 1, 0x49, {kWidth20})};

    // Two fresh appends; the never-assigned NAVN is marked "unchanged" (bits 2).
    std::string unmerged = Packet(fields, {changeLog({1, 0, 4, 2, 0, 4})}, 2,
                                  Bytes()
                                      .U8(4)
                                      .U8(0)
                                      .U32(5)
                                      .U8(5)
                                      .Text("\xC6"
                                            "bler")
                                      .U8(4)
                                      .U8(0x08)
                                      .U32(6));
    // The change log adds 43 bytes of metadata: the name 11, size and type 4, and the count plus
    // six numbers 28. That moves the records to 63 + 43 = 106, which is 0x6A.
    EXPECT_EQ(static_cast<unsigned char>(unmerged[0x16]), 0x6A);
    TClientDataSet ds;
    LoadDataPacket(ds, unmerged, "unmerged");
    EXPECT_EQ(ViewRows(ds), (std::vector<std::vector<Variant>>{{5, "Æbler"}, {6, Variant()}}));

    // Record 1 (ZNR 5) was modified into record 4, which keeps ZNR ("unchanged") and
    // sets NAVN; record 3 was inserted and then deleted; record 5 is a later insert.
    std::string edited =
        Packet(fields, {changeLog({1, 0, 4, 2, 0, 4, 3, 0, 4, 4, 1, 8, 3, 0, 2, 5, 0, 4})}, 5,
               Bytes()
                   .U8(0x05)
                   .U8(0)
                   .U32(5)
                   .U8(5)
                   .Text("\xC6"
                         "bler")
                   .U8(0x04)
                   .U8(0x04)
                   .U32(6)
                   .U8(0x06)
                   .U8(0x00)
                   .U32(7)
                   .U8(1)
                   .Text("x")
                   .U8(0x0C)
                   .U8(0x02)
                   .U8(5)
                   .Text("P\xE6rer")
                   .U8(0x04)
                   .U8(0x04)
                   .U32(8));
    // Following the links, record 4 stands for record 1 and takes its ZNR, record 3 is gone, and
    // the view holds ZNR 5, 6 and 8.
    LoadDataPacket(ds, edited, "edited");
    EXPECT_EQ(ViewRows(ds),
              (std::vector<std::vector<Variant>>{{5, "Pærer"}, {6, Variant()}, {8, Variant()}}));

    // Without a change log an "unchanged" field has no earlier version: it is NULL.
    std::string noLog = Packet(fields, {}, 1, Bytes().U8(4).U8(0x0A));
    // The mark 0x0A flags both fields as unchanged, so with no earlier record both read as NULL.
    LoadDataPacket(ds, noLog, "no log");
    EXPECT_EQ(ViewRows(ds), (std::vector<std::vector<Variant>>{{Variant(), Variant()}}));

    EXPECT_EQ(
        LoadError(Packet(fields, {changeLog({1, 0})}, 0, "")),
        "TEST.CDS: endringsloggen har 2 tall, ikke et helt antall tripler (post, forrige, art)");
    // Record 2 names 1 as its previous and record 1 names 2, so the chain never ends.
    EXPECT_EQ(LoadError(Packet(fields, {changeLog({2, 1, 8, 1, 2, 8})}, 2,
                               Bytes().U8(0x09).U8(0x0A).U8(0x08).U8(0x0A))),
              "TEST.CDS: endringsloggen lenker postene i en sløyfe");
    // Record 9 lies outside the single stored record.
    EXPECT_EQ(LoadError(Packet(fields, {changeLog({9, 0, 4})}, 1, Bytes().U8(4).U8(0x05))),
              "TEST.CDS: oppføringen (9, 0) i endringsloggen passer ikke til de 1 lagrede postene");
}

struct ReadCase {
    const char* what;
    std::string field; // one descriptor
    std::string value; // the bytes of one present value
    TFieldType type;
    int size;
    Variant expected;
};

// Types that other writers put into packets and that the dataset reads as its own.
TEST(CdsBinary, ReadsTheTypesOfOtherWriters) {
    // Currency from its raw value, counted in ten-thousandths: 1234500 is 123.45, and -12346 is
    // -1.2346.
    const auto money = [](int64_t raw) { return Variant(Currency::FromRaw(raw)); };
    // The WIDTH of a wide string counts bytes, so 40 gives a size of 20 characters. The 10 value
    // bytes are five UTF-16 units.
    const ReadCase cases[] = {
        {"wide string", Field("S", 1, 0x4A, {Prop("WIDTH", 2, 0x02, Bytes().U16(40))}),
         Bytes().U8(10).Text(std::string("\xC6\0b\0l\0e\0r\0", 10)), TFieldType::ftString, 20,
         "Æbler"},
        {"wide string with a surrogate pair", Field("S", 1, 0x4A),
         Bytes().U8(4).Text(std::string("\x3D\xD8\x00\xDE", 4)), TFieldType::ftString, 0,
         "\xF0\x9F\x98\x80"},
        {"fixed string ends at NUL", Field("S", 6, 0x09), std::string("AB\xD8\0zz", 6),
         TFieldType::ftString, 6, "ABØ"},
        {"BCD 123.45 (10,2)",
         Field(
             "B", 7, 0x05,
             {Prop("WIDTH", 2, 0x02, Bytes().U16(10)), Prop("DECIMALS", 2, 0x02, Bytes().U16(2))}),
         std::string("\x0A\x02\x00\x00\x01\x23\x45", 7), TFieldType::ftCurrency, 0, money(1234500)},
        {"negative FMTBCD rounds to 4 places",
         Field("B", 6, 0x12, {Prop("DECIMALS", 2, 0x02, Bytes().U16(4))}),
         std::string("\x07\x86\x12\x34\x56\x70", 6), TFieldType::ftCurrency, 0, money(-12346)},
        {"BCD with 6 places is a float",
         Field("B", 5, 0x05, {Prop("DECIMALS", 2, 0x02, Bytes().U16(6))}),
         std::string("\x06\x06\x12\x50\x00", 5), TFieldType::ftFloat, 0, 0.125},
        {"UINT 2", Field("U", 2, 0x02), Bytes().U16(65535), TFieldType::ftInteger, 0, 65535},
        {"UINT 4", Field("U", 4, 0x02), Bytes().U32(4000000000u), TFieldType::ftLargeint, 0,
         int64_t{4000000000}},
        {"INT 1 is sign-extended", Field("I", 1, 0x01), Bytes().U8(0xFE), TFieldType::ftSmallint, 0,
         -2},
        {"SINGLE", Field("F", 4, 0x1B), Bytes().U32(0x3FC00000), TFieldType::ftFloat, 0, 1.5},
        {"AutoInc", Field("ID", 4, 0x01, {TextProp("SUBTYPE", "Autoinc")}, 0x02), Bytes().U32(7),
         TFieldType::ftInteger, 0, 7},
        {"wide memo", Field("M", 4, 0x4B, {TextProp("SUBTYPE", "WideText")}),
         Bytes().U32(6).Text(std::string("\xF8\0\r\0\n\0", 6)), TFieldType::ftMemo, 0, "ø\r\n"},
        {"SQL date-time", Field("T", 16, 0x11, {TextProp("SUBTYPE", "Formatted")}),
         Bytes().U16(2024).U16(2).U16(29).U16(13).U16(45).U16(30).U32(250), TFieldType::ftDateTime,
         0, Variant::FromDateTime(EncodeDateTime(2024, 2, 29, 13, 45, 30, 250))},
        {"graphic is a blob", Field("G", 4, 0x4B, {TextProp("SUBTYPE", "Graphics")}),
         Bytes().U32(3).Text(std::string("\0\xFF\x01", 3)), TFieldType::ftBlob, 0,
         TBytes{std::string("\0\xFF\x01", 3)}},
        {"boolean: any non-zero is true", Field("B", 2, 0x03), Bytes().U16(0x100),
         TFieldType::ftBoolean, 0, true},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        TClientDataSet ds;
        // One record whose two leading bytes are zero, so its single field is present.
        LoadDataPacket(ds, Packet({c.field}, {}, 1, Bytes().U8(0).U8(0).Add(c.value)), c.what);
        ASSERT_EQ(ds.FieldCount(), 1);
        EXPECT_EQ(ds.Fields(0).DataType(), c.type);
        // Size 0 is expected for the types that carry no character width.
        EXPECT_EQ(ds.Fields(0).Size(), c.size);
        EXPECT_EQ(ds.Fields(0).AsVariant(), c.expected);
    }
}

TEST(CdsBinary, FieldNamesSurviveTheCutAndOlderCodePages) {
    // An older writer's name in Windows-1252; "\xC0\xA9" is no UTF-8 (an overlong form).
    TClientDataSet ansi;
    // The name is not valid UTF-8, so it is read as Windows-1252 and 0xC0 0xA9 becomes "À©".
    LoadDataPacket(ansi, Packet({Field("N\xC0\xA9N", 4, 0x01)}, {}, 0, ""), "ansi");
    EXPECT_EQ(ansi.Fields(0).FieldName(), "NÀ©N");

    TClientDataSet ds;
    // 30 'A's plus "ÅSEN" is 35 bytes.
    const std::string longName = std::string(30, 'A') + "ÅSEN"; // "Å" spans bytes 30 and 31
    ds.AddFieldDef(longName, TFieldType::ftInteger);
    ds.CreateDataSet();
    ds.AppendRecord({1});
    const std::string packet = ds.SaveToString();
    // Byte 24 is the first name's length. A cut at 31 bytes would split "Å", so 30 is written.
    EXPECT_EQ(static_cast<unsigned char>(packet[24]), 31u - 1); // cut before the split "Å"
    TClientDataSet back;
    back.LoadFromString(packet);
    // The name read back is whole, not the 30 bytes that were cut.
    EXPECT_EQ(back.Fields(0).FieldName(), longName);
}

TEST(CdsBinary, TextLongerThanTheFieldWidensTheStoredWidth) {
    TClientDataSet ds;
    ds.AddFieldDef("T", TFieldType::ftString, 10);
    ds.CreateDataSet();
    const std::string longText(300, 'x');
    ds.AppendRecord({longText});
    TClientDataSet back;
    back.LoadFromString(ds.SaveToString());
    // A 300-character value in a width-10 field comes back with size 300, not cut to 10.
    EXPECT_EQ(back.Fields(0).Size(), 300);
    EXPECT_EQ(back.Fields(0).AsString(), longText);
}

TEST(CdsBinary, TruncatedPacketsFailWithTheirPosition) {
    const std::string example = WorkedExample();
    // Tries every proper prefix of the 81 bytes. The cuts at 63 and 75 end on a record boundary;
    // every other cut must fail.
    for (size_t cut = 1; cut < example.size(); ++cut) {
        SCOPED_TRACE(cut);
        const std::string data = example.substr(0, cut);
        if (cut == 0x3F || cut == 0x4B) { // ends on a record boundary: a shorter valid packet
            TClientDataSet ds;
            LoadDataPacket(ds, data, "cut");
            EXPECT_EQ(ds.RecordCount(), cut == 0x3F ? 0 : 1);
            continue;
        }
        const std::string message = LoadError(data);
        EXPECT_EQ(message.rfind("TEST.CDS: ", 0), 0u) << message;
        // Below four bytes the signature itself is cut, so only the file-name prefix of the
        // message is checked.
        if (cut >= 4) {
            EXPECT_NE(message.find("avkortet ved byte"), std::string::npos) << message;
        }
    }
    EXPECT_EQ(LoadError(example.substr(0, 10)),
              "TEST.CDS: avkortet ved byte 0: hodet trenger 24 byte, bare 10 igjen");
    // 72 bytes: record 1 starts at 63, and its NAVN text at 70 needs 5 bytes while 2 remain.
    EXPECT_EQ(
        LoadError(example.substr(0, 0x48)),
        "TEST.CDS: avkortet ved byte 70: verdien trenger 5 byte, bare 2 igjen (post 1, felt NAVN)");
    // 78 bytes: record 2 starts at 75, and its ZNR at 77 needs 4 bytes while 1 remains.
    EXPECT_EQ(
        LoadError(example.substr(0, 0x4E)),
        "TEST.CDS: avkortet ved byte 77: heltallsverdien trenger 4 byte, bare 1 igjen (post 2, "
        "felt ZNR)");
    EXPECT_EQ(LoadError(""), "TEST.CDS: filen er tom, ikke en datapakke");
}

TEST(CdsBinary, OversizedLengthsAndWrongSignaturesFailBeforeAnyAllocation) {
    const std::vector<std::string> fields = {Field("ZNR", 4, 0x01),
                                             Field("NAVN", 1, 0x49, {kWidth20})};
    // Each length is checked against the bytes left before it is used. That covers 255 text bytes
    // with 3 left, 0x7FFFFFFF memo bytes with 2 left, and a table of 0xFFFFFFFF four-byte entries
    // (17179869180 bytes) with 4 left. The high bit of a blob length marks a value not fetched.
    // Other cases patch the header's length at 8, field count at 12 or records' offset at 22, or
    // describe fields the reader refuses.
    struct Case {
        const char* what;
        std::string data;
        const char* message;
    } cases[] = {
        {"string length beyond the data",
         Packet(fields, {}, 1, Bytes().U8(0).U8(0).U32(5).U8(0xFF).Text("abc")),
         "TEST.CDS: avkortet ved byte 70: verdien trenger 255 byte, bare 3 igjen (post 1, felt "
         "NAVN)"},
        {"memo length near 4 GiB",
         Packet({Field("M", 4, 0x4B, {TextProp("SUBTYPE", "Text")})}, {}, 1,
                Bytes().U8(0).U8(0).U32(0x7FFFFFFF).Text("ab")),
         "TEST.CDS: avkortet ved byte 61: verdien trenger 2147483647 byte, bare 2 igjen (post 1, "
         "felt M)"},
        {"blob not fetched",
         Packet({Field("M", 4, 0x4B, {TextProp("SUBTYPE", "Binary")})}, {}, 1,
                Bytes().U8(0).U8(0).U32(0x80000004)),
         "TEST.CDS: verdien ble ikke hentet inn i pakken (lengden merket 0x80000000) (post "
         "1, felt M)"},
        {"array property with a huge count",
         Packet(fields, {Prop("CHANGE_LOG", 4, 0x82, Bytes().U32(0xFFFFFFFF).U32(1))}, 0, ""),
         "TEST.CDS: avkortet ved byte 82: egenskapstabellen trenger 17179869180 byte, bare 4 "
         "igjen"},
        {"field count beyond the descriptors",
         Bytes().Add(WorkedExample().substr(0, 12)).U16(0xFFFF).Add(WorkedExample().substr(14)),
         "TEST.CDS: felt 3 har ikke noe navn"},
        {"record offset that disagrees",
         Bytes().Add(WorkedExample().substr(0, 22)).U16(0x40).Add(WorkedExample().substr(24)),
         "TEST.CDS: hodet sier at postene begynner ved byte 64, men metadataene slutter ved byte "
         "63"},
        {"wrong signature", Bytes().Text("\x96\x19\xE0\xBE").Add(WorkedExample().substr(4)),
         "TEST.CDS: ikke en datapakke: den begynner med 96 19 E0 BE, verken den binære signaturen "
         "96 19 E0 BD eller XML"},
        {"header length",
         Bytes().Add(WorkedExample().substr(0, 8)).U32(18).Add(WorkedExample().substr(12)),
         "TEST.CDS: hodets lengde er 18, ventet 24"},
        {"nested dataset", Packet({Field("DETAIL", 8, 0x050E)}, {}, 0, ""),
         "TEST.CDS: felt DETAIL: nestede datasett og sammensatte felt støttes ikke"},
        {"unknown type", Packet({Field("X", 20, 0x24)}, {}, 0, ""),
         "TEST.CDS: felt X: felttype 36 støttes ikke"},
        {"integer of 3 bytes", Packet({Field("X", 3, 0x01)}, {}, 0, ""),
         "TEST.CDS: felt X: type 1 med størrelse 3"},
        {"date out of range", Packet({Field("D", 4, 0x06)}, {}, 1, Bytes().U8(0).U8(0).U32(0)),
         "TEST.CDS: dagnummer 0 i datoen er utenfor gyldig område (post 1, felt D)"},
        {"control character in a name", Packet({Field("A\x01", 4, 0x01)}, {}, 0, ""),
         "TEST.CDS: feltnavnet \"A?\" har kontrolltegn"},
        {"duplicate field names", Packet({Field("A", 4, 0x01), Field("a", 4, 0x01)}, {}, 0, ""),
         "TEST.CDS: Feltnavnet 'a' finnes to ganger"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LoadError(c.data), c.message);
    }
}

TEST(CdsBinary, BadMetadataLeavesTheDatasetAndBadRecordsCloseIt) {
    TClientDataSet ds;
    LoadDataPacket(ds, WorkedExample(), "good");
    // A cut at 40 fails in the metadata and leaves the earlier load active with its two records.
    LoadError(WorkedExample().substr(0, 40), &ds);
    ASSERT_TRUE(ds.Active());
    EXPECT_EQ(ds.RecordCount(), 2);
    // A cut at 72 fails inside the records and leaves the dataset closed.
    LoadError(WorkedExample().substr(0, 0x48), &ds);
    EXPECT_FALSE(ds.Active());
}

} // namespace
} // namespace sirko
