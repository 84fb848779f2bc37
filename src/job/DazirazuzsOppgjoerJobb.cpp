#include "DazirazuzsOppgjoerJobb.h"

#include "DazirazuzsOppgjoerJobbSQL.h"
#include "Nattplan.h"

#include "core/Exceptions.h"
#include "core/FormatSettings.h"
#include "core/Text.h"
#include "engine/GenFelt.h"
#include "engine/TallAnalyse.h"
#include "services/Loggdm.h"
#include "services/ParameterKatalog.h"
#include "services/ParametereDM.h"
#include "settlement/DataKontroll.h"
#include "settlement/Dazirazuzsoppgjoer.h"

#include <cmath>
#include <iostream>
#include <set>

namespace sirko {

std::string DatoTekst(TDateTime dato) {
    return FormatDateTime("dd.mm.yyyy", dato);
}

std::string Tidspunkt(TDateTime tid) {
    return FormatDateTime("dd.mm.yyyy hh:nn", tid);
}

namespace {

Variant Dato(TDateTime value) {
    return Variant::FromDateTime(value);
}

// Days are kept as whole day numbers.
int Dagnummer(TDateTime dato) {
    return static_cast<int>(std::floor(dato));
}

// The window when the sales database cannot say when its first receipt was.
constexpr int kStandardVindu = 45;

// The receipt (BONGID) up to which the missing-day scan has found the day of every
// receipt settled, so that a night's scan reads only the receipts that came in since:
// the store's history is not looked at again every night, and a receipt a till sends
// late, however old its day, comes after the mark and is seen.
constexpr const char* kKontrollertTil = "DAZIRAZUZKONTROLLERTBONG";
// The receipts after the mark are read this many BONGIDs at a time, so that a first
// night on a store with a long history holds one page in memory, not the history.
constexpr int64_t kBongside = 20000;

// The staff message about an approved day whose sources changed afterwards.
std::string EndretDagMelding(TDateTime dag, int znr, const TEndringEtterGodkjenning& endring) {
    const Currency foer = endring.Foer;
    const Currency naa = endring.Naa;
    const TDateTime endret = endring.Endret;
    std::string tekst = "Kasserer- eller dagsoppgjør for dato " + DatoTekst(dag) +
                        " er endret etter at konteringsoppgjør ZNR " + std::to_string(znr) +
                        " ble godkjent" +
                        (endret > 0 ? " (sist endret " + Tidspunkt(endret) + ")" : "") +
                        ".\r\n\r\nKassereroppgjørenes betalingsmidler: " + Beloep(foer) +
                        " da oppgjøret ble kontert, " + Beloep(naa) + " nå (endring " +
                        Beloep(naa - foer) + ").\r\n";
    Currency differanse;
    for (const TKassetallendring& e : endring.Endringer) {
        tekst += "Betalingsmiddel " + std::to_string(e.Betalingsmiddel) + ": forventet " +
                 Beloep(e.Foer.Forventet) + " -> " + Beloep(e.Naa.Forventet) + ", talt " +
                 Beloep(e.Foer.Talt) + " -> " + Beloep(e.Naa.Talt) + ", differanse " +
                 Beloep(e.Foer.Differanse()) + " -> " + Beloep(e.Naa.Differanse()) + ".\r\n";
        differanse += e.Naa.Differanse() - e.Foer.Differanse();
    }
    if (differanse != Currency())
        tekst += "En ny kontering endrer kassedifferansen i regnskapet med " + Beloep(differanse) +
                 ".\r\n";
    return tekst +
           "\r\nRegnskapet har fortsatt tallene fra før endringen. Konter dagen på nytt med:\r\n" +
           OmposteringsKommando(dag) + "\r\n";
}

} // namespace

std::string Beloep(Currency beloep) {
    return beloep.ToString(2, ',');
}

std::string EndringKortTekst(const TEndringEtterGodkjenning& endring) {
    std::string tekst = "kassereroppgjør " + Beloep(endring.Foer) + " -> " + Beloep(endring.Naa);
    if (endring.Endringer.empty()) return tekst;
    Currency foer, naa;
    for (const TKassetallendring& e : endring.Endringer) {
        foer += e.Foer.Differanse();
        naa += e.Naa.Differanse();
    }
    if (foer != naa) tekst += ", kassedifferanse " + Beloep(foer) + " -> " + Beloep(naa);
    return tekst;
}

std::string OmposteringsKommando(TDateTime dag) {
    return "zuridirad -ZURIDIRAD -PARAMS DATO=" + DatoTekst(dag);
}

TDazirazuzsOppgjoerJobb::TDazirazuzsOppgjoerJobb(const TMiljoe& miljoe)
    : TBaseTidsstyrtJobb(miljoe.LagKlasse, miljoe.Databaser.Hoved, miljoe.Databaser.Salg),
      miljoe_(miljoe) {}

void TDazirazuzsOppgjoerJobb::Info(const std::string& tekst) {
    miljoe_.Logg->LogInfo(kModulKontering, tekst);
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
        miljoe_.Logg->LogError(kModulKontering,
                               std::string("Zuridirad.exe: UtfoerJobb: ") + e.what());
        throw Exception(e.what());
    }
}

