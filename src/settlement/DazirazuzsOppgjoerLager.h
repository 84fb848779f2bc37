// The posting settlement store: headers, lines and approval marks of the posting
// settlements in the main store database, and the receipts of a day read from the
// sales database. A day is written by SkrivDag inside one real database transaction,
// so a day that fails leaves neither header, lines nor generic fields, and a rerun
// starts from what was there before. The layers and the log are the caller's.
#pragma once

#include "DataKontroll.h"
#include "Posteringsfil.h"
#include "Regnskapsfiler.h"

#include "core/ClientDataSet.h"
#include "core/Currency.h"
#include "core/DateTime.h"
#include "engine/GenFelt.h"
#include "engine/Kassetall.h"
#include "engine/Miljoe.h"
#include "engine/Salgsdoegn.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sirko {

class TDataAccessLayer;
class TLogg;

// The rows of folded posting data that become lines: every row with a debit or a
// credit amount, in their order; empty accounts read as 0, empty amounts as 0.
std::vector<TPosteringslinje> LesPosteringslinjer(const TClientDataSet& data);

// What a day's generation hands to SkrivDag.
struct TDagsoppgjoer {
    TDateTime Dag = 0; // whole day
    std::vector<TPosteringslinje> Linjer;
    // Writes the settlement's generic fields (registers, sales points, payment totals)
    // within the day's transaction; answers whether the day had a register or a sales
    // point with receipts, which keeps a settlement without lines.
    std::function<bool(int znr)> LagreGenFelt;
    // An approved settlement of the day that this one replaces: marked deleted in the
    // same transaction, so the day is never left without a live settlement.
    std::optional<int> Erstatter;
    bool Tving = false;        // approve without checks (TVING_EKSPORT)
    bool VerifiserTall = true; // approval also compares receipts and settlements
    Currency Toleranse = Currency::FromInt(1);
    // Asked on approval when VerifiserTall: do the day's receipt payments agree with
    // its settlement payments?
    std::function<bool(TDateTime dag)> TallErGodkjent;
};

// A live settlement as the job sees a day: its number, and whether (and when) it is
// approved.
struct TLevendeOppgjoer {
    int Znr = 0;
    bool Godkjent = false;
    TDateTime GodkjentTid = 0;
};

// A live settlement not yet exported, for the staff's notice.
struct TUsendtOppgjoer {
    int Znr = 0;
    TDateTime Dato = 0;
    bool Godkjent = false;
};

// A settlement stamped exported, with the moment and the files its export wrote.
struct TEksportertOppgjoer {
    int Znr = 0;
    TDateTime Tidspunkt = 0;
    TDateTime Dag = 0;
    std::vector<TRegnskapsfil> Filer;
    // False: the settlement is stamped already; only its files join the history.
    bool NyttStempel = true;
};

// A file of the ledger's history not yet shipped.
struct TUsendtRegnskapsfil {
    TRegnskapsfil Fil;
    TDateTime Dag = 0;
    bool OppgjoerSlettet = false; // its settlement was replaced (or is gone)
};

struct TOppgjoerstatus {
    TDateTime Dag = 0;
    bool Slettet = false;
    bool Eksportert = false;
};

struct TDagsresultat {
    int Znr = -1; // -1: the day produced nothing and keeps no settlement
    bool Godkjent = false;
    std::vector<std::string> Meldinger; // why the settlement was not approved
};

// The day's failure text: the pattern's two "%s" become the day in the machine's short
// date form and the cause.
std::string Feilmelding(std::string_view moenster, TDateTime dag, const std::exception& e);

class TDazirazuzsOppgjoerLager {
public:
    // hovedlag on the main database (settlement tables), salgslag on the sales database;
    // a day's receipts are those of its business day by the store's rule, asked for
    // when receipts are first read (a store that only writes files needs none). The
    // clock stamps creation, approval and deletion; empty: the program clock.
    TDazirazuzsOppgjoerLager(TDataAccessLayer& hovedlag, TDataAccessLayer& salgslag, TLogg& logg,
                             std::function<TSalgsdoegnregel()> doegnregel,
                             std::function<TDateTime()> klokke = {});

    // Header, generic fields, lines, penny rounding and approval of one day, all or
    // nothing. A failure raises "Klarte ikke å opprette konteringsoppgjør for <day>."
    // with the cause and leaves the store as it was.
    TDagsresultat SkrivDag(const TDagsoppgjoer& dag);

