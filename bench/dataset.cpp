// Benchmarks of the in-memory dataset at the volumes the job meets: a million rows
// of ten mixed fields appended through the ordinary field API (a large query result),
// .CDS save and load of 100,000 rows (posting data and definition files), and Locate
// in 100,000 rows. Targets: 1M appends under 1 s and 300 MB, save + load of 100k rows
// under 0.3 s.
#include "core/CdsFormat.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace sirko;

// Ten fields of the kinds query results carry: integers, text inline and on the heap,
// money, a date-time and a float.
void DefineFields(TClientDataSet& ds) {
    ds.AddFieldDef("ID", TFieldType::ftInteger);
    ds.AddFieldDef("ZNR", TFieldType::ftInteger);
    ds.AddFieldDef("KASSENR", TFieldType::ftSmallint);
    ds.AddFieldDef("ANTALL", TFieldType::ftLargeint);
    ds.AddFieldDef("NAVN", TFieldType::ftString, 30);
    ds.AddFieldDef("BESKRIVELSE", TFieldType::ftString, 60);
    ds.AddFieldDef("BELOEP", TFieldType::ftCurrency);
    ds.AddFieldDef("MVA", TFieldType::ftCurrency);
    ds.AddFieldDef("DATO", TFieldType::ftDateTime);
    ds.AddFieldDef("FAKTOR", TFieldType::ftFloat);
}

void AppendRows(TClientDataSet& ds, int count) {
    TField* f[10];
    for (int i = 0; i < 10; ++i)
        f[i] = &ds.Fields(i);
    const TDateTime day = EncodeDate(2024, 3, 1);
    std::string name = "Vare ", text = "Beskrivelse av varelinje nummer ";
    for (int i = 0; i < count; ++i) {
        const std::string number = std::to_string(i);
        ds.Append();
        f[0]->SetAsInteger(i);
        f[1]->SetAsInteger(1000 + i / 500);
        f[2]->SetAsInteger(i % 40);
        f[3]->SetAsLargeInt(int64_t{i} * 1'000'003);
        f[4]->SetAsString(name + number);
        f[5]->SetAsString(text + number);
        f[6]->SetAsCurrency(Currency::FromRaw(int64_t{i} * 12'345 - 5'000'000));
        f[7]->SetAsCurrency(Currency::FromRaw(int64_t{i} * 2'469));
        f[8]->SetAsDateTime(day + (i % 86'400) / 86'400.0);
        f[9]->SetAsFloat(i * 0.25);
        ds.Post();
    }
}

void MakeDataSet(TClientDataSet& ds, int rows) {
    DefineFields(ds);
    ds.CreateDataSet();
    AppendRows(ds, rows);
}

void BM_Append1MRows(benchmark::State& state) {
    for (auto _ : state) {
        TClientDataSet ds;
        DefineFields(ds);
        ds.CreateDataSet();
        AppendRows(ds, 1'000'000);
        benchmark::DoNotOptimize(ds.RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * 1'000'000);
}
BENCHMARK(BM_Append1MRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveCds100kRows(benchmark::State& state) {
    TClientDataSet ds;
    MakeDataSet(ds, 100'000);
    size_t bytes = 0;
    for (auto _ : state) {
        std::string packet = ds.SaveToString();
        bytes = packet.size();
        benchmark::DoNotOptimize(packet.data());
    }
    state.counters["packet_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveCds100kRows)->Unit(benchmark::kMillisecond);

void BM_LoadCds100kRows(benchmark::State& state) {
    TClientDataSet source;
    MakeDataSet(source, 100'000);
    const std::string packet = source.SaveToString();
    for (auto _ : state) {
        TClientDataSet ds;
        ds.LoadFromString(packet);
        benchmark::DoNotOptimize(ds.RecordCount());
    }
}
BENCHMARK(BM_LoadCds100kRows)->Unit(benchmark::kMillisecond);

// Save and load together, in the binary form (arg 0) and the UTF-8 XML form (arg 1).
void BM_SaveAndLoad100kRows(benchmark::State& state) {
    TClientDataSet source;
    MakeDataSet(source, 100'000);
    const auto format =
        state.range(0) == 0 ? TDataPacketFormat::dfBinary : TDataPacketFormat::dfXMLUTF8;
    for (auto _ : state) {
        TClientDataSet ds;
        ds.LoadFromString(source.SaveToString(format));
        benchmark::DoNotOptimize(ds.RecordCount());
    }
}
BENCHMARK(BM_SaveAndLoad100kRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Locate of a row near the end, by an integer and by integer plus text without case.
void BM_Locate100kRows(benchmark::State& state) {
    TClientDataSet ds;
    MakeDataSet(ds, 100'000);
    const bool twoFields = state.range(0) == 2;
    int found = 0;
    for (auto _ : state) {
        bool ok = twoFields ? ds.Locate("ZNR;NAVN", {1199, "VARE 99999"}, {.CaseInsensitive = true})
                            : ds.Locate("ID", {99'999});
        found += ok;
        ds.First();
    }
    if (found != static_cast<int>(state.iterations())) state.SkipWithError("Locate missed the row");
}
BENCHMARK(BM_Locate100kRows)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