void TDazirazuzsOppgjoerJobb::HentJobboppsett(const std::string& innstillinger) {
    Info("Zuridirad.exe: Henter jobboppsett " + innstillinger);
    Oppsett = LesJobboppsett(innstillinger, miljoe_.Naa());
    // A mistyped name (REVERSE=T) would otherwise pass for a setting that was heard.
    for (const std::string& navn : Oppsett.Ukjente) {
        const std::string tekst =
            "ukjent innstilling '" + navn + "' i -PARAMS; den blir ikke brukt";
        miljoe_.Logg->LogWarning(kModulKontering, "Zuridirad.exe: " + tekst);
        std::cerr << "zuridirad: " << tekst << "\n";
    }
}

bool TDazirazuzsOppgjoerJobb::Reverserer() {
    if (Oppsett.Reverser) return *Oppsett.Reverser;
    // A store that has not had the setting installed yet gets the catalogue's default.
    return !miljoe_.Parametere->ParamExists(kParamReverser) ||
           miljoe_.Parametere->ReadBoolean(kParamReverser);
}

TDazirazuzsOppgjoerLager& TDazirazuzsOppgjoerJobb::Lager() {
    if (!lager_)
        lager_ = std::make_unique<TDazirazuzsOppgjoerLager>(
            Hovedlag(), Salgslag(), *miljoe_.Logg, [this] { return Doegnregel(); }, miljoe_.Klokke);
    return *lager_;
}

const TSalgsdoegnregel& TDazirazuzsOppgjoerJobb::Doegnregel() {
    if (!doegnregel_) doegnregel_ = TSalgsdoegnregel::FraParametere(*miljoe_.Parametere);
    return *doegnregel_;
}

TSalgsdoegn TDazirazuzsOppgjoerJobb::Salgsdoegn(TDateTime dato) {
    return Doegnregel().Doegn(dato);
}

int TDazirazuzsOppgjoerJobb::AntallBonger(const TSalgsdoegn& doegn) {
    auto antall = Salgslag().OpenQueryParams(jobbsql::kAntallBonger,
                                             {{Dato(doegn.Start), Dato(doegn.Slutt)}});
    return antall->IsEmpty() ? 0 : static_cast<int>(antall->Fields(0).AsInteger());
}

// The catch-up's days that cannot be settled yet wait quietly for a later night; a day
// asked for by DATO that is refused fails the run, so that whoever asked hears of it.
void TDazirazuzsOppgjoerJobb::AvvistDato(TDateTime dag, const std::string& grunn) {
    if (!Oppsett.DatoGitt) return;
    miljoe_.Logg->LogError(kModulKontering, "Zuridirad.exe: DATO=" + DatoTekst(dag) +
                                                " blir ikke kontert: " + grunn);
}

TDagsvurdering TDazirazuzsOppgjoerJobb::VurderDag(TDateTime dato) {
    const TDateTime d = DateOf(dato);
    TDagsvurdering v;
    if (d == DateOf(miljoe_.Naa())) return v;
    // A day that has not begun (a clock set wrong, a changed settlement dated ahead)
    // cannot be settled either.
    v.Utfall = TDagsutfall::Fremtidig;
    if (d > DateOf(miljoe_.Naa())) return v;
    // Yesterday before its business day is over would be settled from half its data.
    const TSalgsdoegn doegn = Salgsdoegn(d);
    v.Slutt = doegn.Slutt;
    v.Utfall = TDagsutfall::IkkeOver;
    if (!doegn.ErOver(miljoe_.Naa())) return v;
    // Receipts in the date's calendar hours that belong to the day before (the night
    // kiosk's after midnight) do not give it a settlement.
    v.Utfall = TDagsutfall::IngenBonger;
    if (AntallBonger(doegn) == 0) return v;
    v.Eksisterende = Lager().LevendeOppgjoer(d);
    if (v.Eksisterende && v.Eksisterende->Godkjent)
        v.Utfall = Oppsett.DatoGitt ? TDagsutfall::Erstattes : TDagsutfall::GodkjentFinnes;
    else
        v.Utfall = TDagsutfall::Konteres;
    return v;
}

