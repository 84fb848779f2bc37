// The run of a report definition: sections, SQL merge, name look-ups, header, day list.
#include "FinansOppgjoerdm.h"

#include "GenFelt.h"

#include "BankKonto.h"
#include "FasteHentekoder.h"
#include "FinansOppgjoerSQL.h"
#include "Terskler.h"

#include "core/Felles.h"
#include "core/FormatSettings.h"
#include "core/Text.h"
#include "services/Loggdm.h"
#include "services/ParametereDM.h"

#include <cmath>
#include <cstring>
#include <set>
#include <unordered_map>

namespace sirko {

namespace {

constexpr int kSalgsstedKode0 = 11; // the location code written for sales point 0
// The sales points every sales point loop runs, whether UTSALGSSTED has them or not.
constexpr int kFoersteUtsalgssted = 0;
constexpr int kSisteUtsalgssted = 100;

// Rows of a result by link value. A value is keyed as it reads in the type of the
// result's link column, so a text "5" from one statement finds the integer 5 another
// one (or the same one, on an earlier row) stored there. Numbers are keyed by value (an
// integer link matches a float one of the same value) without building text; other
// values by their text.
class TLinkIndeks {
public:
    explicit TLinkIndeks(TFieldType linkType) : linkType_(linkType) {}
    void Reserver(size_t n) { tall_.reserve(n); }
    // The row holding the source field's value, or 0.
    int Finn(const TField& kilde) const {
        int64_t heltall = 0;
        std::string tekst;
        switch (Noekkel(kilde, heltall, tekst)) {
        case TType::Null:
            return nullRad_;
        case TType::Heltall: {
            const auto it = tall_.find(heltall);
            return it == tall_.end() ? 0 : it->second;
        }
        case TType::Tekst: {
            const auto it = tekst_.find(tekst);
            return it == tekst_.end() ? 0 : it->second;
        }
        }
        return 0;
    }
    // Keeps the first row of each value, as a search from the first row would find.
    void Legg(const TField& felt, int rad) {
        int64_t heltall = 0;
        std::string tekst;
        switch (Noekkel(felt, heltall, tekst)) {
        case TType::Null:
            if (!nullRad_) nullRad_ = rad;
            break;
        case TType::Heltall:
            tall_.emplace(heltall, rad);
            break;
        case TType::Tekst:
            tekst_.emplace(std::move(tekst), rad);
            break;
        }
    }

private:
    enum class TType { Null, Heltall, Tekst };
    // Converts as KopierVerdi does, so a value is found under the key it is stored by;
    // a value the link column cannot hold raises the conversion error.
    TType Noekkel(const TField& felt, int64_t& heltall, std::string& tekst) const {
        if (felt.IsNull()) return TType::Null;
        if (IsTextType(linkType_)) {
            tekst = "T" + felt.AsString();
            return TType::Tekst;
        }
        const Variant v = felt.AsVariant();
        if (IsIntegerType(linkType_)) {
            heltall = v.AsInteger();
            return TType::Heltall;
        }
        if (linkType_ == TFieldType::ftBoolean) {
            heltall = v.AsBoolean() ? 1 : 0;
            return TType::Heltall;
        }
        const bool dato = linkType_ == TFieldType::ftDateTime || linkType_ == TFieldType::ftDate ||
                          linkType_ == TFieldType::ftTime;
        const double d = linkType_ == TFieldType::ftCurrency ? v.AsCurrency().ToDouble()
                         : dato                              ? v.AsDateTime()
                                                             : v.AsFloat();
        if (d == std::floor(d) && std::fabs(d) < 9e15) {
            heltall = static_cast<int64_t>(d);
            return TType::Heltall;
        }
        char buf[40];
        std::snprintf(buf, sizeof buf, "F%.17g", d);
        tekst = buf;
        return TType::Tekst;
    }

