// enginebench.h: the engine set-up, construct loading and command running
// shared by the benchmarks.
#ifndef QUORVEL_BENCH_ENGINEBENCH_H
#define QUORVEL_BENCH_ENGINEBENCH_H

#include <benchmark/benchmark.h>

#include <string>

#include "nelko.h"

// Starts the engine once per process, with the load echo switched off.
inline void StartQuietEngine()
{
    static bool started = false;
    if (started) return;
    started = true;
    InitializeEngine();
    SetCompilationsWatch(0);
}

// What the engine prints to "stdout" and "werror", claimed and dropped.
inline int ClaimBenchOutput(const char *logicalName)
{
    std::string name = logicalName;
    return (name == "stdout") || (name == "werror");
}
inline int DropBenchOutput(const char *, const char *) { return 1; }

// StartQuietEngine, with what commands print dropped.
inline void StartSilentEngine()
{
    static bool started = false;
    if (started) return;
    started = true;
    StartQuietEngine();
    RegisterRouter("bench-discard", 30, ClaimBenchOutput, DropBenchOutput, nullptr, nullptr, nullptr);
}

// Loads constructs from a text; a load that reports errors stops the benchmark.
inline void LoadConstructText(benchmark::State &state, const std::string &text)
{
    BeginStringInput("bench-constructs", text.c_str(), 0);
    int loaded = LoadConstructsFromSource("bench-constructs");
    EndStringInput("bench-constructs");
    if (loaded != 1) state.SkipWithError("the constructs did not load cleanly");
}

// Runs one command and the clean-up a top-level command would get.
inline void RunBenchCommand(benchmark::State &state, const char *command)
{
    ExecuteCommandString(command);
    if (HaltRequested()) state.SkipWithError(command);
    PeriodicCleanup(1, 0);
}

#endif
