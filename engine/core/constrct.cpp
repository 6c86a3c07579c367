// constrct.cpp: the construct manager: construct kinds, construct headers,
// the clear, reset, clear-ready and save lists, clear, reset and save, and
// the switches of loading and of the compilations trace.
#include "constrct.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "argacces.h"
#include "commline.h"
#include "evaluatn.h"
#include "extnfunc.h"
#include "memalloc.h"
#include "moduldef.h"
#include "prntutil.h"
#include "router.h"
#include "sysdep.h"
#include "utility.h"
#include "watch.h"

// Constructs of differing kinds are handled here through the header that begins their records,
// while their own operations sit in a linked registry of kinds. A hash index over names and module
// items answers lookups as long as it is trusted; once an update fails, queries report that they
// do not know until the index is rebuilt from the module lists. Clear, reset and save walk call
// lists that other parts of the engine register on. A clear first gets agreement from the
// clear-ready list, then runs the clear list, and a reset can be stopped by its hook or by the
// halt flag. State is file-wide, so nested clears, resets and saves depend on the counters, flags
// and saved outer values kept here.
short ClearInProgress = 0;
short ResetInProgress = 0;

namespace {

// Head of the registry; new kinds go in front, so a later registration hides an earlier one of the
// same name.
struct constructKind *ConstructKinds = nullptr;

struct callListEntry *ClearFunctions = nullptr;
struct callListEntry *ResetFunctions = nullptr;
struct callListEntry *ClearReadyFunctions = nullptr;
struct callListEntry *SaveFunctions = nullptr;

short CompilationsFlag = 1;
short EchoLoading = 0;
short ExecutingConstruct = 0;
uint32_t ClearsRun = 0;
// Null means that a reset starts without asking; otherwise a result of 0 cancels the reset.
BEFORE_RESET_HOOK BeforeResetHook = nullptr;

struct constructBase *Header(void *construct) { return (struct constructBase *)construct; }

// The name index: a chained hash of (module item index, name atom) over the
// constructs of every module list, with the number of pairs that more than
// one module holds.
struct nameIndexEntry {
    // The key is the item index with the name, not the module, so constructs of one kind and name
    // in different modules fall into the same chain and can be counted together.
    int itemIndex;
    SYMBOL_HN *name;
    struct constructBase *construct;
    struct nameIndexEntry *next;
};

struct nameIndexEntry **IndexBuckets = nullptr;
size_t IndexBucketCount = 0; // a power of two, or 0 while there are no buckets
size_t IndexEntryCount = 0;
// Counts pairs, not constructs: a name held by three modules under one kind adds 1.
long SharedNameCount = 0;
// Once false, it stays false until RebuildConstructIndex, because a single missed update makes a
// "not found" answer unreliable.
bool IndexTrusted = true;

// Hashes the address of the name atom, not its text, so a lookup must use the very atom stored in
// the construct. The bucket count is a parameter because GrowIndex needs positions in the new
// table while the old one is still in place.
size_t IndexBucket(int itemIndex, const SYMBOL_HN *name, size_t buckets)
{
    uint64_t key = (uint64_t)(uintptr_t)name ^ ((uint64_t)(unsigned)itemIndex << 3);
    key ^= key >> 31;
    key *= 0x9E3779B97F4A7C15ULL;
    // The mask replaces a modulo and works only for a power of two: with 256 buckets it keeps the
    // low 8 bits of the shifted key, giving 0 to 255.
    return (size_t)(key >> 20) & (buckets - 1);
}

// Finds the index by searching the owning module's header array for this very pointer. It gives -1
// when the header is null, has no module or array, or is not in that array, and callers treat -1
// as not indexable.
int ItemIndexOfHeader(const struct defmoduleItemHeader *header)
{
    if ((header == nullptr) || (header->theModule == nullptr) ||
        (header->theModule->itemHeaders == nullptr))
        return -1;
    for (int index = 0; index < ModuleItemKindCount(); index++) {
        if (header->theModule->itemHeaders[index] == header) return index;
    }
    return -1;
}

// Counts matching entries in one chain; both key parts are compared again because unrelated pairs
// can share a bucket.
int CountHolders(int itemIndex, const SYMBOL_HN *name)
{
    if (IndexBuckets == nullptr) return 0;
    int holders = 0;
    for (struct nameIndexEntry *entry = IndexBuckets[IndexBucket(itemIndex, name, IndexBucketCount)];
         entry != nullptr; entry = entry->next) {
        if ((entry->itemIndex == itemIndex) && (entry->name == name)) holders++;
    }
    return holders;
}

// Returns the entries to the pool but keeps the bucket array for reuse. It leaves IndexTrusted
// alone; the caller decides what an empty index means.
void FreeIndexEntries()
{
    for (size_t bucket = 0; bucket < IndexBucketCount; bucket++) {
        struct nameIndexEntry *entry = IndexBuckets[bucket];
        while (entry != nullptr) {
            struct nameIndexEntry *next = entry->next;
            FreePoolRecord(nameIndexEntry, entry);
            entry = next;
        }
        IndexBuckets[bucket] = nullptr;
    }
    IndexEntryCount = 0;
    SharedNameCount = 0;
}

// Creates the first 256 buckets or doubles the table, moving the existing entries instead of
// allocating new ones. When memory runs out it returns false with the old table untouched.
bool GrowIndex()
{
    size_t buckets = (IndexBucketCount == 0) ? 256 : 2 * IndexBucketCount;
    auto **grown = (struct nameIndexEntry **)AllocateHugeMemory(buckets * sizeof(struct nameIndexEntry *));
    if (grown == nullptr) return false;
    std::memset((void *)grown, 0, buckets * sizeof(struct nameIndexEntry *));
    for (size_t bucket = 0; bucket < IndexBucketCount; bucket++) {
        struct nameIndexEntry *entry = IndexBuckets[bucket];
        while (entry != nullptr) {
            // The successor must be read first, since relinking the entry into the new table
            // overwrites its next field.
            struct nameIndexEntry *next = entry->next;
            size_t target = IndexBucket(entry->itemIndex, entry->name, buckets);
            entry->next = grown[target];
            grown[target] = entry;
            entry = next;
        }
    }
    // The old array is freed with its old size, so this has to come before IndexBucketCount is
    // changed.
    if (IndexBuckets != nullptr) FreeHugeMemory(IndexBuckets, IndexBucketCount * sizeof(struct nameIndexEntry *));
    IndexBuckets = grown;
    IndexBucketCount = buckets;
    return true;
}

// Periodic cleanup after a clear or reset is skipped while an evaluation or a top-level command is
// still running.
bool CleanupAllowedHere() { return (EvaluationDepth == 0) && !EvaluatingTopLevelCommand; }

} // namespace

