// Turns pipelines into report content. Amounts are summed as Currency (exact to
// 1/10000) so a total line never shows a binary rounding artefact; a day's loop
// section can hold thousands of rows, so fields are looked up once per section and
// the grouping by day is one pass over the rows.
#include "RapportInnhold.h"

#include "core/ClientDataSet.h"
#include "core/Currency.h"
#include "core/FormatSettings.h"
#include "core/Text.h"
#include "engine/Pipeline.h"

#include <cmath>
#include <map>

namespace sirko {

// Formats with the regional separators in three steps: FormatFloatFixed gives the plain fixed
// text, thousands separators are inserted leftward from the decimal mark, and a minus sign on a
// value that rounds to zero is dropped.
std::string FormaterTall(double verdi, int desimaler, bool gruppert) {
    const TFormatSettings& fs = FormatSettings();
    std::string tekst = FormatFloatFixed(verdi, desimaler, fs);
    size_t start = (!tekst.empty() && tekst[0] == '-') ? 1 : 0;
    // A text with no decimal mark, as with 0 decimals, groups up to its end.
    size_t slutt = tekst.find(fs.DecimalSeparator, start);
    if (slutt == std::string::npos) slutt = tekst.size();
    // Ungrouped output and a regional thousands separator of '\0' both skip grouping.
    const char skille = gruppert ? fs.ThousandSeparator : '\0';
    // Inserting from the right keeps earlier positions valid, and `pos > start` stops a separator
    // from landing before the first digit or after the minus. With ',' and ' ', "-1234567,89" has
    // start 1 and slutt 8, so insertions at 5 and then 2 give "-1 234 567,89".
    if (skille != '\0')
        for (ptrdiff_t pos = static_cast<ptrdiff_t>(slutt) - 3; pos > static_cast<ptrdiff_t>(start);
             pos -= 3)
            tekst.insert(static_cast<size_t>(pos), 1, skille);
    // "-0,00" reads as a fault to an accountant.
    if (start == 1 &&
        tekst.find_first_not_of(std::string("0") + fs.DecimalSeparator + fs.ThousandSeparator, 1) ==
            std::string::npos)
        tekst.erase(0, 1);
    // A negative value that rounds to zero, such as "-0,00", has only zeros and separators after
    // the minus, so the minus was removed above.
    return tekst;
}

namespace {

// Which field types count as numbers. Number cells carry a Tall, align right under Auto and can be
// totalled.
bool ErTallType(TFieldType t) {
    return IsIntegerType(t) || t == TFieldType::ftFloat || t == TFieldType::ftCurrency;
}

// A column bound to its field for one section.
struct TBundetKolonne {
    // The template column this binding was made from. It points into the section passed to
    // BindKolonner, which must outlive the binding.
    const TMalKolonne* Mal = nullptr;
    // -1 when the dataset is inactive or has no such field. The column is then printed empty in
    // every row.
    int FeltIndeks = -1;
    // Stays ftUnknown for an unbound column, so the column is not a number column.
    TFieldType Type = TFieldType::ftUnknown;
    TInnholdKolonne Innhold;
};

// Returns one binding per template column, in template order. Later code indexes cells, bindings
// and sums by that same position.
std::vector<TBundetKolonne> BindKolonner(const TMalSeksjon& seksjon, const TClientDataSet& data) {
    std::vector<TBundetKolonne> kolonner;
    for (const TMalKolonne& k : seksjon.Kolonner) {
        TBundetKolonne b;
        b.Mal = &k;
        b.FeltIndeks = data.Active() ? data.FieldIndex(k.Felt) : -1;
        if (b.FeltIndeks >= 0) b.Type = data.Fields(b.FeltIndeks).DataType();
        b.Innhold.Tittel = k.Tittel;
        // A width below 1 from the template is raised to 1.
        b.Innhold.Bredde = std::max(1, k.Bredde);
        b.Innhold.ErTall = ErTallType(b.Type);
        b.Innhold.Gruppert = !IsIntegerType(b.Type);
        // Negative decimals in the template mean the field type decides: 0 for integer types, 2
        // for everything else.
        if (k.Desimaler >= 0)
            b.Innhold.Desimaler = k.Desimaler;
        else
            b.Innhold.Desimaler = IsIntegerType(b.Type) ? 0 : 2;
        TJustering j = k.Justering;
        // Auto resolves here once: number columns go right and others go left, so devices never
        // see Auto.
        if (j == TJustering::Auto) j = b.Innhold.ErTall ? TJustering::Hoyre : TJustering::Venstre;
        b.Innhold.Justering = j;
        kolonner.push_back(std::move(b));
    }
    return kolonner;
}

// Reads the current record's value for one column. A missing field or a null value gives an empty
// cell with no Tall.
TInnholdCelle LesCelle(const TClientDataSet& data, const TBundetKolonne& k) {
    TInnholdCelle celle;
    if (k.FeltIndeks < 0) return celle;
    const TField& felt = data.Fields(k.FeltIndeks);
    if (felt.IsNull()) return celle;
    switch (k.Type) {
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint: {
        // Currency fields are read as Currency and then turned into a double, so the cell keeps
        // the number and its formatted text together.
        double v = k.Type == TFieldType::ftCurrency ? felt.AsCurrency().ToDouble() : felt.AsFloat();
        celle.Tall = v;
        celle.Tekst = FormaterTall(v, k.Innhold.Desimaler, k.Innhold.Gruppert);
        break;
    }
    case TFieldType::ftBoolean:
        celle.Tekst = felt.AsBoolean() ? "Ja" : "Nei";
        break;
    case TFieldType::ftDate:
        celle.Tekst = DateToStr(felt.AsDateTime());
        break;
    case TFieldType::ftDateTime: {
        TDateTime v = felt.AsDateTime();
        // A date-time with no time part prints as a date alone.
        celle.Tekst = TimeOf(v) == 0 ? DateToStr(v) : DateTimeToStr(v);
        break;
    }
    default:
        // String and other types go through StoreTextToUtf8 before they are put in the report.
        celle.Tekst = StoreTextToUtf8(felt.AsString());
        break;
    }
    return celle;
}

// Keeps running column totals for one group or section. It holds a reference to the binding
// vector, which must outlive it.
class TSummer {
public:
    explicit TSummer(const std::vector<TBundetKolonne>& kolonner)
        : kolonner_(kolonner), sum_(kolonner.size()) {}
    // True when at least one column is marked for summing and is numeric. Callers use it to decide
    // whether a sum row can appear at all.
    bool Aktiv() const {
        for (size_t i = 0; i < kolonner_.size(); ++i)
            if (Summeres(i)) return true;
        return false;
    }
    // Only totalled columns are added up: other number columns (EANs, accounts) can
    // hold values whose sum lies beyond what Currency holds.
    void Legg(const TInnholdRad& rad) {
        for (size_t i = 0; i < sum_.size(); ++i)
            if (Summeres(i) && rad.Celler[i].Tall)
                sum_[i] += Currency::FromDouble(*rad.Celler[i].Tall);
        // Every row is counted, including rows whose summed cells are null. The count decides
        // whether a sum row is worth printing.
        ++antall_;
    }
    int Antall() const { return antall_; }
    // Builds the Sum row: the formatted total under each summed column, with the other cells
    // empty.
    TInnholdRad Rad() const {
        TInnholdRad rad;
        rad.Type = TRadType::Sum;
        rad.Celler.resize(sum_.size());
        for (size_t i = 0; i < sum_.size(); ++i) {
            const auto& k = kolonner_[i];
            if (Summeres(i)) {
                rad.Celler[i].Tall = sum_[i].ToDouble();
                rad.Celler[i].Tekst =
                    FormaterTall(sum_[i].ToDouble(), k.Innhold.Desimaler, k.Innhold.Gruppert);
            }
        }
        // The label goes into the first column that is not summed.
        for (size_t i = 0; i < sum_.size(); ++i)
            if (!Summeres(i)) {
                // With columns [Dato, Beløp], where only Beløp is summed, "Sum" lands under Dato.
                // When every column is summed, the row has no label.
                rad.Celler[i].Tekst = "Sum";
                break;
            }
        return rad;
    }

private:
    bool Summeres(size_t i) const {
        return kolonner_[i].Mal->Summer && kolonner_[i].Innhold.ErTall;
    }

