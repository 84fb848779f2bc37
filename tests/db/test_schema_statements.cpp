// Every statement the program runs against the store's own tables, as its modules
// write them, prepared and run once on the embedded store through the data access
// layer (and so through the SQLite dialect helper). A table or column the schema
// lacks, or a construct the helper leaves unrunnable, fails here by name instead of
// deep inside a job. Statements meant only for SQL Server or InterBase catalogues
// are not in the table; the SQLite branches of those questions are tested with the
// schema functions.
#include "db/DBHlpr.h"
#include "support/StoreBuilder.h"

#include <gtest/gtest.h>

using namespace sirko;
using namespace sirko::testing;

namespace {

// The fixed business day the stores are built for. The tests below expect it to be a Friday: the
// day list names kDay, kDay + 1 and kDay + 2 as Friday, Saturday and Sunday.
const TDateTime kDay = EncodeDate(2024, 3, 1);
// One whole unit of TDateTime is one day, so this is midnight at the start of the following day.
// Half-open ranges [kDay, kNextDay) cover exactly one business day.
const TDateTime kNextDay = kDay + 1;

// One statement as a module runs it. The test runs it on the layer named by Database and binds
// Params by position, in the order their placeholders appear in Sql. For example, {firstId, 3103,
// 1, 12.5} fills :genfeltid, :feltnr, :znr and :verdi1.
struct TStatement {
    std::string Database; // "Sirko" or "SirkoStoreVaresalg"
    // Text exactly as the module writes it, mixed case and all. IsQuery reads its first six
    // characters to choose between opening and executing.
    std::string Sql;
    // A default-constructed Variant stands for NULL, for columns such as AVDELINGSNR or RAPPORT
    // that are left empty.
    std::vector<Variant> Params;
};

// Short name for the sales database, used for the statements that read BONG and its detail tables.
const std::string V = "SirkoStoreVaresalg";

// The 37 figure columns every till, cashier and day settlement has, in their order.
const std::string kFigures =
    "ANTALLKUNDER, ANTALLVARER, ANTALLVARERSCANNET, MENGDEVARER, KORRSISTEANTALL, "
    "KORRSISTEANTALLOPPTALT, KORRSISTEBELOEP, KORRSISTEBELOEPOPPTALT, KORRTIDLIGEREANTALL, "
    "KORRTIDLIGEREANTALLOPPTALT, KORRTIDLIGEREBELOEP, KORRTIDLIGEREBELOEPOPPTALT, RABATTANTALL, "
    "RABATTANTALLOPPTALT, RABATTBELOEP, RABATTBELOEPOPPTALT, PANTANTALL, PANTANTALLOPPTALT, "
    "PANTBELOEP, PANTBELOEPOPPTALT, ANTALLNULLSALG, TRENINGANTALL, TRENINGBELOEP, "
    "KANSELERINGANTALL, KANSELERINGBELOEP, RETURANTALL, RETURANTALLOPPTALT, RETURBELOEP, "
    "RETURBELOEPOPPTALT, INNBETALT, INNBETALTOPPTALT, UTBETALT, UTBETALTOPPTALT, PARKERTANTALL, "
    "PARKERTBELOEP, BAEREPOSERANTALL, MVABELOEP";

// Generic field statements of one table prefix, with the parameters they are given.
std::vector<TStatement> GenFeltStatements(const std::string& p, int firstId) {
    // Both bounds are the same day, so the closed oppgjoerfordato ranges below cover only
    // settlements dated kDay.
    const Variant d = DT(kDay), t = DT(kDay);
    // There are thirteen statements per prefix: two inserts at znr 1 (feltnr 3103 with id firstId,
    // feltnr 3100 with id firstId + 1), then sums, lists and deletes. They read the generic-field
    // table p + "genfelt" and the settlement table p itself through its znr, oppgjoerfordato and
    // ansattnr columns. The first DELETE removes the 3103 row again. The other deletes use values
    // the inserts do not write ("x" for feltdata1, ZNR 999, a day thirty days back), so they test
    // that the statement runs, not that it matches.
    return {
        {"Sirko",
         "INSERT INTO " + p + "genfelt (" + p +
             "genfeltid,feltnr,znr,verdi1) VALUES (:genfeltid,:feltnr,:znr,:verdi1)",
         {firstId, 3103, 1, 12.5}},
        {"Sirko",
         "INSERT INTO " + p + "genfelt (" + p +
             "genfeltid,feltnr,znr,feltdata1,feltdata2,verdi1) VALUES "
             "(:genfeltid,:feltnr,:znr,:feltdata1,:feltdata2,:verdi1)",
         {firstId + 1, 3100, 1, "7080000000001", "", 2.0}},
        {"Sirko",
         "SELECT SUM(verdi1) FROM " + p + "genfelt WHERE feltnr=:nr AND znr=:znr",
         {3100, 1}},
        {"Sirko",
         "SELECT SUM(verdi1) FROM " + p +
             "genfelt WHERE feltnr=:nr AND znr=:znr AND feltdata1=:feltdata1 AND "
             "feltdata2=:feltdata2",
         {3100, 1, "7080000000001", ""}},
        {"Sirko",
         "SELECT SUM(verdi1) FROM " + p +
             "genfelt WHERE feltnr=:feltnr AND znr in (SELECT znr FROM " + p +
             " WHERE oppgjoerfordato >= :fradato and oppgjoerfordato <= :tildato)",
         {3100, d, t}},
        {"Sirko",
         "SELECT SUM(verdi1) FROM " + p +
             "genfelt WHERE feltnr=:feltnr AND znr in (SELECT znr FROM " + p +
             " WHERE oppgjoerfordato >= :fradato and oppgjoerfordato <= :tildato and "
             "ansattnr=:ansattnr)",
         {3100, d, t, 1}},
        {"Sirko",
         "SELECT feltnr,verdi1,feltdata1,feltdata2 FROM " + p +
             "genfelt WHERE znr in (SELECT znr FROM " + p +
             " WHERE oppgjoerfordato >= :fradato and oppgjoerfordato <= :tildato) ORDER BY "
             "feltnr, feltdata1, feltdata2",
         {d, t}},
        {"Sirko",
         "SELECT feltdata2 FROM " + p + "genfelt WHERE feltnr=:feltnr AND znr=:znr",
         {3100, 1}},
        {"Sirko", "DELETE FROM " + p + "genfelt WHERE feltnr=:nr AND znr=:znr", {3103, 1}},
        {"Sirko",
         "DELETE FROM " + p +
             "genfelt WHERE feltnr=:nr AND znr=:znr AND feltdata1=:feltdata1 AND "
             "feltdata2=:feltdata2",
         {3100, 1, "x", ""}},
        {"Sirko",
         "SELECT SUM(g.verdi1) FROM " + p + "genfelt g INNER JOIN " + p +
             " o ON o.znr=g.znr AND  (o.oppgjoerfordato >= :fradato and o.oppgjoerfordato "
             "<= :tildato) AND  (o.ansattnr=5) WHERE g.FELTNR=3101  AND g.FELTDATA1='2' ",
         {d, t}},
        {"Sirko",
         "DELETE FROM " + p + "genfelt WHERE ZNR IN (select Znr from " + p +
             " where OppgjoerForDato = :OppgjoerForDato)",
         {DT(kDay - 30)}},
        {"Sirko", "DELETE FROM " + p + "genfelt WHERE ZNR=:ZNR", {999}},
    };
}

// Builds the whole list in run order; every entry runs against the same store one after another.
// Order therefore carries meaning. The insert of ZNR 1 into DAZIRAZUZSOPPGJOER comes before the
// updates and reads of that row. The generic-field inserts at znr 1 follow the table. The removal
// of ZNR 1 comes last.
std::vector<TStatement> Statements() {
    // now is a quarter day, six hours, past kNextDay midnight. It is used as the moment a
    // settlement is done, approved or written out.
    const Variant d = DT(kDay), n = DT(kNextDay), now = DT(kNextDay + 0.25);
    // The BONG count uses a half-open range (>= d, < n), while the MIN/MAX and DISTINCT reads use
    // a closed one, so a receipt at exactly midnight of n is counted only by the latter. The fixed
    // fetch codes splice kFigures into their column lists and join names with ||. Some select a
    // cast far-future date and a constant ZNR as a sum row. The settlement-line insert passes
    // Variant() for AVDELINGSNR and Currency values for the amounts.
    std::vector<TStatement> s = {
        // The posting job and its settlement store.
        {V, "SELECT COUNT(*) FROM BONG WHERE DATOTID>=:FRADATO AND DATOTID<:TILDATO", {d, n}},
        {V, "SELECT MIN(DATOTID) FROM BONG", {}},
        {V,
         "SELECT MIN(DatoTid) as MinDatoTid, MAX(DatoTid) as MaxDatoTid FROM BONG WHERE DATOTID >= "
         ":FraDato AND DATOTID <= :TilDato",
         {d, n}},
        {V,
         "SELECT DISTINCT(KASSENR) FROM BONG WHERE DATOTID >= :FraDato AND DATOTID <= :TilDato",
         {d, n}},
        {V,
         "SELECT DISTINCT(UTSALGSSTEDNR) FROM BONG WHERE DATOTID >= :FraDato AND DATOTID <= "
         ":TilDato",
         {d, n}},
        {"Sirko", "select Max(ZNR) from konteringsoppgjoer", {}},
        {"Sirko", "SELECT EGENID FROM SYSTEMOPPSETT", {}},
        {"Sirko",
         "INSERT INTO DAZIRAZUZSOPPGJOER(ZNR, OPPGJOERFORETATT, OPPGJOERFORDATO, FOERSTESALG, "
         "SISTESALG, VIRKSOMHETSID, OPPRETTET) VALUES (:ZNR, :OPPGJOERFORETATT, :OPPGJOERFORDATO, "
         ":FOERSTESALG, :SISTESALG, :VIRKSOMHETSID, :OPPRETTET)",
         {1, now, d, d, n, 1, now}},
        {"Sirko",
         "SELECT ZNR, GODKJENT FROM DAZIRAZUZSOPPGJOER WHERE OPPGJOERFORDATO = :DATO AND SLETTET "
         "IS "
         "NULL",
         {d}},
        {"Sirko",
         "SELECT MIN(ZNR) FROM DAZIRAZUZSOPPGJOER WHERE OPPGJOERFORDATO = :Dato AND (GODKJENT IS "
         "NULL) AND (SLETTET IS NULL)",
         {d}},
        {"Sirko",
         "UPDATE DAZIRAZUZSOPPGJOER SET OPPGJOERFORETATT = :OPPGJOERFORETATT, FOERSTESALG = "
         ":FOERSTESALG, SISTESALG = :SISTESALG WHERE ZNR = :ZNR ",
         {now, d, n, 1}},
        {"Sirko",
         "INSERT INTO DAZIRAZUZSOPPGJOERLINJE(ZNR, DATO, UTSALGSSTEDNR, AVDELINGSNR, DEBETKONTONR, "
         "DEBETBELOEP, KREDITKONTONR, KREDITBELOEP, MVAPROSENT, FRITEKST1, FRITEKST2, FRITEKST3) "
         "VALUES (:ZNR, :DATO, :UTSALGSSTEDNR, :AVDELINGSNR, :DEBETKONTONR, :DEBETBELOEP, "
         ":KREDITKONTONR, :KREDITBELOEP, :MVAPROSENT, :FRITEKST1, :FRITEKST2, :FRITEKST3)",
         {1, d, 0, Variant(), 1900, Currency::Parse("125.50"), 7771, Currency::Parse("0.03"), 25.0,
          "KODE:DUPLIKAT", "ref", "txt3"}},
        {"Sirko",
         "UPDATE DAZIRAZUZSOPPGJOERLINJE SET KREDITBELOEP=:KREDITBELOEP WHERE ZNR=:ZNR AND "
         "UTSALGSSTEDNR=:UTSALGSSTEDNR AND KREDITKONTONR=:KREDITKONTONR",
         {Currency::Parse("0.02"), 1, 0, 7771}},
        {"Sirko",
         "select sum(debetbeloep) as debetbeloep, sum(kreditbeloep) as kreditbeloep from "
         "konteringsoppgjoerlinje where znr=:znr",
         {1}},
        {"Sirko",
         "select utsalgsstednr, sum(debetbeloep) as debetbeloep, sum(kreditbeloep) as kreditbeloep "
         "from konteringsoppgjoerlinje where znr=:znr group by utsalgsstednr",
         {1}},
        {"Sirko",
         "select * from konteringsoppgjoerlinje where kreditkontonr=7771 and znr=:znr and "
         "utsalgsstednr=:utsalgsstednr",
         {1, 0}},
        {"Sirko",
         "SELECT K.ZNR, K.OPPGJOERFORDATO, SUM(KL.DEBETBELOEP) AS DEBETBELOEP, "
         "SUM(KL.KREDITBELOEP) "
         "AS KREDITBELOEP FROM DAZIRAZUZSOPPGJOER K INNER JOIN DAZIRAZUZSOPPGJOERLINJE KL ON "
         "KL.ZNR=K.ZNR WHERE K.ZNR=:ZNR GROUP BY K.ZNR, K.OPPGJOERFORDATO",
         {1}},
        {"Sirko", "UPDATE DAZIRAZUZSOPPGJOER SET GODKJENT = :dato WHERE ZNR = :ZNR", {now, 1}},
        {"Sirko", "UPDATE DAZIRAZUZSOPPGJOER SET XMLGENERERT = :dato WHERE ZNR = :ZNR", {now, 1}},
        {"Sirko",
         "SELECT ZNR, OPPGJOERFORDATO FROM DAZIRAZUZSOPPGJOER WHERE (OPPGJOERFORDATO=:DATO) AND "
         "(GODKJENT IS NULL) AND (SLETTET IS NULL)",
         {d}},
        {"Sirko",
         "SELECT ZNR, OPPGJOERFORDATO, GODKJENT, XMLGENERERT FROM DAZIRAZUZSOPPGJOER WHERE "
         "OPPGJOERFORDATO>=:DATO AND SLETTET IS NULL ORDER BY OPPGJOERFORDATO",
         {d}},
        {"Sirko",
         "select distinct oppgjoerfordato from kassereroppgjoer where endret>=:dato1 union select "
         "distinct oppgjoerfordato from dagsoppgjoer where endret>=:dato2 ",
         {d, d}},
        {"Sirko",
         "SELECT OPPGJOERFORDATO FROM DAZIRAZUZSOPPGJOER WHERE OPPGJOERFORDATO=:DATO AND SLETTET "
         "IS "
         "NULL",
         {d}},
        {"Sirko",
         "SELECT ZNR, OPPGJOERFORDATO, GODKJENT FROM DAZIRAZUZSOPPGJOER WHERE (XMLGENERERT IS "
         "NULL) "
         "AND OPPGJOERFORDATO<=:MAKSDATO AND (SLETTET IS NULL) ORDER BY ZNR",
         {d}},
        {"Sirko",
         "SELECT ZNR, OPPGJOERFORDATO FROM DAZIRAZUZSOPPGJOER WHERE (GODKJENT is not NULL) AND "
         "(XMLGENERERT is NULL) AND (SLETTET IS NULL)",
         {}},
        {"Sirko", "SELECT UTSALGSSTEDNR, GLN FROM UTSALGSSTED WHERE UTSALGSSTEDNR IN (0,2)", {}},
        // The posting file.
        {"Sirko",
         "SELECT FELTDATA1 as GLN FROM DAZIRAZUZSOPPGJOERGENFELT WHERE ZNR = :ZNR AND FELTNR = "
         ":FELTNR",
         {1, 3100}},
        {"Sirko", "SELECT EANLOKASJONSNR as GLN FROM SYSTEMOPPSETT", {}},
        {"Sirko",
         "SELECT VIRKSOMHETSID, FOERSTESALG, SISTESALG FROM DAZIRAZUZSOPPGJOER WHERE ZNR = :ZNR",
         {1}},
        {"Sirko",
         "SELECT VERDI1 AS KASSENR FROM DAZIRAZUZSOPPGJOERGENFELT WHERE ZNR = :ZNR AND FELTNR = "
         ":FELTNR",
         {1, 3101}},
        {"Sirko",
         "SELECT VERDI1 AS UTSALGSSTEDNR, FELTDATA1 AS GLN FROM DAZIRAZUZSOPPGJOERGENFELT WHERE "
         "ZNR "
         "= :ZNR AND FELTNR = :FELTNR",
         {1, 3100}},
        {"Sirko", "SELECT FORETAKSNR, JURIDISKNAVN FROM SYSTEMOPPSETT", {}},
        {"Sirko",
         "SELECT * FROM DAZIRAZUZSOPPGJOERLINJE WHERE ZNR = :ZNR ORDER BY "
         "DAZIRAZUZSOPPGJOERLINJEID",
         {1}},
        {"Sirko", "SELECT OPPGJOERFORDATO FROM DAZIRAZUZSOPPGJOER WHERE ZNR = :znr", {1}},
        {"Sirko",
         "SELECT ZNR, OPPGJOERFORDATO, REVISJON FROM DAZIRAZUZSOPPGJOER WHERE ZNR = :ZNR AND "
         "SLETTET IS NULL",
         {1}},
        {"Sirko", "SELECT BUTIKKNR, EANLOKASJONSNR FROM SYSTEMOPPSETT", {}},
        // Setup import and upgrades.
        {"Sirko", "select verdi from parametere where navn='DAZIRAZUZVERSJON'", {}},
        {"Sirko", "delete from vareegenskap where vareegenskapnr in (41,42)", {}},
        {"Sirko",
         "insert into vareegenskap (vareegenskapnr,vareegenskapnavn) values (41,'Reseptbelagt "
         "apotekvare')",
         {}},
        {"Sirko",
         "insert into vareegenskap (vareegenskapnr,vareegenskapnavn) values (42,'Ruter OSL')",
         {}},
        {"Sirko", "select typenr, navn from bankkort order by typenr", {}},
        // The upgrade creates the sales database's BANKKORT; the main one has the same shape.
        {"Sirko", "insert into bankkort (typenr,navn) values (:typenr,:navn)", {7, "Visa"}},
        {"Sirko", "select * from tidsstyring where upper(parametere) like '%ZURIDIRAD.EXE%'", {}},
        {"Sirko",
         "INSERT INTO tidsstyring "
         "(TIDSSTYRINGID,JOBBTYPE,DAGIMAANED,UTFOERDATO,UTFOERTID,NESTEGANG, "
         "KOMMANDO,NODENR,PARAMETERE,VENT,SISTUTFOERT,TIMEOUT,SISTETIMEOUT,FLGAKTIV) VALUES "
         "((select "
         "max(TIDSSTYRINGID)+1 from tidsstyring),1,NULL,NULL,'00:30:01','2011-04-01 "
         "00:30:01',3,1,'C:\\SIRKO\\ZURIDIRAD.EXE -ZURIDIRAD','T',NULL,NULL,NULL,'T')",
         {}},
        {"Sirko", "delete from tidsstyring where kommando=28", {}},
        {"Sirko", "delete from eksports where format=9", {}},
        {"Sirko",
         "update meny set parametere='Dazirazuzsrapport_v2' where parametere='Dazirazuzsrapport'",
         {}},
        {"Sirko",
         "update parametere set verdi='Dazirazuzsoppgjoer_v2' where verdi='Dazirazuzsoppgjoer' and "
         "navn='DAZIRAZUZSNAVN'",
         {}},
        {"Sirko", "delete from finansrapport where rapportnavn='Dazirazuzsoppgjoer'", {}},
        {"Sirko", "delete from finansrapport where rapportnavn='Dazirazuzsrapport'", {}},
        // Formula values and goods sales.
        {V,
         "SELECT SUM(OMSETNING) AS OMSETNING, SUM(STK) AS STK, SUM(MENGDE) AS MENGDE, "
         "SUM(INNVERDI) AS "
         "INNVERDI, SUM(BONG.RABATTBELOEP) AS RABATTBELOEP, SUM(MVABELOEP) AS MVABELOEP FROM "
         "BONGVARE INNER "
         "JOIN BONG ON BONG.BONGID=BONGVARE.BONGID INNER JOIN EANINFO ON "
         "BONGVARE.EAN=EANINFO.EANNR WHERE "
         "BONG.DATOTID>=:FRADATO AND BONG.DATOTID<:TILDATO  AND EANINFO.VAREGRUPPENR=7 AND "
         "EANINFO.AVDELINGSNR=2 AND EANINFO.VARENR=1 AND BONG.KASSENR=1 AND BONG.KASSERERNR=5",
         {d, n}},
        // Name lookups, thresholds and the day list of the figures module.
        {"Sirko", "SELECT FORNAVN, ETTERNAVN FROM ANSATT WHERE KASSERERNR=:KASSERERNR", {5}},
        {"Sirko",
         "SELECT FORNAVN, ETTERNAVN FROM ANSATT WHERE HISTORISKKASSERERNR=:KASSERERNR",
         {5}},
        {"Sirko",
         "SELECT UTSALGSSTEDNR, UTSALGSSTEDNAVN FROM UTSALGSSTED ORDER BY UTSALGSSTEDNR",
         {}},
        {"Sirko", "SELECT KONTONR, NAVN FROM DAZIRAZUZSKONTO ORDER BY KONTONR", {}},
        {"Sirko", "SELECT AVDELINGSNR, AVDELINGSNAVN FROM AVDELING ORDER BY AVDELINGSNR", {}},
        {"Sirko", "SELECT BANKKONTONR FROM SYSTEMOPPSETT", {}},
        {"Sirko",
         "SELECT VAREEGENSKAPNR, VAREEGENSKAPNAVN FROM VAREEGENSKAP ORDER BY VAREEGENSKAPNR",
         {}},
        {"Sirko",
         "SELECT VERDI1 AS KASSENR FROM DAZIRAZUZSOPPGJOERGENFELT WHERE ZNR=:ZNR AND FELTNR=3101",
         {1}},
        {"Sirko", "SELECT VAREGRUPPENR, VAREGRUPPENAVN FROM VAREGRUPPE ORDER BY VAREGRUPPENR", {}},
        {"Sirko",
         "SELECT UNDERAVDELINGSNR, UNDERAVDELINGSNAVN FROM UNDERAVDELING ORDER BY UNDERAVDELINGSNR",
         {}},
        {"Sirko",
         "SELECT DEFNR, TITTEL1, TITTEL2, FUNKTEKST, ANTALLDESIMALER FROM FINANSOPPSETT WHERE "
         "OPPSETTNR "
         "= 1 ORDER BY DEFNR",
         {}},
        {"Sirko",
         "SELECT TEKST, FELTNAVN, TERSKELVERDI, TERSKELMINDRESTORRE, FLGTERSKELERPROSENT, "
         "PROSENTAVFELT, DATATYPE FROM FINANSRAPPORTKOLONNE WHERE OPPSETTNR = :OPPSETTNR AND "
         "FELTNAVN "
         "<> '' AND TERSKELVERDI IS NOT NULL",
         {1000}},
        {"Sirko",
         "select butikknr, juridisknavn, eanlokasjonsnr, egenid, butikknavn, foretaksnr from "
         "systemoppsett",
         {}},
        // Fixed fetch codes, written in the common dialect as the figures module writes
        // them (the texts are given by content; these name every column they read).
        {"Sirko",
         "select KO.ZNR, A.ANSATTNR, A.KASSERERNR, A.FORNAVN || ' ' || A.ETTERNAVN as INFOSTR, "
         "OPPGJOERFORETATT, OPPGJOERFORDATO, FOERSTESALG, SISTESALG, POSENR, ZNR as LINKID, " +
             kFigures +
             " from KASSEREROPPGJOER KO inner join ANSATT A on A.ANSATTNR = "
             "KO.ANSATTNR where OPPGJOERFORDATO >= :fradato and OPPGJOERFORDATO <= "
             ":tildato order by A.KASSERERNR",
         {d, d}},
        {"Sirko",
         "select KO.OppgjoerFordato, BMO.ZNR, BETALINGSMIDDELNR, BMO.ZNR as LINKID, ANTALL, "
         "BELOEP, "
         "ANTALLOPPTALT, BELOEPOPPTALT, OMSETNING from BETMIDOPPGJOER BMO inner join "
         "KASSEREROPPGJOER KO on KO.ZNR = BMO.ZNR where KO.OPPGJOERFORDATO >= :fradato and "
         "KO.OPPGJOERFORDATO <= :tildato",
         {d, d}},
        {"Sirko",
         "select KASSENR, OPPGJOERFORDATO, min(FOERSTESALG), max(SISTESALG), KASSENR as LINKID, "
         "sum(ZNR) as ZNR, sum(ANTALLKUNDER) as ANTALLKUNDER from KASSEOPPGJOER where "
         "OPPGJOERFORDATO >= :fradato and OPPGJOERFORDATO <= :tildato group by KASSENR, "
         "OPPGJOERFORDATO order by KASSENR",
         {d, d}},
        {"Sirko",
         "select 999999 as ZNR, BETALINGSMIDDELNR, 999999 as LINKID, cast('2059-12-31' as date) as "
         "OPPGJOERFORDATO, sum(ANTALL) as ANTALL, sum(BELOEP) as BELOEP from BETMIDKASSEOPPGJOER "
         "BMO inner join KASSEOPPGJOER K on K.ZNR = BMO.ZNR where K.OPPGJOERFORDATO >= :fradato "
         "and K.OPPGJOERFORDATO <= :tildato group by BETALINGSMIDDELNR",
         {d, d}},
        {"Sirko",
         "select ZNR, OPPGJOERFORETATT, OPPGJOERFORDATO, FOERSTESALG, SISTESALG, ZNR as LINKID, "
         "NULL "
         "as posenr, " +
             kFigures +
             " from DAGSOPPGJOER where OPPGJOERFORDATO >= :fradato and OPPGJOERFORDATO "
             "<= :tildato",
         {d, d}},
        {"Sirko",
         "select BMO.ZNR, BETALINGSMIDDELNR, ANTALL, BELOEP, ANTALLOPPTALT, BELOEPOPPTALT, "
         "OMSETNING "
         "from BETMIDDAGSOPPGJOER BMO inner join DAGSOPPGJOER D on D.ZNR = BMO.ZNR where "
         "D.OPPGJOERFORDATO >= :fradato and D.OPPGJOERFORDATO <= :tildato",
         {d, d}},
        {"Sirko",
         "select cast('2059-12-31' as date) as OPPGJOERFORDATO, 999999 as ZNR, MVASATS, "
         "sum(MVABELOP) "
         "as MVABELOP, sum(UTVERDI) as UTVERDI, sum(UTVERDI-MVABELOP) as NETTOOMSETNING from "
         "DAGMVABELOEP M inner join DAGSOPPGJOER D on D.ZNR = M.ZNR where D.OPPGJOERFORDATO >= "
         ":fradato and D.OPPGJOERFORDATO <= :tildato group by MVASATS",
         {d, n}},
        {"Sirko",
         "select K.OPPGJOERFORDATO as dato, K.KASSERERNR, K.ZNR, A.FORNAVN || ' ' || A.ETTERNAVN "
         "as "
         "navn, K.POSENR from KASSEREROPPGJOER K inner join ANSATT A on A.ANSATTNR = K.ANSATTNR "
         "where K.OPPGJOERFORDATO >= :fradato and K.OPPGJOERFORDATO <= :tildato and K.POSENR <> ''",
         {d, d}},
        {"Sirko",
         "select cast('2059-12-31' as date) as OPPGJOERFORDATO, 999999 as ZNR, BK.NAVN, "
         "sum(B.BELOEP) "
         "as BELOEP, sum(B.ANTALL) as ANTALL from BANKKORTAVSTEMMING B inner join DAGSOPPGJOER D "
         "on "
         "D.ZNR = B.ZNR inner join BANKKORT BK on BK.TYPENR = B.TYPENR where D.OPPGJOERFORDATO >= "
         ":fradato and D.OPPGJOERFORDATO <= :tildato group by BK.TYPENR, BK.NAVN order by "
         "BK.TYPENR",
         {d, n}},
        {"Sirko",
         "select * from KHSOPPGJOER k inner join KHSOPPGJOERLINJE kl on kl.KHSOPPGJOERID = "
         "k.KHSOPPGJOERID where k.oppgjoerfordato >= :fradato and k.oppgjoerfordato < :tildato "
         "order by k.OPPGJOERFORDATO, k.KHSOPPGJOERID, kl.LINJENR",
         {d, n}},
        // Figure verification.
        {V,
         "SELECT SUM(BELOEP) FROM BONGBETMID BM INNER JOIN BONG B ON BM.BONGID = B.BONGID AND  "
         "B.DATOTID >= "
         ":fradato AND B.DATOTID < :tildato",
         {d, n}},
        {"Sirko",
         "SELECT SUM(BELOEP) FROM BETMIDOPPGJOER BM, KASSEREROPPGJOER K WHERE BM.ZNR = K.ZNR AND "
         "OPPGJOERFORDATO = :DATO",
         {d}},
        // Parameters and the database log.
        {"Sirko", "select * from parametere where upper(navn)='DAZIRAZUZSNAVN'", {}},
        {"Sirko", "SELECT MAX(NR) FROM PARAMETERE", {}},
        {"Sirko",
         "INSERT INTO PARAMETERE (NR,NAVN,VERDI,PARAMETERTYPE,BESKRIVELSE,KATEGORI,LEDETEKST)  "
         "VALUES "
         "( 1, 'DAZIRAZUZSNAVN', 'Dazirazuzsoppgjoer_v2', 0, 'Navn', 6, 'Navn' )",
         {}},
        {"Sirko",
         "UPDATE PARAMETERE  SET Verdi = 'Dazirazuzsoppgjoer_v2', ParameterType = 0  WHERE Navn = "
         "'DAZIRAZUZSNAVN' ",
         {}},
        {"Sirko", "SELECT * FROM PARAMETERE WHERE Navn = 'DAZIRAZUZSNAVN'", {}},
        {"Sirko", "SELECT NR FROM PARAMETERE WHERE NAVN = 'DAZIRAZUZSNAVN' ORDER BY Nr", {}},
        {"Sirko", "select databaseversjon from systemoppsett", {}},
        {"Sirko",
         "INSERT INTO Logg (DatoTid, ModulNr, LoggMelding,LoggType,BrukerNr,NodeNr) values "
         "(CURRENT_TIMESTAMP, :modul, :tekst, :loggtype, :brukernr, :nodenr)",
         {28, "Zuridirad.exe: test", 1, 0, 0}},
        // Report definitions.
        {"Sirko",
         "insert into finansrapport \n(RAPPORTNAVN, BESKRIVELSE, PERIODE, FLGKANOVERSTYREPERIODE, "
         "DATAFETCH,RAPPORT,RAPPORTTYPE) \nValues \n(:RAPPORTNAVN,:BESKRIVELSE,:PERIODE,"
         ":FLGKANOVERSTYREPERIODE,:DATAFETCH,:RAPPORT,:RAPPORTTYPE)",
         {"Dazirazuzsoppgjoer_v2", "Kontering", 1, "F", "[1000:Data]SQL(1000)", Variant(), 0}},
        {"Sirko",
         "SELECT * FROM FINANSRAPPORT WHERE RAPPORTNAVN=:RAPPORTNAVN",
         {"Dazirazuzsoppgjoer_v2"}},
        {"Sirko",
         "update finansrapport \nset  BESKRIVELSE = :BESKRIVELSE , \nPERIODE = :PERIODE, "
         "\nFLGKANOVERSTYREPERIODE = :FLGKANOVERSTYREPERIODE,\nDATAFETCH = :DATAFETCH,\nRAPPORT = "
         ":RAPPORT,\nRAPPORTTYPE =:RAPPORTTYPE \nwhere RAPPORTNAVN = :RAPPORTNAVN",
         {"Kontering", 1, "F", "SQL(1000)", Variant(), 0, "Dazirazuzsoppgjoer_v2"}},
        {"Sirko", "delete from FINANSRAPPORTKOLONNE where oppsettnr = :oppsettnr", {1000}},
        {"Sirko",
         "insert into FINANSRAPPORTKOLONNE \n(OPPSETTNR, DEFNR, TEKST, FUNKTEKST, TITTEL1, "
         "TITTEL2, "
         "ANTALLTEGN, ANTALLDESIMALER, FELTNAVN, DATATYPE, TERSKELVERDI, TERSKELMINDRESTORRE, "
         "FLGTERSKELERPROSENT, PROSENTAVFELT) \nvalues \n(:OPPSETTNR, :DEFNR, :TEKST, :FUNKTEKST, "
         ":TITTEL1, :TITTEL2, :ANTALLTEGN, :ANTALLDESIMALER,:FELTNAVN,:DATATYPE,:TERSKELVERDI,"
         ":TERSKELMINDRESTORRE,:FLGTERSKELERPROSENT,:PROSENTAVFELT)",
         {1000, 1, "Debet", "", "Debet", "", 10, 2, "DEBETBELOEP", "FLOAT", Variant(), Variant(),
          "F", Variant()}},
        {"Sirko", "delete from FINANSRAPPORTSQL where sqlnr = :sqlnr", {1000}},
        {"Sirko",
         "insert into finansrapportsql \n(sqlnr,databasenavn,sqltekst,navn,linksql,linkfelt) "
         "\nValues "
         "\n(:sqlnr,:databasenavn,:sqltekst,:navn,:linksql,:linkfelt) ",
         {1000, "Sirko", "select 1 as A", "Data", Variant(), Variant()}},
        {"Sirko", "SELECT * FROM FINANSRAPPORTSQL WHERE SQLNR=:SQLNR", {1000}},
        {"Sirko",
         "update finansrapportsql set DATABASENAVN = :DATABASENAVN, SQLTEKST = :SQLTEKST, NAVN = "
         ":NAVN, LINKSQL = :LINKSQL, LINKFELT = :LINKFELT where SQLNR = :sqlnr",
         {"Sirko", "select 2 as A", "Data", Variant(), "A", 1000}},
        {"Sirko", "select * from finansrapport order by rapportnavn", {}},
        {"Sirko", "select * from finansrapportkolonne order by OPPSETTNR,DEFNR", {}},
        {"Sirko", "select * from finansrapportsql order by sqlnr", {}},
        {"Sirko",
         "select * from finansrapport where upper(rapportnavn) not like 'ZURIDIRAD%' order by "
         "rapportnavn",
         {}},
        {"Sirko",
         "select * from finansrapportkolonne where oppsettnr<1000 order by OPPSETTNR,DEFNR",
         {}},
        {"Sirko", "select * from finansrapportsql where sqlnr<1000 order by sqlnr", {}},
        {"Sirko", "select * from finansrapport where upper(rapportnavn) like 'ZURIDIRAD%'", {}},
        {"Sirko",
         "select * from finansrapportkolonne where oppsettnr>=1000 order by OPPSETTNR,DEFNR",
         {}},
        {"Sirko", "select * from finansrapportsql where sqlnr>=1000 order by sqlnr", {}},
        {"Sirko", "select max(SQLNR) from FINANSRAPPORTSQL where SQLNR >= 1000", {}},
        {"Sirko", "select max(SQLNR) from FINANSRAPPORTSQL where SQLNR < 1000", {}},
        // The report window and the printer choice.
        {"Sirko",
         "select * from konteringsoppgjoer where oppgjoerfordato>=:fradato and "
         "oppgjoerfordato<:tildato",
         {d, n}},
        {"Sirko", "select BUTIKKNR, EKSTERNNAVN from systemoppsett;", {}},
        {"Sirko", "SELECT Skriver,SkriverSkuff FROM Node WHERE NodeNr=0", {}},
        {"Sirko", "SELECT GiroSkriver,GiroSkriverSkuff FROM Node WHERE NodeNr=0", {}},
    };
    // Raised by 10 before each call, so the five prefixes get first ids 910, 920, 930, 940 and
    // 950. Each call uses two ids (firstId and firstId + 1), well inside its step of ten.
    int firstId = 900;
    // The five settlement kinds that share the generic-field pattern. Each adds its thirteen
    // statements, sixty-five in all. For every prefix, that settlement table must carry znr,
    // oppgjoerfordato and ansattnr for the subqueries to run.
    for (const char* prefix : {"kasseoppgjoer", "kassereroppgjoer", "dagsoppgjoer",
                               "dazirazuzsoppgjoer", "konteringsoppgjoer"}) {
        // The += happens before GenFeltStatements sees the value, so even the first prefix starts
        // at 910, not 900.
        auto g = GenFeltStatements(prefix, firstId += 10);
        // Appended after the fixed list, so these run after DAZIRAZUZSOPPGJOER row ZNR 1 exists
        // and before the final removal.
        s.insert(s.end(), g.begin(), g.end());
    }
    // The till-level delete narrows the day's settlements further by till number 1, with
    // parameters bound in placeholder order (day, then till).
    s.push_back({"Sirko",
                 "DELETE FROM kasseoppgjoergenfelt WHERE ZNR IN (select Znr from kasseoppgjoer "
                 "where OppgjoerForDato = :OppgjoerForDato and Kassenr = :kassenr)",
                 {d, 1}});
    // The cashier-level counterpart narrows by cashier number 1 instead of till number.
    s.push_back({"Sirko",
                 "DELETE FROM kassereroppgjoergenfelt WHERE ZNR IN (select Znr from "
                 "kassereroppgjoer where OppgjoerForDato = :OppgjoerForDato and Kasserernr = "
                 ":kasserernr)",
                 {d, 1}});
    // Last: what removes the settlement again.
    s.push_back({"Sirko", "delete from konteringsoppgjoerlinje where znr=:znr", {1}});
    // The lines and generic fields of ZNR 1 are removed before the settlement row itself.
    s.push_back({"Sirko", "delete from konteringsoppgjoergenfelt where znr=:znr", {1}});
    // Marks ZNR 1 deleted through SLETTET first; reads that filter on SLETTET IS NULL stop seeing
    // it from here on.
    s.push_back(
        {"Sirko", "UPDATE DAZIRAZUZSOPPGJOER SET SLETTET=CURRENT_TIMESTAMP WHERE ZNR = :ZNR", {1}});
    // Removes the row outright, after the soft delete above has had to find it.
    s.push_back({"Sirko", "DELETE FROM DAZIRAZUZSOPPGJOER WHERE ZNR = :ZNR", {1}});
    // The returned vector holds the fixed entries, the sixty-five generic-field ones and six
    // trailing statements, in that order.
    return s;
}

// Routes a statement to OpenQueryParams or ExecSQLParams by its first word.
bool IsQuery(const std::string& sql) {
    // substr does not throw when the text is shorter than six characters; it returns the whole
    // string, which then simply fails both comparisons.
    const std::string head = sql.substr(0, 6);
    // Only these two spellings count as queries. "Select" or a leading space or newline would send
    // a query to ExecSQLParams, so queries in the table must start with SELECT or select.
    return head == "SELECT" || head == "select";
}

} // namespace

