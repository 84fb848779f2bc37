// The demo store generator. Master data are fixed tables; each day draws from its own
// generator seeded by the store's seed and the date, so a day's receipts do not depend
// on how many days were asked for. Amounts are whole øre held as Currency.
#include "demobutikk/Demobutikk.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sirko::demo {

using rader::TBetalingsmiddel;
using rader::TBong;
using rader::TBongBetaling;
using rader::TBongLinje;
using rader::TOppgjoer;

namespace {

// Payment means and bank card types.
constexpr int kKontant = 1, kBankkort = 2, kGavekort = 3, kMobil = 4, kPantelapp = 5;
// Bank card type numbers, stored as the TYPENR of card payments and as the BANKKORT rows that
// FyllGrunndata writes.
constexpr int kBankAxept = 1, kVisa = 2, kMastercard = 3, kAmex = 4;

// The names of the payment means; FyllGrunndata writes them, and the line-based till settlements
// reuse them as line texts.
const std::map<int, const char*> kBetalingsmiddelNavn{{kKontant, "Kontant"},
                                                      {kBankkort, "Bankkort"},
                                                      {kGavekort, "Gavekort"},
                                                      {kMobil, "Mobilbetaling"},
                                                      {kPantelapp, "Pantelapp"}};
// The ledger account each payment means posts to. FyllGrunndata reads it with at(), so every key
// of kBetalingsmiddelNavn must be here.
const std::map<int, int> kBetalingsmiddelKonto{
    {kKontant, 1900}, {kBankkort, 1910}, {kGavekort, 2960}, {kMobil, 1580}, {kPantelapp, 1590}};

// The deposit departments and goods groups the parameters name.
constexpr int kAvdPantUt = 11, kAvdPantInn = 12, kVgrPantUt = 1101, kVgrPantInn = 1201;

// Tills 1 to 4 belong to the store itself; UtsalgsstedOf maps these two tills to sales locations 2
// and 3.
constexpr int kKafeKasse = 5, kKioskKasse = 6;

struct TAvdelingDef {
    int Nr;
    const char* Navn;
    std::optional<int> KontoNr; // none: the parameter default
};

// Each department also gets goods group Nr * 100 + 1, and a ledger account named after it when it
// has an account number.
const std::array<TAvdelingDef, 12> kAvdelinger{{
    {1, "Frukt og grønt", 3010},
    {2, "Meieri", 3020},
    {3, "Kjøtt og fisk", 3030},
    {4, "Bakeri", 3040},
    {5, "Kolonial", 3050},
    {6, "Drikke", 3060},
    {7, "Frossenmat", 3070},
    {8, "Kafé", 3080},
    {9, "Husholdning", 3090},
    {10, "Aviser og bøker", std::nullopt},
    {kAvdPantUt, "Pant ut", std::nullopt},
    {kAvdPantInn, "Pant inn", std::nullopt},
}};

struct TVareDef {
    const char* Navn;
    int AvdelingsNr; // goods group = department * 100 + 1
    int PrisOere;    // including VAT
    int MvaProsent;
    int PantOere; // deposit sold with the article
};

// An article's position fixes its VareNr (index + 1) and its EAN, so inserting or reordering
// entries renumbers every later article. IndexOfVare finds the deposit entries by name.
const std::vector<TVareDef> kVarer{
    {"Bananer 1 kg", 1, 2990, 15, 0},
    {"Epler 6 pk", 1, 3990, 15, 0},
    {"Agurk", 1, 1490, 15, 0},
    {"Tomater 500 g", 1, 3290, 15, 0},
    {"Poteter 2 kg", 1, 3490, 15, 0},
    {"Lettmelk 1 l", 2, 2340, 15, 0},
    {"Hvitost 1 kg", 2, 11900, 15, 0},
    {"Smør 500 g", 2, 5290, 15, 0},
    {"Yoghurt 4 pk", 2, 3490, 15, 0},
    {"Egg 12 pk", 2, 4990, 15, 0},
    {"Kjøttdeig 400 g", 3, 5990, 15, 0},
    {"Kyllingfilet 700 g", 3, 11990, 15, 0},
    {"Laksefilet 400 g", 3, 9990, 15, 0},
    {"Grillpølser 600 g", 3, 5490, 15, 0},
    {"Grovbrød", 4, 3990, 15, 0},
    {"Rundstykker 6 pk", 4, 2990, 15, 0},
    {"Skillingsbolle", 4, 1990, 15, 0},
    {"Pasta 1 kg", 5, 2490, 15, 0},
    {"Ris 1 kg", 5, 3190, 15, 0},
    {"Kaffe 250 g", 5, 5990, 15, 0},
    {"Havregryn 1 kg", 5, 2190, 15, 0},
    {"Tacokrydder", 5, 1290, 15, 0},
    {"Brus 1,5 l", 6, 3290, 15, 300},
    {"Mineralvann 0,5 l", 6, 2490, 15, 200},
    {"Juice 1 l", 6, 3490, 15, 0},
    {"Pizza", 7, 5490, 15, 0},
    {"Fiskepinner", 7, 6490, 15, 0},
    {"Iskrem 2 l", 7, 6990, 15, 0},
    {"Kaffe kopp", 8, 3500, 25, 0},
    {"Baguett servert", 8, 7900, 25, 0},
    {"Kanelbolle", 8, 3900, 25, 0},
    {"Tørkerull 8 pk", 9, 6990, 25, 0},
    {"Oppvaskmiddel", 9, 3990, 25, 0},
    {"Vaskemiddel", 9, 8990, 25, 0},
    {"Avis", 10, 4500, 0, 0},
    {"Ukeblad", 10, 6900, 0, 0},
    {"Pocketbok", 10, 15900, 0, 0},
    {"Pant 2 kr", kAvdPantUt, 200, 0, 0},
    {"Pant 3 kr", kAvdPantUt, 300, 0, 0},
    {"Pantelapp", kAvdPantInn, 0, 0, 0},
};

// Index 0 gives VareNr 1.
int VareNrOf(size_t index) {
    return static_cast<int>(index) + 1;
}
int64_t EanOf(size_t index) {
    // The 12-digit base with its GS1 check digit appended. Index 0 gives base 703801000001, whose
    // weighted digit sum is 40, so the check digit is 0 and the EAN is 7038010000010.
    const int64_t base = 703801000000 + VareNrOf(index);
    return base * 10 + Gs1Kontrollsiffer(base);
}
// A linear search by exact name; an unknown name yields index 0, the first article.
size_t IndexOfVare(const std::string& navn) {
    for (size_t i = 0; i < kVarer.size(); ++i)
        if (navn == kVarer[i].Navn) return i;
    return 0;
}

const std::array<const char*, 12> kFornavn{"Kari", "Ola",    "Ingrid", "Lars",   "Sofie", "Jonas",
                                           "Emma", "Henrik", "Nora",   "Magnus", "Ida",   "Sindre"};
const std::array<const char*, 12> kEtternavn{"Hansen",   "Johansen", "Olsen",   "Larsen",
                                             "Andersen", "Pedersen", "Nilsen",  "Kristiansen",
                                             "Jensen",   "Karlsen",  "Johnsen", "Pettersen"};
// Equals the length of kFornavn and kEtternavn, which FyllGrunndata indexes up to this count.
constexpr int kAntallKasserere = 12;

// A cashier's place at a till for part of the day, in minutes after midnight.
struct TVakt {
    int KasseNr;
    int Fra, Til;
};
// Tills 1–4 run 06:00–14:00 and 14:00–22:30, the café 08:00–18:00, and the kiosk from 14:00 to
// 03:00 the next day (1620 minutes). No two shifts of one till overlap.
const std::array<TVakt, 10> kVakter{{{1, 360, 840},
                                     {2, 360, 840},
                                     {3, 360, 840},
                                     {4, 360, 840},
                                     {1, 840, 1350},
                                     {2, 840, 1350},
                                     {3, 840, 1350},
                                     {4, 840, 1350},
                                     {kKafeKasse, 480, 1080},
                                     {kKioskKasse, 840, 1620}}};

// The café till maps to location 2, the kiosk to 3, and every other till to location 1.
int UtsalgsstedOf(int kasseNr) {
    return kasseNr == kKafeKasse ? 2 : kasseNr == kKioskKasse ? 3 : 1;
}

// A seeded random source: the same seed gives the same sequence of draws, so a day is reproduced
// only if its draws come in the same order.
class TTrekk {
public:
    explicit TTrekk(uint64_t seed) : engine_(seed) {}
    // lo..hi, both included.
    int Int(int lo, int hi) {
        // Reduces a 64-bit draw modulo the span; Int(-8, 8) spans 17 values.
        return lo + static_cast<int>(engine_() % static_cast<uint64_t>(hi - lo + 1));
    }
    // Scales the top 53 bits by 2^-53, giving a double in [0, 1).
    double Unit() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
    // True with probability p.
    bool Chance(double p) { return Unit() < p; }

private:
    std::mt19937_64 engine_;
};

// a * p / q rounded half away from zero, in whole øre.
int64_t RoundDiv(int64_t a, int64_t q) {
    // Adding q before dividing by 2q rounds halves away from zero: a = 5, q = 2 gives 12 / 4 = 3,
    // and a = −5 gives −3.
    return a >= 0 ? (2 * a + q) / (2 * q) : -((-2 * a + q) / (2 * q));
}
Currency Oere(int64_t oere) {
    // Turns an øre count into Currency's raw value by multiplying it by 100.
    return Currency::FromRaw(oere * 100);
}

// A payment of one payment means, with its amount in øre and an optional card type.
TBongBetaling Betaling(int betalingsmiddelNr, int64_t oere, std::optional<int> typeNr = {}) {
    TBongBetaling betaling;
    betaling.BetalingsmiddelNr = betalingsmiddelNr;
    betaling.Beloep = Oere(oere);
    betaling.TypeNr = typeNr;
    return betaling;
}

TBongLinje Linje(size_t vare, int stk, int64_t bruttoOere) {
    const TVareDef& def = kVarer[vare];
    // VAT is part of the gross: mva = gross * rate / (100 + rate). Bananer at 2990 øre and 15 %
    // give 44850 / 115 = 390 øre VAT, and a cost of 70 % of the net, (2990 − 390) * 7 / 10 = 1820
    // øre. A negative stk makes every amount negative.
    const int64_t mva = RoundDiv(bruttoOere * def.MvaProsent, 100 + def.MvaProsent);
    return {.Ean = EanOf(vare),
            .VareNr = VareNrOf(vare),
            .Tekst = def.Navn,
            .Stk = static_cast<double>(stk),
            .Mengde = static_cast<double>(stk),
            .Omsetning = Oere(bruttoOere),
            .InnVerdi = Oere(RoundDiv((bruttoOere - mva) * 7, 10)),
            .RabattBeloep = {},
            .MvaProsent = static_cast<double>(def.MvaProsent),
            .MvaBeloep = Oere(mva)};
}

// What a till keeps beside its receipts: line corrections (of the last line, or of an
// earlier one, before the receipt was finished), drawer openings without a sale, and
// cash paid into and out of the drawer.
struct TUtenomBong {
    // Counters that operator+= sums over receipts, shifts and tills; the amounts are kept
    // positive.
    int KorrSiste = 0, KorrTidligere = 0, Nullsalg = 0;
    Currency KorrSisteBeloep, KorrTidligereBeloep, Innbetalt, Utbetalt;

