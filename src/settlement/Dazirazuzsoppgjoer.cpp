/*
 * Drives one day's posting settlement. GenererDazirazuzsoppgjoerData folds the day's data from its
 * definition. ForetaDazirazuzsoppgjoer turns those rows into a TDagsoppgjoer and hands it to the
 * store, lager_, together with callbacks that write the generic fields and check the figures;
 * GodkjennDazirazuzsOppgjoer approves later on the same terms. Export reads the settlement back
 * from the store as a TPosteringsfil, adds this machine's identity and saves it with
 * LagrePosteringsfil. The figure analysis is built lazily by Analyse() and shared by the store's
 * day rule, the tolerance and every approval check.
 */
#include "Dazirazuzsoppgjoer.h"

#include "DataKontroll.h"
#include "DatasetFunksjoner.h"
#include "DazirazuzsOppgjoerData.h"

#include "core/Exceptions.h"
#include "core/Felles.h"
#include "core/FormatSettings.h"
#include "engine/GenFelt.h"
#include "engine/TallAnalyse.h"
#include "services/Loggdm.h"
#include "services/ParametereDM.h"

namespace sirko {

// The store gets the day rule as a lambda rather than a value, so the analysis is only built when
// the store first calls it.
TDazirazuzsOppgjoer::TDazirazuzsOppgjoer(const TMiljoe& miljoe, TDataAccessLayer& hovedlag,
                                         TDataAccessLayer& salgslag)
    : Katalog(IncludeBackslash(miljoe.ProgramMappe) + "Dazirazuzsoppgjoer/"), miljoe_(miljoe),
      lager_(
          hovedlag, salgslag, *miljoe.Logg, [this] { return Analyse().Doegnregel(); },
          miljoe.Klokke),
      dazirazuzsnavn_(miljoe.Parametere->ReadString("DAZIRAZUZSNAVN")) {}

TDazirazuzsOppgjoer::~TDazirazuzsOppgjoer() = default;

void TDazirazuzsOppgjoer::EksporterOppgjoer(int znr, const std::string& mappe) {
    // Returning here also skips the stamp, so in test mode no settlement is ever marked exported.
    if (miljoe_.Parametere->ReadBoolean("DAZIRAZUZTESTMODUS")) return;
    // If writing throws, MarkerEksportert is never reached and the settlement stays unstamped.
    SkrivPosteringsfil(znr, mappe);
    // Stamped only once the whole file is in place under its name.
    lager_.MarkerEksportert(znr, miljoe_.Naa());
}

void TDazirazuzsOppgjoer::SkrivPosteringsfil(int znr, const std::string& mappe,
                                             TFolderSync mappesynk) {
    // A non-empty mappe overwrites Katalog for this call and every later one.
    if (!mappe.empty()) Katalog = IncludeBackslash(mappe);
    // Only the version-3 name in DAZIRAZUZSNAVN gives Versjon3; any other name gives Versjon2.
    TPosteringsfil fil = lager_.LesPosteringsfil(znr, PosteringsfilVersjon(dazirazuzsnavn_));
    fil.Programversjon = miljoe_.Programversjon;
    fil.Nettverksadresse = miljoe_.Nettverksadresse;
    fil.Maskinnavn = miljoe_.Maskinnavn;
    // LagrePosteringsfil throws on failure, so sisteFil_ keeps the previous name unless this file
    // was fully saved.
    sisteFil_ = LagrePosteringsfil(fil, Katalog, mappesynk);
}

std::string TDazirazuzsOppgjoer::SkrivReverseringsfil(int erstattet, int erstatter,
                                                      const std::string& mappe,
                                                      TFolderSync mappesynk) {
    if (!mappe.empty()) Katalog = IncludeBackslash(mappe);
    // The replaced settlement is read back and given to Reversering, which swaps each line's sides
    // and sets ReverseresAv. That changes the key and name, so the reversal does not overwrite the
    // replaced file; sisteFil_ is not touched.
    TPosteringsfil fil = Reversering(
        lager_.LesPosteringsfil(erstattet, PosteringsfilVersjon(dazirazuzsnavn_)), erstatter);
    fil.Programversjon = miljoe_.Programversjon;
    fil.Nettverksadresse = miljoe_.Nettverksadresse;
    fil.Maskinnavn = miljoe_.Maskinnavn;
    return LagrePosteringsfil(fil, Katalog, mappesynk);
}

std::unique_ptr<TClientDataSet>
TDazirazuzsOppgjoer::GenererDazirazuzsoppgjoerData(const std::string& rapportnavn, TDateTime dato) {
    // resultat refers into data, which dies at return, so the caller gets a copy made by
    // KopierDataset.
    TDazirazuzsOppgjoerData data(miljoe_);
    data.ImporterDefinisjoner();
    TClientDataSet& resultat =
        rapportnavn.empty() ? data.HentData(dato) : data.HentData(rapportnavn, dato);
    // The posting data is saved before the copy is taken.
    data.LagrePosteringsdata();
    return TDatasetFunksjoner::KopierDataset(&resultat);
}

int TDazirazuzsOppgjoer::ForetaDazirazuzsoppgjoer(const TClientDataSet& data, bool tving,
                                                  std::optional<TDateTime> forventetDag,
                                                  std::optional<int> erstatter) {
    // Cleared first so that only this settlement's reasons are reported.
    meldinger_.clear();
    TClientDataSet rader;
    // First() and the reading below move the cursor of the local rader, not that of data.
    rader.CopyFrom(data);
    rader.First();
    // An empty set raises before anything is written.
    if (rader.IsEmpty()) throw Exception("Posteringsdataene har ingen rader");
    // The whole day, whatever time of day the definition put in DATO.
    const TDateTime dag = DateOf(rader.FieldByName("DATO").AsDateTime());
    // Time of day is dropped on both sides, so only the calendar day must match.
    if (forventetDag && dag != DateOf(*forventetDag))
        throw Exception("Posteringsdataene gjelder " + DateToStr(dag) + ", ikke " +
                        DateToStr(*forventetDag));

    TDagsoppgjoer oppgjoer;
    oppgjoer.Dag = dag;
    oppgjoer.Linjer = LesPosteringslinjer(rader);
    oppgjoer.Erstatter = erstatter;
    // The replaced settlement is named on its replacement in the same transaction.
    oppgjoer.LagreGenFelt = [this, dag, erstatter](int znr) {
        const bool harSalg = LagreGenFelt(znr, dag);
        if (erstatter) {
            auto genfelt = LagDazirazuzsOppgjoerGenFelt(miljoe_.LagKlasse, miljoe_.Databaser.Hoved,
                                                        miljoe_.Dialekt, miljoe_.DBFunksjoner);
            // Records, under the new ZNR, which settlement it replaces.
            genfelt->LagreVerdi(kGenFeltErstatter, znr, *erstatter);
            // The store's choice for this replacement; whether a reversal is owed is
            // decided at export from what the ledger has received.
            if (Reverser) genfelt->LagreVerdi(kGenFeltReverser, znr, *erstatter);
        }
        return harSalg;
    };
    oppgjoer.Tving = tving;
    oppgjoer.VerifiserTall = VerifiserTall;
    oppgjoer.Toleranse = Analyse().GodkjentAvvik();
    oppgjoer.TallErGodkjent = [this](TDateTime d) { return TallErGodkjent(d); };

    try {
        // SkrivDag writes the whole unit and returns the ZNR together with any refusal texts.
        TDagsresultat resultat = lager_.SkrivDag(oppgjoer);
        meldinger_ = std::move(resultat.Meldinger);
        // The event message is attempted on success and on failure; the catch rethrows the
        // original exception.
        SendIkkeGodkjentMelding();
        return resultat.Znr;
    } catch (...) {
        SendIkkeGodkjentMelding();
        throw;
    }
}

bool TDazirazuzsOppgjoer::GodkjennDazirazuzsOppgjoer(int znr, bool tving) {
    // Refusals are appended to meldinger_ without clearing it, so they add to those of the last
    // ForetaDazirazuzsoppgjoer.
    return lager_.GodkjennDazirazuzsOppgjoer(
        znr, tving, VerifiserTall, [this](TDateTime d) { return TallErGodkjent(d); }, meldinger_);
}

// Returns true when the day has at least one register or sales point with sales.
bool TDazirazuzsOppgjoer::LagreGenFelt(int znr, TDateTime dag) {
    auto genfelt = LagDazirazuzsOppgjoerGenFelt(miljoe_.LagKlasse, miljoe_.Databaser.Hoved,
                                                miljoe_.Dialekt, miljoe_.DBFunksjoner);
    bool harKasse = false;
    try {
        // One field per register, with the register number both as text and as data.
        for (int kasse : lager_.KasserMedSalg(dag)) {
            genfelt->LagreVerdiMedData(kGenFeltKasse, znr, std::to_string(kasse), "", kasse);
            harKasse = true;
        }
    } catch (const std::exception& e) {
        // Each lookup is wrapped separately, so the error names the list that failed and the day.
        throw Exception(Feilmelding(
            "Klarte ikke å opprette liste av kasser i bruk for %s \r\n Feilmelding: %s", dag, e));
    }
    std::vector<int> iBruk;
    try {
        iBruk = lager_.UtsalgsstederMedSalg(dag);
    } catch (const std::exception& e) {
        throw Exception(Feilmelding(
            "Klarte ikke å opprette liste av utsalgssteder i bruk for %s \r\n Feilmelding: %s", dag,
            e));
    }
    // Only the sales points UTSALGSSTED knows get a field: a receipt on an unknown one
    // (sales point 0) has no GLN to give, and still counts in the lines and the checks.
    try {
        for (const auto& [nr, gln] : lager_.KjenteUtsalgssteder(iBruk))
            genfelt->LagreVerdiMedData(kGenFeltUtsalgssted, znr, gln, "", nr);
    } catch (const std::exception& e) {
        throw Exception(Feilmelding(
            "Klarte ikke å opprette konteringsoppgjørutsalgssteder for %s \r\n Feilmelding: %s",
            dag, e));
    }
    // This counts every sales point in use, including those without a GLN that got no field above.
    const bool harUtsalgssted = !iBruk.empty();
    // Failures here are only logged and do not stop the settlement.
    LagreBetalingsmiddeltall(*genfelt, znr, dag);
    return harKasse || harUtsalgssted;
}

void TDazirazuzsOppgjoer::LagreBetalingsmiddeltall(TBaseOppgjoerGenFelt& genfelt, int znr,
                                                   TDateTime dag) {
    try {
        const auto tall = Analyse().HentTall(dag);
        // VERDI1 is a floating-point column: the totals are figures to compare, not postings.
        genfelt.LagreVerdiMedData(kGenFeltBongBetalingsmidler, znr, "", "",
                                  tall->BongSum.ToDouble());
        genfelt.LagreVerdiMedData(kGenFeltOppgjoerBetalingsmidler, znr, "", "",
                                  tall->OppgjoerSum.ToDouble());
        // What a later change of the cashier settlements is measured against.
        for (const auto& [nr, betmid] : Analyse().Kassetall(dag)) {
            genfelt.LagreVerdiMedData(kGenFeltKontertForventet, znr, std::to_string(nr), "",
                                      betmid.Forventet.ToDouble());
            genfelt.LagreVerdiMedData(kGenFeltKontertTalt, znr, std::to_string(nr), "",
                                      betmid.Talt.ToDouble());
        }
    } catch (const std::exception& e) {
        // Fields written before the failure stay written.
        miljoe_.Logg->LogError(kModulProgram,
                               std::string("Feilet ved innlegging av konteringsoppgjør betmid "
                                           "tall. ") +
                                   e.what());
    }
}

bool TDazirazuzsOppgjoer::TallErGodkjent(TDateTime dag) {
    return Analyse().ErGodkjent(dag);
}

TTallAnalyse& TDazirazuzsOppgjoer::Analyse() {
    // Built on the first call; later calls reuse the same object.
    if (!analyse_)
        analyse_ = std::make_unique<TTallAnalyse>(miljoe_.LagKlasse, miljoe_.Databaser.Hoved,
                                                  miljoe_.Databaser.Salg, *miljoe_.Parametere);
    return *analyse_;
}

void TDazirazuzsOppgjoer::SendIkkeGodkjentMelding() {
    // Nothing is sent when there are no reasons, when VisIkkeGodkjent is off, or when the
    // environment has no sender.
    if (meldinger_.empty() || !VisIkkeGodkjent || !miljoe_.SendMelding) return;
    std::string tekst = "Følgende konteringsoppgjør ZNR ble foretatt, men ikke godkjent:\r\n\r\n";
    for (const auto& linje : meldinger_)
        tekst += linje + "\r\n";
    miljoe_.SendMelding(3, "Dazirazuzsoppgjør ble ikke godkjent", tekst, 1, 0);
}

} // namespace sirko
