// The posting file's layout written with the streaming XML writer, and its way into the
// export folder under a hidden name, renamed into place once whole and synced.
#include "Posteringsfil.h"

#include "core/Exceptions.h"
#include "core/Felles.h"
#include "core/Filer.h"
#include "core/Text.h"
#include "core/XMLWriter.h"

#include <filesystem>
#include <regex>
#include <utility>

#include <fmt/format.h>
#include <pugixml.hpp>

namespace sirko {

namespace {

// The name patterns in LesPosteringsfilnavn expect this prefix literally.
constexpr const char* kFilprefiks = "QYDazirazuz";

// A text attribute: every text from the store passes PosteringsfilTekst on its way in.
void Tekst(TXMLWriter& w, const std::string& navn, std::string_view tekst,
           const std::string& felt = {}) {
    // felt names the field in error messages; when it is not given, the attribute name is used.
    w.WriteAttribute(navn, PosteringsfilTekst(felt.empty() ? navn : felt, tekst));
}

// Amounts and VAT rates: two decimals, "." as separator, half up on the magnitude, from
// the exact value.
std::string Beloep(Currency verdi) {
    // For example, 12.345 gives "12.35" and -12.345 gives "-12.35".
    return verdi.ToString(2, '.');
}

// zrblog is left open here and closed at the end of SkrivPosteringsfil.
void SkrivRot(TXMLWriter& w, const TPosteringsfil& fil) {
    w.StartElement("zrblog");
    w.WriteAttribute("dataversion", "1.0");
    Tekst(w, "appversion", fil.Programversjon);
    w.WriteAttribute("appname", "Sirko");
    Tekst(w, "host", fil.Nettverksadresse);
    Tekst(w, "hostname", fil.Maskinnavn);
}

void SkrivTrans(TXMLWriter& w, const TPosteringsfil& fil) {
    // damt and camt are the sums of every line's amounts, so after Reversering the two totals
    // trade places as well.
    Currency debet, kredit;
    for (const TPosteringslinje& linje : fil.Linjer) {
        debet += linje.DebetBeloep;
        kredit += linje.KreditBeloep;
    }
    // trans stays open so that addons and accinf become its children; SkrivPosteringsfil closes
    // it.
    w.StartElement("trans");
    // The key uses TransGln, while the file name always uses ButikkGln. Under version 2 the two
    // can differ, because the key then carries the sales point's GLN.
    Tekst(w, "pky", LagNoekkel(fil, TransGln(fil)));
    Tekst(w, "sto", fil.ButikkNr, "sto (SYSTEMOPPSETT.BUTIKKNR)");
    w.WriteAttribute("mst", "13");
    w.WriteAttribute("etrn", std::to_string(fil.Znr));
    w.WriteAttribute("edt", PosteringsfilDatoTid(fil.OppgjoerForDato));
    Tekst(w, "eanl", TransGln(fil),
          fil.Versjon == TPosteringsfilVersjon::Versjon3 ? "eanl (SYSTEMOPPSETT.EANLOKASJONSNR)"
                                                         : "eanl (UTSALGSSTED.GLN)");
    w.WriteAttribute("damt", Beloep(debet));
    w.WriteAttribute("camt", Beloep(kredit));
    // The revision attribute exists only under version 3, matching the extra key part.
    if (fil.Versjon == TPosteringsfilVersjon::Versjon3)
        w.WriteAttribute("rev", std::to_string(fil.Revisjon));
}

// Where the store keeps a header field's text, so that an error says what to mend.
std::string Feltkilde(int kode) {
    // Only feeds error messages; 7007 and 7008 are the codes Feltkode gives FORETAKSNR and
    // JURIDISKNAVN.
    switch (kode) {
    case kFeltkodeGln:
        return "UTSALGSSTED.GLN";
    case 7007:
        return "SYSTEMOPPSETT.FORETAKSNR";
    case 7008:
        return "SYSTEMOPPSETT.JURIDISKNAVN";
    default:
        return "DAZIRAZUZSOPPGJOERGENFELT";
    }
}

void SkrivTilleggsfelter(TXMLWriter& w, const TPosteringsfil& fil) {
    // Numbering starts at 1 for each element kind.
    int lno = 0;
    for (const TTilleggsfelt& felt : fil.Felter) {
        w.StartElement("addons");
        w.WriteAttribute("lno", std::to_string(++lno));
        w.WriteAttribute("msc", std::to_string(felt.Kode));
        Tekst(w, "txt", felt.Tekst,
              "addons " + std::to_string(felt.Kode) + " (" + Feltkilde(felt.Kode) + ")");
        // The location is written as stored and does not pass through PosteringsfilTekst.
        if (felt.Lokasjon) w.WriteAttribute("loc", *felt.Lokasjon);
        w.EndElement();
    }
}

void SkrivLinjer(TXMLWriter& w, const TPosteringsfil& fil) {
    int lno = 0;
    for (const TPosteringslinje& linje : fil.Linjer) {
        w.StartElement("accinf");
        w.WriteAttribute("lno", std::to_string(++lno));
        w.WriteAttribute("edt", PosteringsfilDatoTid(linje.Dato));
        // Goes through Lokasjonskode, so sales point 0 is written as "11".
        if (linje.UtsalgsstedNr) w.WriteAttribute("loc", Lokasjonskode(*linje.UtsalgsstedNr));
        if (linje.AvdelingsNr) w.WriteAttribute("dep", std::to_string(*linje.AvdelingsNr));
        // An account number of 0 leaves out that side's account and amount together.
        if (linje.DebetKontoNr != 0) {
            w.WriteAttribute("dacc", std::to_string(linje.DebetKontoNr));
            w.WriteAttribute("damt", Beloep(linje.DebetBeloep));
        }
        if (linje.KreditKontoNr != 0) {
            w.WriteAttribute("cacc", std::to_string(linje.KreditKontoNr));
            w.WriteAttribute("camt", Beloep(linje.KreditBeloep));
        }
        if (linje.MvaProsent) w.WriteAttribute("vatp", Beloep(*linje.MvaProsent));
        // The lambda reads lno after the increment, so the message names the same 1-based number
        // as the line's lno attribute.
        const auto kilde = [&](const char* attributt, const char* kolonne) {
            return std::string("accinf ") + attributt + " (DAZIRAZUZSOPPGJOERLINJE." + kolonne +
                   ", linje " + std::to_string(lno) + ")";
        };
        if (linje.FriTekst1) Tekst(w, "txt", *linje.FriTekst1, kilde("txt", "FRITEKST1"));
        if (linje.FriTekst2) Tekst(w, "refid", *linje.FriTekst2, kilde("refid", "FRITEKST2"));
        if (linje.FriTekst3) Tekst(w, "txt3", *linje.FriTekst3, kilde("txt3", "FRITEKST3"));
        w.EndElement();
    }
}

} // namespace

// Any std::exception from del is rethrown as Exception, with its text filling the %s in moenster.
void MedFeiltekst(const char* moenster, const std::function<void()>& del) {
    try {
        del();
    } catch (const std::exception& e) {
        throw Exception(Format(moenster, {e.what()}));
    }
}

// Any other name, the empty one included, gives Versjon2.
TPosteringsfilVersjon PosteringsfilVersjon(std::string_view dazirazuzsnavn) {
    return dazirazuzsnavn == kDazirazuzsnavnVersjon3 ? TPosteringsfilVersjon::Versjon3
                                                     : TPosteringsfilVersjon::Versjon2;
}

// Valid UTF-8 passes unchanged; anything else is taken as Windows-1252 and converted. Every code
// point is then checked against XML's allowed characters: tab, LF, CR and anything from 0x20 up,
// except 0xFFFE and 0xFFFF. The first offending character aborts the whole file.
std::string PosteringsfilTekst(std::string_view felt, std::string_view tekst) {
    std::string utf8;
    if (IsValidUtf8(tekst)) {
        utf8 = tekst;
    } else {
        // Text the store keeps in Windows-1252; five bytes of it have no character.
        for (char c : tekst) {
            const unsigned char b = static_cast<unsigned char>(c);
            if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)
                throw Exception(Format("Feltet %s har tegnet 0x%s, som verken er UTF-8 eller "
                                       "Windows-1252; posteringsfilen skrives ikke",
                                       {std::string(felt), fmt::format("{:02X}", b)}));
        }
        utf8 = Cp1252ToUtf8(tekst);
    }
    for (size_t i = 0; i < utf8.size();) {
        char32_t tegn = 0;
        // DecodeUtf8At returns the number of bytes consumed, which advances i.
        i += DecodeUtf8At(utf8, i, tegn);
        const bool tillatt = tegn == 0x9 || tegn == 0xA || tegn == 0xD ||
                             (tegn >= 0x20 && tegn != 0xFFFE && tegn != 0xFFFF);
        if (!tillatt)
            throw Exception(
                Format("Feltet %s har tegnet U+%s, som XML ikke tillater; "
                       "posteringsfilen skrives ikke",
                       {std::string(felt), fmt::format("{:04X}", static_cast<uint32_t>(tegn))}));
    }
    return utf8;
}

