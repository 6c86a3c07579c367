// facts_bench.cpp: asserting and retracting 100,000 facts (ordered and
// template facts whose values are unique symbols, unique integers or short
// floats, whose hash term is 0 so they all share a bucket), and saving and
// loading 100,000 facts; reports facts per second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "nelko.h"

namespace {

// The larger size of the asserting and retracting runs, and the only size of the save and load
// run.
constexpr int FactCount = 100000;

enum class ValueKind { Symbol, Integer, ShortFloat };

// Command results are not shown.
int QueryStdout(const char *logicalName) { return std::strcmp(logicalName, "stdout") == 0; }
int DiscardText(const char *, const char *) { return 1; }

// Runs its body once per process, however many benchmarks call it. A benchmark that clears the
// engine therefore has to define the reading template again itself.
void StartEngine()
{
    static bool started = false;
    if (started) return;
    started = true;
    InitializeEngine();
    RegisterRouter("bench-discard", 100, QueryStdout, DiscardText, nullptr, nullptr, nullptr);
    // The slot order matters: TemplateFact fills fields 0, 1 and 2 by position as sensor, value
    // and tags.
    ExecuteCommandString("(deftemplate reading (slot sensor) (slot value) (multislot tags))");
}

// The values, made once and counted up so that they outlive every run.
std::vector<struct fieldEntry> MakeValues(ValueKind kind, int count)
{
    // Sized up front and filled by index, so entry i holds the value made from i and no two
    // entries are equal.
    std::vector<struct fieldEntry> values(count);
    for (int i = 0; i < count; i++) {
        struct fieldEntry &value = values[i];
        switch (kind) {
        case ValueKind::Symbol: {
            // Room for the letter, the longest int with its sign (11 characters) and the ending
            // null, 13 in all.
            char text[16];
            std::snprintf(text, sizeof(text), "s%d", i);
            value.type = SYMBOL;
            value.value = InternSymbol(text);
            break;
        }
        case ValueKind::Integer:
            value.type = INTEGER;
            value.value = InternInteger(i);
            break;
        case ValueKind::ShortFloat:
            // Whole numbers and halves: the low 16 bits of each double are 0.
            value.type = FLOAT;
            // Dividing by 2.0 keeps the halves: 0, 1, 2 and 3 give 0.0, 0.5, 1.0 and 1.5. Dividing
            // by an integer 2 would make neighbours equal.
            value.value = InternFloat(i / 2.0);
            break;
        }
        // Each count taken here is given back by a ReleaseAtom call at the end of the benchmark
        // that asked for the values.
        RetainAtom(value.type, value.value);
    }
    return values;
}

// Builds the record for a fact such as (measured probe 7). An ordered fact has a single field, a
// multifield that holds everything after the relation name, here the word and the value.
struct factRecord *OrderedFact(struct deftemplate *relation, SYMBOL_HN *word, const struct fieldEntry &value)
{
    struct factRecord *fact = NewFactRecord(1);
    fact->deftemplate = relation;
    struct multifieldBlock *fields = NewMultifield(2);
    fields->fields[0].type = SYMBOL;
    fields->fields[0].value = word;
    fields->fields[1] = value;
    fact->fields->fields[0].type = MULTIFIELD;
    fact->fields->fields[0].value = fields;
    return fact;
}

// Builds a reading fact with one record field per slot. The multislot needs a multifield even when
// it has no values, so tags gets one of length 0.
struct factRecord *TemplateFact(struct deftemplate *deftemplate, SYMBOL_HN *word, const struct fieldEntry &value)
{
    struct factRecord *fact = NewFactRecord(3);
    fact->deftemplate = deftemplate;
    fact->fields->fields[0].type = SYMBOL;
    fact->fields->fields[0].value = word;
    fact->fields->fields[1] = value;
    fact->fields->fields[2].type = MULTIFIELD;
    fact->fields->fields[2].value = NewMultifield(0);
    return fact;
}

// Times whole rounds of building, asserting, retracting and cleaning up. The values and templates
// are made before the loop, so interning them is not part of the measurement.
void AssertAndRetract(benchmark::State &state, ValueKind kind, bool ordered)
{
    StartEngine();
    const int count = (int)state.range(0);
    std::vector<struct fieldEntry> values = MakeValues(kind, count);
    SYMBOL_HN *word = InternSymbol("probe");
    RetainAtom(SYMBOL, word);
    struct deftemplate *relation = MakeImplicitDeftemplate(InternSymbol("measured"), 1);
    struct deftemplate *reading = LookupDeftemplate("reading");
    for (auto _ : state) {
        for (int i = 0; i < count; i++) {
            struct factRecord *fact =
                ordered ? OrderedFact(relation, word, values[i]) : TemplateFact(reading, word, values[i]);
            // SkipWithError does not leave this inner loop; the remaining facts are still
            // asserted, and the round is still retracted before the benchmark stops.
            if (AssertFactRecord(fact) == nullptr) state.SkipWithError("a fact was refused");
        }
        RetractEveryFact();
        // The facts are asserted by direct calls and not by a command, so the clean-up is
        // requested here. It counts towards the measured time.
        PeriodicCleanup(1, 0);
    }
    // The library multiplies this counter by the iterations and divides by the time: 10 rounds of
    // 25,000 facts in one second show as 250,000. A fact counts once, though it is both asserted
    // and retracted.
    state.counters["facts/s"] = benchmark::Counter((double)count, benchmark::Counter::kIsIterationInvariantRate);
    for (const struct fieldEntry &value : values) ReleaseAtom(value.type, value.value);
    ReleaseAtom(SYMBOL, word);
    ExecuteCommandString("(clear)");
    // StartEngine will not define the template a second time, so it is restored after the clear
    // for the next benchmark that looks it up.
    ExecuteCommandString("(deftemplate reading (slot sensor) (slot value) (multislot tags))");
}

void BM_OrderedSymbols(benchmark::State &state) { AssertAndRetract(state, ValueKind::Symbol, true); }
void BM_OrderedIntegers(benchmark::State &state) { AssertAndRetract(state, ValueKind::Integer, true); }
void BM_OrderedShortFloats(benchmark::State &state) { AssertAndRetract(state, ValueKind::ShortFloat, true); }
void BM_TemplateSymbols(benchmark::State &state) { AssertAndRetract(state, ValueKind::Symbol, false); }
void BM_TemplateIntegers(benchmark::State &state) { AssertAndRetract(state, ValueKind::Integer, false); }
void BM_TemplateShortFloats(benchmark::State &state) { AssertAndRetract(state, ValueKind::ShortFloat, false); }

BENCHMARK(BM_OrderedSymbols)->Arg(25000)->Arg(FactCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderedIntegers)->Arg(25000)->Arg(FactCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderedShortFloats)->Arg(25000)->Arg(FactCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateSymbols)->Arg(25000)->Arg(FactCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateIntegers)->Arg(25000)->Arg(FactCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateShortFloats)->Arg(25000)->Arg(FactCount)->Unit(benchmark::kMillisecond);

// Facts retracted by index, as (retract N) names them, from the newest
// down: each look-up by index must not walk the facts before it.
void BM_RetractByIndex(benchmark::State &state)
{
    StartEngine();
    const int count = (int)state.range(0);
    std::vector<struct fieldEntry> values = MakeValues(ValueKind::Integer, count);
    SYMBOL_HN *word = InternSymbol("probe");
    RetainAtom(SYMBOL, word);
    struct deftemplate *relation = MakeImplicitDeftemplate(InternSymbol("measured"), 1);
    // The loop variable runs upwards while the index runs down: for 25,000 facts, ?i = 1 retracts
    // fact 24999 and ?i = 25000 retracts fact 0.
    const std::string retractAll = "(loop-for-count (?i 1 " + std::to_string(count) + ") (retract (- " +
                                   std::to_string(count) + " ?i)))";
    for (auto _ : state) {
        state.PauseTiming();
        // The command text names indexes 0 to count - 1. Without this reset the second round's
        // facts would be numbered on from the first round's, and the command would miss them.
        SetNextFactIndex(0);
        for (int i = 0; i < count; i++) AssertFactRecord(OrderedFact(relation, word, values[i]));
        state.ResumeTiming();
        ExecuteCommandString(retractAll.c_str());
        if (NumberOfFacts() != 0) state.SkipWithError("a fact was not retracted");
        state.PauseTiming();
        // Unlike in AssertAndRetract, the clean-up is left out of the time, so that the rate
        // covers the retract command alone.
        PeriodicCleanup(1, 0);
        state.ResumeTiming();
    }
    state.counters["facts/s"] = benchmark::Counter((double)count, benchmark::Counter::kIsIterationInvariantRate);
    for (const struct fieldEntry &value : values) ReleaseAtom(value.type, value.value);
    ReleaseAtom(SYMBOL, word);
    ExecuteCommandString("(clear)");
    ExecuteCommandString("(deftemplate reading (slot sensor) (slot value) (multislot tags))");
}

BENCHMARK(BM_RetractByIndex)->Arg(25000)->Arg(FactCount)->Unit(benchmark::kMillisecond);

// 100,000 template facts (a unique string, an integer and a short float)
// written by the save-facts command and read back by the load-facts command,
// which asserts each as it is read. The values are made beforehand and kept,
// as a program's would be.
void BM_SaveAndLoadFacts(benchmark::State &state)
{
    StartEngine();
    // Used only to remove the file at the end. The two commands below spell the name out again, so
    // all three must change together.
    const char *const fileName = "facts_bench.facts";
    std::vector<struct fieldEntry> sensors(FactCount), numbers = MakeValues(ValueKind::Integer, FactCount),
                                   halves = MakeValues(ValueKind::ShortFloat, FactCount);
    for (int i = 0; i < FactCount; i++) {
        char text[16];
        std::snprintf(text, sizeof(text), "s%d", i);
        sensors[i].type = STRING;
        sensors[i].value = InternSymbol(text);
        // Counted up as STRING, the type stored in the entry, because the release at the end
        // passes that same type.
        RetainAtom(STRING, sensors[i].value);
    }
    struct deftemplate *reading = LookupDeftemplate("reading");
    double saving = 0.0, loading = 0.0;
    for (auto _ : state) {
        for (int i = 0; i < FactCount; i++) {
            struct factRecord *fact = TemplateFact(reading, static_cast<SYMBOL_HN *>(sensors[i].value), numbers[i]);
            // TemplateFact marks the sensor as a symbol; the type is changed here so that the fact
            // holds a string.
            fact->fields->fields[0].type = STRING;
            struct multifieldBlock *tags = NewMultifield(1);
            tags->fields[0] = halves[i];
            // The empty multifield from TemplateFact is not yet part of an asserted fact, so it is
            // freed by hand before its only pointer is overwritten.
            FreeMultifield(static_cast<struct multifieldBlock *>(fact->fields->fields[2].value));
            fact->fields->fields[2].value = tags;
            AssertFactRecord(fact);
        }
        // Saving and loading need separate rates, so each is timed with its own pair of clock
        // readings. The time the library reports for the benchmark also includes building and
        // retracting the facts.
        auto start = std::chrono::steady_clock::now();
        ExecuteCommandString("(save-facts \"facts_bench.facts\")");
        auto saved = std::chrono::steady_clock::now();
        // The store must be empty before the load; otherwise the count checked below could not
        // show that the facts came from the file.
        RetractEveryFact();
        PeriodicCleanup(1, 0);
        auto cleared = std::chrono::steady_clock::now();
        ExecuteCommandString("(load-facts \"facts_bench.facts\")");
        auto loaded = std::chrono::steady_clock::now();
        if (NumberOfFacts() != FactCount) state.SkipWithError("not every fact was loaded");
        RetractEveryFact();
        PeriodicCleanup(1, 0);
        saving += std::chrono::duration<double>(saved - start).count();
        loading += std::chrono::duration<double>(loaded - cleared).count();
    }
    double runs = (double)state.iterations();
    // Total facts over total seconds: 4 rounds that spend 2 seconds saving give 200,000 facts per
    // second.
    state.counters["saved facts/s"] = FactCount * runs / saving;
    state.counters["loaded facts/s"] = FactCount * runs / loading;
    std::remove(fileName);
    for (auto *values : {&sensors, &numbers, &halves})
        for (const struct fieldEntry &value : *values) ReleaseAtom(value.type, value.value);
}

BENCHMARK(BM_SaveAndLoadFacts)->Unit(benchmark::kMillisecond);

} // namespace
