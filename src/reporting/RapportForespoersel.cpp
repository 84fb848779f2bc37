// Reading and checking report requests, and the periods of the period kinds.
#include "RapportForespoersel.h"

#include "core/FormatSettings.h"
#include "core/Text.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace sirko {

namespace {

constexpr const char* kFormater[] = {"PDF", "RTF", "XLS"};

// Any byte at or below the space counts as a separator, so tabs, newlines and other control bytes
// end an item like a blank; bytes of 0x80 and up, read as unsigned, stay inside items.
bool ErSkille(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// Every rejection goes through here, so all messages carry the same prefix and callers need no
// return after the call.
[[noreturn]] void Feil(const std::string& hva) {
    throw ERapportForespoersel("Ugyldig rapportforespørsel: " + hva);
}

// Splits the line into items. Quotes stay in the items (the output item is split at
// its colon outside quotes later) and are removed where an item is used.
std::vector<std::string> DelElementer(const std::string& linje) {
    // Trace of `A, 1 ,PDF:"/a b"`: the items are "A", "1" and `PDF:"/a b"`. The quoted blank stays
    // inside, while a bare blank between two words with no comma also starts a new item.
    std::vector<std::string> elementer;
    size_t p = 0;
    const size_t n = linje.size();
    auto hoppOverSkille = [&] {
        while (p < n && ErSkille(linje[p]))
            ++p;
    };
    hoppOverSkille();
    if (p == n) return elementer;
    for (;;) {
        std::string element;
        while (p < n && linje[p] != ',' && !ErSkille(linje[p])) {
            if (linje[p] == '"') {
                const size_t slutt = linje.find('"', p + 1);
                // An opening quote with no closing one rejects the whole line rather than running
                // to the end.
                if (slutt == std::string::npos) Feil("et anførselstegn mangler sin avslutning");
                element.append(linje, p, slutt - p + 1);
                p = slutt + 1;
            } else {
                element += linje[p++];
            }
        }
        elementer.push_back(std::move(element));
        hoppOverSkille();
        if (p == n) break;
        if (linje[p] == ',') {
            ++p;
            hoppOverSkille();
            if (p == n) { // a line ending in a comma has an empty last item
                elementer.emplace_back();
                break;
            }
        }
    }
    return elementer;
}

// Quotes removed and every "%" a blank.
std::string Tekst(const std::string& element) {
    std::string ut;
    ut.reserve(element.size());
    // Quotes are dropped wherever they stand, and a "%" inside quotes also becomes a blank.
    for (char c : element)
        if (c != '"') ut += c == '%' ? ' ' : c;
    return ut;
}

bool HarKontrolltegn(const std::string& tekst) {
    for (char c : tekst)
        if (static_cast<unsigned char>(c) < ' ' || c == 0x7f) return true;
    return false;
}

// The places of the colons outside double quotes.
std::vector<size_t> KolonerUtenforSitat(const std::string& element) {
    std::vector<size_t> koloner;
    bool iSitat = false;
    // Each quote flips the state, so `PDF:"/a:b"` yields only the colon at index 3.
    for (size_t i = 0; i < element.size(); ++i) {
        if (element[i] == '"')
            iSitat = !iSitat;
        else if (element[i] == ':' && !iSitat)
            koloner.push_back(i);
    }
    return koloner;
}

void LesPeriode(const std::string& element, TRapportForespoersel& f) {
    const std::string tekst = Tekst(element);
    if (tekst.empty()) Feil("perioden mangler");
    // A colon marks a given date, and the text after the first colon is parsed as the day.
    const size_t kolon = tekst.find(':');
    if (kolon != std::string::npos) {
        const std::string datoTekst = tekst.substr(kolon + 1);
        // As the short date format reads a date: 1.2.2024 as well as 01.02.2024.
        const auto dato = datoTekst.find(' ') == std::string::npos ? TryStrToDateTime(datoTekst)
                                                                   : std::optional<TDateTime>();
        // Text holding a blank gets no date, so "Dato:1.2.2024%12:00" is refused without being
        // parsed.
        if (!dato) Feil("'" + datoTekst + "' er ikke en dato (dd.mm.yyyy)");
        f.PeriodeType = TPeriodeType::GittDato;
        f.Dato = DateOf(*dato);
        return;
    }
    // The number may have an optional "-" and at most 3 characters in all, which keeps stoi within
    // range. "-3" and "4" pass. "12" and "007" have the right shape but PeriodeTypeAv rejects
    // them, and a lone "-" is not a number.
    size_t i = tekst[0] == '-' ? 1 : 0;
    const bool heltall = tekst.size() > i && tekst.size() <= 3 &&
                         tekst.find_first_not_of("0123456789", i) == std::string::npos;
    const auto type = heltall ? PeriodeTypeAv(std::stoi(tekst)) : std::nullopt;
    if (!type)
        Feil("ukjent periodetype '" + tekst + "' (0 til 4, -1 til -3, eller Dato:dd.mm.yyyy)");
    f.PeriodeType = *type;
}

void LesUtdata(const std::string& element, TRapportForespoersel& f) {
    // A second colon makes three parts, neither format nor folder; a folder with a
    // colon stands in double quotes.
    const std::vector<size_t> koloner = KolonerUtenforSitat(element);
    if (koloner.size() != 1) Feil("utdata '" + Tekst(element) + "' er ikke FORMAT:MAPPE");
    const size_t kolon = koloner.front();
    // The format word is upper-cased, so "pdf:/x" is accepted as PDF.
    const std::string format = UpperCase(Tekst(element.substr(0, kolon)));
    bool kjent = false;
    for (const char* k : kFormater)
        kjent = kjent || format == k;
    if (!kjent) Feil("ukjent format '" + format + "' (PDF, RTF eller XLS)");
    f.Format = format;
    // Only quotes and "%" are handled here; whether the folder is absolute and free of control
    // bytes is checked in SjekkRapportForespoersel.
    f.Mappe = Tekst(element.substr(kolon + 1));
}

} // namespace

void SjekkRapportForespoersel(const TRapportForespoersel& f) {
    if (Trim(f.RapportNavn).empty()) Feil("rapportnavnet mangler");
    if (f.PeriodeType == TPeriodeType::GittDato) {
        // A day of 0, the field's default, or a value that is not finite counts as missing.
        if (!std::isfinite(f.Dato) || f.Dato <= 0) Feil("datoen mangler");
    } else if (!PeriodeTypeAv(static_cast<int>(f.PeriodeType))) {
        Feil("ukjent periodetype " + std::to_string(static_cast<int>(f.PeriodeType)));
    }
    // Without a format the report goes to the printer, so a folder or file name given alone is
    // refused.
    if (!f.SkrivTilFil()) {
        if (!f.Mappe.empty() || !f.FilNavn.empty()) Feil("mappe eller filnavn uten format");
        return;
    }
    bool kjent = false;
    for (const char* k : kFormater)
        kjent = kjent || f.Format == k;
    if (!kjent) Feil("ukjent format '" + f.Format + "' (PDF, RTF eller XLS)");
    if (Trim(f.Mappe).empty()) Feil("mappen for " + f.Format + " mangler");
    if (HarKontrolltegn(f.Mappe)) Feil("mappen har kontrolltegn");
    // A relative folder would land wherever the program happens to be started from.
    if (f.Mappe.front() != '/') Feil("mappen '" + f.Mappe + "' er ikke en absolutt mappe");
    // An empty file name passes and later gets the default name.
    if (f.FilNavn.find_first_of("/\\") != std::string::npos || f.FilNavn == "." ||
        f.FilNavn == "..")
        Feil("filnavnet '" + f.FilNavn + "' har en mappedel");
    if (HarKontrolltegn(f.FilNavn)) Feil("filnavnet har kontrolltegn");
}

TRapportForespoersel LesRapportForespoersel(const std::string& linje) {
    const std::vector<std::string> elementer = DelElementer(linje);
    if (elementer.empty()) Feil("forespørselen er tom");
    if (elementer.size() > 4)
        Feil("for mange elementer (" + std::to_string(elementer.size()) + ", høyst 4)");
    TRapportForespoersel f;
    f.RapportNavn = Trim(Tekst(elementer[0]));
    // With only a name, the period stays kind 0, the report's own stored kind.
    if (elementer.size() >= 2) LesPeriode(elementer[1], f);
    if (elementer.size() >= 3) LesUtdata(elementer[2], f);
    if (elementer.size() == 4) f.FilNavn = Tekst(elementer[3]);
    SjekkRapportForespoersel(f);
    return f;
}

std::string RapportLoggNavn(const std::string& rapportNavn) {
    const std::string stor = UpperCase(rapportNavn);
    // With no "_", find gives npos and the whole upper-cased name is kept; an empty name gives an
    // empty result.
    return stor.substr(0, stor.find('_'));
}

std::string FilNavnForFormat(const std::string& filNavn, const std::string& format) {
    const size_t punkt = filNavn.rfind('.');
    // A dot at index 0 is not treated as an extension, so ".rapport" becomes ".rapport.pdf".
    // "a.b.xml" becomes "a.b.pdf".
    const std::string stamme =
        punkt == std::string::npos || punkt == 0 ? filNavn : filNavn.substr(0, punkt);
    return stamme + "." + LowerCase(format);
}

namespace {

// Monday 0 .. Sunday 6; day 0 (1899-12-30) was a Saturday.
int UkedagFraMandag(TDateTime dag) {
    const auto d = static_cast<int64_t>(std::floor(dag));
    // floor drops the time of day, and the double modulo keeps days before day 0 in 0..6. Day 2
    // (1900-01-01) gives 7%7=0, Monday; day -1 gives 4, Friday.
    return static_cast<int>(((d + 5) % 7 + 7) % 7);
}

void Uke(TDateTime d, TRapportPeriode& p) {
    d = DateOf(d);
    int aar = 0, maaned = 0, dag = 0;
    DecodeDate(d, aar, maaned, dag);
    const TDateTime mandag = d - UkedagFraMandag(d);
    // The week is clipped to the calendar year. For Wednesday 2025-01-01, Monday is 2024-12-30, so
    // FraDato becomes 1 January and TilDato Sunday 5 January.
    p.FraDato = std::max(mandag, EncodeDate(aar, 1, 1));
    p.TilDato = std::min(mandag + 6, EncodeDate(aar, 12, 31));
}

void Maaned(int aar, int maaned, TRapportPeriode& p) {
    p.FraDato = EncodeDate(aar, maaned, 1);
    p.TilDato = EncodeDate(aar, maaned, DaysInMonth(aar, maaned));
}

} // namespace

std::optional<TPeriodeType> PeriodeTypeAv(int nummer) {
    // Kind 9 is outside this range, so a number can never name a given date.
    if (nummer < -3 || nummer > 4) return std::nullopt;
    return static_cast<TPeriodeType>(nummer);
}

TRapportPeriode BeregnPeriode(TPeriodeType type, TDateTime d1, TDateTime d2, TDateTime gittDato,
                              int rapportensType) {
    if (type == TPeriodeType::Rapportens) {
        // A stored report keeps one of the four kinds of the window's buttons.
        const auto lagret = PeriodeTypeAv(rapportensType);
        // A stored kind of 0, a negative one or one out of range falls back to Dag. For example,
        // stored -1 gives Dag and stored 3 gives Maaned.
        type = lagret && *lagret >= TPeriodeType::Dag ? *lagret : TPeriodeType::Dag;
    }
    d1 = DateOf(d1);
    d2 = DateOf(d2);
    int aar = 0, maaned = 0, dag = 0;
    // Year and month come from d1, and only the month kinds use them.
    DecodeDate(d1, aar, maaned, dag);
    TRapportPeriode p;
    p.Type = type;
    switch (type) {
    case TPeriodeType::Uke:
        Uke(d1, p);
        break;
    case TPeriodeType::Maaned:
        Maaned(aar, maaned, p);
        break;
    case TPeriodeType::FraTil:
        p.FraDato = d1;
        p.TilDato = d2;
        break;
    case TPeriodeType::GittDato:
        p.FraDato = p.TilDato = DateOf(gittDato);
        break;
    case TPeriodeType::Idag:
        // Today's date is used; d1 and d2 are ignored.
        p.FraDato = p.TilDato = Date();
        break;
    case TPeriodeType::ForrigeUke:
        // The week seven days back is clipped in the same way. From the first week of a year this
        // yields the previous year's last week, ending on 31 December.
        Uke(d1 - 7, p);
        break;
    case TPeriodeType::ForrigeMaaned:
        // January steps back to December of the year before.
        if (maaned == 1)
            Maaned(aar - 1, 12, p);
        else
            Maaned(aar, maaned - 1, p);
        break;
    // Dag lands here, since kind 0 is already resolved above; any unknown value is also reported
    // as Dag and covers the single day d1.
    default:
        p.Type = TPeriodeType::Dag;
        p.FraDato = p.TilDato = d1;
        break;
    }
    return p;
}

} // namespace sirko
