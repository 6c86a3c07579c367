// generic_bench.cpp: calls of a generic function with five methods, by a
// loop in a deffunction: methods on primitive types, with the argument
// matching the first method and the fifth, and methods on a chain of five
// classes, with an instance of the deepest class (the first method) and of
// the top one (the fifth, after four class tests that fail along a
// precedence list of seven); beside them the same loop calling a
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
             "(defclass BENCH-C1 (is-a USER) (role concrete))",
             "(defclass BENCH-C2 (is-a BENCH-C1))",
             "(defclass BENCH-C3 (is-a BENCH-C2))",
             "(defclass BENCH-C4 (is-a BENCH-C3))",
             "(defclass BENCH-C5 (is-a BENCH-C4))",
             "(make-instance bench-deep of BENCH-C5)",
             "(make-instance bench-top of BENCH-C1)",
             "(defmethod bench-class ((?x BENCH-C5)) 5)",
             "(defmethod bench-class ((?x BENCH-C4)) 4)",
             "(defmethod bench-class ((?x BENCH-C3)) 3)",
             "(defmethod bench-class ((?x BENCH-C2)) 2)",
             "(defmethod bench-class ((?x BENCH-C1)) 1)",
             "(deffunction bench-class-loop (?n ?v) (loop-for-count ?n (bench-class ?v)))",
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

void BM_GenericFirstOfFiveClassMethods(benchmark::State &state)
{
    Evaluate(state, "(bench-class-loop 1000000 (instance-address bench-deep))", 1000000.0);
}
BENCHMARK(BM_GenericFirstOfFiveClassMethods)->Unit(benchmark::kMillisecond);

void BM_GenericLastOfFiveClassMethods(benchmark::State &state)
{
    Evaluate(state, "(bench-class-loop 1000000 (instance-address bench-top))", 1000000.0);
}
BENCHMARK(BM_GenericLastOfFiveClassMethods)->Unit(benchmark::kMillisecond);

void BM_GenericFirstOfFiveClassMethodsByName(benchmark::State &state)
{
    Evaluate(state, "(bench-class-loop 1000000 [bench-deep])", 1000000.0);
}
BENCHMARK(BM_GenericFirstOfFiveClassMethodsByName)->Unit(benchmark::kMillisecond);

void BM_DeffunctionInTheSameLoop(benchmark::State &state)
{
    Evaluate(state, "(bench-plain-loop 1000000 7)", 1000000.0);
}
BENCHMARK(BM_DeffunctionInTheSameLoop)->Unit(benchmark::kMillisecond);

} // namespace
