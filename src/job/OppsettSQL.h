// The statements of the setup import and the database upgrades. They are the store
// suite's own texts, so a server sees what the suite's other programs send; the one
// value that differs between the products (the scheduler row's first run) is bound.
// Each statement passes through the dialect helper's TranslateSQL in the layer.
#pragma once

namespace sirko::oppsettsql {

inline constexpr const char* kInstallertVersjon =
    "select verdi from parametere where navn='DAZIRAZUZVERSJON'";

// Goods properties that came with the FRITEKST3 column.
inline constexpr const char* kSlettVareegenskaper =
    "delete from vareegenskap where vareegenskapnr in (41,42)";
inline constexpr const char* kVareegenskap41 =
    "insert into vareegenskap (vareegenskapnr,vareegenskapnavn) values (41,'Reseptbelagt "
    "apotekvare')";
inline constexpr const char* kVareegenskap42 =
    "insert into vareegenskap (vareegenskapnr,vareegenskapnavn) values (42,'Ruter OSL')";

// BANKKORT of the sales database, in the shape of the main database's table.
inline constexpr const char* kOpprettBankkortMSSQL =
    "CREATE TABLE [dbo].[BANKKORT]([TYPENR] [smallint] NOT NULL,\t[NAVN] [varchar](50) NOT "
    "NULL, CONSTRAINT [BANKKORT_PKBANKKORT] PRIMARY KEY CLUSTERED ([TYPENR] ASC)) ON [PRIMARY]";
inline constexpr const char* kOpprettBankkortInterBase =
    "CREATE TABLE BANKKORT (TYPENR\tKORTHELTALLMINSTNULL NOT NULL, NAVN\tNAVN NOT NULL, "
    "CONSTRAINT PKBANKKORT PRIMARY KEY (TYPENR))";
inline constexpr const char* kOpprettBankkortSQLite =
    "CREATE TABLE BANKKORT (TYPENR INTEGER PRIMARY KEY, NAVN TEXT NOT NULL COLLATE NOCASE)";
// The ledger's history of the posting files and reversals the export wrote and shipped
// (read and written by the settlement store), made where it is missing.
inline constexpr const char* kOpprettRegnskapsfilerMSSQL =
    "CREATE TABLE [dbo].[DAZIRAZUZSSENDT]([FILNAVN] [varchar](200) NOT NULL, [ZNR] [int] NOT "
    "NULL, [REVERSERER] [int] NULL, [OPPGJOERFORDATO] [datetime] NOT NULL, [SKREVET] [datetime] "
    "NOT NULL, [SENDT] [datetime] NULL, CONSTRAINT [DAZIRAZUZSSENDT_PK] PRIMARY KEY CLUSTERED "
    "([FILNAVN] ASC)) ON [PRIMARY]";
inline constexpr const char* kOpprettRegnskapsfilerInterBase =
    "CREATE TABLE DAZIRAZUZSSENDT (FILNAVN VARCHAR(200) NOT NULL, ZNR INTEGER NOT NULL, "
    "REVERSERER INTEGER, OPPGJOERFORDATO TIMESTAMP NOT NULL, SKREVET TIMESTAMP NOT NULL, SENDT "
    "TIMESTAMP, CONSTRAINT PKDAZIRAZUZSSENDT PRIMARY KEY (FILNAVN))";
inline constexpr const char* kOpprettRegnskapsfilerSQLite =
    "CREATE TABLE DAZIRAZUZSSENDT (FILNAVN VARCHAR(200) NOT NULL PRIMARY KEY, ZNR INTEGER NOT "
    "NULL, REVERSERER INTEGER, OPPGJOERFORDATO DATETIME NOT NULL, SKREVET DATETIME NOT NULL, "
    "SENDT DATETIME)";
inline constexpr const char* kBankkortIHoveddatabasen =
    "select typenr, navn from bankkort order by typenr";
inline constexpr const char* kBankkortISalgsdatabasen = "select typenr from bankkort";
inline constexpr const char* kLeggTilBankkort =
    "insert into bankkort (typenr,navn) values (:typenr,:navn)";

// The store's mapping onto the codes of the cash-register file (SAF-T), with its
// delivered defaults (the same rows as the embedded store's schema).
inline constexpr const char* kOpprettSaftkodeMSSQL =
    "CREATE TABLE [dbo].[SAFTKODE]([KODETYPE] [varchar](20) NOT NULL, [NR] [int] NOT NULL, "
    "[STANDARDKODE] [varchar](10) NOT NULL DEFAULT '', [TEKST] [varchar](100) NOT NULL DEFAULT "
    "'', CONSTRAINT [SAFTKODE_PKSAFTKODE] PRIMARY KEY CLUSTERED ([KODETYPE] ASC, [NR] ASC)) ON "
    "[PRIMARY]";
inline constexpr const char* kOpprettSaftkodeInterBase =
    "CREATE TABLE SAFTKODE (KODETYPE VARCHAR(20) NOT NULL, NR INTEGER NOT NULL, STANDARDKODE "
    "VARCHAR(10) DEFAULT '' NOT NULL, TEKST VARCHAR(100) DEFAULT '' NOT NULL, CONSTRAINT "
    "PKSAFTKODE PRIMARY KEY (KODETYPE, NR))";
inline constexpr const char* kOpprettSaftkodeSQLite =
    "CREATE TABLE SAFTKODE (KODETYPE TEXT NOT NULL COLLATE NOCASE, NR INTEGER NOT NULL, "
    "STANDARDKODE TEXT NOT NULL DEFAULT '', TEKST TEXT NOT NULL DEFAULT '', PRIMARY KEY "
    "(KODETYPE, NR))";
inline constexpr const char* kSaftkodeStandarder[] = {
    "insert into saftkode (kodetype,nr,standardkode,tekst) values ('VAREGRUPPE',0,'04003',"
    "'Varesalg')",
    "insert into saftkode (kodetype,nr,standardkode,tekst) values ('BANKKORT',0,'12002',"
    "'Bankkort')",
};

// The suite's scheduler row of the job, recognised by its command in any letter case.
inline constexpr const char* kFinnTidsstyring =
    "select * from tidsstyring where upper(parametere) like '%ZURIDIRAD.EXE%'";
// Daily at 00:30:01 from :nestegang on. The first row of an empty table gets number 1.
inline constexpr const char* kLeggTilTidsstyring =
    "INSERT INTO tidsstyring (TIDSSTYRINGID,JOBBTYPE,DAGIMAANED,UTFOERDATO,UTFOERTID,NESTEGANG, "
    "KOMMANDO,NODENR,PARAMETERE,VENT,SISTUTFOERT,TIMEOUT,SISTETIMEOUT,FLGAKTIV) VALUES ((select "
    "coalesce(max(TIDSSTYRINGID),0)+1 from tidsstyring),1,NULL,NULL,'00:30:01',:nestegang,3,1,"
    "'C:\\SIRKO\\ZURIDIRAD.EXE -ZURIDIRAD','T',NULL,NULL,NULL,'T')";

// The remains of the job's first generation, removed or renamed on every run.
inline constexpr const char* kOppryddinger[] = {
    "delete from tidsstyring where kommando=28",
    "delete from eksports where format=9",
    "update meny set parametere='Dazirazuzsrapport_v2' where parametere='Dazirazuzsrapport'",
    "update parametere set verdi='Dazirazuzsoppgjoer_v2' where verdi='Dazirazuzsoppgjoer' and "
    "navn='DAZIRAZUZSNAVN'",
    "delete from finansrapport where rapportnavn='Dazirazuzsoppgjoer'",
    "delete from finansrapport where rapportnavn='Dazirazuzsrapport'",
};

} // namespace sirko::oppsettsql
