// Report requests: definition look-up, criteria, the figures run and the output.
#include "RapportKjoerer.h"

#include "core/Filer.h"
#include "core/Text.h"
#include "rendering/QtMiljoe.h"
#include "rendering/Skriver.h"
#include "services/Loggdm.h"
#include "services/ParametereDM.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace sirko {

namespace {

// The posting definitions the nightly job runs: its input, not a report.
constexpr const char* kPosteringsgrunnlag = "Dazirazuzsoppgjoer";

constexpr const char* kTerskelPipeline = "plTerskelMeldinger";
constexpr int kMeldingBredde = 250; // a line names the cashier and every figure crossed

// Store number and external name, for the airport reports.
inline constexpr const char* kSqlSystemoppsett = "select BUTIKKNR, EKSTERNNAVN from systemoppsett";

// The two heading lines as one: "Debet-" "konto" reads "Debetkonto", "Mva" "%" "Mva %".
std::string KolonneTittel(const TFeltDefinisjon& k) {
    std::string tittel = Trim(k.Tittel1);
    const std::string andre = Trim(k.Tittel2);
    if (!andre.empty()) {
        if (!tittel.empty() && tittel.back() == '-')
            tittel.pop_back();
        else if (!tittel.empty())
            tittel += ' ';
        tittel += andre;
    }
    return tittel.empty() ? Trim(k.DefNrTekst) : tittel;
}

// The report object's device settings, put back when a request's output is done,
// whether it succeeded or not.
class TLagredeUtskriftsvalg {
public:
    explicit TLagredeUtskriftsvalg(TRapportKomponent& rapport)
        : rapport_(rapport), enhet_(rapport.DeviceType), utfil_(rapport.OutputFileName),
          dialog_(rapport.ShowPrintDialog), tilFil_(rapport.AllowPrintToFile) {}
    ~TLagredeUtskriftsvalg() {
        rapport_.DeviceType = enhet_;
        rapport_.OutputFileName = utfil_;
        rapport_.ShowPrintDialog = dialog_;
        rapport_.AllowPrintToFile = tilFil_;
    }
    TLagredeUtskriftsvalg(const TLagredeUtskriftsvalg&) = delete;
    TLagredeUtskriftsvalg& operator=(const TLagredeUtskriftsvalg&) = delete;

private:
    TRapportKomponent& rapport_;
    std::string enhet_, utfil_;
    bool dialog_, tilFil_;
};

// Fetch codes 101 (bag numbers) and 103 (line settlements) leave their rows in tables of
// their own rather than in the section's result; a section of one of them shows that
// table. The bag numbers come once per day and once more for the period, so they are
// grouped under the day list.
struct TEgenTabell {
    const char* Pipeline;
    bool PerDag;
};

std::optional<TEgenTabell> EgenTabell(const TRapportSeksjon& s) {
    if (s.ErSQL) return std::nullopt;
    if (VelgProviderType(s) == TProviderType::Pose) return TEgenTabell{"plPosenr", true};
    for (const std::string& e : s.Elementer())
        if (Trim(e) == "103") return TEgenTabell{"plKHSData", false};
    return std::nullopt;
}

ERapportIkkeDefinert IkkeDefinert(const std::string& rapportNavn) {
    return ERapportIkkeDefinert("Rapporten " + rapportNavn +
                                " er ikke definert i databasen. Rapportdefinisjoner må lastes "
                                "inn fra egne .CDS filer.");
}

} // namespace

TRapportBeskrivelse BeskrivRapport(const TRapport& rapport) {
    TRapportBeskrivelse b;
    b.Tittel = rapport.Beskrivelse.empty() ? rapport.Navn : rapport.Beskrivelse;
    for (const auto& s : rapport.Seksjoner) {
        TSeksjonBeskrivelse seksjon;
        seksjon.Pipeline = s->Navn;
        // Section names hold no blanks (they would split the data-fetch text); "_"
        // stands for one.
        seksjon.Tittel = ReplaceAll(s->Navn, "_", " ");
        seksjon.Loekke = s->HarLoekke();
        if (const auto egen = EgenTabell(*s)) {
            seksjon.Pipeline = egen->Pipeline;
            seksjon.Loekke = egen->PerDag;
        }
        for (const auto& k : s->Kolonner) {
            TKolonneBeskrivelse kol;
            kol.FeltNavn = k->FeltNavn;
            kol.Tittel = KolonneTittel(*k);
            // Wide enough for its heading, which is set in bold and would be cut.
            kol.Bredde = std::max(k->AntallTegn > 0 ? k->AntallTegn : 10,
                                  static_cast<int>(Utf8Length(kol.Tittel)) + 1);
            const bool tall =
                k->DataType == TFieldType::ftFloat || k->DataType == TFieldType::ftCurrency;
            kol.Desimaler = tall ? k->AntallDesimaler : -1;
            // Loop sections carry their own period total rows ("Sum perioden").
            kol.Summer = k->DataType == TFieldType::ftCurrency && !seksjon.Loekke;
            seksjon.Kolonner.push_back(std::move(kol));
        }
        b.Seksjoner.push_back(std::move(seksjon));
    }
    return b;
}

