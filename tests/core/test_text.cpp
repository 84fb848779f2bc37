// Text rules shared by the settings string, the report request, the threshold lists
// and the file edges.
#include "core/Exceptions.h"
#include "core/Text.h"

#include <gtest/gtest.h>

using namespace sirko;
using V = std::vector<std::string>;

// Items split on commas and also on blanks outside double quotes, and blanks around items are
// dropped. A doubled quote inside quotes yields one quote. Empty items between commas or after a
// trailing comma are kept, but empty text yields no items at all.
TEST(Text, CommaTextSplitsOnCommasAndBlanksOutsideQuotes) {
    const struct {
        const char* text;
        V items;
    } cases[] = {
        {"DATO=01.02.2011,TVING_EKSPORT=T", {"DATO=01.02.2011", "TVING_EKSPORT=T"}},
        {"a b,c", {"a", "b", "c"}},
        {"  a ,  b  ", {"a", "b"}},
        {"\"a b\",c", {"a b", "c"}},
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseCommaText(c.text), c.items) << c.text;
}

TEST(Text, CommaTextRoundTripsItemsThatNeedQuotes) {
    // Items holding a blank, comma or quote are quoted, with inner quotes doubled. The empty last
    // item is written as nothing after the final comma, and it parses back as "" because a
    // trailing comma yields an empty item.
    const V items = {"plain", "with blank", "with,comma", "with\"quote", ""};
    EXPECT_EQ(ToCommaText(items), "plain,\"with blank\",\"with,comma\",\"with\"\"quote\",");
    EXPECT_EQ(ParseCommaText(ToCommaText(items)), items);
}

TEST(Text, StrictDelimitedKeepsBlanks) {
    // Only the given character splits, so "a b" stays one item. A quoted part still protects the
    // delimiter, and a trailing delimiter yields an empty last item.
    EXPECT_EQ(ParseDelimited("a b;c;;\"d;e\"", ';'), (V{"a b", "c", "", "d;e"}));
    EXPECT_EQ(ParseDelimited("x|", '|'), (V{"x", ""}));
}

TEST(Text, NameValueLookupIgnoresCase) {
    // Names are compared without regard to case. An item without '=' has an empty value, and
    // IndexOfName returns the item's position, here 0.
    const V items = {"DATO=01.02.2011", "Tving_Eksport=T", "NOVALUE"};
    EXPECT_EQ(ValueByName(items, "tving_eksport"), "T");
    EXPECT_EQ(ValueByName(items, "NOVALUE"), "");
    EXPECT_EQ(IndexOfName(items, "dato"), 0);
}

TEST(Text, Windows1252RoundTripsNorwegianLetters) {
    const std::string utf8 = "Æbler, øl og blåbær – 5 €";
    // Each of these letters, the dash and the euro sign become single bytes, and the conversion
    // back restores the exact UTF-8 text.
    const std::string cp = Utf8ToCp1252(utf8);
    EXPECT_EQ(cp, "\xC6"
                  "bler, \xF8l og bl\xE5"
                  "b\xE6r \x96 5 \x80");
    EXPECT_EQ(Cp1252ToUtf8(cp), utf8);
    // A character with no Windows-1252 byte becomes '?'.
    EXPECT_EQ(Utf8ToCp1252("日"), "?");
    EXPECT_TRUE(IsValidUtf8("æøå 日 \xF0\x9F\x98\x80"));
    for (const char* bad : {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC3"})
        EXPECT_FALSE(IsValidUtf8(bad)) << "overlong, surrogate, beyond U+10FFFF or cut";
}

// DecodeUtf8At returns how many bytes the character at the given offset takes and stores its code
// point. It returns 0 for an invalid sequence, and the longest valid form shown is four bytes.
TEST(Text, DecodesOnlyTheShortestFormOfEachCharacter) {
    struct Case {
        const char* bytes;
        size_t length; // 0: not a valid sequence
        char32_t codePoint;
    };
    const Case cases[] = {
        {"A", 1, U'A'},
        {"\xC3\xB8x", 2, U'\u00F8'},
        {"\xE2\x82\xAC", 3, U'\u20AC'},
        {"\xEF\xBF\xBF", 3, U'\uFFFF'},
        {"\xF0\x9F\x98\x80", 4, U'\U0001F600'},
        {"\xF4\x8F\xBF\xBF", 4, U'\U0010FFFF'},
        {"\xC1\xBF", 0, 0},         // overlong
        {"\xE0\x9F\xBF", 0, 0},     // overlong
        {"\xF0\x8F\xBF\xBF", 0, 0}, // overlong
        {"\xED\xA0\x80", 0, 0},     // surrogate
        {"\xF4\x90\x80\x80", 0, 0}, // beyond U+10FFFF
        {"\xF8\x88\x80\x80\x80", 0, 0},
        {"\x80", 0, 0},
        {"\xE2\x82", 0, 0}, // cut
        {"\xC3\x28", 0, 0}, // no continuation
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.bytes)));
        char32_t cp = 0;
        EXPECT_EQ(DecodeUtf8At(c.bytes, 0, cp), c.length);
        if (c.length) {
            EXPECT_EQ(static_cast<uint32_t>(cp), static_cast<uint32_t>(c.codePoint));
        }
        // For valid cases only the first character is checked, so the trailing 'x' after the
        // two-byte letter is cut off. Invalid cases check the whole string, because substr clamps
        // 9 to the string's real length.
        EXPECT_EQ(IsValidUtf8(std::string_view(c.bytes).substr(0, c.length ? c.length : 9)),
                  c.length != 0);
    }
}

TEST(Text, CasesAndCutsByCharacters) {
    // Case mapping covers æ, ø and å in both directions. The length and the cut count characters,
    // not bytes: "æøå" is six bytes but has length 3. A cut longer than the text returns the whole
    // text.
    EXPECT_EQ(UpperCase("blåbær øl"), "BLÅBÆR ØL");
    EXPECT_EQ(LowerCase("ÆØÅ"), "æøå");
    EXPECT_TRUE(SameText("Sirko", "SIRKO"));
    EXPECT_EQ(Utf8Length("æøå"), 3u);
    EXPECT_EQ(Utf8Left("æøå", 2), "æø");
    EXPECT_EQ(Utf8Left("abc", 10), "abc");
}

TEST(Text, FormatFillsPlaceholdersAndRejectsMissingArguments) {
    // Placeholders follow printf: %.2f of 1.005 gives "1.00", unlike TXMLWriter::FormatFloat,
    // which gives "1.01", and %% prints a single percent sign.
    EXPECT_EQ(Format("ZNR %d: %s (%.2f) 100%%", {42, "ok", 1.005}), "ZNR 42: ok (1.00) 100%");
    EXPECT_EQ(Format("%5d|%-4s|", {7, "ab"}), "    7|ab  |");
    // Both too few arguments and a text given for %d throw EConvertError rather than printing
    // something.
    EXPECT_THROW(Format("%s and %s", {"one"}), EConvertError);
    EXPECT_THROW(Format("%d", {"text"}), EConvertError);
}
