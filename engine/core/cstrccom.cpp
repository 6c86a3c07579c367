// cstrccom.cpp: the one body of each command that every construct kind
// shares, the walks over the constructs of all modules, and the lookups of
// a construct by name in one module or through the imports.
#include "cstrccom.h"

#include <cstring>
#include <string>

#include "argacces.h"
#include "bload.h"
#include "commline.h"
#include "cstrcpsr.h"
#include "modulutl.h"
#include "multifld.h"
#include "prntutil.h"
#include "router.h"
#include "utility.h"

namespace {

// Carries out the commands, walks and lookups of all construct kinds with one body each, reaching
// a particular kind through the functions in its constructKind. Command functions read their
// arguments, hand the work to functions that print, collect, watch or delete, and report what
// fails. Walks over several modules make each module current before they ask for its first
// construct, and bracket this with PushCurrentModule and PopCurrentModule so the caller's module
// comes back. DeletionHolds is shared state that blocks deletion while it is above zero.
bool CleanupAllowedHere() { return (EvaluationDepth == 0) && !EvaluatingTopLevelCommand; }

std::string NameTypeText(const struct constructKind *kind) { return std::string(kind->name) + " name"; }

const char *ConstructNameOf(struct constructKind *kind, const char *commandName)
{
    // The temporary string lives until this call returns, so its text must not be kept beyond it.
    return ConstructNameArgument(commandName, NameTypeText(kind).c_str());
}

// The module argument of the list and get-list commands: false after an
// error; all is set for "*"; without an argument, the current module.
bool ListedModules(const char *commandName, struct defmodule **module)
{
    int count = VerifyArgumentCount(commandName, NO_MORE_THAN, 1);
    if (count == -1) return false;
    if (count == 0) {
        *module = QueryCurrentModule();
        return true;
    }
    // A null module is a proper answer here and stands for all modules, so failure can be told
    // only by the error flag.
    int error = 0;
    *module = ModuleNameArgument(commandName, 1, &error);
    return !error;
}

// Visits the modules of a listing: one module, or all of them for null.
template <typename Visit> void ForEachListedModule(struct defmodule *module, Visit visit)
{
    // Either branch leaves the last visited module current, so callers push the current module
    // first and pop it afterwards. For a single module the visitor's result is not needed, as
    // there is nothing left to stop.
    if (module != nullptr) {
        SetCurrentModule(module);
        visit(module);
        return;
    }
    for (struct defmodule *each = GetNextDefmodule(nullptr); each != nullptr;
         each = GetNextDefmodule(each)) {
        SetCurrentModule(each);
        // A visitor that returns false ends the whole listing, not just its own module.
        if (!visit(each)) return;
    }
}

void WriteWatchState(const char *logicalName, void *construct, CONSTRUCT_WATCH_GETTER getWatch)
{
    WriteToLogicalName(logicalName, NameOfConstruct(construct));
    WriteToLogicalName(logicalName, getWatch(construct) ? " = on\n" : " = off\n");
}

// The per-construct states of a watch item: set (logicalName null) or shown.
int ConstructWatchStates(struct constructKind *kind, const char *commandName,
                         const char *logicalName, int newState, EXPRESSION *arguments,
                         CONSTRUCT_WATCH_GETTER getWatch, CONSTRUCT_WATCH_SETTER setWatch)
{
    if (arguments != nullptr) {
        // Construct arguments are numbered from 2 in error messages, so the third one is reported
        // as position 4.
        int position = 2;
        for (EXPRESSION *argument = arguments; argument != nullptr;
             argument = argument->nextArg, position++) {
            DATA_OBJECT value;
            // A failure here or below stops at once. Constructs named by earlier arguments keep
            // the state they were given or have already been shown.
            if (ComputeExpressionValue(argument, &value)) return 0;
            void *construct = nullptr;
            if (value.type == SYMBOL)
                construct = ResolveConstructReference(kind, ValueToString(value.value), 1);
            // A value that is not a symbol and a symbol that names no construct end in the same
            // error, since both leave construct null.
            if (construct == nullptr) {
                ReportArgumentTypeError(commandName, position, kind->name);
                return 0;
            }
            if (logicalName == nullptr) setWatch(newState, construct);
            else WriteWatchState(logicalName, construct, getWatch);
        }
        return 1;
    }

    // Without arguments the request covers the constructs of every module. The module headings are
    // written only when states are shown, not when they are set.
    PushCurrentModule();
    for (struct defmodule *module = GetNextDefmodule(nullptr); module != nullptr;
         module = GetNextDefmodule(module)) {
        SetCurrentModule(module);
        if (logicalName != nullptr) {
            WriteToLogicalName(logicalName, NameOfDefmodule(module));
            WriteToLogicalName(logicalName, ":\n");
        }
        for (void *construct = kind->getNext(nullptr); construct != nullptr;
             construct = kind->getNext(construct)) {
            if (logicalName == nullptr) {
                setWatch(newState, construct);
            } else {
                WriteToLogicalName(logicalName, "   ");
                WriteWatchState(logicalName, construct, getWatch);
            }
        }
    }
    PopCurrentModule();
    return 1;
}

} // namespace

