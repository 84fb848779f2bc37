// Reading extended formulas and turning their selector values into SQL conditions.
// The stored definitions were written by hand over many years, so every way a formula
// can be malformed gives its own message, which the report run shows as it stands.
#include "engine/FinansOppgjoerFormel.h"

#include "core/Text.h"

namespace sirko {

namespace {

[[noreturn]] void TolkFeil(const char* grunn) {
    throw EFormelFeil(std::string("Feilet ved tolkning av formel: ") + grunn);
}

bool ErTegnISubformel(char c) {
    return c == ',' || c == '-' || c == ':' || c == ';' || (c >= '0' && c <= '9') ||
           (c >= 'A' && c <= 'Z');
}

// Selector names are upper case only ("vgr:1" is a character error), while a letter
// in a value is reported as a bad number ("VGR:1-x" is a bad range), which says more.
bool ErTillattIElement(std::string_view element) {
    const size_t kolon = element.find(':');
    for (size_t i = 0; i < element.size(); ++i) {
        const char c = element[i];
        const bool iVerdi = kolon != std::string_view::npos && i > kolon;
        if (!ErTegnISubformel(c) && !(iVerdi && c >= 'a' && c <= 'z')) return false;
    }
    return true;
}

void KontrollerVerdi(std::string_view verdi) {
    if (verdi.find('-') != std::string_view::npos) {
        const auto [fra, til] = DelFraTil(verdi);
        if (!LesHeltall(fra) || !LesHeltall(til)) TolkFeil("feil i fra-til parameter");
    } else if (verdi.find(',') != std::string_view::npos) {
        for (const std::string& element : SplitString(verdi, ','))
            if (!LesHeltall(element)) TolkFeil("feil i komma separert parameter");
    } else if (!LesHeltall(verdi)) {
        TolkFeil("feil i parameter, ukjent syntaks");
    }
}

// The field of a selector name; nullptr for a name that is not one.
std::string* SelektorFelt(TFinansOppgjoerFormel& formel, std::string_view navn) {
    if (navn == "EAN") return &formel.Ean;
    if (navn == "VGR") return &formel.Vgr;
    if (navn == "AVD") return &formel.Avd;
    if (navn == "VARENR") return &formel.VareNr;
    if (navn == "VARETYPE") return &formel.VareType;
    return nullptr;
}

} // namespace

// A plain digit loop: every token of every column formula passes here, and it is
// several times faster than the general conversions.
std::optional<int64_t> LesHeltall(std::string_view tekst) {
    bool negativ = false;
    if (!tekst.empty() && (tekst.front() == '+' || tekst.front() == '-')) {
        negativ = tekst.front() == '-';
        tekst.remove_prefix(1);
    }
    if (tekst.empty()) return std::nullopt;
    const uint64_t grense = negativ ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    uint64_t verdi = 0;
    for (char c : tekst) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto siffer = static_cast<uint64_t>(c - '0');
        if (verdi > (grense - siffer) / 10) return std::nullopt;
        verdi = verdi * 10 + siffer;
    }
    return negativ ? static_cast<int64_t>(0 - verdi) : static_cast<int64_t>(verdi);
}

TFinansOppgjoerFormel TFinansOppgjoerFormel::Tolk(std::string_view formel) {
    const size_t venstre = formel.find('(');
    const size_t hoeyre = formel.find(')');
    const bool harParenteser =
        venstre != std::string_view::npos && hoeyre != std::string_view::npos;
    if (harParenteser ? venstre > hoeyre : venstre != hoeyre) TolkFeil("ukorrekt terminering");

    TFinansOppgjoerFormel resultat;
    const auto kode = LesHeltall(formel.substr(0, venstre));
    if (!kode) TolkFeil("feil format på formelkode");
    resultat.FormelKode = *kode;
    if (!harParenteser) return resultat;

    // The closing parenthesis is expected to be the last character; whatever stands
    // last is dropped, so trailing text ends up in the check of the characters.
    const std::string_view subformel = formel.substr(venstre + 1, formel.size() - venstre - 2);
    if (Trim(subformel).empty()) TolkFeil("tom subformel");

    const std::vector<std::string> elementer = ParseDelimited(subformel, ';', '"', false);
    for (const std::string& element : elementer)
        if (!ErTillattIElement(element)) TolkFeil("Ugyldige tegn i subformel");

    for (const std::string& element : elementer) {
        const size_t kolon = element.find(':');
        const std::string_view navn = std::string_view(element).substr(0, kolon);
        const std::string_view verdi = kolon == std::string::npos
                                           ? std::string_view()
                                           : std::string_view(element).substr(kolon + 1);
        std::string* felt = SelektorFelt(resultat, navn);
        if (!felt) TolkFeil("feil i subformel, ukjent funksjon");
        KontrollerVerdi(verdi);
        *felt = verdi;
    }
    return resultat;
}

std::pair<std::string, std::string> DelFraTil(std::string_view verdi) {
    const size_t strek = verdi.find('-');
    if (strek == std::string_view::npos) return {std::string(verdi), std::string()};
    return {std::string(verdi.substr(0, strek)), std::string(verdi.substr(strek + 1))};
}

std::string LeggTilAnd(const std::string& tekst) {
    return tekst.empty() ? std::string() : tekst + " AND ";
}

std::string LagSQLBetingelse(const std::string& verdi, const std::string& kolonne, bool sitert,
                             bool medAnd, std::vector<Variant>& parametre) {
    const std::string trimmet = Trim(verdi);
    if (trimmet.empty()) return {};

    // Text columns compare as text; number columns get a number wherever the value is one.
    auto markoer = [&](std::string_view element) {
        const auto tall = sitert ? std::nullopt : LesHeltall(element);
        parametre.push_back(tall ? Variant(*tall) : Variant(std::string(element)));
        return ":v" + std::to_string(parametre.size());
    };

    std::string betingelse;
    if (trimmet.find('-') != std::string::npos) {
        const auto [fra, til] = DelFraTil(trimmet);
        const std::string fraMarkoer = markoer(fra); // markers are numbered in text order
        const std::string tilMarkoer = markoer(til);
        betingelse = kolonne + ">=" + fraMarkoer + " AND " + kolonne + "<=" + tilMarkoer + " ";
    } else if (trimmet.find(',') != std::string::npos) {
        const std::vector<std::string> liste = SplitString(trimmet, ',');
        if (sitert) {
            betingelse = "(";
            for (size_t i = 0; i < liste.size(); ++i)
                betingelse += (i ? " OR (" : "(") + kolonne + "=" + markoer(liste[i]) + ") ";
            betingelse += ") ";
        } else {
            betingelse = kolonne + " IN (";
            for (size_t i = 0; i < liste.size(); ++i)
                betingelse += (i ? "," : "") + markoer(liste[i]);
            betingelse += ") ";
        }
    } else {
        betingelse = kolonne + "=" + markoer(trimmet) + " ";
    }
    return medAnd ? " AND " + betingelse : betingelse;
}

} // namespace sirko
