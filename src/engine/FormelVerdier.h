// What the tokens of a column formula are worth on a row of a fixed fetch code: the
// figures of the row and of its payment means, generic-field sums of the settlements
// the row stands for, and goods sales of the receipts in its time span. Which
// settlements and which span depend on the fetch code: its tens digit is the family
// (1 cashier, 2 till, 3 day), its units digit the granularity (0 per settlement,
// 1 per person or till and day, 2 per day, 3 period total, 4 per person or till over
// the period, 8 and 9 the day settlement's own and the period's total).
#pragma once

#include "engine/FinansOppgjoerFormel.h"
#include "engine/FormelBeregning.h"
#include "engine/GenFelt.h"

#include "core/ClientDataSet.h"
#include "db/BaseDataAccessLayer.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

namespace sirko {

class TBaseGenFelt;

// The sums behind extended formulas. Keeps one layer per database for its lifetime,
// so a report run does not open one per value.
class TFinansOppgjoerFormelVerdi {
public:
    explicit TFinansOppgjoerFormelVerdi(TDataAccessLayerClass lagKlasse,
                                        TDatabasenavn databaser = {});
    ~TFinansOppgjoerFormelVerdi();
    TFinansOppgjoerFormelVerdi(const TFinansOppgjoerFormelVerdi&) = delete;
    TFinansOppgjoerFormelVerdi& operator=(const TFinansOppgjoerFormelVerdi&) = delete;

    // The sum of VERDI1 of generic field formel.FormelKode in <prefiks>genfelt, over the
    // settlements the formula's period (inclusive, on the settlement date), cashier,
    // till, employee and ZNR select, filtered by VARETYPE (FELTDATA1) and EAN
    // (FELTDATA2). The prefix is one of the settlement kinds ("kassereroppgjoer", ...).
    double GenFeltSum(const TFinansOppgjoerFormel& formel, const std::string& prefiks);
    // Goods-sales column formel.FormelKode - 4000 (0 turnover, 1 pieces, 2 quantity,
    // 3 cost value, 4 discount, 5 VAT) of the receipts from FraDato to TilDato, both
    // included, filtered by EAN, goods group, department, article, till and cashier.
    // 0 for other codes, without a period, and when nothing was sold.
    double VaresalgSum(const TFinansOppgjoerFormel& formel);

private:
    TDataAccessLayerClass lagKlasse_;
    TDatabasenavn databaser_;
    std::unique_ptr<TBaseGenFelt> genFelt_;
    std::unique_ptr<TDataAccessLayer> varesalg_;
};

// The payment-means rows of a companion query by (LINKID, OPPGJOERFORDATO,
// BETALINGSMIDDELNR), read once so every formula term is a look-up.
class TBetMidIndeks {
public:
    struct TVerdi {
        double Beloep = 0;
        double BeloepOpptalt = 0;
    };
    explicit TBetMidIndeks(TClientDataSet* betMid);
    const TVerdi* Finn(double link, double dato, int betalingsmiddelNr) const;

private:
    std::map<std::tuple<double, double, int>, TVerdi> rader_;
};

// The figures of the current row of a fixed fetch code's main query. The column
// positions are looked up once per query, on first use.
class TKodeRadVerdier : public IFormelVerdier {
public:
    TKodeRadVerdier(int kode, TClientDataSet& hoved, const TBetMidIndeks& betMid,
                    TFinansOppgjoerFormelVerdi& summer);

    double FeltVerdi(int kode) override;
    double BetalingsmiddelVerdi(int art, int betalingsmiddelNr) override;
    double GenFeltVerdi(const TFinansOppgjoerFormel& formel) override;
    double VaresalgVerdi(const TFinansOppgjoerFormel& formel) override;

private:
    // The field of that name; raises an error when the query has no such column.
    const TField& Felt(const char* navn);
    double Tall(const char* navn);
    std::optional<TDateTime> Dato(const char* navn);
    std::optional<TDateTime> DatoPaaPlass(int plass);

    int kode_;
    TClientDataSet& hoved_;
    const TBetMidIndeks& betMid_;
    TFinansOppgjoerFormelVerdi& summer_;
    std::map<std::string, int> plasser_;
};

// A field read as a number: dates as their day count, text that holds a number or
// an ISO date as that; nullopt for NULL.
std::optional<double> LesTall(const TField& felt);

} // namespace sirko
