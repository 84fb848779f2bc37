// The statements of the cash-register file, each with its ":name" markers bound by
// position. Master data and settlements are read from the main store, receipts from the
// sales store; a business day of receipts is the half-open window [FRA, TIL) of receipt
// times, a period of settlements the half-open window [FRA, TIL) of their business days.
#pragma once

namespace sirko::saft::sql {

// Main store.
inline constexpr const char* kFirma =
    "SELECT FORETAKSNR, JURIDISKNAVN, BUTIKKNAVN, BANKKONTONR FROM SYSTEMOPPSETT";
inline constexpr const char* kKontoer =
    "SELECT KONTONR, NAVN FROM DAZIRAZUZSKONTO ORDER BY KONTONR";
inline constexpr const char* kAnsatte =
    "SELECT ANSATTNR, FORNAVN, ETTERNAVN FROM ANSATT ORDER BY ANSATTNR";
inline constexpr const char* kArtikler =
    "SELECT VARENR, VARENAVN, VAREGRUPPENR, MVAPROSENT FROM VARE ORDER BY VARENR";
// The revenue account of a group is that of its department, as the posting has it.
inline constexpr const char* kVaregrupper =
    "SELECT G.VAREGRUPPENR, G.VAREGRUPPENAVN, AK.KONTONR FROM VAREGRUPPE G LEFT JOIN "
    "AVDELINGSKONTO AK ON AK.AVDELINGSNR = G.AVDELINGSNR ORDER BY G.VAREGRUPPENR";
inline constexpr const char* kBetalingsmidler =
    "SELECT BETALINGSMIDDELNR, NAVN, KONTONR, FLGKONTANT FROM BETALINGSMIDDEL ORDER BY "
    "BETALINGSMIDDELNR";
inline constexpr const char* kBankkort = "SELECT TYPENR, NAVN FROM BANKKORT ORDER BY TYPENR";
inline constexpr const char* kSalgssteder =
    "SELECT UTSALGSSTEDNR, UTSALGSSTEDNAVN FROM UTSALGSSTED ORDER BY UTSALGSSTEDNR";
// The store's mapping onto the standard's codes (SaftKoder.h).
inline constexpr const char* kSaftkoder =
    "SELECT KODETYPE, NR, STANDARDKODE, TEKST FROM SAFTKODE ORDER BY KODETYPE, NR";

// The registers' own settlements of the period: one Z report each.
inline constexpr const char* kKasseoppgjoer =
    "SELECT ZNR, COALESCE(UTSALGSSTEDNR, 0) AS UTSALGSSTEDNR, KASSENR, OPPGJOERFORDATO, "
    "OPPGJOERFORETATT, ANTALLNULLSALG, KORRSISTEANTALL, KORRSISTEBELOEP, KORRTIDLIGEREANTALL, "
    "KORRTIDLIGEREBELOEP, INNBETALT, UTBETALT, ANTALLKUNDER, RETURANTALL, RETURBELOEP, "
    "KANSELERINGANTALL, KANSELERINGBELOEP, TRENINGANTALL, TRENINGBELOEP, RABATTANTALL, "
    "RABATTBELOEP, MVABELOEP FROM KASSEOPPGJOER WHERE OPPGJOERFORDATO >= :FRA AND "
    "OPPGJOERFORDATO < :TIL ORDER BY COALESCE(UTSALGSSTEDNR, 0), KASSENR, OPPGJOERFORDATO, "
    "OPPGJOERFORETATT, ZNR";
inline constexpr const char* kKasseoppgjoerBetalinger =
    "SELECT M.ZNR, M.BETALINGSMIDDELNR, M.ANTALL, M.BELOEP FROM KASSEOPPGJOER K JOIN "
    "BETMIDKASSEOPPGJOER M ON M.ZNR = K.ZNR WHERE K.OPPGJOERFORDATO >= :FRA AND "
    "K.OPPGJOERFORDATO < :TIL";
// The business day of each register's first settlement in the store.
inline constexpr const char* kFoersteKasseoppgjoer =
    "SELECT COALESCE(UTSALGSSTEDNR, 0) AS UTSALGSSTEDNR, KASSENR, MIN(OPPGJOERFORDATO) AS DAG "
    "FROM KASSEOPPGJOER GROUP BY COALESCE(UTSALGSSTEDNR, 0), KASSENR";
// The cashiers' settlements of the period, to hold the per-cashier figures against.
inline constexpr const char* kKassereroppgjoer =
    "SELECT ZNR, OPPGJOERFORDATO, ANSATTNR, ANTALLKUNDER, RETURANTALL, RETURBELOEP, "
    "KANSELERINGANTALL, KANSELERINGBELOEP, TRENINGANTALL, TRENINGBELOEP, RABATTANTALL, "
    "RABATTBELOEP, MVABELOEP FROM KASSEREROPPGJOER WHERE OPPGJOERFORDATO >= :FRA AND "
    "OPPGJOERFORDATO < :TIL ORDER BY OPPGJOERFORDATO, ANSATTNR, ZNR";
inline constexpr const char* kKassereroppgjoerBetalinger =
    "SELECT M.ZNR, M.BETALINGSMIDDELNR, M.ANTALL, M.BELOEP FROM KASSEREROPPGJOER K JOIN "
    "BETMIDOPPGJOER M ON M.ZNR = K.ZNR WHERE K.OPPGJOERFORDATO >= :FRA AND "
    "K.OPPGJOERFORDATO < :TIL";

// Sales store: the registers that sold in the period, the VAT rates they sold at, and
// the employees, payment means and card types on their receipts.
inline constexpr const char* kKasser =
    "SELECT DISTINCT UTSALGSSTEDNR, KASSENR FROM BONG WHERE DATOTID >= :FRA AND DATOTID < :TIL "
    "ORDER BY UTSALGSSTEDNR, KASSENR";
inline constexpr const char* kMvaSatser =
    "SELECT DISTINCT BV.MVAPROSENT FROM BONG B JOIN BONGVARE BV ON BV.BONGID = B.BONGID WHERE "
    "B.DATOTID >= :FRA AND B.DATOTID < :TIL";
// The employees, payment means and card types on the period's receipts, in one pass.
inline constexpr const char* kBongerIPerioden =
    "SELECT DISTINCT COALESCE(B.ANSATTNR, 0) AS ANSATTNR, BB.BETALINGSMIDDELNR, "
    "COALESCE(BB.TYPENR, 0) AS TYPENR FROM BONG B LEFT JOIN BONGBETMID BB ON BB.BONGID = "
    "B.BONGID WHERE B.DATOTID >= :FRA AND B.DATOTID < :TIL";
// Sales and returns of each register before the period (receipts whose total is negative
// are returns), to carry the grand totals on from, and its first receipt.
inline constexpr const char* kGrandtotalFoer =
    "SELECT T.UTSALGSSTEDNR, T.KASSENR, SUM(CASE WHEN T.TOTAL >= 0 THEN T.TOTAL ELSE 0 END) AS "
    "SALG, SUM(CASE WHEN T.TOTAL < 0 THEN -T.TOTAL ELSE 0 END) AS RETUR, MIN(T.DATOTID) AS "
    "FOERSTE FROM (SELECT B.UTSALGSSTEDNR, B.KASSENR, B.BONGID, MIN(B.DATOTID) AS DATOTID, "
    "SUM(BV.OMSETNING) AS TOTAL FROM BONG B JOIN BONGVARE BV ON BV.BONGID = B.BONGID WHERE "
    "B.DATOTID < :FRA AND COALESCE(B.FLGKANSELLERT, 'F') <> 'T' AND COALESCE(B.FLGTRENING, 'F') "
    "<> 'T' GROUP BY B.UTSALGSSTEDNR, B.KASSENR, B.BONGID) T GROUP BY T.UTSALGSSTEDNR, T.KASSENR";
// One register's business day: the receipts with their lines (a line's article group by
// its EAN, otherwise by its article), then their payments.
inline constexpr const char* kRegisterdagLinjer =
    "SELECT B.BONGID, B.DATOTID, B.ANSATTNR, B.FLGKANSELLERT, B.FLGTRENING, B.RABATTBELOEP, "
    "BV.BONGVAREID, BV.VARENR, BV.STK, BV.OMSETNING, BV.MVABELOEP, BV.MVAPROSENT, "
    "BV.RABATTBELOEP AS LINJERABATT, E.VAREGRUPPENR FROM BONG B LEFT JOIN BONGVARE BV ON "
    "BV.BONGID = B.BONGID LEFT JOIN EANINFO E ON E.EANNR = BV.EAN WHERE B.DATOTID >= :FRA AND "
    "B.DATOTID < :TIL AND B.UTSALGSSTEDNR = :UTSALGSSTEDNR AND B.KASSENR = :KASSENR ORDER BY "
    "B.DATOTID, B.BONGID, BV.LINJENR";
inline constexpr const char* kRegisterdagBetalinger =
    "SELECT BB.BONGID, BB.BETALINGSMIDDELNR, BB.BELOEP, BB.TYPENR FROM BONG B JOIN BONGBETMID BB "
    "ON BB.BONGID = B.BONGID WHERE B.DATOTID >= :FRA AND B.DATOTID < :TIL AND B.UTSALGSSTEDNR = "
    ":UTSALGSSTEDNR AND B.KASSENR = :KASSENR ORDER BY BB.BONGBETMIDID";

} // namespace sirko::saft::sql
