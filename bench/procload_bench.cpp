// procload_bench.cpp: loads N deffunctions, or N defglobals, into one module
// after a clear; reports the constructs defined per second, which stay level
// as N grows when defining one does not walk the module's list.
#include <benchmark/benchmark.h>

#include <string>

#include "enginebench.h"

namespace {

void LoadAfterClear(benchmark::State &state, const std::string &text)
{
    StartQuietEngine();
    for (auto _ : state) {
        state.PauseTiming();
        ExecuteCommandString("(clear)");
        state.ResumeTiming();
        LoadConstructText(state, text);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

void LoadDeffunctions(benchmark::State &state)
{
    std::string text;
    for (long i = 0; i < state.range(0); i++)
        text += "(deffunction f" + std::to_string(i) + " (?x) (+ ?x " + std::to_string(i) + "))\n";
    LoadAfterClear(state, text);
}

void LoadDefglobals(benchmark::State &state)
{
    std::string text;
    for (long i = 0; i < state.range(0); i++)
        text += "(defglobal ?*g" + std::to_string(i) + "* = " + std::to_string(i) + ")\n";
    LoadAfterClear(state, text);
}

} // namespace

BENCHMARK(LoadDeffunctions)->RangeMultiplier(4)->Range(1000, 16000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadDefglobals)->RangeMultiplier(4)->Range(1000, 16000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
