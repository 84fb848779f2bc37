/*
 * Sums one register's receipts into Z report figures and compares a settlement's own figures with
 * those summed from its receipts. BeregnZRapport walks the receipts once, adding each to its
 * cashier's share through LeggTilBong and the per-line and per-payment maps, then folds the shares
 * into the register's totals with TOppgjoerstall's operator+=. The grand total starts from the
 * value the caller carries in and grows through LeggTilGrandtotal. Avvik lists every field where
 * two TOppgjoerstall disagree.
 */
#include "saft/ZRapport.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace sirko::saft {

namespace {

// One receipt into the figures a settlement keeps.
void LeggTilBong(TOppgjoerstall& t, const TZBong& bong, Currency total) {
    // A cancelled or training receipt adds only its count and total to its own pair, and is
    // counted neither as a customer nor as a return, discount, VAT or payment.
    if (bong.Kansellert || bong.Trening) {
        TAntallBeloep& side = bong.Kansellert ? t.Kanselleringer : t.Treninger;
        side += {1, total};
        return;
    }
    ++t.Kunder;
    // The return amount is kept positive: a receipt totalling -120 adds {1, 120}.
    if (total < Currency()) t.Returer += {1, -total};
    // The receipt's own discount and each discounted line count separately, so a receipt discount
    // plus two discounted lines adds 3 to the count.
    if (bong.Rabatt != Currency()) t.Rabatter += {1, bong.Rabatt};
    for (const TZLinje& linje : bong.Linjer) {
        t.Mva += linje.Mva;
        if (linje.Rabatt != Currency()) t.Rabatter += {1, linje.Rabatt};
    }
    // Each payment adds 1 to its means' count whatever its sign.
    for (const TZBetaling& betaling : bong.Betalinger)
        t.Betalingsmidler[betaling.Betalingsmiddel] += {1, betaling.Beloep};
}

std::string SomHeltall(double antall) {
    return std::to_string(std::llround(antall));
}

} // namespace

// The total includes VAT; a receipt with no lines totals zero.
Currency TZBong::Total() const {
    Currency total;
    for (const TZLinje& linje : Linjer)
        total += linje.Omsetning;
    return total;
}

TOppgjoerstall& TOppgjoerstall::operator+=(const TOppgjoerstall& o) {
    Kunder += o.Kunder;
    Returer += o.Returer;
    Kanselleringer += o.Kanselleringer;
    Treninger += o.Treninger;
    Rabatter += o.Rabatter;
    Mva += o.Mva;
    for (const auto& [nr, sum] : o.Betalingsmidler)
        Betalingsmidler[nr] += sum;
    return *this;
}

void LeggTilGrandtotal(TGrandTotal& total, Currency bongTotal) {
    // A zero total counts as a sale, a negative one adds its size to Retur.
    if (bongTotal < Currency())
        total.Retur += -bongTotal;
    else
        total.Salg += bongTotal;
}

// Each receipt is summed once, into its cashier's share; the register's figures are the
// sum of the shares (a few cashiers a day), so that a line costs one lookup, not two.
TZRapport BeregnZRapport(const std::vector<TZBong>& bonger, const TGrandTotal& foer) {
    TZRapport z;
    z.Grandtotal = foer;
    for (const TZBong& bong : bonger) {
        // Cancelled and training receipts also move the last sale time.
        z.SisteSalg = std::max(z.SisteSalg, bong.Tid);
        const Currency total = bong.Total();
        TAnsattZ& ansatt = z.Ansatte[bong.Ansatt];
        LeggTilBong(ansatt.Stall, bong, total);
        // Skipped only after the cashier's own settlement figures have this receipt.
        if (bong.Kansellert || bong.Trening) continue;
        // A receipt totalling exactly zero still counts as a sales receipt.
        if (total >= Currency()) ++z.Salgskvitteringer;
        z.TotalSalg += total;
        LeggTilGrandtotal(z.Grandtotal, total);
        for (const TZLinje& linje : bong.Linjer) {
            ansatt.Varegrupper[linje.Varegruppe] += {linje.Stk, linje.Omsetning};
            // The same 0 % splits into two keys when some lines are outside the VAT act.
            TMvaSum& sats = z.MvaSatser[{linje.MvaProsent, linje.UtenforMvaloven}];
            sats.Netto += linje.Omsetning - linje.Mva;
            sats.Mva += linje.Mva;
        }
        for (const TZBetaling& betaling : bong.Betalinger)
            ansatt.Betalinger[{betaling.Betalingsmiddel, betaling.Korttype}] +=
                {1, betaling.Beloep};
    }
    for (const auto& [nr, ansatt] : z.Ansatte) {
        z.Stall += ansatt.Stall;
        for (const auto& [gruppe, sum] : ansatt.Varegrupper)
            z.Varegrupper[gruppe] += sum;
        for (const auto& [type, sum] : ansatt.Betalinger)
            z.Betalinger[type] += sum;
    }
    return z;
}

std::vector<TAvvik> Avvik(const TOppgjoerstall& o, const TOppgjoerstall& k,
                          const std::string& betalingsmiddeltabell) {
    std::vector<TAvvik> avvik;
    // Counts are compared after rounding, so 2.4 against 2 is no difference.
    const auto antall = [&](const std::string& felt, double a, double b) {
        if (std::llround(a) != std::llround(b))
            avvik.push_back({felt, SomHeltall(a), SomHeltall(b)});
    };
    const auto beloep = [&](const std::string& felt, Currency a, Currency b) {
        if (a != b) avvik.push_back({felt, a.ToString(2), b.ToString(2)});
    };
    antall("ANTALLKUNDER", o.Kunder, k.Kunder);
    antall("RETURANTALL", o.Returer.Antall, k.Returer.Antall);
    beloep("RETURBELOEP", o.Returer.Beloep, k.Returer.Beloep);
    antall("KANSELERINGANTALL", o.Kanselleringer.Antall, k.Kanselleringer.Antall);
    beloep("KANSELERINGBELOEP", o.Kanselleringer.Beloep, k.Kanselleringer.Beloep);
    antall("TRENINGANTALL", o.Treninger.Antall, k.Treninger.Antall);
    beloep("TRENINGBELOEP", o.Treninger.Beloep, k.Treninger.Beloep);
    antall("RABATTANTALL", o.Rabatter.Antall, k.Rabatter.Antall);
    beloep("RABATTBELOEP", o.Rabatter.Beloep, k.Rabatter.Beloep);
    beloep("MVABELOEP", o.Mva, k.Mva);
    // The union of both sides' means, so a means found on one side only is reported against an
    // empty count and zero amount.
    std::set<int> midler;
    for (const auto& [nr, sum] : o.Betalingsmidler)
        midler.insert(nr);
    for (const auto& [nr, sum] : k.Betalingsmidler)
        midler.insert(nr);
    for (int nr : midler) {
        const auto i = o.Betalingsmidler.find(nr);
        const auto j = k.Betalingsmidler.find(nr);
        const TAntallBeloep a = i == o.Betalingsmidler.end() ? TAntallBeloep{} : i->second;
        const TAntallBeloep b = j == k.Betalingsmidler.end() ? TAntallBeloep{} : j->second;
        const std::string middel = " (betalingsmiddel " + std::to_string(nr) + ")";
        antall(betalingsmiddeltabell + ".ANTALL" + middel, a.Antall, b.Antall);
        beloep(betalingsmiddeltabell + ".BELOEP" + middel, a.Beloep, b.Beloep);
    }
    return avvik;
}

} // namespace sirko::saft
