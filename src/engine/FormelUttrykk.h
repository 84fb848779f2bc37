// The arithmetic evaluator of column formulas. A formula is cut into tokens whose
// values (figures of a settlement row, generic-field and goods-sales sums) go in as
// numbers, never printed into text and read back, so no locale and no rounding stands
// between a figure and its use. What remains is small: "+", "-", "*", "/", unary signs
// (also after another operator: "--5", "2*-3") and parentheses with the usual
// precedence. Division by zero and overflow are errors like bad syntax; the caller
// decides what an error is worth. Depth and length are bounded, since formulas come
// from stored definitions that anyone with the definition editor can change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace sirko {

struct TUttrykkLedd {
    enum class TType : uint8_t { Tall, Pluss, Minus, Gange, Dele, Venstre, Hoeyre, Ugyldig };
    TType Type = TType::Ugyldig;
    double Tall = 0; // for Tall

    static TUttrykkLedd AvTall(double tall) { return {TType::Tall, tall}; }
    static TUttrykkLedd AvTegn(TType type) { return {type, 0}; }
};

enum class TUttrykkFeil : uint8_t {
    Ingen,
    Syntaks,       // includes a missing or stray operand, operator or parenthesis
    DelingPaaNull, // a zero divisor
    Overflyt,      // a result that is not a finite number
    ForKomplekst,  // deeper or longer than the bounds below
};

struct TUttrykkResultat {
    double Verdi = 0; // 0 on error
    TUttrykkFeil Feil = TUttrykkFeil::Ingen;
};

// Far beyond any stored formula (a few dozen terms, two or three levels of parentheses).
inline constexpr size_t MaksUttrykkLedd = 10000;
inline constexpr int MaksUttrykkDybde = 100;

TUttrykkResultat BeregnUttrykk(std::span<const TUttrykkLedd> ledd);

// A Norwegian text for a log line.
const char* UttrykkFeilTekst(TUttrykkFeil feil);

} // namespace sirko
