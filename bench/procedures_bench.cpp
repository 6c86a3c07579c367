// procedures_bench.cpp: loop turns and procedure calls. Besides the time, each
// reports what one turn or one call leaves to allocate: heap requests beyond
// the pools and items put on the ephemeral lists for the clean-up to find,
// both per iteration (0 is the aim).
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
}

// A call whose atoms are counted up, so that clean-ups leave them alone.
EXPRESSION *ParseCall(const char *text)
{
    BeginStringInput("bench-procedures", text, 0);
    EXPRESSION *call = ParseParenthesizedCall("bench-procedures");
    EndStringInput("bench-procedures");
    RetainExpressionAtoms(call);
    return call;
}

void FreeCall(EXPRESSION *call)
{
    ReleaseExpressionAtoms(call);
    FreeExpressionTree(call);
}

// Counts what the timed part asked of the heap and of the clean-up.
class AllocationCounters {
  public:
    AllocationCounters() : requests_(MemoryRequestCount()), ephemeral_(EphemeralItemCount) {}
    void Report(benchmark::State &state, double turnsPerIteration)
    {
        double turns = static_cast<double>(state.iterations()) * turnsPerIteration;
        state.counters["heap_requests_per_turn"] = static_cast<double>(MemoryRequestCount() - requests_) / turns;
        state.counters["ephemeral_items_per_turn"] =
            static_cast<double>(static_cast<int64_t>(EphemeralItemCount) - static_cast<int64_t>(ephemeral_)) / turns;
    }

  private:
    int64_t requests_;
    uint32_t ephemeral_;
};

// Turns of a loop whose body makes no new value: what is left is the loop's.
void LoopTurns(benchmark::State &state, const char *text)
{
    StartEngine();
    EXPRESSION *call = ParseCall(text);
    DATA_OBJECT result;
    ComputeExpressionValue(call, &result);
    PeriodicCleanup(1, 0);
    AllocationCounters counters;
    for (auto _ : state) {
        ComputeExpressionValue(call, &result);
        benchmark::DoNotOptimize(result.value);
    }
    counters.Report(state, 1000.0);
    state.SetItemsProcessed(state.iterations() * 1000);
    FreeCall(call);
    PeriodicCleanup(1, 0);
}

void BM_LoopForCountTurns(benchmark::State &state) { LoopTurns(state, "(loop-for-count 1000 do (eq 1 1))"); }
BENCHMARK(BM_LoopForCountTurns);

void BM_NestedLoopTurns(benchmark::State &state)
{
    LoopTurns(state, "(loop-for-count (?i 1 10) (loop-for-count (?j 1 100) (if (eq ?i ?j) then (eq 1 1))))");
}
BENCHMARK(BM_NestedLoopTurns);

void BM_WhileTurns(benchmark::State &state)
{
    LoopTurns(state, "(progn (bind ?go TRUE) (loop-for-count (?i 1 1000) (while ?go (bind ?go FALSE)) "
                     "(bind ?go TRUE)))");
}
BENCHMARK(BM_WhileTurns);

// Calls of a body with parameters and locals, entered and left as a
// deffunction call does.
void ProcedureCalls(benchmark::State &state, const char *parameters, const char *body, const char *arguments)
{
    StartEngine();
    static const char *const Source = "bench-procedure";
    std::string text = std::string(parameters) + " " + body;
    BeginStringInput(Source, text.c_str(), 0);
    struct scanToken token;
    ScanToken(Source, &token);
    SYMBOL_HN *wildcard;
    int minimum, maximum, error, locals = 0;
    EXPRESSION *parameterList =
        ParseParameterList(Source, &token, nullptr, &wildcard, &minimum, &maximum, &error, nullptr);
    ReturnAllowed = 1;
    EXPRESSION *packed =
        ParseProcedureBody("deffunction", Source, &token, parameterList, wildcard, nullptr, nullptr, &locals, nullptr);
    ReturnAllowed = 0;
    EndStringInput(Source);
    RetainExpressionAtoms(packed);
    EXPRESSION *call = ParseCall(arguments);
    int count = ArgumentChainLength(call->argList);

    auto once = [&](DATA_OBJECT *result) {
        EnterProcedureFrame(call->argList, count, "bench", "deffunction", nullptr);
        ExecuteActionBody(QueryCurrentModule(), packed, locals, result, nullptr);
        ReturnFlag = 0;
        LeaveProcedureFrame();
    };
    DATA_OBJECT result;
    once(&result);
    PeriodicCleanup(1, 0);
    AllocationCounters counters;
    for (auto _ : state) {
        once(&result);
        benchmark::DoNotOptimize(result.value);
    }
    counters.Report(state, 1.0);
    state.SetItemsProcessed(state.iterations());
    FreeCall(call);
    ReleaseExpressionAtoms(packed);
    FreePackedExpression(packed);
    FreeExpressionTree(parameterList);
    PeriodicCleanup(1, 0);
}

void BM_CallWithParametersAndLocals(benchmark::State &state)
{
    ProcedureCalls(state, "(?a ?b ?c)", "(bind ?x ?a) (bind ?y ?b) (if (eq ?x ?y) then ?c else ?x)",
                   "(progn 1 2 three)");
}
BENCHMARK(BM_CallWithParametersAndLocals);

void BM_CallReturningFromLoop(benchmark::State &state)
{
    ProcedureCalls(state, "(?n)", "(while TRUE (if (eq ?n ?n) then (return ?n)))", "(progn 5)");
}
BENCHMARK(BM_CallReturningFromLoop);

// Reading the wildcard builds its multifield once per call: one item, which
// the caller's clean-up frees (none runs here, so the heap is asked too).
void BM_CallReadingTheWildcard(benchmark::State &state)
{
    ProcedureCalls(state, "(?a $?rest)", "(eq ?rest ?rest)", "(progn 1 2 3 4)");
}
BENCHMARK(BM_CallReadingTheWildcard);

} // namespace
