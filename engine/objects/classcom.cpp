// classcom.cpp: class lookups by name and module, the walk over the current
// module's classes, the commands that treat classes as constructs, the
// per-class watch states and the save of classes with their handlers.
#include "classcom.h"

#include "classfun.h"
#include "classini.h"
#include "constrct.h"
#include "cstrccom.h"
#include "modulutl.h"
#include "msgfun.h"
#include "prntutil.h"
#include "router.h"

namespace {

// The first class of the name's bucket with that name that the test
// accepts; null when it is not installed.
template <typename Test> DEFCLASS *FirstClassNamed(const char *name, Test accepts)
{
    SYMBOL_HN *atom = LookUpSymbol(name);
    if (atom == nullptr) return nullptr;
    for (DEFCLASS *cls = ClassHashTable()[ClassNameBucket(atom)]; cls != nullptr;
         cls = cls->nextInBucket) {
        // The first class that passes the test settles the search: if it is not installed the
        // answer is null, and the rest of the bucket is not tried.
        if ((cls->header.name == atom) && accepts(cls)) return cls->installed ? cls : nullptr;
    }
    return nullptr;
}

struct defmodule *ModuleOfClass(DEFCLASS *cls) { return cls->header.moduleItem->theModule; }

// These four adapt the typed watch functions to the void pointers that the generic construct watch
// commands pass.
int InstancesWatchOf(void *cls) { return DefclassWatchInstances((DEFCLASS *)cls); }
void SetInstancesWatchOf(int state, void *cls) { SetDefclassWatchInstances(state, (DEFCLASS *)cls); }
int SlotsWatchOf(void *cls) { return DefclassWatchSlots((DEFCLASS *)cls); }
void SetSlotsWatchOf(int state, void *cls) { SetDefclassWatchSlots(state, (DEFCLASS *)cls); }

void SaveOneDefclass(void *construct, void *userData)
{
    // The user data is the logical name that SaveDefclasses passes through the walk.
    DEFCLASS *cls = (DEFCLASS *)construct;
    const char *logicalName = (const char *)userData;
    // A system class has no text of its own, but the handlers a user gave
    // it are saved, so that they survive a save and a load.
    if (cls->header.prettyForm != nullptr) {
        WriteLongText(logicalName, cls->header.prettyForm);
        WriteToLogicalName(logicalName, "\n");
    } else if (!cls->systemClass) {
        return;
    }
    // Index 0 both starts the walk and ends it, so it is never the index of a handler.
    for (uint32_t i = NextHandlerIndex(cls, 0); i != 0; i = NextHandlerIndex(cls, i)) {
        const char *prettyForm = HandlerPrettyForm(cls, i);
        // A handler without stored text has nothing to write and is passed over.
        if (prettyForm == nullptr) continue;
        WriteLongText(logicalName, prettyForm);
        WriteToLogicalName(logicalName, "\n");
    }
}

} // namespace

DEFCLASS *LookupDefclassInCurrentModule(const char *name)
{
    // SelectModuleOfScopedName may switch the current module, so the caller's is saved here and
    // restored on the one way out.
    PushCurrentModule();
    DEFCLASS *found = nullptr;
    const char *plain = SelectModuleOfScopedName(name);
    if (plain != nullptr) {
        struct defmodule *module = QueryCurrentModule();
        found = FirstClassNamed(plain, [module](DEFCLASS *cls) {
            // System classes are accepted whatever module was selected; other classes must belong
            // to exactly that module, and an imported one is not found.
            return cls->systemClass || (ModuleOfClass(cls) == module);
        });
    }
    PopCurrentModule();
    return found;
}

DEFCLASS *LookupDefclass(const char *name)
{
    unsigned position = ScopeSeparatorPosition(name);
    // A plain name goes by visibility from the current module. A scoped name goes by the owning
    // module alone, without a visibility test and without changing the current module.
    if (position == 0) return LookupVisibleDefclass(name);
    SYMBOL_HN *modulePart = ModulePartOfName(position, name);
    SYMBOL_HN *classPart = ConstructPartOfName(position, name);
    if ((modulePart == nullptr) || (classPart == nullptr)) return nullptr;
    struct defmodule *module = LookupDefmodule(ValueToString(modulePart));
    if (module == nullptr) return nullptr;
    return LookupDefclassOfModule(module, ValueToString(classPart));
}

