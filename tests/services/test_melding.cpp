// Event messages: file names, the MLD file's bytes, which files a message produces
// for the switch and the level, the XML document and its creation time.
#include "services/MeldingDef.h"
#include "services/MeldingXml.h"
#include "services/ParametereDM.h"

#include "core/CoreTestSupport.h"
#include "core/Felles.h"
#include "core/SirkoApplication.h"
#include "db/BaseDataAccessLayer.h"
#include "support/CapturedLog.h"
#include "support/StoreBuilder.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace sirko {
namespace {

using testing::ScopedEnv;
using testing::TempFolder;
using testing::TStoreBuilder;

// Reads in binary mode so CR LF pairs and single-byte characters are compared byte for byte.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Pins the process time zone for one scope.
class ScopedTimeZone {
public:
    // tzset runs after TZ is set, so the C library's local-time conversion uses the pinned zone.
    explicit ScopedTimeZone(const char* tz) : env_("TZ", tz) { tzset(); }
    ~ScopedTimeZone() { tzset(); }

private:
    ScopedEnv env_;
};

// The lowest unused MELDINGn with the given extension is chosen. With 1, 2 and 4 taken the result
// is 3. Numbering is per extension, so .XML still starts at 1.
TEST(Melding, NextFileTakesTheFirstFreeNumber) {
    TempFolder dir("melding");
    const std::string folder = dir.Path().string() + "/";
    EXPECT_EQ(NextMeldingFile(folder, ".MLD"), folder + "MELDING1.MLD");
    std::ofstream(folder + "MELDING1.MLD") << "x";
    std::ofstream(folder + "MELDING2.MLD") << "x";
    std::ofstream(folder + "MELDING4.MLD") << "x";
    EXPECT_EQ(NextMeldingFile(folder, ".MLD"), folder + "MELDING3.MLD");
    EXPECT_EQ(NextMeldingFile(folder, ".XML"), folder + "MELDING1.XML");
}

// Text is written as Windows-1252, so ø becomes the single byte 0xF8, and \n line breaks become
// \r\n. The body sits between TEKST= and TEKSTSLUTT. The MeldingType line is not the raw field:
// type 3 is written as 2.
TEST(Melding, MldFileIsWindows1252WithCrLfLines) {
    TempFolder dir("melding");
    TMelding m{3, "Konteringsoppgjør ikke godkjent",     "Første linje\nAndre linje", 0, 12,
               1, EncodeDateTime(2024, 3, 5, 10, 11, 12)};
    WriteMldFile(dir.File("MELDING1.MLD"), m);
    EXPECT_EQ(
        ReadBytes(dir.File("MELDING1.MLD")),
        "MeldingType=2\r\nOpprettet=05.03.2024 10:11:12\r\nOpprettetAv=0\r\nAvsenderNode=12\r\n"
        "MottakerNode=1\r\nOverskrift=Konteringsoppgj\xF8r ikke godkjent\r\nTEKST=\r\n"
        "F\xF8rste linje\r\nAndre linje\r\nTEKSTSLUTT\r\n");

    m.MeldingType = 0;
    m.Tekst = "";
    // With type 0 the MeldingType line is left out and the file starts at Opprettet=. An empty
    // text still writes both body markers.
    EXPECT_EQ(MldFileText(m).substr(0, 10), "Opprettet=");
    EXPECT_NE(MldFileText(m).find("TEKST=\r\nTEKSTSLUTT\r\n"), std::string::npos);
}

// Local time is written with three-digit milliseconds (42 becomes .042), followed by Z for a zero
// offset or ±hh:mm otherwise. In CET, January gives +01:00 and July gives +02:00. POSIX "NST+3:30"
// lies west of UTC, so the offset is written as -03:30.
TEST(Melding, TimeCreatedCarriesMillisecondsAndTheLocalOffset) {
    const TDateTime winter = EncodeDateTime(2024, 1, 15, 8, 30, 5, 42);
    const TDateTime summer = EncodeDateTime(2024, 7, 15, 8, 30, 5, 999);
    {
        ScopedTimeZone tz("UTC0");
        EXPECT_EQ(XmlDateTime(winter), "2024-01-15T08:30:05.042Z");
    }
    {
        ScopedTimeZone tz("CET-1CEST,M3.5.0,M10.5.0/3");
        EXPECT_EQ(XmlDateTime(winter), "2024-01-15T08:30:05.042+01:00");
        EXPECT_EQ(XmlDateTime(summer), "2024-07-15T08:30:05.999+02:00");
    }
    {
        ScopedTimeZone tz("NST+3:30");
        EXPECT_EQ(XmlDateTime(winter), "2024-01-15T08:30:05.042-03:30");
    }
}

// Pins the clock to 10:11:12.345 for each test. The destructor unpins it and sets the message
// level back to 4, so level changes do not leak into later tests.
class SendMeldingTest : public ::testing::Test {
protected:
    SendMeldingTest() {
        params.SetLayer(CreateDataAccessLayer("Sirko"));
        SetProgramClock(EncodeDateTime(2024, 3, 5, 10, 11, 12, 345));
    }
    ~SendMeldingTest() override {
        SetProgramClock(std::nullopt);
        SetMeldingsNivaa(4);
    }