std::vector<std::string> RapporterForVinduet(const TRapportListe& rapporter) {
    std::vector<std::string> navn;
    for (int i = 0; i < rapporter.Count(); ++i)
        if (!StartsText(kPosteringsgrunnlag, rapporter.Items(i).Navn))
            navn.push_back(rapporter.Items(i).Navn);
    return navn;
}

TRapportKjoerer::TRapportKjoerer(TMiljoe miljoe) : miljoe_(std::move(miljoe)) {
    definisjoner_ = std::make_unique<TdmFinansRapportDefinisjoner>(
        miljoe_.LagKlasse, miljoe_.ProgramMappe, miljoe_.Logg, miljoe_.Databaser.Hoved);
    definisjoner_->OppdaterLister();
    figurer_ = std::make_unique<TdmFinansoppgjoer>(miljoe_);
    rapport_ = std::make_unique<TRapportKomponent>(&figurer_->Komponenter());
    terskelMeldinger_.AddFieldDef("MELDING", TFieldType::ftString, kMeldingBredde);
    terskelMeldinger_.CreateDataSet();
    plTerskelMeldinger_ = std::make_unique<TDataPipeline>(&figurer_->Komponenter(),
                                                          kTerskelPipeline, &terskelMeldinger_);
}

TRapportKjoerer::~TRapportKjoerer() {
    plTerskelMeldinger_.reset();
    rapport_.reset();
    figurer_.reset();
}

void TRapportKjoerer::TellKjoering(const std::string& rapportNavn, const std::string& prefiks,
                                   bool planlagt) {
    if (!miljoe_.Logg) return;
    const std::string loggNavn = RapportLoggNavn(rapportNavn);
    if (!miljoe_.Parametere) {
        miljoe_.Logg->LogReportCounter("OPPGJOER", planlagt, nullptr);
        return;
    }
    // The counters live in the run's own parameter store; the program-wide one is not
    // set where requests run without the job (finansrapport, the window).
    TZRBParams& p = *miljoe_.Parametere;
    const bool egen = p.ParamExists(prefiks + loggNavn);
    miljoe_.Logg->LogReportCounter(egen ? loggNavn : "OPPGJOER", planlagt, &p);
}

void TRapportKjoerer::KjoerRapport(const std::string& rapportNavn, TPeriodeType periodeType,
                                   TDateTime d1, TDateTime d2, TDateTime gittDato, int zNr) {
    visteTabeller_.clear();
    TRapport* rapport = definisjoner_->FinnRapport(rapportNavn);
    if (!rapport) throw IkkeDefinert(rapportNavn);
    periode_ = BeregnPeriode(periodeType, d1, d2, gittDato, rapport->Periode);

    TDynRapCriteria kriterier;
    kriterier.FraDato = periode_.FraDato;
    kriterier.TilDato = periode_.TilDato;
    kriterier.ZNr = zNr;
    if (rapportNavn.find("Flight") != std::string::npos ||
        rapportNavn.find("Kvanta") != std::string::npos) {
        auto system = miljoe_.LagKlasse("Sirko")->OpenQuery(kSqlSystemoppsett);
        const TField& butikkNr = system->FieldByName("BUTIKKNR");
        if (system->IsEmpty() || butikkNr.IsNull())
            throw Exception("Kunne ikke finne flyplasskode!");
        kriterier.Flyplasskode = butikkNr.AsString().substr(0, 3);
        const TField& eksternNavn = system->FieldByName("EKSTERNNAVN");
        if (eksternNavn.IsNull()) throw Exception("Kunne ikke finne eksternnavn!");
        kriterier.EksternNavn = eksternNavn.AsString();
    }
    TZRBParams* p = miljoe_.Parametere;
    if (p && p->ParamExists("FLGGENERISKDAGSOPPGJOER") &&
        p->ReadBoolean("FLGGENERISKDAGSOPPGJOER")) {
        kriterier.AvdelingsNrPantInn = p->ReadInteger("AVDINNPANT");
        kriterier.AvdelingsNrPantUt = p->ReadInteger("AVDUTPANT");
        kriterier.VaregruppeNrPantInn = p->ReadInteger("VGRINNPANT");
        kriterier.VaregruppeNrPantUt = p->ReadInteger("VGRUTPANT");
    }

    // The header's period text follows the kind run; a given date is one day. The
    // stored kind is put back afterwards, so the next run's default stays the report's.
    const int lagretPeriode = rapport->Periode;
    rapport->Periode = static_cast<int>(periode_.Type == TPeriodeType::GittDato ? TPeriodeType::Dag
                                                                                : periode_.Type);
    try {
        figurer_->SettSQLDefinisjoner(definisjoner_->SQLDefinisjoner());
        figurer_->HentRapportData(kriterier, rapport, true);
    } catch (...) {
        rapport->Periode = lagretPeriode;
        throw;
    }
    rapport->Periode = lagretPeriode;
    TRapportBeskrivelse beskrivelse = BeskrivRapport(*rapport);
    for (const auto& seksjon : beskrivelse.Seksjoner)
        visteTabeller_.push_back(seksjon.Pipeline);
    LeggTilTerskelMeldinger(beskrivelse);
    rapport_->SettBeskrivelse(beskrivelse);
    const std::string* mal = rapport->RapportMal();
    rapport_->LastMal(mal ? *mal : std::string());
}

