/*
 * Builds the lines of a -ZURIDIRAD dry run. TPlan owns a posting job object set to the version 2
 * report name and asks it about the night's day, the catch-up picture, each day's outcome and the
 * settlement store, turning each answer into a text line in linjer_. Lag writes a heading, then
 * the posting part (or a version 3 note), then the export part. Kontering fills jobb_.Oppsett,
 * which Godkjenning reads later. The figure analysis is built once and reused for every day, and
 * sett_ keeps any day from being listed twice.
 */
#include "Kjoereplan.h"

#include "DazirazuzsOppgjoerJobb.h"
#include "Eksport.h"
#include "Zuridirad.h"

#include "core/FormatSettings.h"
#include "engine/TallAnalyse.h"
#include "services/ParametereDM.h"
#include "settlement/Posteringsfil.h"
#include "settlement/Regnskapsfiler.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

namespace sirko {
namespace {

namespace fs = std::filesystem;

// Gives the reason shown in parentheses after a catch-up day. The empty string after the switch is
// reached only for a value outside the three enumerators.
const char* GrunnTekst(TNattgrunn grunn) {
    switch (grunn) {
    case TNattgrunn::Uferdig:
        return "uferdig oppgjør";
    case TNattgrunn::Endret:
        return "kasserer- eller dagsoppgjør endret";
    case TNattgrunn::Mangler:
        return "bonger uten oppgjør";
    }
    return "";
}

// The names in a folder that the predicate accepts, sorted; none when there is no folder.
std::vector<std::string> Filnavn(const std::string& mappe, bool (*godta)(const std::string&)) {
    std::vector<std::string> navn;
    // The error_code overloads make a missing or unreadable folder end the iteration at once
    // instead of throwing, so the result is just empty.
    std::error_code ec;
    for (const auto& fil : fs::directory_iterator(mappe, ec))
        if (fil.is_regular_file(ec) && godta(fil.path().filename().string()))
            navn.push_back(fil.path().filename().string());
    // Sorted so the plan lists files in name order, whatever order the directory returns them in.
    std::sort(navn.begin(), navn.end());
    return navn;
}

class TPlan {
public:
    explicit TPlan(const TMiljoe& miljoe) : miljoe_(miljoe), jobb_(miljoe) {
        jobb_.Rapportnavn = kVersion2ReportName;
    }

    std::vector<std::string> Lag(const std::string& innstillinger) {
        Linje("Plan for en kjøring " + Tidspunkt(miljoe_.Naa()) +
              " (ingenting er gjort eller skrevet)");
        // Under version 3 the settings are never parsed, so a bad DATO or REVERSER raises nothing
        // there.
        if (miljoe_.Parametere->ReadString("DAZIRAZUZSNAVN") == kDazirazuzsnavnVersjon3)
            Linje("Versjon 3: prosedyren dazirazuz i salgsdatabasen lager oppgjørene");
        else
            Kontering(innstillinger);
        // The export part is planned under both versions.
        Eksport();
        return linjer_;
    }

private:
    void Linje(const std::string& tekst) { linjer_.push_back(tekst); }

    void Kontering(const std::string& innstillinger) {
        // A DATO or REVERSER the run would refuse raises here and leaves Kjoereplan, so no plan is
        // returned at all.
        jobb_.Oppsett = LesJobboppsett(innstillinger, miljoe_.Naa());
        const TJobboppsett& o = jobb_.Oppsett;
        Linje("Konterer:");
        // With DATO given, only that day is planned and the catch-up is not looked at.
        Dag(o.Dato, o.DatoGitt ? "DATO" : "nattens dag");
        if (o.DatoGitt) return;
        // SJEKKIKKEGODKJENT=F skips reading the catch-up picture, so only the night's day is
        // listed.
        if (o.SjekkIkkeGodkjent) {
            const TNattbilde bilde = jobb_.LesNattbilde();
            for (const TNattpost& post : NattplanMedGrunner(bilde))
                Dag(post.Dag, GrunnTekst(post.Grunn));
            Linje("Manglende dager: " + Skanbeskrivelse(bilde));
        }
        if (o.VisIkkeGodkjent) {
            const auto usendte = jobb_.Lager().Usendte(jobb_.Maksdato());
            // Only the count of these settlements goes into the line.
            if (!usendte.empty())
                Linje("Melding til de ansatte: " + std::to_string(usendte.size()) +
                      " konteringsoppgjør er ikke eksportert");
        }
    }

