// deffunction_bench.cpp: calls of a recursive deffunction, and a loop that
// reads and binds a global, at the top level (globals found by name) and in
// a deffunction body (references resolved when it was parsed). Each reports
// heap requests beyond the pools per call or turn (0 is the aim).
#include <benchmark/benchmark.h>

#include "nelko.h"

namespace {

void StartEngine()
{
    static bool started = false;
    if (started) return;
    started = true;
    InitializeEngine();
    ExecuteCommandString(
        "(deffunction fib (?n) (if (< ?n 2) then ?n else (+ (fib (- ?n 1)) (fib (- ?n 2)))))");
    ExecuteCommandString("(defglobal ?*counter* = 0)");
    ExecuteCommandString(
        "(deffunction count-up (?turns) (loop-for-count ?turns (bind ?*counter* (+ ?*counter* 1))))");
}

// A call whose atoms are counted up, so that clean-ups leave them alone.
EXPRESSION *ParseCall(const char *text)
{
    BeginStringInput("bench-deffunctions", text, 0);
    EXPRESSION *call = ParseParenthesizedCall("bench-deffunctions");
    EndStringInput("bench-deffunctions");
    RetainExpressionAtoms(call);
    return call;
}

void FreeCall(EXPRESSION *call)
{
    ReleaseExpressionAtoms(call);
    FreeExpressionTree(call);
}

void Evaluate(benchmark::State &state, const char *text, double workPerIteration, const char *workName)
{
    StartEngine();
    EXPRESSION *call = ParseCall(text);
    DATA_OBJECT result;
    ComputeExpressionValue(call, &result);
    PeriodicCleanup(1, 0);
    int64_t requests = MemoryRequestCount();
    for (auto _ : state) {
        ComputeExpressionValue(call, &result);
        benchmark::DoNotOptimize(result.value);
        PeriodicCleanup(1, 0);
    }
    double work = static_cast<double>(state.iterations()) * workPerIteration;
    state.counters[std::string("heap_requests_per_") + workName] =
        static_cast<double>(MemoryRequestCount() - requests) / work;
    state.counters[std::string(workName) + "s_per_second"] =
        benchmark::Counter(work, benchmark::Counter::kIsRate);
    FreeCall(call);
    PeriodicCleanup(1, 0);
}

// fib(25) makes 242,785 calls of fib.
void BM_RecursiveFib25(benchmark::State &state) { Evaluate(state, "(fib 25)", 242785.0, "call"); }
BENCHMARK(BM_RecursiveFib25)->Unit(benchmark::kMillisecond);

void BM_GlobalLoopTopLevel(benchmark::State &state)
{
    Evaluate(state, "(loop-for-count 1000000 (bind ?*counter* (+ ?*counter* 1)))", 1000000.0, "turn");
}
BENCHMARK(BM_GlobalLoopTopLevel)->Unit(benchmark::kMillisecond);

void BM_GlobalLoopInDeffunction(benchmark::State &state)
{
    Evaluate(state, "(count-up 1000000)", 1000000.0, "turn");
}
BENCHMARK(BM_GlobalLoopInDeffunction)->Unit(benchmark::kMillisecond);

} // namespace
