// instance_bench.cpp: instances and messages: making 100,000 instances and
// unmaking them one by one, unmaking instances that stay referenced, 10^6
// sends of a message with a before, a primary and an after handler, 10^6
// reads and writes of a slot through ?self inside one handler;
// save-instances, load-instances, restore-instances, bsave-instances and
// bload-instances of 100,000 instances, and queries over 10,000 instances.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "enginebench.h"
#include "nelko.h"

namespace {

const char *const Classes = "(defclass A (is-a USER) (role concrete)\n"
                            "   (slot x (create-accessor read-write) (default 0))\n"
                            "   (multislot m (default a b c)))\n";

// Makes the instances i1 .. iN, then unmakes each by name.
void MakeAndUnmakeInstances(benchmark::State &state)
{
    StartQuietEngine();
    Clear();
    LoadConstructText(state, std::string(Classes) +
                    "(deffunction make-all (?n)\n"
                    "   (loop-for-count (?i ?n) (make-instance (symbol-to-instance-name (sym-cat i ?i)) of A)))\n"
                    "(deffunction unmake-all (?n)\n"
                    "   (loop-for-count (?i ?n) (unmake-instance (symbol-to-instance-name (sym-cat i ?i)))))\n");
    std::string make = "(make-all " + std::to_string(state.range(0)) + ")";
    std::string unmake = "(unmake-all " + std::to_string(state.range(0)) + ")";
    for (auto _ : state) {
        RunBenchCommand(state, make.c_str());
        if (GetInstanceCount() != (uint32_t)state.range(0)) state.SkipWithError("instances missing");
        RunBenchCommand(state, unmake.c_str());
        if (GetInstanceCount() != 0) state.SkipWithError("instances left");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Makes i1 .. iN, each referenced from the slot of a holder h1 .. hN, then
// unmakes the i instances one by one: every deleted record stays parked
// while its holder refers to it, so this measures deletion with a long
// list of parked records.
void UnmakeReferencedInstances(benchmark::State &state)
{
    StartQuietEngine();
    Clear();
    LoadConstructText(state, std::string(Classes) +
                    "(defclass H (is-a USER) (role concrete) (slot r))\n"
                    "(defmessage-handler H hold (?v) (bind ?self:r ?v))\n"
                    "(deffunction make-held (?n)\n"
                    "   (loop-for-count (?i ?n)\n"
                    "      (send (make-instance (sym-cat h ?i) of H) hold\n"
                    "         (instance-address (make-instance (sym-cat i ?i) of A)))))\n"
                    "(deffunction unmake-held (?n)\n"
                    "   (loop-for-count (?i ?n) (unmake-instance (sym-cat i ?i))))\n");
    std::string make = "(make-held " + std::to_string(state.range(0)) + ")";
    std::string unmake = "(unmake-held " + std::to_string(state.range(0)) + ")";
    for (auto _ : state) {
        state.PauseTiming();
        RunBenchCommand(state, make.c_str());
        state.ResumeTiming();
        RunBenchCommand(state, unmake.c_str());
        state.PauseTiming();
        if (GetInstanceCount() != (uint32_t)state.range(0)) state.SkipWithError("holders missing");
        RunBenchCommand(state, "(unmake-instance *)");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same creations alone, and the names built alone, to tell the costs
// apart.
void MakeInstancesOnly(benchmark::State &state)
{
    StartQuietEngine();
    Clear();
    LoadConstructText(state, std::string(Classes) +
                    "(deffunction make-all (?n)\n"
                    "   (loop-for-count (?i ?n) (make-instance (symbol-to-instance-name (sym-cat i ?i)) of A)))\n"
                    "(deffunction names-only (?n)\n"
                    "   (loop-for-count (?i ?n) (symbol-to-instance-name (sym-cat i ?i))))\n");
    std::string make = "(make-all " + std::to_string(state.range(0)) + ")";
    for (auto _ : state) {
        RunBenchCommand(state, make.c_str());
        state.PauseTiming();
        RunBenchCommand(state, "(unmake-instance *)");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BuildNamesOnly(benchmark::State &state)
{
    StartQuietEngine();
    Clear();
    LoadConstructText(state, "(deffunction names-only (?n)\n"
                "   (loop-for-count (?i ?n) (symbol-to-instance-name (sym-cat i ?i))))\n");
    std::string names = "(names-only " + std::to_string(state.range(0)) + ")";
    for (auto _ : state) RunBenchCommand(state, names.c_str());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A send of ping runs its before, primary and after handler.
void SendsWithBeforeAndAfter(benchmark::State &state)
{
    StartQuietEngine();
    Clear();
    LoadConstructText(state, std::string(Classes) +
                    "(defmessage-handler A ping before () 0)\n"
                    "(defmessage-handler A ping () 1)\n"
                    "(defmessage-handler A ping after () 2)\n"
                    "(deffunction pings (?n)\n"
                    "   (bind ?a (instance-address (make-instance a of A)))\n"
                    "   (loop-for-count ?n (send ?a ping)))\n");
    std::string command = "(pings " + std::to_string(state.range(0)) + ")";
    for (auto _ : state) RunBenchCommand(state, command.c_str());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One send whose handler reads and writes ?self:x n times.
void SlotReadsAndWritesThroughSelf(benchmark::State &state)
{
    StartQuietEngine();
    Clear();
    LoadConstructText(state, std::string(Classes) +
                    "(defmessage-handler A bump (?n)\n"
                    "   (loop-for-count ?n (bind ?self:x (+ ?self:x 1)))\n"
                    "   ?self:x)\n");
    RunBenchCommand(state, "(make-instance a of A)");
    std::string command = "(send [a] bump " + std::to_string(state.range(0)) + ")";
    for (auto _ : state) RunBenchCommand(state, command.c_str());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The instances i1 .. iN of class A, each with its number and three fields.
void MakeFileInstances(benchmark::State &state, int64_t count)
{
    StartQuietEngine();
    Clear();
    LoadConstructText(state, "(defclass A (is-a USER) (role concrete)\n"
                "   (slot x (create-accessor read-write) (default 0))\n"
                "   (multislot m (create-accessor read-write)))\n"
                "(deffunction make-all (?n)\n"
                "   (loop-for-count (?i ?n) (make-instance (sym-cat i ?i) of A (x ?i) (m a \"b\" 2.5))))\n");
    RunBenchCommand(state, ("(make-all " + std::to_string(count) + ")").c_str());
    if (GetInstanceCount() != (uint32_t)count) state.SkipWithError("instances missing");
}

std::string FileName(const char *suffix) { return std::string("/tmp/nelko-insfile-bench.") + suffix; }

// Saves the instances with the command (save-instances or bsave-instances),
// or loads them back with it, as chosen by the benchmark.
void SaveFile(benchmark::State &state, const char *command, const char *suffix)
{
    MakeFileInstances(state, state.range(0));
    std::string save = std::string("(") + command + " \"" + FileName(suffix) + "\")";
    for (auto _ : state) RunBenchCommand(state, save.c_str());
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::remove(FileName(suffix).c_str());
}

void LoadFile(benchmark::State &state, const char *saveCommand, const char *loadCommand, const char *suffix)
{
    MakeFileInstances(state, state.range(0));
    RunBenchCommand(state, (std::string("(") + saveCommand + " \"" + FileName(suffix) + "\")").c_str());
    std::string load = std::string("(") + loadCommand + " \"" + FileName(suffix) + "\")";
    for (auto _ : state) {
        state.PauseTiming();
        RunBenchCommand(state, "(unmake-instance *)");
        state.ResumeTiming();
        RunBenchCommand(state, load.c_str());
    }
    if (GetInstanceCount() != (uint32_t)state.range(0)) state.SkipWithError("instances missing");
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::remove(FileName(suffix).c_str());
}

void SaveInstancesText(benchmark::State &state) { SaveFile(state, "save-instances", "ins"); }
void LoadInstancesText(benchmark::State &state) { LoadFile(state, "save-instances", "load-instances", "ins"); }
void RestoreInstancesText(benchmark::State &state)
{
    LoadFile(state, "save-instances", "restore-instances", "ins");
}
void BsaveInstances(benchmark::State &state) { SaveFile(state, "bsave-instances", "bin"); }
void BloadInstances(benchmark::State &state) { LoadFile(state, "bsave-instances", "bload-instances", "bin"); }

// One query over all instances: the sets whose slot passes a test.
void QueryAllInstances(benchmark::State &state)
{
    MakeFileInstances(state, state.range(0));
    // The length only: printing 5,000 names is not the query's cost.
    for (auto _ : state) RunBenchCommand(state, "(length$ (find-all-instances ((?a A)) (> ?a:x 5000)))");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A query whose action runs for every instance.
void DoForAllInstances(benchmark::State &state)
{
    MakeFileInstances(state, state.range(0));
    for (auto _ : state) RunBenchCommand(state, "(do-for-all-instances ((?a A)) (evenp ?a:x) (send ?a get-x))");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(MakeAndUnmakeInstances)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(UnmakeReferencedInstances)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(MakeInstancesOnly)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BuildNamesOnly)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SendsWithBeforeAndAfter)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SlotReadsAndWritesThroughSelf)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SaveInstancesText)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LoadInstancesText)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(RestoreInstancesText)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BsaveInstances)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BloadInstances)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(QueryAllInstances)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(DoForAllInstances)->Arg(10000)->Unit(benchmark::kMillisecond);