void KontrollerXml(const std::string& filnavn) {
    pugi::xml_document dokument;
    // Parses the whole file back from disk; an empty or truncated file fails here.
    const pugi::xml_parse_result resultat = dokument.load_file(filnavn.c_str());
    if (!resultat)
        throw Exception(Format(
            "Posteringsfilen %s er ikke gyldig XML (%s ved byte %d)",
            {filnavn, std::string(resultat.description()), static_cast<int64_t>(resultat.offset)}));
}

std::optional<int> Feltkode(std::string_view kolonne) {
    // Lookup is case-insensitive through SameText; an unknown column gives nullopt.
    static constexpr std::pair<const char*, int> kKoder[] = {
        {"VIRKSOMHETSID", 7001}, {"RESKONTRONR", 7002},  {"GLN", 7003},
        {"FOERSTESALG", 7004},   {"SISTESALG", 7005},    {"KASSENR", 7006},
        {"FORETAKSNR", 7007},    {"JURIDISKNAVN", 7008},
    };
    for (const auto& [navn, kode] : kKoder)
        if (SameText(kolonne, navn)) return kode;
    return std::nullopt;
}

std::string Lokasjonskode(int utsalgsstedNr) {
    return utsalgsstedNr == 0 ? "11" : std::to_string(utsalgsstedNr);
}