    TUtenomBong& operator+=(const TUtenomBong& o) {
        KorrSiste += o.KorrSiste;
        KorrTidligere += o.KorrTidligere;
        Nullsalg += o.Nullsalg;
        KorrSisteBeloep += o.KorrSisteBeloep;
        KorrTidligereBeloep += o.KorrTidligereBeloep;
        Innbetalt += o.Innbetalt;
        Utbetalt += o.Utbetalt;
        return *this;
    }
};

// What a settlement sums over its receipts.
struct TSum {
    TUtenomBong Utenom;
    // Everything counts only receipts that were not cancelled, except Kanselleringer.
    int Kunder = 0, Varer = 0, Returer = 0, Kanselleringer = 0, PantInn = 0;
    Currency Mva, ReturBeloep, KanselleringBeloep, PantInnBeloep;
    std::optional<TDateTime> FoersteSalg, SisteSalg;
    // Maps a payment means number to a count and an amount; Kort does the same per bank card type.
    std::map<int, std::pair<int, Currency>> Betalingsmidler;
    std::map<int, std::pair<int, Currency>> Kort;
    std::map<int, std::pair<Currency, Currency>> MvaSatser; // rate -> VAT, gross

    void Add(const TBong& bong) {
        // The first and last sale include cancelled receipts.
        FoersteSalg = std::min(FoersteSalg.value_or(bong.DatoTid), bong.DatoTid);
        SisteSalg = std::max(SisteSalg.value_or(bong.DatoTid), bong.DatoTid);
        Currency total;
        for (const TBongLinje& l : bong.Linjer)
            total += l.Omsetning;
        // A cancelled receipt adds only to the cancellation count and to its lines' total.
        if (bong.Kansellert) {
            ++Kanselleringer;
            KanselleringBeloep += total;
            return;
        }
        ++Kunder;
        // A receipt with a negative total counts as a return, and its amount is stored positive.
        if (total < Currency()) {
            ++Returer;
            ReturBeloep += -total;
        }
        for (const TBongLinje& l : bong.Linjer) {
            // Stk is negative on return lines, so returns lower the article count.
            Varer += static_cast<int>(l.Stk);
            Mva += l.MvaBeloep;
            auto& sats = MvaSatser[static_cast<int>(l.MvaProsent)];
            sats.first += l.MvaBeloep;
            sats.second += l.Omsetning;
            // The voucher line is found by its text. Its Omsetning is negative, so PantInnBeloep
            // grows by the voucher's positive amount.
            if (l.Tekst == std::string("Pantelapp")) {
                ++PantInn;
                PantInnBeloep += -l.Omsetning;
            }
        }
        for (const TBongBetaling& b : bong.Betalinger) {
            auto& means = Betalingsmidler[b.BetalingsmiddelNr];
            ++means.first;
            means.second += b.Beloep;
            if (b.TypeNr) {
                auto& kort = Kort[*b.TypeNr];
                ++kort.first;
                kort.second += b.Beloep;
            }
        }
    }
};

// The number on the sealed bag a cashier puts the drawer's cash in: day and cashier.
std::string PoseNr(TDateTime dag, int kassererNr) {
    const std::string nr = std::to_string(kassererNr);
    // Cashier numbers below 10 get a leading zero: cashier 7 gives "P", the day as yyyymmdd, then
    // "-07".
    return "P" + FormatDateTime("yyyymmdd", dag) + "-" + std::string(nr.size() < 2 ? 1 : 0, '0') +
           nr;
}

bool IsSunday(TDateTime dag) {
    // Day 0 (1899-12-30) was a Saturday.
    return static_cast<int64_t>(std::floor(dag)) % 7 == 1;
}

// Receipts a day of that weekday has when no fixed number was asked for.
int DefaultBonger(TDateTime dag, TTrekk& trekk) {
    // Indexed by whole days since day 0, which was a Saturday: Saturday 1450, Sunday 0, then
    // Monday 800 up to Friday 1250.
    static const std::array<int, 7> kPerUkedag{1450, 0, 800, 850, 900, 1000, 1250};
    const int base = kPerUkedag[static_cast<int64_t>(std::floor(dag)) % 7];
    // Varies the base by −8 % to +8 % and clamps the result to 600..1500. A Monday with a draw of
    // −8 gives 800 − 64 = 736.
    return std::clamp(base + base * trekk.Int(-8, 8) / 100, 600, 1500);
}

} // namespace

