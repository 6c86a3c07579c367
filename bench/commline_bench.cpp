// commline_bench.cpp: runs a batch file of one long command line through the
// command collector, and loads one long construct; reports the characters
// read per second, which stay level as the text grows when collecting the
// command (or the construct's pretty form) is linear in the text's length.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "enginebench.h"

namespace {

// Writes the text to a file, reads it with the reader given at each turn, and
// reports the characters read per second.
void ReadTextFile(benchmark::State &state, const std::string &path, const std::string &text,
                  int (*read)(const char *))
{
    StartSilentEngine();
    FILE *file = std::fopen(path.c_str(), "w");
    std::fputs(text.c_str(), file);
    std::fclose(file);
    for (auto _ : state) read(path.c_str());
    state.SetItemsProcessed(state.iterations() * (long)text.size());
    std::remove(path.c_str());
}

int RunBatchFile(const char *path)
{
    RunBatchFileCommands(path);
    return 1;
}

void LongCommandLine(benchmark::State &state)
{
    std::string line = "(str-length \"" + std::string((size_t)state.range(0), 'a') + "\")\n";
    ReadTextFile(state, "commline-bench-long-line.bat", line, RunBatchFile);
}

// A deffacts of one fact per line, about 26 characters each.
void LongConstruct(benchmark::State &state)
{
    std::string text = "(deffacts long\n";
    for (long i = 0; i < state.range(0); i++)
        text += "  (item " + std::to_string(i) + " name-" + std::to_string(i) + ")\n";
    text += ")\n";
    ReadTextFile(state, "commline-bench-long-construct.cons", text, LoadConstructFile);
}

} // namespace

BENCHMARK(LongCommandLine)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(LongConstruct)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