std::string PosteringsfilDatoTid(TDateTime verdi) {
    // Whole seconds; any fraction is not written.
    return FormatDateTime("yyyy-mm-dd hh:mm:ss", verdi);
}

std::string LagNoekkel(const TPosteringsfil& fil, const std::string& gln) {
    // With GLN "G", ZNR 15 and revision 2, version 3 gives "<yyyymmdd>-G-15-2" and version 2 gives
    // "<yyyymmdd>-G-15". A reversal of 15 by 17 gives "<yyyymmdd>-G-17-R15" in either version.
    const std::string dag = FormatDateTime("yyyymmdd", fil.OppgjoerForDato) + "-" + gln + "-";
    if (fil.ReverseresAv)
        return dag + std::to_string(*fil.ReverseresAv) + "-R" + std::to_string(fil.Znr);
    std::string noekkel = dag + std::to_string(fil.Znr);
    if (fil.Versjon == TPosteringsfilVersjon::Versjon3)
        noekkel += "-" + std::to_string(fil.Revisjon);
    return noekkel;
}

std::optional<TPosteringsfilnavn> LesPosteringsfilnavn(const std::string& navn) {
    // The key's forms: "<day>-<GLN>-<ZNR>", under version 3 with "-<revision>" after it,
    // and a reversal's "<day>-<GLN>-<replacement>-R<reversed>".
    static const std::regex reversering(R"(^QYDazirazuz([0-9]{8})-.*-([0-9]+)-R([0-9]+)\.xml$)");
    // versjon3 must be tried before versjon2, because "-15-2.xml" also matches versjon2 with 2
    // taken as the ZNR.
    static const std::regex versjon3(R"(^QYDazirazuz([0-9]{8})-.*-([0-9]+)-[0-9]+\.xml$)");
    static const std::regex versjon2(R"(^QYDazirazuz([0-9]{8})-.*-([0-9]+)\.xml$)");
    std::smatch treff;
    std::optional<int> reverserer;
    if (std::regex_match(navn, treff, reversering))
        reverserer = static_cast<int>(std::stol(treff[3].str()));
    else if (!std::regex_match(navn, treff, versjon3) && !std::regex_match(navn, treff, versjon2))
        return std::nullopt;
    // A prefix whose eight digits are not a real date gives nullopt.
    const auto dag = TryParseDateTime("yyyymmdd", treff[1].str());
    if (!dag) return std::nullopt;
    // For a reversal, the ZNR returned is the replacement and reverserer is the reversed
    // settlement.
    return TPosteringsfilnavn{*dag, static_cast<int>(std::stol(treff[2].str())), reverserer};
}

