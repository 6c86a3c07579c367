// objects_bench.cpp: the object pattern network: 10^5 slot changes of 100
// instances matched by 10 rules (each reading one slot of ten, with a
// constant test, a predicate or a join on another instance), beside the same
// changes with no rule reading the slots; and making and unmaking 10^4
// instances against those rules.
#include <benchmark/benchmark.h>

#include <string>

#include "enginebench.h"
#include "nelko.h"

namespace {

std::string ClassText()
{
    std::string text = "(defclass P (is-a USER) (role concrete) (pattern-match reactive)\n";
    for (int k = 0; k < 10; k++) text += "   (slot s" + std::to_string(k) + " (create-accessor read-write) (default 0))\n";
    return text + ")\n";
}

// Ten rules, one per slot: constant tests, predicates, and joins of a slot
// with the same slot of another instance.
std::string RuleText()
{
    std::string text;
    for (int k = 0; k < 10; k++) {
        std::string slot("s");
        slot += std::to_string(k);
        text += "(defrule r";
        text += std::to_string(k);
        if (k % 3 == 0) {
            text += " (object (is-a P) (" + slot + " 7)) =>)\n";
        } else if (k % 3 == 1) {
            text += " (object (is-a P) (" + slot + " ?v&:(> ?v 90))) =>)\n";
        } else {
            text += " (object (is-a P) (name [p1]) (" + slot + " ?v))";
            text += " (object (is-a P) (" + slot + " ?v)) =>)\n";
        }
    }
    return text;
}

// Changes slot s(i mod 10) of instance p(i mod 100) to i mod 100, i from 1
// to n.
const char *const Changes = "(deffunction change-all (?n)\n"
                            "   (loop-for-count (?i ?n)\n"
                            "      (send (symbol-to-instance-name (sym-cat p (+ 1 (mod ?i 100))))\n"
                            "            (sym-cat put-s (mod ?i 10)) (mod ?i 100))))\n"
                            "(deffunction make-all (?n)\n"
                            "   (loop-for-count (?i ?n) (make-instance (symbol-to-instance-name (sym-cat p ?i)) of P)))\n"
                            "(deffunction unmake-all (?n)\n"
                            "   (loop-for-count (?i ?n) (unmake-instance (symbol-to-instance-name (sym-cat p ?i)))))\n";

void SlotChanges(benchmark::State &state, bool rules)
{
    StartQuietEngine();
    Clear();
    LoadConstructText(state, ClassText() + (rules ? RuleText() : std::string()) + Changes);
    RunBenchCommand(state, "(make-all 100)");
    std::string change = "(change-all " + std::to_string(state.range(0)) + ")";
    for (auto _ : state) RunBenchCommand(state, change.c_str());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void SlotChangesMatchedByTenRules(benchmark::State &state) { SlotChanges(state, true); }
void SlotChangesWithoutRules(benchmark::State &state) { SlotChanges(state, false); }

void MakeAndUnmakeAgainstTenRules(benchmark::State &state)
{
    StartQuietEngine();
    Clear();
    LoadConstructText(state, ClassText() + RuleText() + Changes);
    std::string make = "(make-all " + std::to_string(state.range(0)) + ")";
    std::string unmake = "(unmake-all " + std::to_string(state.range(0)) + ")";
    for (auto _ : state) {
        RunBenchCommand(state, make.c_str());
        RunBenchCommand(state, unmake.c_str());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(SlotChangesMatchedByTenRules)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(SlotChangesWithoutRules)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(MakeAndUnmakeAgainstTenRules)->Arg(10000)->Unit(benchmark::kMillisecond);
