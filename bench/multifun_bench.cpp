// multifun_bench.cpp: builds a 100,000-field multifield with create$, walks
// one with progn$ and joins one into a text with implode$; reports fields per
// second.
#include <benchmark/benchmark.h>

#include <string>

#include "nelko.h"

namespace {

// Times list operations by parsing each call once and evaluating the same expression tree on every
// iteration. The walk and the join first evaluate a create$ call, then splice its result into
// their own tree as a constant node. One iteration counts as 100,000 items, so the reported rate
// is in fields.
constexpr int FIELD_COUNT = 100000;

EXPRESSION *Parse(const std::string &text)
{
    // Several benchmarks, some with two calls each, come through here in one process, but the
    // engine is initialized only on the first.
    static bool started = false;
    if (!started) {
        InitializeEngine();
        started = true;
    }
    BeginStringInput("bench-source", text.c_str(), 0);
    EXPRESSION *call = ParseParenthesizedCall("bench-source");
    EndStringInput("bench-source");
    // Holds the tree's atoms through the clean-ups that run between iterations; Discard gives them
    // back.
    RetainExpressionAtoms(call);
    return call;
}

void Discard(EXPRESSION *call)
{
    // The release needs the tree intact, so it comes before the free.
    ReleaseExpressionAtoms(call);
    FreeExpressionTree(call);
    PeriodicCleanup(1, 0);
}

std::string CreateCallText()
{
    std::string text = "(create$";
    for (int i = 1; i <= FIELD_COUNT; i++) {
        text += ' ';
        text += std::to_string(i);
    }
    return text + ")";
}

void BuildWithCreate(benchmark::State &state)
{
    EXPRESSION *call = Parse(CreateCallText());
    DATA_OBJECT result;
    for (auto _ : state) {
        ComputeExpressionValue(call, &result);
        benchmark::DoNotOptimize(result.value);
        // Each evaluation leaves a new multifield behind; it is freed every turn so that they do
        // not pile up, with the clock stopped.
        state.PauseTiming();
        PeriodicCleanup(1, 0);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * FIELD_COUNT);
    Discard(call);
}

// The loop's multifield is a constant node holding a prebuilt value, so only
// the walk is timed.
void WalkWithProgn(benchmark::State &state, const char *actions)
{
    EXPRESSION *build = Parse(CreateCallText());
    DATA_OBJECT list;
    ComputeExpressionValue(build, &list);
    RetainValue(&list);

    EXPRESSION *loop = Parse(std::string("(progn$ (?x (create$)) ") + actions + ")");
    EXPRESSION *placeholder = loop->argList;
    // Takes over the placeholder's nextArg, so the loop's remaining arguments stay linked.
    EXPRESSION constant = {MULTIFIELD, &list, nullptr, placeholder->nextArg};
    loop->argList = &constant;

    DATA_OBJECT result;
    for (auto _ : state) {
        ComputeExpressionValue(loop, &result);
        benchmark::DoNotOptimize(result.value);
    }
    state.SetItemsProcessed(state.iterations() * FIELD_COUNT);

    // The constant node is on the stack and must not reach FreeExpressionTree; the parsed node
    // goes back first.
    loop->argList = placeholder;
    Discard(loop);
    ReleaseValue(&list);
    Discard(build);
}

void WalkReadingTheField(benchmark::State &state)
{
    WalkWithProgn(state, "?x");
}

void WalkWithArithmetic(benchmark::State &state)
{
    // Beside WalkReadingTheField, this adds a second variable read and an addition per field.
    WalkWithProgn(state, "(+ ?x ?x-index)");
}

// implode$ of a prebuilt value: one text of all the fields.
void JoinWithImplode(benchmark::State &state)
{
    EXPRESSION *build = Parse(CreateCallText());
    DATA_OBJECT list;
    ComputeExpressionValue(build, &list);
    // Without this hold, the clean-up in the timed loop could free the list while the join still
    // uses it.
    RetainValue(&list);

    EXPRESSION *join = Parse("(implode$ (create$))");
    EXPRESSION *placeholder = join->argList;
    // The list is the only argument of implode$, so nothing follows it.
    EXPRESSION constant = {MULTIFIELD, &list, nullptr, nullptr};
    join->argList = &constant;

    DATA_OBJECT result;
    for (auto _ : state) {
        ComputeExpressionValue(join, &result);
        benchmark::DoNotOptimize(result.value);
        state.PauseTiming();
        PeriodicCleanup(1, 0);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * FIELD_COUNT);

    join->argList = placeholder;
    Discard(join);
    ReleaseValue(&list);
    Discard(build);
}

} // namespace

BENCHMARK(BuildWithCreate)->Unit(benchmark::kMillisecond);
BENCHMARK(WalkReadingTheField)->Unit(benchmark::kMillisecond);
BENCHMARK(WalkWithArithmetic)->Unit(benchmark::kMillisecond);
BENCHMARK(JoinWithImplode)->Unit(benchmark::kMillisecond);
