// Text helpers. Windows-1252 only appears at the file edges (.MLD messages, 8-bit
// text in .CDS files); everything inside the program is UTF-8.
#include "Text.h"

#include "Exceptions.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace sirko {
namespace {

// Windows-1252 0x80..0x9F to Unicode; 0 where the code page has no character.
const char16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

void AppendUtf8(std::string& out, char32_t cp) {
    // Encodes one code point as one to four bytes. For example, U+00E5 is below 0x800 and gives
    // 0xC0|(0xE5>>6) = 0xC3 followed by 0x80|(0xE5&0x3F) = 0xA5.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Returns the length of the well-formed sequence that starts at pos and sets codePoint, or returns
// 0 and leaves codePoint untouched. pos must be inside the text, since the lead byte is read
// without a check.
size_t DecodeUtf8At(std::string_view text, size_t pos, char32_t& codePoint) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    // Lead bytes 0x80–0xC1 cannot start a sequence: they are continuation bytes or overlong
    // two-byte leads. Bytes from 0xF5 up cannot start one either.
    const size_t length = lead < 0x80   ? 1
                          : lead < 0xC2 ? 0
                          : lead < 0xE0 ? 2
                          : lead < 0xF0 ? 3
                          : lead < 0xF5 ? 4
                                        : 0;
    if (length == 0 || pos + length > text.size()) return 0;
    // The mask keeps the payload bits of the lead byte: 0x7F>>2 = 0x1F for two bytes, 0x0F for
    // three and 0x07 for four.
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(pos + i) & 0x3F);
    }
    // Only the shortest form is valid, and no surrogates or code points above U+10FFFF.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // For example, E0 80 80 decodes to 0, which is below 0x800 and so is refused as overlong.
    if (cp < kSmallest[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0;
    codePoint = cp;
    return length;
}

namespace {

bool IsBlank(char c) {
    // Every control character and the space count as blank, but NUL does not. Bytes of 0x80 and
    // above are never blank.
    return static_cast<unsigned char>(c) <= ' ' && c != '\0';
}

// Latin-1 letters change case by 0x20 in the C3 xx range (except the signs × and ÷).
template <bool Upper> std::string ChangeCase(std::string_view text) {
    std::string out(text);
    // Only ASCII letters and the two-byte C3 xx sequences change. Every other non-ASCII byte is
    // copied unchanged.
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char& c = reinterpret_cast<unsigned char&>(out[i]);
        if (c < 0x80) {
            if (Upper && c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
            if (!Upper && c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
        } else if (c == 0xC3 && i + 1 < out.size()) {
            unsigned char& n = reinterpret_cast<unsigned char&>(out[i + 1]);
            // Upper-casing maps C3 A0..BE (except B7, ÷) down by 0x20: "å" (C3 A5) becomes "Å" (C3
            // 85). C3 BF is outside this range and stays as it is.
            if (Upper && n >= 0xA0 && n <= 0xBE && n != 0xB7)
                n = static_cast<unsigned char>(n - 0x20);
            // Lower-casing is the reverse: C3 80..9E (except 97, ×) moves up by 0x20.
            if (!Upper && n >= 0x80 && n <= 0x9E && n != 0x97)
                n = static_cast<unsigned char>(n + 0x20);
            // Skips the byte just handled so that it is never taken as a lead byte.
            ++i;
        }
    }
    return out;
}

} // namespace

std::string Cp1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    // Bytes below 0x80 are copied. Bytes 0x80–0x9F go through the table, and an entry with no
    // character gives '?'. Bytes 0xA0–0xFF are the code points of the same value, written as two
    // UTF-8 bytes.
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80)
            out += ch;
        else if (c < 0xA0)
            AppendUtf8(out, kCp1252High[c - 0x80] ? kCp1252High[c - 0x80] : U'?');
        else
            AppendUtf8(out, c);
    }
    return out;
}

std::string Utf8ToCp1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const size_t n = DecodeUtf8At(text, i, cp);
        // A byte that does not start a valid sequence passes through unchanged, so 8-bit text that
        // is already Windows-1252 comes out as it went in.
        if (n == 0) { // not UTF-8: take the byte as it is
            out += text[i++];
            continue;
        }
        i += n;
        // ASCII and U+00A0–U+00FF each become the single byte of the same value.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
            continue;
        }
        // Any other code point is looked up in the table, and its position i gives the byte
        // 0x80+i. A code point that is not found gives '?'. The cp <= 0xFFFF test keeps a code
        // point that the char16_t cast has truncated from matching an entry.
        const auto* hit =
            std::find(std::begin(kCp1252High), std::end(kCp1252High), static_cast<char16_t>(cp));
        out += (cp <= 0xFFFF && hit != std::end(kCp1252High))
                   ? static_cast<char>(0x80 + (hit - std::begin(kCp1252High)))
                   : '?';
    }
    return out;
}

