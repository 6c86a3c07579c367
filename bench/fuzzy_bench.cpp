// fuzzy_bench.cpp: union, possibility and moment-defuzzify of sets of 10, 100
// and 1,000 points (fuzzylite/centroid_bench.cpp times the oracle library's
// centroid on the same sets); reports points per second.
#include <benchmark/benchmark.h>

#include "fuzzy_bench_sets.h"
#include "nelko.h"

namespace {

// Builds an engine set from the shared point list, starting the engine on first use. The value is
// created with n as its size, and its own n then serves as the fill position, rising by one per
// point. The caller releases it.
struct fuzzy_value *MakeSet(int n, double phase)
{
    static bool started = false;
    if (!started) {
        InitializeEngine();
        started = true;
    }
    auto points = fuzzybench::WavySet(n, phase);
    struct fuzzy_value *value = NewFuzzyValue(n);
    for (const auto &[x, y] : points) {
        value->x[value->n] = x;
        value->y[value->n] = y;
        value->n++;
    }
    return value;
}

void Union(benchmark::State &state)
{
    int n = (int)state.range(0);
    // The half-step phase interleaves the points: for n = 10, a has x = 0, 100, 200 and b has 50,
    // 150, 250.
    struct fuzzy_value *a = MakeSet(n, 0.0), *b = MakeSet(n, 0.5);
    for (auto _ : state) {
        struct fuzzy_value *u = funion(a, b);
        benchmark::DoNotOptimize(u->n);
        // Each union is a new value, so it is released within the timed loop.
        ReleaseFuzzyValue(u);
    }
    // Both inputs count, so two sets of 10 points make 20 items per iteration.
    state.SetItemsProcessed(state.iterations() * 2 * n);
    ReleaseFuzzyValue(a);
    ReleaseFuzzyValue(b);
}

void Possibility(benchmark::State &state)
{
    int n = (int)state.range(0);
    // Memberships below 1.0 keep the sweep from stopping early.
    struct fuzzy_value *a = MakeSet(n, 0.0), *b = MakeSet(n, 0.5);
    // WavySet stays within 0 to 1, so the peaks are now at most 0.9 and 0.8.
    for (int32_t i = 0; i < n; i++) {
        a->y[i] *= 0.9;
        b->y[i] *= 0.8;
    }
    for (auto _ : state) benchmark::DoNotOptimize(FuzzyPossibility(a, b));
    state.SetItemsProcessed(state.iterations() * 2 * n);
    ReleaseFuzzyValue(a);
    ReleaseFuzzyValue(b);
}

void MomentDefuzzifySet(benchmark::State &state)
{
    int n = (int)state.range(0);
    struct fuzzy_value *a = MakeSet(n, 0.0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(MomentDefuzzify(a, fuzzybench::UniverseFrom, fuzzybench::UniverseTo));
    }
    state.SetItemsProcessed(state.iterations() * n);
    ReleaseFuzzyValue(a);
}

} // namespace

BENCHMARK(Union)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(Possibility)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(MomentDefuzzifySet)->Arg(10)->Arg(100)->Arg(1000);
