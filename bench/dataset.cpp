// Benchmarks of the in-memory dataset at the volumes the job meets: a million rows
// of ten mixed fields appended through the ordinary field API (a large query result),
// .CDS save and load of 100,000 rows (posting data and definition files), and Locate
// in 100,000 rows. Targets: 1M appends under 0.3 s and 200 MB in a fresh process,
// save + load of 100k rows under 0.3 s.
//
// The job appends a large result once per run, in a process that has touched little
// memory yet, so the append is first measured cold: each round starts this program
// again (--cold-child=dataset|baseline), which appends the rows once and prints its
// time; the peak RSS comes from wait4. The baseline does the least any program could:
// the same values as fixed-width rows in a reserved std::vector, their text in one
// growing buffer (no string object per value). Rounds alternate the
// two sides so that machine noise hits both. The warm Google Benchmark rounds follow.
#include "core/CdsFormat.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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

// ------------------------------------------------------------------- cold append

constexpr int kColdRows = 1'000'000;

// The baseline's row: the same ten values, fixed width, no NULL flags, no field
// lookup; each text is its offset and length in the one text buffer.
struct TPlainRow {
    int32_t id, znr;
    int16_t kassenr;
    int64_t antall;
    uint32_t navn, navnLengde, beskrivelse, beskrivelseLengde;
    int64_t beloep, mva;
    double dato, faktor;
};

size_t AppendPlainRows(int count) {
    std::vector<TPlainRow> rows;
    rows.reserve(static_cast<size_t>(count));
    std::string texts;
    const TDateTime day = EncodeDate(2024, 3, 1);
    const std::string_view name = "Vare ", text = "Beskrivelse av varelinje nummer ";
    const auto add = [&texts](std::string_view first, std::string_view second) {
        const auto offset = static_cast<uint32_t>(texts.size());
        texts.append(first).append(second);
        return offset;
    };
    char digits[16];
    for (int i = 0; i < count; ++i) {
        const auto end = std::to_chars(digits, digits + sizeof digits, i).ptr;
        const std::string_view number(digits, static_cast<size_t>(end - digits));
        const auto length = static_cast<uint32_t>(number.size());
        rows.push_back({i, 1000 + i / 500, static_cast<int16_t>(i % 40), int64_t{i} * 1'000'003,
                        add(name, number), static_cast<uint32_t>(name.size()) + length,
                        add(text, number), static_cast<uint32_t>(text.size()) + length,
                        int64_t{i} * 12'345 - 5'000'000, int64_t{i} * 2'469,
                        day + (i % 86'400) / 86'400.0, i * 0.25});
    }
    benchmark::DoNotOptimize(rows.data());
    benchmark::DoNotOptimize(texts.data());
    return rows.size();
}

// One cold round in this process: prints the seconds the append took.
int RunColdChild(const std::string& side) {
    const auto start = std::chrono::steady_clock::now();
    size_t rows = 0;
    if (side == "dataset") {
        TClientDataSet ds;
        DefineFields(ds);
        ds.CreateDataSet();
        AppendRows(ds, kColdRows);
        rows = static_cast<size_t>(ds.RecordCount());
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("%.6f %zu\n", took.count(), rows);
        std::fflush(stdout);
        std::_Exit(0); // the figure is the append; freeing the rows is left to the exit
    }
    if (side == "baseline") {
        rows = AppendPlainRows(kColdRows);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("%.6f %zu\n", took.count(), rows);
        std::fflush(stdout);
        std::_Exit(0);
    }
    std::fprintf(stderr, "unknown side %s\n", side.c_str());
    return 2;
}

struct TColdRound {
    double seconds = 0;    // wall time of the append, measured by the child
    double cpuSeconds = 0; // user + system time of the whole child, from wait4
    double peakMb = 0;
};

// Starts this program again for one side and collects its time and peak RSS.
bool RunColdRound(const std::string& side, TColdRound& round) {
    int out[2];
    if (pipe(out) != 0) return false;
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        const std::string arg = "--cold-child=" + side;
        execl("/proc/self/exe", "bench_dataset", arg.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    size_t rows = 0;
    if (std::sscanf(text.c_str(), "%lf %zu", &round.seconds, &rows) != 2 ||
        rows != static_cast<size_t>(kColdRows))
        return false;
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    round.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    round.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0; // KiB on Linux
    return true;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Alternates the sides round by round and prints every round and the medians.
bool ReportColdAppend(int rounds) {
    std::vector<double> ourTime, ourCpu, ourPeak, baseTime, baseCpu, basePeak;
    std::printf("Cold append of %d rows of 10 fields, one fresh process per round\n", kColdRows);
    for (int r = 0; r < rounds; ++r) {
        for (const char* side : {"dataset", "baseline"}) {
            TColdRound round;
            if (!RunColdRound(side, round)) {
                std::fprintf(stderr, "cold round of %s failed\n", side);
                return false;
            }
            const bool ours = std::strcmp(side, "dataset") == 0;
            (ours ? ourTime : baseTime).push_back(round.seconds);
            (ours ? ourCpu : baseCpu).push_back(round.cpuSeconds);
            (ours ? ourPeak : basePeak).push_back(round.peakMb);
            std::printf("  round %d %-8s %7.3f s (process CPU %6.3f s)  peak RSS %7.1f MB\n", r + 1,
                        side, round.seconds, round.cpuSeconds, round.peakMb);
        }
    }
    const double ourMedian = Median(ourTime), baseMedian = Median(baseTime);
    std::printf("  median   dataset  %7.3f s (process CPU %6.3f s)  peak RSS %7.1f MB"
                " (target < 0.300 s, < 200 MB)\n",
                ourMedian, Median(ourCpu), Median(ourPeak));
    std::printf("  median   baseline %7.3f s (process CPU %6.3f s)  peak RSS %7.1f MB\n",
                baseMedian, Median(baseCpu), Median(basePeak));
    std::printf("  ratio dataset/baseline: time %.2fx, process CPU %.2fx, peak RSS %.2fx\n\n",
                ourMedian / baseMedian, Median(ourCpu) / Median(baseCpu),
                Median(ourPeak) / Median(basePeak));
    std::fflush(stdout);
    return true;
}

} // namespace

// Without arguments: the cold rounds (BENCH_COLD_ROUNDS, 5 unless set; 0 skips them),
// then the Google Benchmark rounds with their usual flags.
int main(int argc, char** argv) {
    constexpr std::string_view kChild = "--cold-child=";
    if (argc == 2 && std::string_view(argv[1]).substr(0, kChild.size()) == kChild)
        return RunColdChild(std::string(argv[1] + kChild.size()));
    const char* roundsText = std::getenv("BENCH_COLD_ROUNDS");
    const int rounds = roundsText ? std::atoi(roundsText) : 5;
    if (rounds > 0 && !ReportColdAppend(rounds)) return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
