// The fixed fetch codes: dispatch, filling result rows, the counted day values of code
// 38 and the special tables of codes 100-103.
#include "engine/FasteHentekoder.h"

#include "engine/FasteHentekoderSQL.h"

#include "core/Exceptions.h"
#include "core/Text.h"

#include <limits>
#include <map>

namespace sirko {

namespace {

// The statements in FasteHentekoderSQL.h write the same number as a literal (999999 AS ZNR), so
// the constant and those texts must change together.
constexpr int kSumZnr = 999999; // a row summing several settlements; shown as ZNR 0

// The main statement of a code and its payment-means companion; both point at string constants
// with static lifetime, so a pair can be handed out by pointer.
struct TKodePar {
    const char* Hoved;
    const char* BetMid;
};

// The statement pair of a code of families 1-3; null for units digits without one.
const TKodePar* KodePar(int kode) {
    // Built once, on the first call. Only 10-14, 20-24, 30 and 39 have entries; code 38 is put
    // together by HentKode38 from the statements of codes 12 and 30 instead.
    static const std::map<int, TKodePar> par = {
        {10, {kSqlKode10, kSqlKode10BetMid}}, {11, {kSqlKode11, kSqlKode11BetMid}},
        {12, {kSqlKode12, kSqlKode12BetMid}}, {13, {kSqlKode13, kSqlKode13BetMid}},
        {14, {kSqlKode14, kSqlKode14BetMid}}, {20, {kSqlKode20, kSqlKode20BetMid}},
        {21, {kSqlKode21, kSqlKode21BetMid}}, {22, {kSqlKode22, kSqlKode22BetMid}},
        {23, {kSqlKode23, kSqlKode23BetMid}}, {24, {kSqlKode24, kSqlKode24BetMid}},
        {30, {kSqlKode30, kSqlKode30BetMid}}, {39, {kSqlKode39, kSqlKode39BetMid}}};
    const auto it = par.find(kode);
    return it == par.end() ? nullptr : &it->second;
}

// Bound values in marker order, :fradato then :tildato, which is all that every fixed statement
// except kSqlPosenr takes.
std::vector<Variant> Periode(TDateTime fra, TDateTime til) {
    return {Variant::FromDateTime(fra), Variant::FromDateTime(til)};
}

// Copies the named source columns into the result's columns, row by row.
void KopierRader(TClientDataSet& kilde, TClientDataSet& resultat, int kode,
                 const std::vector<std::pair<const char*, const char*>>& kolonner) {
    // One result row per source row; an empty source appends nothing.
    for (kilde.First(); !kilde.Eof(); kilde.Next()) {
        resultat.Append();
        if (TField* type = resultat.FindField("TYPE")) type->SetAsInteger(kode);
        for (const auto& [fra, til] : kolonner) {
            TField* k = kilde.FindField(fra);
            TField* r = resultat.FindField(til);
            // A column missing on either side, or a NULL source value, leaves that result column
            // unset rather than failing the row.
            if (!k || !r || k->IsNull()) continue;
            // The result column's type chooses the conversion. For an integer column the cast cuts
            // a fraction toward zero (12.7 becomes 12), and a value LesTall cannot read becomes 0.
            if (r->DataType() == TFieldType::ftDateTime)
                r->SetAsDateTime(k->AsDateTime());
            else if (IsIntegerType(r->DataType()))
                r->SetAsInteger(static_cast<int64_t>(LesTall(*k).value_or(0)));
            else if (IsTextType(r->DataType()))
                r->SetAsString(k->AsString());
            else
                r->SetAsFloat(LesTall(*k).value_or(0));
        }
        resultat.Post();
    }
}

} // namespace

// summer_ takes lagKlasse_ and databaser_ after they are moved in; this works only because both
// members are declared before summer_ in the class.
TFasteHentekoder::TFasteHentekoder(TDataAccessLayerClass lagKlasse, TKomponentEier* eier,
                                   TDatabasenavn databaser)
    : lagKlasse_(std::move(lagKlasse)), databaser_(std::move(databaser)),
      summer_(lagKlasse_, databaser_) {
    // Each pipeline gets the owner and a pointer to a member data set, so it reads the same table
    // that HentSpesial later refills.
    plDagMva_ = std::make_unique<TDataPipeline>(eier, "plDagMva", &dagMva_);
    plPosenr_ = std::make_unique<TDataPipeline>(eier, "plPosenr", &posenr_);
    plBankkort_ = std::make_unique<TDataPipeline>(eier, "plBankkortAvstemming", &bankkort_);
    plKHS_ = std::make_unique<TDataPipeline>(eier, "plKHSData", &khs_);
}

TFasteHentekoder::~TFasteHentekoder() = default;

// A fresh evaluator per run, so each formula's error is reported again in a new run.
void TFasteHentekoder::NyKjoering(TFormelBeregner::TFeilLogg feilLogg) {
    beregner_ = std::make_unique<TFormelBeregner>(std::move(feilLogg));
}

std::unique_ptr<TClientDataSet> TFasteHentekoder::Aapne(const char* sql,
                                                        const std::vector<Variant>& verdier) {
    // The layer is made on the first query, on the main database, and reused by every later query
    // of this object.
    if (!lag_) lag_ = lagKlasse_(databaser_.Hoved);
    return lag_->OpenQueryParams(sql, verdier);
}

void TFasteHentekoder::HentKodeData(const std::string& element, const TRapportSeksjon& seksjon,
                                    TClientDataSet& resultat, TDateTime fra, TDateTime til) {
    // The element is trimmed first, so " 12 " runs code 12; "abc" or a number outside the int
    // range raises EConvertError.
    const auto tall = LesHeltall(Trim(element));
    if (!tall || *tall < std::numeric_limits<int>::min() || *tall > std::numeric_limits<int>::max())
        throw EConvertError("'" + Trim(element) + "' er ikke et gyldig heltall");
    const int kode = static_cast<int>(*tall);
    // Without a preceding NyKjoering the run gets an evaluator with no error log.
    if (!beregner_) NyKjoering(nullptr);
    // The tens digit: 10-14 give family 1, 38 family 3, 100-109 family 10; negative codes give 0
    // or less.
    const int familie = kode / 10;

    // All of 100-109 go to HentSpesial, which appends nothing for 104-109.
    if (familie == 10) return HentSpesial(kode, resultat, fra, til);
    // Negative codes, 0-9, 40-99 and 110 and up append nothing and raise nothing.
    if (familie < 1 || familie > 3) return;
    if (kode == 38) return HentKode38(seksjon, resultat, fra, til);
    const TKodePar* par = KodePar(kode);
    if (!par) return; // units digits without a statement of their own
    // The day settlements of code 30 are those of the single day fra.
    const auto verdier = kode == 30 ? Periode(fra, fra) : Periode(fra, til);
    auto hoved = Aapne(par->Hoved, verdier);
    auto betMid = Aapne(par->BetMid, verdier);
    // The companion set is owned here and lives until this call returns, which covers all of
    // FyllRader's use of the index.
    FyllRader(kode, *hoved, seksjon, resultat, betMid.get());
}

void TFasteHentekoder::FyllRader(int kode, TClientDataSet& hoved, const TRapportSeksjon& seksjon,
                                 TClientDataSet& resultat, TClientDataSet* betMid) {
    const TBetMidIndeks indeks(betMid);
    TKodeRadVerdier verdier(kode, hoved, indeks, summer_);
    const int familie = kode / 10;
    const TField* znrFelt = hoved.FindField("ZNR");
    const TField* datoFelt = hoved.FindField("OPPGJOERFORDATO");
    // Family 2 (tills) shows the till number in the KASSERERNR column; the day statements have
    // neither column.
    const TField* kasserer = hoved.FindField(familie == 2 ? "KASSENR" : "KASSERERNR");
    const TField* infostr = hoved.FindField("INFOSTR");
    // Result columns are looked up with FieldByName and used without a test; source columns come
    // from FindField and are tested for null before use.
    TField& rType = resultat.FieldByName("TYPE");
    TField& rZnr = resultat.FieldByName("ZNR");
    TField& rDato = resultat.FieldByName("DATO");
    TField& rKasserer = resultat.FieldByName("KASSERERNR");
    TField& rNavn = resultat.FieldByName("KASSERERNAVN");
    std::vector<TField*> felt;
    // FELT1, FELT2 and onward match the section's columns by position.
    for (size_t i = 1; i <= seksjon.Kolonner.size(); ++i)
        felt.push_back(&resultat.FieldByName("FELT" + std::to_string(i)));

    for (hoved.First(); !hoved.Eof(); hoved.Next()) {
        const auto znr = znrFelt ? LesTall(*znrFelt) : std::nullopt;
        // A main row whose ZNR is missing, NULL, zero or negative yields no result row.
        if (!znr || *znr <= 0) continue;
        resultat.Append();
        rType.SetAsInteger(kode);
        // A value that does not convert leaves its column NULL rather than the row out.
        try {
            // ZNR 4711 is written as 4711, 999999 as 0.
            rZnr.SetAsInteger(*znr == kSumZnr ? 0 : static_cast<int64_t>(*znr));
        } catch (const std::exception&) {
        }
        try {
            if (datoFelt && !datoFelt->IsNull()) rDato.SetAsDateTime(datoFelt->AsDateTime());
        } catch (const std::exception&) {
        }
        // Family 3 covers codes 30, 38 and 39.
        if (familie == 3) {
            rKasserer.SetAsString("Dagsoppgjør");
        } else {
            if (kasserer && !kasserer->IsNull()) rKasserer.SetAsString(kasserer->AsString());
            // Only the cashier statements select INFOSTR, the first and last name joined by a
            // space.
            if (familie == 1 && infostr && !infostr->IsNull())
                rNavn.SetAsString(infostr->AsString());
        }
        for (size_t i = 0; i < felt.size(); ++i) {
            // A column without a formula is 0, as an empty expression evaluates; it is
            // not a faulty formula and not worth a log row on every run.
            const std::string& formel = seksjon.Kolonner[i]->FunkTekst;
            // A formula of only spaces gives 0 without calling the evaluator.
            felt[i]->SetAsFloat(Trim(formel).empty() ? 0
                                                     : beregner_->BeregnFormel(formel, verdier));
        }
        resultat.Post();
    }
}

// The day settlements of fra with the counted figures of the cashier settlements of
// the same day (code 12), which is where the counting is recorded.
void TFasteHentekoder::HentKode38(const TRapportSeksjon& seksjon, TClientDataSet& resultat,
                                  TDateTime fra, TDateTime til) {
    // Cashier sums per day are read for the whole period but the day settlements only for fra, so
    // cashier rows of other days never find a match.
    auto perDag = Aapne(kSqlKode12, Periode(fra, til));
    auto perDagBetMid = Aapne(kSqlKode12BetMid, Periode(fra, til));
    auto dag = Aapne(kSqlKode30, Periode(fra, fra));
    auto dagBetMid = Aapne(kSqlKode30BetMid, Periode(fra, fra));

    // For each target row, finds the first source row whose key fields all read as equal numbers,
    // then overwrites every OPPTALT column both sets have with the source value, a NULL staying
    // NULL.
    auto taOpptalt = [](TClientDataSet& maal, TClientDataSet& kilde,
                        const std::vector<const char*>& noekler) {
        std::vector<int> opptalt;
        // Column positions are collected once, before the row loop.
        for (int i = 0; i < maal.FieldCount(); ++i)
            if (maal.Fields(i).FieldName().find("OPPTALT") != std::string::npos &&
                kilde.FieldIndex(maal.Fields(i).FieldName()) >= 0)
                opptalt.push_back(i);
        for (maal.First(); !maal.Eof(); maal.Next()) {
            bool funnet = false;
            for (kilde.First(); !kilde.Eof() && !funnet; kilde.Next()) {
                funnet = true;
                for (const char* n : noekler)
                    funnet =
                        funnet && LesTall(maal.FieldByName(n)) == LesTall(kilde.FieldByName(n));
                // Leaving before kilde.Next() keeps kilde on the matching row, which the copy
                // below reads.
                if (funnet) break;
            }
            // A day with no matching cashier row keeps its own counted figures.
            if (!funnet) continue;
            maal.Edit();
            for (int i : opptalt) {
                const TField& k = kilde.FieldByName(maal.Fields(i).FieldName());
                if (k.IsNull())
                    maal.Fields(i).SetAsVariant(Variant());
                else
                    maal.Fields(i).SetAsFloat(LesTall(k).value_or(0));
            }
            maal.Post();
        }
    };
    taOpptalt(*dag, *perDag, {"OPPGJOERFORDATO"});
    // Payment-means rows must match on both the date and the payment means number, so each means
    // takes its own counted figures.
    taOpptalt(*dagBetMid, *perDagBetMid, {"OPPGJOERFORDATO", "BETALINGSMIDDELNR"});
    // The day rows, now carrying the cashier counts, are filled like any main set, under code 38.
    FyllRader(38, *dag, seksjon, resultat, dagBetMid.get());
}

void TFasteHentekoder::HentSpesial(int kode, TClientDataSet& resultat, TDateTime fra,
                                   TDateTime til) {
    switch (kode) {
    case 100: {
        // fra == til picks one row per date and rate; a longer period picks one total row per rate
        // under the total date.
        dagMva_.CopyFrom(*Aapne(fra == til ? kSqlDagMvaDag : kSqlDagMvaPeriode, Periode(fra, til)));
        // Column names differ between statement and table: MVABELOP becomes MVABELOEP and UTVERDI
        // becomes BRUTTOOMSETNING.
        KopierRader(dagMva_, resultat, kode,
                    {{"OPPGJOERFORDATO", "DATO"},
                     {"ZNR", "ZNR"},
                     {"MVASATS", "MVASATS"},
                     {"MVABELOP", "MVABELOEP"},
                     {"UTVERDI", "BRUTTOOMSETNING"},
                     {"NETTOOMSETNING", "NETTOOMSETNING"}});
        break;
    }
    case 101: {
        // kSqlPosenr takes four markers because its union repeats the period.
        std::vector<Variant> verdier = Periode(fra, til);
        verdier.insert(verdier.end(), {Variant::FromDateTime(fra), Variant::FromDateTime(til)});
        // Code 101 refills the bag-number table only; resultat gets no rows.
        posenr_.CopyFrom(*Aapne(kSqlPosenr, verdier));
        break;
    }
    case 102:
        bankkort_.CopyFrom(
            *Aapne(fra == til ? kSqlBankkortDag : kSqlBankkortPeriode, Periode(fra, til)));
        KopierRader(bankkort_, resultat, kode,
                    {{"OPPGJOERFORDATO", "DATO"},
                     {"ZNR", "ZNR"},
                     {"NAVN", "NAVN"},
                     {"BELOEP", "BELOEP"},
                     {"ANTALL", "ANTALL"}});
        break;
    // The statement compares with < on tildato, so fra and til of 3 March bind 3 and 4 March and
    // take in every time on 3 March.
    case 103:
        // The line settlements are stamped with their time: the end is the next day.
        khs_.CopyFrom(*Aapne(kSqlKHSData, Periode(fra, til + 1)));
        KopierRader(khs_, resultat, kode, {{"ZNR", "ZNR"}, {"OPPGJOERFORDATO", "DATO"}});
        break;
    // Codes 104-109 land here and append nothing.
    default:
        break;
    }
}

} // namespace sirko
