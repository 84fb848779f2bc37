// A streaming XML writer: the posting files and the event message files are written
// element by element straight to disk, without building a tree. A small state
// machine refuses calls that would misnest the document, with a message that names
// the state it was in and the state the call wanted. The accounting side reads the
// output byte for byte (UTF-8, optional byte order mark, CR LF line ends, four-blank
// indent), so the exact bytes written here are part of the file formats.
//
// Text arrives as UTF-8 and is written unchanged apart from escaping.
#pragma once

#include "Exceptions.h"

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace sirko {

// The order is significant: a call whose target state is lower than the current one
// gets a hint that an open state must be left first.
enum class TNodeType { ntNone, ntDocument, ntElement, ntAttribute, ntEndRootElement };

// The state name without its "nt" prefix ("Element", "EndRootElement").
std::string NodeTypeName(TNodeType type);

class EXMLWriterError : public Exception {
public:
    using Exception::Exception;
};

class TXMLWriter {
public:
    // Refuses an existing target ("File already exists <name>") and touches no file
    // then. With useTempFile the document goes to a fresh temporary file that is copied
    // onto the target (overwriting it) when the writer is destroyed.
    TXMLWriter(const std::string& fileName, bool useTempFile = false);
    ~TXMLWriter();
    TXMLWriter(const TXMLWriter&) = delete;
    TXMLWriter& operator=(const TXMLWriter&) = delete;

    void StartDocument();
    void StartElement(std::string_view name);
    void WriteAttribute(std::string_view name, std::string_view value);
    void StartAttribute(std::string_view name);
    void EndAttribute();
    void WriteRaw(std::string_view text);
    void WriteText(std::string_view text);
    void WriteFloat(double value);
    void EndElement();
    void WriteElement(std::string_view name, std::string_view text);
    void WriteSimpleElement(std::string_view name, std::string_view text);
    // Closes an open attribute, every open element and the file.
    void EndDocument();

    // "&" first so that the entities written for the others are not escaped again.
    static std::string Escape(std::string_view text, bool withQuotes);
    // Fixed notation with exactly `decimals` decimals, "." as separator, rounded half up
    // on the magnitude; a value that rounds to zero is written without a sign.
    static std::string FormatFloat(double value, int decimals);

    bool Indent = true;
    int IndentSize = 4;
    int Decimals = 2;
    bool UseBOM = true;
    // EndDocument writes the file's data to the disk (fsync) before closing it, so a
    // file that is renamed into place afterwards is whole even after a power cut.
    bool SyncOnClose = false;

    TNodeType State() const { return state_; }
    int Depth() const { return static_cast<int>(elementStack_.size()); }
    const std::vector<std::string>& ElementStack() const { return elementStack_; }
    bool HasChildren() const { return hasChildren_; }
    bool HasText() const { return hasText_; }
    bool UseTempFile() const { return useTempFile_; }
    const std::string& FileName() const { return fileName_; }
    const std::string& TempFileName() const { return tempFileName_; }

private:
    void CheckState(std::initializer_list<TNodeType> allowed, TNodeType target) const;
    void Put(std::string_view text);
    std::string IndentString() const;
    void CloseStream();

    std::string fileName_;
    std::string tempFileName_;
    bool useTempFile_;
    std::vector<std::string> elementStack_;
    bool hasChildren_ = false;
    bool hasText_ = false;
    TNodeType state_ = TNodeType::ntNone;
    std::FILE* stream_ = nullptr;
};

} // namespace sirko