namespace {
// A counter rather than a flag, so an inner release does not end an outer hold: two holds and one
// release leave 1, and deletion stays blocked.
int DeletionHolds = 0;
} // namespace

void HoldConstructDeletion(void) { DeletionHolds++; }

void ReleaseConstructDeletion(void) { DeletionHolds--; }

int ConstructDeletionHeld(void) { return DeletionHolds > 0; }

void CommonUndefCommand(const char *commandName, struct constructKind *kind)
{
    const char *name = ConstructNameOf(kind, commandName);
    if (name == nullptr) return;
    // The find comes first, so "*" is taken as the wildcard only when it finds no construct.
    if ((kind->find(name) == nullptr) && (std::strcmp(name, "*") != 0)) {
        ReportCannotFind(kind->name, name);
        return;
    }
    // The hold is tested before the call because DeleteNamedConstruct returns 1 for "*" whatever
    // the kind's deleter answered; a refusal would then go unreported.
    if (ConstructDeletionHeld() || !DeleteNamedConstruct(name, kind)) ReportCannotDelete(kind->name, name);
}

void CommonPPCommand(const char *commandName, struct constructKind *kind)
{
    const char *name = ConstructNameOf(kind, commandName);
    if (name == nullptr) return;
    // Only a missing construct is an error. One that exists without stored text prints nothing.
    if (!PrintConstructPrettyForm(name, LN_WDISPLAY, kind)) ReportCannotFind(kind->name, name);
}

SYMBOL_HN *CommonModuleCommand(const char *commandName, struct constructKind *kind)
{
    const char *name = ConstructNameOf(kind, commandName);
    if (name == nullptr) return FalseAtom;
    struct defmodule *module = ModuleOfNamedConstruct(name, kind);
    if (module == nullptr) {
        ReportCannotFind(kind->name, name);
        return FalseAtom;
    }
    return module->name;
}

void CommonListCommand(const char *commandName, struct constructKind *kind)
{
    struct defmodule *module;
    if (!ListedModules(commandName, &module)) return;
    PrintConstructNames(kind, LN_WDISPLAY, module);
}

void CommonGetListCommand(const char *commandName, DATA_OBJECT *result,
                          struct constructKind *kind)
{
    struct defmodule *module;
    if (!ListedModules(commandName, &module)) {
        // Even after an argument error the caller gets a well-formed multifield, one with no
        // fields.
        SetEmptyMultifieldResult(result);
        return;
    }
    CollectConstructNames(result, kind, module);
}

int ShowConstructWatchStates(struct constructKind *kind, const char *logicalName,
                             EXPRESSION *arguments, CONSTRUCT_WATCH_GETTER getWatch,
                             CONSTRUCT_WATCH_SETTER setWatch)
{
    return ConstructWatchStates(kind, "list-watch-items", logicalName, 0, arguments, getWatch,
                                setWatch);
}

int ChangeConstructWatchStates(struct constructKind *kind, int newState, EXPRESSION *arguments,
                               CONSTRUCT_WATCH_GETTER getWatch, CONSTRUCT_WATCH_SETTER setWatch)
{
    return ConstructWatchStates(kind, "watch", nullptr, newState, arguments, getWatch, setWatch);
}

int DeleteNamedConstruct(const char *name, struct constructKind *kind)
{
    // While a binary image is loaded nothing is deleted by name, not even with "*".
    if (BinaryImageLoaded()) return 0;
    void *construct = kind->find(name);
    if (construct != nullptr) return kind->deleteConstruct(construct);
    if (std::strcmp(name, "*") == 0) {
        // A null construct asks the kind's deleter for all of its constructs.
        kind->deleteConstruct(nullptr);
        return 1;
    }
    return 0;
}

int PrintConstructPrettyForm(const char *name, const char *logicalName,
                             struct constructKind *kind)
{
    void *construct = kind->find(name);
    if (construct == nullptr) return 0;
    const char *prettyForm = kind->getPrettyForm(construct);
    if (prettyForm != nullptr) WriteLongText(logicalName, prettyForm);
    return 1;
}