int Gs1Kontrollsiffer(int64_t utenKontrollsiffer) {
    int sum = 0;
    // The weights run 3, 1, 3, … from the rightmost digit, and 4 − weight switches between them.
    for (int weight = 3; utenKontrollsiffer > 0; weight = 4 - weight) {
        sum += weight * static_cast<int>(utenKontrollsiffer % 10);
        utenKontrollsiffer /= 10;
    }
    // For 12 the sum is 2·3 + 1·1 = 7, so the digit is 3; a sum divisible by 10 gives 0.
    return (10 - sum % 10) % 10;
}

int OrgnrKontrollsiffer(int foersteAatte) {
    // The weights of the eight digits, first to last; the loop walks them from the last digit
    // backwards.
    static const std::array<int, 8> kVekter{3, 2, 7, 6, 5, 4, 3, 2};
    int sum = 0;
    for (int i = 7; i >= 0; --i) {
        sum += kVekter[i] * (foersteAatte % 10);
        foersteAatte /= 10;
    }
    // Modulus 11: 91512345 gives a weighted sum of 114, 114 % 11 = 4, and 11 − 4 = 7. A result of
    // 10 yields −1, a number with no valid check digit; a result of 11 yields 0.
    const int rest = 11 - sum % 11;
    return rest == 11 ? 0 : rest == 10 ? -1 : rest;
}

TDemobutikk::TDemobutikk(rader::TButikkRader& rader, const TDemoValg& valg)
    : rader_(rader), valg_(valg) {
    // Cut to midnight, so FyllDag's comparisons with SisteDag and FyllButikk's day loop compare
    // whole days.
    valg_.SisteDag = DateOf(valg_.SisteDag);
}