// Runs every statement once and reports each failing one separately. A failure is recorded and the
// loop moves on, so one run names all broken statements instead of stopping at the first.
TEST(StoreStatements, EveryStatementOfTheProgramPreparesAndRunsOnTheEmbeddedStore) {
    // The store is built for kDay and serves both the main database and the sales database through
    // store.Layer.
    TStoreBuilder store(kDay);
    // One row of each settlement kind, so the generic-field statements find ZNR 1.
    store.AddKasseOppgjoer({.Znr = 1});
    // A cashier settlement at ZNR 1, for the kassereroppgjoer generic-field statements and the
    // cashier-level delete.
    store.AddKassererOppgjoer({.Znr = 1});
    // A day settlement at ZNR 1. No DAZIRAZUZSOPPGJOER row is added here because the statement
    // list inserts ZNR 1 itself, and a second row with that ZNR would make that insert collide.
    store.AddDagsOppgjoer({.Znr = 1});
    // One receipt with the builder's defaults, so the BONG reads on the sales database have a row
    // to see.
    store.AddBong();
    // Statements() is built once for the loop; each entry is independent apart from the rows
    // earlier entries left behind.
    for (const TStatement& s : Statements()) {
        // Attaches the SQL text to any failure raised in this iteration, which is what names the
        // failing statement in the report.
        SCOPED_TRACE(s.Sql);
        // "Sirko" selects the main database and V the sales one; a statement sent to the wrong one
        // fails on a missing table.
        TDataAccessLayer& layer = store.Layer(s.Database);
        // Preparing and running are both inside the try, so an error from either, such as an
        // unknown column or unrunnable dialect output, becomes one reported failure.
        try {
            // Query results are opened and then dropped. The test checks that the statement runs,
            // not what it returns.
            if (IsQuery(s.Sql))
                layer.OpenQueryParams(s.Sql, s.Params);
            else
                layer.ExecSQLParams(s.Sql, s.Params);
        } catch (const std::exception& e) {
            // Catches only std::exception; the message is prefixed with the database name, since
            // the same text could be sent to either.
            ADD_FAILURE() << "on " << s.Database << ": " << e.what();
        }
    }
}

