// Benchmarks of the engine substrate: pool allocation and atom interning.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "nelko.h"

namespace {

void StartSubstrate()
{
    static bool started = false;
    if (started) return;
    started = true;
    CreatePoolTable();
    CreateAtomTables();
    InitializeRouters();
}

// A pooled block taken and given back: a list pop and a push.
void BM_PoolBlockGetAndReturn(benchmark::State &state)
{
    StartSubstrate();
    size_t size = (size_t)state.range(0);
    ReturnPoolBlock(GetPoolBlock(size), size);
    for (auto _ : state) {
        void *block = GetPoolBlock(size);
        benchmark::DoNotOptimize(block);
        ReturnPoolBlock(block, size);
    }
}
BENCHMARK(BM_PoolBlockGetAndReturn)->Arg(16)->Arg(64)->Arg(296);

// The inline fast path for a record of fixed size.
void BM_PoolRecordFastPath(benchmark::State &state)
{
    StartSubstrate();
    struct record {
        void *a, *b, *c;
    };
    FreePoolRecord(record, NewPoolRecord(record));
    for (auto _ : state) {
        struct record *r = NewPoolRecord(record);
        benchmark::DoNotOptimize(r);
        FreePoolRecord(record, r);
    }
}
BENCHMARK(BM_PoolRecordFastPath);

// Many live blocks at once, all taken and then all given back.
void BM_PoolBlockBatch(benchmark::State &state)
{
    StartSubstrate();
    std::vector<void *> blocks((size_t)state.range(0));
    for (auto _ : state) {
        for (void *&block : blocks)
            block = GetPoolBlock(48);
        for (void *block : blocks)
            ReturnPoolBlock(block, 48);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PoolBlockBatch)->Arg(10000);

// Looking up atoms that exist, among n atoms of the table.
void BM_InternExistingSymbol(benchmark::State &state)
{
    StartSubstrate();
    std::vector<std::string> texts;
    for (int i = 0; i < state.range(0); i++) {
        texts.push_back("symbol-" + std::to_string(i));
        InternSymbol(texts.back().c_str())->count++;
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(InternSymbol(texts[i].c_str()));
        if (++i == texts.size()) i = 0;
    }
}
BENCHMARK(BM_InternExistingSymbol)->Arg(1000)->Arg(10000);

void BM_InternExistingInteger(benchmark::State &state)
{
    StartSubstrate();
    int32_t count = (int32_t)state.range(0);
    for (int32_t i = 0; i < count; i++)
        InternInteger(i)->count++;
    int32_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(InternInteger(i));
        if (++i == count) i = 0;
    }
}
BENCHMARK(BM_InternExistingInteger)->Arg(1000)->Arg(10000);

void BM_InternExistingFloat(benchmark::State &state)
{
    StartSubstrate();
    int count = (int)state.range(0);
    for (int i = 0; i < count; i++)
        InternFloat(i * 0.5 + 0.25)->count++;
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(InternFloat(i * 0.5 + 0.25));
        if (++i == count) i = 0;
    }
}
BENCHMARK(BM_InternExistingFloat)->Arg(1000)->Arg(10000);

// New ephemeral atoms made and then freed by the clean-up, per atom.
void BM_InternNewSymbolsAndCleanup(benchmark::State &state)
{
    StartSubstrate();
    std::vector<std::string> texts;
    for (int i = 0; i < 1000; i++)
        texts.push_back("fresh-" + std::to_string(i));
    for (auto _ : state) {
        for (const std::string &text : texts)
            InternSymbol(text.c_str());
        PeriodicCleanup(1, 0);
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)texts.size());
}
BENCHMARK(BM_InternNewSymbolsAndCleanup);

void BM_InternNewIntegersAndCleanup(benchmark::State &state)
{
    StartSubstrate();
    for (auto _ : state) {
        for (int32_t i = 0; i < 1000; i++)
            InternInteger(1000000 + i);
        PeriodicCleanup(1, 0);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_InternNewIntegersAndCleanup);

void BM_InternNewFloatsAndCleanup(benchmark::State &state)
{
    StartSubstrate();
    for (auto _ : state) {
        for (int i = 0; i < 1000; i++)
            InternFloat(1e6 + i * 0.125);
        PeriodicCleanup(1, 0);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_InternNewFloatsAndCleanup);

} // namespace

// One new atom freed per clean-up while its chain holds many kept atoms: every
// integral float hashes to bucket 0, so a program keeping such floats grows one
// long chain. The clean-up's cost per freed atom must not grow with the chain.
void BM_CleanupBesideALongChain(benchmark::State &state)
{
    StartSubstrate();
    int kept = (int)state.range(0);
    for (int i = 0; i < kept; i++)
        InternFloat((double)(i + 1))->count++;
    int i = 0;
    for (auto _ : state) {
        InternFloat(-1.0 - (double)(i++ % 1000));
        PeriodicCleanup(1, 0);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CleanupBesideALongChain)->Arg(100)->Arg(10000)->Arg(100000);