// Stores the two name pointers without copying, so the strings must outlive the registration.
struct constructKind *RegisterConstructKind(const char *name, const char *pluralName,
                                            CONSTRUCT_PARSER parse, CONSTRUCT_FINDER find,
                                            CONSTRUCT_NAME_GETTER getName,
                                            CONSTRUCT_PRETTY_GETTER getPrettyForm,
                                            CONSTRUCT_MODULE_GETTER getModuleItem,
                                            CONSTRUCT_NEXT_GETTER getNext,
                                            CONSTRUCT_NEXT_SETTER setNext,
                                            CONSTRUCT_DELETABLE isDeletable,
                                            CONSTRUCT_DELETER deleteConstruct,
                                            CONSTRUCT_RELEASER freeConstruct)
{
    struct constructKind *kind = NewPoolRecord(constructKind);
    kind->name = name;
    kind->pluralName = pluralName;
    kind->parse = parse;
    kind->find = find;
    kind->getName = getName;
    kind->getPrettyForm = getPrettyForm;
    kind->getModuleItem = getModuleItem;
    kind->getNext = getNext;
    kind->setNext = setNext;
    kind->isDeletable = isDeletable;
    kind->deleteConstruct = deleteConstruct;
    kind->freeConstruct = freeConstruct;
    kind->next = ConstructKinds;
    ConstructKinds = kind;
    return kind;
}

struct constructKind *LookupConstructKind(const char *name)
{
    for (struct constructKind *kind = ConstructKinds; kind != nullptr; kind = kind->next) {
        if (std::strcmp(kind->name, name) == 0) return kind;
    }
    return nullptr;
}

