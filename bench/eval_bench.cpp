// eval_bench.cpp: parses arithmetic expressions once and evaluates them many
// times; reports function calls evaluated per second.
#include <benchmark/benchmark.h>

#include "nelko.h"

namespace {

// Starts the engine on the first call only, since the benchmarks of this program share one
// process. The string source is closed again before returning, and the caller owns the tree.
EXPRESSION *ParseOnce(const char *text)
{
    static bool started = false;
    if (!started) {
        InitializeEngine();
        started = true;
    }
    BeginStringInput("bench-source", text, 0);
    EXPRESSION *call = ParseParenthesizedCall("bench-source");
    EndStringInput("bench-source");
    return call;
}

// Walks siblings by nextArg and recurses into argList, so constants add nothing. The expression in
// IntegerArithmetic gives 5: +, *, -, div and max.
long CallCount(EXPRESSION *chain)
{
    long calls = 0;
    for (; chain != nullptr; chain = chain->nextArg)
        calls += (chain->type == FUNCTION_CALL) + CallCount(chain->argList);
    return calls;
}

void Evaluate(benchmark::State &state, const char *text)
{
    EXPRESSION *call = ParseOnce(text);
    long calls = CallCount(call);
    DATA_OBJECT result;
    for (auto _ : state) {
        ComputeExpressionValue(call, &result);
        benchmark::DoNotOptimize(result.value);
    }
    state.SetItemsProcessed(state.iterations() * calls);
    FreeExpressionTree(call);
    PeriodicCleanup(1, 0);
}

void IntegerArithmetic(benchmark::State &state)
{
    Evaluate(state, "(+ (* 3 4) (- 10 (div 8 2)) (max 1 2 3))");
}

void MixedArithmetic(benchmark::State &state)
{
    Evaluate(state, "(+ (* 3.5 4) (- 10 (/ 8 2)) (min 1 2.5 3))");
}

// Each operand of the and holds, and the or finds its true operand last, so even short-circuit
// evaluation reaches all 7 calls that are counted.
void Comparisons(benchmark::State &state)
{
    Evaluate(state, "(and (< 1 2 3) (>= 4 4) (not (eq a b)) (or FALSE (= 2 2.0)))");
}

} // namespace

BENCHMARK(IntegerArithmetic);
BENCHMARK(MixedArithmetic);
BENCHMARK(Comparisons);