    TFieldType linkType_;
    std::unordered_map<int64_t, int> tall_;
    std::unordered_map<std::string, int> tekst_;
    int nullRad_ = 0;
};

// Copies a source value into a result field of the column's type.
void KopierVerdi(const TField& kilde, TField& maal) {
    switch (maal.DataType()) {
    case TFieldType::ftString:
    case TFieldType::ftMemo:
        maal.SetAsString(kilde.AsString());
        break;
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
        maal.SetAsInteger(kilde.AsVariant().AsInteger());
        break;
    case TFieldType::ftBoolean:
        maal.SetAsBoolean(kilde.AsVariant().AsBoolean());
        break;
    case TFieldType::ftCurrency:
        // Money is rounded to four decimals once, here, and stays exact afterwards.
        maal.SetAsCurrency(kilde.AsVariant().AsCurrency());
        break;
    case TFieldType::ftDateTime:
    case TFieldType::ftDate:
    case TFieldType::ftTime:
        maal.SetAsDateTime(kilde.AsVariant().AsDateTime());
        break;
    case TFieldType::ftFloat:
        maal.SetAsFloat(kilde.AsVariant().AsFloat());
        break;
    default:
        maal.SetAsVariant(kilde.AsVariant());
        break;
    }
}

// Whether a result value stands against a later statement's NULL: a non-empty text, a
// non-zero number, a date after day 0 or any boolean does; an empty value (0, "", day
// 0) gives way, so a NULL there tells that the later statement has no figure.
bool HarVerdi(const TField& f) {
    const TFieldType t = f.DataType();
    if (IsTextType(t)) return !f.AsString().empty();
    if (IsIntegerType(t)) return f.AsLargeInt() != 0;
    switch (t) {
    case TFieldType::ftFloat:
        return f.AsFloat() != 0;
    case TFieldType::ftCurrency:
        return f.AsCurrency().Raw() != 0;
    case TFieldType::ftDateTime:
    case TFieldType::ftDate:
    case TFieldType::ftTime:
        return f.AsDateTime() > 0;
    case TFieldType::ftBoolean:
        return true;
    default:
        return false;
    }
}

std::string ForsteStor(std::string tekst) {
    if (tekst.empty()) return tekst;
    // the month names (januar ... desember) begin with an ASCII letter
    tekst[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(tekst[0])));
    return tekst;
}

} // namespace

// Look-up tables, read once per run and step, so a section of many elements does not
// query the same master data again and again.
struct TdmFinansoppgjoer::TNavneOppslag {
    std::optional<TNavnetabell> Utsalgssteder, Kontoer, Avdelinger, Vareegenskaper, Varegrupper,
        Underavdelinger;
    std::optional<int64_t> BankKonto;
    std::unordered_map<std::string, std::optional<std::string>> Kasserere;
    std::unordered_map<int64_t, std::string> KasseNrLister;
};

TdmFinansoppgjoer::TdmFinansoppgjoer(TMiljoe miljoe)
    : miljoe_(std::move(miljoe)), sqlDefinisjoner_(std::make_shared<TSQLDefinisjonListe>()) {
    lag_ = miljoe_.LagKlasse(miljoe_.Databaser.Hoved);
    system_ = lag_->OpenQuery(kSqlSystem);
    plRapportHeader_ = std::make_unique<TDataPipeline>(&eier_, "plRapportHeader", &header_);
    plDato_ = std::make_unique<TDataPipeline>(&eier_, "plDato");
    plData_ = std::make_unique<TDataPipeline>(&eier_, "plData");
    hentekoder_ = std::make_unique<TFasteHentekoder>(miljoe_.LagKlasse, &eier_, miljoe_.Databaser);
}

TdmFinansoppgjoer::~TdmFinansoppgjoer() {
    FjernProvidere();
}

void TdmFinansoppgjoer::SettSQLDefinisjoner(std::shared_ptr<TSQLDefinisjonListe> liste) {
    sqlDefinisjoner_ = liste ? std::move(liste) : std::make_shared<TSQLDefinisjonListe>();
}

void TdmFinansoppgjoer::FjernProvidere() {
    plData_->SettData(nullptr);
    cdsData_ = nullptr;
    for (auto& p : providere_)
        p->Data().SetMasterSource(nullptr, "");
    providere_.clear();
}

bool TdmFinansoppgjoer::LesFlagg(const char* navn) const {
    if (!miljoe_.Parametere || !miljoe_.Parametere->ParamExists(navn)) return false;
    return miljoe_.Parametere->ReadBoolean(navn);
}

void TdmFinansoppgjoer::LogFeil(const std::string& tekst) const {
    if (miljoe_.Logg) miljoe_.Logg->LogError(kModulRapport, tekst);
}

