// Benchmark of column formulas: every row of a fixed-code section evaluates each of its
// column formulas, so a month of cashier settlements with a dozen formula columns runs
// them thousands of times. Target: 100,000 evaluations of a formula with five field
// codes under 50 ms. The baseline is the same arithmetic written directly in C++ over
// the same values, fetched through the same interface, so that the ratio is the cost of
// scanning the formula text and evaluating it.
#include "engine/FormelBeregning.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace {

using namespace sirko;

constexpr int Evalueringer = 100'000;
constexpr int Rader = 1'000;
const char* const Formel = "(37-39+22)*#100/(26+40)";

// The figures of a set of rows by field code; the row changes between evaluations so
// that neither arm can keep a result.
class TRadVerdier : public IFormelVerdier {
public:
    TRadVerdier() : felt_(Rader) {
        for (int rad = 0; rad < Rader; ++rad)
            for (int kode = 0; kode < 100; ++kode)
                felt_[rad][kode] = (rad * 37 + kode * 11) % 997 + 0.25;
    }
    void VelgRad(int rad) { rad_ = rad % Rader; }

    double FeltVerdi(int kode) override { return felt_[rad_][kode]; }
    double BetalingsmiddelVerdi(int, int) override { return 0; }
    double GenFeltVerdi(const TFinansOppgjoerFormel&) override { return 0; }
    double VaresalgVerdi(const TFinansOppgjoerFormel&) override { return 0; }

private:
    std::vector<std::array<double, 100>> felt_;
    int rad_ = 0;
};

void BM_Formel100k(benchmark::State& state) {
    TRadVerdier verdier;
    TFormelBeregner beregner(nullptr);
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < Evalueringer; ++i) {
            verdier.VelgRad(i);
            sum += beregner.BeregnFormel(Formel, verdier);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * Evalueringer);
}
BENCHMARK(BM_Formel100k)->Unit(benchmark::kMillisecond);

// The baseline: the formula above by hand, with the evaluator's rule for a zero divisor.
void BM_Formel100kDirekte(benchmark::State& state) {
    TRadVerdier verdier;
    IFormelVerdier* pv = &verdier;
    benchmark::DoNotOptimize(pv); // calls stay virtual, as in the formula arm
    IFormelVerdier& v = *pv;
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < Evalueringer; ++i) {
            verdier.VelgRad(i);
            const double teller = (v.FeltVerdi(37) - v.FeltVerdi(39) + v.FeltVerdi(22)) * 100;
            const double nevner = v.FeltVerdi(26) + v.FeltVerdi(40);
            sum += nevner == 0 ? 0 : teller / nevner;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * Evalueringer);
}
BENCHMARK(BM_Formel100kDirekte)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
