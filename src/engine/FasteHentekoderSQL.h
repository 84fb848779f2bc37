// The statements of the fixed fetch codes: for each code a main query (one row per
// settlement, cashier, till or day) and a companion query with the payment means of
// the same selection, plus the VAT, bag, bank-card and line-settlement statements.
// They are written in the common dialect ("||", "as date)" casts) and the layer
// rewrites them for the database in use, so one text serves the embedded store and
// SQL Server. The period always arrives as the bound markers :fradato and :tildato.
//
// The column order of the main queries is part of the formula contract: the period
// formulas of codes 38 and 39 read the dates at positions 2 and 3.
#pragma once

namespace sirko {

// The 37 figure columns of a settlement row, as they are and summed under their names.
#define SIRKO_OPPGJOERTALL                                                                         \
    "ANTALLKUNDER, ANTALLVARER, ANTALLVARERSCANNET, MENGDEVARER, "                                 \
    "KORRSISTEANTALL, KORRSISTEANTALLOPPTALT, KORRSISTEBELOEP, KORRSISTEBELOEPOPPTALT, "           \
    "KORRTIDLIGEREANTALL, KORRTIDLIGEREANTALLOPPTALT, KORRTIDLIGEREBELOEP, "                       \
    "KORRTIDLIGEREBELOEPOPPTALT, "                                                                 \
    "RABATTANTALL, RABATTANTALLOPPTALT, RABATTBELOEP, RABATTBELOEPOPPTALT, "                       \
    "PANTANTALL, PANTANTALLOPPTALT, PANTBELOEP, PANTBELOEPOPPTALT, "                               \
    "ANTALLNULLSALG, TRENINGANTALL, TRENINGBELOEP, KANSELERINGANTALL, "                            \
    "KANSELERINGBELOEP, RETURANTALL, RETURANTALLOPPTALT, RETURBELOEP, "                            \
    "RETURBELOEPOPPTALT, INNBETALT, INNBETALTOPPTALT, UTBETALT, "                                  \
    "UTBETALTOPPTALT, PARKERTANTALL, PARKERTBELOEP, BAEREPOSERANTALL, "                            \
    "MVABELOEP "

// Each figure column of SIRKO_OPPGJOERTALL, summed and aliased back to its own name, so a formula
// reads PANTBELOEP the same way from a single settlement row and from a summed row. The two lists
// must keep the same names.
#define SIRKO_OPPGJOERSUMMER                                                                       \
    "SUM(ANTALLKUNDER) AS ANTALLKUNDER, SUM(ANTALLVARER) AS ANTALLVARER, "                         \
    "SUM(ANTALLVARERSCANNET) AS ANTALLVARERSCANNET, SUM(MENGDEVARER) AS MENGDEVARER, "             \
    "SUM(KORRSISTEANTALL) AS KORRSISTEANTALL, SUM(KORRSISTEANTALLOPPTALT) AS "                     \
    "KORRSISTEANTALLOPPTALT, "                                                                     \
    "SUM(KORRSISTEBELOEP) AS KORRSISTEBELOEP, SUM(KORRSISTEBELOEPOPPTALT) AS "                     \
    "KORRSISTEBELOEPOPPTALT, "                                                                     \
    "SUM(KORRTIDLIGEREANTALL) AS KORRTIDLIGEREANTALL, SUM(KORRTIDLIGEREANTALLOPPTALT) AS "         \
    "KORRTIDLIGEREANTALLOPPTALT, "                                                                 \
    "SUM(KORRTIDLIGEREBELOEP) AS KORRTIDLIGEREBELOEP, SUM(KORRTIDLIGEREBELOEPOPPTALT) AS "         \
    "KORRTIDLIGEREBELOEPOPPTALT, "                                                                 \
    "SUM(RABATTANTALL) AS RABATTANTALL, SUM(RABATTANTALLOPPTALT) AS RABATTANTALLOPPTALT, "         \
    "SUM(RABATTBELOEP) AS RABATTBELOEP, SUM(RABATTBELOEPOPPTALT) AS RABATTBELOEPOPPTALT, "         \
    "SUM(PANTANTALL) AS PANTANTALL, SUM(PANTANTALLOPPTALT) AS PANTANTALLOPPTALT, "                 \
    "SUM(PANTBELOEP) AS PANTBELOEP, SUM(PANTBELOEPOPPTALT) AS PANTBELOEPOPPTALT, "                 \
    "SUM(ANTALLNULLSALG) AS ANTALLNULLSALG, SUM(TRENINGANTALL) AS TRENINGANTALL, "                 \
    "SUM(TRENINGBELOEP) AS TRENINGBELOEP, SUM(KANSELERINGANTALL) AS KANSELERINGANTALL, "           \
    "SUM(KANSELERINGBELOEP) AS KANSELERINGBELOEP, SUM(RETURANTALL) AS RETURANTALL, "               \
    "SUM(RETURANTALLOPPTALT) AS RETURANTALLOPPTALT, SUM(RETURBELOEP) AS RETURBELOEP, "             \
    "SUM(RETURBELOEPOPPTALT) AS RETURBELOEPOPPTALT, SUM(INNBETALT) AS INNBETALT, "                 \
    "SUM(INNBETALTOPPTALT) AS INNBETALTOPPTALT, SUM(UTBETALT) AS UTBETALT, "                       \
    "SUM(UTBETALTOPPTALT) AS UTBETALTOPPTALT, SUM(PARKERTANTALL) AS PARKERTANTALL, "               \
    "SUM(PARKERTBELOEP) AS PARKERTBELOEP, SUM(BAEREPOSERANTALL) AS BAEREPOSERANTALL, "             \
    "SUM(MVABELOEP) AS MVABELOEP "

// Aliased to the column names of SIRKO_BETMIDRADER, so summed and single companion rows offer the
// same columns to the payment-means index.
#define SIRKO_BETMIDSUMMER                                                                         \
    "SUM(BMO.ANTALL) AS ANTALL, SUM(BMO.BELOEP) AS BELOEP, "                                       \
    "SUM(BMO.ANTALLOPPTALT) AS ANTALLOPPTALT, SUM(BMO.BELOEPOPPTALT) AS BELOEPOPPTALT, "           \
    "SUM(BMO.OMSETNING) AS OMSETNING "
// Unsummed companion columns, used where the main query returns one row per settlement (codes 10,
// 20 and 30).
#define SIRKO_BETMIDRADER                                                                          \
    "BMO.ANTALL, BMO.BELOEP, BMO.ANTALLOPPTALT, BMO.BELOEPOPPTALT, BMO.OMSETNING "
// OPPGJOERFORDATO of every row that stands for the whole period rather than one day, and DATO of
// the second half of kSqlPosenr; the fetch code copies it to DATO like any date.
#define SIRKO_SUMDATO "cast('2059-12-31' as date)"
// a is the table alias and both ends are included. SIRKO_PERIODE("KO") expands to WHERE
// KO.OPPGJOERFORDATO >= :fradato AND KO.OPPGJOERFORDATO <= :tildato, ending in a space so a GROUP
// BY, ORDER BY or AND can follow directly.
#define SIRKO_PERIODE(a)                                                                           \
    "WHERE " a ".OPPGJOERFORDATO >= :fradato AND " a ".OPPGJOERFORDATO <= :tildato "
// An inner join, so a cashier settlement whose ANSATTNR has no ANSATT row is left out of codes 10,
// 11 and 14 and of kSqlPosenr.
#define SIRKO_KASSERER_FRA                                                                         \
    "FROM KASSEREROPPGJOER KO INNER JOIN ANSATT A ON A.ANSATTNR = KO.ANSATTNR "
// The settlement keeps the alias KO, so SIRKO_PERIODE("KO") filters the companion rows by their
// settlement's date; rows join on ZNR alone.
#define SIRKO_BETMID_KASSERER_FRA                                                                  \
    "FROM BETMIDOPPGJOER BMO INNER JOIN KASSEREROPPGJOER KO ON KO.ZNR = BMO.ZNR "
// The till variant: payment means of the till settlements, joined on ZNR.
#define SIRKO_BETMID_KASSE_FRA                                                                     \
    "FROM BETMIDKASSEOPPGJOER BMO INNER JOIN KASSEOPPGJOER KO ON KO.ZNR = BMO.ZNR "
// The day variant, used by codes 30 and 39 and by HentKode38's day rows.
#define SIRKO_BETMID_DAG_FRA                                                                       \
    "FROM BETMIDDAGSOPPGJOER BMO INNER JOIN DAGSOPPGJOER KO ON KO.ZNR = BMO.ZNR "

// 10: one row per cashier settlement.
inline constexpr const char* kSqlKode10 =
    "SELECT KO.ZNR, A.ANSATTNR, A.KASSERERNR, A.FORNAVN || ' ' || A.ETTERNAVN AS INFOSTR, "
    "KO.OPPGJOERFORETATT, KO.OPPGJOERFORDATO, KO.FOERSTESALG, KO.SISTESALG, KO.POSENR, "
    "KO.ZNR AS LINKID, " SIRKO_OPPGJOERTALL SIRKO_KASSERER_FRA SIRKO_PERIODE(
        "KO") "ORDER BY A.KASSERERNR";
// LINKID is the settlement number, as in kSqlKode10, so each main row and its payment-means rows
// share a link value.
inline constexpr const char* kSqlKode10BetMid =
    "SELECT KO.OPPGJOERFORDATO, BMO.ZNR, BMO.BETALINGSMIDDELNR, BMO.ZNR AS "
    "LINKID, " SIRKO_BETMIDRADER SIRKO_BETMID_KASSERER_FRA SIRKO_PERIODE("KO");

// 11: per cashier and day.
inline constexpr const char* kSqlKode11 =
    "SELECT A.ANSATTNR, A.KASSERERNR, A.FORNAVN || ' ' || A.ETTERNAVN AS INFOSTR, "
    "KO.OPPGJOERFORDATO, MIN(KO.FOERSTESALG) AS FOERSTESALG, MAX(KO.SISTESALG) AS SISTESALG, "
    "A.ANSATTNR AS LINKID, SUM(KO.ZNR) AS ZNR, " SIRKO_OPPGJOERSUMMER SIRKO_KASSERER_FRA
        SIRKO_PERIODE(
            "KO") "GROUP BY A.ANSATTNR, A.KASSERERNR, A.FORNAVN, A.ETTERNAVN, KO.OPPGJOERFORDATO "
                  "ORDER BY A.KASSERERNR";
// LINKID is ANSATTNR, as in kSqlKode11, and the date is grouped too, giving one row per payment
// means, employee and day.
inline constexpr const char* kSqlKode11BetMid =
    "SELECT 999999 AS ZNR, BMO.BETALINGSMIDDELNR, KO.ANSATTNR AS LINKID, "
    "KO.OPPGJOERFORDATO, " SIRKO_BETMIDSUMMER SIRKO_BETMID_KASSERER_FRA SIRKO_PERIODE(
        "KO") "GROUP BY BMO.BETALINGSMIDDELNR, KO.ANSATTNR, KO.OPPGJOERFORDATO";

// 12 and 22: per day; main and companion rows link by the date.
#define SIRKO_PER_DAG(tabell)                                                                      \
    "SELECT KO.OPPGJOERFORDATO, 999999 AS ZNR, MIN(KO.FOERSTESALG) AS FOERSTESALG, "               \
    "MAX(KO.SISTESALG) AS SISTESALG, KO.OPPGJOERFORDATO AS LINKID, " SIRKO_OPPGJOERSUMMER          \
    "FROM " tabell                                                                                 \
    " KO " SIRKO_PERIODE("KO") "GROUP BY KO.OPPGJOERFORDATO ORDER BY KO.OPPGJOERFORDATO"
// fra is one of the SIRKO_BETMID_*_FRA clauses; LINKID is the date, as in SIRKO_PER_DAG.
#define SIRKO_BETMID_PER_DAG(fra)                                                                  \
    "SELECT 999999 AS ZNR, KO.OPPGJOERFORDATO, KO.OPPGJOERFORDATO AS LINKID, "                     \
    "BMO.BETALINGSMIDDELNR, " SIRKO_BETMIDSUMMER fra SIRKO_PERIODE(                                \
        "KO") "GROUP BY KO.OPPGJOERFORDATO, BMO.BETALINGSMIDDELNR"
// HentKode38 also reads this statement, for the counted OPPTALT sums of each day.
inline constexpr const char* kSqlKode12 = SIRKO_PER_DAG("KASSEREROPPGJOER");
// HentKode38 matches these rows to the day companion rows on date and payment means number.
inline constexpr const char* kSqlKode12BetMid = SIRKO_BETMID_PER_DAG(SIRKO_BETMID_KASSERER_FRA);
// The same per-day sums over the till settlements.
inline constexpr const char* kSqlKode22 = SIRKO_PER_DAG("KASSEOPPGJOER");
// The till companion, one row per date and payment means.
inline constexpr const char* kSqlKode22BetMid = SIRKO_BETMID_PER_DAG(SIRKO_BETMID_KASSE_FRA);

// 13, 23 and 39: one period total (always one row, NULL sums on an empty period).
#define SIRKO_PERIODESUM(tabell)                                                                   \
    "SELECT " SIRKO_SUMDATO " AS OPPGJOERFORDATO, 999999 AS ZNR, "                                 \
    "MIN(KO.FOERSTESALG) AS FOERSTESALG, MAX(KO.SISTESALG) AS SISTESALG, 999999 AS "               \
    "LINKID, " SIRKO_OPPGJOERSUMMER "FROM " tabell " KO " SIRKO_PERIODE("KO")
// Grouped by payment means only, so each means has one row for the whole period under the total
// date.
#define SIRKO_BETMID_PERIODESUM(fra)                                                               \
    "SELECT 999999 AS ZNR, BMO.BETALINGSMIDDELNR, 999999 AS LINKID, " SIRKO_SUMDATO                \
    " AS OPPGJOERFORDATO, " SIRKO_BETMIDSUMMER fra SIRKO_PERIODE(                                  \
        "KO") "GROUP BY BMO.BETALINGSMIDDELNR"
// With no GROUP BY the aggregates return one row even for an empty period; its ZNR 999999 passes
// the fetch code's ZNR test, so code 13 always yields one result row, written with ZNR 0.
inline constexpr const char* kSqlKode13 = SIRKO_PERIODESUM("KASSEREROPPGJOER");
// The cashier companion of code 13: one row per payment means over the period.
inline constexpr const char* kSqlKode13BetMid = SIRKO_BETMID_PERIODESUM(SIRKO_BETMID_KASSERER_FRA);
// The till total of code 23, one row in the same way as code 13.
inline constexpr const char* kSqlKode23 = SIRKO_PERIODESUM("KASSEOPPGJOER");
// The till companion of code 23, one row per payment means.
inline constexpr const char* kSqlKode23BetMid = SIRKO_BETMID_PERIODESUM(SIRKO_BETMID_KASSE_FRA);

// 14: per cashier over the period.
inline constexpr const char* kSqlKode14 =
    "SELECT " SIRKO_SUMDATO " AS OPPGJOERFORDATO, 999999 AS ZNR, A.KASSERERNR, "
    "A.FORNAVN || ' ' || A.ETTERNAVN AS INFOSTR, MIN(KO.FOERSTESALG) AS FOERSTESALG, "
    "MAX(KO.SISTESALG) AS SISTESALG, A.ANSATTNR AS LINKID, " SIRKO_OPPGJOERSUMMER SIRKO_KASSERER_FRA
        SIRKO_PERIODE(
            "KO") "GROUP BY A.KASSERERNR, A.FORNAVN, A.ETTERNAVN, A.ANSATTNR ORDER BY A.KASSERERNR";
// One row per payment means and employee over the period; LINKID is ANSATTNR, as A.ANSATTNR is in
// kSqlKode14.
inline constexpr const char* kSqlKode14BetMid =
    "SELECT 999999 AS ZNR, BMO.BETALINGSMIDDELNR, KO.ANSATTNR AS LINKID, " SIRKO_SUMDATO
    " AS OPPGJOERFORDATO, " SIRKO_BETMIDSUMMER SIRKO_BETMID_KASSERER_FRA SIRKO_PERIODE(
        "KO") "GROUP BY KO.KASSERERNR, BMO.BETALINGSMIDDELNR, KO.ANSATTNR";

// 20: one row per till settlement.
inline constexpr const char* kSqlKode20 =
    "SELECT KO.ZNR, KO.KASSENR, KO.OPPGJOERFORETATT, KO.OPPGJOERFORDATO, KO.FOERSTESALG, "
    "KO.SISTESALG, KO.POSENR, KO.ZNR AS LINKID, " SIRKO_OPPGJOERTALL
    "FROM KASSEOPPGJOER KO " SIRKO_PERIODE("KO") "ORDER BY KO.KASSENR";
// LINKID is the settlement number, as in kSqlKode20.
inline constexpr const char* kSqlKode20BetMid =
    "SELECT KO.OPPGJOERFORDATO, BMO.ZNR, BMO.BETALINGSMIDDELNR, BMO.ZNR AS "
    "LINKID, " SIRKO_BETMIDRADER SIRKO_BETMID_KASSE_FRA SIRKO_PERIODE("KO");

// 21: per till and day.
inline constexpr const char* kSqlKode21 =
    "SELECT KO.KASSENR, KO.OPPGJOERFORDATO, MIN(KO.FOERSTESALG) AS FOERSTESALG, "
    "MAX(KO.SISTESALG) AS SISTESALG, KO.KASSENR AS LINKID, SUM(KO.ZNR) AS "
    "ZNR, " SIRKO_OPPGJOERSUMMER "FROM KASSEOPPGJOER KO " SIRKO_PERIODE(
        "KO") "GROUP BY KO.KASSENR, KO.OPPGJOERFORDATO ORDER BY KO.KASSENR";
// LINKID is the till number cast to INTEGER; the date is grouped too, giving one row per payment
// means, till and day.
inline constexpr const char* kSqlKode21BetMid =
    "SELECT 999999 AS ZNR, BMO.BETALINGSMIDDELNR, CAST(KO.KASSENR AS INTEGER) AS LINKID, "
    "KO.OPPGJOERFORDATO, " SIRKO_BETMIDSUMMER SIRKO_BETMID_KASSE_FRA SIRKO_PERIODE(
        "KO") "GROUP BY BMO.BETALINGSMIDDELNR, KO.KASSENR, KO.OPPGJOERFORDATO";

// 24: per till over the period.
inline constexpr const char* kSqlKode24 =
    "SELECT " SIRKO_SUMDATO " AS OPPGJOERFORDATO, 999999 AS ZNR, KO.KASSENR, "
    "MIN(KO.FOERSTESALG) AS FOERSTESALG, MAX(KO.SISTESALG) AS SISTESALG, KO.KASSENR AS "
    "LINKID, " SIRKO_OPPGJOERSUMMER
    "FROM KASSEOPPGJOER KO " SIRKO_PERIODE("KO") "GROUP BY KO.KASSENR ORDER BY KO.KASSENR";
// The same till link with no date grouping, one row per payment means and till over the period.
inline constexpr const char* kSqlKode24BetMid =
    "SELECT 999999 AS ZNR, BMO.BETALINGSMIDDELNR, CAST(KO.KASSENR AS INTEGER) AS "
    "LINKID, " SIRKO_SUMDATO
    " AS OPPGJOERFORDATO, " SIRKO_BETMIDSUMMER SIRKO_BETMID_KASSE_FRA SIRKO_PERIODE(
        "KO") "GROUP BY BMO.BETALINGSMIDDELNR, KO.KASSENR";

// 30: the day settlements of one day (both markers get that day).
inline constexpr const char* kSqlKode30 =
    "SELECT KO.ZNR, KO.OPPGJOERFORETATT, KO.OPPGJOERFORDATO, KO.FOERSTESALG, KO.SISTESALG, "
    "KO.ZNR AS LINKID, NULL AS POSENR, " SIRKO_OPPGJOERTALL
    "FROM DAGSOPPGJOER KO " SIRKO_PERIODE("KO");
// HentKode38 uses these rows, for fra only, as targets of the cashier counts.
inline constexpr const char* kSqlKode30BetMid =
    "SELECT KO.OPPGJOERFORDATO, BMO.ZNR, BMO.ZNR AS LINKID, "
    "BMO.BETALINGSMIDDELNR, " SIRKO_BETMIDRADER SIRKO_BETMID_DAG_FRA SIRKO_PERIODE("KO");

// 39: the period total of the day settlements.
inline constexpr const char* kSqlKode39 =
    "SELECT 999999 AS ZNR, " SIRKO_SUMDATO " AS OPPGJOERFORDATO, "
    "MIN(KO.FOERSTESALG) AS FOERSTESALG, MAX(KO.SISTESALG) AS SISTESALG, 999999 AS LINKID, "
    "SUM(KO.ZNR) AS CTRL, " SIRKO_OPPGJOERSUMMER "FROM DAGSOPPGJOER KO " SIRKO_PERIODE("KO");
// The macro shared with codes 13 and 23, here on the day settlements.
inline constexpr const char* kSqlKode39BetMid = SIRKO_BETMID_PERIODESUM(SIRKO_BETMID_DAG_FRA);

// 100: VAT per rate; over a period one total row per rate, for one day the day's
// rows, each rate once with its amounts summed.
inline constexpr const char* kSqlDagMvaPeriode =
    "SELECT " SIRKO_SUMDATO " AS OPPGJOERFORDATO, 999999 AS ZNR, M.MVASATS, "
    "SUM(M.MVABELOP) AS MVABELOP, SUM(M.UTVERDI) AS UTVERDI, "
    "SUM(M.UTVERDI - M.MVABELOP) AS NETTOOMSETNING "
    "FROM DAGMVABELOEP M INNER JOIN DAGSOPPGJOER KO ON KO.ZNR = M.ZNR " SIRKO_PERIODE(
        "KO") "GROUP BY M.MVASATS ORDER BY M.MVASATS";
// Used when fra equals til. Two day settlements of the same date with rows for the same rate give
// one row with their amounts added.
inline constexpr const char* kSqlDagMvaDag =
    "SELECT KO.OPPGJOERFORDATO, 999999 AS ZNR, M.MVASATS, SUM(M.MVABELOP) AS MVABELOP, "
    "SUM(M.UTVERDI) AS UTVERDI, SUM(M.UTVERDI - M.MVABELOP) AS NETTOOMSETNING "
    "FROM DAGMVABELOEP M INNER JOIN DAGSOPPGJOER KO ON KO.ZNR = M.ZNR " SIRKO_PERIODE(
        "KO") "GROUP BY KO.OPPGJOERFORDATO, M.MVASATS ORDER BY KO.OPPGJOERFORDATO, M.MVASATS";

// 101: bag numbers of the cashier settlements, per date and once more under the
// total date; the markers are fradato, tildato, fradato, tildato.
inline constexpr const char* kSqlPosenr =
    "SELECT KO.OPPGJOERFORDATO AS DATO, KO.KASSERERNR, KO.ZNR, "
    "A.FORNAVN || ' ' || A.ETTERNAVN AS NAVN, KO.POSENR " SIRKO_KASSERER_FRA SIRKO_PERIODE(
        "KO") "AND KO.POSENR IS NOT NULL AND KO.POSENR <> ''\n union \n"
              "SELECT " SIRKO_SUMDATO " AS DATO, KO.KASSERERNR, KO.ZNR, "
              "A.FORNAVN || ' ' || A.ETTERNAVN AS NAVN, KO.POSENR " SIRKO_KASSERER_FRA
                  SIRKO_PERIODE("KO") "AND KO.POSENR IS NOT NULL AND KO.POSENR <> ''";

// 102: bank-card reconciliation per card type.
#define SIRKO_BANKKORT_FRA                                                                         \
    "FROM BANKKORTAVSTEMMING B INNER JOIN DAGSOPPGJOER KO ON KO.ZNR = B.ZNR "                      \
    "INNER JOIN BANKKORT BK ON BK.TYPENR = B.TYPENR "
// Inner joins leave out card rows with no day settlement or with a TYPENR missing from BANKKORT.
inline constexpr const char* kSqlBankkortPeriode =
    "SELECT " SIRKO_SUMDATO " AS OPPGJOERFORDATO, 999999 AS ZNR, BK.NAVN, "
    "SUM(B.BELOEP) AS BELOEP, SUM(B.ANTALL) AS ANTALL " SIRKO_BANKKORT_FRA SIRKO_PERIODE(
        "KO") "GROUP BY B.TYPENR, BK.NAVN ORDER BY B.TYPENR";
// The day variant groups by card name instead of type number, so two types with the same name
// share a row.
inline constexpr const char* kSqlBankkortDag =
    "SELECT KO.OPPGJOERFORDATO, 999999 AS ZNR, BK.NAVN, SUM(B.BELOEP) AS BELOEP, "
    "SUM(B.ANTALL) AS ANTALL " SIRKO_BANKKORT_FRA SIRKO_PERIODE(
        "KO") "GROUP BY KO.OPPGJOERFORDATO, BK.NAVN ORDER BY KO.OPPGJOERFORDATO, BK.NAVN";

// 103: the line-based settlements with their lines; tildato is exclusive here.
inline constexpr const char* kSqlKHSData =
    "SELECT K.*, KL.LINJENR, KL.TEKST, KL.ANTALL, KL.BELOEP FROM KHSOPPGJOER K "
    "INNER JOIN KHSOPPGJOERLINJE KL ON KL.KHSOPPGJOERID = K.KHSOPPGJOERID "
    "WHERE K.OPPGJOERFORDATO >= :fradato AND K.OPPGJOERFORDATO < :tildato "
    "ORDER BY K.OPPGJOERFORDATO, K.KHSOPPGJOERID, KL.LINJENR";

// Generic-field sums of a settlement kind: the table prefix is one of the fixed
// kinds, the conditions carry bound markers only.
inline constexpr const char* kSqlGenFeltSum = "SELECT SUM(g.verdi1) FROM ";
// Each condition starts with a space and is wrapped in parentheses, so conditions can be joined
// with AND; they refer to the settlement table under the alias o.
inline constexpr const char* kSqlGenFeltPeriode =
    " (o.oppgjoerfordato >= :fradato and o.oppgjoerfordato <= :tildato)";
// Binds :kasserernr against the settlement's cashier number.
inline constexpr const char* kSqlGenFeltKasserer = " (o.kasserernr=:kasserernr)";
// Binds :kassenr against the settlement's till number.
inline constexpr const char* kSqlGenFeltKasse = " (o.kassenr=:kassenr)";
// Binds :ansattnr against the settlement's employee number.
inline constexpr const char* kSqlGenFeltAnsatt = " (o.ansattnr=:ansattnr)";

// Goods sales of the receipts in a time span (both ends included).
inline constexpr const char* kSqlVaresalg =
    "SELECT SUM(OMSETNING) AS OMSETNING, SUM(STK) AS STK, SUM(MENGDE) AS MENGDE, "
    "SUM(INNVERDI) AS INNVERDI, SUM(BONG.RABATTBELOEP) AS RABATTBELOEP, "
    "SUM(MVABELOEP) AS MVABELOEP FROM BONGVARE INNER JOIN BONG ON BONG.BONGID=BONGVARE.BONGID "
    "INNER JOIN EANINFO ON BONGVARE.EAN=EANINFO.EANNR WHERE ";
// Completes kSqlVaresalg, which ends in WHERE; the markers are written in capitals here, and both
// ends are compared inclusively against BONG.DATOTID.
inline constexpr const char* kSqlVaresalgPeriode =
    "BONG.DATOTID>=:FRADATO AND BONG.DATOTID<=:TILDATO ";

} // namespace sirko
