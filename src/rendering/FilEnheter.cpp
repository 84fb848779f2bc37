// RTF and Excel writers. RTF is 7-bit: every character beyond ASCII goes out as a
// \uN escape with "?" as the fallback for readers without Unicode. Column widths in
// characters become twips at about 120 per character (9 pt text) in RTF and
// character widths in Excel.
#include "FilEnheter.h"

#include "core/Exceptions.h"
#include "core/Text.h"

#include <xlsxwriter.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <tuple>

namespace sirko {

namespace {

// Decodes UTF-8 into code points; invalid bytes become U+FFFD.
std::u32string Dekod(const std::string& s) {
    std::u32string ut;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length: under 0x80 is one byte, 110xxxxx two, 1110xxxx three,
        // 11110xxx four. Anything else, such as a stray continuation byte, gives 0.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // An unknown lead byte or a sequence cut off by the end of the string yields U+FFFD and
        // moves on by just one byte.
        if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
            ut.push_back(0xFFFD);
            ++i;
            continue;
        }
        // 0x7F >> len keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
        // for four. Example: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        char32_t cp = len == 1 ? c : c & (0x7F >> len);
        for (int k = 1; k < len; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
        ut.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return ut;
}

std::string RtfTekst(const std::string& s) {
    std::string ut;
    for (char32_t cp : Dekod(s)) {
        // Backslash and braces are RTF syntax, so they are escaped with a backslash.
        if (cp == '\\' || cp == '{' || cp == '}') {
            ut += '\\';
            ut += static_cast<char>(cp);
        } else if (cp == '\n') {
            ut += "\\line ";
        } else if (cp < 0x80) {
            ut += static_cast<char>(cp);
        } else if (cp <= 0xFFFF) {
            ut += "\\u" + std::to_string(static_cast<int16_t>(static_cast<uint16_t>(cp))) + "?";
        } else {
            // Outside the basic plane RTF needs a surrogate pair.
            char32_t v = cp - 0x10000;
            // Example U+1F600: v = 0xF600, so the high half is 0xD83D (written -10179) and the low
            // half 0xDE00 (written -8704).
            ut += "\\u" + std::to_string(static_cast<int16_t>(0xD800 + (v >> 10))) + "?";
            ut += "\\u" + std::to_string(static_cast<int16_t>(0xDC00 + (v & 0x3FF))) + "?";
        }
    }
    return ut;
}

const char* RtfJustering(TJustering j) {
    return j == TJustering::Hoyre ? "\\qr" : j == TJustering::Senter ? "\\qc" : "\\ql";
}

constexpr int kTwipsPerTegn = 120;
constexpr int kTwipsPadding = 140;

// Cell right edges add up: widths 10 and 5 give 1340 and 2080 twips. Missing texts leave cells
// empty; texts beyond the column count are dropped.
void RtfRad(std::ostringstream& ut, const TInnholdSeksjon& s,
            const std::vector<std::string>& tekster, bool fet, bool skygge) {
    ut << "\\trowd\\trgaph70\\trleft0";
    int x = 0;
    for (const auto& k : s.Kolonner) {
        x += k.Bredde * kTwipsPerTegn + kTwipsPadding;
        // \clcbpat2 shades the cell with colour table entry 2, the light blue-grey declared in the
        // header.
        if (skygge) ut << "\\clcbpat2";
        ut << "\\cellx" << x;
    }
    ut << "\n";
    for (size_t i = 0; i < s.Kolonner.size(); ++i) {
        ut << "\\pard\\intbl" << RtfJustering(s.Kolonner[i].Justering) << (fet ? "\\b " : " ")
           << RtfTekst(i < tekster.size() ? tekster[i] : std::string()) << (fet ? "\\b0" : "")
           << "\\cell\n";
    }
    ut << "\\row\n";
}

} // namespace

void SkrivRtf(const TRapportInnhold& innhold, const std::string& filnavn) {
    std::ostringstream ut;
    bool liggende = innhold.Retning == TSideRetning::Liggende;
    // Auto turns landscape when any section is wider than 9600 twips: seven columns of width 10
    // make 9380 and stay portrait, eight make 10720 and turn landscape.
    if (innhold.Retning == TSideRetning::Auto)
        for (const auto& s : innhold.Seksjoner) {
            int sum = 0;
            for (const auto& k : s.Kolonner)
                sum += k.Bredde * kTwipsPerTegn + kTwipsPadding;
            liggende = liggende || sum > 9600;
        }
    ut << "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n"
       << "{\\fonttbl{\\f0\\fswiss DejaVu Sans;}}\n"
       << "{\\colortbl;\\red0\\green0\\blue0;\\red228\\green233\\blue240;}\n";
    // The paper sizes in twips are A4, with width and height swapped for landscape.
    if (liggende)
        ut << "\\paperw16838\\paperh11906\\landscape";
    else
        ut << "\\paperw11906\\paperh16838";
    // \fs counts half points, so \fs18 is 9 pt body text.
    ut << "\\margl680\\margr680\\margt570\\margb570\n\\f0\\fs18\n";
    ut << "\\pard\\b\\fs32 " << RtfTekst(innhold.Tittel) << "\\b0\\fs18\\par\n";
    for (const auto& l : innhold.HodeLinjer)
        ut << "\\pard " << RtfTekst(l) << "\\par\n";
    ut << "\\pard\\fs16 Utskrevet " << RtfTekst(innhold.Utskrevet) << "\\fs18\\par\n";
    for (const auto& s : innhold.Seksjoner) {
        // \keepn keeps each section heading on the same page as its table.
        ut << "\\pard\\sb240\\sa80\\keepn\\b\\fs22 " << RtfTekst(s.Tittel) << "\\b0\\fs18\\par\n";
        std::vector<std::string> titler;
        for (const auto& k : s.Kolonner)
            titler.push_back(k.Tittel);
        // The column heading row is bold and shaded.
        RtfRad(ut, s, titler, true, true);
        for (const auto& rad : s.Rader) {
            std::vector<std::string> tekster;
            if (rad.Type == TRadType::Gruppe) {
                // A day heading spans the row: one merged cell.
                ut << "\\trowd\\trgaph70\\trleft0";
                int x = 0;
                for (const auto& k : s.Kolonner)
                    x += k.Bredde * kTwipsPerTegn + kTwipsPadding;
                // The merged cell spans every column: its single right edge is the sum of all
                // column widths.
                ut << "\\cellx" << x << "\n\\pard\\intbl\\ql\\b " << RtfTekst(rad.GruppeTekst)
                   << "\\b0\\cell\n\\row\n";
                continue;
            }
            for (const auto& c : rad.Celler)
                tekster.push_back(c.Tekst);
            // Sum rows are bold; ordinary rows are plain and unshaded.
            RtfRad(ut, s, tekster, rad.Type == TRadType::Sum, false);
        }
        ut << "\\pard\\par\n";
    }
    ut << "}\n";

    std::ofstream fil(filnavn, std::ios::binary | std::ios::trunc);
    // errno is read just after the failed open, so the message carries the system's reason.
    if (!fil) throw Exception("Kan ikke opprette filen " + filnavn + ": " + std::strerror(errno));
    const std::string data = ut.str();
    fil.write(data.data(), static_cast<std::streamsize>(data.size()));
    fil.close();
    // The stream is checked after close, so a failed write or a failed close both raise an error.
    if (!fil) throw Exception("Kan ikke skrive filen " + filnavn);
}

std::string ExcelFilnavn(const std::string& filnavn) {
    // "rapport.xls" becomes "rapport.xlsx"; every other name, such as "rapport.pdf", is kept.
    if (EndsText(".xls", filnavn)) return filnavn + "x";
    return filnavn;
}

namespace {

constexpr size_t kMaksArkNavn = LXW_SHEETNAME_MAX;

// A name with no space or apostrophe at either end.
std::string UtenKantTegn(const std::string& navn) {
    // Strips spaces and apostrophes from both ends: "' Jan '" becomes "Jan"; a name made only of
    // these gives an empty string.
    const size_t fra = navn.find_first_not_of(" '");
    if (fra == std::string::npos) return {};
    return navn.substr(fra, navn.find_last_not_of(" '") - fra + 1);
}

// Worksheet names by the workbook's rules: at most 31 characters, none of []:*?/\,
// no apostrophe first or last, unique without regard to case. "History" is taken
// from the start, as the spreadsheet program keeps that name for itself.
class TArkNavn {
public:
    explicit TArkNavn(lxw_workbook* bok) : bok_(bok) { brukt_.insert("HISTORY"); }