DEFCLASS *LookupVisibleDefclass(const char *name)
{
    // The null module makes the test use whichever module is current at the time of the call.
    return FirstClassNamed(name, [](DEFCLASS *cls) { return DefclassVisibleInModule(cls, nullptr); });
}

DEFCLASS *LookupDefclassOfModule(struct defmodule *module, const char *name)
{
    return FirstClassNamed(name, [module](DEFCLASS *cls) {
        // With a null module the first class of that name in the bucket is taken, whatever module
        // owns it.
        return (module == nullptr) || (ModuleOfClass(cls) == module);
    });
}

int DefclassVisibleInModule(DEFCLASS *cls, struct defmodule *module)
{
    if (module == nullptr) module = QueryCurrentModule();
    // A class without a scope map is visible nowhere, and without a current module nothing is
    // visible.
    if ((cls->scopeMap == nullptr) || (module == nullptr)) return 0;
    uint32_t index = (uint32_t)module->index;
    // The map holds one bit for each module and its size is in bytes. Module 10 is bit 2 of byte
    // 1; a module whose byte lies past the end counts as not visible instead of being read.
    if (index / 8 >= cls->scopeMap->size) return 0;
    return (cls->scopeMap->contents[index / 8] >> (index % 8)) & 1;
}

DEFCLASS *NextDefclass(DEFCLASS *cls)
{
    return (DEFCLASS *)NextConstructInModule(cls, DefclassModuleIndex);
}

// This command and those below pass the class construct descriptor to the shared command code,
// which does the argument handling and the work.
void UndefclassCommand(void) { CommonUndefCommand("undefclass", DefclassConstruct); }

void PPDefclassCommand(void) { CommonPPCommand("ppdefclass", DefclassConstruct); }

void ListDefclassesCommand(void) { CommonListCommand("list-defclasses", DefclassConstruct); }

void GetDefclassListFunction(DATA_OBJECT *result)
{
    CommonGetListCommand("get-defclass-list", result, DefclassConstruct);
}

void ListDefclasses(const char *logicalName, struct defmodule *module)
{
    PrintConstructNames(DefclassConstruct, logicalName, module);
}

void CollectDefclassNames(DATA_OBJECT *result, struct defmodule *module)
{
    CollectConstructNames(result, DefclassConstruct, module);
}

int ChangeDefclassWatchItem(int code, int newState, EXPRESSION *arguments)
{
    // Code 0 selects the instances flag; every other code falls through to the slots flag.
    if (code == 0)
        return ChangeConstructWatchStates(DefclassConstruct, newState, arguments, InstancesWatchOf,
                                          SetInstancesWatchOf);
    return ChangeConstructWatchStates(DefclassConstruct, newState, arguments, SlotsWatchOf,
                                      SetSlotsWatchOf);
}

int ShowDefclassWatchItem(const char *logicalName, int code, EXPRESSION *arguments)
{
    // Has to pick the flags by the same code as ChangeDefclassWatchItem, or the states shown would
    // not be those that were changed.
    if (code == 0)
        return ShowConstructWatchStates(DefclassConstruct, logicalName, arguments, InstancesWatchOf,
                                        SetInstancesWatchOf);
    return ShowConstructWatchStates(DefclassConstruct, logicalName, arguments, SlotsWatchOf,
                                    SetSlotsWatchOf);
}

int DefclassWatchInstances(DEFCLASS *cls) { return cls->watchInstances; }

int DefclassWatchSlots(DEFCLASS *cls) { return cls->watchSlots; }

void SetDefclassWatchInstances(int state, DEFCLASS *cls)
{
    // An abstract class has no direct instances to watch, so the request is dropped without a
    // report and the flag keeps its value.
    if (cls->abstractClass) return;
    cls->watchInstances = (unsigned)(state != 0);
}

// Any nonzero state is stored as 1. Unlike the instances flag, this one can be set on abstract
// classes too.
void SetDefclassWatchSlots(int state, DEFCLASS *cls) { cls->watchSlots = (unsigned)(state != 0); }

void SaveDefclasses(const char *logicalName)
{
    // The cast drops const only to fit the callback's void pointer; SaveOneDefclass turns it back
    // into a const text and does not write through it.
    ApplyToConstructsInSaveOrder(SaveOneDefclass, DefclassModuleIndex, (void *)logicalName);
}