// Checks the calendar-based day list that the figures module uses as row headings: one row per day
// in range, then one sum row.
TEST(StoreStatements, TheDayListEndsWithTheSumRowFromTheCalendar) {
    // The store's calendar table dag is what supplies the dates and weekday names here.
    TStoreBuilder store(kDay);
    // The second SELECT yields its single sum row only if dag holds the fixed reference day it
    // filters on. The cast date and the varchar cast give that row the same column types as the
    // day rows. UNION also drops duplicate rows.
    const std::string sql =
        "select dato,UKEDAGNAVN from dag where dato >= :fradato and dato <= "
        ":tildato union \nselect cast ('2059-12-31' as date) as dato, "
        "\ncast('Sum perioden' as varchar(50))as UKEDAGNAVN from dag where dato "
        "= '2005-12-31'";
    // From kDay to kDay + 2, closed at both ends, so three calendar days are expected, not two.
    auto ds = store.Query(sql, {{DT(kDay), DT(kDay + 2)}});
    // Rows are collected as (date, name) pairs so the whole list, including its order, is compared
    // at once.
    std::vector<std::pair<TDateTime, std::string>> rows;
    // Reads until Eof; the field names are given in upper case while the SELECT writes them in
    // lower case.
    for (; !ds->Eof(); ds->Next())
        rows.emplace_back(ds->FieldByName("DATO").AsDateTime(),
                          ds->FieldByName("UKEDAGNAVN").AsString());
    // The three days come first, in date order, and the sum row comes last with its far-future
    // date and the text "Sum perioden".
    const std::vector<std::pair<TDateTime, std::string>> expected = {
        {kDay, "Fredag"},
        {kDay + 1, "Lørdag"},
        {kDay + 2, "Søndag"},
        {EncodeDate(2059, 12, 31), "Sum perioden"}};
    // Comparing whole vectors reports a missing, extra or misordered row in one message.
    EXPECT_EQ(rows, expected);
}

