// commline_bench.cpp: runs a batch file of one long command line through the
// command collector; reports the characters collected per second, which stay
// level as the line grows when collecting is linear in the line's length.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "nelko.h"

namespace {

int ClaimOutput(const char *logicalName)
{
    std::string name = logicalName;
    return (name == "stdout") || (name == "werror");
}

int DiscardOutput(const char *, const char *) { return 1; }

void LongCommandLine(benchmark::State &state)
{
    static bool started = false;
    if (!started) {
        InitializeEngine();
        RegisterRouter("bench-discard", 30, ClaimOutput, DiscardOutput, nullptr, nullptr, nullptr);
        started = true;
    }
    const std::string path = "commline-bench-long-line.bat";
    std::string line = "(str-length \"" + std::string((size_t)state.range(0), 'a') + "\")\n";
    FILE *file = std::fopen(path.c_str(), "w");
    std::fputs(line.c_str(), file);
    std::fclose(file);
    for (auto _ : state) RunBatchFileCommands(path.c_str());
    state.SetItemsProcessed(state.iterations() * (long)line.size());
    std::remove(path.c_str());
}

} // namespace

BENCHMARK(LongCommandLine)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