void TDazirazuzsOppgjoerJobb::UtfoerJobbForDato(TDateTime dato) {
    const TDateTime d = DateOf(dato);
    Info("Zuridirad.exe: UtfoerJobb " + DatoTekst(d));
    const TDagsvurdering v = VurderDag(d);
    std::optional<int> erstatter;
    switch (v.Utfall) {
    case TDagsutfall::DagensDato:
        Info("Zuridirad.exe: Konterer ikke dagens dato " + DatoTekst(d));
        AvvistDato(d, "den er dagens dato");
        return;
    case TDagsutfall::Fremtidig:
        Info("Zuridirad.exe: Konterer ikke fremtidig dato " + DatoTekst(d));
        AvvistDato(d, "den er ikke kommet ennå");
        return;
    case TDagsutfall::IkkeOver: {
        // Said once per run, however many passes meet the day.
        const std::string over = "salgsdøgnet er over " + Tidspunkt(v.Slutt);
        if (ikkeOver_.insert(Dagnummer(d)).second)
            Info("Zuridirad.exe: Konterer ikke " + DatoTekst(d) + " før " + over);
        AvvistDato(d, "det skjer først når " + over);
        return;
    }
    case TDagsutfall::IngenBonger:
        Info("Zuridirad.exe: Ingen bonger");
        return;
    case TDagsutfall::GodkjentFinnes:
        Info("Zuridirad.exe: Det finnes allerede et godkjent konteringsoppgjør på dato " +
             DatoTekst(d));
        MeldEndringEtterGodkjenning(d, *v.Eksisterende);
        return;
    case TDagsutfall::Erstattes:
        // Marked deleted together with the new settlement's writing, so that a failed
        // day keeps the approved one.
        Info("Zuridirad.exe: Slettemerker godkjent konteringsoppgjør znr " +
             std::to_string(v.Eksisterende->Znr) + " på dato " + DatoTekst(d));
        erstatter = v.Eksisterende->Znr;
        break;
    case TDagsutfall::Konteres:
        break;
    }

    TDazirazuzsOppgjoer oppgjoer(miljoe_, Hovedlag(), Salgslag());
    oppgjoer.VisIkkeGodkjent = Oppsett.VisIkkeGodkjent;
    oppgjoer.Reverser = Reverserer();
    // Set before generation: the approval inside it must verify as asked.
    oppgjoer.VerifiserTall = Oppsett.VerifiserTall;
    Info("Zuridirad.exe: GenererDazirazuzsoppgjoerData");
    auto data = oppgjoer.GenererDazirazuzsoppgjoerData(Rapportnavn, d);
    Info("Zuridirad.exe: Sjekker data");
    if (!SjekkData(*data, *miljoe_.Logg)) {
        miljoe_.Logg->LogWarning(kModulKontering,
                                 "Zuridirad.exe: Feil ved sjekk av data for " + DatoTekst(d));
        return;
    }
    Info("Zuridirad.exe: ForetaDazirazuzsoppgjoer");
    const int znr = oppgjoer.ForetaDazirazuzsoppgjoer(*data, Oppsett.TvingEksport, d, erstatter);
    if (erstatter && znr > 0) MeldErstatning(d, *erstatter, znr);
    Info("Zuridirad.exe: GodkjennDazirazuzsoppgjoer");
    GodkjennForDato(oppgjoer, d);
}

