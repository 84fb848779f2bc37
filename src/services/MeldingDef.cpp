// The MLD part of event messages. File names are probed from MELDING1 upwards, so the
// reader's removal of old files frees numbers for reuse. The text's own line breaks are
// written as CR LF like every other line, because the reader splits at CR LF only.
#include "MeldingDef.h"

#include "MeldingXml.h"

#include "core/Exceptions.h"
#include "core/FormatSettings.h"
#include "core/Text.h"

#include <filesystem>
#include <fstream>

#include <spdlog/spdlog.h>

namespace sirko {

namespace {

int gMeldingsNivaa = 4;

std::string WithCrLf(const std::string& text) {
    return ReplaceAll(ReplaceAll(ReplaceAll(text, "\r\n", "\n"), "\r", "\n"), "\n", "\r\n");
}

} // namespace

int MeldingsNivaa() {
    return gMeldingsNivaa;
}
void SetMeldingsNivaa(int level) {
    gMeldingsNivaa = level;
}

std::string NextMeldingFile(const std::string& folder, const std::string& extension) {
    std::error_code ec;
    std::string name = folder + "MELDING1" + extension;
    for (int n = 1; std::filesystem::exists(name, ec); ++n)
        name = folder + "MELDING" + std::to_string(n) + extension;
    return name;
}

std::string MldFileText(const TMelding& m) {
    std::string text;
    auto line = [&text](const std::string& s) { text += s + "\r\n"; };
    if (m.MeldingType >= 1 && m.MeldingType <= 6)
        line("MeldingType=" + std::to_string(m.MeldingType - 1));
    line("Opprettet=" + DateTimeToStr(m.Opprettet));
    line("OpprettetAv=" + std::to_string(m.OpprettetAv));
    line("AvsenderNode=" + std::to_string(m.AvsenderNode));
    line("MottakerNode=" + std::to_string(m.MottakerNode));
    line("Overskrift=" + m.Overskrift);
    line("TEKST=");
    if (!m.Tekst.empty()) {
        std::string body = WithCrLf(m.Tekst);
        if (body.size() < 2 || body.compare(body.size() - 2, 2, "\r\n") != 0) body += "\r\n";
        text += body;
    }
    line("TEKSTSLUTT");
    return text;
}

void WriteMldFile(const std::string& fileName, const TMelding& melding) {
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out) throw Exception("Kan ikke opprette meldingsfilen " + fileName);
    out << Utf8ToCp1252(MldFileText(melding));
    out.close();
    if (!out) throw Exception("Kan ikke skrive meldingsfilen " + fileName);
}

void SendMelding(const TMeldingsmottak& til, int meldingType, const std::string& overskrift,
                 const std::string& tekst, int opprettetAv, int avsenderNode, int mottakerNode) {
    const TDateTime now = Now();
    if (til.XmlMeldinger) {
        try {
            SkrivXmlMelding(MeldingXmlFolder(til.ProgramMappe), meldingType, overskrift, tekst,
                            now);
        } catch (const std::exception& e) {
            // The XML file is an extra for newer readers; the MLD file is the message.
            spdlog::warn("Meldingen \"{}\" ble skrevet uten XML-fil: {}", overskrift, e.what());
        }
    }
    if (meldingType != 1 && meldingType != 5) {
        if (gMeldingsNivaa != 1 && gMeldingsNivaa < meldingType) return;
    }
    TMelding m{meldingType, overskrift, tekst, opprettetAv, avsenderNode, mottakerNode, now};
    WriteMldFile(NextMeldingFile(til.ProgramMappe, ".MLD"), m);
}

} // namespace sirko
