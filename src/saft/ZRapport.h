// The figures of one Z report: one register's receipts of one business day, summed the
// way the store's own day settlement sums them. Pure functions over plain values, so
// that every figure can be checked without a database; reading and writing are the
// callers' (SaftUttrekk reads, SaftSkriver writes).
#pragma once

#include "core/Currency.h"
#include "core/DateTime.h"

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
    Currency Rabatt;
};

struct TZBetaling {
    int Betalingsmiddel = 0;
    Currency Beloep;
};

struct TZBong {
    int BongId = 0;
    TDateTime Tid = 0;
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
};

struct TMvaSum {
    Currency Netto; // excl. VAT
    Currency Mva;
};

// Sales and returns of a register since its first receipt, carried from report to report.
struct TGrandTotal {
    Currency Salg;
    Currency Retur;
    Currency Netto() const { return Salg - Retur; }
};

struct TZRapport {
    Currency TotalSalg; // sales less returns, incl. VAT
    std::map<std::string, TAntallBeloep> Varegrupper;
    std::map<int, TAntallBeloep> Betalinger; // payment means -> count, amount
    std::map<double, TMvaSum> MvaSatser;     // rate in percent
    int Bonger = 0;
    int Skuffaapninger = 0; // receipts with a cash payment
    TAntallBeloep Returer, Rabatter, Kanselleringer, Treninger;
    TDateTime SisteSalg = 0;
    TGrandTotal Grandtotal; // after this report
};

// The Z report of one register's business day. Cancelled and training receipts count
// only as themselves (their lines are neither sales nor payments, as in the posting);
// a receipt whose total is negative is a return, with its total as the return amount;
// a receipt paid in part with a cash means (kontantMidler) opened the drawer.
TZRapport BeregnZRapport(const std::vector<TZBong>& bonger, const TGrandTotal& foer,
                         const std::vector<int>& kontantMidler);

// Adds one receipt to the totals carried forward (used for the history before a period).
void LeggTilGrandtotal(TGrandTotal& total, Currency bongTotal);

} // namespace sirko::saft
