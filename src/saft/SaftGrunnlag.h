// What a cash-register file says before its Z reports: the period, the company, the
// accounts, the VAT rates, the employees, the articles and their groups, the payment
// means and the sales points with their registers. Read from the store in one go
// (SaftUttrekk); it is small beside the receipts, which are read one register's day
// at a time.
#pragma once

#include "core/DateTime.h"
#include "engine/Salgsdoegn.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sirko::saft {

struct TFirma {
    std::string Orgnr; // the organisation number, digits only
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
};

struct TBetalingsmiddel {
    int Nr = 0;
    std::string Navn;
    bool Kontant = false;
    int Konto = 0; // the account its takings are debited to
};

struct TKasse {
    int Nr = 0;
};

struct TSalgssted {
    int Nr = 0;
    std::string Navn;
    std::vector<TKasse> Kasser; // those with receipts in the period, by number
};

struct TSaftGrunnlag {
    TDateTime Fra = 0, Til = 0; // the period's first and last business day
    int Doegnforskyvning = 0;   // hours past midnight a business day ends
    TDateTime Laget = 0;        // when the file was made
    std::string Programversjon;
    TFirma Firma;
    std::vector<TKonto> Kontoer;
    std::vector<double> MvaSatser; // percent, ascending
    std::vector<TAnsatt> Ansatte;
    std::vector<TArtikkel> Artikler;
    std::vector<TVaregruppe> Varegrupper;
    std::vector<TBetalingsmiddel> Betalingsmidler;
    std::vector<TSalgssted> Salgssteder;

    // The moment a business day begins (and the one before ends).
    TDateTime DagStart(TDateTime dag) const {
        return TSalgsdoegnregel(Doegnforskyvning).Doegn(dag).Start;
    }
    std::vector<int> KontantMidler() const;
    const TBetalingsmiddel* Betalingsmiddel(int nr) const;
    const TVaregruppe* Varegruppe(const std::string& id) const;
};

} // namespace sirko::saft
