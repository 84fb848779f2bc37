// The statements the posting job uses to decide which days to settle. Dates are bound
// as date-times; the tables are the settlement headers, the receipts and the cashier
// and day settlements.
#pragma once

namespace sirko::jobbsql {

inline constexpr const char* kAntallBonger =
    "SELECT COUNT(*) FROM BONG WHERE DATOTID>=:FRADATO AND DATOTID<:TILDATO";
inline constexpr const char* kOppgjoerForDato =
    "SELECT ZNR, GODKJENT FROM DAZIRAZUZSOPPGJOER WHERE OPPGJOERFORDATO = :DATO AND SLETTET IS "
    "NULL ORDER BY ZNR";
inline constexpr const char* kUgodkjenteForDato =
    "SELECT ZNR, OPPGJOERFORDATO FROM DAZIRAZUZSOPPGJOER WHERE (OPPGJOERFORDATO=:DATO) AND "
    "(GODKJENT IS NULL) AND (SLETTET IS NULL) ORDER BY ZNR";
inline constexpr const char* kFoersteBong = "SELECT MIN(DATOTID) FROM BONG";
inline constexpr const char* kUferdigeOppgjoer =
    "SELECT ZNR, OPPGJOERFORDATO, GODKJENT, XMLGENERERT FROM DAZIRAZUZSOPPGJOER WHERE "
    "OPPGJOERFORDATO>=:DATO AND SLETTET IS NULL ORDER BY OPPGJOERFORDATO";
inline constexpr const char* kEndredeDager =
    "select distinct oppgjoerfordato from kassereroppgjoer where endret>=:dato1 union select "
    "distinct oppgjoerfordato from dagsoppgjoer where endret>=:dato2 ";
// The days of the window that have a live settlement, in one pass instead of one
// question per day.
inline constexpr const char* kOppgjorteDager =
    "SELECT DISTINCT OPPGJOERFORDATO FROM DAZIRAZUZSOPPGJOER WHERE OPPGJOERFORDATO>=:DATO AND "
    "SLETTET IS NULL";
inline constexpr const char* kUsendteOppgjoer =
    "SELECT ZNR, OPPGJOERFORDATO, GODKJENT FROM DAZIRAZUZSOPPGJOER WHERE (XMLGENERERT IS NULL) "
    "AND OPPGJOERFORDATO<=:MAKSDATO AND (SLETTET IS NULL) ORDER BY ZNR";

} // namespace sirko::jobbsql