// Walks the links rather than the records, so removing the head needs no special case. One record
// is removed per call, and an older kind of the same name becomes visible again. Pointers to the
// removed kind are dead afterwards.
int UnregisterConstructKind(const char *name)
{
    for (struct constructKind **link = &ConstructKinds; *link != nullptr; link = &(*link)->next) {
        if (std::strcmp((*link)->name, name) == 0) {
            struct constructKind *kind = *link;
            *link = kind->next;
            FreePoolRecord(constructKind, kind);
            return 1;
        }
    }
    return 0;
}

// Fills in the header for the current module but neither links nor indexes the construct. An
// unknown kind name leaves moduleItem null.
void PrepareConstructHeader(const char *kindName, struct constructBase *header, SYMBOL_HN *name)
{
    struct moduleItemKind *itemKind = ModuleItemKindNamed(kindName);
    header->moduleItem =
        (itemKind == nullptr) ? nullptr : ModuleItemHeaderOf(QueryCurrentModule(), itemKind->index);
    // The name is stored without counting a reference here, while ReleaseConstructHeader drops
    // one; the count has to be taken by the caller.
    header->name = name;
    header->prettyForm = nullptr;
    header->binaryIndex = 0;
    header->next = nullptr;
}

// Takes ownership of text, which may be null. The old text is freed by its string length plus one,
// so a pretty form must be a pool block of exactly that size and must not change length while
// stored.
void ReplaceConstructPrettyForm(struct constructBase *header, char *text)
{
    if (header->prettyForm != nullptr)
        ReturnPoolBlockLong(header->prettyForm, std::strlen(header->prettyForm) + 1);
    header->prettyForm = text;
}

void ReleaseConstructHeader(struct constructBase *header)
{
    if (header->name != nullptr) DropSymbolReference(header->name);
    ReplaceConstructPrettyForm(header, nullptr);
}

void DiscardModuleConstructs(struct defmoduleItemHeader *header, CONSTRUCT_RELEASER freeConstruct)
{
    // Each construct leaves the list before it is freed, so what the free
    // operation reads of the list is only constructs still alive.
    struct constructBase *construct = header->firstItem;
    while (construct != nullptr) {
        struct constructBase *next = construct->next;
        header->firstItem = next;
        if (next == nullptr) header->lastItem = nullptr;
        // Has to precede the free, because removal from the index reads the construct's module
        // item and name.
        UnindexConstructName(construct);
        freeConstruct(construct);
        construct = next;
    }
}

// Expects moduleItem and name to be set already. Failure is not returned to the caller: it marks
// the index as untrusted, and queries then answer "unknown" instead of missing this construct.
void IndexConstructName(struct constructBase *construct)
{
    int itemIndex = ItemIndexOfHeader(construct->moduleItem);
    if ((itemIndex < 0) || (construct->name == nullptr)) {
        IndexTrusted = false;
        return;
    }
    // Keeps the average chain at two entries or fewer: with 256 buckets, 512 entries fit and
    // adding the 513th doubles the table first.
    if ((IndexBuckets == nullptr) || (IndexEntryCount + 1 > 2 * IndexBucketCount)) {
        if (!GrowIndex()) {
            IndexTrusted = false;
            return;
        }
    }
    // Counted before the new entry goes in, so the pair becomes shared just once, on going from
    // one holder to two. A third holder finds 2 here and changes nothing.
    if (CountHolders(itemIndex, construct->name) == 1) SharedNameCount++;
    struct nameIndexEntry *entry = NewPoolRecord(nameIndexEntry);
    entry->itemIndex = itemIndex;
    entry->name = construct->name;
    entry->construct = construct;
    size_t bucket = IndexBucket(itemIndex, construct->name, IndexBucketCount);
    entry->next = IndexBuckets[bucket];
    IndexBuckets[bucket] = entry;
    IndexEntryCount++;
}

