// Column formulas of the fixed-code sections: "37-39+#100" and the like. A formula is
// scanned once from left to right; every token is replaced by its number and the rest
// (operators, parentheses, blanks) goes to the evaluator as it stands:
//   #n            the literal number n
//   n < 3000      a field-code term: a figure of the settlement row (n < 100) or, for
//                 n >= 100, of payment means n mod 100 (kind n div 100: 1 amount,
//                 2 counted amount)
//   n >= 3000     an extended formula such as "3101(VARETYPE:2)": a generic-field sum
//                 (3000-3999) or a goods-sales sum (4000-4005)
// What a token is worth depends on the row being filled, which only the figures module
// knows; it answers through IFormelVerdier. A formula the evaluator rejects is worth 0
// so that one broken definition does not stop a settlement; a syntax error is reported
// once per run through the callback so that it does not go unnoticed. Errors in a token
// (an extended formula that cannot be read, a field code that is not a number) end the
// report run instead, since they name a figure that cannot be found.
#pragma once

#include "engine/FinansOppgjoerFormel.h"
#include "engine/FormelUttrykk.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace sirko {

// The values a formula's tokens stand for, on the row being filled.
class IFormelVerdier {
public:
    virtual ~IFormelVerdier() = default;
    // A figure of the row by field code 0-99; 0 for a code without a figure.
    virtual double FeltVerdi(int kode) = 0;
    // Payment means 1-99 of the row: its amount (kind 1) or counted amount (kind 2);
    // 0 when the row has no such payment means.
    virtual double BetalingsmiddelVerdi(int art, int betalingsmiddelNr) = 0;
    // The sum of generic field formel.FormelKode (3000-3999) over the settlements the
    // row stands for, restricted by the formula's selectors.
    virtual double GenFeltVerdi(const TFinansOppgjoerFormel& formel) = 0;
    // Goods-sales figure formel.FormelKode - 4000 (0 turnover ... 5 VAT, 4000-4005) of
    // the receipts the row stands for, restricted by the formula's selectors.
    virtual double VaresalgVerdi(const TFinansOppgjoerFormel& formel) = 0;
};

// One signed term of a field-code token: "+37", "-39", "105".
struct TFormelLedd {
    int Fortegn = 1; // 1 or -1
    int64_t Tall = 0;
};

// Reads the term at pos (an optional "+" or "-", then the text up to the next sign)
// and moves pos past it; nullopt at the end of the text. Raises EFormelFeil when the
// number is not a whole number.
std::optional<TFormelLedd> LesFormelLedd(std::string_view tekst, size_t& pos);

// The value of one unsigned term: a field code below 100, a payment-means reference
// from 100 on.
double BeregnLeddVerdi(int64_t tall, IFormelVerdier& verdier);

// The sum of the signed terms of a field-code token.
double BeregnFeltVerdi(std::string_view token, IFormelVerdier& verdier);

// The value of an extended formula token; 0 for codes outside 3000-3999 and 4000-4005.
double BeregnUtvidetFormel(std::string_view token, IFormelVerdier& verdier);

// Evaluates column formulas for one report run.
class TFormelBeregner {
public:
    // Receives one line per formula that the evaluator rejected for its form.
    using TFeilLogg = std::function<void(const std::string& melding)>;

    explicit TFormelBeregner(TFeilLogg feilLogg);

    // The value of the formula on the row that verdier stands for. 0 when the
    // evaluator rejects the expression (syntax, division by zero, overflow).
    double BeregnFormel(std::string_view formel, IFormelVerdier& verdier);

private:
    TFeilLogg feilLogg_;
    std::unordered_set<std::string> rapporterte_;
    std::vector<TUttrykkLedd> ledd_; // kept between calls: one allocation per run
};

} // namespace sirko
