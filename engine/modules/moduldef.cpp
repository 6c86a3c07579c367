// moduldef.cpp: the module records, the registry of module item kinds, the
// current module with its change counter and save/restore stack, MAIN, and
// the module language functions.
#include "moduldef.h"

#include <cstdint>
#include <cstring>

#include "argacces.h"
#include "bload.h"
#include "conscomp.h"
#include "constrct.h"
#include "cstrcpsr.h"
#include "extnfunc.h"
#include "memalloc.h"
#include "modulpsr.h"
#include "multifld.h"
#include "prntutil.h"
#include "router.h"
#include "utility.h"

namespace {

// Kinds are chained in registration order and their indexes run from 0 without gaps. That lets an
// index serve directly as a slot number in a module's itemHeaders array.
struct moduleItemKind *FirstItemKind = nullptr;
struct moduleItemKind *LastItemKind = nullptr;
// Also the length of each module's itemHeaders array, so pool blocks for those arrays are taken
// and returned with sizes worked out from it.
int ItemKindCount = 0;

struct defmodule *FirstModule = nullptr;
struct defmodule *LastModule = nullptr;
struct defmodule *CurrentModule = nullptr;
// The index that the next appended module gets. It starts at 1 because MAIN holds index 0.
int32_t ModuleCount = 1;
short MainFresh = 1;
// The latest module that MAIN's own defmodule names in an import clause,
// ?NONE clauses included; null when it names none.
struct defmodule *MainImportReach = nullptr;

// While this is 0, SetCurrentModule switches modules without touching ChangeCounter or calling the
// change functions. PushCurrentModule clears it and the matching pop restores it.
short ChangeNotification = 1;
uint32_t ChangeCounter = 0;
struct callListEntry *ModuleChangeFunctions = nullptr;

// One saved state of the current module. The notification flag is kept with the module so that
// nested push and pop pairs unwind correctly: an inner pop restores 0, and the outermost one
// restores what held before.
struct moduleStackItem {
    short notification;
    struct defmodule *module;
    struct moduleStackItem *next;
};

struct moduleStackItem *ModuleStack = nullptr;

// Modules by name atom: an open-addressing index beside the module list, so
// that finding a module does not walk the list. Modules leave it only all
// together (clear, or a new list installed).
struct defmodule **NameIndex = nullptr;
size_t IndexCapacity = 0; // a power of two, or 0 while there is no index
// Filled slots. IndexNewModule keeps them to at most half of the capacity, so a probe sequence
// meets an empty slot and ends.
size_t IndexCount = 0;

// Hashes the address of the atom, not its text, as modules are matched by atom identity. The
// shifts and the multiplication spread the address bits, since aligned addresses share their low
// bits. The final mask is a valid modulus only for a power of two, so an index must exist before
// this is called.
size_t IndexSlot(const SYMBOL_HN *name)
{
    uint64_t key = (uint64_t)(uintptr_t)name;
    key ^= key >> 29;
    key *= 0x9E3779B97F4A7C15ULL;
    return (size_t)(key >> 17) & (IndexCapacity - 1);
}

void DiscardNameIndex()
{
    // The block is given back with its size, so this must run before IndexCapacity is reset.
    if (NameIndex != nullptr) FreeHugeMemory(NameIndex, IndexCapacity * sizeof(struct defmodule *));
    NameIndex = nullptr;
    IndexCapacity = 0;
    IndexCount = 0;
}

// Linear probing from the hashed slot, wrapping at the end of the array. It needs an existing
// index with a free slot, and does not look for a duplicate name.
void PlaceInIndex(struct defmodule *module)
{
    size_t slot = IndexSlot(module->name);
    while (NameIndex[slot] != nullptr) slot = (slot + 1) & (IndexCapacity - 1);
    NameIndex[slot] = module;
    IndexCount++;
}

// Rebuilds the index over the whole list with room to spare; without the
// memory for it, lookups walk the list instead.
void RebuildNameIndex()
{
    size_t modules = 0;
    for (struct defmodule *module = FirstModule; module != nullptr; module = module->next) modules++;
    DiscardNameIndex();
    // The smallest power of two, from 16 up, that is at least four times one more than the number
    // of modules. Three modules need 16 and stay at 16; four need 20 and get 32.
    size_t capacity = 16;
    while (capacity < 4 * (modules + 1)) capacity *= 2;
    NameIndex = (struct defmodule **)AllocateHugeMemory(capacity * sizeof(struct defmodule *));
    if (NameIndex == nullptr) return;
    // Null marks an empty slot, which both placing and lookup rely on to stop.
    std::memset((void *)NameIndex, 0, capacity * sizeof(struct defmodule *));
    IndexCapacity = capacity;
    for (struct defmodule *module = FirstModule; module != nullptr; module = module->next)
        PlaceInIndex(module);
}

void IndexNewModule(struct defmodule *module)
{
    // Grows before the index would pass half full. With 16 slots the eighth module still fits, as
    // 2 * 8 is not above 16; the ninth triggers a rebuild to 64 slots. The rebuild walks the
    // module list, which already holds the new module, so placing it again here would duplicate
    // it.
    if ((NameIndex == nullptr) || (2 * (IndexCount + 1) > IndexCapacity)) {
        RebuildNameIndex();
        return;
    }
    PlaceInIndex(module);
}

size_t HeaderArraySize(int kinds) { return (size_t)kinds * sizeof(struct defmoduleItemHeader *); }

// Makes the empty construct list of one kind in one module. A kind without an allocator gets null,
// which the slot keeps to show that there is no per-module record.
struct defmoduleItemHeader *NewItemHeader(struct moduleItemKind *kind, struct defmodule *module)
{
    if (kind->allocateHeader == nullptr) return nullptr;
    struct defmoduleItemHeader *header = kind->allocateHeader();
    if (header == nullptr) return nullptr;
    header->theModule = module;
    header->firstItem = nullptr;
    header->lastItem = nullptr;
    return header;
}

// Gives every existing module a slot, and a header, for a kind registered
// after the modules were made.
void ExtendModulesForKind(struct moduleItemKind *kind)
{
    for (struct defmodule *module = FirstModule; module != nullptr; module = module->next) {
        // ItemKindCount already includes the new kind, so the old array is one slot shorter.
        // Registering a third kind copies two slots and fills slot 2. A module made before the
        // first kind has no array to copy.
        auto **grown = (struct defmoduleItemHeader **)GetPoolBlock(HeaderArraySize(ItemKindCount));
        if (module->itemHeaders != nullptr) {
            std::memcpy((void *)grown, (void *)module->itemHeaders, HeaderArraySize(ItemKindCount - 1));
            ReturnPoolBlock(module->itemHeaders, HeaderArraySize(ItemKindCount - 1));
        }
        grown[kind->index] = NewItemHeader(kind, module);
        module->itemHeaders = grown;
    }
}

void ClearDefmodules()
{
    // With a binary image in effect the modules are left as they are.
    if (BinaryImageLoaded()) return;
    FreeAllDefmodules();
    MakeMainModule();
    SetMainModuleFresh(1);
}

void SaveModulePrettyForm(const char *logicalName, const struct defmodule *module)
{
    // A module has no text when it was not defined by a defmodule, as with the initial MAIN, or
    // when it was parsed under memory conservation.
    if (module->prettyForm == nullptr) return;
    WriteLongText(logicalName, module->prettyForm);
    WriteToLogicalName(logicalName, "\n");
}

// The last module that MAIN imports from, or null. MAIN heads the module list
// but may be defined again, while it is still fresh, with imports from the
// modules defined before that.
struct defmodule *LastSupplierOfMain()
{
    // The walk starts after MAIN and keeps overwriting the result, so the latest match in
    // definition order wins. With MAIN, A, B, C and imports from A and B, the result is B.
    // MainImportReach is tested too because a ?NONE clause leaves no import item to find. The list
    // must not be empty.
    struct defmodule *last = nullptr;
    for (struct defmodule *module = FirstModule->next; module != nullptr; module = module->next) {
        if (module == MainImportReach) last = module;
        for (struct portItem *item = FirstModule->importList; item != nullptr; item = item->next) {
            if (item->moduleName == module->name) {
                last = module;
                break;
            }
        }
    }
    return last;
}

void SaveDefmodules(const char *logicalName)
{
    for (struct defmodule *module = NextModuleInSaveOrder(nullptr); module != nullptr;
         module = NextModuleInSaveOrder(module))
        SaveModulePrettyForm(logicalName, module);
}

} // namespace

