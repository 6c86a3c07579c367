// class_bench.cpp: defines N classes, as a chain (each class under the one
// before, so every precedence list is long) and as a wide tree (ten
// subclasses under each class), and reports classes defined per second at
// several sizes; then runs subclassp tests on classes of a deep chain, and
// undefines the top of a lattice of diamonds (two classes a level, each
// under both classes of the level above).
#include <benchmark/benchmark.h>

#include <string>

#include "enginebench.h"
#include "nelko.h"

namespace {

std::string ClassName(long i)
{
    std::string name = "C";
    name += std::to_string(i);
    return name;
}

// Class i with one slot of its own, under the class the parent gives.
template <typename Parent> std::string Classes(long count, Parent parent)
{
    std::string text;
    for (long i = 0; i < count; i++) {
        std::string superclass = (i == 0) ? std::string("USER") : ClassName(parent(i));
        std::string number = std::to_string(i);
        text += "(defclass " + ClassName(i) + " (is-a " + superclass + ") (role concrete) (slot s";
        text += number + " (default " + number + ")))\n";
    }
    return text;
}

void Define(benchmark::State &state, const std::string &text, long classes)
{
    StartQuietEngine();
    for (auto _ : state) {
        state.PauseTiming();
        Clear();
        BeginStringInput("bench-classes", text.c_str(), 0);
        state.ResumeTiming();
        int loaded = LoadConstructsFromSource("bench-classes");
        state.PauseTiming();
        EndStringInput("bench-classes");
        if (loaded != 1) state.SkipWithError("the classes did not load cleanly");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * classes);
    state.SetComplexityN(classes);
}

void DefineClassChain(benchmark::State &state)
{
    long count = state.range(0);
    Define(state, Classes(count, [](long i) { return i - 1; }), count);
}

void DefineClassTree(benchmark::State &state)
{
    long count = state.range(0);
    Define(state, Classes(count, [](long i) { return (i - 1) / 10; }), count);
}

// (subclassp C999 C0) and (subclassp C0 C999) on a chain of 1,000 classes:
// the first finds its superclass at the end of a 1,002-entry precedence
// list, the second walks a 3-entry list in vain.
void SubclasspTests(benchmark::State &state, const char *call)
{
    StartQuietEngine();
    Clear();
    std::string text = Classes(1000, [](long i) { return i - 1; });
    BeginStringInput("bench-classes", text.c_str(), 0);
    LoadConstructsFromSource("bench-classes");
    EndStringInput("bench-classes");
    BeginStringInput("bench-call", call, 0);
    EXPRESSION *test = ParseParenthesizedCall("bench-call");
    EndStringInput("bench-call");
    DATA_OBJECT result;
    for (auto _ : state) {
        for (int i = 0; i < 1000000; i++) {
            ComputeExpressionValue(test, &result);
            benchmark::DoNotOptimize(result.value);
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
    FreeExpressionTree(test);
    PeriodicCleanup(1, 0);
}

void SubclasspDeep(benchmark::State &state) { SubclasspTests(state, "(subclassp C999 C0)"); }

void SubclasspShallow(benchmark::State &state) { SubclasspTests(state, "(subclassp C0 C999)"); }

// (undefclass L0a) on a lattice N levels deep: the deletion check and the
// deletion of the 2N - 2 classes below L0a, each reached along up to
// 2^(N-1) paths.
void UndefineLatticeTop(benchmark::State &state)
{
    StartQuietEngine();
    long levels = state.range(0);
    std::string text = "(defclass L0a (is-a USER))\n(defclass L0b (is-a USER))\n";
    for (long i = 1; i < levels; i++) {
        std::string above = "L";
        above += std::to_string(i - 1);
        for (const char *side : {"a", "b"}) {
            text += "(defclass L";
            text += std::to_string(i);
            text += side;
            text += " (is-a " + above + "a " + above + "b))\n";
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        Clear();
        BeginStringInput("bench-classes", text.c_str(), 0);
        LoadConstructsFromSource("bench-classes");
        EndStringInput("bench-classes");
        state.ResumeTiming();
        if (!ExecuteCommandString("(undefclass L0a)")) state.SkipWithError("undefclass failed");
    }
    state.SetItemsProcessed(state.iterations() * (2 * levels - 1));
}

} // namespace

BENCHMARK(DefineClassChain)->RangeMultiplier(2)->Range(250, 2000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(DefineClassTree)->RangeMultiplier(2)->Range(250, 2000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(SubclasspDeep)->Unit(benchmark::kMillisecond);
BENCHMARK(SubclasspShallow)->Unit(benchmark::kMillisecond);
BENCHMARK(UndefineLatticeTop)->Arg(16)->Arg(20)->Arg(40)->Arg(200)->Unit(benchmark::kMicrosecond);