struct defmodule *ModuleOfNamedConstruct(const char *name, struct constructKind *kind)
{
    // Position 0 means the name has no "::". A qualified name is answered from its module part
    // alone, without looking for the construct.
    unsigned position = ScopeSeparatorPosition(name);
    if (position != 0) {
        // A name with nothing before or after its "::" selects no module.
        SYMBOL_HN *modulePart = ModulePartOfName(position, name);
        if ((modulePart == nullptr) || (ConstructPartOfName(position, name) == nullptr)) return nullptr;
        return LookupDefmodule(ValueToString(modulePart));
    }
    int count;
    void *construct = LocateImportedConstruct(kind->name, nullptr, name, &count, 1, nullptr);
    if (construct == nullptr) return nullptr;
    // The answer is the module that holds the construct, which can differ from the current one
    // when the construct is imported.
    return kind->getModuleItem(construct)->theModule;
}

void CollectConstructNames(DATA_OBJECT *result, struct constructKind *kind,
                           struct defmodule *module)
{
    // Two passes are made over the same modules: the first counts, the second fills a multifield
    // of exactly that size. Nothing between them may add or remove constructs, or the positions
    // would no longer fit.
    PushCurrentModule();
    int32_t count = 0;
    ForEachListedModule(module, [&](struct defmodule *) {
        for (void *construct = kind->getNext(nullptr); construct != nullptr;
             construct = kind->getNext(construct))
            count++;
        return true;
    });

    struct multifieldBlock *names = NewEphemeralMultifield(count);
    int32_t position = 0;
    ForEachListedModule(module, [&](struct defmodule *each) {
        for (void *construct = kind->getNext(nullptr); construct != nullptr;
             construct = kind->getNext(construct)) {
            SYMBOL_HN *name = kind->getName(construct);
            // Names are qualified only in a listing of all modules, where two modules may use the
            // same name. A construct start in MAIN is then listed as MAIN::start.
            if (module == nullptr) {
                std::string qualified = std::string(NameOfDefmodule(each)) + "::" + ValueToString(name);
                name = InternSymbol(qualified.c_str());
            }
            names->fields[position].type = SYMBOL;
            names->fields[position].value = name;
            position++;
        }
        return true;
    });
    result->type = MULTIFIELD;
    result->value = names;
    result->begin = 0;
    // The end index is inclusive: three names give 0 to 2, and no names give 0 to -1, the empty
    // range.
    result->end = count - 1;
    PopCurrentModule();
}

void PrintConstructNames(struct constructKind *kind, const char *logicalName,
                         struct defmodule *module)
{
    PushCurrentModule();
    bool allModules = module == nullptr;
    int32_t count = 0;
    bool halted = false;
    ForEachListedModule(module, [&](struct defmodule *each) {
        if (allModules) {
            WriteToLogicalName(logicalName, NameOfDefmodule(each));
            WriteToLogicalName(logicalName, ":\n");
        }
        for (void *construct = kind->getNext(nullptr); construct != nullptr;
             construct = kind->getNext(construct)) {
            // The halt is checked before each construct, so a long listing can be broken off. The
            // false result also skips the remaining modules, and the total is left out because it
            // would be incomplete.
            if (HaltFlag) {
                halted = true;
                return false;
            }
            SYMBOL_HN *name = kind->getName(construct);
            // A construct without a name prints no line but still counts in the total.
            if (name != nullptr) {
                if (allModules) WriteToLogicalName(logicalName, "   ");
                WriteToLogicalName(logicalName, ValueToString(name));
                WriteToLogicalName(logicalName, "\n");
            }
            count++;
        }
        return true;
    });
    if (!halted) WriteItemTotal(logicalName, count, kind->name, kind->pluralName);
    // Reached after a halt as well, so the caller's module is restored in either case.
    PopCurrentModule();
}

int DeleteConstructOfKind(void *construct, struct constructKind *kind)
{
    // The hold is checked here too, since a kind can reach this function without going through
    // CommonUndefCommand.
    if (ConstructDeletionHeld()) return 0;
    int result = 1;
    if (construct != nullptr) {
        if (!kind->isDeletable(construct)) return 0;
        // Unlinking comes before freeing because it reads the construct's own header to find its
        // list and its successor.
        UnlinkConstructFromModule((struct constructBase *)construct);
        kind->freeConstruct(construct);
    } else {
        // A null construct means every one that getNext yields, with no change of module here. The
        // successor is fetched first, as the current construct may be gone by the end of the turn.
        void *each = kind->getNext(nullptr);
        while (each != nullptr) {
            void *next = kind->getNext(each);
            if (kind->isDeletable(each)) {
                UnlinkConstructFromModule((struct constructBase *)each);
                kind->freeConstruct(each);
            } else {
                // A construct that cannot be deleted is reported and skipped, and the loop goes
                // on. With three constructs of which one is in use, two are deleted and the result
                // is 0.
                ReportCannotDelete(kind->name, ValueToString(kind->getName(each)));
                result = 0;
            }
            each = next;
        }
    }
    // Cleanup waits until no evaluation is running, because an evaluation in progress may still
    // hold values that it would reclaim.
    if (CleanupAllowedHere()) PeriodicCleanup(1, 0);
    return result;
}

