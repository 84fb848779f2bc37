// The streaming XML writer. Every operation checks the state first and writes
// nothing when the state is wrong. Output goes through one stdio stream; a target
// created without the temporary file is opened exclusively, so a file that appears
// between the existence check and the open is still refused rather than overwritten.
#include "XMLWriter.h"

#include "Felles.h"
#include "Text.h"

#include <spdlog/spdlog.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace sirko {

namespace {

// Turns an errno value into its message text for the error texts below.
std::string SystemErrorText(int error) {
    return std::generic_category().message(error);
}

// Adds one unit in the last place of a string of decimal digits; true when the carry
// runs out of the front (999 -> 000).
bool IncrementDigits(std::string& digits) {
    // Walks from the last digit: a non-9 digit is raised and ends the carry, a 9 becomes 0 and the
    // carry moves left, e.g. "129" -> "130", "99" -> "00" with true.
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return false;
        }
        *it = '0';
    }
    return true;
}

} // namespace

// The names appear only in CheckState's error messages.
std::string NodeTypeName(TNodeType type) {
    switch (type) {
    case TNodeType::ntNone:
        return "None";
    case TNodeType::ntDocument:
        return "Document";
    case TNodeType::ntElement:
        return "Element";
    case TNodeType::ntAttribute:
        return "Attribute";
    case TNodeType::ntEndRootElement:
        return "EndRootElement";
    }
    return "";
}

// The target must not exist when the writer is made; with the temporary file the output goes
// there, and the target is written only by the destructor's copy.
TXMLWriter::TXMLWriter(const std::string& fileName, bool useTempFile)
    : fileName_(fileName), useTempFile_(useTempFile) {
    std::error_code ec;
    if (std::filesystem::exists(fileName_, ec))
        throw EXMLWriterError(Format("File already exists %s", {fileName_}));
    if (useTempFile_) {
        tempFileName_ = GetTempFileNameText();
        if (tempFileName_.empty())
            throw EXMLWriterError(
                Format("Kan ikke opprette en midlertidig fil for %s", {fileName_}));
        stream_ = std::fopen(tempFileName_.c_str(), "wb");
        if (!stream_) {
            // errno is saved before std::remove, which may change it, so the message reports the
            // failed open.
            const int error = errno;
            // Clears away anything at the temporary name before raising, so a failed construction
            // leaves nothing behind.
            std::remove(tempFileName_.c_str());
            throw EXMLWriterError(
                Format("Kan ikke opprette filen %s: %s", {tempFileName_, SystemErrorText(error)}));
        }
        return;
    }
    // "x": exclusive creation, the target must not exist at the moment of opening.
    stream_ = std::fopen(fileName_.c_str(), "wbx");
    if (!stream_) {
        const int error = errno;
        // A target that appeared after the existence check gets the same message as the check
        // itself.
        if (error == EEXIST) throw EXMLWriterError(Format("File already exists %s", {fileName_}));
        throw EXMLWriterError(
            Format("Kan ikke opprette filen %s: %s", {fileName_, SystemErrorText(error)}));
    }
}

// After EndDocument the stream is already closed and stream_ is null, so this close only runs for
// a document that was never ended.
TXMLWriter::~TXMLWriter() {
    if (stream_) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (!useTempFile_ || tempFileName_.empty()) return;
    // A destructor cannot raise: a failed copy is logged and the temporary file kept,
    // so the document is not lost.
    std::error_code ec;
    // overwrite_existing lets the copy replace a target that appeared since the constructor's
    // check.
    std::filesystem::copy_file(tempFileName_, fileName_,
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        spdlog::error(
            "XML-skriveren kan ikke kopiere {} til {}: {}; den midlertidige filen beholdes",
            tempFileName_, fileName_, ec.message());
        return;
    }
    // The temporary file is removed only after a successful copy; a failed removal is left silent.
    std::filesystem::remove(tempFileName_, ec);
}

// When the current state is not in the allowed list, raises with both state names; when the target
// ranks below the current state in TNodeType's order, it adds a hint naming the state to leave
// first.
void TXMLWriter::CheckState(std::initializer_list<TNodeType> allowed, TNodeType target) const {
    for (TNodeType s : allowed)
        if (s == state_) return;
    std::string pattern = "Can't go from state %s to state %s. ";
    if (target < state_) {
        pattern += "Maybe you need to exit %s state first?";
        throw EXMLWriterError(
            Format(pattern, {NodeTypeName(state_), NodeTypeName(target), NodeTypeName(state_)}));
    }
    throw EXMLWriterError(Format(pattern, {NodeTypeName(state_), NodeTypeName(target)}));
}