int AddModuleItemKind(const char *name, MODULE_HEADER_ALLOCATOR allocateHeader,
                      MODULE_HEADER_RELEASER freeHeader, MODULE_BINARY_REFERENCE binaryReference,
                      MODULE_CTOC_REFERENCE constructsToCReference, CONSTRUCT_FINDER find)
{
    // The name pointer is stored without a copy, so the string must outlive the kind.
    struct moduleItemKind *kind = NewPoolRecord(moduleItemKind);
    kind->name = name;
    kind->index = (short)ItemKindCount++;
    kind->allocateHeader = allocateHeader;
    kind->freeHeader = freeHeader;
    kind->binaryReference = binaryReference;
    kind->constructsToCReference = constructsToCReference;
    kind->find = find;
    kind->next = nullptr;
    if (LastItemKind == nullptr) FirstItemKind = kind;
    else LastItemKind->next = kind;
    LastItemKind = kind;
    // Must follow the count increment above, since the new array size is computed from it.
    ExtendModulesForKind(kind);
    return kind->index;
}

struct moduleItemKind *FirstModuleItemKind(void) { return FirstItemKind; }

int ModuleItemKindCount(void) { return ItemKindCount; }

struct moduleItemKind *ModuleItemKindNamed(const char *name)
{
    for (struct moduleItemKind *kind = FirstItemKind; kind != nullptr; kind = kind->next) {
        if (std::strcmp(kind->name, name) == 0) return kind;
    }
    return nullptr;
}

