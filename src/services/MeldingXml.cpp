// The XML part of event messages. The local offset comes from the time zone rules in
// force at the message's own local time (mktime), so summer and winter time give
// +02:00 and +01:00 in Norway and a zone at UTC gives "Z".
#include "MeldingXml.h"

#include "Ny_IP.h"
#include "ParametereDM.h"

#include "core/Felles.h"
#include "core/XMLWriter.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

namespace sirko {

// With tm_isdst -1, mktime decides for itself whether daylight saving applies at that local time,
// and it fills tm_gmtoff. If mktime fails, the offset stays 0 and "Z" is written.
std::string XmlDateTime(TDateTime localTime) {
    const TDateParts p = DecodeDateTime(localTime);
    std::tm tm{};
    tm.tm_year = p.Year - 1900;
    tm.tm_mon = p.Month - 1;
    tm.tm_mday = p.Day;
    tm.tm_hour = p.Hour;
    tm.tm_min = p.Minute;
    tm.tm_sec = p.Second;
    tm.tm_isdst = -1;
    long offset = 0;
    if (std::mktime(&tm) != static_cast<std::time_t>(-1)) offset = tm.tm_gmtoff;
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", p.Year, p.Month, p.Day,
                  p.Hour, p.Minute, p.Second, p.MilliSecond);
    std::string result = text;
    if (offset == 0) return result + "Z";
    const char sign = offset > 0 ? '+' : '-';
    // For example, an offset of 7200 seconds is 120 minutes, giving "+02:00"; -19800 seconds gives
    // "-05:30".
    const long minutes = (offset < 0 ? -offset : offset) / 60;
    std::snprintf(text, sizeof text, "%c%02ld:%02ld", sign, minutes / 60, minutes % 60);
    return result + text;
}

std::string MeldingXmlFolder(const std::string& programMappe) {
    return programMappe + "ENDRET/UT/MELDINGER/";
}

// A null store, or a parameter that cannot be read, both count as switched on.
bool XmlMeldingerPaa(TZRBParams* parametere) {
    try {
        return !parametere || parametere->ReadBoolean("FLGOPPRETTXMLMELDINGER");
    } catch (const std::exception&) {
        return true;
    }
}

void SkrivXmlMelding(const std::string& folder, int meldingType, const std::string& overskrift,
                     const std::string& tekst, TDateTime opprettet) {
    // The free name is probed before the folder exists, so a missing folder always gets
    // MELDING1.XML. A failure in create_directories raises, and SendMelding swallows it.
    const std::string file = NextMeldingFile(folder, ".XML");
    std::filesystem::create_directories(folder);
    const std::string ip = ChosenIpAddress();

    TXMLWriter xml(file, false);
    xml.StartDocument();
    xml.StartElement("Event");
    xml.WriteAttribute("Version", "1.0");

    // The inner Event carries the message type as its ID and the header as its text, nested inside
    // the outer Event that holds the version.
    xml.StartElement("Event");
    xml.WriteAttribute("ID", std::to_string(meldingType));
    xml.WriteText(overskrift);
    xml.EndElement();

    xml.StartElement("Module");
    // Module and Provider are always written, with empty content.
    xml.WriteAttribute("ID", "");
    xml.WriteText("");
    xml.EndElement();

    xml.WriteSimpleElement("Provider", "");
    xml.WriteSimpleElement("TimeCreated", XmlDateTime(opprettet));

    xml.StartElement("Computer");
    xml.WriteSimpleElement("Name", GetComputerNameText());
    xml.WriteSimpleElement("IPAddress", ip);
    xml.WriteSimpleElement("DeviceId", GetDeviceId());
    xml.EndElement();

    xml.WriteElement("EventData", tekst);
    xml.EndDocument();
}

} // namespace sirko