void TXMLWriter::Put(std::string_view text) {
    // Empty text returns before the closed-stream check, so an empty write after closing does not
    // raise.
    if (text.empty()) return;
    if (!stream_) throw EXMLWriterError(Format("Filen %s er allerede lukket", {fileName_}));
    // A short write count is an error; the message names the temporary file when one is in use.
    if (std::fwrite(text.data(), 1, text.size(), stream_) != text.size()) {
        const int error = errno;
        throw EXMLWriterError(
            Format("Kan ikke skrive til filen %s: %s",
                   {useTempFile_ ? tempFileName_ : fileName_, SystemErrorText(error)}));
    }
}

std::string TXMLWriter::IndentString() const {
    // One CRLF then (Depth() - 1) * IndentSize blanks, e.g. depth 3 with IndentSize 2 gives 4
    // blanks; a depth of 0 or 1 gives the line break alone.
    const int blanks = (Depth() - 1) * IndentSize;
    return "\r\n" + std::string(blanks > 0 ? static_cast<size_t>(blanks) : 0, ' ');
}

void TXMLWriter::CloseStream() {
    if (!stream_) return;
    std::FILE* stream = stream_;
    // stream_ is cleared before any check, so an exception here never leaves the stream for the
    // destructor to close again.
    stream_ = nullptr;
    // With SyncOnClose the data is flushed and synced to disk; on failure the stream is still
    // closed before raising, after errno is saved.
    if (SyncOnClose && (std::fflush(stream) != 0 || fsync(fileno(stream)) != 0)) {
        const int error = errno;
        std::fclose(stream);
        throw EXMLWriterError(
            Format("Kan ikke skrive til filen %s: %s",
                   {useTempFile_ ? tempFileName_ : fileName_, SystemErrorText(error)}));
    }
    // fclose flushes; a full disk shows up here at the latest.
    if (std::fclose(stream) != 0) {
        const int error = errno;
        throw EXMLWriterError(
            Format("Kan ikke skrive til filen %s: %s",
                   {useTempFile_ ? tempFileName_ : fileName_, SystemErrorText(error)}));
    }
}

void TXMLWriter::StartDocument() {
    CheckState({TNodeType::ntNone}, TNodeType::ntDocument);
    // The declaration ends without a line break; with Indent, the root element's start brings its
    // own CRLF.
    if (UseBOM) Put("\xEF\xBB\xBF");
    Put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    state_ = TNodeType::ntDocument;
}

void TXMLWriter::StartElement(std::string_view name) {
    CheckState({TNodeType::ntDocument, TNodeType::ntElement}, TNodeType::ntElement);
    // A parent whose start tag is still open gets its ">" here; when it already has text, WriteRaw
    // has written it.
    if (state_ == TNodeType::ntElement && !hasChildren_ && !hasText_) Put(">");
    elementStack_.emplace_back(name);
    // Both flags now describe the new element; the parent's hasChildren_ is set when this child
    // ends.
    hasChildren_ = false;
    hasText_ = false;
    if (Indent) Put(IndentString());
    Put("<");
    Put(name);
    state_ = TNodeType::ntElement;
}

void TXMLWriter::WriteAttribute(std::string_view name, std::string_view value) {
    // The name is written as given; only the value is escaped, with quotes, because it sits inside
    // double quotes.
    CheckState({TNodeType::ntElement}, TNodeType::ntAttribute);
    Put(" ");
    Put(name);
    Put("=\"");
    Put(Escape(value, true));
    Put("\"");
}

void TXMLWriter::StartAttribute(std::string_view name) {
    CheckState({TNodeType::ntElement}, TNodeType::ntAttribute);
    Put(" ");
    Put(name);
    Put("=\"");
    // Leaves the Attribute state, so WriteText and WriteRaw add to the value until EndAttribute
    // writes the closing quote.
    state_ = TNodeType::ntAttribute;
}

void TXMLWriter::EndAttribute() {
    CheckState({TNodeType::ntAttribute}, TNodeType::ntElement);
    Put("\"");
    state_ = TNodeType::ntElement;
}

void TXMLWriter::WriteRaw(std::string_view text) {
    // ntNone as target serves only the error message.
    CheckState({TNodeType::ntElement, TNodeType::ntAttribute}, TNodeType::ntNone);
    // In an element this closes the start tag and marks text, so EndElement writes a closing tag
    // instead of "/>".
    if (state_ == TNodeType::ntElement) {
        Put(">");
        hasText_ = true;
    }
    Put(text);
}

void TXMLWriter::WriteText(std::string_view text) {
    // Quotes are escaped only inside an attribute value.
    WriteRaw(Escape(text, state_ == TNodeType::ntAttribute));
}

void TXMLWriter::WriteFloat(double value) {
    WriteRaw(FormatFloat(value, Decimals));
}

