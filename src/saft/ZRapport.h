// The figures of one Z report: the receipts of one register's settlement, summed the way
// the store's own settlements sum them, in total and per cashier. Pure functions over
// plain values, so that every figure can be checked without a database; reading and
// writing are the callers' (SaftUttrekk reads, SaftSkriver writes). The figures a
// settlement row keeps of its own (TOppgjoerstall) are summed here from the receipts
// too, so that the run can say where a register's or a cashier's settlement and its
// receipts disagree, as an auditor comparing them would.
#pragma once

#include "core/Currency.h"
#include "core/DateTime.h"

#include <compare>
#include <map>
#include <string>
#include <vector>

namespace sirko::saft {

struct TZLinje {
    std::string Varegruppe; // the article group's basicID
    double Stk = 0;         // quantity, negative on a returned line
    Currency Omsetning;     // incl. VAT
    Currency Mva;
    double MvaProsent = 0;
    bool UtenforMvaloven = false; // at 0 %: outside the VAT act (deposit), not zero-rated
    Currency Rabatt;
};

struct TZBetaling {
    int Betalingsmiddel = 0;
    int Korttype = 0; // BONGBETMID.TYPENR of a card payment, 0 for none
    Currency Beloep;
};

struct TZBong {
    int BongId = 0;
    TDateTime Tid = 0;
    int Ansatt = 0; // BONG.ANSATTNR, 0 when none
    bool Kansellert = false;
    bool Trening = false;
    Currency Rabatt; // the receipt's own discount, beside its lines'
    std::vector<TZLinje> Linjer;
    std::vector<TZBetaling> Betalinger;

    Currency Total() const;
};

// A count and an amount.
struct TAntallBeloep {
    double Antall = 0;
    Currency Beloep;

    TAntallBeloep& operator+=(const TAntallBeloep& o) {
        Antall += o.Antall;
        Beloep += o.Beloep;
        return *this;
    }
    bool operator==(const TAntallBeloep&) const = default;
};

struct TMvaSum {
    Currency Netto; // excl. VAT
    Currency Mva;
};

// A VAT rate as the file tells them apart: the same 0 % is zero-rated (code 5) or
// outside the VAT act (code 6).
struct TMvaNoekkel {
    double Prosent = 0;
    bool UtenforMvaloven = false;
    auto operator<=>(const TMvaNoekkel&) const = default;
};

// A payment type of the file: the payment means, and for a card the card type.
struct TBetalingstype {
    int Betalingsmiddel = 0;
    int Korttype = 0;
    auto operator<=>(const TBetalingstype&) const = default;
};

// What a till or cashier settlement row keeps of its own, as the receipts give it.
struct TOppgjoerstall {
    int Kunder = 0; // sales and return receipts
    TAntallBeloep Returer, Kanselleringer, Treninger, Rabatter;
    Currency Mva;
    std::map<int, TAntallBeloep> Betalingsmidler; // by payment means

    TOppgjoerstall& operator+=(const TOppgjoerstall& o);
};

// Sales and returns of a register since its first receipt, carried from report to report.
struct TGrandTotal {
    Currency Salg;
    Currency Retur;
    Currency Netto() const { return Salg - Retur; }
};

// One cashier's share of a Z report.
struct TAnsattZ {
    std::map<std::string, TAntallBeloep> Varegrupper;
    std::map<TBetalingstype, TAntallBeloep> Betalinger;
    TOppgjoerstall Stall;
};

struct TZRapport {
    Currency TotalSalg; // sales less returns, incl. VAT
    std::map<std::string, TAntallBeloep> Varegrupper;
    std::map<TBetalingstype, TAntallBeloep> Betalinger;
    std::map<TMvaNoekkel, TMvaSum> MvaSatser;
    int Salgskvitteringer = 0;       // receipts whose total is not negative
    TOppgjoerstall Stall;            // returns, voids, training, discounts, VAT, payments per means
    std::map<int, TAnsattZ> Ansatte; // by BONG.ANSATTNR
    TDateTime SisteSalg = 0;
    TGrandTotal Grandtotal; // after this report
};

// The Z report of a register's receipts. Cancelled and training receipts count only as
// themselves (their lines are neither sales nor payments, as in the posting); a
// receipt whose total is negative is a return, with its total as the return amount, and
// is no sales receipt (as the standard's example counts them). A payment counts once
// whatever its sign, as the settlements count them.
TZRapport BeregnZRapport(const std::vector<TZBong>& bonger, const TGrandTotal& foer);

// Adds one receipt to the totals carried forward (used for the history before a period).
void LeggTilGrandtotal(TGrandTotal& total, Currency bongTotal);

// Where a settlement's own figures differ from its receipts': one entry per field, named
// as the settlement table names it (BETMID...: per payment means).
struct TAvvik {
    std::string Felt;
    std::string IOppgjoeret, IKvitteringene;
};
std::vector<TAvvik> Avvik(const TOppgjoerstall& oppgjoeret, const TOppgjoerstall& kvitteringene,
                          const std::string& betalingsmiddeltabell);

} // namespace sirko::saft
