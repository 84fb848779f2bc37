/*
 * Maps store codes onto the standard's lists. Free functions give the VAT codes and the name-based
 * defaults. TSaftKodetabell takes SAFTKODE rows through LeggTil, which checks each row before
 * keeping it, and its queries fall back from the store's own row to row NR 0, then to a fixed
 * default or the name heuristic.
 */
#include "saft/SaftKoder.h"

#include "core/Exceptions.h"
#include "core/Text.h"

#include <array>
#include <cmath>
#include <utility>

namespace sirko::saft {

namespace {

bool Har(const std::string& tekst, const char* ord) {
    return tekst.find(ord) != std::string::npos;
}

// The standard's lists 04 and 12 (codelist-PredefinedBasicID-04/-12, 2021).
bool IListe04(int nr) {
    return (nr >= 4001 && nr <= 4021) || nr == 4999;
}
bool IListe12(int nr) {
    return (nr >= 12001 && nr <= 12011) || nr == 12999;
}

} // namespace

std::optional<std::string> StandardMvaKode(double prosent, bool utenforMvaloven) {
    static const std::array<std::pair<double, const char*>, 4> kKoder = {
        {{25, "3"}, {15, "31"}, {12, "33"}, {0, "5"}}};
    // Checked before the table, so a 0 % rate marked outside the VAT act gets "6", never the
    // table's "5"; the 0.0005 tolerance lets 24.9996 still match 25.
    if (utenforMvaloven && std::abs(prosent) < 0.0005) return "6";
    for (const auto& [sats, kode] : kKoder)
        if (std::abs(prosent - sats) < 0.0005) return kode;
    return std::nullopt;
}

std::string Betalingstype(const std::string& navn, bool kontant) {
    if (kontant) return "12001";
    const std::string n = LowerCase(navn);
    // Order matters: "gavekort" and "kredittkort" are cards of their own kind.
    if (Har(n, "gavekort") || Har(n, "gift")) return "12005";
    if (Har(n, "kreditt") || Har(n, "credit")) return "12003";
    if (Har(n, "pant")) return "12008";
    if (Har(n, "mobil") || Har(n, "vipps")) return "12011";
    // A name with none of the earlier words but containing "kort" gets 12002 here, so the cash
    // test below only catches names without card words, such as "Kontant".
    if (Har(n, "kort") || Har(n, "card")) return "12002";
    if (Har(n, "kontant") || Har(n, "cash")) return "12001";
    return "12999";
}

bool ErKredittkort(const std::string& navn) {
    const std::string n = LowerCase(navn);
    return Har(n, "american express") || Har(n, "amex") || Har(n, "diners") || Har(n, "kreditt") ||
           Har(n, "credit");
}

bool IListe(const std::string& liste, const std::string& kode) {
    // Only exactly five digits count: "4001" is refused although 4001 is in list 04, while "04001"
    // passes; a list name other than "04" or "12" answers false.
    if (kode.size() != 5 || kode.find_first_not_of("0123456789") != std::string::npos) return false;
    const int nr = std::stoi(kode);
    return liste == "04" ? IListe04(nr) : liste == "12" && IListe12(nr);
}

void TSaftKodetabell::LeggTil(const std::string& kodetype, int nr, const TSaftKode& kode) {
    // The kind is trimmed and upper-cased, but Finn compares keys exactly, so queries must use the
    // upper-case constants.
    const std::string type = UpperCase(Trim(kodetype));
    const std::string standard = Trim(kode.Standardkode);
    const std::string rad = "SAFTKODE " + type + " " + std::to_string(nr) + ": ";
    const auto feil = [&](const std::string& hva) {
        throw Exception(rad + hva + "; SAF-T-filen skrives ikke");
    };
    if (type == kKodeVaregruppe) {
        if (!IListe("04", standard)) feil("'" + standard + "' er ingen varegruppekode i liste 04");
    } else if (type == kKodeBetalingsmiddel || type == kKodeBankkort) {
        if (!IListe("12", standard)) feil("'" + standard + "' er ingen betalingstype i liste 12");
    } else if (type == kKodeVare) {
        if (standard != "5" && standard != "6")
            feil("'" + standard +
                 "' er ingen mva-kode for salg til 0 % (5 fritatt, 6 utenfor mva-loven)");
    } else if (type != kKodeKassesystem) {
        // Reached for any kind outside the five known ones; a KASSESYSTEM row passes without a
        // code check, since only its text is used.
        feil("ukjent KODETYPE");
    }
    // A later row with the same kind and NR replaces the earlier one.
    koder_[{type, nr}] = {standard, kode.Tekst};
}

TSaftKodetabell TSaftKodetabell::Standard() {
    TSaftKodetabell t;
    t.LeggTil(kKodeVaregruppe, 0, {"04003", "Varesalg"});
    t.LeggTil(kKodeBankkort, 0, {"12002", "Bankkort"});
    return t;
}

const TSaftKode* TSaftKodetabell::Finn(const std::string& kodetype, int nr) const {
    const auto k = koder_.find({kodetype, nr});
    return k == koder_.end() ? nullptr : &k->second;
}

TSaftKode TSaftKodetabell::Varegruppe(int gruppe, bool pant) const {
    if (const TSaftKode* k = Finn(kKodeVaregruppe, gruppe)) return *k;
    // Deposit groups without their own row get "04999" before the NR 0 row is tried, so that row
    // never covers deposit.
    if (pant) return {"04999", "Pant"};
    if (const TSaftKode* k = Finn(kKodeVaregruppe, 0)) return *k;
    return {"04003", "Varesalg"};
}

std::string TSaftKodetabell::Betalingstype(int middel, const std::string& navn, bool kontant,
                                           int korttype, const std::string& kortnavn) const {
    if (kontant) return "12001";
    // With a card but no own row, no credit-card name and no BANKKORT row 0, the means' row or its
    // name decides.
    if (korttype != 0) {
        if (const TSaftKode* k = Finn(kKodeBankkort, korttype)) return k->Standardkode;
        if (ErKredittkort(kortnavn)) return "12003";
        if (const TSaftKode* k = Finn(kKodeBankkort, 0)) return k->Standardkode;
    }
    if (const TSaftKode* k = Finn(kKodeBetalingsmiddel, middel)) return k->Standardkode;
    return saft::Betalingstype(navn, false);
}

bool TSaftKodetabell::UtenforMvaloven(int varenr) const {
    const TSaftKode* k = Finn(kKodeVare, varenr);
    return k && k->Standardkode == "6";
}

std::string TSaftKodetabell::Kassesystem(int salgssted) const {
    const TSaftKode* k = Finn(kKodeKassesystem, salgssted);
    // An own row with blank text counts as none and falls back to NR 0; if neither has text, the
    // answer is "".
    if (!k || Trim(k->Tekst).empty()) k = Finn(kKodeKassesystem, 0);
    return k ? Trim(k->Tekst) : "";
}

} // namespace sirko::saft