struct defmodule *QueryCurrentModule(void) { return CurrentModule; }

// Makes the module current and returns the one it replaces, so that a caller can switch back.
// Notification happens even if the module is the same as before.
struct defmodule *SetCurrentModule(struct defmodule *module)
{
    struct defmodule *previous = CurrentModule;
    CurrentModule = module;
    if (ChangeNotification) {
        ChangeCounter++;
        for (struct callListEntry *entry = ModuleChangeFunctions; entry != nullptr;) {
            // The next entry is read first, so a function may remove its own entry from the list.
            struct callListEntry *next = entry->next;
            entry->function();
            entry = next;
        }
    }
    return previous;
}

// Opens a stretch in which modules can be switched silently, for searches that visit other
// modules. Each push needs a matching pop, otherwise notification stays off.
void PushCurrentModule(void)
{
    struct moduleStackItem *item = NewPoolRecord(moduleStackItem);
    item->notification = ChangeNotification;
    item->module = CurrentModule;
    item->next = ModuleStack;
    ModuleStack = item;
    ChangeNotification = 0;
}

// Restores the module by plain assignment, not through SetCurrentModule, so a push, some switches
// and a pop leave the change count as it was. An empty stack is left alone.
void PopCurrentModule(void)
{
    struct moduleStackItem *item = ModuleStack;
    if (item == nullptr) return;
    ModuleStack = item->next;
    CurrentModule = item->module;
    ChangeNotification = item->notification;
    FreePoolRecord(moduleStackItem, item);
}

uint32_t ModuleChangeCount(void) { return ChangeCounter; }

int RegisterModuleChangeFunction(const char *name, void (*function)(void), int priority)
{
    return AddToCallList(name, function, priority, &ModuleChangeFunctions);
}

// Null is returned for an index outside 0 to ItemKindCount - 1, for a module without an array, and
// for a kind without a per-module record, so callers must test the result.
struct defmoduleItemHeader *ModuleItemHeaderOf(struct defmodule *module, int itemIndex)
{
    if (module == nullptr) module = CurrentModule;
    if ((module == nullptr) || (module->itemHeaders == nullptr)) return nullptr;
    if ((itemIndex < 0) || (itemIndex >= ItemKindCount)) return nullptr;
    return module->itemHeaders[itemIndex];
}

