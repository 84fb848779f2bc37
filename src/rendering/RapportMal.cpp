// JSON form of the report layout. Reading is strict about our own documents (a wrong
// type is a definition fault worth a clear message) and tolerant of everything else
// (a foreign blob simply means "use the default layout").
#include "RapportMal.h"

#include <nlohmann/json.hpp>

namespace sirko {

using nlohmann::json;

namespace {

// Writes the names that JusteringFra reads back. Auto, and any value outside the named cases,
// becomes "auto".
const char* JusteringTekst(TJustering j) {
    switch (j) {
    case TJustering::Venstre:
        return "venstre";
    case TJustering::Hoyre:
        return "hoyre";
    case TJustering::Senter:
        return "senter";
    case TJustering::Auto:
        break;
    }
    return "auto";
}

// An empty text counts as "auto". Any other unknown text raises ERapportMal with that text.
TJustering JusteringFra(const std::string& s) {
    if (s == "venstre") return TJustering::Venstre;
    if (s == "hoyre") return TJustering::Hoyre;
    if (s == "senter") return TJustering::Senter;
    if (s == "auto" || s.empty()) return TJustering::Auto;
    throw ERapportMal("Ukjent justering i rapportmalen: " + s);
}

// Mirror of RetningFra, with anything other than the two named orientations written as "auto".
const char* RetningTekst(TSideRetning r) {
    switch (r) {
    case TSideRetning::Staaende:
        return "staaende";
    case TSideRetning::Liggende:
        return "liggende";
    case TSideRetning::Auto:
        break;
    }
    return "auto";
}

TSideRetning RetningFra(const std::string& s) {
    if (s == "staaende") return TSideRetning::Staaende;
    if (s == "liggende") return TSideRetning::Liggende;
    if (s == "auto" || s.empty()) return TSideRetning::Auto;
    throw ERapportMal("Ukjent sideretning i rapportmalen: " + s);
}

// A missing or null key gives the default. A key of the wrong type, such as "bredde": "12", makes
// get throw a json exception, which LesRapportMal reports as ERapportMal.
template <typename T> T Verdi(const json& o, const char* navn, T standard) {
    auto it = o.find(navn);
    if (it == o.end() || it->is_null()) return standard;
    return it->get<T>();
}

} // namespace

// Tolerant up to the format check, strict after it. Unparseable text, a non-object, a missing or
// different "format", or a versjon outside 1..kRapportMalVersjon all give nullopt. A missing
// versjon reads as 0 and is also refused.
std::optional<TRapportMal> LesRapportMal(const std::string& blob) {
    if (blob.empty()) return std::nullopt;
    json doc = json::parse(blob, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    auto format = doc.find("format");
    if (format == doc.end() || !format->is_string() || *format != kRapportMalFormat)
        return std::nullopt;
    try {
        TRapportMal mal;
        mal.Versjon = Verdi<int>(doc, "versjon", 0);
        if (mal.Versjon < 1 || mal.Versjon > kRapportMalVersjon) return std::nullopt;
        mal.Tittel = Verdi<std::string>(doc, "tittel", "");
        mal.Retning = RetningFra(Verdi<std::string>(doc, "retning", "auto"));
        mal.HodePipeline = Verdi<std::string>(doc, "hodePipeline", mal.HodePipeline);
        mal.DagPipeline = Verdi<std::string>(doc, "dagPipeline", mal.DagPipeline);
        if (auto it = doc.find("hodeLinjer"); it != doc.end()) {
            // get<std::vector<json>> throws when the value is not an array, which is reported as a
            // damaged layout.
            for (const json& linje : it->get<std::vector<json>>()) {
                std::vector<TMalHodeFelt> felter;
                for (const json& f : linje.get<std::vector<json>>())
                    felter.push_back({Verdi<std::string>(f, "ledetekst", ""),
                                      Verdi<std::string>(f, "felt", "")});
                mal.HodeLinjer.push_back(std::move(felter));
            }
        }
        if (auto it = doc.find("seksjoner"); it != doc.end()) {
            for (const json& s : it->get<std::vector<json>>()) {
                TMalSeksjon seksjon;
                seksjon.Pipeline = Verdi<std::string>(s, "pipeline", "");
                // A section must name its pipeline, since ByggRapportInnhold finds its data by
                // that name.
                if (seksjon.Pipeline.empty())
                    throw ERapportMal("En seksjon i rapportmalen mangler pipeline");
                seksjon.Tittel = Verdi<std::string>(s, "tittel", "");
                seksjon.GrupperPaaDag = Verdi<bool>(s, "grupperPaaDag", false);
                if (auto k = s.find("kolonner"); k != s.end()) {
                    for (const json& kj : k->get<std::vector<json>>()) {
                        TMalKolonne kol;
                        kol.Felt = Verdi<std::string>(kj, "felt", "");
                        // Title defaults to the field name. Width keeps TMalKolonne's own default
                        // when absent.
                        kol.Tittel = Verdi<std::string>(kj, "tittel", kol.Felt);
                        kol.Bredde = Verdi<int>(kj, "bredde", kol.Bredde);
                        // -1 leaves the decimals to the field type in BindKolonner.
                        kol.Desimaler = Verdi<int>(kj, "desimaler", -1);
                        kol.Justering = JusteringFra(Verdi<std::string>(kj, "justering", "auto"));
                        kol.Summer = Verdi<bool>(kj, "summer", false);
                        seksjon.Kolonner.push_back(std::move(kol));
                    }
                }
                mal.Seksjoner.push_back(std::move(seksjon));
            }
        }
        return mal;
    } catch (const json::exception& e) {
        throw ERapportMal(std::string("Rapportmalen kan ikke leses: ") + e.what());
    }
}

// Writes every member, defaults included, so reading the text back gives the same layout. The
// version is written as the layout holds it, and dump(2) indents by two spaces.
std::string SkrivRapportMal(const TRapportMal& mal) {
    json doc = json::object();
    doc["format"] = kRapportMalFormat;
    doc["versjon"] = mal.Versjon;
    doc["tittel"] = mal.Tittel;
    doc["retning"] = RetningTekst(mal.Retning);
    doc["hodePipeline"] = mal.HodePipeline;
    doc["dagPipeline"] = mal.DagPipeline;
    json linjer = json::array();
    for (const auto& linje : mal.HodeLinjer) {
        json l = json::array();
        for (const auto& f : linje)
            l.push_back({{"ledetekst", f.Ledetekst}, {"felt", f.Felt}});
        linjer.push_back(std::move(l));
    }
    doc["hodeLinjer"] = std::move(linjer);
    json seksjoner = json::array();
    for (const auto& s : mal.Seksjoner) {
        json kolonner = json::array();
        for (const auto& k : s.Kolonner)
            kolonner.push_back({{"felt", k.Felt},
                                {"tittel", k.Tittel},
                                {"bredde", k.Bredde},
                                {"desimaler", k.Desimaler},
                                {"justering", JusteringTekst(k.Justering)},
                                {"summer", k.Summer}});
        seksjoner.push_back({{"pipeline", s.Pipeline},
                             {"tittel", s.Tittel},
                             {"grupperPaaDag", s.GrupperPaaDag},
                             {"kolonner", std::move(kolonner)}});
    }
    doc["seksjoner"] = std::move(seksjoner);
    return doc.dump(2);
}

// An empty label prints the value alone. A field that is blank in the header dataset drops out of
// its line in ByggHode.
std::vector<std::vector<TMalHodeFelt>> StandardHodeLinjer() {
    return {
        {{"", "JURIDISKNAVN"}},
        {{"", "BUTIKKNAVN"}, {"Butikknr.", "BUTIKKNR"}},
        {{"Periode:", "PERIODEDATO"}},
        {{"Org.nr.", "FORETAKSNR"}},
    };
}

// Builds a layout from a description. The looped sections become day-grouped, an empty title falls
// back to the field name, and a width of 0 or less becomes 10. Orientation and pipeline names keep
// TRapportMal's defaults.
TRapportMal StandardMal(const TRapportBeskrivelse& beskrivelse) {
    TRapportMal mal;
    mal.Tittel = beskrivelse.Tittel;
    mal.HodeLinjer = StandardHodeLinjer();
    for (const auto& s : beskrivelse.Seksjoner) {
        TMalSeksjon seksjon;
        seksjon.Pipeline = s.Pipeline;
        seksjon.Tittel = s.Tittel;
        seksjon.GrupperPaaDag = s.Loekke;
        for (const auto& k : s.Kolonner) {
            TMalKolonne kol;
            kol.Felt = k.FeltNavn;
            kol.Tittel = k.Tittel.empty() ? k.FeltNavn : k.Tittel;
            kol.Bredde = k.Bredde > 0 ? k.Bredde : 10;
            kol.Desimaler = k.Desimaler;
            kol.Summer = k.Summer;
            seksjon.Kolonner.push_back(std::move(kol));
        }
        mal.Seksjoner.push_back(std::move(seksjon));
    }
    return mal;
}

} // namespace sirko