// Checks that the posting job's own statements see rows added by the builder, including the day
// boundary and the soft delete.
TEST(StoreStatements, TheJobSeesItsOwnRowsThroughTheStatements) {
    TStoreBuilder store(kDay);
    // A receipt 0.4 day, 9 hours 36 minutes, into kDay at till 3, inside both ranges used below.
    store.AddBong({.DatoTid = kDay + 0.4, .KasseNr = 3});
    // A receipt at exactly kNextDay midnight at till 4, which the half-open count excludes and the
    // closed span includes.
    store.AddBong({.DatoTid = kNextDay, .KasseNr = 4}); // midnight: the next business day
    // BONG lives in the sales database, so both reads go through its layer rather than the main
    // one.
    TDataAccessLayer& sales = store.Layer("SirkoStoreVaresalg");
    // The range [kDay, kNextDay) takes the 0.4 receipt and excludes the midnight one, so the count
    // must be 1.
    auto count = sales.OpenQueryParams(
        "SELECT COUNT(*) FROM BONG WHERE DATOTID>=:FRADATO AND DATOTID<:TILDATO",
        std::vector<Variant>{DT(kDay), DT(kNextDay)});
    // A count of 2 here would mean the upper bound had become inclusive and the next day's first
    // receipt was being counted today.
    EXPECT_EQ(count->Fields(0).AsInteger(), 1);
    // The same bounds, closed this time, so the midnight receipt is included and becomes the
    // maximum.
    auto span = sales.OpenQueryParams("SELECT MIN(DatoTid) as MinDatoTid, MAX(DatoTid) as "
                                      "MaxDatoTid FROM BONG WHERE DATOTID >= :FraDato AND "
                                      "DATOTID <= :TilDato",
                                      std::vector<Variant>{DT(kDay), DT(kNextDay)});
    // TDateTime values are compared as floating point; the midnight receipt was stored as exactly
    // kNextDay, so the maximum equals it.
    EXPECT_DOUBLE_EQ(span->FieldByName("MaxDatoTid").AsDateTime(), kNextDay);

    // The builder returns the ZNR it gave the new settlement; the statements below use it instead
    // of assuming 1.
    const int znr = store.AddDazirazuzsOppgjoer({.OppgjoerForDato = kDay});
    // The soft delete the program uses: the row stays, with SLETTET set to the store's current
    // time.
    store.Exec("UPDATE DAZIRAZUZSOPPGJOER SET SLETTET=CURRENT_TIMESTAMP WHERE ZNR = :ZNR", {{znr}});
    // The read that filters on SLETTET IS NULL finds no settlement for kDay once the only one is
    // marked deleted.
    EXPECT_TRUE(store
                    .Query("SELECT ZNR, GODKJENT FROM DAZIRAZUZSOPPGJOER WHERE OPPGJOERFORDATO = "
                           ":DATO AND SLETTET IS NULL",
                           {{DT(kDay)}})
                    ->Eof());
    // This maximum has no SLETTET filter, so it still returns the soft-deleted settlement's ZNR.
    EXPECT_EQ(store.Scalar("select Max(ZNR) from konteringsoppgjoer").AsInteger(), znr);
}