// Finds the entry by construct address, so same-named constructs of other modules stay. The name
// and module item must still be those it was indexed under, or the search looks in the wrong
// chain.
void UnindexConstructName(struct constructBase *construct)
{
    int itemIndex = ItemIndexOfHeader(construct->moduleItem);
    if ((itemIndex >= 0) && (IndexBuckets != nullptr)) {
        struct nameIndexEntry **link =
            &IndexBuckets[IndexBucket(itemIndex, construct->name, IndexBucketCount)];
        for (; *link != nullptr; link = &(*link)->next) {
            if ((*link)->construct != construct) continue;
            struct nameIndexEntry *entry = *link;
            *link = entry->next;
            FreePoolRecord(nameIndexEntry, entry);
            IndexEntryCount--;
            // Counted after removal, mirroring IndexConstructName: going from three holders to two
            // leaves the pair shared, and going from two to one ends it.
            if (CountHolders(itemIndex, construct->name) == 1) SharedNameCount--;
            return;
        }
    }
    // Reached when no entry was found, which means the index and the lists have drifted apart.
    IndexTrusted = false;
}

// Empties the index as well as distrusting it, so no entry is left pointing at a construct that is
// about to be freed.
void SuspendConstructIndex(void)
{
    FreeIndexEntries();
    IndexTrusted = false;
}

void RebuildConstructIndex(void)
{
    FreeIndexEntries();
    // Trust is restored before the walk so that a failure inside IndexConstructName can withdraw
    // it again; setting it afterwards would hide that failure.
    IndexTrusted = true;
    for (struct defmodule *module = GetNextDefmodule(nullptr); module != nullptr;
         module = GetNextDefmodule(module)) {
        for (int index = 0; index < ModuleItemKindCount(); index++) {
            struct defmoduleItemHeader *header = ModuleItemHeaderOf(module, index);
            if (header == nullptr) continue;
            for (struct constructBase *construct = header->firstItem; construct != nullptr;
                 construct = construct->next)
                IndexConstructName(construct);
        }
    }
}

// A null result has two meanings, told apart by known: 1 means the list holds no such construct, 0
// means the caller must search the list itself.
struct constructBase *IndexedConstruct(struct defmoduleItemHeader *header, SYMBOL_HN *name,
                                       int *known)
{
    *known = 0;
    int itemIndex = ItemIndexOfHeader(header);
    if (!IndexTrusted || (itemIndex < 0)) return nullptr;
    *known = 1;
    // With trust intact, a missing table means that nothing has been indexed yet, so "not found"
    // is a definite answer.
    if (IndexBuckets == nullptr) return nullptr;
    for (struct nameIndexEntry *entry = IndexBuckets[IndexBucket(itemIndex, name, IndexBucketCount)];
         entry != nullptr; entry = entry->next) {
        // The chain may hold the same name from several modules; comparing the module item picks
        // the one in the requested list.
        if ((entry->name == name) && (entry->construct->moduleItem == header)) return entry->construct;
    }
    return nullptr;
}

int ConstructNameHolders(int itemIndex, SYMBOL_HN *name)
{
    if (!IndexTrusted) return -1;
    return CountHolders(itemIndex, name);
}

long SharedConstructNames(void) { return IndexTrusted ? SharedNameCount : -1; }

// Null starts at the head of the current module's list. Later steps follow the links alone, so
// changing the current module midway does not redirect the walk.
void *NextConstructInModule(void *construct, int itemIndex)
{
    if (construct != nullptr) return Header(construct)->next;
    struct defmoduleItemHeader *header = ModuleItemHeaderOf(QueryCurrentModule(), itemIndex);
    return (header == nullptr) ? nullptr : header->firstItem;
}

struct defmoduleItemHeader *ItemHeaderOfModuleOrCurrent(struct defmodule *module, int itemIndex)
{
    return ModuleItemHeaderOf((module == nullptr) ? QueryCurrentModule() : module, itemIndex);
}

const char *NameOfConstruct(void *construct) { return ValueToString(Header(construct)->name); }

SYMBOL_HN *ConstructNameSymbol(void *construct) { return Header(construct)->name; }

const char *ConstructPrettyForm(void *construct) { return Header(construct)->prettyForm; }

struct defmoduleItemHeader *ConstructModuleItemHeader(void *construct)
{
    return Header(construct)->moduleItem;
}

// Sets the link alone; the list's last item and the name index are not updated.
void LinkNextConstruct(void *construct, void *next)
{
    Header(construct)->next = (struct constructBase *)next;
}

