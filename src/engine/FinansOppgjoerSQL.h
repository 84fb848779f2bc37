// The fixed statements of the figures module: the company row, the day list, the name
// look-ups, the sales points of the period's receipts. Values always reach them as
// bound ":name" parameters.
#pragma once

namespace sirko {

inline constexpr const char* kSqlSystem =
    "SELECT BUTIKKNR, JURIDISKNAVN, EANLOKASJONSNR, EGENID, BUTIKKNAVN, FORETAKSNR "
    "FROM SYSTEMOPPSETT";

// The day list: the calendar's days of the period and one "Sum perioden" row dated
// 2059-12-31 (taken from a calendar day that always exists), in date order.
inline constexpr const char* kSqlDagListeMSSQL =
    "select dato,UKEDAGNAVN from dag where dato >= :fradato and dato <= :tildato union\n"
    "select cast ('2059-12-31' as datetime) as dato, \n"
    "cast('Sum perioden' as varchar(50))as UKEDAGNAVN from dag where dato = '2005-12-31'\n"
    "order by dato";
inline constexpr const char* kSqlDagListe =
    "select dato,UKEDAGNAVN from dag where dato >= :fradato and dato <= :tildato union\n"
    "select cast ('2059-12-31' as date) as dato, \n"
    "cast('Sum perioden' as varchar(50))as UKEDAGNAVN from dag where dato = cast "
    "('2005-12-31' as date)\n"
    "order by dato";

// The sales points the period's receipts carry (sales database); a receipt without one
// belongs to sales point 0. Bound like a definition's statement, so it sees the same
// window as the statements of a sales point loop.
inline constexpr const char* kSqlUtsalgsstederMedBonger =
    "SELECT DISTINCT COALESCE(UTSALGSSTEDNR, 0) AS UTSALGSSTEDNR FROM BONG "
    "WHERE DATOTID >= :fradato AND DATOTID < :tildato";

inline constexpr const char* kSqlAnsattKasserer =
    "SELECT FORNAVN, ETTERNAVN FROM ANSATT WHERE KASSERERNR=:KASSERERNR";
inline constexpr const char* kSqlAnsattHistoriskKasserer =
    "SELECT FORNAVN, ETTERNAVN FROM ANSATT WHERE HISTORISKKASSERERNR=:KASSERERNR";
inline constexpr const char* kSqlUtsalgssteder =
    "SELECT UTSALGSSTEDNR, UTSALGSSTEDNAVN FROM UTSALGSSTED ORDER BY UTSALGSSTEDNR";
inline constexpr const char* kSqlKontoer =
    "SELECT KONTONR, NAVN FROM DAZIRAZUZSKONTO ORDER BY KONTONR";
inline constexpr const char* kSqlAvdelinger =
    "SELECT AVDELINGSNR, AVDELINGSNAVN FROM AVDELING ORDER BY AVDELINGSNR";
inline constexpr const char* kSqlBankKonto = "SELECT BANKKONTONR FROM SYSTEMOPPSETT";
inline constexpr const char* kSqlVareegenskaper =
    "SELECT VAREEGENSKAPNR, VAREEGENSKAPNAVN FROM VAREEGENSKAP ORDER BY VAREEGENSKAPNR";
inline constexpr const char* kSqlKasseNrListe =
    "SELECT VERDI1 AS KASSENR FROM DAZIRAZUZSOPPGJOERGENFELT WHERE ZNR=:ZNR AND FELTNR=:FELTNR";
inline constexpr const char* kSqlVaregrupper =
    "SELECT VAREGRUPPENR, VAREGRUPPENAVN FROM VAREGRUPPE ORDER BY VAREGRUPPENR";
inline constexpr const char* kSqlUnderavdelinger =
    "SELECT UNDERAVDELINGSNR, UNDERAVDELINGSNAVN FROM UNDERAVDELING ORDER BY UNDERAVDELINGSNR";

} // namespace sirko
