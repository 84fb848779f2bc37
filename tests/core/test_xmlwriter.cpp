// The XML writer against golden files compared byte for byte (the accounting side
// reads the posting file as bytes), its state errors with their exact texts, number
// rounding, and the refusal to overwrite a file.
#include "CoreTestSupport.h"
#include "core/XMLWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace sirko {
namespace {

namespace fs = std::filesystem;

// The file is read in binary mode so that CR LF pairs and any BOM bytes are compared unchanged.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test gets its own temporary folder, and File builds a path inside it.
class XMLWriterTest : public ::testing::Test {
protected:
    std::string File(const std::string& name) const { return folder_.File(name); }

    testing::TempFolder folder_{"xmlwriter"};
};

// Each case gives a file name under tests/core/golden and the writer calls that must reproduce
// that file exactly.
struct GoldenCase {
    const char* golden;
    std::function<void(TXMLWriter&)> write;
};

TEST_F(XMLWriterTest, WritesDocumentsByteForByteAsTheGoldenFiles) {
    // Each case writes a fresh file in the temporary folder and compares it with its golden file
    // byte for byte.
    const GoldenCase cases[] = {
        {"xml_empty_root.xml",
         [](TXMLWriter& w) {
             w.StartDocument();
             w.StartElement("a");
             w.EndElement();
             w.EndDocument();
         }},
        {"xml_two_attributes.xml",
         [](TXMLWriter& w) {
             w.StartDocument();
             w.StartElement("a");
             w.WriteAttribute("x", "1");
             w.WriteAttribute("y", "2");
             w.EndElement();
             w.EndDocument();
         }},
        // Children close the parent's start tag and put its end tag on its own line;
        // an element with empty text is not an empty-element tag; EndDocument closes
        // what is still open.
        {"xml_nested.xml",
         [](TXMLWriter& w) {
             w.StartDocument();
             w.StartElement("root");
             w.StartElement("child");
             w.WriteAttribute("id", "7");
             w.WriteElement("leaf", "text");
             w.StartElement("empty");
             w.EndElement();
             w.WriteSimpleElement("blank", "");
             w.EndElement();
             w.StartElement("amount");
             w.WriteFloat(1234.5);
             w.EndElement();
             w.StartElement("open");
             w.StartElement("inner");
             w.EndDocument();
         }},
        {"xml_escaping.xml",
         [](TXMLWriter& w) {
             w.StartDocument();
             w.StartElement("a");
             w.WriteAttribute("txt", "A&B \"C\" <D>");
             w.WriteAttribute("q", "it's");
             // StartAttribute, WriteText, WriteFloat and EndAttribute build one attribute value
             // from pieces. The value is escaped in the same way as the text given to
             // WriteAttribute.
             w.StartAttribute("built");
             w.WriteText("x \"y\" ");
             w.WriteFloat(-7.1);
             w.EndAttribute();
             w.WriteAttribute("navn", "æøå ÆØÅ");
             w.WriteElement("t", "1 < 2 && \"3\" > '0'");
             w.EndElement();
             w.EndDocument();
         }},
        {"xml_plain.xml",
         [](TXMLWriter& w) {
             // Turning off UseBOM and Indent drops the leading BOM and all line breaks and
             // indentation.
             w.UseBOM = false;
             w.Indent = false;
             w.StartDocument();
             w.StartElement("r");
             w.StartElement("s");
             w.WriteFloat(0.126);
             w.EndElement();
             w.StartElement("e");
             w.EndElement();
             w.EndElement();
             w.EndDocument();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        const std::string target = File(c.golden);
        {
            // The writer lives in its own block, so it is destroyed before the file is read back.
            TXMLWriter writer(target);
            c.write(writer);
            // After EndDocument the writer reports ntEndRootElement, whichever elements were still
            // open.
            EXPECT_EQ(writer.State(), TNodeType::ntEndRootElement);
        }
        EXPECT_EQ(ReadBytes(target),
                  ReadBytes(fs::path(SIRKO_SOURCE_DIR) / "tests/core/golden" / c.golden));
    }
}

TEST_F(XMLWriterTest, IndentSizeSetsTheBlanksPerLevel) {
    const std::string target = File("indent.xml");
    {
        TXMLWriter writer(target);
        writer.UseBOM = false;
        // With IndentSize 2, each nesting level adds two blanks and lines end in CR LF. There is
        // no line break after the root's end tag.
        writer.IndentSize = 2;
        writer.StartDocument();
        writer.StartElement("a");
        writer.StartElement("b");
        writer.WriteElement("c", "x");
        writer.EndDocument();
    }
    EXPECT_EQ(ReadBytes(target), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a>\r\n  <b>\r\n"
                                 "    <c>x</c>\r\n  </b>\r\n</a>");
}

// what names the case, before brings the writer into a state, call is the call that must be
// refused, and message is the exact exception text.
struct StateCase {
    const char* what;
    std::function<void(TXMLWriter&)> before;
    std::function<void(TXMLWriter&)> call;
    const char* message;
};

// A refused call throws EXMLWriterError and changes neither State nor the file's size.
TEST_F(XMLWriterTest, RefusesCallsInTheWrongStateAndWritesNothing) {
    const auto none = [](TXMLWriter&) {};
    const auto document = [](TXMLWriter& w) { w.StartDocument(); };
    const auto element = [](TXMLWriter& w) {
        w.StartDocument();
        w.StartElement("a");
    };
    const auto attribute = [](TXMLWriter& w) {
        w.StartDocument();
        w.StartElement("a");
        w.StartAttribute("x");
    };
    const auto closed = [](TXMLWriter& w) {
        w.StartDocument();
        w.StartElement("a");
        w.EndElement();
    };
    // Messages read "Can't go from state X to state Y. " with a trailing blank. Some cases, such
    // as leaving Attribute, Document or EndRootElement for another state, add the hint "Maybe you
    // need to exit X state first?". Cases from None, or back into the same state, add no hint.
    const StateCase cases[] = {
        {"EndDocument on a fresh writer", none, [](TXMLWriter& w) { w.EndDocument(); },
         "Can't go from state None to state EndRootElement. "},
        {"StartDocument twice", document, [](TXMLWriter& w) { w.StartDocument(); },
         "Can't go from state Document to state Document. "},
        {"EndElement with an open attribute", attribute, [](TXMLWriter& w) { w.EndElement(); },
         "Can't go from state Attribute to state Element. "
         "Maybe you need to exit Attribute state first?"},
        {"StartElement with an open attribute", attribute,
         [](TXMLWriter& w) { w.StartElement("b"); },
         "Can't go from state Attribute to state Element. "
         "Maybe you need to exit Attribute state first?"},
        {"StartElement before the declaration", none, [](TXMLWriter& w) { w.StartElement("a"); },
         "Can't go from state None to state Element. "},
        {"WriteText outside an element", document, [](TXMLWriter& w) { w.WriteText("x"); },
         "Can't go from state Document to state None. "
         "Maybe you need to exit Document state first?"},
        {"WriteAttribute in an open attribute", attribute,
         [](TXMLWriter& w) { w.WriteAttribute("y", "1"); },
         "Can't go from state Attribute to state Attribute. "},
        {"EndAttribute without an attribute", element, [](TXMLWriter& w) { w.EndAttribute(); },
         "Can't go from state Element to state Element. "},
        {"a second root element", closed, [](TXMLWriter& w) { w.StartElement("b"); },
         "Can't go from state EndRootElement to state Element. "
         "Maybe you need to exit EndRootElement state first?"},
        {"WriteElement after the root", closed, [](TXMLWriter& w) { w.WriteElement("b", "x"); },
         "Can't go from state EndRootElement to state Element. "
         "Maybe you need to exit EndRootElement state first?"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target = File("state" + std::to_string(n++) + ".xml");
        TXMLWriter writer(target);
        c.before(writer);
        const TNodeType stateBefore = writer.State();
        // fflush(nullptr) flushes every open C stdio output stream, so buffered bytes are counted
        // in the size taken next.
        std::fflush(nullptr);
        const auto sizeBefore = fs::file_size(target);
        try {
            c.call(writer);
            // This line is reached only if the call returned normally.
            ADD_FAILURE() << "no exception";
        } catch (const EXMLWriterError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_EQ(writer.State(), stateBefore);
        std::fflush(nullptr);
        EXPECT_EQ(fs::file_size(target), sizeBefore);
    }
}

TEST_F(XMLWriterTest, RefusingAWrongCallLeavesTheDocumentIntact) {
    const std::string target = File("intact.xml");
    {
        TXMLWriter writer(target);
        writer.UseBOM = false;
        writer.Indent = false;
        writer.StartDocument();
        writer.StartElement("a");
        writer.StartAttribute("x");
        // Both refusals leave the attribute open. The later WriteText becomes its value, and
        // EndDocument closes the attribute and the empty element as x="1"/>.
        EXPECT_THROW(writer.EndElement(), EXMLWriterError);
        EXPECT_THROW(writer.StartDocument(), EXMLWriterError);
        writer.WriteText("1");
        writer.EndDocument();
    }
    EXPECT_EQ(ReadBytes(target), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a x=\"1\"/>");
}

TEST_F(XMLWriterTest, RefusesAnExistingTargetWithoutTouchingIt) {
    // Both direct mode and temporary-file mode refuse an existing target in the constructor, and
    // leave its "keep" content as it was.
    for (bool useTempFile : {false, true}) {
        SCOPED_TRACE(useTempFile ? "temporary file" : "direct");
        const std::string target = File("exists.xml");
        std::ofstream(target, std::ios::binary) << "keep";
        try {
            TXMLWriter writer(target, useTempFile);
            ADD_FAILURE() << "no exception";
        } catch (const EXMLWriterError& e) {
            EXPECT_EQ(std::string(e.what()), "File already exists " + target);
        }
        EXPECT_EQ(ReadBytes(target), "keep");
    }
}

TEST_F(XMLWriterTest, ReportsATargetThatCannotBeCreated) {
    // A missing parent folder fails in the constructor. The message joins a Norwegian text, the
    // target path and the system's error text.
    const std::string target = File("no/such/folder/a.xml");
    try {
        TXMLWriter writer(target);
        ADD_FAILURE() << "no exception";
    } catch (const EXMLWriterError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Kan ikke opprette filen " + target + ": No such file or directory");
    }
}

TEST_F(XMLWriterTest, TemporaryFileModeWritesTheTargetOnlyOnDestruction) {
    // TMPDIR points to a subfolder, so the test can check that the temporary file is made there
    // with a name starting with '~'.
    const fs::path tempDir = folder_.Path() / "tmp";
    fs::create_directory(tempDir);
    const testing::ScopedEnv tmpdir("TMPDIR", tempDir.string());

    const std::string target = File("viatemp.xml");
    std::string tempName;
    {
        TXMLWriter writer(target, true);
        tempName = writer.TempFileName();
        EXPECT_EQ(fs::path(tempName).parent_path(), tempDir);
        EXPECT_EQ(fs::path(tempName).filename().string().front(), '~');
        writer.StartDocument();
        writer.StartElement("a");
        writer.EndDocument();
        EXPECT_FALSE(fs::exists(target));
        // Someone else creating the target meanwhile is overwritten on destruction.
        std::ofstream(target) << "old";
    }
    // On destruction the temporary file is removed and the target receives the same bytes as the
    // empty-root golden file.
    EXPECT_FALSE(fs::exists(tempName));
    EXPECT_EQ(ReadBytes(target),
              ReadBytes(fs::path(SIRKO_SOURCE_DIR) / "tests/core/golden/xml_empty_root.xml"));
}

TEST_F(XMLWriterTest, SyncOnCloseWritesTheSameBytesAndClosesTheFile) {
    // Syncing on close does not change the bytes, which match the golden file of default mode.
    const std::string target = File("synced.xml");
    TXMLWriter writer(target);
    writer.SyncOnClose = true;
    writer.StartDocument();
    writer.StartElement("a");
    writer.EndDocument();
    // The file is closed by EndDocument, before the writer goes.
    EXPECT_EQ(ReadBytes(target),
              ReadBytes(fs::path(SIRKO_SOURCE_DIR) / "tests/core/golden/xml_empty_root.xml"));
}

// Rounding is half away from zero: the magnitude is rounded and then the sign is added back. A
// result of zero prints without a minus, so -0.004 and -0.0 give "0.00", while -0.005 gives
// "-0.01". Values such as 1.005 and 2.675, whose doubles lie just below the half, still round up,
// and 999.995 carries to "1000.00".
TEST(XMLWriterFormat, RoundsHalfUpOnTheMagnitude) {
    const struct {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {1234.5, 2, "1234.50"},
        {0.126, 2, "0.13"},
        {-7.1, 2, "-7.10"},
        {-0.004, 2, "0.00"},
        {0.0, 2, "0.00"},
        {-0.0, 2, "0.00"},
        {0.125, 2, "0.13"},
        {-0.125, 2, "-0.13"},
        {0.285, 2, "0.29"},
        {1.005, 2, "1.01"},
        {-2.675, 2, "-2.68"},
        {999.995, 2, "1000.00"},
        {-0.005, 2, "-0.01"},
        {12345678.9, 2, "12345678.90"},
        {2.5, 0, "3"},
        {-2.4, 0, "-2"},
        {1.23456, 4, "1.2346"},
        {1e-7, 2, "0.00"},
        {1e15, 2, "1000000000000000.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TXMLWriter::FormatFloat(c.value, c.decimals), c.text)
            << c.value << " with " << c.decimals << " decimals";
}

TEST(XMLWriterFormat, EscapesMarkupAndQuotesOnlyWhenAsked) {
    // The ampersand, < and > are always replaced, including the ampersand of an existing entity.
    // Apostrophe and double quote are replaced only when the second argument is true. Tab and
    // control bytes pass through unchanged.
    EXPECT_EQ(TXMLWriter::Escape("a&lt;<>'\"", false), "a&amp;lt;&lt;&gt;'\"");
    EXPECT_EQ(TXMLWriter::Escape("a&lt;<>'\"", true), "a&amp;lt;&lt;&gt;&apos;&quot;");
    EXPECT_EQ(TXMLWriter::Escape("\t\x01", true), "\t\x01");
}

} // namespace
} // namespace sirko