void TXMLWriter::EndElement() {
    // Children put the closing tag on its own indented line, text puts it right after the text,
    // and an element with neither closes itself with "/>".
    CheckState({TNodeType::ntElement}, TNodeType::ntElement);
    const std::string& name = elementStack_.back();
    if (hasChildren_) {
        if (Indent) Put(IndentString());
        Put("</" + name + ">");
    } else if (hasText_) {
        Put("</" + name + ">");
    } else {
        Put("/>");
    }
    elementStack_.pop_back();
    // The parent now counts as having children, so its own closing tag goes on a new line; an
    // empty stack means the root is closed and StartElement is refused from then on.
    hasChildren_ = true;
    hasText_ = false;
    if (elementStack_.empty()) state_ = TNodeType::ntEndRootElement;
}

void TXMLWriter::WriteElement(std::string_view name, std::string_view text) {
    CheckState({TNodeType::ntDocument, TNodeType::ntElement}, TNodeType::ntElement);
    StartElement(name);
    // Even empty text passes through WriteRaw and writes ">", so WriteElement("a", "") gives
    // <a></a>, not <a/>.
    WriteText(text);
    hasChildren_ = false;
    EndElement();
}

void TXMLWriter::WriteSimpleElement(std::string_view name, std::string_view text) {
    WriteElement(name, text);
}

void TXMLWriter::EndDocument() {
    // Closes an open attribute and every open element, then the stream; from Document state with
    // no root element it closes at once, and stream errors still raise.
    CheckState({TNodeType::ntDocument, TNodeType::ntElement, TNodeType::ntAttribute,
                TNodeType::ntEndRootElement},
               TNodeType::ntEndRootElement);
    if (state_ == TNodeType::ntAttribute) EndAttribute();
    while (!elementStack_.empty())
        EndElement();
    state_ = TNodeType::ntEndRootElement;
    CloseStream();
}

// Works byte by byte; bytes of multibyte UTF-8 characters never equal these ASCII marks, so they
// pass unchanged, e.g. a<b & "c" with quotes becomes a&lt;b &amp; &quot;c&quot;.
std::string TXMLWriter::Escape(std::string_view text, bool withQuotes) {
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            result += "&amp;";
            break;
        case '<':
            result += "&lt;";
            break;
        case '>':
            result += "&gt;";
            break;
        case '\'':
            result += withQuotes ? "&apos;" : "'";
            break;
        case '"':
            result += withQuotes ? "&quot;" : "\"";
            break;
        default:
            result += c;
        }
    }
    return result;
}

// Rounds the shortest decimal text of the magnitude rather than the binary value, so
// that an amount such as 0.285 (held as 0.28499999...) rounds half up to 0.29 as its
// decimal form says.
std::string TXMLWriter::FormatFloat(double value, int decimals) {
    // A negative count is treated as 0, so the text has no decimal mark.
    if (decimals < 0) decimals = 0;
    if (!std::isfinite(value)) return std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
    const double magnitude = std::fabs(value);
    // The longest fixed text of a finite double (a subnormal) is under 350 characters.
    char buffer[512];
    const auto res =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed);
    if (res.ec != std::errc()) throw EConvertError("Kan ikke formatere et tall for XML-filen");
    const std::string text(buffer, res.ptr);
    const size_t point = text.find('.');
    std::string whole = point == std::string::npos ? text : text.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);

    // Only the first dropped digit decides (half up): 0.285 with 2 decimals has fraction "285" and
    // digit '5', so it rounds up.
    const bool roundUp = fraction.size() > static_cast<size_t>(decimals) &&
                         fraction[static_cast<size_t>(decimals)] >= '5';
    // Cuts or pads with zeros: 1.5 with 3 decimals becomes "1.500".
    fraction.resize(static_cast<size_t>(decimals), '0');
    if (roundUp) {
        // Rounds across whole and fraction together: "028" -> "029" gives 0.29; 9.995 gives "999"
        // -> "000", the carry adds a leading 1, and the result is 10.00.
        std::string digits = whole + fraction;
        if (IncrementDigits(digits)) digits.insert(digits.begin(), '1');
        whole = digits.substr(0, digits.size() - fraction.size());
        fraction = digits.substr(digits.size() - fraction.size());
    }
    const bool isZero = whole.find_first_not_of('0') == std::string::npos &&
                        fraction.find_first_not_of('0') == std::string::npos;
    // A negative value that rounds to zero gets no minus sign, so -0.001 with 2 decimals and -0.0
    // both give 0.00.
    std::string result = (value > 0 || isZero) ? "" : "-";
    result += whole;
    if (decimals > 0) result += "." + fraction;
    return result;
}

} // namespace sirko
