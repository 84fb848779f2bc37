// Text rules shared by the settings string, the report request, the threshold lists
// and the file edges.
#include "core/Exceptions.h"
#include "core/Text.h"

#include <gtest/gtest.h>

using namespace sirko;
using V = std::vector<std::string>;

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
    const V items = {"plain", "with blank", "with,comma", "with\"quote", ""};
    EXPECT_EQ(ToCommaText(items), "plain,\"with blank\",\"with,comma\",\"with\"\"quote\",");
    EXPECT_EQ(ParseCommaText(ToCommaText(items)), items);
}

TEST(Text, StrictDelimitedKeepsBlanks) {
    EXPECT_EQ(ParseDelimited("a b;c;;\"d;e\"", ';'), (V{"a b", "c", "", "d;e"}));
    EXPECT_EQ(ParseDelimited("x|", '|'), (V{"x", ""}));
}

TEST(Text, NameValueLookupIgnoresCase) {
    const V items = {"DATO=01.02.2011", "Tving_Eksport=T", "NOVALUE"};
    EXPECT_EQ(ValueByName(items, "tving_eksport"), "T");
    EXPECT_EQ(ValueByName(items, "NOVALUE"), "");
    EXPECT_EQ(IndexOfName(items, "dato"), 0);
}

TEST(Text, Windows1252RoundTripsNorwegianLetters) {
    const std::string utf8 = "Æbler, øl og blåbær – 5 €";
    const std::string cp = Utf8ToCp1252(utf8);
    EXPECT_EQ(cp, "\xC6"
                  "bler, \xF8l og bl\xE5"
                  "b\xE6r \x96 5 \x80");
    EXPECT_EQ(Cp1252ToUtf8(cp), utf8);
    EXPECT_EQ(Utf8ToCp1252("日"), "?");
    EXPECT_TRUE(IsValidUtf8("æøå 日 \xF0\x9F\x98\x80"));
    for (const char* bad : {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC3"})
        EXPECT_FALSE(IsValidUtf8(bad)) << "overlong, surrogate, beyond U+10FFFF or cut";
}

TEST(Text, CasesAndCutsByCharacters) {
    EXPECT_EQ(UpperCase("blåbær øl"), "BLÅBÆR ØL");
    EXPECT_EQ(LowerCase("ÆØÅ"), "æøå");
    EXPECT_TRUE(SameText("Sirko", "SIRKO"));
    EXPECT_EQ(Utf8Length("æøå"), 3u);
    EXPECT_EQ(Utf8Left("æøå", 2), "æø");
    EXPECT_EQ(Utf8Left("abc", 10), "abc");
}

TEST(Text, FormatFillsPlaceholdersAndRejectsMissingArguments) {
    EXPECT_EQ(Format("ZNR %d: %s (%.2f) 100%%", {42, "ok", 1.005}), "ZNR 42: ok (1.00) 100%");
    EXPECT_EQ(Format("%5d|%-4s|", {7, "ab"}), "    7|ab  |");
    EXPECT_THROW(Format("%s and %s", {"one"}), EConvertError);
    EXPECT_THROW(Format("%d", {"text"}), EConvertError);
}