void TdmFinansoppgjoer::HentRapportData(TDynRapCriteria& kriterier, const TRapport* rapport,
                                        bool /*ikkeVis*/) {
    harData_ = false;
    rapport_ = rapport;
    terskelMeldinger_.clear();
    FjernProvidere();
    if (!rapport) throw Exception("Rapportdefinisjonen finnes ikke");
    oppslag_ = std::make_unique<TNavneOppslag>();
    visNullSom0_ = LesFlagg("FLGVISNULLSOM0IDYNRAP");
    hentekoder_->NyKjoering([this](const std::string& t) { LogFeil(t); });
    FyllRapportHode(kriterier, *rapport);

    for (const auto& seksjon : rapport->Seksjoner) {
        seksjon->KoblSQLDefinisjoner(*sqlDefinisjoner_);
        providere_.push_back(TRapportDataProvider::Lag(*seksjon, &eier_));
    }
    for (int i = 0; i < AntallSeksjoner(); ++i)
        HentSeksjon(i, kriterier);

    if (!providere_.empty()) {
        cdsData_ = &providere_[0]->Data();
        plData_->SettData(cdsData_);
    }

    const std::vector<Variant> periode{Variant::FromDateTime(kriterier.FraDato),
                                       Variant::FromDateTime(kriterier.TilDato)};
    dager_ = lag_->OpenQueryParams(miljoe_.ErMSSQL() ? kSqlDagListeMSSQL : kSqlDagListe, periode);
    plDato_->SettData(dager_.get());

    const bool brukTerskler = LesFlagg("FLGBRUKTERSKELVERDIER");
    for (auto& p : providere_) {
        TClientDataSet& data = p->Data();
        data.First();
        harData_ = harData_ || data.RecordCount() > 0;
        // Thresholds before the link to the day list, so every day's rows are checked.
        if (brukTerskler) {
            const auto terskler = LesTerskler(*lag_, p->Seksjon().OppsettNr);
            for (auto& linje :
                 SjekkTerskler(terskler, data, [this](const std::string& t) { LogFeil(t); }))
                terskelMeldinger_.push_back(std::move(linje));
        }
        if (p->Seksjon().HarLoekke()) {
            data.SetIndexFieldNames(p->Seksjon().ErSQL ? "DATO" : "DATO;TYPE");
            data.SetMasterSource(dager_.get(), "DATO");
        }
    }
}

void TdmFinansoppgjoer::HentSeksjon(int indeks, TDynRapCriteria& kriterier) {
    TRapportSeksjon& seksjon = providere_[static_cast<size_t>(indeks)]->Seksjon();
    TClientDataSet& resultat = providere_[static_cast<size_t>(indeks)]->Data();
    const std::vector<std::string> elementer = SplitString(seksjon.DataFetch, ',');
    TDateTime dag = kriterier.FraDato; // the day counter starts again in every loop

    for (size_t i = 0; i < elementer.size(); ++i) {
        const std::string& element = elementer[i];
        if (element.empty()) break;
        if (element[0] != '<') {
            if (seksjon.ErSQL)
                HentSQLData(element, kriterier, seksjon, resultat);
            else
                HentKodeData(element, seksjon, resultat, kriterier.FraDato, kriterier.TilDato);
            continue;
        }
        size_t slutt = i + 1;
        while (slutt < elementer.size() && Trim(elementer[slutt]) != ">")
            ++slutt;
        if (slutt == elementer.size())
            throw Exception("Løkken '" + element + "' i seksjon " + seksjon.Navn +
                            " mangler avsluttende '>'");
        const std::vector<std::string> indre(elementer.begin() + static_cast<long>(i) + 1,
                                             elementer.begin() + static_cast<long>(slutt));
        if (element.find("UTSALGSSTEDNR") != std::string::npos) {
            // The statements after the loop see the sales point the run was given.
            const int lagret = kriterier.UtsalgsstedNr;
            try {
                for (int nr : Utsalgssteder(kriterier)) {
                    kriterier.UtsalgsstedNr = nr;
                    for (const auto& e : indre)
                        HentSQLData(e, kriterier, seksjon, resultat);
                }
            } catch (...) {
                kriterier.UtsalgsstedNr = lagret;
                throw;
            }
            kriterier.UtsalgsstedNr = lagret;
        } else {
            for (dag = kriterier.FraDato; dag <= kriterier.TilDato; dag += 1)
                for (const auto& e : indre)
                    HentKodeData(e, seksjon, resultat, dag, dag);
        }
        i = slutt;
    }
}

