#include "DazirazuzsOppgjoerJobb.h"

#include "DazirazuzsOppgjoerJobbSQL.h"

#include "core/Exceptions.h"
#include "core/FormatSettings.h"
#include "core/Text.h"
#include "engine/TallAnalyse.h"
#include "services/Loggdm.h"
#include "services/ParameterKatalog.h"
#include "services/ParametereDM.h"
#include "settlement/DataKontroll.h"
#include "settlement/Dazirazuzsoppgjoer.h"

#include <cmath>
#include <set>

namespace sirko {
namespace {

Variant Dato(TDateTime value) {
    return Variant::FromDateTime(value);
}

// Days are kept as whole day numbers.
int Dagnummer(TDateTime dato) {
    return static_cast<int>(std::floor(dato));
}

std::string DatoTekst(TDateTime dato) {
    return FormatDateTime("dd.mm.yyyy", dato);
}

// The window when the sales database cannot say when its first receipt was.
constexpr int kStandardVindu = 45;

// Where the missing-day scan has found every earlier day settled or without receipts,
// so that a night's scan starts there rather than at the store's first receipt: the
// closed days of the store's history are not looked at again every night.
constexpr const char* kKontrollertTil = "DAZIRAZUZKONTROLLERTTIL";
// Days before that mark that are still looked at, for receipts a till sends late.
constexpr int kEtterslep = 7;

} // namespace

TDazirazuzsOppgjoerJobb::TDazirazuzsOppgjoerJobb(const TPosteringsmiljoe& miljoe)
    : TBaseTidsstyrtJobb(miljoe.LagKlasse, miljoe.HovedDatabase, miljoe.SalgsDatabase),
      miljoe_(miljoe) {}

void TDazirazuzsOppgjoerJobb::Info(const std::string& tekst) {
    miljoe_.Logg.LogInfo(kModulKontering, tekst);
}

void TDazirazuzsOppgjoerJobb::UtfoerJobb(const std::string& innstillinger) {
    Info("Zuridirad.exe: UtfoerJobb " + Rapportnavn);
    try {
        HentJobboppsett(innstillinger);
        UtfoerJobbForDato(Oppsett.Dato);
        if (!Oppsett.DatoGitt) {
            if (Oppsett.SjekkIkkeGodkjent) SjekkDazirazuzsOppgjoer();
            if (Oppsett.VisIkkeGodkjent) GenererMeldingOmUsendteOppgjoer();
        }
    } catch (const std::exception& e) {
        miljoe_.Logg.LogError(kModulKontering,
                              std::string("Zuridirad.exe: UtfoerJobb: ") + e.what());
        throw Exception(e.what());
    }
}

void TDazirazuzsOppgjoerJobb::HentJobboppsett(const std::string& innstillinger) {
    Info("Zuridirad.exe: Henter jobboppsett " + innstillinger);
    Oppsett = LesJobboppsett(innstillinger, Now());
}

TDazirazuzsOppgjoerLager& TDazirazuzsOppgjoerJobb::Lager() {
    if (!lager_)
        lager_ = std::make_unique<TDazirazuzsOppgjoerLager>(Hovedlag(), Salgslag(), miljoe_.Logg);
    return *lager_;
}

TDateTime TDazirazuzsOppgjoerJobb::SalgsdoegnetSlutter(TDateTime dato) {
    if (!doegnforskyvning_) doegnforskyvning_ = miljoe_.Parametere.ReadInteger("DOGNFORSKYVNING");
    return DateOf(dato) + 1 + *doegnforskyvning_ / 24.0;
}

int TDazirazuzsOppgjoerJobb::AntallBonger(TDateTime dag) {
    auto antall = Salgslag().OpenQueryParams(jobbsql::kAntallBonger, {{Dato(dag), Dato(dag + 1)}});
    return antall->IsEmpty() ? 0 : static_cast<int>(antall->Fields(0).AsInteger());
}

void TDazirazuzsOppgjoerJobb::UtfoerJobbForDato(TDateTime dato) {
    const TDateTime d = DateOf(dato);
    Info("Zuridirad.exe: UtfoerJobb " + DatoTekst(d));
    if (d == Date()) {
        Info("Zuridirad.exe: Konterer ikke dagens dato " + DatoTekst(d));
        return;
    }
    // A day that has not begun (a clock set wrong, a changed settlement dated ahead)
    // cannot be settled either.
    if (d > Date()) {
        Info("Zuridirad.exe: Konterer ikke fremtidig dato " + DatoTekst(d));
        return;
    }
    // Yesterday before its business day is over would be settled from half its data.
    // Said once per run, however many passes meet the day.
    const TDateTime slutt = SalgsdoegnetSlutter(d);
    if (Now() < slutt) {
        if (ikkeOver_.insert(Dagnummer(d)).second)
            Info("Zuridirad.exe: Konterer ikke " + DatoTekst(d) + " før salgsdøgnet er over " +
                 FormatDateTime("dd.mm.yyyy hh:nn", slutt));
        return;
    }
    if (AntallBonger(d) == 0) {
        Info("Zuridirad.exe: Ingen bonger");
        return;
    }

    std::optional<int> erstatter;
    const auto eksisterende = Lager().LevendeOppgjoer(d);
    if (eksisterende && eksisterende->Godkjent) {
        const int znr = eksisterende->Znr;
        if (!Oppsett.DatoGitt) {
            Info("Zuridirad.exe: Det finnes allerede et godkjent konteringsoppgjør på dato " +
                 DatoTekst(d));
            return;
        }
        // Marked deleted together with the new settlement's writing, so that a failed
        // day keeps the approved one.
        Info("Zuridirad.exe: Slettemerker godkjent konteringsoppgjør znr " + std::to_string(znr) +
             " på dato " + DatoTekst(d));
        erstatter = znr;
    }

    TDazirazuzsOppgjoer oppgjoer(miljoe_, Hovedlag(), Salgslag());
    oppgjoer.VisIkkeGodkjent = Oppsett.VisIkkeGodkjent;
    // Set before generation: the approval inside it must verify as asked.
    oppgjoer.VerifiserTall = Oppsett.VerifiserTall;
    Info("Zuridirad.exe: GenererDazirazuzsoppgjoerData");
    auto data = oppgjoer.GenererDazirazuzsoppgjoerData(Rapportnavn, d);
    Info("Zuridirad.exe: Sjekker data");
    if (!SjekkData(*data, miljoe_.Logg)) {
        miljoe_.Logg.LogWarning(kModulKontering,
                                "Zuridirad.exe: Feil ved sjekk av data for " + DatoTekst(d));
        return;
    }
    Info("Zuridirad.exe: ForetaDazirazuzsoppgjoer");
    oppgjoer.ForetaDazirazuzsoppgjoer(*data, Oppsett.TvingEksport, d, erstatter);
    Info("Zuridirad.exe: GodkjennDazirazuzsoppgjoer");
    GodkjennForDato(oppgjoer, d);
}

void TDazirazuzsOppgjoerJobb::GodkjennForDato(TDazirazuzsOppgjoer& oppgjoer, TDateTime dato) {
    if (oppgjoer.Analyse().BongBetalingsmidler(dato) == Currency()) return;
    for (const int znr : Lager().UgodkjenteForDato(dato)) {
        try {
            oppgjoer.GodkjennDazirazuzsOppgjoer(znr, Oppsett.TvingEksport);
        } catch (const std::exception& e) {
            throw Exception(Format("Klarte ikke å eksportere konteringsoppgjøret for ZNR %d\r\n"
                                   "Feilmelding: %s",
                                   {znr, std::string(e.what())}));
        }
    }
}

void TDazirazuzsOppgjoerJobb::SjekkDazirazuzsOppgjoer() {
    Info("Zuridirad.exe: SjekkDazirazuzsOppgjoer");
    const TDateTime idag = Date();
    int vindu = kStandardVindu;
    bool harBonger = false;
    auto foerste = Salgslag().OpenQuery(jobbsql::kFoersteBong);
    if (!foerste->IsEmpty() && !foerste->Fields(0).IsNull()) {
        vindu = Dagnummer(idag) - Dagnummer(foerste->Fields(0).AsDateTime());
        harBonger = true;
    }
    const TDateTime fra = idag - vindu;
    std::set<int> behandlet;

    // Unfinished settlements: rebuilt in place.
    for (TDateTime d : Lager().UferdigeDager(fra))
        if (behandlet.insert(Dagnummer(d)).second) UtfoerJobbForDato(d);

    // Days whose cashier or day settlements changed since yesterday.
    {
        auto endrede =
            Hovedlag().OpenQueryParams(jobbsql::kEndredeDager, {{Dato(idag - 1), Dato(idag - 1)}});
        std::vector<TDateTime> dager;
        for (endrede->First(); !endrede->Eof(); endrede->Next())
            if (!endrede->Fields(0).IsNull())
                dager.push_back(DateOf(endrede->Fields(0).AsDateTime()));
        for (TDateTime d : dager)
            if (behandlet.insert(Dagnummer(d)).second) UtfoerJobbForDato(d);
    }

    // Days without a settlement. Without any receipt there is nothing to catch up.
    if (harBonger) SettManglendeDager(fra, behandlet);
}

// Goes through the days from the mark (or the window's start) to the last business day
// that is over. A day without receipts is not missing and is passed in silence; a day
// with receipts and no settlement is settled. The mark moves past every day found
// settled or empty, and stops at the first that is not, which the next nights try again.
void TDazirazuzsOppgjoerJobb::SettManglendeDager(TDateTime fra, const std::set<int>& behandlet) {
    int foersteDag = Dagnummer(fra);
    std::optional<int> merke;
    if (miljoe_.Parametere.ParamExists(kKontrollertTil)) {
        const std::string verdi = Trim(miljoe_.Parametere.ReadRawValue(kKontrollertTil));
        if (auto dato = TryStrToDateTime(verdi)) {
            merke = Dagnummer(*dato);
            foersteDag = std::max(foersteDag, *merke - kEtterslep);
        }
    }
    // The last day whose business day is over (day 0 ends as long after its date as
    // every other day does).
    const int sisteDag = Dagnummer(Now() - SalgsdoegnetSlutter(0));

    std::set<int> oppgjort;
    for (TDateTime dag : Lager().OppgjorteDager(foersteDag))
        oppgjort.insert(Dagnummer(dag));
    const auto harOppgjoer = [this](int dag) { return Lager().LevendeOppgjoer(dag).has_value(); };

    int nyttMerke = foersteDag;
    bool ubrutt = true;
    for (int dag = foersteDag; dag <= sisteDag; ++dag) {
        bool ferdig = oppgjort.count(dag) > 0;
        if (!ferdig) {
            if (AntallBonger(dag) == 0) {
                ferdig = true;
            } else {
                if (!behandlet.count(dag)) UtfoerJobbForDato(dag);
                ferdig = harOppgjoer(dag);
            }
        }
        if (ferdig && ubrutt)
            nyttMerke = dag + 1;
        else
            ubrutt = false;
    }
    // Also back: a day of the last week that late receipts left unsettled holds the
    // mark until it is settled.
    if (merke && *merke == nyttMerke) return;
    const std::string tekst = DatoTekst(nyttMerke);
    if (!miljoe_.Parametere.ParamExists(kKontrollertTil))
        miljoe_.Parametere.CreateParam(ptString, kKontrollertTil, tekst,
                                       "Konteringens kontroll av manglende dager er til", 10,
                                       "Kontering kontrollert til");
    else
        miljoe_.Parametere.WriteString(kKontrollertTil, tekst);
}

TDateTime TDazirazuzsOppgjoerJobb::Maksdato() {
    return Date() - miljoe_.Parametere.ReadInteger("DAZIRAZUZBEHANDLINGSTID");
}

void TDazirazuzsOppgjoerJobb::GenererMeldingOmUsendteOppgjoer() {
    Info("Zuridirad.exe: GenererMeldingOmUsendteOppgjoer");
    for (const TUsendtOppgjoer& usendt : Lager().Usendte(Maksdato()))
        Meldinger.push_back(Format(usendt.Godkjent
                                       ? "%s for dato %s er godkjent, men IKKE eksportert"
                                       : "%s for dato %s er IKKE godkjent og IKKE eksportert",
                                   {std::to_string(usendt.Znr), DatoTekst(usendt.Dato)}));
    if (Meldinger.empty() || !Oppsett.VisIkkeGodkjent || !miljoe_.SendMelding) return;
    std::string tekst = "Følgende konteringsoppgjør ZNR er ikke eksportert:\r\n\r\n";
    for (const auto& linje : Meldinger)
        tekst += linje + "\r\n";
    miljoe_.SendMelding(3, "Ikke eksporterte Dazirazuzsoppgjør", tekst, 0, 0);
}

} // namespace sirko