TPosteringsfil Reversering(TPosteringsfil erstattet, int erstatterZnr) {
    // Accounts and amounts are swapped together, so each line posts the opposite way.
    for (TPosteringslinje& linje : erstattet.Linjer) {
        std::swap(linje.DebetKontoNr, linje.KreditKontoNr);
        std::swap(linje.DebetBeloep, linje.KreditBeloep);
    }
    // Znr stays that of the replaced settlement; ReverseresAv switches LagNoekkel to the reversal
    // form.
    erstattet.ReverseresAv = erstatterZnr;
    return erstattet;
}

const std::string& TransGln(const TPosteringsfil& fil) {
    return fil.Versjon == TPosteringsfilVersjon::Versjon3 ? fil.ButikkGln : fil.UtsalgsstedGln;
}

std::string Posteringsfilnavn(const TPosteringsfil& fil) {
    // The name always uses ButikkGln, whatever the version.
    return kFilprefiks + LagNoekkel(fil, fil.ButikkGln) + ".xml";
}

void SkrivPosteringsfil(const TPosteringsfil& fil, const std::string& filnavn) {
    TXMLWriter w(filnavn);
    // No BOM; SyncOnClose asks the writer to flush the file to disk when it closes.
    w.UseBOM = false;
    w.SyncOnClose = true;
    w.StartDocument();
    SkrivRot(w, fil);
    // Only the header and the additional fields get a wrapping message; line texts already name
    // their column and line through kilde.
    MedFeiltekst(kFeilTransaksjonsheader, [&] { SkrivTrans(w, fil); });
    MedFeiltekst(kFeilRapportheader, [&] { SkrivTilleggsfelter(w, fil); });
    SkrivLinjer(w, fil);
    w.EndElement(); // trans
    w.EndElement(); // zrblog
    w.EndDocument();
}

std::string LagrePosteringsfil(const TPosteringsfil& fil, const std::string& katalog,
                               TFolderSync mappesynk) {
    // The store's GLN is part of the name; without one every store's files would look
    // alike ("QYDazirazuz20240301--15.xml").
    // A GLN of 0 is a GLN never set.
    if (Trim(fil.ButikkGln).empty() || Trim(fil.ButikkGln) == "0")
        throw Exception(Format("Posteringsfilen for ZNR %s kan ikke skrives: butikken har ingen "
                               "GLN (EANLOKASJONSNR i systemoppsettet)",
                               {std::to_string(fil.Znr)}));
    const std::string navn = Posteringsfilnavn(fil);
    // The store's GLN is part of the name: it must not lead the file into another folder.
    if (navn.find('/') != std::string::npos || navn.find('\0') != std::string::npos)
        throw Exception(Format("Posteringsfilen for ZNR %s kan ikke skrives: navnet %s "
                               "inneholder tegn som ikke kan stå i et filnavn (GLN i "
                               "systemoppsettet)",
                               {std::to_string(fil.Znr), navn}));
    const std::string mappe = IncludeBackslash(katalog);
    // Creates the folder and any missing parents.
    std::filesystem::create_directories(mappe);
    const std::string filnavn = mappe + navn;
    // The file is written under the working name, so the final name only ever holds a complete,
    // parsed file.
    const std::string midlertidig = WorkingNameOf(filnavn);
    // Left by a run that stopped half way; one export of a store runs at a time.
    std::filesystem::remove(midlertidig);
    try {
        SkrivPosteringsfil(fil, midlertidig);
        // Read back before it gets its name: what the accounting side receives parses.
        KontrollerXml(midlertidig);
        // An existing file of the same name is only replaced after the parse check passes.
        RenameReplacing(midlertidig, filnavn, mappesynk);
    } catch (...) {
        std::error_code ec;
        // The error_code overload means a failed removal cannot replace the exception being
        // rethrown.
        std::filesystem::remove(midlertidig, ec);
        throw;
    }
    return filnavn;
}

} // namespace sirko