// Replaces the slot without releasing the header that was there; that header stays the caller's
// concern. Out-of-range indexes are ignored.
void SetModuleItemHeader(struct defmodule *module, int itemIndex,
                         struct defmoduleItemHeader *header)
{
    if (module == nullptr) module = CurrentModule;
    if ((module == nullptr) || (module->itemHeaders == nullptr)) return;
    if ((itemIndex < 0) || (itemIndex >= ItemKindCount)) return;
    module->itemHeaders[itemIndex] = header;
}

// Definition order, except that MAIN follows the last module it imports
// from. Every module importing from MAIN was defined after MAIN was given its
// imports, so it still follows.
struct defmodule *NextModuleInSaveOrder(struct defmodule *module)
{
    if (FirstModule == nullptr) return nullptr;
    // Worked out afresh on each call, so a walk over the modules must not change MAIN's imports
    // midway.
    struct defmodule *mainAfter = LastSupplierOfMain();
    if (mainAfter == nullptr) return (module == nullptr) ? FirstModule : module->next;
    if (module == nullptr) return FirstModule->next;
    // With MAIN, A, B, C and B as the last supplier, the walk gives A, B, MAIN, C. Null starts at
    // A, B leads to MAIN, and MAIN leads to B's successor C. This test must come before the plain
    // step to the next module, or MAIN would be skipped.
    if (module == mainAfter) return FirstModule;
    if (module == FirstModule) return mainAfter->next;
    return module->next;
}

struct defmodule *GetNextDefmodule(struct defmodule *module)
{
    return (module == nullptr) ? FirstModule : module->next;
}

// Installs a ready-made chain as the module list. The tail is found by walking, and both indexes
// are rebuilt because their entries describe the former list.
void SetListOfDefmodules(struct defmodule *first)
{
    FirstModule = first;
    LastModule = first;
    if (LastModule != nullptr) {
        while (LastModule->next != nullptr) LastModule = LastModule->next;
    }
    RebuildNameIndex();
    RebuildConstructIndex();
}

const char *NameOfDefmodule(struct defmodule *module) { return ValueToString(module->name); }

const char *DefmodulePrettyForm(struct defmodule *module) { return module->prettyForm; }

struct defmodule *LookupDefmodule(const char *name)
{
    // Module names are atoms, so text that is not in the symbol table cannot name a module and the
    // search ends here.
    SYMBOL_HN *atom = LookUpSymbol(name);
    if (atom == nullptr) return nullptr;
    if (NameIndex != nullptr) {
        // An empty slot proves absence, because entries are not removed singly and so leave no
        // gaps in a probe sequence.
        for (size_t slot = IndexSlot(atom); NameIndex[slot] != nullptr;
             slot = (slot + 1) & (IndexCapacity - 1)) {
            if (NameIndex[slot]->name == atom) return NameIndex[slot];
        }
        return nullptr;
    }
    for (struct defmodule *module = FirstModule; module != nullptr; module = module->next) {
        if (module->name == atom) return module;
    }
    return nullptr;
}

int32_t DefmoduleCount(void) { return ModuleCount; }

// Takes no reference to the name, so a defmodule that fails to parse can drop the record without
// touching the atom's count. The caller adds the reference once the definition succeeds.
struct defmodule *NewDefmoduleRecord(SYMBOL_HN *name)
{
    struct defmodule *module = NewPoolRecord(defmodule);
    module->name = name;
    module->prettyForm = nullptr;
    module->itemHeaders = nullptr;
    module->importList = nullptr;
    module->exportList = nullptr;
    module->visited = 0;
    module->index = 0;
    module->next = nullptr;
    return module;
}

void CreateModuleItemHeaders(struct defmodule *module)
{
    if (ItemKindCount == 0) {
        module->itemHeaders = nullptr;
        return;
    }
    module->itemHeaders = (struct defmoduleItemHeader **)GetPoolBlock(HeaderArraySize(ItemKindCount));
    // Since indexes are contiguous, this fills every slot of the uninitialised block.
    for (struct moduleItemKind *kind = FirstItemKind; kind != nullptr; kind = kind->next)
        module->itemHeaders[kind->index] = NewItemHeader(kind, module);
}