void SaveConstructsOfKind(const char *logicalName, struct constructKind *kind)
{
    PushCurrentModule();
    // Modules come in save order instead of the plain list order that the listings use.
    for (struct defmodule *module = NextModuleInSaveOrder(nullptr); module != nullptr;
         module = NextModuleInSaveOrder(module)) {
        SetCurrentModule(module);
        for (void *construct = kind->getNext(nullptr); construct != nullptr;
             construct = kind->getNext(construct)) {
            const char *prettyForm = kind->getPrettyForm(construct);
            // A construct without stored text cannot be written back and is left out of the save.
            if (prettyForm == nullptr) continue;
            WriteLongText(logicalName, prettyForm);
            WriteToLogicalName(logicalName, "\n");
        }
    }
    PopCurrentModule();
}

namespace {

// The common body of the two public walks, which differ in the order of modules and in whether a
// halt stops them.
long ApplyToConstructsOfModules(struct defmodule *(*nextModule)(struct defmodule *),
                                CONSTRUCT_ACTION action, int itemIndex, int stopOnHalt, void *userData)
{
    PushCurrentModule();
    long modules = 0;
    for (struct defmodule *module = nextModule(nullptr); module != nullptr; module = nextModule(module)) {
        SetCurrentModule(module);
        // The walk follows the module's own list for this item index, so it needs no
        // constructKind. A module without a header counts as having no constructs.
        struct defmoduleItemHeader *header = ModuleItemHeaderOf(module, itemIndex);
        struct constructBase *construct = (header == nullptr) ? nullptr : header->firstItem;
        while (construct != nullptr) {
            // The successor is read before the action runs, so the action may free the construct
            // it is given.
            struct constructBase *next = construct->next;
            // A halt returns -1, which no finished walk can return. The current module has to be
            // popped here because this path skips the pop at the end.
            if (stopOnHalt && HaltFlag) {
                PopCurrentModule();
                return -1;
            }
            action(construct, userData);
            construct = next;
        }
        // Modules are counted, not constructs: three modules give 3 even if all of them are empty.
        modules++;
    }
    PopCurrentModule();
    return modules;
}

} // namespace

long ApplyToAllConstructs(CONSTRUCT_ACTION action, int itemIndex, int stopOnHalt, void *userData)
{
    return ApplyToConstructsOfModules(GetNextDefmodule, action, itemIndex, stopOnHalt, userData);
}

void ApplyToConstructsInSaveOrder(CONSTRUCT_ACTION action, int itemIndex, void *userData)
{
    // The 0 turns the halt test off, so a pending halt cannot cut a save short.
    ApplyToConstructsOfModules(NextModuleInSaveOrder, action, itemIndex, 0, userData);
}

void *LookupConstructByName(const char *name, struct constructKind *kind)
{
    // SelectModuleOfScopedName may make the module named before "::" current, so the caller's
    // module is saved first.
    PushCurrentModule();
    const char *plain = SelectModuleOfScopedName(name);
    // The symbol is only looked up, not created. If there is none, both searches below are skipped
    // and the result is null.
    SYMBOL_HN *atom = (plain == nullptr) ? nullptr : LookUpSymbol(plain);
    void *found = nullptr;
    int known = 0;
    struct moduleItemKind *itemKind = (atom == nullptr) ? nullptr : ModuleItemKindNamed(kind->name);
    // The module's name index is asked first. It sets known when its answer is final, even if that
    // answer is that no such construct exists.
    if (itemKind != nullptr)
        found = IndexedConstruct(ModuleItemHeaderOf(nullptr, itemKind->index), atom, &known);
    // Without a final answer from the index, the constructs are walked one by one. Names are
    // atoms, so comparing addresses is enough.
    if ((atom != nullptr) && !known) {
        for (void *construct = kind->getNext(nullptr); construct != nullptr;
             construct = kind->getNext(construct)) {
            if (kind->getName(construct) == atom) {
                found = construct;
                break;
            }
        }
    }
    PopCurrentModule();
    return found;
}

void *ResolveConstructReference(struct constructKind *kind, const char *name,
                                int moduleSpecifierAllowed)
{
    int count;
    void *construct = LocateImportedConstruct(kind->name, nullptr, name, &count, 1, nullptr);
    if (construct != nullptr) {
        // More than one match is reported and gives null, so the caller never gets an arbitrary
        // choice among them.
        if (count > 1) {
            ReportAmbiguousReference(kind->name, name);
            return nullptr;
        }
        return construct;
    }
    // The kind's own find is tried only for a name with "::", and only if the caller allows one. A
    // plain name that the import search missed stays unresolved.
    if (moduleSpecifierAllowed && (ScopeSeparatorPosition(name) != 0)) return kind->find(name);
    return nullptr;
}