    // Forbidden characters become spaces before trimming, and an empty result falls back to
    // "Rapport". Tries the bare name first, then with " 2", " 3" and so on: two sections titled
    // "Salg" give "Salg" and "Salg 2", and "history" gives "history 2".
    std::string Neste(const std::string& tittel) {
        std::string grunn;
        for (char c : tittel)
            grunn += std::string("[]:*?/\\").find(c) == std::string::npos ? c : ' ';
        grunn = UtenKantTegn(Trim(grunn));
        if (grunn.empty()) grunn = "Rapport";
        for (int n = 1;; ++n) {
            const std::string hale = n == 1 ? std::string() : " " + std::to_string(n);
            const std::string kandidat =
                UtenKantTegn(Utf8Left(grunn, kMaksArkNavn - hale.size())) + hale;
            if (brukt_.count(UpperCase(kandidat)) > 0) continue;
            // The library's own check has the last word (its case rule is ASCII only).
            const lxw_error feil = workbook_validate_sheet_name(bok_, kandidat.c_str());
            if (feil == LXW_ERROR_SHEETNAME_ALREADY_USED) continue;
            if (feil != LXW_NO_ERROR)
                throw Exception("Ugyldig arknavn «" + kandidat + "»: " + lxw_strerror(feil));
            // Names are stored upper-cased, so later duplicates are caught whatever their case.
            brukt_.insert(UpperCase(kandidat));
            return kandidat;
        }
    }

private:
    lxw_workbook* bok_;
    std::set<std::string> brukt_;
};

// Integer fields name things (accounts, ZNR) and are shown without grouping.
std::string TallFormat(int desimaler, bool gruppert) {
    std::string f = gruppert ? "#,##0" : "0";
    if (desimaler > 0) f += "." + std::string(static_cast<size_t>(desimaler), '0');
    return f;
}

} // namespace

std::string SkrivExcel(const TRapportInnhold& innhold, const std::string& filnavn) {
    const std::string navn = ExcelFilnavn(filnavn);
    {
        // libxlsxwriter reports a path it cannot create only at close; learn it up front
        // so the message names the real cause.
        std::ofstream proeve(navn, std::ios::binary | std::ios::app);
        if (!proeve)
            throw Exception("Kan ikke opprette filen " + navn + ": " + std::strerror(errno));
    }
    // Freed here when a write fails; workbook_close frees it otherwise.
    std::unique_ptr<lxw_workbook, decltype(&lxw_workbook_free)> bok(workbook_new(navn.c_str()),
                                                                    &lxw_workbook_free);
    if (bok == nullptr) throw Exception("Kan ikke opprette filen " + navn);
    auto sjekk = [&navn](lxw_error feil) {
        if (feil != LXW_NO_ERROR)
            throw Exception("Kan ikke skrive filen " + navn + ": " + lxw_strerror(feil));
    };
    auto nyttFormat = [&] {
        lxw_format* f = workbook_add_format(bok.get());
        if (f == nullptr) sjekk(LXW_ERROR_MEMORY_MALLOC_FAILED);
        return f;
    };
    lxw_format* tittel = nyttFormat();
    format_set_bold(tittel);
    format_set_font_size(tittel, 14);
    lxw_format* fet = nyttFormat();
    format_set_bold(fet);
    lxw_format* kolonneTittel = nyttFormat();
    format_set_bold(kolonneTittel);
    format_set_bg_color(kolonneTittel, 0xE4E9F0);
    format_set_bottom(kolonneTittel, LXW_BORDER_THIN);
    format_set_text_wrap(kolonneTittel);
    // Number formats are cached by decimals, grouping and sum, so each combination is added to the
    // workbook only once.
    std::map<std::tuple<int, bool, bool>, lxw_format*> tallFormater;
    auto tallFormat = [&](const TInnholdKolonne& kolonne, bool sum) {
        auto& f = tallFormater[{kolonne.Desimaler, kolonne.Gruppert, sum}];
        if (f == nullptr) {
            f = nyttFormat();
            format_set_num_format(f, TallFormat(kolonne.Desimaler, kolonne.Gruppert).c_str());
            if (sum) {
                format_set_bold(f);
                format_set_top(f, LXW_BORDER_THIN);
            }
        }
        return f;
    };

    TArkNavn arkNavn(bok.get());
    std::vector<const TInnholdSeksjon*> seksjoner;
    for (const auto& s : innhold.Seksjoner)
        seksjoner.push_back(&s);
    TInnholdSeksjon tom;
    // A report without sections still gets one empty sheet carrying the title and heading lines.
    if (seksjoner.empty()) seksjoner.push_back(&tom);
    for (const TInnholdSeksjon* s : seksjoner) {
        lxw_worksheet* ark = workbook_add_worksheet(
            bok.get(), arkNavn.Neste(s->Tittel.empty() ? innhold.Tittel : s->Tittel).c_str());
        if (ark == nullptr) sjekk(LXW_ERROR_MEMORY_MALLOC_FAILED);
        auto tekst = [&](lxw_row_t r, lxw_col_t k, const std::string& t, lxw_format* f) {
            sjekk(worksheet_write_string(ark, r, k, t.c_str(), f));
        };
        lxw_row_t rad = 0;
        // With two heading lines the layout is: title row 0, heading lines rows 1 and 2, the
        // printed line row 3, a blank row 4, the section title row 5, column headings row 6 and
        // data from row 7.
        tekst(rad++, 0, innhold.Tittel, tittel);
        for (const auto& l : innhold.HodeLinjer)
            tekst(rad++, 0, l, nullptr);
        tekst(rad++, 0, "Utskrevet " + innhold.Utskrevet, nullptr);
        ++rad;
        if (!s->Tittel.empty()) tekst(rad++, 0, s->Tittel, fet);
        for (size_t k = 0; k < s->Kolonner.size(); ++k) {
            const auto& kol = s->Kolonner[k];
            const auto kolNr = static_cast<lxw_col_t>(k);
            // The column is two characters wider than the stated width, with 8 as the least width.
            sjekk(worksheet_set_column(ark, kolNr, kolNr, std::max(8, kol.Bredde + 2), nullptr));
            tekst(rad, kolNr, kol.Tittel, kolonneTittel);
        }
        // The frozen area reaches down to the column heading row, so the headings stay visible
        // when scrolling.
        worksheet_freeze_panes(ark, rad + 1, 0);
        ++rad;
        for (const auto& r : s->Rader) {
            if (r.Type == TRadType::Gruppe) {
                tekst(rad++, 0, r.GruppeTekst, fet);
                continue;
            }
            const bool sum = r.Type == TRadType::Sum;
            // Cells past the section's column count are dropped; empty text cells are not written.
            for (size_t k = 0; k < r.Celler.size() && k < s->Kolonner.size(); ++k) {
                const auto& c = r.Celler[k];
                auto kol = static_cast<lxw_col_t>(k);
                if (c.Tall)
                    sjekk(worksheet_write_number(ark, rad, kol, *c.Tall,
                                                 tallFormat(s->Kolonner[k], sum)));
                else if (!c.Tekst.empty())
                    tekst(rad, kol, c.Tekst, sum ? fet : nullptr);
            }
            ++rad;
        }
    }
    // Ownership passes to workbook_close, which writes the file and frees the workbook; its error
    // is checked like the others.
    sjekk(workbook_close(bok.release()));
    return navn;
}

} // namespace sirko