void AppendDefmodule(struct defmodule *module)
{
    module->next = nullptr;
    // The first module after MAIN gets 1, the next 2. The parser compares these numbers to find
    // MAIN's latest supplier.
    module->index = ModuleCount++;
    if (LastModule == nullptr) FirstModule = module;
    else LastModule->next = module;
    LastModule = module;
    // Comes after the linking because a rebuild takes its entries from the list.
    IndexNewModule(module);
}

// Pass 0 for dropReferences when the atoms were not yet retained, as after a failed defmodule;
// dropping them then would take away references held elsewhere. An empty list is allowed.
void ReleasePortList(struct portItem *list, int dropReferences)
{
    while (list != nullptr) {
        struct portItem *next = list->next;
        if (dropReferences) {
            if (list->moduleName != nullptr) DropSymbolReference(list->moduleName);
            if (list->constructType != nullptr) DropSymbolReference(list->constructType);
            if (list->constructName != nullptr) DropSymbolReference(list->constructName);
        }
        FreePoolRecord(portItem, list);
        list = next;
    }
}

void MakeMainModule(void)
{
    SYMBOL_HN *name = InternSymbol("MAIN");
    // The module's own reference to its name, dropped again in FreeAllDefmodules.
    name->count++;
    struct defmodule *main = NewDefmoduleRecord(name);
    CreateModuleItemHeaders(main);
    // The list is replaced, not extended, so former modules must be freed before this.
    FirstModule = LastModule = main;
    ModuleCount = 1;
    RebuildNameIndex();
    MainFresh = 1;
    MainImportReach = nullptr;
    // Done last, so that change functions run with the list and the name index already in place.
    SetCurrentModule(main);
}

// Leaves no module and no current module, so MakeMainModule or SetListOfDefmodules has to follow
// before constructs can be defined. The construct index is suspended while constructs disappear
// and rebuilt once the list is empty.
void FreeAllDefmodules(void)
{
    SuspendConstructIndex();
    struct defmodule *module = FirstModule;
    while (module != nullptr) {
        struct defmodule *next = module->next;
        // Each module is current while its headers are released, so release code that works on the
        // current module reaches the right one. This also runs the change functions if
        // notification is on.
        SetCurrentModule(module);
        if (module->itemHeaders != nullptr) {
            for (struct moduleItemKind *kind = FirstItemKind; kind != nullptr; kind = kind->next) {
                struct defmoduleItemHeader *header = module->itemHeaders[kind->index];
                if ((kind->freeHeader != nullptr) && (header != nullptr)) kind->freeHeader(header);
            }
            ReturnPoolBlock(module->itemHeaders, HeaderArraySize(ItemKindCount));
        }
        // Constructs of later modules, freed next, walk the modules from the
        // first (a rule finds the template whose pattern root it removes):
        // the list starts past this one before it is freed.
        FirstModule = next;
        // Undoes the references taken at definition: the name's, and those the parser added for
        // the atoms of both port lists.
        DropSymbolReference(module->name);
        ReleasePortList(module->importList, 1);
        ReleasePortList(module->exportList, 1);
        if (module->prettyForm != nullptr)
            ReturnPoolBlockLong(module->prettyForm, std::strlen(module->prettyForm) + 1);
        FreePoolRecord(defmodule, module);
        module = next;
    }
    FirstModule = LastModule = nullptr;
    DiscardNameIndex();
    CurrentModule = nullptr;
    RebuildConstructIndex();
}

// The parser consults this before allowing a second defmodule of MAIN, and clears it once MAIN has
// imports or exports. A redefinition with neither leaves MAIN fresh.
int MainModuleIsFresh(void) { return MainFresh; }

void SetMainModuleFresh(int fresh) { MainFresh = (short)fresh; }

void SetMainImportReach(struct defmodule *module) { MainImportReach = module; }

void ReportBadModuleSpecifier(void)
{
    WriteErrorHeader("MODULDEF", 1, 1);
    WriteToLogicalName(LN_WERROR, "Illegal use of the module specifier.\n");
}

void *GetCurrentModuleCommand(void)
{
    VerifyArgumentCount("get-current-module", EXACTLY, 0);
    if (CurrentModule == nullptr) return FalseAtom;
    return CurrentModule->name;
}