// Needs a construct whose moduleItem is set, as it is dereferenced without a test.
const char *ModuleNameOfConstruct(void *construct)
{
    return NameOfDefmodule(Header(construct)->moduleItem->theModule);
}

int RegisterClearFunction(const char *name, void (*function)(void), int priority)
{
    return AddToCallList(name, function, priority, &ClearFunctions);
}

int RegisterResetFunction(const char *name, void (*function)(void), int priority)
{
    return AddToCallList(name, function, priority, &ResetFunctions);
}

// The list stores one general function type, so the pointer is cast here and must be cast back
// before the call, as AskClearReadyFunctions does to get the answer.
int RegisterClearReadyFunction(const char *name, CLEAR_READY_FUNCTION function, int priority)
{
    return AddToCallList(name, (CALL_LIST_FUNCTION)function, priority, &ClearReadyFunctions);
}

int RegisterSaveFunction(const char *name, SAVE_FUNCTION function, int priority)
{
    return AddToCallList(name, (CALL_LIST_FUNCTION)function, priority, &SaveFunctions);
}

int UnregisterClearFunction(const char *name) { return DetachFromCallList(name, &ClearFunctions); }

int UnregisterResetFunction(const char *name) { return DetachFromCallList(name, &ResetFunctions); }

int UnregisterClearReadyFunction(const char *name)
{
    return DetachFromCallList(name, &ClearReadyFunctions);
}

int UnregisterSaveFunction(const char *name) { return DetachFromCallList(name, &SaveFunctions); }

// Returns the replaced hook so that a caller can put it back or chain to it.
BEFORE_RESET_HOOK SetBeforeResetHook(BEFORE_RESET_HOOK hook)
{
    BEFORE_RESET_HOOK previous = BeforeResetHook;
    BeforeResetHook = hook;
    return previous;
}

namespace {

short OnlyAskingClearReadiness = 0;

// Stops at the first refusal, so later functions are not asked.
int AskClearReadyFunctions()
{
    for (struct callListEntry *entry = ClearReadyFunctions; entry != nullptr;) {
        // The successor is read before the call, so a function may take its own entry off the list
        // while it runs.
        struct callListEntry *next = entry->next;
        if (((CLEAR_READY_FUNCTION)entry->function)() == 0) return 0;
        entry = next;
    }
    return 1;
}

} // namespace

int ClearReadinessOnlyAsked(void) { return OnlyAskingClearReadiness; }

// Every function is asked first without doing its work, so that a clear
// refused (a rule or deffunction executing, a fact query running) has not
// already retracted the facts and deleted the instances of the functions
// before the refusing one; then the functions are called for the clear.
int ClearPermitted(void)
{
    if (CommandHoldsConstructs()) return 0;
    // Saved and restored rather than set to 0, so that a nested call does not end the asking phase
    // of the one around it.
    short outer = OnlyAskingClearReadiness;
    OnlyAskingClearReadiness = 1;
    int agreed = AskClearReadyFunctions();
    OnlyAskingClearReadiness = outer;
    // The second pass does the real work and can still refuse, so its answer counts too; it is
    // skipped when the first pass refused.
    return agreed && AskClearReadyFunctions();
}

// Clears under way: a clear asked for inside another (by a delete handler
// that the first one's deletion of the instances runs) is refused, and
// leaves the trace-discard router on for the rest of the clear around it.
namespace {

int ClearsUnderway = 0;

// Balances one increment in Clear, and so must run on the refused path as well. With two clears
// under way, the inner one goes from 2 to 1 and leaves the router on; the outer one reaches 0 and
// turns it off.
void EndClearTraceDiscard()
{
    if (--ClearsUnderway == 0) DisableRouter(LN_WTRACE);
}

} // namespace

