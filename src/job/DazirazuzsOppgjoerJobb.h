// The nightly posting job: settles the requested day (or the default day), then
// catches up: rebuilds unapproved settlements, re-settles days whose cashier or day
// settlements changed, settles days that have none, and finally tells the staff about
// settlements that have waited too long for export. Each day is generated, checked and
// approved by the settlement object as one all-or-nothing unit. A day is settled only
// once its business day is over: DOGNFORSKYVNING hours into the next day, when the
// last kiosk receipt that belongs to it has been rung up.
#pragma once

#include "BaseTidsstyrtJobb.h"
#include "Jobboppsett.h"
#include "Nattplan.h"

#include "core/DateTime.h"
#include "engine/Kassetall.h"
#include "engine/Miljoe.h"
#include "engine/Salgsdoegn.h"
#include "settlement/DazirazuzsOppgjoerLager.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sirko {

class TDazirazuzsOppgjoer;

// A day and a moment as the job's log lines and messages write them.
std::string DatoTekst(TDateTime dato);
std::string Tidspunkt(TDateTime tid);

// What a run does with one day, decided from the store before anything is written: the
// run acts on it, the plan (-PLAN) only tells it.
enum class TDagsutfall {
    DagensDato,     // today is never settled
    Fremtidig,      // the day has not begun
    IkkeOver,       // its business day is not over yet
    IngenBonger,    // nothing to settle
    GodkjentFinnes, // an approved settlement stays as it is
    Erstattes,      // DATO: the approved settlement is replaced
    Konteres,       // settled (an unapproved settlement is rebuilt in place)
};

struct TDagsvurdering {
    TDagsutfall Utfall = TDagsutfall::DagensDato;
    TDateTime Slutt = 0; // when the day's business day is over
    std::optional<TLevendeOppgjoer> Eksisterende;
};

// An approved day's cashier or day settlements changed after its approval, and the staff
// have not been told of this change yet.
struct TEndringEtterGodkjenning {
    TDateTime Endret = 0; // the latest ENDRET; 0 when the day has none
    Currency Foer;        // the cashier settlements' payments when the day was settled
    Currency Naa;         // and now
    // Per payment means, expected and counted then and now; empty for a settlement made
    // before those figures were kept (then only the payments are compared).
    std::vector<TKassetallendring> Endringer;
    std::string Merke; // the mark of the figures now, kept once told
};

// The change in a few words, for the log line and the plan: the payments then and now
// and, when known, the cash difference the posting books then and now.
std::string EndringKortTekst(const TEndringEtterGodkjenning& endring);

// The store's policy for a day posted again after it reached the ledger: reversed first
// (T, the default), or replaced by key in a ledger that does so (F).
inline constexpr const char* kParamReverser = "DAZIRAZUZREVERSER";

std::string Beloep(Currency beloep);
// The command line that re-posts a day.
std::string OmposteringsKommando(TDateTime dag);

class TDazirazuzsOppgjoerJobb : public TBaseTidsstyrtJobb {
public:
    explicit TDazirazuzsOppgjoerJobb(const TMiljoe& miljoe);

    void UtfoerJobb(const std::string& innstillinger) override;
    void HentJobboppsett(const std::string& innstillinger);
    void UtfoerJobbForDato(TDateTime dato);
    TDagsvurdering VurderDag(TDateTime dato);
    std::optional<TEndringEtterGodkjenning> UmeldtEndring(TDateTime dag,
                                                          const TLevendeOppgjoer& oppgjoer);
    // The days the catch-up decides on, read from the store (nothing is written).
    TNattbilde LesNattbilde();
    void SjekkDazirazuzsOppgjoer();
    void GenererMeldingOmUsendteOppgjoer();
    TDateTime Maksdato();
    void GodkjennForDato(TDazirazuzsOppgjoer& oppgjoer, TDateTime dato);
    // The business day of a date, by the store's DOGNFORSKYVNING.
    TSalgsdoegn Salgsdoegn(TDateTime dato);

    // Whether a replaced day that reached the ledger gets a reversal in this run: REVERSER
    // when given, else the store's policy.
    bool Reverserer();

    // The settlement store on the job's layers, for its statements on the settlements.
    TDazirazuzsOppgjoerLager& Lager();

    std::string Rapportnavn;
    TJobboppsett Oppsett;

private:
    void Info(const std::string& tekst);
    void AvvistDato(TDateTime dag, const std::string& grunn);
    int AntallBonger(const TSalgsdoegn& doegn);
    const TSalgsdoegnregel& Doegnregel();
    // The receipts after bilde.Merke, up to bilde.HoeyesteBong, by business day.
    void LesNyeBonger(TNattbilde& bilde);
    // Which of the days with new receipts have a live settlement now.
    std::set<int> OppgjorteNyeDager(const TNattbilde& bilde);
    // An approved (or exported) settlement whose day's cashier or day settlements changed
    // after its approval: the log and the staff are told, once per change.
    void MeldEndringEtterGodkjenning(TDateTime dag, const TLevendeOppgjoer& oppgjoer);
    // A DATO that replaced an approved settlement: a warning naming both and the export.
    void MeldErstatning(TDateTime dag, int erstattet, int znr);
    void FlyttMerke(const TNattbilde& bilde);
    // The receipt up to which the missing-day scan found every receipt's day settled.
    std::optional<int64_t> KontrollertTil();

    const TMiljoe& miljoe_;
    std::optional<TSalgsdoegnregel> doegnregel_;
    std::set<int> ikkeOver_; // days met in this run whose business day is not over
    std::unique_ptr<TDazirazuzsOppgjoerLager> lager_;
};

} // namespace sirko
