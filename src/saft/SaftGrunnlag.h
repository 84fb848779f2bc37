// What a cash-register file says before its Z reports: the period, the company, the
// accounts, the VAT rates, the employees, the articles and their groups, the payment
// types, the store's code mapping, the sales points with their registers and the
// registers' own settlements (KASSEOPPGJOER, one Z report each), and the cashier
// settlements the per-cashier figures are checked against. Read from the store in one
// go (SaftUttrekk); it is small beside the receipts (a year of a busy store has some
// two thousand settlements), which are read one register's day at a time.
#pragma once

#include "saft/SaftKoder.h"
#include "saft/ZRapport.h"

#include "core/DateTime.h"
#include "engine/Salgsdoegn.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sirko::saft {

struct TFirma {
    std::string Orgnr; // nine digits, checked
    std::string Navn;
};

struct TKonto {
    int Nr = 0;
    std::string Navn;
};

struct TAnsatt {
    int Nr = 0;
    std::string Fornavn, Etternavn;
};

struct TArtikkel {
    int Nr = 0;
    std::string Navn;
    std::string Varegruppe;
};

struct TVaregruppe {
    std::string Id;
    std::string Navn;
    std::optional<int> Konto; // the revenue account of its department
    TSaftKode Standard;       // list 04
};

struct TBetalingsmiddel {
    int Nr = 0;
    std::string Navn;
    bool Kontant = false;
    int Konto = 0; // the account its takings are debited to
};

// A payment type of the file: a payment means, or a card type taken with it.
struct TBetalingstypeDef {
    TBetalingstype Type;
    std::string Navn;
    std::string Standardkode; // list 12
};

// A register's own settlement (KASSEOPPGJOER): its Z report.
struct TKasseoppgjoer {
    int Znr = 0;
    TDateTime Dag = 0;                      // OPPGJOERFORDATO: the business day
    std::optional<TDateTime> Foretatt;      // OPPGJOERFORETATT: when the Z report was taken
    int Nullsalg = 0;                       // ANTALLNULLSALG: drawer openings without a sale
    TAntallBeloep KorrSiste, KorrTidligere; // corrections of the last and of earlier lines
    Currency Innbetalt, Utbetalt;
    TOppgjoerstall Stall; // its own figures, to hold against the receipts
};

// A cashier's settlement (KASSEREROPPGJOER with BETMIDOPPGJOER).
struct TKassereroppgjoer {
    int Znr = 0;
    TDateTime Dag = 0;
    int Ansatt = 0;
    TOppgjoerstall Stall;
};

struct TKasse {
    int Nr = 0;
    std::vector<TKasseoppgjoer> Oppgjoer; // of the period, by day and time taken
    // The business day of the register's first settlement in the store, ever.
    std::optional<TDateTime> FoersteOppgjoersdag;
};

struct TSalgssted {
    int Nr = 0;
    std::string Navn;
    std::string Kassesystem;    // as the store names it in SAFTKODE; empty when unknown
    std::vector<TKasse> Kasser; // with settlements or receipts in the period, by number
};

struct TSaftGrunnlag {
    TDateTime Fra = 0, Til = 0; // the period's first and last business day
    int Doegnforskyvning = 0;   // hours past midnight a business day ends
    TDateTime Laget = 0;        // when the file was made
    std::string Programversjon;
    TFirma Firma;
    std::vector<TKonto> Kontoer;
    std::vector<TMvaNoekkel> MvaSatser; // ascending
    std::vector<TAnsatt> Ansatte;
    std::vector<TArtikkel> Artikler;
    std::vector<TVaregruppe> Varegrupper;
    std::vector<TBetalingsmiddel> Betalingsmidler;
    std::vector<TBetalingstypeDef> Betalingstyper; // those the period's receipts use
    std::vector<TSalgssted> Salgssteder;
    std::vector<TKassereroppgjoer> Kassereroppgjoer; // of the period
    std::vector<std::string> Advarsler;              // found while reading, before any Z report

    // The business day's window, by the store's one rule: the moment a business day
    // begins (and the one before ends), and the business day a moment belongs to.
    TDateTime DagStart(TDateTime dag) const {
        return TSalgsdoegnregel(Doegnforskyvning).Doegn(dag).Start;
    }
    TDateTime Salgsdoegn(TDateTime tid) const {
        return TSalgsdoegnregel(Doegnforskyvning).DatoFor(tid);
    }
    const TBetalingsmiddel* Betalingsmiddel(int nr) const;
    const TVaregruppe* Varegruppe(const std::string& id) const;
    const TBetalingstypeDef* Betalingstype(const TBetalingstype& type) const;
};

// The basicID of a payment type: "BET<means>", with "-<card type>" for a card.
std::string BetalingBasic(const TBetalingstype& type);

} // namespace sirko::saft
