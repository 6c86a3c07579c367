// iofun_bench.cpp: readline of one long line from a file, and format of a
// control string made of many short pieces; both report the characters
// handled per second, which stay level as the text grows when building the
// text is linear in its length.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "enginebench.h"

namespace {

void ReadlineLongLine(benchmark::State &state)
{
    StartSilentEngine();
    const std::string path = "iofun-bench-long-line.txt";
    FILE *file = std::fopen(path.c_str(), "w");
    std::fputs((std::string((size_t)state.range(0), 'a') + "\n").c_str(), file);
    std::fclose(file);
    const std::string open = "(open \"" + path + "\" bench-in)";
    for (auto _ : state) {
        RunBenchCommand(state, open.c_str());
        RunBenchCommand(state, "(str-length (readline bench-in))");
        RunBenchCommand(state, "(close bench-in)");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::remove(path.c_str());
}

// The control string is a global's value, so that only format's own work is
// timed, not the reading of a long command.
void FormatManyPieces(benchmark::State &state)
{
    StartSilentEngine();
    std::string control;
    for (long i = 0; i < state.range(0); i++) control += "abcdefgh%n";
    // The string source reads the text in place: it must outlive the load.
    const std::string definition = "(defglobal ?*control* = \"" + control + "\")";
    BeginStringInput("bench-control", definition.c_str(), 0);
    LoadConstructsFromSource("bench-control");
    EndStringInput("bench-control");
    for (auto _ : state) RunBenchCommand(state, "(str-length (format nil ?*control*))");
    state.SetItemsProcessed(state.iterations() * (long)control.size());
}

} // namespace

BENCHMARK(ReadlineLongLine)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(FormatManyPieces)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
