// Fuzz target for the formula language: the bytes are a column formula for the scanner
// and the evaluator, an extended formula for Tolk, and a list of numbers and operators
// for the evaluator alone. A formula either has a value or raises EFormelFeil; any
// other exception, a value that is not finite, an SQL condition whose markers do not
// match its parameters, a sanitizer report, a hang or a huge allocation is a finding.
#include "engine/FormelBeregning.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace sirko;

namespace {

void Kontroller(bool ok) {
    if (!ok) std::abort();
}

size_t AntallMarkoerer(const std::string& sql) {
    size_t antall = 0;
    for (size_t pos = sql.find(":v"); pos != std::string::npos; pos = sql.find(":v", pos + 2))
        ++antall;
    return antall;
}

// Every selector value goes into SQL as parameters only: as many markers as values,
// and nothing of the value in the text.
void KontrollerBetingelser(const TFinansOppgjoerFormel& formel) {
    std::vector<Variant> parametre;
    std::string sql;
    for (const std::string* verdi :
         {&formel.Ean, &formel.Vgr, &formel.Avd, &formel.VareNr, &formel.VareType})
        sql += LagSQLBetingelse(*verdi, "T.K", true, true, parametre) +
               LagSQLBetingelse(*verdi, "T.K", false, true, parametre);
    Kontroller(AntallMarkoerer(sql) == parametre.size());
    Kontroller(sql.find('\'') == std::string::npos);
}

class TFuzzVerdier : public IFormelVerdier {
public:
    double FeltVerdi(int kode) override {
        Kontroller(kode >= 0 && kode < 100);
        return kode % 7 == 0 ? 0 : kode - 20.25;
    }
    double BetalingsmiddelVerdi(int art, int nr) override {
        Kontroller((art == 1 || art == 2) && nr > 0 && nr < 100);
        return art * 1e300 * nr; // large enough to overflow in a product
    }
    double GenFeltVerdi(const TFinansOppgjoerFormel& formel) override {
        Kontroller(formel.FormelKode >= 3000 && formel.FormelKode <= 3999);
        KontrollerBetingelser(formel);
        return -1.5;
    }
    double VaresalgVerdi(const TFinansOppgjoerFormel& formel) override {
        Kontroller(formel.FormelKode >= 4000 && formel.FormelKode <= 4005);
        KontrollerBetingelser(formel);
        return 7038010000737.0;
    }
};

void BeregnSomLedd(const uint8_t* data, size_t size) {
    static const double tall[] = {0, 1, -1, 0.5, 1e308, 7038010000737.0};
    std::vector<TUttrykkLedd> ledd;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = data[i];
        if (b % 2)
            ledd.push_back(TUttrykkLedd::AvTegn(static_cast<TUttrykkLedd::TType>((b / 2) % 8)));
        else
            ledd.push_back(TUttrykkLedd::AvTall(tall[(b / 2) % 6]));
    }
    const TUttrykkResultat resultat = BeregnUttrykk(ledd);
    Kontroller(std::isfinite(resultat.Verdi));
    Kontroller(resultat.Feil == TUttrykkFeil::Ingen || resultat.Verdi == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    TFuzzVerdier verdier;
    TFormelBeregner beregner([](const std::string& melding) { Kontroller(!melding.empty()); });
    try {
        Kontroller(std::isfinite(beregner.BeregnFormel(input, verdier)));
    } catch (const EFormelFeil&) {
    }

    try {
        KontrollerBetingelser(TFinansOppgjoerFormel::Tolk(input));
    } catch (const EFormelFeil&) {
    }

    BeregnSomLedd(data, size);
    return 0;
}