// Checks the figure-check sum over payment means and the cashier figure read with its employee
// join.
TEST(StoreStatements, SettlementsWithPaymentMeansAddUpAsTheFigureCheckReadsThem) {
    // A fresh store, so the ZNR numbering below starts from the beginning.
    TStoreBuilder store(kDay);
    // Employee 7, whom the settlement below joins by AnsattNr to build the name string.
    store.AddAnsatt(7, 5, "Ola", "Hansen");
    // Figures are given by column name. "rabattbeloep" is in lower case and is read back below as
    // RABATTBELOEP, so the names match regardless of case. Its two payment means add up to 100.25
    // + 40 = 140.25.
    const int first = store.AddKassererOppgjoer(
        {.KassererNr = 5,
         .AnsattNr = 7,
         .Figures = {{"ANTALLKUNDER", 12}, {"rabattbeloep", Currency::Parse("3.50")}},
         .Betalingsmidler = {{.BetalingsmiddelNr = 1, .Beloep = Currency::Parse("100.25")},
                             {.BetalingsmiddelNr = 5, .Beloep = Currency::FromInt(40)}}});
    // A second settlement with the builder's date and one payment means of 10. It raises the day's
    // sum to 150.25.
    store.AddKassererOppgjoer({.Betalingsmidler = {{.Beloep = Currency::FromInt(10)}}});
    // Dated kNextDay, so its 1000 falls outside the OPPGJOERFORDATO = kDay filter and must not
    // appear in the sum.
    store.AddKassererOppgjoer(
        {.OppgjoerForDato = kNextDay, .Betalingsmidler = {{.Beloep = Currency::FromInt(1000)}}});
    // The first settlement in a fresh store gets ZNR 1.
    EXPECT_EQ(first, 1);
    // The comma join on BM.ZNR = K.ZNR sums the payment means of every cashier settlement dated
    // kDay: 100.25 + 40 + 10 = 150.25, with the next day's 1000 left out.
    EXPECT_EQ(store
                  .Scalar("SELECT SUM(BELOEP) FROM BETMIDOPPGJOER BM, KASSEREROPPGJOER K WHERE "
                          "BM.ZNR = K.ZNR AND OPPGJOERFORDATO = :DATO",
                          {{DT(kDay)}})
                  .AsCurrency(),
              Currency::Parse("150.25"));
    // Reads back the first settlement through the same inner join on ANSATTNR that the cashier
    // fetch code uses.
    auto ds = store.Query("select A.FORNAVN || ' ' || A.ETTERNAVN as INFOSTR, KO.ANTALLKUNDER, "
                          "KO.RABATTBELOEP, KO.ANTALLVARER from KASSEREROPPGJOER KO inner join "
                          "ANSATT A on A.ANSATTNR = KO.ANSATTNR where KO.ZNR = :ZNR",
                          {{first}});
    // INFOSTR is first name, a space and last name joined with ||, taken from the employee row
    // added above.
    EXPECT_EQ(ds->FieldByName("INFOSTR").AsString(), "Ola Hansen");
    // The count given in Figures comes back as it was set.
    EXPECT_EQ(ds->FieldByName("ANTALLKUNDER").AsInteger(), 12);
    // The discount amount comes back as a Currency, as set through the lower-case key.
    EXPECT_EQ(ds->FieldByName("RABATTBELOEP").AsCurrency(), Currency::Parse("3.50"));
    // ANTALLVARER was not given in Figures, so it must read as 0 rather than NULL.
    EXPECT_EQ(ds->FieldByName("ANTALLVARER").AsInteger(), 0) << "figures not given are 0";
}
