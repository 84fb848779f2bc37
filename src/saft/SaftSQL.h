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
} // namespace sirko::saft::sql