    std::string Folder() const { return store.ProgramFolder(); }
    // As the job sends them: the store's switch is read at each message.
    TMeldingsmottak Mottak() { return {Folder(), XmlMeldingerPaa(&params)}; }
    bool Exists(const std::string& relative) const {
        return std::filesystem::exists(Folder() + relative);
    }

    TStoreBuilder store;
    TZRBParams params;
};

// "F" produces only the MLD file. Once the switch row is deleted, an XML file is produced as well,
// so a missing switch acts as on. XML files go under ENDRET/UT/MELDINGER with their own numbering.
TEST_F(SendMeldingTest, TheSwitchDecidesTheXmlFile) {
    store.SetParameter("FLGOPPRETTXMLMELDINGER", "F", 4);
    SendMelding(Mottak(), 3, "Overskrift", "Tekst", 0, 0, 0);
    EXPECT_TRUE(Exists("MELDING1.MLD"));
    EXPECT_FALSE(Exists("ENDRET/UT/MELDINGER/MELDING1.XML"));

    store.Exec("DELETE FROM PARAMETERE WHERE NAVN = 'FLGOPPRETTXMLMELDINGER'");
    SendMelding(Mottak(), 3, "Overskrift", "Tekst", 0, 0, 0);
    EXPECT_TRUE(Exists("MELDING2.MLD"));
    EXPECT_TRUE(Exists("ENDRET/UT/MELDINGER/MELDING1.XML"));
}

// At level 4, type 6 writes no MLD file but still writes its XML file. At level 2, type 5 is
// written while type 4 is held back. At level 1, type 6 is written.
TEST_F(SendMeldingTest, TheLevelHoldsBackTypesAboveIt) {
    store.SetParameter("FLGOPPRETTXMLMELDINGER", "T", 4);
    SendMelding(Mottak(), 6, "Seks", "", 0, 0, 0);
    EXPECT_FALSE(Exists("MELDING1.MLD"));
    EXPECT_TRUE(Exists("ENDRET/UT/MELDINGER/MELDING1.XML"));

    SetMeldingsNivaa(2);
    SendMelding(Mottak(), 5, "Fem skrives alltid", "", 0, 0, 0);
    SendMelding(Mottak(), 4, "Fire over nivået", "", 0, 0, 0);
    EXPECT_TRUE(Exists("MELDING1.MLD"));
    EXPECT_FALSE(Exists("MELDING2.MLD"));

    SetMeldingsNivaa(1);
    SendMelding(Mottak(), 6, "Nivå 1 skriver alt", "", 0, 0, 0);
    EXPECT_TRUE(Exists("MELDING2.MLD"));
}

// The document starts with a UTF-8 byte order mark and uses CR LF lines. <, > and & are escaped.
// Module and Provider are empty, and TimeCreated is the pinned clock in UTC. The IP address is not
// pinned, so the layout is checked before and after it.
TEST_F(SendMeldingTest, XmlDocumentHasTheEventLayout) {
    ScopedTimeZone tz("UTC0");
    store.SetParameter("FLGOPPRETTXMLMELDINGER", "T", 4);
    SendMelding(Mottak(), 3, "Usendte <oppgjør>", "Linje 1\r\nLinje & 2", 0, 0, 0);
    std::string expected = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                           "<Event Version=\"1.0\">\r\n"
                           "    <Event ID=\"3\">Usendte &lt;oppgjør&gt;</Event>\r\n"
                           "    <Module ID=\"\"></Module>\r\n"
                           "    <Provider></Provider>\r\n"
                           "    <TimeCreated>2024-03-05T10:11:12.345Z</TimeCreated>\r\n"
                           "    <Computer>\r\n"
                           "        <Name>" +
                           GetComputerNameText() +
                           "</Name>\r\n"
                           "        <IPAddress>";
    const std::string xml = ReadBytes(Folder() + "ENDRET/UT/MELDINGER/MELDING1.XML");
    EXPECT_EQ(xml.substr(0, expected.size()), expected);
    EXPECT_NE(xml.find("</IPAddress>\r\n        <DeviceId>" + GetDeviceId() +
                       "</DeviceId>\r\n    </Computer>\r\n"
                       "    <EventData>Linje 1\r\nLinje &amp; 2</EventData>\r\n</Event>"),
              std::string::npos)
        << xml;
}

// The folder path runs through a regular file, so nothing can be created there. The XML failure is
// logged and swallowed, while the MLD failure raises Exception.
TEST_F(SendMeldingTest, AnUnwritableFolderRaisesForTheMldFileOnly) {
    store.SetParameter("FLGOPPRETTXMLMELDINGER", "T", 4);
    std::ofstream(Folder() + "fil") << "ikke en mappe";
    testing::TCapturedLog log;
    EXPECT_THROW(SendMelding({Folder() + "fil/", true}, 3, "x", "y", 0, 0, 0), Exception);
    EXPECT_FALSE(Exists("MELDING1.MLD"));
    // The XML file failed first, and said so.
    EXPECT_NE(log.Text().find("Meldingen \"x\" ble skrevet uten XML-fil: "), std::string::npos)
        << log.Text();
}

} // namespace
} // namespace sirko
