#include "saft/ZRapport.h"

#include <algorithm>

namespace sirko::saft {

Currency TZBong::Total() const {
    Currency total;
    for (const TZLinje& linje : Linjer)
        total += linje.Omsetning;
    return total;
}

void LeggTilGrandtotal(TGrandTotal& total, Currency bongTotal) {
    if (bongTotal < Currency())
        total.Retur += -bongTotal;
    else
        total.Salg += bongTotal;
}

TZRapport BeregnZRapport(const std::vector<TZBong>& bonger, const TGrandTotal& foer,
                         const std::vector<int>& kontantMidler) {
    TZRapport z;
    z.Grandtotal = foer;
    for (const TZBong& bong : bonger) {
        z.SisteSalg = std::max(z.SisteSalg, bong.Tid);
        const Currency total = bong.Total();
        if (bong.Kansellert || bong.Trening) {
            TAntallBeloep& side = bong.Kansellert ? z.Kanselleringer : z.Treninger;
            side.Antall += 1;
            side.Beloep += total;
            continue;
        }
        ++z.Bonger;
        z.TotalSalg += total;
        LeggTilGrandtotal(z.Grandtotal, total);
        if (total < Currency()) {
            z.Returer.Antall += 1;
            z.Returer.Beloep += -total;
        }
        if (bong.Rabatt != Currency()) {
            z.Rabatter.Antall += 1;
            z.Rabatter.Beloep += bong.Rabatt;
        }
        for (const TZLinje& linje : bong.Linjer) {
            TAntallBeloep& gruppe = z.Varegrupper[linje.Varegruppe];
            gruppe.Antall += linje.Stk;
            gruppe.Beloep += linje.Omsetning;
            TMvaSum& sats = z.MvaSatser[linje.MvaProsent];
            sats.Netto += linje.Omsetning - linje.Mva;
            sats.Mva += linje.Mva;
            if (linje.Rabatt != Currency()) {
                z.Rabatter.Antall += 1;
                z.Rabatter.Beloep += linje.Rabatt;
            }
        }
        bool kontant = false;
        for (const TZBetaling& betaling : bong.Betalinger) {
            TAntallBeloep& middel = z.Betalinger[betaling.Betalingsmiddel];
            middel.Antall += 1;
            middel.Beloep += betaling.Beloep;
            kontant = kontant || std::find(kontantMidler.begin(), kontantMidler.end(),
                                           betaling.Betalingsmiddel) != kontantMidler.end();
        }
        if (kontant) ++z.Skuffaapninger;
    }
    return z;
}

} // namespace sirko::saft