TDateTime TDemobutikk::FoersteDag() const {
    // Dager 7 gives the day six days before SisteDag.
    return valg_.SisteDag - (valg_.Dager - 1);
}

TDateTime TDemobutikk::EndretDag() const {
    // Three days before the last day, stepped back past any Sunday, which has no settlements to
    // change.
    TDateTime dag = valg_.SisteDag - 3;
    while (IsSunday(dag))
        dag -= 1;
    return dag;
}

void TDemobutikk::FyllGrunndata() {
    // The first eight digits of the organisation number; ForetaksNr appends its check digit.
    const int orgnrStart = 91512345;
    rader_.SetSystemoppsett(
        {.EgenId = 1,
         .ButikkNr = 4711,
         .ButikkNavn = "Kvartalet Matmarked",
         .JuridiskNavn = "Kvartalet Matmarked AS",
         .ForetaksNr = std::to_string(orgnrStart) + std::to_string(OrgnrKontrollsiffer(orgnrStart)),
         .EanLokasjonsNr = 7080001047110 + Gs1Kontrollsiffer(708000104711),
         .BankKontoNr = 1920,
         .EksternNavn = "KVARTALET",
         .Flyplasskode = ""});
    const std::array<const char*, 3> steder{"Kvartalet Matmarked", "Kvartalet Kafé",
                                            "Kvartalet Kiosk"};
    for (int nr = 1; nr <= 3; ++nr) {
        // Location 1 gets base 708000104721 and location 3 gets 708000104741; the GLN is that base
        // with its check digit appended.
        const int64_t gln = 708000104711 + nr * 10;
        rader_.AddUtsalgssted(nr, steder[nr - 1],
                              std::to_string(gln * 10 + Gs1Kontrollsiffer(gln)));
    }
    for (const TAvdelingDef& avd : kAvdelinger) {
        rader_.AddAvdeling(avd.Nr, avd.Navn, avd.KontoNr);
        // The goods group number is the department times 100 plus 1, e.g. 801 for the café,
        // matching the VAREGRUPPE keys that AddSaftKode uses below.
        rader_.AddVaregruppe(avd.Nr * 100 + 1, avd.Navn, avd.Nr);
        // Only departments with an account number get a ledger account row of their own.
        if (avd.KontoNr) rader_.AddKonto(*avd.KontoNr, std::string("Salg ") + avd.Navn);
    }
    for (size_t i = 0; i < kVarer.size(); ++i)
        rader_.AddVare({.VareNr = VareNrOf(i),
                        .VareNavn = kVarer[i].Navn,
                        .VaregruppeNr = kVarer[i].AvdelingsNr * 100 + 1,
                        .AvdelingsNr = kVarer[i].AvdelingsNr,
                        .VareType = 0,
                        .MvaProsent = static_cast<double>(kVarer[i].MvaProsent),
                        .Ean = EanOf(i)});
    // Only Kontant is flagged as cash.
    for (const auto& [nr, navn] : kBetalingsmiddelNavn)
        rader_.AddBetalingsmiddel(nr, navn, kBetalingsmiddelKonto.at(nr), nr == kKontant);
    const std::vector<std::pair<int, const char*>> kontoer{{1580, "Fordring mobilbetaling"},
                                                           {1590, "Pantelapper til gode"},
                                                           {1900, "Kontanter"},
                                                           {1910, "Bankkort"},
                                                           {1920, "Bankinnskudd"},
                                                           {2960, "Gavekortgjeld"},
                                                           {3000, "Salgsinntekt"},
                                                           {3055, "Pant"},
                                                           {7771, "Øreavrunding"},
                                                           {7790, "Kassedifferanser"}};
    for (const auto& [nr, navn] : kontoer)
        rader_.AddKonto(nr, navn);
    // The accountant's mapping onto the cash-register file's codes: the goods groups'
    // kinds (the deposit groups keep the default, "Pant"), and the deposit articles,
    // whose 0 % sales are outside the VAT act, not zero-rated like the newspapers.
    const std::map<int, std::pair<const char*, const char*>> kVaregruppekoder{
        {1, {"04006", "Mat"}},         {2, {"04006", "Mat"}}, {3, {"04006", "Mat"}},
        {4, {"04006", "Mat"}},         {5, {"04006", "Mat"}}, {6, {"04011", "Mineralvann (brus)"}},
        {7, {"04006", "Mat"}},         {8, {"04006", "Mat"}}, {9, {"04014", "Andre varer"}},
        {10, {"04014", "Andre varer"}}};
    // The keys are departments, and each code goes on that department's goods group, Nr * 100 + 1.
    for (const auto& [avdeling, kode] : kVaregruppekoder)
        rader_.AddSaftKode("VAREGRUPPE", avdeling * 100 + 1, kode.first, kode.second);
    // Each article of departments 11 and 12 gets code "6", keyed by its VareNr.
    for (size_t i = 0; i < kVarer.size(); ++i)
        if (kVarer[i].AvdelingsNr == kAvdPantUt || kVarer[i].AvdelingsNr == kAvdPantInn)
            rader_.AddSaftKode("VARE", VareNrOf(i), "6", "Pant: utenfor merverdiavgiftsloven");
    rader_.AddBankkort(kBankAxept, "BankAxept");
    rader_.AddBankkort(kVisa, "Visa");
    rader_.AddBankkort(kMastercard, "Mastercard");
    rader_.AddBankkort(kAmex, "American Express");
    // Employees 101–112 hold cashier numbers 1–12, so employee = 100 + cashier, which FyllDag
    // relies on when it sets AnsattNr.
    for (int i = 0; i < kAntallKasserere; ++i)
        rader_.AddAnsatt(101 + i, 1 + i, kFornavn[i], kEtternavn[i]);
    // Type 1 (INTEGER), category 5; the deposit parameters point at the groups and departments
    // defined above.
    rader_.SetParameter("VGRUTPANT", std::to_string(kVgrPantUt), 1, 5);
    rader_.SetParameter("AVDUTPANT", std::to_string(kAvdPantUt), 1, 5);
    rader_.SetParameter("VGRINNPANT", std::to_string(kVgrPantInn), 1, 5);
    rader_.SetParameter("AVDINNPANT", std::to_string(kAvdPantInn), 1, 5);
    // The default credit accounts for sales and for deposit, both written by the account loop
    // above.
    rader_.SetParameter("DEFAULTKREDITKONTONR", "3000", 1, 8);
    rader_.SetParameter("DEFAULTKREDITKONTONRPANT", "3055", 1, 8);
    // The store wants the reports' warnings (a cash shortfall over the limit).
    rader_.SetParameter("FLGBRUKTERSKELVERDIER", "T", 4, 14);
}

