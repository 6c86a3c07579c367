// centroid_bench.cpp: the oracle library's centroid at its default
// resolution on the sets that fuzzy_bench.cpp defuzzifies, for comparison.
// Built only when the library is installed; the program has its own main,
// since the library exports one.
#include <benchmark/benchmark.h>

#include <fl/Headers.h>

#include "../fuzzy_bench_sets.h"

namespace {

void Centroid(benchmark::State &state)
{
    int n = (int)state.range(0);
    std::vector<fl::Discrete::Pair> pairs;
    for (const auto &[x, y] : fuzzybench::WavySet(n, 0.0)) pairs.emplace_back(x, y);
    fl::Discrete term("set", pairs);
    fl::Centroid centroid;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            centroid.defuzzify(&term, fuzzybench::UniverseFrom, fuzzybench::UniverseTo));
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetLabel("resolution " + std::to_string(centroid.getResolution()));
}

} // namespace

BENCHMARK(Centroid)->Arg(10)->Arg(100)->Arg(1000);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