    const std::vector<TBundetKolonne>& kolonner_;
    std::vector<Currency> sum_;
    int antall_ = 0;
};

// Keeps a dataset's cursor where the caller had it.
class TMarkoerVakt {
public:
    // Records RecNo at construction, or 0 for an inactive dataset. The destructor restores it only
    // while the dataset is still active and the record still exists.
    explicit TMarkoerVakt(TClientDataSet& ds) : ds_(ds), recNo_(ds.Active() ? ds.RecNo() : 0) {}
    ~TMarkoerVakt() {
        if (ds_.Active() && recNo_ > 0 && recNo_ <= ds_.RecordCount()) ds_.SetRecNo(recNo_);
    }

private:
    TClientDataSet& ds_;
    int recNo_;
};

// Reads one cell per binding in binding order, so rad.Celler[i] belongs to kolonner[i]. TSummer
// relies on this.
TInnholdRad LesRad(const TClientDataSet& data, const std::vector<TBundetKolonne>& kolonner) {
    TInnholdRad rad;
    rad.Celler.reserve(kolonner.size());
    for (const auto& k : kolonner)
        rad.Celler.push_back(LesCelle(data, k));
    return rad;
}

// Heading for one row of the day list. A null date gives the name alone, and kSumDato gives the
// name or "Sum perioden". Otherwise the name is capitalised and followed by the date, so "mandag"
// becomes "Mandag" plus the date.
std::string DagOverskrift(const TClientDataSet& dager, int datoFelt, int navnFelt) {
    std::string navn =
        navnFelt >= 0 ? Trim(StoreTextToUtf8(dager.Fields(navnFelt).AsString())) : std::string();
    if (datoFelt < 0 || dager.Fields(datoFelt).IsNull()) return navn;
    TDateTime dato = DateOf(dager.Fields(datoFelt).AsDateTime());
    if (dato == kSumDato) return navn.empty() ? "Sum perioden" : navn;
    std::string datoTekst = DateToStr(dato);
    if (navn.empty()) return datoTekst;
    // Weekday names are stored in lower case in the calendar table.
    std::string stor = UpperCase(Utf8Left(navn, 1)) + navn.substr(Utf8Left(navn, 1).size());
    return stor + " " + datoTekst;
}

// Emits, for each day in the day list that has rows, a Gruppe heading, the rows, and a Sum row
// when summing is active and the day has more than one row.
void ByggGruppert(TInnholdSeksjon& ut, TClientDataSet& data, TClientDataSet& dager,
                  const std::vector<TBundetKolonne>& kolonner) {
    TMarkoerVakt dagVakt(dager);
    TMarkoerVakt dataVakt(data);
    const int datoFelt = dager.FieldIndex("DATO");
    const int navnFelt = dager.FieldIndex("UKEDAGNAVN");
    // Detail mode applies when data is linked to the day list as its master. Walking data then
    // gives the rows the dataset shows for the current day.
    const bool erDetalj = data.MasterSource() == &dager;

    // Without a master link the rows are sorted into days in one pass.
    std::map<int64_t, std::vector<TInnholdRad>> radPerDag;
    // Rows are keyed by the whole-day part of DATO, so a time of day does not split a day. Rows
    // with a null DATO are skipped. Without a DATO field no rows are gathered and the section
    // stays empty.
    if (!erDetalj) {
        const int radDato = data.FieldIndex("DATO");
        if (radDato >= 0)
            for (data.First(); !data.Eof(); data.Next()) {
                if (data.Fields(radDato).IsNull()) continue;
                auto dag = static_cast<int64_t>(std::floor(data.Fields(radDato).AsDateTime()));
                radPerDag[dag].push_back(LesRad(data, kolonner));
            }
    }

    // Built only to ask Aktiv once, before the loop.
    TSummer tomSummer(kolonner);
    const bool summer = tomSummer.Aktiv();
    for (dager.First(); !dager.Eof(); dager.Next()) {
        std::vector<TInnholdRad> rader;
        if (erDetalj) {
            for (data.First(); !data.Eof(); data.Next())
                rader.push_back(LesRad(data, kolonner));
        } else if (datoFelt >= 0 && !dager.Fields(datoFelt).IsNull()) {
            auto dag = static_cast<int64_t>(std::floor(dager.Fields(datoFelt).AsDateTime()));
            auto it = radPerDag.find(dag);
            // Rows whose day is absent from the day list are never emitted.
            if (it != radPerDag.end()) rader = std::move(it->second);
        }
        // Days without rows get no heading.
        if (rader.empty()) continue;
        TInnholdRad gruppe;
        gruppe.Type = TRadType::Gruppe;
        gruppe.GruppeTekst = DagOverskrift(dager, datoFelt, navnFelt);
        ut.Rader.push_back(std::move(gruppe));
        TSummer sum(kolonner);
        for (auto& r : rader) {
            sum.Legg(r);
            ut.Rader.push_back(std::move(r));
        }
        // A single row's total would only repeat that row.
        if (summer && sum.Antall() > 1) ut.Rader.push_back(sum.Rad());
    }
}

// Ungrouped section: every row in dataset order, then one Sum row when summing is active and there
// was at least one row.
void ByggFlat(TInnholdSeksjon& ut, TClientDataSet& data,
              const std::vector<TBundetKolonne>& kolonner) {
    TMarkoerVakt vakt(data);
    TSummer sum(kolonner);
    for (data.First(); !data.Eof(); data.Next()) {
        TInnholdRad rad = LesRad(data, kolonner);
        sum.Legg(rad);
        ut.Rader.push_back(std::move(rad));
    }
    if (sum.Aktiv() && sum.Antall() > 0) ut.Rader.push_back(sum.Rad());
}

// Reads the header from the first record of the header dataset. Fields on one line are joined by
// three spaces, each preceded by its label and a space. A field that is missing or blank drops its
// label too, and a line with nothing left is dropped.
std::vector<std::string> ByggHode(const TRapportMal& mal, TClientDataSet* hode,
                                  std::string& periode) {
    std::vector<std::string> linjer;
    if (hode == nullptr || !hode->Active() || hode->IsEmpty()) return linjer;
    TMarkoerVakt vakt(*hode);
    hode->First();
    // The period is set as a side result for the pages that follow; it stays empty when the field
    // is absent.
    if (const TField* p = hode->FindField("PERIODEDATO")) periode = Trim(p->AsString());
    for (const auto& linje : mal.HodeLinjer) {
        std::string tekst;
        for (const auto& f : linje) {
            const TField* felt = hode->FindField(f.Felt);
            std::string verdi =
                felt != nullptr ? Trim(StoreTextToUtf8(felt->AsString())) : std::string();
            if (verdi.empty()) continue;
            if (!tekst.empty()) tekst += "   ";
            if (!f.Ledetekst.empty()) tekst += f.Ledetekst + " ";
            tekst += verdi;
        }
        if (!tekst.empty()) linjer.push_back(std::move(tekst));
    }
    return linjer;
}

// nullptr when there is no owner or the owner holds no pipeline of that name.
TClientDataSet* PipelineData(const TKomponentEier* eier, const std::string& navn) {
    if (eier == nullptr) return nullptr;
    TDataPipeline* p = eier->FinnPipeline(navn);
    return p != nullptr ? p->Data() : nullptr;
}

} // namespace

// Header first, then each section in template order. The column list is copied before the rows are
// built.
TRapportInnhold ByggRapportInnhold(const TRapportMal& mal, const TKomponentEier* eier,
                                   TDateTime utskrevet) {
    TRapportInnhold innhold;
    innhold.Tittel = mal.Tittel;
    innhold.Retning = mal.Retning;
    innhold.Utskrevet = FormatDateTime("dd.mm.yyyy hh:nn", utskrevet);
    innhold.HodeLinjer = ByggHode(mal, PipelineData(eier, mal.HodePipeline), innhold.Periode);
    TClientDataSet* dager = PipelineData(eier, mal.DagPipeline);
    // An inactive day list counts as none, so day-grouped sections fall back to flat rows.
    if (dager != nullptr && !dager->Active()) dager = nullptr;

    for (const TMalSeksjon& s : mal.Seksjoner) {
        TClientDataSet* data = PipelineData(eier, s.Pipeline);
        // Sections whose pipeline is missing or inactive are left out entirely, not emitted empty.
        if (data == nullptr || !data->Active()) continue;
        TInnholdSeksjon ut;
        ut.Tittel = s.Tittel;
        std::vector<TBundetKolonne> kolonner = BindKolonner(s, *data);
        for (const auto& k : kolonner)
            ut.Kolonner.push_back(k.Innhold);
        if (s.GrupperPaaDag && dager != nullptr)
            ByggGruppert(ut, *data, *dager, kolonner);
        else
            ByggFlat(ut, *data, kolonner);
        innhold.Seksjoner.push_back(std::move(ut));
    }
    return innhold;
}

} // namespace sirko