    // One line per day, however many reasons name it: the run settles it once.
    void Dag(TDateTime dato, const std::string& grunn) {
        const TDateTime d = DateOf(dato);
        // Days are keyed by whole day number, and a failed insert means the day is already listed.
        // For example, if the night's day 45000 is also unfinished, the catch-up's second line for
        // it is dropped and the first reason stays.
        if (!sett_.insert(static_cast<int>(d)).second) return;
        const TDagsvurdering v = jobb_.VurderDag(d);
        Linje("  " + DatoTekst(d) + " (" + grunn + "): " + Utfall(d, v));
    }

    std::string Utfall(TDateTime d, const TDagsvurdering& v) {
        switch (v.Utfall) {
        case TDagsutfall::DagensDato:
            return "dagens dato, konteres ikke";
        case TDagsutfall::Fremtidig:
            return "ikke begynt, konteres ikke";
        case TDagsutfall::IkkeOver:
            return "venter til salgsdøgnet er over " + Tidspunkt(v.Slutt);
        case TDagsutfall::IngenBonger:
            return "ingen bonger, ingenting å kontere";
        case TDagsutfall::GodkjentFinnes:
            // The approved settlement stays; Endring adds a note only when the job reports a
            // change made after approval.
            return "godkjent znr " + std::to_string(v.Eksisterende->Znr) + " blir stående" +
                   Endring(d, *v.Eksisterende);
        case TDagsutfall::Erstattes:
            return "konteres på nytt, godkjent znr " + std::to_string(v.Eksisterende->Znr) +
                   " slettemerkes" + Reversering(*v.Eksisterende) + "; " + Godkjenning(d);
        case TDagsutfall::Konteres:
            // Konteres with an existing settlement means that number is rebuilt; without one, a
            // new settlement is made.
            return (v.Eksisterende
                        ? "znr " + std::to_string(v.Eksisterende->Znr) + " bygges på nytt; "
                        : std::string("konteres; ")) +
                   Godkjenning(d);
        }
        return "";
    }

    // What the ledger gets for a replaced settlement that may have reached it.
    std::string Reversering(const TLevendeOppgjoer& erstattet) {
        // A replaced settlement that was never exported needs nothing in the ledger. Otherwise the
        // job's Reverserer answer chooses between a reversal first and the ledger replacing the
        // voucher by hand.
        if (!jobb_.Lager().Eksportert(erstattet.Znr)) return " (ikke eksportert)";
        return jobb_.Reverserer() ? " (eksportert: regnskapet får først en reversering av det)"
                                  : " (eksportert: regnskapet må erstatte bilaget, "
                                    "DAZIRAZUZREVERSER=F)";
    }

    std::string Endring(TDateTime d, const TLevendeOppgjoer& oppgjoer) {
        const auto endring = jobb_.UmeldtEndring(d, oppgjoer);
        // No change reported means no note at all.
        if (!endring) return "";
        return "; endret etter godkjenning (" + EndringKortTekst(*endring) +
               "), varsles; konter på nytt: " + OmposteringsKommando(d);
    }

    // Approval depends on the lines the definition gives, which only the run makes; the
    // figure check is known now.
    std::string Godkjenning(TDateTime d) {
        // The checks run in order: forced export, receipts without payments, figure check switched
        // off, then the figures themselves.
        if (jobb_.Oppsett.TvingEksport) return "godkjennes uten kontroll (TVING_EKSPORT)";
        TTallAnalyse& analyse = Analyse();
        const Currency bonger = analyse.BongBetalingsmidler(d);
        // A zero payment total on the receipts blocks approval even when VERIFISERTALL is off.
        if (bonger == Currency()) return "godkjennes ikke: bongene har ingen betalinger";
        if (!jobb_.Oppsett.VerifiserTall) return "godkjennes når debet og kredit er like";
        const Currency oppgjoer = analyse.OppgjoerBetalingsmidler(d);
        const std::string tall =
            "bonger " + Beloep(bonger) + ", kassereroppgjør " + Beloep(oppgjoer);
        if (!analyse.ErGodkjent(d)) return "godkjennes ikke: tallene stemmer ikke (" + tall + ")";
        return "godkjennes når debet og kredit er like (" + tall + ")";
    }