// The ledger may hold the replaced settlement already: whoever reads the log must know
// that the day's voucher is to be replaced, not added.
void TDazirazuzsOppgjoerJobb::MeldErstatning(TDateTime dag, int erstattet, int znr) {
    const auto eksportert = Lager().Eksportert(erstattet);
    miljoe_.Logg->LogWarning(
        kModulKontering,
        "Zuridirad.exe: Konteringsoppgjør znr " + std::to_string(znr) + " for " + DatoTekst(dag) +
            " erstatter znr " + std::to_string(erstattet) +
            (!eksportert    ? std::string(", som ikke ble eksportert")
             : Reverserer() ? ", som ble eksportert " + Tidspunkt(*eksportert) +
                                  "; eksporten sender regnskapet en reversering av det først"
                            : ", som ble eksportert " + Tidspunkt(*eksportert) +
                                  "; regnskapet må erstatte bilaget, ikke legge det til"));
}

// The figures decide, never when a row was touched: a settlement saved again without a
// change is no change, a recount of the cash is one, and a clock running ahead hides
// nothing. Each state of the figures is told once.
std::optional<TEndringEtterGodkjenning>
TDazirazuzsOppgjoerJobb::UmeldtEndring(TDateTime dag, const TLevendeOppgjoer& oppgjoer) {
    TTallAnalyse analyse(miljoe_.LagKlasse, miljoe_.Databaser.Hoved, miljoe_.Databaser.Salg,
                         *miljoe_.Parametere);
    const TKassetall naa = analyse.Kassetall(dag);
    TEndringEtterGodkjenning endring;
    endring.Naa = SumForventet(naa);
    if (const auto kontert = Lager().KontertKassetall(oppgjoer.Znr)) {
        endring.Foer = SumForventet(*kontert);
        endring.Endringer = Kassetallendringer(*kontert, naa);
        if (endring.Endringer.empty()) return std::nullopt;
    } else {
        // Settled before the figures per payment means were kept: the payments alone.
        auto genfelt = LagDazirazuzsOppgjoerGenFelt(miljoe_.LagKlasse, miljoe_.Databaser.Hoved,
                                                    miljoe_.Dialekt, miljoe_.DBFunksjoner);
        endring.Foer = Currency::FromDouble(
            genfelt->HentVerdi(kGenFeltOppgjoerBetalingsmidler, oppgjoer.Znr, "", ""));
        if (endring.Foer == endring.Naa) return std::nullopt;
    }
    endring.Merke = Fingeravtrykk(naa);
    if (Lager().MeldtEndring(oppgjoer.Znr) == endring.Merke) return std::nullopt;
    endring.Endret = Lager().SisteKildeendring(dag).value_or(0);
    return endring;
}

void TDazirazuzsOppgjoerJobb::MeldEndringEtterGodkjenning(TDateTime dag,
                                                          const TLevendeOppgjoer& oppgjoer) {
    const auto endring = UmeldtEndring(dag, oppgjoer);
    if (!endring) return;
    miljoe_.Logg->LogWarning(kModulKontering,
                             "Zuridirad.exe: Konteringsoppgjør znr " +
                                 std::to_string(oppgjoer.Znr) + " for " + DatoTekst(dag) +
                                 " er endret etter godkjenning (" + EndringKortTekst(*endring) +
                                 "); konter på nytt: " + OmposteringsKommando(dag));
    if (miljoe_.SendMelding)
        miljoe_.SendMelding(3, "Godkjent Dazirazuzsoppgjør er endret",
                            EndretDagMelding(dag, oppgjoer.Znr, *endring), 0, 0);
    // Remembered only once told: a message that failed is tried again by the next run
    // that finds the day changed.
    Lager().SlettMeldtEndring(oppgjoer.Znr);
    auto genfelt = LagDazirazuzsOppgjoerGenFelt(miljoe_.LagKlasse, miljoe_.Databaser.Hoved,
                                                miljoe_.Dialekt, miljoe_.DBFunksjoner);
    genfelt->LagreVerdiMedData(kGenFeltMeldtEndring, oppgjoer.Znr, endring->Merke, "",
                               endring->Endret);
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
    const TNattbilde bilde = LesNattbilde();
    // What the missing-day scan looked at: the receipts that came in since the last night.
    Info("Zuridirad.exe: SjekkDazirazuzsOppgjoer: " + Skanbeskrivelse(bilde));
    for (int dag : Nattplan(bilde))
        UtfoerJobbForDato(dag);
    FlyttMerke(bilde);
}