    // The lowest live, unapproved settlement of the day; -1 when there is none.
    int FinnUgodkjentOppgjoer(TDateTime dag);
    // The day's unapproved settlement emptied of lines and generic fields, or a new
    // header with the next number (deleted settlements count). Only inside a real
    // transaction on the main layer; outside one it raises.
    int OpprettOppgjoer(TDateTime dag);
    // Removes the settlement's lines, generic fields and header.
    void SlettOppgjoer(int znr);
    // Inserts the lines, amounts rounded to whole øre; true when any was stored.
    bool LagreLinjer(int znr, const std::vector<TPosteringslinje>& linjer);
    // Moves each sales point's penny difference (within the tolerance) onto its
    // rounding line on account 7771; a new rounding line is dated dag.
    void SjekkOreavrunding(int znr, TDateTime dag, Currency toleranse);
    // Approves when VurderGodkjenning allows it; otherwise adds the reason to meldinger.
    bool GodkjennDazirazuzsOppgjoer(int znr, bool tving, bool verifiserTall,
                                    const std::function<bool(TDateTime dag)>& tallErGodkjent,
                                    std::vector<std::string>& meldinger);
    // The day's live settlement of the lowest number; none when the day has none.
    std::optional<TLevendeOppgjoer> LevendeOppgjoer(TDateTime dag);
    // When the settlement was exported; none when it was not (or does not exist).
    std::optional<TDateTime> Eksportert(int znr);
    // The latest change (ENDRET) of the day's cashier and day settlements; none when the
    // day has neither.
    std::optional<TDateTime> SisteKildeendring(TDateTime dag);
    // The day's live, unapproved settlements by ZNR.
    std::vector<int> UgodkjenteForDato(TDateTime dag);
    // The days from fra on whose live settlement is neither approved nor exported.
    std::vector<TDateTime> UferdigeDager(TDateTime fra);
    // The days from fra on that have a live settlement.
    std::vector<TDateTime> OppgjorteDager(TDateTime fra);
    // The live settlements of days up to maksdato that are not exported, by ZNR.
    std::vector<TUsendtOppgjoer> Usendte(TDateTime maksdato);
    // The live settlements approved and not yet exported, by ZNR: number and day.
    std::vector<std::pair<int, TDateTime>> GodkjenteUeksporterte();
    void MarkerEksportert(int znr, TDateTime tidspunkt);
    // Each settlement with its moment, and the files its export wrote, all in one real
    // transaction (one sync): a file is in the ledger's history exactly when its
    // settlement is stamped.
    void MarkerEksportert(const std::vector<TEksportertOppgjoer>& oppgjoer);

    // The ledger's history of a day: its files, its replaced settlements and those the
    // store chose to reverse.
    TDagensRegnskap DagensRegnskap(TDateTime dag);
    // Files of the history written and not yet shipped.
    std::vector<TUsendtRegnskapsfil> UsendteRegnskapsfiler();
    // The days that may owe the ledger a reversal (see SkyldigeReverseringer).
    std::vector<TDateTime> DagerMedUreversertErstattet();
    // Files that reached the accounting folder, with the moment, in one real transaction.
    void MarkerSendt(const std::vector<std::string>& filnavn, TDateTime tidspunkt);
    // The cashier figures kept with the settlement when it was made; none when it was
    // made before they were kept.
    std::optional<TKassetall> KontertKassetall(int znr);
    // The mark of the cashier figures the staff were told of; empty when none.
    std::string MeldtEndring(int znr);
    void SlettMeldtEndring(int znr);
    // A settlement's day and stamps; none when there is no such settlement.
    std::optional<TOppgjoerstatus> Oppgjoerstatus(int znr);

    // What the posting file of a settlement says, gathered from the store; the program
    // and machine fields are left to the caller. A settlement that does not exist (under
    // version 3: or is deleted) raises an error naming its ZNR.
    TPosteringsfil LesPosteringsfil(int znr, TPosteringsfilVersjon versjon);
    void MarkerSlettet(int znr);

    // Registers and sales points with receipts in the day's business day, the receipts
    // its lines are posted from (a receipt without a sales point counts for sales point 0).
    std::vector<int> KasserMedSalg(TDateTime dag);
    std::vector<int> UtsalgsstederMedSalg(TDateTime dag);
    // The GLN of each of the numbers that UTSALGSSTED knows (empty when it has none); a
    // number it does not know (a receipt on sales point 0) has no entry.
    std::map<int, std::string> KjenteUtsalgssteder(const std::vector<int>& numre);

private:
    TDataAccessLayer& hovedlag_;
    TDataAccessLayer& salgslag_;
    TLogg& logg_;
    std::function<TSalgsdoegnregel()> doegnregel_;
    std::optional<TSalgsdoegnregel> regel_;
    std::function<TDateTime()> klokke_;

    TDateTime Naa() const { return NaaEtter(klokke_); }
    TSalgsdoegn Salgsdoegn(TDateTime dag);
};

} // namespace sirko
