// rules_bench.cpp: the rule networks: loading many rules that share their
// first patterns, loading and deleting many rules of one constant each,
// asserting a fact against many rules that test different
// constants of one slot, joining on one variable across 2 to 6 patterns
// with growing memories, blocking and unblocking a negated pattern's
// matches, retracting from large memories, placing an activation among
// many waiting on the agenda, multifield patterns over longer facts, and
// retracting many facts that one match supports logically, and many
// supports of one fact.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "nelko.h"
#include "ruledef.h"

namespace {

void StartEngine()
{
    static bool started = false;
    if (started) return;
    started = true;
    InitializeEngine();
    SetCompilationsWatch(0);
}

std::string Numbered(const char *prefix, long i)
{
    std::string text = prefix;
    text += std::to_string(i);
    return text;
}

bool LoadText(const std::string &text)
{
    BeginStringInput("bench-rules", text.c_str(), 0);
    int loaded = LoadConstructsFromSource("bench-rules");
    EndStringInput("bench-rules");
    return loaded == 1;
}

// An ordered fact of the relation with the fields of the text.
struct factRecord *NewOrderedFact(const char *relation, const std::string &fields)
{
    struct deftemplate *deftemplate = static_cast<struct deftemplate *>(LookupDeftemplate(relation));
    if (deftemplate == nullptr) deftemplate = MakeImplicitDeftemplate(InternSymbol(relation), 1);
    struct factRecord *fact = NewTemplateFact(deftemplate);
    DATA_OBJECT value;
    value.type = MULTIFIELD;
    value.value = ParseTextIntoMultifield(fields.c_str());
    value.begin = 0;
    value.end = static_cast<struct multifieldBlock *>(value.value)->fieldCount - 1;
    StoreFactSlot(fact, nullptr, &value);
    return fact;
}

struct factRecord *AssertOrdered(const char *relation, const std::string &fields)
{
    return AssertFactRecord(NewOrderedFact(relation, fields));
}

void Reset(benchmark::State &state, const std::string &rules)
{
    Clear();
    if (!LoadText(rules)) state.SkipWithError("the rules did not load cleanly");
}

// Asserts and retracts one fact per iteration.
void AssertAndRetract(benchmark::State &state, const char *relation, const std::string &fields)
{
    for (auto _ : state) {
        struct factRecord *fact = AssertOrdered(relation, fields);
        if (fact == nullptr) {
            state.SkipWithError("the fact was not asserted");
            break;
        }
        RetractFactRecord(fact);
        PeriodicCleanup(1, 0);
    }
}

// Loads the rules of the text into an empty engine once per iteration.
void TimeLoading(benchmark::State &state, const std::string &text)
{
    for (auto _ : state) {
        state.PauseTiming();
        Clear();
        state.ResumeTiming();
        if (!LoadText(text)) state.SkipWithError("the rules did not load cleanly");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

// N rules that begin with the same two patterns and differ in the third.
void LoadRulesWithSharedPrefixes(benchmark::State &state)
{
    StartEngine();
    std::string text;
    for (long i = 0; i < state.range(0); i++)
        text += "(defrule " + Numbered("r", i) + " (a ?x) (b ?x ?y) (c ?y " + std::to_string(i) + ") => (+ ?x 1))\n";
    TimeLoading(state, text);
}

// N rules each testing its own constant in the one field of (a ...),
// loaded, then deleted all at once (undefrule *) or by clear.
std::string RulesOfConstants(long count)
{
    std::string text;
    for (long i = 0; i < count; i++) text += "(defrule " + Numbered("r", i) + " (a " + Numbered("c", i) + ") =>)\n";
    return text;
}

void LoadRulesOfConstants(benchmark::State &state)
{
    StartEngine();
    TimeLoading(state, RulesOfConstants(state.range(0)));
}

void DeleteRulesOfConstants(benchmark::State &state, bool byClear)
{
    StartEngine();
    std::string text = RulesOfConstants(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Reset(state, text);
        state.ResumeTiming();
        if (byClear) Clear();
        else DeleteDefrule(nullptr);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

void UndefineRulesOfConstants(benchmark::State &state) { DeleteRulesOfConstants(state, false); }
void ClearRulesOfConstants(benchmark::State &state) { DeleteRulesOfConstants(state, true); }

// N rules each testing a different constant in the one field of (a ...);
// the cost of a fact that matches one of them, against N.
void AssertAgainstConstantTests(benchmark::State &state)
{
    StartEngine();
    std::string text;
    for (long i = 0; i < state.range(0); i++)
        text += "(defrule " + Numbered("r", i) + " (a " + Numbered("c", i) + ") =>)\n";
    Reset(state, text);
    AssertAndRetract(state, "a", Numbered("c", state.range(0) / 2));
    state.SetItemsProcessed(state.iterations());
    state.SetComplexityN(state.range(0));
}

// A chain of K patterns joined on ?x; every relation but the arriving
// fact's holds M facts, and the arriving fact completes one chain.
void JoinChain(benchmark::State &state, long arriving)
{
    StartEngine();
    long patterns = state.range(0);
    long memory = state.range(1);
    std::string rule = "(defrule r";
    for (long p = 1; p <= patterns; p++) rule += " (" + Numbered("p", p) + " ?x)";
    Reset(state, rule + " =>)\n");
    for (long p = 1; p <= patterns; p++) {
        if (p == arriving) continue;
        std::string relation = Numbered("p", p);
        for (long m = 0; m < memory; m++) AssertOrdered(relation.c_str(), std::to_string(m));
    }
    AssertAndRetract(state, Numbered("p", arriving).c_str(), std::to_string(memory / 2));
    state.SetItemsProcessed(state.iterations());
}

// The fact arrives at the last pattern: it meets the left memories.
void JoinAcrossPatterns(benchmark::State &state) { JoinChain(state, state.range(0)); }

// The fact arrives at the first pattern: it meets the right memories.
void JoinFromTheFirstPattern(benchmark::State &state) { JoinChain(state, 1); }

// M facts (a i) wait on (not (b i)): a blocker arrives and is retracted,
// blocking and unblocking one of them.
void BlockAndUnblock(benchmark::State &state)
{
    StartEngine();
    long memory = state.range(0);
    Reset(state, "(defrule r (a ?x) (not (b ?x)) =>)\n");
    for (long m = 0; m < memory; m++) AssertOrdered("a", std::to_string(m));
    state.counters["activations"] = (double)ActivationCount();
    AssertAndRetract(state, "b", std::to_string(memory / 2));
    state.SetItemsProcessed(state.iterations());
    state.SetComplexityN(memory);
}

// A blocker of every match retracted while a second one keeps them blocked.
void RetractOneOfTwoBlockers(benchmark::State &state)
{
    StartEngine();
    long memory = state.range(0);
    Reset(state, "(defrule r (a ?x) (not (b ?)) =>)\n");
    for (long m = 0; m < memory; m++) AssertOrdered("a", std::to_string(m));
    AssertOrdered("b", "kept");
    AssertAndRetract(state, "b", "passing");
    state.SetItemsProcessed(state.iterations());
    state.SetComplexityN(memory);
}

// One fact of M leaves and comes back, with M facts beside it in its
// pattern's memory and M matches beside its own in the join below.
void RetractFromLargeMemories(benchmark::State &state)
{
    StartEngine();
    long memory = state.range(0);
    Reset(state, "(defrule r (a ?x) (b ?) =>)\n");
    AssertOrdered("b", "only");
    for (long m = 0; m < memory; m++) AssertOrdered("a", std::to_string(m));
    AssertAndRetract(state, "a", "returning");
    state.SetItemsProcessed(state.iterations());
    state.SetComplexityN(memory);
}

// One activation placed among M waiting on the agenda, where the random
// strategy puts it (anywhere among them), then taken out again.
void PlaceAmongWaitingActivations(benchmark::State &state)
{
    StartEngine();
    long waiting = state.range(0);
    Reset(state, "(defrule r (a ?x) =>)\n");
    ChangeStrategy(RANDOM_STRATEGY);
    for (long m = 0; m < waiting; m++) AssertOrdered("a", std::to_string(m));
    benchmark::DoNotOptimize(NextActivation(nullptr));
    for (auto _ : state) {
        struct factRecord *fact = AssertOrdered("a", "new");
        benchmark::DoNotOptimize(NextActivation(nullptr));
        RetractFactRecord(fact);
        PeriodicCleanup(1, 0);
    }
    ChangeStrategy(DEPTH_STRATEGY);
    state.SetItemsProcessed(state.iterations());
    state.SetComplexityN(waiting);
}

// Multifield patterns over a fact of L fields: every split of the fact is
// tried.
void MultifieldSplits(benchmark::State &state)
{
    StartEngine();
    Reset(state, "(defrule r (a $?x ?y $?z) =>)\n(defrule s (a $? x $? y $?) =>)\n");
    std::string fields;
    for (long i = 0; i < state.range(0); i++) fields += (i % 7 == 3) ? "x " : (i % 7 == 5) ? "y " : "f ";
    AssertAndRetract(state, "a", fields);
    state.SetItemsProcessed(state.iterations());
    state.SetComplexityN(state.range(0));
}

// One firing gives logical support to M facts, which are then retracted
// one by one in the order they were made, each leaving the match that
// supports them all.
void RetractLogicalDependents(benchmark::State &state)
{
    StartEngine();
    long count = state.range(0);
    std::string rules =
        "(defrule make (logical (go)) => (loop-for-count (?i " + std::to_string(count) + ") (assert (item ?i))))\n";
    for (auto _ : state) {
        state.PauseTiming();
        Reset(state, rules);
        struct factRecord *go = AssertOrdered("go", "");
        FireRules(-1);
        std::vector<struct factRecord *> items;
        for (struct factRecord *fact = NextFact(go); fact != nullptr; fact = NextFact(fact)) items.push_back(fact);
        if ((long)items.size() != count) state.SkipWithError("the rule did not make its facts");
        state.ResumeTiming();
        for (struct factRecord *fact : items) RetractFactRecord(fact);
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetComplexityN(count);
}

// M facts each support one fact through a logical pattern; they are
// retracted one by one in the order they came, each taking one support
// from the fact.
void WithdrawManySupports(benchmark::State &state)
{
    StartEngine();
    long count = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        Reset(state, "(defrule each (logical (a ?x)) => (assert (flag)))\n");
        std::vector<struct factRecord *> supports;
        for (long i = 0; i < count; i++) supports.push_back(AssertOrdered("a", std::to_string(i)));
        FireRules(-1);
        state.ResumeTiming();
        for (struct factRecord *fact : supports) RetractFactRecord(fact);
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.SetComplexityN(count);
}

} // namespace

BENCHMARK(LoadRulesWithSharedPrefixes)->Arg(250)->Arg(1000)->Arg(4000)->Complexity(benchmark::oN);
BENCHMARK(LoadRulesOfConstants)->Arg(1000)->Arg(4000)->Arg(16000)->Complexity(benchmark::oN);
BENCHMARK(UndefineRulesOfConstants)->Arg(1000)->Arg(4000)->Arg(16000)->Complexity(benchmark::oN);
BENCHMARK(ClearRulesOfConstants)->Arg(1000)->Arg(4000)->Arg(16000)->Complexity(benchmark::oN);
BENCHMARK(AssertAgainstConstantTests)->RangeMultiplier(4)->Range(16, 4096)->Complexity();
BENCHMARK(JoinAcrossPatterns)->ArgsProduct({{2, 4, 6}, {100, 1000, 10000}});
BENCHMARK(JoinFromTheFirstPattern)->ArgsProduct({{2, 4, 6}, {100, 1000, 10000}});
BENCHMARK(BlockAndUnblock)->RangeMultiplier(10)->Range(100, 10000)->Complexity();
BENCHMARK(RetractOneOfTwoBlockers)->RangeMultiplier(10)->Range(100, 10000)->Complexity();
BENCHMARK(RetractFromLargeMemories)->RangeMultiplier(10)->Range(100, 100000)->Complexity();
BENCHMARK(PlaceAmongWaitingActivations)->RangeMultiplier(10)->Range(100, 100000)->Complexity();
BENCHMARK(RetractLogicalDependents)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(64000)->Complexity();
BENCHMARK(WithdrawManySupports)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(64000)->Complexity();
BENCHMARK(MultifieldSplits)->RangeMultiplier(2)->Range(8, 64)->Complexity();