// The sales points a loop runs, ascending: 0 (the store itself) to 100, and any other
// sales point the period's receipts carry, so no receipt is left out because its sales
// point is missing in UTSALGSSTED or lies above 100. Every pass runs: a stored statement
// may give rows for a sales point without receipts (a total of NULL, the number itself).
std::vector<int> TdmFinansoppgjoer::Utsalgssteder(const TDynRapCriteria& kriterier) {
    std::set<int> nr;
    for (int n = kFoersteUtsalgssted; n <= kSisteUtsalgssted; ++n)
        nr.insert(n);
    TSQLDefinisjon medBonger;
    medBonger.SqlTekst = kSqlUtsalgsstederMedBonger;
    auto lag = miljoe_.LagKlasse(miljoe_.Databaser.Salg);
    auto ds = lag->OpenQueryParams(medBonger.SqlTekst, medBonger.LagParameterVerdier(kriterier));
    for (ds->First(); !ds->Eof(); ds->Next())
        nr.insert(ds->Fields(0).AsInteger());
    return {nr.begin(), nr.end()};
}

void TdmFinansoppgjoer::HentKodeData(const std::string& element, TRapportSeksjon& seksjon,
                                     TClientDataSet& resultat, TDateTime fra, TDateTime til) {
    hentekoder_->HentKodeData(element, seksjon, resultat, fra, til);
}

void TdmFinansoppgjoer::HentSQLData(const std::string& element, TDynRapCriteria& kriterier,
                                    TRapportSeksjon& seksjon, TClientDataSet& resultat) {
    const int nr = TRapportSeksjon::SQLNrFraElement(element);
    const auto d = sqlDefinisjoner_->FinnSqlNr(nr);
    if (!d) throw Exception(Format("SQL nr %d ble ikke funnet i definisjonslisten", {nr}));
    if (seksjon.ErSQL) HentDataFraSQL(*d, resultat, seksjon, kriterier);
    SlaaOppNavn(resultat);
    if (visNullSom0_) VisTommeSomNull(seksjon.Kolonner, resultat);
}