std::string StoreTextToUtf8(std::string_view text) {
    // Valid UTF-8, including plain ASCII, is kept as it is. Any other text has every byte read as
    // Windows-1252.
    return IsValidUtf8(text) ? std::string(text) : Cp1252ToUtf8(text);
}

bool IsValidUtf8(std::string_view text) {
    char32_t cp;
    for (size_t i = 0; i < text.size();) {
        // ASCII bytes are skipped without decoding.
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const size_t n = DecodeUtf8At(text, i, cp);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string UpperCase(std::string_view text) {
    return ChangeCase<true>(text);
}
std::string LowerCase(std::string_view text) {
    return ChangeCase<false>(text);
}
bool SameText(std::string_view a, std::string_view b) {
    // The case changes keep the byte length of each character, so texts of different lengths never
    // match, and the size test can answer before anything is copied.
    return a.size() == b.size() && UpperCase(a) == UpperCase(b);
}

std::string TrimLeft(std::string_view text) {
    size_t b = 0;
    // Only IsBlank characters are trimmed, so a NUL at either end is kept.
    while (b < text.size() && IsBlank(text[b]))
        ++b;
    return std::string(text.substr(b));
}
std::string TrimRight(std::string_view text) {
    size_t e = text.size();
    while (e > 0 && IsBlank(text[e - 1]))
        --e;
    return std::string(text.substr(0, e));
}
std::string Trim(std::string_view text) {
    // Trims the right side first, then the left, making two copies.
    return TrimLeft(TrimRight(text));
}

bool StartsText(std::string_view prefix, std::string_view text) {
    // The prefix comes first among the arguments, and the comparison ignores case as SameText
    // does.
    return text.size() >= prefix.size() && SameText(prefix, text.substr(0, prefix.size()));
}
bool EndsText(std::string_view suffix, std::string_view text) {
    return text.size() >= suffix.size() &&
           SameText(suffix, text.substr(text.size() - suffix.size()));
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    // An empty `from` would match at every position, so the text is returned unchanged.
    if (from.empty()) return text;
    // The search resumes after the inserted text, so a `to` that contains `from` does not loop:
    // ReplaceAll("a", "a", "aa") gives "aa".
    for (size_t pos = text.find(from); pos != std::string::npos;
         pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
    return text;
}

std::string ReplaceText(std::string text, std::string_view from, std::string_view to) {
    if (from.empty()) return text;
    // Searches an upper-cased copy and replaces at the same position in both strings, which keeps
    // them aligned because UpperCase keeps byte positions. ReplaceText("Abc abc", "ABC", "x")
    // gives "x x".
    const std::string upperFrom = UpperCase(from);
    std::string upper = UpperCase(text);
    for (size_t pos = upper.find(upperFrom); pos != std::string::npos;
         pos = upper.find(upperFrom, pos + to.size())) {
        text.replace(pos, from.size(), to);
        upper.replace(pos, from.size(), to);
    }
    return text;
}

// An invalid byte counts as one character, and "å" (two bytes) also counts as one.
size_t Utf8Length(std::string_view text) {
    size_t count = 0;
    for (size_t i = 0; i < text.size();) {
        char32_t cp;
        const size_t n = DecodeUtf8At(text, i, cp);
        i += n ? n : 1;
        ++count;
    }
    return count;
}

// Cuts after the given number of characters, never inside a valid sequence. If the count is at
// least the length, the whole text is returned.
std::string Utf8Left(std::string_view text, size_t characters) {
    size_t i = 0;
    for (size_t count = 0; i < text.size() && count < characters; ++count) {
        char32_t cp;
        const size_t n = DecodeUtf8At(text, i, cp);
        i += n ? n : 1;
    }
    return std::string(text.substr(0, i));
}

// In the non-strict mode, blanks separate items too, and blanks around items are dropped. In the
// strict mode, only the delimiter splits and blanks stay inside items. A doubled quote inside
// quotes stands for one quote.
std::vector<std::string> ParseDelimited(std::string_view text, char delimiter, char quote,
                                        bool strictDelimiter) {
    std::vector<std::string> items;
    size_t p = 0;
    const size_t n = text.size();
    auto skipBlanks = [&] {
        while (p < n && IsBlank(text[p]))
            ++p;
    };
    // A quote that is never closed takes everything up to the end of the text.
    auto extractQuoted = [&] {
        std::string s;
        ++p; // opening quote
        while (p < n) {
            if (text[p] == quote) {
                if (p + 1 < n && text[p + 1] == quote) {
                    s += quote;
                    p += 2;
                    continue;
                }
                ++p;
                break;
            }
            s += text[p++];
        }
        return s;
    };
    // Non-strict example: `a b,"c ""d"""` gives the items a, b and c "d".
    if (!strictDelimiter) skipBlanks();
    while (p < n) {
        if (text[p] == quote) {
            items.push_back(extractQuoted());
        } else {
            const size_t start = p;
            if (strictDelimiter)
                while (p < n && text[p] != delimiter)
                    ++p;
            else
                while (p < n && !IsBlank(text[p]) && text[p] != delimiter)
                    ++p;
            items.emplace_back(text.substr(start, p - start));
        }
        if (!strictDelimiter) skipBlanks();
        if (p < n && text[p] == delimiter) {
            // A delimiter at the very end adds a trailing empty item, so "a," gives "a" and "". A
            // leading delimiter gives an empty first item the same way.
            if (p + 1 == n) items.emplace_back();
            ++p;
            if (!strictDelimiter) skipBlanks();
        } else if (strictDelimiter && p < n) {
            // text after a closing quote up to the delimiter belongs to nothing; skip it
            while (p < n && text[p] != delimiter)
                ++p;
            if (p < n) {
                if (p + 1 == n) items.emplace_back();
                ++p;
            }
        }
    }
    return items;
}

std::vector<std::string> ParseCommaText(std::string_view text) {
    return ParseDelimited(text, ',', '"', false);
}

std::string ToCommaText(const std::vector<std::string>& items) {
    // A single empty item is written as "" so that it reads back as one item. An empty text would
    // parse to no items at all.
    if (items.size() == 1 && items[0].empty()) return "\"\"";
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += ',';
        const std::string& s = items[i];
        // An item is quoted when it holds a blank, a comma or a quote, and its inner quotes are
        // doubled, which ParseDelimited reads back as one quote.
        const bool quote = std::any_of(s.begin(), s.end(),
                                       [](char c) { return IsBlank(c) || c == ',' || c == '"'; });
        if (!quote) {
            out += s;
            continue;
        }
        out += '"';
        out += ReplaceAll(s, "\"", "\"\"");
        out += '"';
    }
    return out;
}

std::vector<std::string> SplitString(std::string_view text, char delimiter) {
    std::vector<std::string> parts;
    size_t start = 0;
    // The loop runs up to and including the end, so the last piece is always added. An empty text
    // gives one empty piece, and "a,,b" gives a, "" and b.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == delimiter) {
            parts.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

std::string NameOf(std::string_view item) {
    // The name is the text before the first '='. An item without '=' is all name.
    const size_t eq = item.find('=');
    return eq == std::string_view::npos ? std::string(item) : std::string(item.substr(0, eq));
}

std::string ValueOf(std::string_view item) {
    // The value is everything after the first '=', so "a=b=c" gives "b=c". An item without '=' has
    // an empty value.
    const size_t eq = item.find('=');
    return eq == std::string_view::npos ? std::string() : std::string(item.substr(eq + 1));
}

int IndexOfName(const std::vector<std::string>& items, std::string_view name) {
    // Items without '=' are skipped even if they equal the name. Names are compared without regard
    // to case, and the first match wins.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].find('=') != std::string::npos && SameText(NameOf(items[i]), name))
            return static_cast<int>(i);
    return -1;
}

std::string ValueByName(const std::vector<std::string>& items, std::string_view name) {
    const int i = IndexOfName(items, name);
    // A missing name and an empty value both give "".
    return i < 0 ? std::string() : ValueOf(items[static_cast<size_t>(i)]);
}

std::string DoubleToText(double value, std::chars_format format, int precision) {
    // The longest fixed text of a double is 309 digits before the mark.
    std::string text(static_cast<size_t>(precision) + 330, '\0');
    const auto res =
        std::to_chars(text.data(), text.data() + text.size(), value, format, precision);
    if (res.ec != std::errc()) throw EConvertError("Kan ikke formatere et desimaltall");
    text.resize(static_cast<size_t>(res.ptr - text.data()));
    return text;
}

namespace {

// Pads a formatted number to the width of a "%[-][0][width]" conversion: blanks on the
// left, blanks on the right with "-", zeros after the sign with "0".
std::string PadNumber(std::string number, std::string_view flagsAndWidth) {
    // A '-' anywhere means left alignment. The leading '-' characters are skipped, and a '0' right
    // after them asks for zeros, which left alignment ignores. For example, "08" pads "-1.5" to
    // "-00001.5".
    const bool left = flagsAndWidth.find('-') != std::string_view::npos;
    size_t i = 0;
    while (i < flagsAndWidth.size() && flagsAndWidth[i] == '-')
        ++i;
    const bool zeros = !left && i < flagsAndWidth.size() && flagsAndWidth[i] == '0';
    size_t width = 0;
    for (; i < flagsAndWidth.size() && flagsAndWidth[i] >= '0' && flagsAndWidth[i] <= '9'; ++i)
        width = width * 10 + static_cast<size_t>(flagsAndWidth[i] - '0');
    if (number.size() >= width) return number;
    const size_t fill = width - number.size();
    if (left) return number + std::string(fill, ' ');
    // inf and nan are never zero-padded; they get blanks on the left.
    const bool finite = number.find_first_of("ni") == std::string::npos; // not inf, nan
    if (zeros && finite) return number.insert(number[0] == '-' ? 1 : 0, fill, '0');
    return std::string(fill, ' ') + number;
}

} // namespace

// Each conversion takes the next argument in order, "%%" gives "%", and arguments left over are
// ignored. Only '-', digits and '.' are read as flags, width and precision.
std::string Format(std::string_view pattern, std::initializer_list<FormatArg> args) {
    std::string out;
    auto arg = args.begin();
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            out += pattern[i];
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // %[-][width][.precision]type
        size_t j = i + 1;
        std::string conversion = "%";
        while (j < pattern.size() &&
               (pattern[j] == '-' || std::isdigit(static_cast<unsigned char>(pattern[j])) ||
                pattern[j] == '.'))
            conversion += pattern[j++];
        // A '%' followed only by flag characters up to the end of the pattern is copied as it
        // stands.
        if (j >= pattern.size()) {
            out += pattern.substr(i);
            break;
        }
        // The type letter is read without regard to case, so "%S" works like "%s" and "%F" like
        // "%f".
        const char type = static_cast<char>(std::tolower(static_cast<unsigned char>(pattern[j])));
        // A conversion with no argument left raises, even one whose letter turns out to be
        // unknown.
        if (arg == args.end())
            throw EConvertError(Format("Formatet '%s' er ugyldig eller passer ikke til argumentet",
                                       {std::string(pattern)}));
        char buf[128];
        switch (type) {
        case 's':
            conversion += 's';
            if (arg->isText_) {
                // A plain %s appends the text directly. With flags or a width it goes through
                // snprintf, so "%-5s" of "ab" gives "ab   ".
                if (conversion == "%s")
                    out += arg->text_;
                else {
                    std::snprintf(buf, sizeof buf, conversion.c_str(), arg->text_.c_str());
                    out += buf;
                }
            } else if (arg->isFloat_) {
                // A number given for %s is written with a "." mark (15 significant digits for a
                // float), whatever the regional settings are, and its flags are ignored.
                out += DoubleToText(arg->float_, std::chars_format::general, 15);
            } else {
                out += std::to_string(arg->int_);
            }
            break;
        case 'd':
        case 'u':
        case 'x':
            if (arg->isText_ || arg->isFloat_)
                throw EConvertError(
                    Format("Formatet '%s' er ugyldig eller passer ikke til argumentet",
                           {std::string(pattern)}));
            // "ll" is added because the value is passed as a long long. 'u' is printed as 'd', so
            // a negative value keeps its sign.
            conversion += "ll";
            conversion += type == 'u' ? 'd' : type;
            std::snprintf(buf, sizeof buf, conversion.c_str(), static_cast<long long>(arg->int_));
            out += buf;
            break;
        case 'f':
        case 'g':
        case 'e': {
            if (arg->isText_)
                throw EConvertError(
                    Format("Formatet '%s' er ugyldig eller passer ikke til argumentet",
                           {std::string(pattern)}));
            // An integer argument is converted to double. The precision defaults to 6, and the
            // digits read for it are capped at 1000.
            const double v = arg->isFloat_ ? arg->float_ : static_cast<double>(arg->int_);
            const size_t point = conversion.find('.');
            int precision = 6;
            if (point != std::string::npos) {
                precision = 0;
                for (size_t k = point + 1; k < conversion.size() &&
                                           std::isdigit(static_cast<unsigned char>(conversion[k]));
                     ++k)
                    precision = std::min(precision * 10 + (conversion[k] - '0'), 1000);
            }
            const auto format = type == 'f'   ? std::chars_format::fixed
                                : type == 'e' ? std::chars_format::scientific
                                              : std::chars_format::general;
            // The flags and width go to PadNumber without the precision: "%-8.2f" passes "-8".
            out += PadNumber(
                DoubleToText(v, format, precision),
                std::string_view(conversion)
                    .substr(1, point == std::string::npos ? std::string::npos : point - 1));
            break;
        }
        default:
            // An unknown type letter is copied with its flags, and `continue` skips ++arg, so the
            // argument is left for the next conversion.
            out += pattern.substr(i, j - i + 1);
            i = j;
            continue;
        }
        ++arg;
        // The loop's ++i then moves past the type letter.
        i = j;
    }
    return out;
}

} // namespace sirko