// The engine marks a row that crosses a threshold only in SQL sections, and the rows of
// fixed fetch codes (the cashier settlements) have no mark; its messages ("Kasserer 7
// Emma Nilsen har overskredet terskel for Kontantdifferanse.") name the cashier and the
// figure, so the report ends with them.
void TRapportKjoerer::LeggTilTerskelMeldinger(TRapportBeskrivelse& beskrivelse) {
    terskelMeldinger_.EmptyDataSet();
    for (const std::string& melding : figurer_->TerskelMeldinger()) {
        terskelMeldinger_.Append();
        terskelMeldinger_.FieldByName("MELDING").SetAsString(melding);
        terskelMeldinger_.Post();
    }
    if (terskelMeldinger_.IsEmpty()) return;
    TSeksjonBeskrivelse seksjon;
    seksjon.Pipeline = kTerskelPipeline;
    seksjon.Tittel = "Overskredne terskler";
    seksjon.Kolonner.push_back({.FeltNavn = "MELDING", .Tittel = "Melding", .Bredde = 90});
    beskrivelse.Seksjoner.push_back(std::move(seksjon));
}

bool TRapportKjoerer::HarData() const {
    return std::any_of(visteTabeller_.begin(), visteTabeller_.end(), [this](const std::string& n) {
        const TDataPipeline* p = figurer_->Komponenter().FinnPipeline(n);
        return p && p->Data() && p->Data()->Active() && p->Data()->RecordCount() > 0;
    });
}

std::string TRapportKjoerer::Utfoer(const TRapportForespoersel& f) {
    SjekkRapportForespoersel(f);
    TellKjoering(f.RapportNavn, "RAPLOGGTID", true);
    if (!definisjoner_->FinnRapport(f.RapportNavn)) throw IkkeDefinert(f.RapportNavn);

    // The folder first: a folder that cannot be made stops the request before it runs.
    std::string mappe;
    if (f.SkrivTilFil()) {
        std::error_code feil;
        fs::create_directories(f.Mappe, feil);
        if (feil || !fs::is_directory(f.Mappe))
            throw Exception("Klarte ikke å opprette mappen " + f.Mappe + ": " +
                            (feil ? feil.message() : std::string("ikke en mappe")));
        mappe = f.Mappe;
        if (mappe.back() != '/') mappe += '/';
    }

    const TDateTime idag = Date();
    KjoerRapport(f.RapportNavn, f.PeriodeType, idag, idag, f.Dato);

    SikreQtApplikasjon();
    if (!f.SkrivTilFil()) {
        const TLagredeUtskriftsvalg lagret(*rapport_);
        rapport_->DeviceType = kEnhetSkriver;
        rapport_->ShowPrintDialog = false;
        VelgSkriverOgSkrivUt(*rapport_, f.RapportNavn);
        return {};
    }
    return SkrivFil(f, mappe);
}

std::string TRapportKjoerer::StandardFilNavn(const TRapportForespoersel& f) const {
    std::string navn = RapportLoggNavn(f.RapportNavn) + " ";
    const double butikkNr = figurer_->ButikkNr();
    if (butikkNr > 0) navn += std::to_string(static_cast<int64_t>(butikkNr)) + " ";
    return navn + FormatDateTime("yyyymmdd", Date()) + "." + LowerCase(f.Format);
}

std::string TRapportKjoerer::SkrivFil(const TRapportForespoersel& f, const std::string& mappe) {
    std::string navn =
        f.FilNavn.empty() ? StandardFilNavn(f) : FilNavnForFormat(f.FilNavn, f.Format);
    if (f.Format == "XLS") navn += "x"; // the Excel device writes .xlsx only
    const std::string endelig = mappe + navn;
    const std::string arbeidsnavn = WorkingNameOf(endelig);

    const TLagredeUtskriftsvalg lagret(*rapport_);
    rapport_->AllowPrintToFile = true;
    rapport_->ShowPrintDialog = false;
    rapport_->DeviceType = f.Format == "PDF"   ? kEnhetPdf
                           : f.Format == "RTF" ? kEnhetRtf
                                               : kEnhetExcel;
    rapport_->OutputFileName = arbeidsnavn;
    try {
        rapport_->Print();
        // The PDF device writes its file synced; the others are synced here.
        if (f.Format != "PDF") SyncFile(arbeidsnavn);
        RenameReplacing(arbeidsnavn, endelig, f.MappeSynk);
    } catch (...) {
        std::error_code ignorert;
        fs::remove(arbeidsnavn, ignorert);
        throw;
    }
    return endelig;
}

} // namespace sirko