void TdmFinansoppgjoer::HentDataFraSQL(const TSQLDefinisjon& d, TClientDataSet& r,
                                       const TRapportSeksjon& seksjon,
                                       const TDynRapCriteria& kriterier) {
    try {
        const auto verdier = d.LagParameterVerdier(kriterier);
        std::unique_ptr<TClientDataSet> s;
        {
            auto lag = miljoe_.LagKlasse(d.DatabaseNavn);
            s = lag->OpenQueryParams(d.SqlTekst, verdier);
        }
        const bool enDag = kriterier.FraDato == kriterier.TilDato;

        // Field positions once per statement, not per row.
        const int sLink = d.LinkFelt.empty() ? -1 : s->FieldIndex(d.LinkFelt);
        const int rLink = d.LinkFelt.empty() ? -1 : r.FieldIndex(d.LinkFelt);
        const bool flett = sLink >= 0 && rLink >= 0;
        const int sDato = s->FieldIndex("DATO");
        const int rDato = r.FieldIndex("DATO");
        struct TKolonnePlass {
            const TFeltDefinisjon* Kolonne;
            int R, S;
        };
        std::vector<TKolonnePlass> plasser;
        for (const auto& k : seksjon.Kolonner) {
            const int ri = r.FieldIndex(k->FeltNavn);
            if (ri < 0) continue;
            plasser.push_back(
                {k.get(), ri, k->FunkTekst.empty() ? s->FieldIndex(k->FeltNavn) : -1});
        }

        // Rows of R by link value; R has no order, filter or master while it is filled,
        // so a row's RecNo stays its place.
        TLinkIndeks radAvLink(flett ? r.Fields(rLink).DataType() : TFieldType::ftUnknown);
        if (flett) {
            radAvLink.Reserver(static_cast<size_t>(r.RecordCount() + s->RecordCount()));
            for (r.First(); !r.Eof(); r.Next())
                radAvLink.Legg(r.Fields(rLink), r.RecNo());
        }

        for (s->First(); !s->Eof(); s->Next()) {
            bool ny = true;
            if (flett) {
                if (const int rad = radAvLink.Finn(s->Fields(sLink))) {
                    r.SetRecNo(rad);
                    r.Edit();
                    ny = false;
                }
            }
            if (ny) r.Append();

            if (rDato >= 0) {
                if (sDato >= 0) {
                    const TField& kildeDato = s->Fields(sDato);
                    if (!kildeDato.IsNull())
                        r.Fields(rDato).SetAsDateTime(kildeDato.AsVariant().AsDateTime());
                    else if (enDag)
                        r.Fields(rDato).SetAsDateTime(kriterier.FraDato);
                    // a NULL date of a period run stays as it is (NULL on a new row)
                } else if (enDag) {
                    r.Fields(rDato).SetAsDateTime(kriterier.FraDato);
                }
            }

            for (const auto& p : plasser) {
                if (!p.Kolonne->FunkTekst.empty()) {
                    const double v = BeregnKolonneFormel(*p.Kolonne, s.get(), r);
                    TField& f = r.Fields(p.R);
                    if (f.DataType() == TFieldType::ftCurrency)
                        f.SetAsCurrency(Currency::FromDouble(v));
                    else
                        f.SetAsFloat(v);
                } else if (p.S >= 0) {
                    const TField& kilde = s->Fields(p.S);
                    TField& maal = r.Fields(p.R);
                    if (!kilde.IsNull())
                        KopierVerdi(kilde, maal);
                    else if (!maal.IsNull() && !HarVerdi(maal))
                        maal.Clear();
                }
            }
            r.Post();
            if (flett && ny) radAvLink.Legg(r.Fields(rLink), r.RecNo());
        }
    } catch (const std::exception& e) {
        if (r.State() != TDataSetState::dsBrowse) r.Cancel();
        const std::string tekst = "SQL nr " + std::to_string(d.SqlNr) + " feilet: " + e.what();
        LogFeil(tekst);
        throw Exception(tekst);
    }
}

namespace {

// A number read from a column as the look-up key.
int64_t Noekkel(const TField& f) {
    return f.AsVariant().AsInteger();
}

} // namespace

// A master table of number and name, read on first use in a run.
const TdmFinansoppgjoer::TNavnetabell&
TdmFinansoppgjoer::Navnetabell(std::optional<TNavnetabell>& kart, const char* sql) {
    if (!kart) {
        kart.emplace();
        auto ds = lag_->OpenQuery(sql);
        for (ds->First(); !ds->Eof(); ds->Next())
            if (!ds->Fields(0).IsNull())
                kart->emplace(Noekkel(ds->Fields(0)), ds->Fields(1).AsString());
    }
    return *kart;
}

std::optional<std::string> TdmFinansoppgjoer::Kasserernavn(const TField& nr) {
    const std::string noekkel = Trim(nr.AsString());
    auto it = oppslag_->Kasserere.find(noekkel);
    if (it == oppslag_->Kasserere.end()) {
        std::optional<std::string> funnet;
        const std::vector<Variant> p{nr.AsVariant()};
        // By cashier number, or else by a historical one.
        for (const char* sql : {kSqlAnsattKasserer, kSqlAnsattHistoriskKasserer}) {
            auto ds = lag_->OpenQueryParams(sql, p);
            if (ds->IsEmpty()) continue;
            funnet = ds->FieldByName("FORNAVN").AsString() + " " +
                     ds->FieldByName("ETTERNAVN").AsString();
            break;
        }
        it = oppslag_->Kasserere.emplace(noekkel, funnet).first;
    }
    return it->second;
}

const std::string& TdmFinansoppgjoer::KasseNrListe(int64_t znr) {
    auto it = oppslag_->KasseNrLister.find(znr);
    if (it == oppslag_->KasseNrLister.end()) {
        std::string tekst;
        auto ds = lag_->OpenQueryParams(kSqlKasseNrListe,
                                        std::vector<Variant>{Variant(znr), kGenFeltKasse});
        for (ds->First(); !ds->Eof(); ds->Next())
            tekst += (tekst.empty() ? "" : ",") + std::to_string(Noekkel(ds->Fields(0)));
        it = oppslag_->KasseNrLister.emplace(znr, tekst).first;
    }
    return it->second;
}

