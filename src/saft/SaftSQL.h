// The statements of the cash-register file, each with its ":name" markers bound by
// position. Master data is read from the main store, receipts from the sales store;
// a business day is the half-open window [FRA, TIL) of receipt times.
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
inline constexpr const char* kSalgssteder =
    "SELECT UTSALGSSTEDNR, UTSALGSSTEDNAVN FROM UTSALGSSTED ORDER BY UTSALGSSTEDNR";

// Sales store: the registers that sold in the period, and the VAT rates they sold at.
inline constexpr const char* kKasser =
    "SELECT DISTINCT UTSALGSSTEDNR, KASSENR FROM BONG WHERE DATOTID >= :FRA AND DATOTID < :TIL "
    "ORDER BY UTSALGSSTEDNR, KASSENR";
inline constexpr const char* kMvaSatser =
    "SELECT DISTINCT BV.MVAPROSENT FROM BONG B JOIN BONGVARE BV ON BV.BONGID = B.BONGID WHERE "
    "B.DATOTID >= :FRA AND B.DATOTID < :TIL";
// Sales and returns of each register before the period (receipts whose total is negative
// are returns), to carry the grand totals on from.
inline constexpr const char* kGrandtotalFoer =
    "SELECT T.UTSALGSSTEDNR, T.KASSENR, SUM(CASE WHEN T.TOTAL >= 0 THEN T.TOTAL ELSE 0 END) AS "
    "SALG, SUM(CASE WHEN T.TOTAL < 0 THEN -T.TOTAL ELSE 0 END) AS RETUR FROM (SELECT "
    "B.UTSALGSSTEDNR, B.KASSENR, B.BONGID, SUM(BV.OMSETNING) AS TOTAL FROM BONG B JOIN BONGVARE "
    "BV ON BV.BONGID = B.BONGID WHERE B.DATOTID < :FRA AND COALESCE(B.FLGKANSELLERT, 'F') <> 'T' "
    "AND COALESCE(B.FLGTRENING, 'F') <> 'T' GROUP BY B.UTSALGSSTEDNR, B.KASSENR, B.BONGID) T "
    "GROUP BY T.UTSALGSSTEDNR, T.KASSENR";
// One register's business day: the receipts with their lines (a line's article group by
// its EAN, otherwise by its article), then their payments.
inline constexpr const char* kRegisterdagLinjer =
    "SELECT B.BONGID, B.DATOTID, B.FLGKANSELLERT, B.FLGTRENING, B.RABATTBELOEP, BV.BONGVAREID, "
    "BV.VARENR, BV.STK, BV.OMSETNING, BV.MVABELOEP, BV.MVAPROSENT, BV.RABATTBELOEP AS "
    "LINJERABATT, E.VAREGRUPPENR FROM BONG B LEFT JOIN BONGVARE BV ON BV.BONGID = B.BONGID LEFT "
    "JOIN EANINFO E ON E.EANNR = BV.EAN WHERE B.DATOTID >= :FRA AND B.DATOTID < :TIL AND "
    "B.UTSALGSSTEDNR = :UTSALGSSTEDNR AND B.KASSENR = :KASSENR ORDER BY B.DATOTID, B.BONGID, "
    "BV.LINJENR";
inline constexpr const char* kRegisterdagBetalinger =
    "SELECT BB.BONGID, BB.BETALINGSMIDDELNR, BB.BELOEP FROM BONG B JOIN BONGBETMID BB ON "
    "BB.BONGID = B.BONGID WHERE B.DATOTID >= :FRA AND B.DATOTID < :TIL AND B.UTSALGSSTEDNR = "
    ":UTSALGSSTEDNR AND B.KASSENR = :KASSENR ORDER BY BB.BONGBETMIDID";

} // namespace sirko::saft::sql