void Clear(void)
{
    // Enabled before permission is asked, because the clear-ready functions may already retract
    // facts and delete instances, whose trace output would otherwise appear.
    EnableRouter(LN_WTRACE);
    ClearsUnderway++;
    if (!ClearPermitted()) {
        WriteErrorHeader("CONSTRCT", 1, 0);
        WriteToLogicalName(LN_WERROR, "Some constructs are still in use. Clear cannot continue.\n");
        EndClearTraceDiscard();
        return;
    }
    ClearInProgress = 1;
    // Raised before the clear functions run, so code called from them already sees the new count;
    // a refused clear does not change it.
    ClearsRun++;
    for (struct callListEntry *entry = ClearFunctions; entry != nullptr;) {
        struct callListEntry *next = entry->next;
        entry->function();
        entry = next;
    }
    EndClearTraceDiscard();
    if (CleanupAllowedHere()) PeriodicCleanup(1, 0);
    ClearInProgress = 0;
}

// A reset asked for during a reset, including from the hook, returns at once without doing
// anything.
void ResetEnvironment(void)
{
    if (ResetInProgress) return;
    ResetInProgress = 1;
    // A halt is cancelled only outside an evaluation. Inside one, a halt already set stays, and
    // the loop below then runs no reset function.
    if (EvaluationDepth == 0) SetHaltFlag(0);
    if ((BeforeResetHook != nullptr) && (BeforeResetHook() == 0)) {
        // The flag must be lowered on this early exit too, or later resets would be ignored.
        ResetInProgress = 0;
        return;
    }
    for (struct callListEntry *entry = ResetFunctions; (entry != nullptr) && !HaltFlag;) {
        struct callListEntry *next = entry->next;
        entry->function();
        entry = next;
    }
    // Done even when a halt cut the list short, so a completed or halted reset ends in MAIN.
    SetCurrentModule(LookupDefmodule("MAIN"));
    if (CleanupAllowedHere()) PeriodicCleanup(1, 0);
    ResetInProgress = 0;
}

int SaveConstructsToFile(const char *fileName)
{
    // Opening for writing empties an existing file at once, so a save that fails later does not
    // leave the old contents.
    FILE *file = SystemOpenFile(fileName, "w");
    if (file == nullptr) return 0;
    // The previous direct-save file is remembered and put back at the end, which lets a save run
    // inside another.
    FILE *outer = GetDirectSaveFile();
    SetDirectSaveFile(file);
    // The save functions receive the FILE pointer itself in place of a logical name. It is an
    // identity to pass on to output calls, not text to read as a string.
    for (struct callListEntry *entry = SaveFunctions; entry != nullptr;) {
        struct callListEntry *next = entry->next;
        ((SAVE_FUNCTION)entry->function)((const char *)file);
        entry = next;
    }
    // A write that failed anywhere (a full disk, a broken device) shows in the
    // stream's error state or in the flush of the close.
    bool written = (std::fflush(file) == 0) && (std::ferror(file) == 0);
    // Closed in a statement of its own so that the file is released even after a failed flush;
    // joined to the test above by a short-circuit, it would stay open.
    bool closed = std::fclose(file) == 0;
    SetDirectSaveFile(outer);
    return (written && closed) ? 1 : 0;
}

uint32_t ClearCount(void) { return ClearsRun; }

int CompilationsWatched(void) { return CompilationsFlag; }

void SetCompilationsWatch(int value) { CompilationsFlag = (short)value; }

int EchoWhileLoading(void) { return EchoLoading; }

void SetEchoWhileLoading(int value) { EchoLoading = (short)value; }

int InsideConstructExecution(void) { return ExecutingConstruct; }

void SetInsideConstructExecution(int value) { ExecutingConstruct = (short)value; }

void ClearCommand(void)
{
    if (VerifyArgumentCount("clear", EXACTLY, 0) == -1) return;
    Clear();
}

void ResetCommand(void)
{
    if (VerifyArgumentCount("reset", EXACTLY, 0) == -1) return;
    ResetEnvironment();
}

void SetupConstructManager(void)
{
    RegisterRestrictedFunction("clear", 'v', NELKO_FN(ClearCommand), "ClearCommand", "00");
    RegisterRestrictedFunction("reset", 'v', NELKO_FN(ResetCommand), "ResetCommand", "00");
    // Hands over the address of the flag that CompilationsWatched reads, so the watch item and
    // SetCompilationsWatch work on the same variable.
    RegisterWatchItem("compilations", 0, &CompilationsFlag, 30, nullptr, nullptr);
}
