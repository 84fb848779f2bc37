// Report rendering speed. The posting job writes one PDF posting report per exported
// settlement, as a whole process of its own (report request), so the figure that
// matters is a whole run: Qt start-up, fonts, layout and the PDF file, for a 2,000-row
// report; target under 0.5 s. `bench_rendering --pdf <file> [rows]` does exactly one
// such run for bench/rendering_pdf.sh to time; without --pdf the micro-benchmarks
// below split the cost into content, pagination and PDF writing.
#include "../tests/rendering/RapportData.h"

#include "rendering/QtMiljoe.h"
#include "rendering/RapportInnhold.h"
#include "rendering/RapportSider.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

using namespace sirko;

void BM_Innhold(benchmark::State& state) {
    auto d = testing::LagDemoRapport(static_cast<int>(state.range(0)));
    const TRapportMal mal = d->Rapport->Mal();
    for (auto _ : state)
        benchmark::DoNotOptimize(ByggRapportInnhold(mal, &d->Eier, 0));
    state.SetItemsProcessed(state.iterations() * state.range(0) * 3);
}
BENCHMARK(BM_Innhold)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_SideInndeling(benchmark::State& state) {
    auto d = testing::LagDemoRapport(static_cast<int>(state.range(0)));
    const TRapportInnhold innhold = d->Rapport->Innhold();
    for (auto _ : state)
        benchmark::DoNotOptimize(SideInndel(innhold));
}
BENCHMARK(BM_SideInndeling)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_Pdf(benchmark::State& state) {
    auto d = testing::LagDemoRapport(static_cast<int>(state.range(0)));
    const std::string fil =
        (std::filesystem::temp_directory_path() / "bench_rendering.pdf").string();
    d->Rapport->DeviceType = kEnhetPdf;
    d->Rapport->OutputFileName = fil;
    for (auto _ : state)
        d->Rapport->Print();
    std::filesystem::remove(fil);
}
BENCHMARK(BM_Pdf)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_HASH_SEED", "0", 1);
    if (argc >= 3 && std::strcmp(argv[1], "--pdf") == 0) {
        // One whole report run, as the report request of the posting job makes it.
        const int rader = argc >= 4 ? std::atoi(argv[3]) : 2000;
        auto d = sirko::testing::LagDemoRapport(rader);
        d->Rapport->DeviceType = sirko::kEnhetPdf;
        d->Rapport->OutputFileName = argv[2];
        d->Rapport->ShowPrintDialog = false;
        d->Rapport->Print();
        return 0;
    }
    sirko::SikreQtApplikasjon();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
