// The statements of the posting settlement store, each with its ":name" markers bound
// by position through the data access layer. Settlements live in DAZIRAZUZSOPPGJOER
// (header), DAZIRAZUZSOPPGJOERLINJE (lines) and DAZIRAZUZSOPPGJOERGENFELT (generic
// fields); the KONTERINGSOPPGJOER* names are the store's views of the same tables.
#pragma once

namespace sirko::sql {

// Header.
inline constexpr const char* kFinnUgodkjentOppgjoer =
    "SELECT MIN(ZNR) FROM DAZIRAZUZSOPPGJOER WHERE OPPGJOERFORDATO = :Dato AND (GODKJENT IS "
    "NULL) AND (SLETTET IS NULL)";
inline constexpr const char* kStoersteZnr = "select Max(ZNR) from konteringsoppgjoer";
inline constexpr const char* kVirksomhetsId = "SELECT EGENID FROM SYSTEMOPPSETT";
// The receipts of a business day: from its first instant, up to the next day's first.
inline constexpr const char* kBongSpenn =
    "SELECT MIN(DatoTid) as MinDatoTid, MAX(DatoTid) as MaxDatoTid FROM BONG WHERE DATOTID >= "
    ":FraDato AND DATOTID < :TilDato";
inline constexpr const char* kNyttHode =
    "INSERT INTO DAZIRAZUZSOPPGJOER(ZNR, OPPGJOERFORETATT, OPPGJOERFORDATO, FOERSTESALG, "
    "SISTESALG, VIRKSOMHETSID, OPPRETTET) VALUES (:ZNR, :OPPGJOERFORETATT, :OPPGJOERFORDATO, "
    ":FOERSTESALG, :SISTESALG, :VIRKSOMHETSID, :OPPRETTET)";
inline constexpr const char* kGjenbruktHode =
    "UPDATE DAZIRAZUZSOPPGJOER SET OPPGJOERFORETATT = :OPPGJOERFORETATT, FOERSTESALG = "
    ":FOERSTESALG, SISTESALG = :SISTESALG WHERE ZNR = :ZNR ";
inline constexpr const char* kSlettLinjer = "delete from konteringsoppgjoerlinje where znr=:znr";
inline constexpr const char* kSlettGenFelt = "delete from konteringsoppgjoergenfelt where znr=:znr";
inline constexpr const char* kSlettHode = "DELETE FROM DAZIRAZUZSOPPGJOER WHERE ZNR = :ZNR";
inline constexpr const char* kGodkjenn =
    "UPDATE DAZIRAZUZSOPPGJOER SET GODKJENT = :dato WHERE ZNR = :ZNR";
inline constexpr const char* kGodkjenteUeksporterte =
    "SELECT ZNR, OPPGJOERFORDATO FROM DAZIRAZUZSOPPGJOER WHERE (GODKJENT is not NULL) AND "
    "(XMLGENERERT is NULL) AND (SLETTET IS NULL) ORDER BY ZNR";
inline constexpr const char* kMarkerEksportert =
    "UPDATE DAZIRAZUZSOPPGJOER SET XMLGENERERT = :dato WHERE ZNR = :ZNR";
inline constexpr const char* kMarkerSlettet =
    "UPDATE DAZIRAZUZSOPPGJOER SET SLETTET=:SLETTET WHERE ZNR = :ZNR";

// The job's view of the days: which have a live settlement, approved or not, exported or
// not.
inline constexpr const char* kOppgjoerForDato =
    "SELECT ZNR, GODKJENT FROM DAZIRAZUZSOPPGJOER WHERE OPPGJOERFORDATO = :DATO AND SLETTET IS "
    "NULL ORDER BY ZNR";
inline constexpr const char* kEksportert =
    "SELECT XMLGENERERT FROM DAZIRAZUZSOPPGJOER WHERE ZNR = :ZNR";
// When the day's cashier and day settlements were last changed, to be compared with the
// moment its posting settlement was approved.
inline constexpr const char* kSisteKildeendring =
    "SELECT MAX(ENDRET) FROM (SELECT ENDRET FROM KASSEREROPPGJOER WHERE OPPGJOERFORDATO >= "
    ":FRA1 AND OPPGJOERFORDATO < :TIL1 UNION ALL SELECT ENDRET FROM DAGSOPPGJOER WHERE "
    "OPPGJOERFORDATO >= :FRA2 AND OPPGJOERFORDATO < :TIL2) ENDRINGER";
inline constexpr const char* kUgodkjenteForDato =
    "SELECT ZNR, OPPGJOERFORDATO FROM DAZIRAZUZSOPPGJOER WHERE (OPPGJOERFORDATO=:DATO) AND "
    "(GODKJENT IS NULL) AND (SLETTET IS NULL) ORDER BY ZNR";
inline constexpr const char* kUferdigeOppgjoer =
    "SELECT ZNR, OPPGJOERFORDATO, GODKJENT, XMLGENERERT FROM DAZIRAZUZSOPPGJOER WHERE "
    "OPPGJOERFORDATO>=:DATO AND SLETTET IS NULL ORDER BY OPPGJOERFORDATO";
// The days of the window that have a live settlement, in one pass instead of one
// question per day.
inline constexpr const char* kOppgjorteDager =
    "SELECT DISTINCT OPPGJOERFORDATO FROM DAZIRAZUZSOPPGJOER WHERE OPPGJOERFORDATO>=:DATO AND "
    "SLETTET IS NULL";
inline constexpr const char* kUsendteOppgjoer =
    "SELECT ZNR, OPPGJOERFORDATO, GODKJENT FROM DAZIRAZUZSOPPGJOER WHERE (XMLGENERERT IS NULL) "
    "AND OPPGJOERFORDATO<=:MAKSDATO AND (SLETTET IS NULL) ORDER BY ZNR";

// The ledger's history of files (DAZIRAZUZSSENDT): every posting file and reversal the
// export wrote, by name, with its settlement, the settlement a reversal takes back, the
// day, the moment of the export's stamp and the moment it was shipped.
inline constexpr const char* kNyRegnskapsfil =
    "INSERT INTO DAZIRAZUZSSENDT (FILNAVN, ZNR, REVERSERER, OPPGJOERFORDATO, SKREVET) VALUES "
    "(:FILNAVN, :ZNR, :REVERSERER, :OPPGJOERFORDATO, :SKREVET)";
inline constexpr const char* kRegnskapsfilSendt =
    "UPDATE DAZIRAZUZSSENDT SET SENDT = :SENDT WHERE FILNAVN = :FILNAVN AND SENDT IS NULL";
inline constexpr const char* kDagensRegnskapsfiler =
    "SELECT FILNAVN, ZNR, REVERSERER, SENDT FROM DAZIRAZUZSSENDT WHERE OPPGJOERFORDATO = :DATO "
    "ORDER BY SKREVET, FILNAVN";
inline constexpr const char* kDagensOppgjoer =
    "SELECT ZNR, SLETTET, XMLGENERERT FROM DAZIRAZUZSOPPGJOER WHERE OPPGJOERFORDATO = :DATO";
// The replaced settlements of a day that the store chose to reverse (generic field 3107,
// VERDI1, on their replacement, ZNR).
inline constexpr const char* kDagensReverseringsvalg =
    "SELECT G.ZNR, G.VERDI1 FROM DAZIRAZUZSOPPGJOERGENFELT G INNER JOIN DAZIRAZUZSOPPGJOER K ON "
    "K.ZNR = G.ZNR WHERE G.FELTNR = :FELTNR AND K.OPPGJOERFORDATO = :DATO";
// The files written and not yet shipped, with whether their settlement was replaced since.
inline constexpr const char* kUsendteRegnskapsfiler =
    "SELECT S.FILNAVN, S.ZNR, S.REVERSERER, S.OPPGJOERFORDATO, K.SLETTET, K.ZNR AS FINNES FROM "
    "DAZIRAZUZSSENDT S LEFT JOIN DAZIRAZUZSOPPGJOER K ON K.ZNR = S.ZNR WHERE S.SENDT IS NULL "
    "ORDER BY S.FILNAVN";
// The days where a replaced settlement's shipped posting file has no shipped reversal:
// the only days that may owe the ledger one.
inline constexpr const char* kDagerMedUreversertErstattet =
    "SELECT DISTINCT S.OPPGJOERFORDATO FROM DAZIRAZUZSSENDT S INNER JOIN DAZIRAZUZSOPPGJOER K ON "
    "K.ZNR = S.ZNR WHERE S.REVERSERER IS NULL AND S.SENDT IS NOT NULL AND K.SLETTET IS NOT NULL "
    "AND NOT EXISTS (SELECT 1 FROM DAZIRAZUZSSENDT R WHERE R.REVERSERER = S.ZNR AND R.SENDT IS "
    "NOT NULL) ORDER BY S.OPPGJOERFORDATO";
// The cashier figures kept with a settlement when it was made, and the state told since.
inline constexpr const char* kKontertKassetall =
    "SELECT FELTNR, FELTDATA1, VERDI1 FROM DAZIRAZUZSOPPGJOERGENFELT WHERE ZNR = :ZNR AND FELTNR "
    "IN (:FORVENTET, :TALT)";
inline constexpr const char* kMeldtEndring =
    "SELECT FELTDATA1 FROM DAZIRAZUZSOPPGJOERGENFELT WHERE ZNR = :ZNR AND FELTNR = :FELTNR";
inline constexpr const char* kSlettMeldtEndring =
    "DELETE FROM DAZIRAZUZSOPPGJOERGENFELT WHERE ZNR = :ZNR AND FELTNR = :FELTNR";
inline constexpr const char* kOppgjoerstatus =
    "SELECT OPPGJOERFORDATO, SLETTET, XMLGENERERT FROM DAZIRAZUZSOPPGJOER WHERE ZNR = :ZNR";

// Lines.
inline constexpr const char* kNyLinje =
    "INSERT INTO DAZIRAZUZSOPPGJOERLINJE(ZNR, DATO, UTSALGSSTEDNR, AVDELINGSNR, DEBETKONTONR, "
    "DEBETBELOEP, KREDITKONTONR, KREDITBELOEP, MVAPROSENT, FRITEKST1, FRITEKST2, FRITEKST3) "
    "VALUES (:ZNR, :DATO, :UTSALGSSTEDNR, :AVDELINGSNR, :DEBETKONTONR, :DEBETBELOEP, "
    ":KREDITKONTONR, :KREDITBELOEP, :MVAPROSENT, :FRITEKST1, :FRITEKST2, :FRITEKST3)";

// Penny rounding. A line without a sales point belongs to sales point 0, in the sums
// as in the search for its rounding line; the rounding line is changed by its key.
inline constexpr const char* kSummer =
    "select sum(debetbeloep) as debetbeloep, sum(kreditbeloep) as kreditbeloep from "
    "konteringsoppgjoerlinje where znr=:znr";
inline constexpr const char* kSummerPerUtsalgssted =
    "select coalesce(utsalgsstednr, 0) as utsalgsstednr, sum(debetbeloep) as debetbeloep, "
    "sum(kreditbeloep) as kreditbeloep from konteringsoppgjoerlinje where znr=:znr group by "
    "coalesce(utsalgsstednr, 0) order by 1";
inline constexpr const char* kAvrundingslinje =
    "select DAZIRAZUZSOPPGJOERLINJEID, KREDITBELOEP from DAZIRAZUZSOPPGJOERLINJE where "
    "kreditkontonr=:kreditkontonr and znr=:znr and coalesce(utsalgsstednr, 0)=:utsalgsstednr "
    "order by "
    "DAZIRAZUZSOPPGJOERLINJEID";
inline constexpr const char* kOppdaterAvrunding =
    "UPDATE DAZIRAZUZSOPPGJOERLINJE SET KREDITBELOEP=:KREDITBELOEP WHERE "
    "DAZIRAZUZSOPPGJOERLINJEID=:DAZIRAZUZSOPPGJOERLINJEID";

// Approval.
inline constexpr const char* kGodkjenningssummer =
    "SELECT K.ZNR, K.OPPGJOERFORDATO, SUM(KL.DEBETBELOEP) AS DEBETBELOEP, SUM(KL.KREDITBELOEP) "
    "AS KREDITBELOEP FROM DAZIRAZUZSOPPGJOER K INNER JOIN DAZIRAZUZSOPPGJOERLINJE KL ON "
    "KL.ZNR=K.ZNR WHERE K.ZNR=:ZNR GROUP BY K.ZNR, K.OPPGJOERFORDATO";

// Receipts of a business day (sales database), for the generic fields of registers and
// sales points. A receipt without a sales point counts for sales point 0.
inline constexpr const char* kKasserMedSalg =
    "SELECT DISTINCT(KASSENR) FROM BONG WHERE DATOTID >= :FraDato AND DATOTID < :TilDato";
inline constexpr const char* kUtsalgsstederMedSalg =
    "SELECT DISTINCT(COALESCE(UTSALGSSTEDNR, 0)) FROM BONG WHERE DATOTID >= :FraDato AND "
    "DATOTID < :TilDato";
inline constexpr const char* kUtsalgsstedGln =
    "SELECT UTSALGSSTEDNR, GLN FROM UTSALGSSTED WHERE UTSALGSSTEDNR = :UTSALGSSTEDNR";

// The posting file. Registers and sales points are ordered by number, so that a
// settlement always gives the same file; the version 2 key takes the GLN of the first
// sales point in that order.
inline constexpr const char* kPosteringsfilOppgjoerV2 =
    "SELECT OPPGJOERFORDATO FROM DAZIRAZUZSOPPGJOER WHERE ZNR = :znr";
inline constexpr const char* kPosteringsfilOppgjoerV3 =
    "SELECT ZNR, OPPGJOERFORDATO, REVISJON FROM DAZIRAZUZSOPPGJOER WHERE ZNR = :ZNR AND "
    "SLETTET IS NULL";
inline constexpr const char* kPosteringsfilButikk =
    "SELECT BUTIKKNR, EANLOKASJONSNR FROM SYSTEMOPPSETT";
inline constexpr const char* kPosteringsfilUtsalgsstedGln =
    "SELECT FELTDATA1 as GLN FROM DAZIRAZUZSOPPGJOERGENFELT WHERE ZNR = :ZNR AND FELTNR = "
    ":FELTNR ORDER BY VERDI1";
inline constexpr const char* kPosteringsfilButikkGln =
    "SELECT EANLOKASJONSNR as GLN FROM SYSTEMOPPSETT";
// The header fields, in the file's order; each column whose name has a field code
// becomes one field.
inline constexpr const char* kPosteringsfilOppgjoersfelt =
    "SELECT VIRKSOMHETSID, FOERSTESALG, SISTESALG FROM DAZIRAZUZSOPPGJOER WHERE ZNR = :ZNR";
inline constexpr const char* kPosteringsfilKasser =
    "SELECT VERDI1 AS KASSENR FROM DAZIRAZUZSOPPGJOERGENFELT WHERE ZNR = :ZNR AND FELTNR = "
    ":FELTNR ORDER BY VERDI1";
inline constexpr const char* kPosteringsfilUtsalgssteder =
    "SELECT VERDI1 AS UTSALGSSTEDNR, FELTDATA1 AS GLN FROM DAZIRAZUZSOPPGJOERGENFELT WHERE ZNR "
    "= :ZNR AND FELTNR = :FELTNR ORDER BY VERDI1";
inline constexpr const char* kPosteringsfilFirma =
    "SELECT FORETAKSNR, JURIDISKNAVN FROM SYSTEMOPPSETT";
inline constexpr const char* kPosteringsfilLinjer =
    "SELECT * FROM DAZIRAZUZSOPPGJOERLINJE WHERE ZNR = :ZNR ORDER BY DAZIRAZUZSOPPGJOERLINJEID";

} // namespace sirko::sql
