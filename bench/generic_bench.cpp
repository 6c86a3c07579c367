// generic_bench.cpp: calls of a generic function with five methods on
// primitive types, by a loop in a deffunction: the argument matching the
// first method, and the fifth; beside them the same loop calling a
// deffunction, for the cost of the loop and of a plain call. Each reports
// heap requests beyond the pools per call (0 is the aim).
#include <benchmark/benchmark.h>

#include <string>

#include "nelko.h"

namespace {

void StartEngine()
{
    static bool started = false;
    if (started) return;
    started = true;
    InitializeEngine();
    for (const char *command : {
             "(defmethod bench-kind ((?x INTEGER)) 1)",
             "(defmethod bench-kind ((?x FLOAT)) 2)",
             "(defmethod bench-kind ((?x SYMBOL)) 3)",
             "(defmethod bench-kind ((?x STRING)) 4)",
             "(defmethod bench-kind ((?x MULTIFIELD)) 5)",
             "(deffunction bench-plain (?x) 1)",
             "(deffunction bench-kind-loop (?n ?v) (loop-for-count ?n (bench-kind ?v)))",
             "(deffunction bench-plain-loop (?n ?v) (loop-for-count ?n (bench-plain ?v)))",
         })
        ExecuteCommandString(command);
}

EXPRESSION *ParseCall(const char *text)
{
    BeginStringInput("bench-generics", text, 0);
    EXPRESSION *call = ParseParenthesizedCall("bench-generics");
    EndStringInput("bench-generics");
    RetainExpressionAtoms(call);
    return call;
}

void Evaluate(benchmark::State &state, const char *text, double callsPerIteration)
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
    double calls = static_cast<double>(state.iterations()) * callsPerIteration;
    state.counters["heap_requests_per_call"] = static_cast<double>(MemoryRequestCount() - requests) / calls;
    state.counters["calls_per_second"] = benchmark::Counter(calls, benchmark::Counter::kIsRate);
    ReleaseExpressionAtoms(call);
    FreeExpressionTree(call);
    PeriodicCleanup(1, 0);
}

void BM_GenericFirstOfFivePrimitiveMethods(benchmark::State &state)
{
    Evaluate(state, "(bench-kind-loop 1000000 7)", 1000000.0);
}
BENCHMARK(BM_GenericFirstOfFivePrimitiveMethods)->Unit(benchmark::kMillisecond);

void BM_GenericLastOfFivePrimitiveMethods(benchmark::State &state)
{
    Evaluate(state, "(bench-kind-loop 1000000 (create$ a b))", 1000000.0);
}
BENCHMARK(BM_GenericLastOfFivePrimitiveMethods)->Unit(benchmark::kMillisecond);

void BM_DeffunctionInTheSameLoop(benchmark::State &state)
{
    Evaluate(state, "(bench-plain-loop 1000000 7)", 1000000.0);
}
BENCHMARK(BM_DeffunctionInTheSameLoop)->Unit(benchmark::kMillisecond);

} // namespace