    TTallAnalyse& Analyse() {
        // The analysis is created on first use only, so a plan where no day reaches the approval
        // question never builds it.
        if (!analyse_)
            analyse_ = std::make_unique<TTallAnalyse>(miljoe_.LagKlasse, miljoe_.Databaser.Hoved,
                                                      miljoe_.Databaser.Salg, *miljoe_.Parametere);
        return *analyse_;
    }

    void Eksport() {
        // Test mode skips the whole export part, including the shipping lines.
        if (miljoe_.Parametere->ReadBoolean("DAZIRAZUZTESTMODUS")) {
            Linje("Eksport: slått av (DAZIRAZUZTESTMODUS)");
            return;
        }
        const int behandlingstid = miljoe_.Parametere->ReadInteger("DAZIRAZUZBEHANDLINGSTID");
        Linje("Eksporterer (godkjente oppgjør minst " + std::to_string(behandlingstid) +
              " dager gamle, også de som godkjennes i denne kjøringen):");
        for (const auto& [znr, dato] : jobb_.Lager().GodkjenteUeksporterte()) {
            // Age counts in whole days after flooring. An approval dated 10.0 seen at 13.4 gives
            // 3, so with a processing time of 3 it is ready. Seen at 12.9 it gives 2, and the line
            // says it waits until day 13.
            const bool klar = std::floor(miljoe_.Naa() - dato) >= behandlingstid;
            // Reversals owed for that day are listed only for a settlement that would be exported
            // now, ahead of it.
            if (klar)
                for (int erstattet : SkyldigeReverseringer(jobb_.Lager().DagensRegnskap(dato)))
                    Linje("  reversering av znr " + std::to_string(erstattet) + " (" +
                          DatoTekst(dato) + ") først");
            Linje("  znr " + std::to_string(znr) + " (" + DatoTekst(dato) + "): " +
                  (klar ? std::string("posteringsfil og PDF-rapport")
                        : "venter til " + DatoTekst(dato + behandlingstid)));
        }
        // The export object is used here only for its folder paths.
        TDazirazuzsEksport eksport(miljoe_, {});
        for (const auto& note : Filnavn(eksport.PdfVenterMappe(), [](const std::string& n) {
                 return n.ends_with(".venter");
             }))
            Linje("  PDF-rapport venter: " + note.substr(0, note.size() - 7));
        const std::string regnskap = AbsoluttMappe(miljoe_.Parametere->ReadString("DAZIRAZUZSSTI"));
        // Without an absolute ledger folder nothing is shipped, so the files waiting to be sent
        // are not listed either.
        if (regnskap.empty()) {
            Linje("Sender ingenting: DAZIRAZUZSSTI er ikke en absolutt mappe");
            return;
        }
        const std::vector<std::string> venter = Filnavn(eksport.XmlMappe(), ErPosteringsfil);
        // No waiting posting files means only this run's own files would be sent.
        if (venter.empty()) {
            Linje("Sender til " + regnskap + " posteringsfilene som eksporteres i denne kjøringen");
            return;
        }
        Linje("Sender til " + regnskap +
              " disse som venter, og posteringsfilene som eksporteres "
              "i denne kjøringen:");
        for (const auto& fil : venter)
            Linje("  " + fil);
    }

    const TMiljoe& miljoe_;
    TDazirazuzsOppgjoerJobb jobb_;
    std::unique_ptr<TTallAnalyse> analyse_;
    std::set<int> sett_;
    std::vector<std::string> linjer_;
};

} // namespace

// A fresh TPlan is made per call, so listed days, lines and the analysis never carry over from an
// earlier plan.
std::vector<std::string> Kjoereplan(const TMiljoe& miljoe, const std::string& innstillinger) {
    return TPlan(miljoe).Lag(innstillinger);
}

} // namespace sirko