// The unfinished settlements are looked for from the store's first receipt; the
// missing-day scan reads only the receipts after its mark.
TNattbilde TDazirazuzsOppgjoerJobb::LesNattbilde() {
    const TDateTime idag = DateOf(miljoe_.Naa());
    int vindu = kStandardVindu;
    auto foerste = Salgslag().OpenQuery(jobbsql::kFoersteBong);
    if (!foerste->IsEmpty() && !foerste->Fields(0).IsNull())
        vindu = Dagnummer(idag) - Dagnummer(foerste->Fields(0).AsDateTime());
    const TDateTime fra = idag - vindu;

    TNattbilde bilde;
    for (TDateTime d : Lager().UferdigeDager(fra))
        bilde.Uferdige.push_back(Dagnummer(d));
    auto endrede =
        Hovedlag().OpenQueryParams(jobbsql::kEndredeDager, {{Dato(idag - 1), Dato(idag - 1)}});
    for (endrede->First(); !endrede->Eof(); endrede->Next())
        if (!endrede->Fields(0).IsNull())
            bilde.Endrede.push_back(Dagnummer(endrede->Fields(0).AsDateTime()));

    // The highest receipt is read first: one that arrives while the night runs is left
    // above the mark for the next night.
    auto hoeyeste = Salgslag().OpenQuery(jobbsql::kHoeyesteBong);
    if (hoeyeste->IsEmpty() || hoeyeste->Fields(0).IsNull()) return bilde;
    bilde.HoeyesteBong = hoeyeste->Fields(0).AsLargeInt();
    bilde.SisteDag = Dagnummer(Doegnregel().SisteAvsluttede(miljoe_.Naa()));
    bilde.Merke = KontrollertTil().value_or(0);
    LesNyeBonger(bilde);
    bilde.Oppgjorte = OppgjorteNyeDager(bilde);
    return bilde;
}

std::set<int> TDazirazuzsOppgjoerJobb::OppgjorteNyeDager(const TNattbilde& bilde) {
    std::set<int> oppgjorte;
    if (bilde.NyeBonger.empty()) return oppgjorte;
    for (TDateTime d : Lager().OppgjorteDager(bilde.NyeBonger.begin()->first))
        if (bilde.NyeBonger.count(Dagnummer(d))) oppgjorte.insert(Dagnummer(d));
    return oppgjorte;
}

void TDazirazuzsOppgjoerJobb::LesNyeBonger(TNattbilde& bilde) {
    for (int64_t fra = bilde.Merke; fra < bilde.HoeyesteBong; fra += kBongside) {
        const int64_t til = std::min(fra + kBongside, bilde.HoeyesteBong);
        auto bonger = Salgslag().OpenQueryParams(jobbsql::kNyeBonger, {{fra, til}});
        const TField& bongId = bonger->Fields(0);
        const TField& datoTid = bonger->Fields(1);
        // In BONGID order: the first receipt met of a day is its lowest.
        for (bonger->First(); !bonger->Eof(); bonger->Next(), ++bilde.LesteBonger)
            bilde.NyeBonger.emplace(Dagnummer(Doegnregel().DatoFor(datoTid.AsDateTime())),
                                    bongId.AsLargeInt());
    }
}

std::optional<int64_t> TDazirazuzsOppgjoerJobb::KontrollertTil() {
    if (!miljoe_.Parametere->ParamExists(kKontrollertTil)) return std::nullopt;
    return TryStrToInt(Trim(miljoe_.Parametere->ReadRawValue(kKontrollertTil)));
}

// After the plan has run: the mark moves past the receipts of the days now settled, and
// stops below the first new receipt of a day still without a settlement, which the next
// nights look at again.
void TDazirazuzsOppgjoerJobb::FlyttMerke(const TNattbilde& bilde) {
    if (bilde.HoeyesteBong == 0) return;
    const int64_t merke = NyttMerke(bilde, OppgjorteNyeDager(bilde));
    if (KontrollertTil() == merke) return;
    const std::string tekst = std::to_string(merke);
    if (!miljoe_.Parametere->ParamExists(kKontrollertTil))
        miljoe_.Parametere->CreateParam(ptString, kKontrollertTil, tekst,
                                        "Kontroll av manglende dager er til bong (BONGID)", 10,
                                        "Kontering kontrollert til bong");
    else
        miljoe_.Parametere->WriteString(kKontrollertTil, tekst);
}

TDateTime TDazirazuzsOppgjoerJobb::Maksdato() {
    return DateOf(miljoe_.Naa()) - miljoe_.Parametere->ReadInteger("DAZIRAZUZBEHANDLINGSTID");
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
