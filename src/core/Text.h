// Text helpers in one place: Windows-1252 <-> UTF-8 for the file edges, case and
// trim helpers, character-based cutting that never splits a UTF-8 sequence, the
// comma-text and delimited-list rules the program's texts use, and a printf-style
// Format for message texts with %s and %d.
#pragma once

#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace sirko {

std::string Cp1252ToUtf8(std::string_view text);
// Text as a store keeps it, in UTF-8 or in its old Windows-1252: valid UTF-8 stays as
// it is, anything else is read as Windows-1252.
std::string StoreTextToUtf8(std::string_view text);
// Characters without a Windows-1252 form become "?".
std::string Utf8ToCp1252(std::string_view text);
// Strict UTF-8: overlong forms, surrogates and code points beyond U+10FFFF are not
// valid, so that text which passes reads back as the same characters.
bool IsValidUtf8(std::string_view text);
// Decodes the character at pos: its length in bytes, or 0 when no valid sequence
// starts there (codePoint is then left alone).
size_t DecodeUtf8At(std::string_view text, size_t pos, char32_t& codePoint);
// Appends one code point in UTF-8 (for converters of other encodings).
void AppendUtf8(std::string& out, char32_t codePoint);

// ASCII and Norwegian letters (æøå) change case; other bytes are copied.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
bool SameText(std::string_view a, std::string_view b);
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
bool StartsText(std::string_view prefix, std::string_view text); // without regard to case
bool EndsText(std::string_view suffix, std::string_view text);
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to);
std::string ReplaceText(std::string text, std::string_view from,
                        std::string_view to); // ignoring case

// Length and cutting in characters, not bytes.
size_t Utf8Length(std::string_view text);
std::string Utf8Left(std::string_view text, size_t characters);

// Comma text: items separated by commas; an item is quoted with double quotes when it
// holds a blank, a comma or a quote (quotes doubled). Reading: blanks and commas both
// separate unquoted items; quoted items keep blanks and commas.
std::vector<std::string> ParseCommaText(std::string_view text);
std::string ToCommaText(const std::vector<std::string>& items);

// Delimited text with a chosen delimiter and quote. With strictDelimiter only the
// delimiter separates (blanks are kept); otherwise blanks separate too.
std::vector<std::string> ParseDelimited(std::string_view text, char delimiter, char quote = '"',
                                        bool strictDelimiter = true);
std::vector<std::string> SplitString(std::string_view text, char delimiter); // no quoting

// NAME=VALUE lists (settings strings, parameter lines). Lookups ignore case.
std::string NameOf(std::string_view item);
std::string ValueOf(std::string_view item);
std::string ValueByName(const std::vector<std::string>& items, std::string_view name);
int IndexOfName(const std::vector<std::string>& items, std::string_view name);

// A double as printf would write it in the "C" locale ("%.15g" is general with 15),
// whatever the process locale: always "." as decimal mark, no grouping.
std::string DoubleToText(double value, std::chars_format format, int precision);

// printf-style formatting for message texts: %s, %d, %u, %x, %f, %.Nf, %%, with the
// arguments given as text or numbers. A missing argument raises EConvertError.
class FormatArg {
public:
    FormatArg(const std::string& v) : text_(v), isText_(true) {}
    FormatArg(const char* v) : text_(v), isText_(true) {}
    FormatArg(std::string_view v) : text_(v), isText_(true) {}
    FormatArg(int v) : int_(v) {}
    FormatArg(long v) : int_(v) {}
    FormatArg(long long v) : int_(v) {}
    FormatArg(unsigned v) : int_(v) {}
    FormatArg(unsigned long v) : int_(static_cast<int64_t>(v)) {}
    FormatArg(double v) : float_(v), isFloat_(true) {}

    std::string text_;
    int64_t int_ = 0;
    double float_ = 0;
    bool isText_ = false;
    bool isFloat_ = false;
};
std::string Format(std::string_view pattern, std::initializer_list<FormatArg> args);

} // namespace sirko
