// modulutl.cpp: names written module::name, and the search for a construct
// through the import lists of the current module and the export lists of
// the modules it imports from.
#include "modulutl.h"

#include <cstring>
#include <string>

#include "constrct.h"
#include "moduldef.h"
#include "router.h"

namespace {

// A null item is a wildcard and accepts whatever is wanted. Other items are compared by pointer,
// so both sides must be symbols from the same symbol table, never copied text.
bool Matches(SYMBOL_HN *item, SYMBOL_HN *wanted) { return (item == nullptr) || (item == wanted); }

// True when the module's export list offers a construct of the kind and name.
bool ModuleExports(struct defmodule *module, SYMBOL_HN *kindName, SYMBOL_HN *name)
{
    // One matching entry is enough. An entry with a null name offers every construct of its kind,
    // and one that also has a null kind offers everything.
    for (struct portItem *item = module->exportList; item != nullptr; item = item->next) {
        if (Matches(item->constructType, kindName) && Matches(item->constructName, name)) return true;
    }
    return false;
}

// What stays fixed during one search, handed by reference down the recursion. count points at the
// caller's counter, so the finds of all levels add up in one total.
struct ImportSearch {
    struct moduleItemKind *kind;
    SYMBOL_HN *kindName;
    SYMBOL_HN *name;
    const char *nameText;
    struct defmodule *onlyModule;
    struct defmodule *moduleBeingDefined;
    int *count;
};

// Searches the current module and, through its imports, the modules that
// export the construct; the last construct found wins.
void *SearchModule(const ImportSearch &search, int searchOwn)
{
    struct defmodule *module = QueryCurrentModule();
    // A module reached along two import paths is searched and counted once, and modules that
    // import from each other cannot recurse without end.
    if (module->visited) return nullptr;

    void *result = nullptr;
    if (searchOwn && ((search.onlyModule == nullptr) || (module == search.onlyModule))) {
        result = search.kind->find(search.nameText);
        // Only a construct whose header names this very module counts here, so one that belongs to
        // another module does not raise the count twice.
        bool ownConstruct =
            (result != nullptr) &&
            (((struct constructBase *)result)->moduleItem != nullptr) &&
            (((struct constructBase *)result)->moduleItem->theModule == module);
        // The module being defined counts even when find gave nothing, as the construct in
        // question need not exist there yet. If another reachable module holds one by that name,
        // the count becomes 2.
        if ((module == search.moduleBeingDefined) || ownConstruct) (*search.count)++;
    }
    // The mark must be set before the imports are followed, or a cycle would come back in here.
    module->visited = 1;

    for (struct portItem *item = module->importList; item != nullptr; item = item->next) {
        if (!Matches(item->constructType, search.kindName)) continue;
        if (!Matches(item->constructName, search.name)) continue;
        struct defmodule *supplier = LookupDefmodule(ValueToString(item->moduleName));
        if ((supplier == nullptr) || !ModuleExports(supplier, search.kindName, search.name)) continue;
        // The recursive call takes its module from the current module, so the supplier is made
        // current for it and the importer is restored before the next item.
        SetCurrentModule(supplier);
        // Suppliers are searched for their own constructs even when searchOwn was 0 for the
        // starting module.
        void *found = SearchModule(search, 1);
        SetCurrentModule(module);
        if (found != nullptr) result = found;
    }
    return result;
}

} // namespace

unsigned ScopeSeparatorPosition(const char *text)
{
    const char *separator = std::strstr(text, "::");
    if (separator == nullptr) return 0;
    // For "MAIN::foo" strstr finds index 4 and the result is 5. Even "::foo" gives 1, so 0 is free
    // to mean that there is no separator.
    return (unsigned)(separator - text) + 1;
}

SYMBOL_HN *ModulePartOfName(unsigned position, const char *text)
{
    // Position 1 means that the text starts with "::" and the module part is empty.
    if (position < 2) return nullptr;
    return InternSymbol(std::string(text, position - 1).c_str());
}

SYMBOL_HN *ConstructPartOfName(unsigned position, const char *text)
{
    if (position == 0) return InternSymbol(text);
    // Skips the second colon: with position 5 in "MAIN::foo" the rest starts at index 6, "foo".
    const char *rest = text + position + 1;
    if (*rest == '\0') return nullptr;
    return InternSymbol(rest);
}

const char *SelectModuleOfScopedName(const char *text)
{
    unsigned position = ScopeSeparatorPosition(text);
    if (position == 0) return text;
    SYMBOL_HN *modulePart = ModulePartOfName(position, text);
    if (modulePart == nullptr) return nullptr;
    struct defmodule *module = LookupDefmodule(ValueToString(modulePart));
    if (module == nullptr) return nullptr;
    SYMBOL_HN *constructPart = ConstructPartOfName(position, text);
    if (constructPart == nullptr) return nullptr;
    // Done last, after both parts have been checked, so a null result leaves the current module as
    // it was. On success the change stays, and a caller that needs the old module must save and
    // restore it.
    SetCurrentModule(module);
    return ValueToString(constructPart);
}

void *LocateImportedConstruct(const char *kindName, struct defmodule *onlyModule,
                              const char *name, int *count, int searchOwnModules,
                              struct defmodule *moduleBeingDefined)
{
    *count = 0;
    // A name that already carries a module specifier is not searched for: the answer is null with
    // a count of 0.
    if (ScopeSeparatorPosition(name) != 0) return nullptr;

    // From here on each return must pop, as the search changes the current module.
    PushCurrentModule();
    struct moduleItemKind *kind = ModuleItemKindNamed(kindName);
    if ((kind == nullptr) || (kind->find == nullptr) || (QueryCurrentModule() == nullptr)) {
        PopCurrentModule();
        return nullptr;
    }
    // SearchModule leaves its marks set, so a new search has to clear them first or it would skip
    // modules seen by the last one.
    ClearModuleVisitMarks();

    ImportSearch search{kind,        InternSymbol(kindName), InternSymbol(name), name,
                        onlyModule, moduleBeingDefined,     count};
    void *result = SearchModule(search, searchOwnModules);
    PopCurrentModule();
    return result;
}

void ClearModuleVisitMarks(void)
{
    for (struct defmodule *module = GetNextDefmodule(nullptr); module != nullptr;
         module = GetNextDefmodule(module))
        module->visited = 0;
    if (QueryCurrentModule() != nullptr) QueryCurrentModule()->visited = 0;
}

void ReportAmbiguousReference(const char *kindName, const char *name)
{
    WriteToLogicalName(LN_WERROR, "Ambiguous reference to ");
    WriteToLogicalName(LN_WERROR, kindName);
    WriteToLogicalName(LN_WERROR, " ");
    WriteToLogicalName(LN_WERROR, name);
    WriteToLogicalName(LN_WERROR, ".\nIt is imported from more than one module.\n");
}
