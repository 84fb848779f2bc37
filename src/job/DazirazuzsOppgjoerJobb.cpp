#include "DazirazuzsOppgjoerJobb.h"

#include "DazirazuzsOppgjoerJobbSQL.h"

#include "core/Exceptions.h"
#include "core/FormatSettings.h"
#include "core/Text.h"
#include "engine/TallAnalyse.h"
#include "services/Loggdm.h"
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
    auto antall = Salgslag().OpenQueryParams(jobbsql::kAntallBonger, {{Dato(d), Dato(d + 1)}});
    if (antall->IsEmpty() || antall->Fields(0).AsInteger() == 0) {
        Info("Zuridirad.exe: Ingen bonger");
        return;
    }

    std::optional<int> erstatter;
    auto eksisterende = Hovedlag().OpenQueryParams(jobbsql::kOppgjoerForDato, {{Dato(d)}});
    if (!eksisterende->IsEmpty() && !eksisterende->FieldByName("GODKJENT").IsNull()) {
        const int znr = eksisterende->FieldByName("ZNR").AsInteger();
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
    auto ugodkjente = Hovedlag().OpenQueryParams(jobbsql::kUgodkjenteForDato, {{Dato(dato)}});
    for (ugodkjente->First(); !ugodkjente->Eof(); ugodkjente->Next()) {
        const int znr = ugodkjente->FieldByName("ZNR").AsInteger();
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
    {
        auto uferdige = Hovedlag().OpenQueryParams(jobbsql::kUferdigeOppgjoer, {{Dato(fra)}});
        std::vector<TDateTime> dager;
        for (uferdige->First(); !uferdige->Eof(); uferdige->Next())
            if (uferdige->FieldByName("GODKJENT").IsNull() &&
                uferdige->FieldByName("XMLGENERERT").IsNull())
                dager.push_back(DateOf(uferdige->FieldByName("OPPGJOERFORDATO").AsDateTime()));
        for (TDateTime d : dager)
            if (behandlet.insert(Dagnummer(d)).second) UtfoerJobbForDato(d);
    }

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
    if (!harBonger) return;
    std::set<int> oppgjort;
    {
        auto dager = Hovedlag().OpenQueryParams(jobbsql::kOppgjorteDager, {{Dato(fra)}});
        for (dager->First(); !dager->Eof(); dager->Next())
            oppgjort.insert(Dagnummer(dager->Fields(0).AsDateTime()));
    }
    for (int dag = Dagnummer(fra); dag <= Dagnummer(idag); ++dag)
        if (!behandlet.count(dag) && !oppgjort.count(dag)) UtfoerJobbForDato(dag);
}

TDateTime TDazirazuzsOppgjoerJobb::Maksdato() {
    return Date() - miljoe_.Parametere.ReadInteger("DAZIRAZUZBEHANDLINGSTID");
}

void TDazirazuzsOppgjoerJobb::GenererMeldingOmUsendteOppgjoer() {
    Info("Zuridirad.exe: GenererMeldingOmUsendteOppgjoer");
    auto usendte = Hovedlag().OpenQueryParams(jobbsql::kUsendteOppgjoer, {{Dato(Maksdato())}});
    for (usendte->First(); !usendte->Eof(); usendte->Next()) {
        const std::string znr = usendte->FieldByName("ZNR").AsString();
        const std::string dato = DatoTekst(usendte->FieldByName("OPPGJOERFORDATO").AsDateTime());
        Meldinger.push_back(Format(usendte->FieldByName("GODKJENT").IsNull()
                                       ? "%s for dato %s er IKKE godkjent og IKKE eksportert"
                                       : "%s for dato %s er godkjent, men IKKE eksportert",
                                   {znr, dato}));
    }
    if (Meldinger.empty() || !Oppsett.VisIkkeGodkjent || !miljoe_.SendMelding) return;
    std::string tekst = "Følgende konteringsoppgjør ZNR er ikke eksportert:\r\n\r\n";
    for (const auto& linje : Meldinger)
        tekst += linje + "\r\n";
    miljoe_.SendMelding(3, "Ikke eksporterte Dazirazuzsoppgjør", tekst, 0, 0);
}

} // namespace sirko