TDagSummer TDemobutikk::FyllDag(TDateTime dag) {
    // Works from the day's midnight so the day number, the Sunday test and the times below all
    // count from it.
    dag = DateOf(dag);
    TDagSummer summer;
    // Sundays are closed: no receipts, no settlements and zero sums.
    if (IsSunday(dag)) return summer;
    // The day number is mixed into both seeds, so each date gets its own draws whatever range is
    // generated.
    const auto dagNr = static_cast<uint64_t>(std::llround(dag));
    // Generates the receipts. Draws from trekk happen in a fixed order, so adding a draw anywhere
    // shifts every later receipt of that day.
    TTrekk trekk(valg_.Froe * 0x9E3779B97F4A7C15ULL ^ dagNr);
    // What the tills keep beside the receipts is drawn apart, so that the receipts stay
    // as they were before these figures were drawn.
    TTrekk utenom(valg_.Froe * 0xD1B54A32D192ED03ULL ^ dagNr);
    // A positive BongerPerDag fixes the count; otherwise DefaultBonger draws one, which also takes
    // a draw from trekk.
    const int antall = valg_.BongerPerDag > 0 ? valg_.BongerPerDag : DefaultBonger(dag, trekk);
    // The kiosk sells past midnight, except into the closed Sunday and after the last day.
    const bool natt = dag != valg_.SisteDag && !IsSunday(dag + 1);
    // About one receipt in 60 falls between midnight and 03:00; 1450 receipts give 24.
    const int nattBonger = natt ? antall / 60 : 0;

    // Each cashier holds at most one shift a day; the rota turns from day to day.
    std::array<int, kVakter.size()> vaktKasserer{};
    for (size_t s = 0; s < kVakter.size(); ++s)
        vaktKasserer[s] = 1 + static_cast<int>((s + 5 * dagNr) % kAntallKasserere);
    // Returns the first shift of that till that covers the minute, or shift 0 when none does.
    auto vaktOf = [&](int kasseNr, int minutt) {
        for (size_t s = 0; s < kVakter.size(); ++s)
            if (kVakter[s].KasseNr == kasseNr && minutt >= kVakter[s].Fra &&
                minutt < kVakter[s].Til)
                return s;
        return size_t{0};
    };

    // Sale times, in minutes after midnight, in order.
    std::vector<int> minutter;
    for (int i = 0; i < antall - nattBonger; ++i)
        minutter.push_back(360 + static_cast<int>((trekk.Unit() + trekk.Unit()) / 2 * 990));
    for (int i = 0; i < nattBonger; ++i)
        minutter.push_back(1440 + trekk.Int(0, 179));
    // Sorted, so receipts are generated in time order and the index below picks the day's middle
    // sale.
    std::sort(minutter.begin(), minutter.end());
    // Exactly one receipt a day, the one at this index, is cancelled.
    const int kansellert = static_cast<int>(minutter.size()) / 2;

    // The café sells only department 8 and the kiosk departments 5, 6 and 10; the store sells
    // everything except the café and deposit departments.
    std::vector<size_t> kafeVarer, kioskVarer, butikkVarer;
    for (size_t i = 0; i < kVarer.size(); ++i) {
        const int avd = kVarer[i].AvdelingsNr;
        if (avd == kAvdPantUt || avd == kAvdPantInn) continue;
        (avd == 8 ? kafeVarer : butikkVarer).push_back(i);
        if (avd == 5 || avd == 6 || avd == 10) kioskVarer.push_back(i);
    }
    // Found by name, so the voucher line follows the article even if the table is reordered.
    const size_t pantelapp = IndexOfVare("Pantelapp");

    std::vector<TSum> kasserer(kVakter.size());
    std::map<int, TSum> kasser;
    TSum total;
    for (size_t b = 0; b < minutter.size(); ++b) {
        const int minutt = minutter[b];
        // A till 1–4 is drawn first for every receipt, even when a rule below overrides it.
        int kasseNr = 1 + trekk.Int(0, 3);
        // From 22:30 only the kiosk is open. During café hours 12 % of sales go to the café, and
        // from 14:00 on 5 % go to the kiosk.
        if (minutt >= 1350)
            kasseNr = kKioskKasse;
        else if (minutt >= 480 && minutt < 1080 && trekk.Chance(0.12))
            kasseNr = kKafeKasse;
        else if (minutt >= 840 && trekk.Chance(0.05))
            kasseNr = kKioskKasse;
        // The shift the receipt falls in, which fixes its cashier.
        const size_t vakt = vaktOf(kasseNr, minutt);
        const std::vector<size_t>& utvalg = kasseNr == kKafeKasse    ? kafeVarer
                                            : kasseNr == kKioskKasse ? kioskVarer
                                                                     : butikkVarer;

        TBong bong;
        // Minutes become a fraction of a day, plus 0–59 seconds; night minutes past 1440 land on
        // the next date.
        bong.DatoTid = dag + minutt / 1440.0 + trekk.Int(0, 59) / 86400.0;
        bong.KasseNr = kasseNr;
        bong.KassererNr = vaktKasserer[vakt];
        // The employee number is 100 + cashier, matching the employees FyllGrunndata writes.
        bong.AnsattNr = 100 + vaktKasserer[vakt];
        bong.UtsalgsstedNr = UtsalgsstedOf(kasseNr);
        bong.Kansellert = static_cast<int>(b) == kansellert;
        // About 1.2 % of the receipts that are not cancelled are returns.
        const bool retur = !bong.Kansellert && trekk.Chance(0.012);
        // Returns have 1 or 2 lines. Other receipts have 1 plus an exponential draw with mean 7 at
        // till 1 and mean 2 elsewhere, capped at 30: a unit draw of 0.5 at till 1 gives 1 +
        // int(0.693 · 7) = 5 lines.
        const int linjer = retur ? trekk.Int(1, 2)
                                 : std::min(30, 1 + static_cast<int>(-std::log(1 - trekk.Unit()) *
                                                                     (kasseNr == 1 ? 7 : 2)));
        int64_t sumOere = 0;
        // At most 30 lines, deposit lines and the voucher included.
        for (int l = 0; l < linjer && bong.Linjer.size() < 29; ++l) {
            // Picks an article from the till's own assortment.
            const size_t vare = utvalg[trekk.Int(0, static_cast<int>(utvalg.size()) - 1)];
            // 80 % of lines are single items and the rest 2–4. Returns negate the count, which
            // makes every amount on the line negative.
            const int stk = (retur ? -1 : 1) * (trekk.Chance(0.8) ? 1 : trekk.Int(2, 4));
            bong.Linjer.push_back(Linje(vare, stk, int64_t{kVarer[vare].PrisOere} * stk));
            sumOere += int64_t{kVarer[vare].PrisOere} * stk;
            // An article with a deposit gets a deposit line straight after it with the same count,
            // so a return also returns the deposit.
            if (kVarer[vare].PantOere) {
                const size_t pant =
                    IndexOfVare(kVarer[vare].PantOere == 200 ? "Pant 2 kr" : "Pant 3 kr");
                bong.Linjer.push_back(Linje(pant, stk, int64_t{kVarer[vare].PantOere} * stk));
                sumOere += int64_t{kVarer[vare].PantOere} * stk;
            }
        }
        // Returned bottles: the machine's voucher, scanned as a negative line. It counts
        // bottles at 2 and 3 kr, so it is whole kroner, at least 2 (every such amount
        // is some count of each); at most half the receipt.
        if (!retur && kasseNr <= 4 && bong.Linjer.size() < 30 && trekk.Chance(0.06)) {
            // Whole kroner from 5 to 80, capped at half the receipt rounded down to whole kroner:
            // a receipt of 32.90 kr caps the voucher at 16 kr.
            const int64_t pant = std::min<int64_t>(100 * trekk.Int(5, 80), sumOere / 2 / 100 * 100);
            // A cap below 2 kr drops the voucher.
            if (pant >= 200) {
                // The voucher line goes first and lowers the sum the payments must cover.
                bong.Linjer.insert(bong.Linjer.begin(), Linje(pantelapp, 1, -pant));
                sumOere -= pant;
            }
        }
        if (!bong.Kansellert) {
            int64_t rest = sumOere;
            // 2.5 % of sales pay part with a 200 or 500 kr gift card; otherwise 1.5 % pay part
            // with a 10–60 kr voucher. Each amount is capped at what is left.
            if (!retur && trekk.Chance(0.025)) {
                const int64_t gavekort = std::min<int64_t>(rest, trekk.Chance(0.5) ? 20000 : 50000);
                bong.Betalinger.push_back(Betaling(kGavekort, gavekort));
                rest -= gavekort;
            } else if (!retur && trekk.Chance(0.015)) {
                const int64_t lapp = std::min<int64_t>(rest, 100 * trekk.Int(10, 60));
                bong.Betalinger.push_back(Betaling(kPantelapp, lapp));
                rest -= lapp;
            }
            // The remainder, or the whole receipt if nothing is paid yet, goes to one means: card
            // 80 %, cash 16 %, mobile 4 %. A return that doesn't draw card pays cash, never
            // mobile. A zero total with no payment still gets a zero payment.
            if (rest != 0 || bong.Betalinger.empty()) {
                const double u = trekk.Unit();
                if (u < 0.80) {
                    const double k = trekk.Unit();
                    // The card split is BankAxept 70 %, Visa 18 %, Mastercard 10 % and American
                    // Express 2 %.
                    const int type = k < 0.70   ? kBankAxept
                                     : k < 0.88 ? kVisa
                                     : k < 0.98 ? kMastercard
                                                : kAmex;
                    bong.Betalinger.push_back(Betaling(kBankkort, rest, type));
                } else if (u < 0.96 || retur) {
                    bong.Betalinger.push_back(Betaling(kKontant, rest));
                } else {
                    bong.Betalinger.push_back(Betaling(kMobil, rest));
                }
            }
        }
        // The day's totals count every generated receipt, including those outside the window that
        // are never written.
        summer.Linjer += static_cast<int>(bong.Linjer.size());
        ++summer.Bonger;
        TUtenomBong korr;
        // Corrections draw only from utenom. The corrected amount is one random line's turnover,
        // made positive.
        if (!bong.Kansellert && !bong.Linjer.empty()) {
            const Currency linje = bong.Linjer[static_cast<size_t>(utenom.Int(
                                                   0, static_cast<int>(bong.Linjer.size()) - 1))]
                                       .Omsetning.Abs();
            // 4 % of receipts get a correction of the last line; otherwise 1 % get a correction of
            // an earlier line.
            if (utenom.Chance(0.04)) {
                korr.KorrSiste = 1;
                korr.KorrSisteBeloep = linje;
            } else if (utenom.Chance(0.01)) {
                korr.KorrTidligere = 1;
                korr.KorrTidligereBeloep = linje;
            }
        }
        // Every receipt, cancelled ones too, is summed with its corrections into its shift, its
        // till and the day.
        kasserer[vakt].Utenom += korr;
        kasser[kasseNr].Utenom += korr;
        total.Utenom += korr;
        kasserer[vakt].Add(bong);
        kasser[kasseNr].Add(bong);
        total.Add(bong);
        // The sums include every receipt, but only those stamped inside the window are written;
        // the move comes after the receipt's last use.
        if (IVinduet(bong.DatoTid)) rader_.AddBong(std::move(bong));
    }

    // Each shift opens the drawer a few times without a sale, and now and then pays cash
    // out of it (a small purchase) or into it (change brought from the safe).
    for (size_t s = 0; s < kVakter.size(); ++s) {
        // A shift that took no receipts gets no extras, which keeps it out of the settlements.
        if (kasserer[s].Kunder + kasserer[s].Kanselleringer == 0) continue;
        TUtenomBong u;
        u.Nullsalg = utenom.Int(0, 3);
        // 8 % of shifts pay out 50–400 kr, and 4 % pay in 500 kr.
        if (utenom.Chance(0.08)) u.Utbetalt = Oere(100 * utenom.Int(50, 400));
        if (utenom.Chance(0.04)) u.Innbetalt = Oere(100 * 500);
        kasserer[s].Utenom += u;
        // Only tills already in kasser get the extras. Indexing with [] would create an entry, and
        // with it a till settlement for a till that had no receipts.
        if (kasser.contains(kVakter[s].KasseNr)) kasser[kVakter[s].KasseNr].Utenom += u;
        total.Utenom += u;
    }

    // On about one day in three one cashier's drawer comes up short.
    std::optional<size_t> kortVakt;
    Currency mangel;
    // A 35 % chance. The drawn shift counts only if it took cash, and the shortfall of 10–250 kr
    // is capped at that cash.
    if (trekk.Chance(0.35)) {
        const size_t s = static_cast<size_t>(trekk.Int(0, static_cast<int>(kVakter.size()) - 1));
        const auto kontant = kasserer[s].Betalingsmidler.find(kKontant);
        if (kontant != kasserer[s].Betalingsmidler.end() && kontant->second.second > Currency()) {
            kortVakt = s;
            mangel = std::min(Oere(100 * trekk.Int(10, 250)), kontant->second.second);
        }
    }

    // Only the day EndretDag names carries the later change time.
    const bool endret = dag == EndretDag();
    // Builds a settlement from a sum; manko lowers only the counted cash. It draws from trekk, so
    // settlements must be built in this order for a day to come out the same.
    auto oppgjoer = [&](const TSum& sum, Currency manko) {
        TOppgjoer o;
        o.OppgjoerForDato = dag;
        o.FoersteSalg = sum.FoersteSalg;
        o.SisteSalg = sum.SisteSalg;
        // Settled 5–20 minutes after the last sale; a sum without sales starts from 21:36 (0.9 of
        // a day).
        o.OppgjoerForetatt = sum.SisteSalg.value_or(dag + 0.9) + trekk.Int(5, 20) / 1440.0;
        // The changed day was corrected on the afternoon of the last day; a settlement
        // seen before then is as it was made.
        o.Endret =
            endret && (!valg_.Til || EndretTid() < *valg_.Til) ? EndretTid() : *o.OppgjoerForetatt;
        // Booked and counted figures are equal here; only the counted cash among the payment means
        // shows the shortfall.
        o.Figures = {{"ANTALLKUNDER", sum.Kunder},
                     {"ANTALLVARER", sum.Varer},
                     {"ANTALLVARERSCANNET", sum.Varer},
                     {"MENGDEVARER", sum.Varer},
                     {"RETURANTALL", sum.Returer},
                     {"RETURANTALLOPPTALT", sum.Returer},
                     {"RETURBELOEP", sum.ReturBeloep},
                     {"RETURBELOEPOPPTALT", sum.ReturBeloep},
                     {"KANSELERINGANTALL", sum.Kanselleringer},
                     {"KANSELERINGBELOEP", sum.KanselleringBeloep},
                     {"PANTANTALL", sum.PantInn},
                     {"PANTANTALLOPPTALT", sum.PantInn},
                     {"PANTBELOEP", sum.PantInnBeloep},
                     {"PANTBELOEPOPPTALT", sum.PantInnBeloep},
                     {"MVABELOEP", sum.Mva},
                     {"ANTALLNULLSALG", sum.Utenom.Nullsalg},
                     {"KORRSISTEANTALL", sum.Utenom.KorrSiste},
                     {"KORRSISTEANTALLOPPTALT", sum.Utenom.KorrSiste},
                     {"KORRSISTEBELOEP", sum.Utenom.KorrSisteBeloep},
                     {"KORRSISTEBELOEPOPPTALT", sum.Utenom.KorrSisteBeloep},
                     {"KORRTIDLIGEREANTALL", sum.Utenom.KorrTidligere},
                     {"KORRTIDLIGEREANTALLOPPTALT", sum.Utenom.KorrTidligere},
                     {"KORRTIDLIGEREBELOEP", sum.Utenom.KorrTidligereBeloep},
                     {"KORRTIDLIGEREBELOEPOPPTALT", sum.Utenom.KorrTidligereBeloep},
                     {"INNBETALT", sum.Utenom.Innbetalt},
                     {"INNBETALTOPPTALT", sum.Utenom.Innbetalt},
                     {"UTBETALT", sum.Utenom.Utbetalt},
                     {"UTBETALTOPPTALT", sum.Utenom.Utbetalt}};
        // One row per payment means used. Counted cash is lowered by manko, so 1000 kr of cash
        // with a 50 kr shortfall counts 950 kr.
        for (const auto& [nr, means] : sum.Betalingsmidler)
            o.Betalingsmidler.push_back(
                {.BetalingsmiddelNr = nr,
                 .Antall = means.first,
                 .Beloep = means.second,
                 .AntallOpptalt = means.first,
                 .BeloepOpptalt = nr == kKontant ? means.second - manko : means.second,
                 .Omsetning = means.second});
        return o;
    };

    for (size_t s = 0; s < kVakter.size(); ++s) {
        if (kasserer[s].Kunder + kasserer[s].Kanselleringer == 0) continue;
        // Only the shift that came up short carries the shortfall.
        TOppgjoer o = oppgjoer(kasserer[s], kortVakt == s ? mangel : Currency());
        o.KassererNr = vaktKasserer[s];
        o.AnsattNr = 100 + vaktKasserer[s];
        // A sealed bag number is given only to cashiers who took cash.
        if (kasserer[s].Betalingsmidler.count(kKontant)) o.PoseNr = PoseNr(dag, o.KassererNr);
        o.KasseNr = kVakter[s].KasseNr;
        o.UtsalgsstedNr = UtsalgsstedOf(kVakter[s].KasseNr);
        // A settlement made outside the window is skipped and not counted in KassererOppgjoer.
        if (!IVinduet(*o.OppgjoerForetatt)) continue;
        rader_.AddKassererOppgjoer(std::move(o));
        ++summer.KassererOppgjoer;
    }
    for (const auto& [kasseNr, sum] : kasser) {
        // The till of the short shift carries the shortfall in its till settlement.
        const bool kort = kortVakt && kVakter[*kortVakt].KasseNr == kasseNr;
        TOppgjoer o = oppgjoer(sum, kort ? mangel : Currency());
        o.KasseNr = kasseNr;
        o.UtsalgsstedNr = UtsalgsstedOf(kasseNr);
        // Till and day settlements carry employee 0 rather than a cashier.
        o.AnsattNr = 0;
        if (!IVinduet(*o.OppgjoerForetatt)) continue;
        // The line-based settlement copies the till settlement's date and time. Its lines are the
        // payment means by name, count and counted amount.
        rader::TLinjeOppgjoer linjer{.OppgjoerForDato = dag,
                                     .OppgjoerForetatt = o.OppgjoerForetatt,
                                     .KasseNr = kasseNr,
                                     .UtsalgsstedNr = o.UtsalgsstedNr,
                                     .Linjer = {}};
        for (const auto& b : o.Betalingsmidler)
            linjer.Linjer.push_back({kBetalingsmiddelNavn.at(b.BetalingsmiddelNr), b.Antall,
                                     b.BeloepOpptalt.value_or(b.Beloep)});
        // The till settlement must be written first, because its ZNR becomes the line settlement's
        // Znr.
        linjer.Znr = rader_.AddKasseOppgjoer(std::move(o));
        rader_.AddLinjeOppgjoer(linjer);
    }
    if (total.Kunder + total.Kanselleringer > 0) {
        // The day carries the shortfall whenever any shift had one.
        TOppgjoer o = oppgjoer(total, kortVakt ? mangel : Currency());
        o.AnsattNr = 0;
        // A day settlement outside the window is not written, and neither are its VAT and bank
        // card rows.
        if (!IVinduet(*o.OppgjoerForetatt)) return summer;
        const int znr = rader_.AddDagsOppgjoer(std::move(o));
        // VAT per rate and card totals per type, keyed on the day settlement's ZNR.
        for (const auto& [sats, beloep] : total.MvaSatser)
            rader_.AddDagMva(znr, sats, beloep.first, beloep.second);
        for (const auto& [type, kort] : total.Kort)
            rader_.AddBankkortAvstemming(znr, type, kort.second, kort.first);
    }
    return summer;
}

