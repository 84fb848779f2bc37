// Benchmarks of the posting settlement's folding of posting lines: 100,000 lines of
// which 10 % are "KODE:DUPLIKAT" lines (half of them cancel their partner, half add
// into it) must fold in under 0.2 s, and in time linear in the lines. The baseline is
// the deep copy of the same lines (KopierDataset), which touches every cell once and
// is the least a pass over the posting data can cost; the fold is reported as a
// multiple of it. Both run warm in this process, as the job folds data it has just
// built; each fold round gets a fresh copy outside the timed part. Above glibc's
// largest mmap threshold (32 MB, here from about 150,000 lines) every round maps and
// faults in fresh pages; MALLOC_MMAP_THRESHOLD_ set high shows the fold without that.
#include "settlement/DatasetFunksjoner.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace sirko;

std::unique_ptr<TClientDataSet> Posteringsdata(int antall) {
    auto ds = std::make_unique<TClientDataSet>();
    ds->AddFieldDef("DATO", TFieldType::ftDateTime);
    ds->AddFieldDef("ZNR", TFieldType::ftInteger);
    ds->AddFieldDef("UTSALGSSTEDNR", TFieldType::ftInteger);
    ds->AddFieldDef("AVDELINGSNR", TFieldType::ftInteger);
    ds->AddFieldDef("DEBETKONTONR", TFieldType::ftInteger);
    ds->AddFieldDef("DEBETBELOEP", TFieldType::ftCurrency);
    ds->AddFieldDef("KREDITKONTONR", TFieldType::ftInteger);
    ds->AddFieldDef("KREDITBELOEP", TFieldType::ftCurrency);
    ds->AddFieldDef("MVAPROSENT", TFieldType::ftFloat);
    ds->AddFieldDef("FRITEKST1", TFieldType::ftString, 50);
    ds->AddFieldDef("FRITEKST2", TFieldType::ftString, 50);
    ds->AddFieldDef("FRITEKST3", TFieldType::ftString, 50);
    ds->AddFieldDef("ANTALLRADER", TFieldType::ftInteger);
    ds->CreateDataSet();
    const TDateTime dag = EncodeDate(2024, 3, 1);
    const int partnere = antall - antall / 10;
    for (int i = 0; i < antall; ++i) {
        // Line i and its duplicate i + partnere share the key of line i.
        const bool duplikat = i >= partnere;
        const int n = duplikat ? i - partnere : i;
        const Currency beloep = Currency::FromRaw(100 + n * 37);
        const Currency dupBeloep = n % 2 ? -beloep : Currency::FromInt(1);
        ds->AppendRecord({Variant::FromDateTime(dag), Variant(), n % 7, n % 12, 0, Variant(),
                          3000 + n % 40, duplikat ? dupBeloep : beloep, n % 3 ? 25.0 : 15.0,
                          duplikat ? "KODE:DUPLIKAT" : "Salg", "Ref " + std::to_string(n),
                          "Kasse " + std::to_string(n % 9), n % 50 ? Variant(3) : Variant(0)});
    }
    return ds;
}

void BM_Baseline_KopierDataset(benchmark::State& state) {
    const auto kilde = Posteringsdata(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto kopi = TDatasetFunksjoner::KopierDataset(kilde.get());
        benchmark::DoNotOptimize(kopi.get());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Baseline_KopierDataset)
    ->Arg(25'000)
    ->Arg(50'000)
    ->Arg(100'000)
    ->Arg(200'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_SlaaSammenDuplikater(benchmark::State& state) {
    const auto kilde = Posteringsdata(static_cast<int>(state.range(0)));
    int rester = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto data = TDatasetFunksjoner::KopierDataset(kilde.get());
        state.ResumeTiming();
        TDatasetFunksjoner::SlaaSammenDuplikater(*data);
        rester = data->RecordCount();
    }
    state.counters["rows_left"] = rester;
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SlaaSammenDuplikater)
    ->Arg(25'000)
    ->Arg(50'000)
    ->Arg(100'000)
    ->Arg(200'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
