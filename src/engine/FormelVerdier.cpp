// Field codes, payment means and the generic-field and goods-sales sums of a row.
#include "engine/FormelVerdier.h"

#include "engine/FasteHentekoderSQL.h"
#include "engine/GenFelt.h"

#include "core/Exceptions.h"

#include <charconv>
#include <cmath>

namespace sirko {

namespace {

// The figure column of field codes 8-42 (index = code - 8).
constexpr std::array<const char*, 35> kFeltKoder = {"ANTALLKUNDER",
                                                    "ANTALLVARER",
                                                    "ANTALLVARERSCANNET",
                                                    "MENGDEVARER",
                                                    "KORRSISTEANTALL",
                                                    "KORRSISTEANTALLOPPTALT",
                                                    "KORRSISTEBELOEP",
                                                    "KORRSISTEBELOEPOPPTALT",
                                                    "KORRTIDLIGEREANTALL",
                                                    "KORRTIDLIGEREANTALLOPPTALT",
                                                    "KORRTIDLIGEREBELOEP",
                                                    "KORRTIDLIGEREBELOEPOPPTALT",
                                                    "RABATTANTALL",
                                                    "RABATTANTALLOPPTALT",
                                                    "RABATTBELOEP",
                                                    "RABATTBELOEPOPPTALT",
                                                    "PANTANTALL",
                                                    "PANTANTALLOPPTALT",
                                                    "PANTBELOEP",
                                                    "PANTBELOEPOPPTALT",
                                                    "ANTALLNULLSALG",
                                                    "TRENINGANTALL",
                                                    "TRENINGBELOEP",
                                                    "KANSELERINGANTALL",
                                                    "KANSELERINGBELOEP",
                                                    "RETURANTALL",
                                                    "RETURANTALLOPPTALT",
                                                    "RETURBELOEP",
                                                    "RETURBELOEPOPPTALT",
                                                    "INNBETALT",
                                                    "INNBETALTOPPTALT",
                                                    "UTBETALT",
                                                    "UTBETALTOPPTALT",
                                                    "BAEREPOSERANTALL",
                                                    "MVABELOEP"};
// Code 41 is the bag count, at index 41 - 8 = 33 of the table. FeltVerdi cuts its value toward
// zero, so 3.7 reads 3.
constexpr int kKodeBaereposer = 41;
// Code 98 lies outside 8-42 and has no column of its own. FeltVerdi derives it from two columns of
// the row.
constexpr int kKodeScanAndel = 98;

// These are settlement table names. GenFeltSum appends "genfelt" to reach the value table and
// joins the bare name as the settlement table. GenFeltVerdi picks the prefix from the fetch code's
// family.
constexpr const char* kPrefiksKasserer = "kassereroppgjoer";
constexpr const char* kPrefiksKasse = "kasseoppgjoer";
constexpr const char* kPrefiksDag = "dagsoppgjoer";

// An empty list becomes a default TParams{} rather than one built from an empty vector.
TParams MedVerdier(std::vector<Variant> p) {
    return p.empty() ? TParams{} : TParams{std::move(p)};
}

} // namespace

std::optional<double> LesTall(const TField& felt) {
    if (felt.IsNull()) return std::nullopt;
    const TFieldType t = felt.DataType();
    if (t == TFieldType::ftDateTime || t == TFieldType::ftDate || t == TFieldType::ftTime)
        return felt.AsDateTime();
    if (IsTextType(t)) {
        // Read without the locale: a number, else the ISO text of a date the database
        // computed (a cast or MIN of a date column), else the field's conversion error.
        const std::string tekst = felt.AsString();
        // std::from_chars is independent of the locale and rejects leading blanks and a '+'. Such
        // texts fall through to the date parse and then to AsFloat.
        double tall = 0;
        const auto [slutt, feil] = std::from_chars(tekst.data(), tekst.data() + tekst.size(), tall);
        // The whole text must be consumed: "12.5" gives 12.5, but "12abc" stops early and goes on
        // to the ISO date parse.
        if (feil == std::errc() && slutt == tekst.data() + tekst.size()) return tall;
        if (const auto dato = TryIsoToDateTime(tekst)) return *dato;
        return felt.AsFloat();
    }
    if (t == TFieldType::ftCurrency) return felt.AsCurrency().ToDouble();
    return felt.AsFloat();
}

// --- sums --------------------------------------------------------------------------

TFinansOppgjoerFormelVerdi::TFinansOppgjoerFormelVerdi(TDataAccessLayerClass lagKlasse,
                                                       TDatabasenavn databaser)
    : lagKlasse_(std::move(lagKlasse)), databaser_(std::move(databaser)) {}

TFinansOppgjoerFormelVerdi::~TFinansOppgjoerFormelVerdi() = default;

// The parameter values must follow the order of the markers in the final text. That order is the
// join's period, cashier, till and employee, then the WHERE conditions for field code, ZNR,
// VARETYPE and EAN.
double TFinansOppgjoerFormelVerdi::GenFeltSum(const TFinansOppgjoerFormel& f,
                                              const std::string& prefiks) {
    std::vector<Variant> p;
    // The join's markers come first in the text, so their values go first.
    std::string j;
    // -1 marks an unset date. A period is applied only when both ends are set.
    if (f.FraDato != -1 && f.TilDato != -1) {
        j = kSqlGenFeltPeriode;
        p.push_back(Variant::FromDateTime(f.FraDato));
        p.push_back(Variant::FromDateTime(f.TilDato));
    }
    auto leggTil = [&](int64_t verdi, const char* betingelse) {
        // A number of 0 or less adds no condition, so it means "any cashier, till or employee".
        if (verdi <= 0) return;
        j = LeggTilAnd(j) + betingelse;
        p.push_back(Variant(verdi));
    };
    leggTil(f.KassererNr, kSqlGenFeltKasserer);
    leggTil(f.KasseNr, kSqlGenFeltKasse);
    leggTil(f.AnsattNr, kSqlGenFeltAnsatt);

    // The last argument tells LagSQLBetingelse whether w already holds a condition. The field code
    // always comes first, so it gets false.
    std::string w = LagSQLBetingelse(std::to_string(f.FormelKode), "g.FELTNR", false, false, p);
    if (f.ZNr > 0) w += LagSQLBetingelse(std::to_string(f.ZNr), "g.ZNR", false, !w.empty(), p);
    w += LagSQLBetingelse(f.VareType, "g.FELTDATA1", true, !w.empty(), p);
    w += LagSQLBetingelse(f.Ean, "g.FELTDATA2", true, !w.empty(), p);

    std::string sql = std::string(kSqlGenFeltSum) + prefiks + "genfelt g ";
    // The join, and with it every period and person filter, is present only when j holds a
    // condition. Without it the sum is taken over the value table alone.
    if (!j.empty()) sql += "INNER JOIN " + prefiks + " o ON o.znr=g.znr AND " + j;
    sql += " WHERE " + w;

    // The store is made once on the main database and kept for later sums.
    if (!genFelt_) genFelt_ = std::make_unique<TBaseGenFelt>(&lagKlasse_, databaser_.Hoved);
    return genFelt_->HentTallMedParametre(sql, MedVerdier(std::move(p)));
}

double TFinansOppgjoerFormelVerdi::VaresalgSum(const TFinansOppgjoerFormel& f) {
    // For example, code 4003 selects column 3. Codes outside 4000-4005 fall out in the next check
    // and give 0.
    const int64_t kolonne = f.FormelKode - 4000;
    // Without a period the statement would cover every receipt ever sold.
    if (kolonne < 0 || kolonne > 5 || f.FraDato == -1 || f.TilDato == -1) return 0;
    // The period's two values come first because kSqlVaresalgPeriode opens w. Every later
    // condition is therefore joined with true.
    std::vector<Variant> p{Variant::FromDateTime(f.FraDato), Variant::FromDateTime(f.TilDato)};
    std::string w = kSqlVaresalgPeriode;
    w += LagSQLBetingelse(f.Ean, "BONGVARE.EAN", false, true, p);
    w += LagSQLBetingelse(f.Vgr, "EANINFO.VAREGRUPPENR", false, true, p);
    w += LagSQLBetingelse(f.Avd, "EANINFO.AVDELINGSNR", false, true, p);
    w += LagSQLBetingelse(f.VareNr, "EANINFO.VARENR", false, true, p);
    // Here only a nonzero number filters.
    if (f.KasseNr != 0)
        w += LagSQLBetingelse(std::to_string(f.KasseNr), "BONG.KASSENR", false, true, p);
    if (f.KassererNr != 0)
        w += LagSQLBetingelse(std::to_string(f.KassererNr), "BONG.KASSERERNR", false, true, p);

    // The layer on the sales database is opened once and reused by later calls.
    if (!varesalg_) varesalg_ = lagKlasse_(databaser_.Salg);
    const auto ds = varesalg_->OpenQueryParams(kSqlVaresalg + w, TParams{std::move(p)});
    // No dataset or no row gives 0, and a NULL in the chosen column also reads 0.
    if (!ds || ds->IsEmpty()) return 0;
    const auto verdi = LesTall(ds->Fields(static_cast<int>(kolonne)));
    return verdi.value_or(0);
}

// --- payment means -----------------------------------------------------------------

TBetMidIndeks::TBetMidIndeks(TClientDataSet* betMid) {
    // Without the dataset or any of the three key columns, the index stays empty and every Finn
    // call misses. A missing amount column leaves that amount at 0.
    if (!betMid) return;
    TField* link = betMid->FindField("LINKID");
    TField* dato = betMid->FindField("OPPGJOERFORDATO");
    TField* nr = betMid->FindField("BETALINGSMIDDELNR");
    TField* beloep = betMid->FindField("BELOEP");
    TField* opptalt = betMid->FindField("BELOEPOPPTALT");
    if (!link || !dato || !nr) return;
    // The loop leaves the dataset's cursor at its end.
    for (betMid->First(); !betMid->Eof(); betMid->Next()) {
        const auto l = LesTall(*link);
        const auto d = LesTall(*dato);
        const auto n = LesTall(*nr);
        // A row with a NULL key part cannot be found, so it is skipped.
        if (!l || !d || !n) continue;
        TVerdi v;
        if (beloep) v.Beloep = LesTall(*beloep).value_or(0);
        if (opptalt) v.BeloepOpptalt = LesTall(*opptalt).value_or(0);
        // the first row of a key is the one a search from the top would find
        rader_.emplace(std::make_tuple(*l, *d, static_cast<int>(*n)), v);
    }
}

// The match is exact on doubles. The keys were read through LesTall, so callers must convert their
// values the same way, as BetalingsmiddelVerdi does.
const TBetMidIndeks::TVerdi* TBetMidIndeks::Finn(double link, double dato, int nr) const {
    const auto it = rader_.find(std::make_tuple(link, dato, nr));
    return it == rader_.end() ? nullptr : &it->second;
}

// --- the row -----------------------------------------------------------------------

TKodeRadVerdier::TKodeRadVerdier(int kode, TClientDataSet& hoved, const TBetMidIndeks& betMid,
                                 TFinansOppgjoerFormelVerdi& summer)
    : kode_(kode), hoved_(hoved), betMid_(betMid), summer_(summer) {}

// Column positions are cached by name, including a negative one. A missing column therefore raises
// the same error each time without another look-up.
const TField& TKodeRadVerdier::Felt(const char* navn) {
    auto it = plasser_.find(navn);
    if (it == plasser_.end()) it = plasser_.emplace(navn, hoved_.FieldIndex(navn)).first;
    if (it->second < 0)
        throw Exception(std::string("Feltet ") + navn + " finnes ikke i data for hentekode " +
                        std::to_string(kode_));
    return hoved_.Fields(it->second);
}

// A NULL reads 0.
double TKodeRadVerdier::Tall(const char* navn) {
    return LesTall(Felt(navn)).value_or(0);
}

// Unlike LesTall, this reads no date from text: the field's own AsDateTime conversion is used.
std::optional<TDateTime> TKodeRadVerdier::Dato(const char* navn) {
    const TField& f = Felt(navn);
    if (f.IsNull()) return std::nullopt;
    return f.AsDateTime();
}

// Fetch codes 38 and 39 read their dates by column position rather than by name.
std::optional<TDateTime> TKodeRadVerdier::DatoPaaPlass(int plass) {
    if (plass >= hoved_.FieldCount())
        throw Exception("Hentekode " + std::to_string(kode_) + " har ingen kolonne " +
                        std::to_string(plass));
    const TField& f = hoved_.Fields(plass);
    if (f.IsNull()) return std::nullopt;
    return f.AsDateTime();
}

double TKodeRadVerdier::FeltVerdi(int kode) {
    // This is the scanned share in percent: 40 scanned of 50 items gives 80. A row with no items
    // gives 0 instead of dividing by zero.
    if (kode == kKodeScanAndel) {
        const double varer = Tall("ANTALLVARER");
        return varer == 0 ? 0 : Tall("ANTALLVARERSCANNET") / varer * 100;
    }
    // Codes outside the table read 0 rather than indexing past it.
    if (kode < 8 || kode > 42) return 0;
    const double verdi = Tall(kFeltKoder[static_cast<size_t>(kode - 8)]);
    return kode == kKodeBaereposer ? std::trunc(verdi) : verdi;
}

// The row's LINKID and OPPGJOERFORDATO together with the given number pick a payment-means row.
// Art 1 gives its amount, art 2 its counted amount, and any other art gives 0.
double TKodeRadVerdier::BetalingsmiddelVerdi(int art, int betalingsmiddelNr) {
    const auto link = LesTall(Felt("LINKID"));
    const auto dato = LesTall(Felt("OPPGJOERFORDATO"));
    // A row with a NULL key part has no payment means and reads 0.
    if (!link || !dato) return 0;
    const auto* rad = betMid_.Finn(*link, *dato, betalingsmiddelNr);
    if (!rad) return 0;
    return art == 1 ? rad->Beloep : art == 2 ? rad->BeloepOpptalt : 0;
}

double TKodeRadVerdier::GenFeltVerdi(const TFinansOppgjoerFormel& formel) {
    // For example, fetch code 23 gives family 2 (till, so kasseoppgjoer) and k 3 (period total).
    const int familie = kode_ / 10;
    const int k = kode_ % 10;
    TFinansOppgjoerFormel f = formel;
    const char* prefiks = familie == 1 ? kPrefiksKasserer : familie == 2 ? kPrefiksKasse : nullptr;
    const char* nrFelt = familie == 1 ? "KASSERERNR" : "KASSENR";
    // This stores the row's cashier or till number in the field that matches the family.
    auto settNr = [&](int64_t nr) { (familie == 1 ? f.KassererNr : f.KasseNr) = nr; };
    // Whole days of the first and the last sale; nullopt on a row without sales.
    auto salgsdager = [&]() -> bool {
        const auto fra = Dato("FOERSTESALG");
        const auto til = Dato("SISTESALG");
        if (!fra || !til) return false;
        // DateOf drops the time, so settlements dated on the days of the first and last sale are
        // included.
        f.FraDato = DateOf(*fra);
        f.TilDato = DateOf(*til);
        return true;
    };
    // This uses the row's settlement date as both ends, time included.
    auto radDato = [&]() -> bool {
        const auto d = Dato("OPPGJOERFORDATO");
        if (!d) return false;
        f.FraDato = f.TilDato = *d;
        return true;
    };

    if (prefiks) {
        switch (k) {
        case 0:
            // Per settlement: the row's ZNR selects it. The formula's own dates are left as they
            // are.
            f.ZNr = static_cast<int64_t>(Tall("ZNR"));
            break;
        case 1:
            settNr(static_cast<int64_t>(Tall(nrFelt)));
            if (!radDato()) return 0;
            break;
        case 2:
            if (!radDato()) return 0;
            break;
        case 3:
            // The total row is dated 2059-12-31; its settlements are those of the
            // days from the first to the last sale.
            if (!salgsdager()) return 0;
            break;
        case 4:
            settNr(static_cast<int64_t>(Tall(nrFelt)));
            if (!salgsdager()) return 0;
            break;
        default:
            // Other units of families 1 and 2 have no settlements to sum.
            return 0;
        }
        return summer_.GenFeltSum(f, prefiks);
    }
    // Code 38 takes both ends from column 2, which is that day alone. Code 39 runs from column 2
    // to column 3.
    if (familie == 3 && (k == 8 || k == 9)) {
        const auto fra = DatoPaaPlass(2);
        const auto til = DatoPaaPlass(k == 8 ? 2 : 3);
        if (!fra || !til) return 0;
        // Settlement dates are whole days; a first sale at 08:00 still covers its day.
        f.FraDato = DateOf(*fra);
        f.TilDato = DateOf(*til);
        return summer_.GenFeltSum(f, kPrefiksDag);
    }
    return 0;
}

// Only families 1 and 2 with units 0-4 have sales. For example, code 14 sums the receipts of the
// row's cashier from the first to the last sale.
double TKodeRadVerdier::VaresalgVerdi(const TFinansOppgjoerFormel& formel) {
    const int familie = kode_ / 10;
    const int k = kode_ % 10;
    if ((familie != 1 && familie != 2) || k > 4) return 0;
    const auto fra = Dato("FOERSTESALG");
    const auto til = Dato("SISTESALG");
    if (!fra || !til) return 0;
    TFinansOppgjoerFormel f = formel;
    // Unlike GenFeltVerdi, the sale times are kept with their time of day.
    f.FraDato = *fra;
    f.TilDato = *til;
    // Units 0, 1 and 4 narrow the receipts to the row's cashier or till. Units 2 and 3 take all of
    // them. VaresalgSum ignores a number of 0.
    if (k == 0 || k == 1 || k == 4) {
        const int64_t nr = static_cast<int64_t>(Tall(familie == 1 ? "KASSERERNR" : "KASSENR"));
        (familie == 1 ? f.KassererNr : f.KasseNr) = nr;
    }
    return summer_.VaresalgSum(f);
}

} // namespace sirko