bool TDemobutikk::IVinduet(TDateTime tid) const {
    // Fra is inclusive and Til exclusive; an unset bound sets no limit.
    return (!valg_.Fra || tid >= *valg_.Fra) && (!valg_.Til || tid < *valg_.Til);
}

TDateTime TDemobutikk::EndretTid() const {
    // 15:10 on the last day.
    return DateOf(valg_.SisteDag) + (15 * 60 + 10) / 1440.0;
}

int FyllButikk(TDataAccessLayer& lag, const TDemoValg& valg) {
    // One layer serves as both the main and the sales database.
    rader::TButikkRader rader(lag, lag, valg.SisteDag);
    TDemobutikk butikk(rader, valg);
    // Master data are written only when no window start is given, so a later window relies on rows
    // an earlier run wrote.
    if (!valg.Fra) {
        auto transaksjon = lag.BeginDatabaseTransaction();
        butikk.FyllGrunndata();
        transaksjon->Commit();
    }
    int bonger = 0;
    // Each day is committed in its own transaction. The two-day margin below keeps a day whose
    // night sales and settlements reach into the next date.
    for (TDateTime dag = butikk.FoersteDag(); dag <= DateOf(valg.SisteDag); dag += 1) {
        // A day that ends before the window, or begins after it, writes nothing.
        if (valg.Fra && dag + 2 < *valg.Fra) continue;
        // Once a day starts after the window, every later day does too, so the loop stops.
        if (valg.Til && dag > *valg.Til) break;
        auto transaksjon = lag.BeginDatabaseTransaction();
        bonger += butikk.FyllDag(dag).Bonger;
        transaksjon->Commit();
    }
    // The correction of a day settled in an earlier window.
    if (valg.Fra && butikk.IVinduet(butikk.EndretTid())) {
        // In a window that starts later, the settlements of the changed day are already written,
        // so the change is applied as an update. A run without Fra sets the change time as it
        // writes them.
        auto transaksjon = lag.BeginDatabaseTransaction();
        rader.MarkerEndret(butikk.EndretDag(), butikk.EndretTid());
        transaksjon->Commit();
    }
    // Counts the receipts generated for every day visited, including those outside the window.
    return bonger;
}

} // namespace sirko::demo
