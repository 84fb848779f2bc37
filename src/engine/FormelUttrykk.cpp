// A recursive-descent evaluator over a list of numbers and operators. Recursion happens
// only at "(", so its depth is the nesting of parentheses, which is bounded; runs of
// unary signs are read in a loop.
#include "engine/FormelUttrykk.h"

#include <cmath>

namespace sirko {

namespace {

using TType = TUttrykkLedd::TType;

// Walks the tokens once, with pos_ as the cursor. The first error is kept in feil_, and every
// level stops after it, so the caller gets 0 together with that error.
class TEvaluator {
public:
    explicit TEvaluator(std::span<const TUttrykkLedd> ledd) : ledd_(ledd) {}

    TUttrykkResultat Beregn() {
        // The length is checked before any parsing, so an overlong list is refused with
        // ForKomplekst without being read.
        if (ledd_.size() > MaksUttrykkLedd) return {0, TUttrykkFeil::ForKomplekst};
        const double verdi = Sum(0);
        // A parse that ends early leaves tokens unread. For example, two numbers in a row, "2 3",
        // stop with pos_ at 1 and count as Syntaks.
        if (feil_ == TUttrykkFeil::Ingen && pos_ != ledd_.size()) feil_ = TUttrykkFeil::Syntaks;
        if (feil_ != TUttrykkFeil::Ingen) return {0, feil_};
        return {verdi, TUttrykkFeil::Ingen};
    }

private:
    std::span<const TUttrykkLedd> ledd_;
    size_t pos_ = 0;
    TUttrykkFeil feil_ = TUttrykkFeil::Ingen;

    bool Er(TType type) const { return pos_ < ledd_.size() && ledd_[pos_].Type == type; }

    // Only the first error is recorded, so a later Syntaks raised while unwinding does not hide an
    // earlier DelingPaaNull or Overflyt.
    double Feil(TUttrykkFeil feil) {
        if (feil_ == TUttrykkFeil::Ingen) feil_ = feil;
        return 0;
    }

    // Catches infinite or NaN operands and results. A literal too large for a double, which
    // arrives here as HUGE_VAL, ends as Overflyt.
    double Kontroller(double verdi) {
        return std::isfinite(verdi) ? verdi : Feil(TUttrykkFeil::Overflyt);
    }

    double Sum(int dybde) {
        double verdi = Produkt(dybde);
        while (feil_ == TUttrykkFeil::Ingen && (Er(TType::Pluss) || Er(TType::Minus))) {
            const bool pluss = ledd_[pos_++].Type == TType::Pluss;
            const double hoeyre = Produkt(dybde);
            verdi = Kontroller(pluss ? verdi + hoeyre : verdi - hoeyre);
        }
        return verdi;
    }

    double Produkt(int dybde) {
        double verdi = Fortegn(dybde);
        while (feil_ == TUttrykkFeil::Ingen && (Er(TType::Gange) || Er(TType::Dele))) {
            const bool gange = ledd_[pos_++].Type == TType::Gange;
            const double hoeyre = Fortegn(dybde);
            if (feil_ != TUttrykkFeil::Ingen) break;
            // The zero divisor is tested before dividing. Otherwise 5/0 would give infinity and be
            // reported as Overflyt instead of DelingPaaNull.
            if (!gange && hoeyre == 0) return Feil(TUttrykkFeil::DelingPaaNull);
            verdi = Kontroller(gange ? verdi * hoeyre : verdi / hoeyre);
        }
        return verdi;
    }

    double Fortegn(int dybde) {
        bool negativ = false;
        // Each minus flips the sign and each plus is skipped, so "--5" gives 5 and "2*-3" gives
        // -6.
        while (Er(TType::Minus) || Er(TType::Pluss))
            negativ ^= ledd_[pos_++].Type == TType::Minus;
        const double verdi = Grunnledd(dybde);
        return negativ ? -verdi : verdi;
    }

    double Grunnledd(int dybde) {
        if (Er(TType::Tall)) return Kontroller(ledd_[pos_++].Tall);
        if (!Er(TType::Venstre)) return Feil(TUttrykkFeil::Syntaks);
        // dybde counts the open parentheses, so the 101st nested "(" is refused.
        if (dybde >= MaksUttrykkDybde) return Feil(TUttrykkFeil::ForKomplekst);
        ++pos_;
        const double verdi = Sum(dybde + 1);
        // An error inside the parentheses returns at once, so no second Syntaks is raised for the
        // missing ")".
        if (feil_ != TUttrykkFeil::Ingen) return 0;
        if (!Er(TType::Hoeyre)) return Feil(TUttrykkFeil::Syntaks);
        ++pos_;
        return verdi;
    }
};

} // namespace

TUttrykkResultat BeregnUttrykk(std::span<const TUttrykkLedd> ledd) {
    return TEvaluator(ledd).Beregn();
}

const char* UttrykkFeilTekst(TUttrykkFeil feil) {
    switch (feil) {
    case TUttrykkFeil::Ingen:
        return "ingen feil";
    case TUttrykkFeil::Syntaks:
        return "ugyldig uttrykk";
    case TUttrykkFeil::DelingPaaNull:
        return "deling på null";
    case TUttrykkFeil::Overflyt:
        return "tallet er for stort";
    case TUttrykkFeil::ForKomplekst:
        return "uttrykket er for langt eller for dypt nøstet";
    }
    // Reached only for a value outside the enum's named members.
    return "ukjent feil";
}

} // namespace sirko
