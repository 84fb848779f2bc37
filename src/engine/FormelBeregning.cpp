// Scanning column formulas into tokens and evaluating them. A report run evaluates a
// handful of formulas on every row of every section, so the scan allocates nothing per
// call and each token's value goes to the evaluator as a number.
#include "engine/FormelBeregning.h"

#include <charconv>
#include <cmath>

namespace sirko {

namespace {

using TType = TUttrykkLedd::TType;

bool ErSiffer(char c) {
    return c >= '0' && c <= '9';
}

bool ErKortTegn(char c) {
    return ErSiffer(c) || c == '#' || c == ';' || c == '[' || c == ']';
}

bool ErLangTegn(char c) {
    return ErKortTegn(c) || c == ':' || (c >= 'A' && c <= 'Z');
}

size_t KortLengde(std::string_view formel, size_t start) {
    size_t slutt = start;
    while (slutt < formel.size() && ErKortTegn(formel[slutt]))
        ++slutt;
    return slutt - start;
}

// The run of token characters; a "(" takes everything up to and including the next
// ")" (or the rest of the text), so an extended formula's selectors stay in its token.
size_t LangLengde(std::string_view formel, size_t start) {
    size_t slutt = start;
    while (slutt < formel.size()) {
        if (formel[slutt] == '(') {
            const size_t hoeyre = formel.find(')', slutt);
            slutt = hoeyre == std::string_view::npos ? formel.size() : hoeyre + 1;
        } else if (ErLangTegn(formel[slutt])) {
            ++slutt;
        } else {
            break;
        }
    }
    return slutt - start;
}

TUttrykkLedd Tegnledd(char c) {
    switch (c) {
    case '+':
        return TUttrykkLedd::AvTegn(TType::Pluss);
    case '-':
        return TUttrykkLedd::AvTegn(TType::Minus);
    case '*':
        return TUttrykkLedd::AvTegn(TType::Gange);
    case '/':
        return TUttrykkLedd::AvTegn(TType::Dele);
    case '(':
        return TUttrykkLedd::AvTegn(TType::Venstre);
    case ')':
        return TUttrykkLedd::AvTegn(TType::Hoeyre);
    default:
        return TUttrykkLedd::AvTegn(TType::Ugyldig);
    }
}

bool ErBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// "#" followed by digits; the digits are read without the locale. A number too large
// for a double becomes infinity, which the evaluator reports as overflow.
void LeggTilLiteral(std::string_view siffer, std::vector<TUttrykkLedd>& ledd) {
    if (siffer.empty()) return;
    for (char c : siffer)
        if (!ErSiffer(c)) {
            ledd.push_back(TUttrykkLedd::AvTegn(TType::Ugyldig));
            return;
        }
    double tall = 0;
    const auto [slutt, feil] = std::from_chars(siffer.data(), siffer.data() + siffer.size(), tall);
    (void)slutt;
    ledd.push_back(TUttrykkLedd::AvTall(feil == std::errc() ? tall : HUGE_VAL));
}

} // namespace

std::optional<TFormelLedd> LesFormelLedd(std::string_view tekst, size_t& pos) {
    if (pos >= tekst.size()) return std::nullopt;
    TFormelLedd ledd;
    if (tekst[pos] == '+' || tekst[pos] == '-') ledd.Fortegn = tekst[pos++] == '-' ? -1 : 1;
    const size_t start = pos;
    while (pos < tekst.size() && tekst[pos] != '+' && tekst[pos] != '-')
        ++pos;
    const std::string_view tall = tekst.substr(start, pos - start);
    const auto verdi = tall.empty() ? std::nullopt : LesHeltall(tall);
    if (!verdi || !ErSiffer(tall.front()))
        throw EFormelFeil("Ugyldig feltkode i formel: '" + std::string(tekst) + "'");
    ledd.Tall = *verdi;
    return ledd;
}

double BeregnLeddVerdi(int64_t tall, IFormelVerdier& verdier) {
    if (tall < 0) return 0;
    if (tall < 100) return verdier.FeltVerdi(static_cast<int>(tall));
    // n >= 100 without a payment means reads as code 0, which has no figure.
    const int64_t art = tall / 100;
    const int nr = static_cast<int>(tall % 100);
    if (nr == 0 || (art != 1 && art != 2)) return 0;
    return verdier.BetalingsmiddelVerdi(static_cast<int>(art), nr);
}

double BeregnFeltVerdi(std::string_view token, IFormelVerdier& verdier) {
    double sum = 0;
    size_t pos = 0;
    while (const auto ledd = LesFormelLedd(token, pos))
        sum += ledd->Fortegn * BeregnLeddVerdi(ledd->Tall, verdier);
    return sum;
}

double BeregnUtvidetFormel(std::string_view token, IFormelVerdier& verdier) {
    const TFinansOppgjoerFormel formel = TFinansOppgjoerFormel::Tolk(token);
    if (formel.FormelKode >= 3000 && formel.FormelKode <= 3999) return verdier.GenFeltVerdi(formel);
    // The goods-sales sum has six columns; higher codes name none and count as unknown.
    if (formel.FormelKode >= 4000 && formel.FormelKode <= 4005)
        return verdier.VaresalgVerdi(formel);
    return 0;
}

TFormelBeregner::TFormelBeregner(TFeilLogg feilLogg) : feilLogg_(std::move(feilLogg)) {}

double TFormelBeregner::BeregnFormel(std::string_view formel, IFormelVerdier& verdier) {
    ledd_.clear();
    size_t pos = 0;
    while (pos < formel.size()) {
        const char c = formel[pos];
        if (c != '#' && !ErSiffer(c)) {
            if (!ErBlank(c)) ledd_.push_back(Tegnledd(c));
            ++pos;
            continue;
        }
        const std::string_view kort = formel.substr(pos, KortLengde(formel, pos));
        const std::string_view lang = formel.substr(pos, LangLengde(formel, pos));
        if (c == '#') {
            LeggTilLiteral(kort.substr(1), ledd_);
        } else {
            // A short token holds no sign, so a number is the whole field-code term.
            const auto kode = LesHeltall(kort);
            double verdi = 0;
            if (!kode)
                verdi = BeregnFeltVerdi(kort, verdier); // raises the error of a bad code
            else if (*kode >= 3000)
                verdi = BeregnUtvidetFormel(lang, verdier);
            else
                verdi = BeregnLeddVerdi(*kode, verdier);
            ledd_.push_back(TUttrykkLedd::AvTall(verdi));
        }
        pos += lang.size();
    }

    const TUttrykkResultat resultat = BeregnUttrykk(ledd_);
    // A zero divisor or an overflow comes from the figures and is no fault of the
    // definition; a formula that can never be evaluated is.
    const bool formFeil =
        resultat.Feil == TUttrykkFeil::Syntaks || resultat.Feil == TUttrykkFeil::ForKomplekst;
    if (formFeil && feilLogg_ && rapporterte_.emplace(formel).second)
        feilLogg_("Formelen \"" + std::string(formel) + "\" kan ikke beregnes (" +
                  UttrykkFeilTekst(resultat.Feil) + ") og gir 0");
    return resultat.Verdi;
}

} // namespace sirko