// The naming steps that apply to the result's columns, in their order; each changes
// the current row. Accounts are named before 1910 becomes the bank account, so the
// names stay those of 1910.
std::vector<std::function<void()>> TdmFinansoppgjoer::Navnesteg(TClientDataSet& r) {
    TNavneOppslag& o = *oppslag_;
    std::vector<std::function<void()>> steg;
    // Sets the name column from the number column through the table.
    auto fraTabell = [&](const char* nrFelt, const char* navnFelt,
                         std::optional<TNavnetabell>& kart, const char* sql) {
        TField* nr = r.FindField(nrFelt);
        TField* navn = r.FindField(navnFelt);
        if (!nr || !navn) return;
        steg.push_back([this, nr, navn, &kart, sql] {
            if (nr->IsNull()) return;
            const TNavnetabell& t = Navnetabell(kart, sql);
            if (const auto it = t.find(Noekkel(*nr)); it != t.end()) navn->SetAsString(it->second);
        });
    };

    if (TField* nr = r.FindField("KASSERERNR"), *navn = r.FindField("KASSERERNAVN"); nr && navn) {
        steg.push_back([this, nr, navn] {
            if (nr->IsNull()) return;
            if (const auto funnet = Kasserernavn(*nr)) navn->SetAsString(*funnet);
        });
    }
    // Sales point 11 falls back on the name of 0, and UTSALGSSTEDNR2 carries the
    // location code (11 for sales point 0).
    if (TField* nr = r.FindField("UTSALGSSTEDNR"), *navn = r.FindField("UTSALGSSTEDNAVN");
        nr && navn) {
        TField* nr2 = r.FindField("UTSALGSSTEDNR2");
        steg.push_back([this, nr, navn, nr2, &o] {
            if (nr->IsNull()) return;
            const TNavnetabell& t = Navnetabell(o.Utsalgssteder, kSqlUtsalgssteder);
            const int64_t n = Noekkel(*nr);
            auto it = t.find(n);
            if (it == t.end() && n == kSalgsstedKode0) it = t.find(0);
            if (it != t.end()) navn->SetAsString(it->second);
            if (nr2) nr2->SetAsInteger(n == 0 ? kSalgsstedKode0 : n);
        });
    }
    fraTabell("KREDITKONTONR", "KREDITKONTONAVN", o.Kontoer, kSqlKontoer);
    fraTabell("DEBETKONTONR", "DEBETKONTONAVN", o.Kontoer, kSqlKontoer);
    fraTabell("AVDELINGSNR", "AVDELINGSNAVN", o.Avdelinger, kSqlAvdelinger);
    // Account 1910 becomes the store's bank account, when one is set.
    if (TField* kredit = r.FindField("KREDITKONTONR"), *debet = r.FindField("DEBETKONTONR");
        kredit && debet) {
        if (!o.BankKonto) {
            auto ds = lag_->OpenQuery(kSqlBankKonto);
            o.BankKonto = ds->IsEmpty() || ds->Fields(0).IsNull() ? 0 : Noekkel(ds->Fields(0));
        }
        if (const int64_t bank = *o.BankKonto; bank != 0) {
            steg.push_back([kredit, debet, bank] {
                for (TField* f : {kredit, debet})
                    if (!f->IsNull() && Noekkel(*f) == kBankKontoTilBytte)
                        f->SetAsInteger(MedButikkensBankkonto(Noekkel(*f), bank));
            });
        }
    }
    fraTabell("VAREEGENSKAPNR", "VAREEGENSKAPNAVN", o.Vareegenskaper, kSqlVareegenskaper);
    // The tills of a posting settlement, from its generic field 3101.
    if (TField* liste = r.FindField("KASSENRLISTE"), *znr = r.FindField("ZNR"); liste && znr) {
        steg.push_back([this, liste, znr] {
            liste->SetAsString(KasseNrListe(znr->IsNull() ? 0 : Noekkel(*znr)));
        });
    }
    fraTabell("VAREGRUPPENR", "VAREGRUPPENAVN", o.Varegrupper, kSqlVaregrupper);
    fraTabell("UNDERAVDELINGSNR", "UNDERAVDELINGSNAVN", o.Underavdelinger, kSqlUnderavdelinger);
    return steg;
}