// The result is the name of the module that was current on entry, also when the argument is bad or
// names no module. From MAIN, both a successful switch and a failed one give MAIN, so the result
// does not tell them apart.
void *SetCurrentModuleCommand(void)
{
    if (CurrentModule == nullptr) return FalseAtom;
    SYMBOL_HN *previous = CurrentModule->name;
    if (VerifyArgumentCount("set-current-module", EXACTLY, 1) == -1) return previous;
    DATA_OBJECT argument;
    if (!VerifyArgumentType("set-current-module", 1, SYMBOL, &argument)) return previous;
    const char *name = ValueToString(argument.value);
    struct defmodule *module = LookupDefmodule(name);
    if (module == nullptr) {
        ReportCannotFind("defmodule", name);
        return previous;
    }
    SetCurrentModule(module);
    return previous;
}

void GetDefmoduleList(DATA_OBJECT *result)
{
    int32_t count = 0;
    // A separate counting pass is needed because the multifield is allocated at its full length.
    for (struct defmodule *module = FirstModule; module != nullptr; module = module->next) count++;
    struct multifieldBlock *names = NewEphemeralMultifield(count);
    int32_t position = 0;
    for (struct defmodule *module = FirstModule; module != nullptr; module = module->next) {
        // A halt during the walk gives an empty multifield instead of a partly filled one.
        if (HaltFlag) {
            SetEmptyMultifieldResult(result);
            return;
        }
        names->fields[position].type = SYMBOL;
        names->fields[position].value = module->name;
        position++;
    }
    result->type = MULTIFIELD;
    result->value = names;
    result->begin = 0;
    // The end is inclusive: three modules give 0 to 2, and none gives -1, an empty range.
    result->end = count - 1;
}

void ListDefmodulesCommand(void)
{
    if (VerifyArgumentCount("list-defmodules", EXACTLY, 0) == -1) return;
    int32_t count = 0;
    for (struct defmodule *module = FirstModule; module != nullptr; module = module->next) {
        WriteToLogicalName(LN_WDISPLAY, ValueToString(module->name));
        WriteToLogicalName(LN_WDISPLAY, "\n");
        count++;
    }
    WriteItemTotal(LN_WDISPLAY, count, "defmodule", "defmodules");
}

void PPDefmoduleCommand(void)
{
    const char *name = ConstructNameArgument("ppdefmodule", "defmodule name");
    if (name == nullptr) return;
    struct defmodule *module = LookupDefmodule(name);
    if (module == nullptr) {
        ReportCannotFind("defmodule", name);
        return;
    }
    WriteLongText(LN_WDISPLAY, module->prettyForm);
}

void SetupDefmodules(void)
{
    RegisterClearFunction("defmodule", ClearDefmodules, 2000);
    RegisterSaveFunction("defmodule", SaveDefmodules, 1100);
    // Only a parser is supplied for this kind.
    RegisterConstructKind("defmodule", "defmodules", ParseModuleDefinition, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    RegisterDefmoduleBinaryItem();
    RegisterDefmoduleCtoCItem();
    // MAIN may be made before the construct kinds register: AddModuleItemKind gives it a slot for
    // each later one.
    MakeMainModule();

    // The return code must agree with the C signature: the 'w' functions return an atom, the 'm'
    // one fills the DATA_OBJECT it is passed, and the 'v' ones return nothing.
    RegisterRestrictedFunction("get-current-module", 'w', NELKO_FN(GetCurrentModuleCommand),
                               "GetCurrentModuleCommand", "00");
    RegisterRestrictedFunction("set-current-module", 'w', NELKO_FN(SetCurrentModuleCommand),
                               "SetCurrentModuleCommand", "11w");
    RegisterRestrictedFunction("get-defmodule-list", 'm', NELKO_FN(GetDefmoduleList),
                               "GetDefmoduleList", "00");
    RegisterRestrictedFunction("list-defmodules", 'v', NELKO_FN(ListDefmodulesCommand),
                               "ListDefmodulesCommand", "00");
    RegisterRestrictedFunction("ppdefmodule", 'v', NELKO_FN(PPDefmoduleCommand),
                               "PPDefmoduleCommand", "11w");
}
