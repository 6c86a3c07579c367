// construct_bench.cpp: loads rule-source texts of many modules, or of many
// constructs of a minimal construct kind, and reports constructs loaded per
// second at several sizes, so that the growth with the size shows.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "nelko.h"

namespace {

// "defitem": a construct kind that keeps a name, a pretty form and nothing
// else, like every kind does through the shared construct machinery.
struct constructKind *ItemKind = nullptr;
int ItemIndex = -1;

struct benchItem {
    struct constructBase header;
};

void *FindItem(const char *name) { return LookupConstructByName(name, ItemKind); }
void *NextItem(void *item) { return NextConstructInModule(item, ItemIndex); }
int ItemDeletable(void *) { return 1; }
int DeleteItem(void *item) { return DeleteConstructOfKind(item, ItemKind); }

void FreeItem(void *item)
{
    ReleaseConstructHeader((struct constructBase *)item);
    FreePoolRecord(benchItem, item);
}

struct defmoduleItemHeader *AllocateItemHeader()
{
    return (struct defmoduleItemHeader *)GetPoolBlock(sizeof(struct defmoduleItemHeader));
}

void FreeItemHeader(struct defmoduleItemHeader *header)
{
    DiscardModuleConstructs(header, FreeItem);
    ReturnPoolBlock(header, sizeof(struct defmoduleItemHeader));
}

int ParseItem(const char *logicalName)
{
    SetPrettyPrintSaving(1);
    ClearPrettyPrintText();
    AppendPrettyPrintText("(defitem ");
    struct scanToken token;
    SYMBOL_HN *name =
        ParseConstructHeading(logicalName, &token, "defitem", FindItem, DeleteItem, "i", 1, 1, 1);
    if (name == nullptr) return 1;
    while ((token.type != RIGHT_PAREN) && (token.type != END_OF_INPUT)) ScanToken(logicalName, &token);
    auto *item = NewPoolRecord(benchItem);
    PrepareConstructHeader("defitem", &item->header, name);
    name->count++;
    item->header.prettyForm = DuplicatePrettyPrintText();
    AppendConstructToModule(&item->header);
    return 0;
}

void StartEngine()
{
    static bool started = false;
    if (started) return;
    started = true;
    InitializeEngine();
    ItemKind = RegisterConstructKind("defitem", "defitems", ParseItem, FindItem, ConstructNameSymbol,
                                     ConstructPrettyForm, ConstructModuleItemHeader, NextItem,
                                     LinkNextConstruct, ItemDeletable, DeleteItem, FreeItem);
    ItemIndex = AddModuleItemKind("defitem", AllocateItemHeader, FreeItemHeader, nullptr, nullptr,
                                  FindItem);
    DeclarePortableConstruct("defitem", SYMBOL);
    // Nothing of the loads is printed.
    SetCompilationsWatch(0);
}

std::string Numbered(const char *prefix, long i)
{
    std::string text = prefix;
    text += std::to_string(i);
    return text;
}

void Load(benchmark::State &state, const std::string &text, long constructs)
{
    StartEngine();
    for (auto _ : state) {
        state.PauseTiming();
        Clear();
        BeginStringInput("bench-load", text.c_str(), 0);
        state.ResumeTiming();
        int loaded = LoadConstructsFromSource("bench-load");
        state.PauseTiming();
        EndStringInput("bench-load");
        if (!loaded) state.SkipWithError("the text did not load cleanly");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * constructs);
    state.SetComplexityN(constructs);
}

// N modules, each importing everything from MAIN and exporting everything.
void LoadModules(benchmark::State &state)
{
    std::string text = "(defmodule MAIN (export ?ALL))\n";
    for (long i = 1; i < state.range(0); i++)
        text += "(defmodule " + Numbered("M", i) + " (import MAIN ?ALL) (export ?ALL))\n";
    Load(state, text, state.range(0));
}

// N constructs in one module.
void LoadConstructsInOneModule(benchmark::State &state)
{
    std::string text;
    for (long i = 0; i < state.range(0); i++) text += "(defitem " + Numbered("item-", i) + " a b c)\n";
    Load(state, text, state.range(0));
}

// N constructs spread over modules of 50 constructs each, every module
// importing all that the previous one exports.
void LoadConstructsInModules(benchmark::State &state)
{
    std::string text = "(defmodule MAIN (export ?ALL))\n";
    long constructs = 0;
    for (long m = 1; constructs < state.range(0); m++) {
        text += "(defmodule " + Numbered("M", m) + " (import " +
                ((m == 1) ? std::string("MAIN") : Numbered("M", m - 1)) + " ?ALL) (export ?ALL))\n";
        for (int i = 0; (i < 50) && (constructs < state.range(0)); i++, constructs++)
            text += "(defitem " + Numbered("item-", constructs) + " a b c)\n";
    }
    Load(state, text, state.range(0));
}

} // namespace

BENCHMARK(LoadModules)->RangeMultiplier(2)->Range(250, 16000)->Complexity(benchmark::oN);
BENCHMARK(LoadConstructsInOneModule)->RangeMultiplier(2)->Range(250, 4000)->Complexity(benchmark::oN);
BENCHMARK(LoadConstructsInModules)->RangeMultiplier(2)->Range(250, 4000)->Complexity(benchmark::oN);