// Names the result's numbers in one walk over its rows.
void TdmFinansoppgjoer::SlaaOppNavn(TClientDataSet& r) {
    const auto steg = Navnesteg(r);
    if (steg.empty()) return;
    for (r.First(); !r.Eof(); r.Next()) {
        r.Edit();
        for (const auto& s : steg)
            s();
        r.Post();
    }
    r.First();
}

std::string TdmFinansoppgjoer::JuridiskNavn() const {
    return system_ && !system_->IsEmpty() ? system_->FieldByName("JURIDISKNAVN").AsString() : "";
}
std::string TdmFinansoppgjoer::ButikkNavn() const {
    return system_ && !system_->IsEmpty() ? system_->FieldByName("BUTIKKNAVN").AsString() : "";
}
std::string TdmFinansoppgjoer::ForetaksNr() const {
    return system_ && !system_->IsEmpty() ? system_->FieldByName("FORETAKSNR").AsString() : "";
}
double TdmFinansoppgjoer::ButikkNr() const {
    return system_ && !system_->IsEmpty() ? system_->FieldByName("BUTIKKNR").AsFloat() : -1;
}
int TdmFinansoppgjoer::EgenId() const {
    if (!system_ || system_->IsEmpty()) return 0;
    const TField& f = system_->FieldByName("EGENID");
    return f.IsNull() ? 0 : f.AsInteger();
}
int64_t TdmFinansoppgjoer::EanLokasjonsNr() const {
    if (!system_ || system_->IsEmpty()) return 0;
    const TField& f = system_->FieldByName("EANLOKASJONSNR");
    return f.IsNull() ? 0 : f.AsVariant().AsInteger();
}

void TdmFinansoppgjoer::FyllRapportHode(const TDynRapCriteria& kriterier, const TRapport& rapport) {
    if (!header_.Active()) {
        header_.AddFieldDef("JURIDISKNAVN", TFieldType::ftString, 50);
        header_.AddFieldDef("PERIODEDATO", TFieldType::ftString, 50);
        header_.AddFieldDef("PERIODENAVN", TFieldType::ftString, 50);
        header_.AddFieldDef("BUTIKKNR", TFieldType::ftFloat);
        header_.AddFieldDef("EANLOKASJONSNUMMER", TFieldType::ftLargeint);
        header_.AddFieldDef("PERIODETILDATO", TFieldType::ftString, 50);
        header_.AddFieldDef("VIRKSOMHETSID", TFieldType::ftInteger);
        header_.AddFieldDef("BUTIKKNAVN", TFieldType::ftString, 50);
        header_.AddFieldDef("FORETAKSNR", TFieldType::ftString, 50);
        header_.CreateDataSet();
    }
    header_.EmptyDataSet();
    header_.Append();
    header_.FieldByName("JURIDISKNAVN").SetAsString(JuridiskNavn());
    header_.FieldByName("BUTIKKNAVN").SetAsString(ButikkNavn());
    header_.FieldByName("BUTIKKNR").SetAsFloat(ButikkNr());
    header_.FieldByName("FORETAKSNR").SetAsString(ForetaksNr());
    header_.FieldByName("VIRKSOMHETSID").SetAsInteger(EgenId());
    header_.FieldByName("EANLOKASJONSNUMMER").SetAsInteger(EanLokasjonsNr());
    header_.FieldByName("PERIODETILDATO").SetAsString(DateToStr(kriterier.TilDato));
    const TDateTime fra = kriterier.FraDato;
    TField& periode = header_.FieldByName("PERIODEDATO");
    switch (rapport.Periode) {
    case 1:
    case -1:
        periode.SetAsString(DateToStr(fra));
        break;
    case 2:
    case -2:
        periode.SetAsString("Uke " + std::to_string(WeekNumber(fra)) + " " +
                            std::to_string(YearOf(fra)));
        break;
    case 3:
    case -3:
        periode.SetAsString(ForsteStor(MonthNameOf(fra)) + " " + std::to_string(YearOf(fra)));
        break;
    case 4:
        periode.SetAsString(DateToStr(fra) + " - " + DateToStr(kriterier.TilDato));
        break;
    default:
        break;
    }
    header_.Post();
}

} // namespace sirko
