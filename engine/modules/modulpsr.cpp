// modulpsr.cpp: the defmodule parser with its import and export lists, the
// portable construct kinds, the hooks run after a module is defined, and the
// checks that no import or export makes a construct name ambiguous.
#include "modulpsr.h"

#include <cstring>
#include <string>
#include <vector>

#include "bload.h"
#include "constrct.h"
#include "cstrcpsr.h"
#include "evaluatn.h"
#include "memalloc.h"
#include "moduldef.h"
#include "modulutl.h"
#include "pprint.h"
#include "prntutil.h"
#include "router.h"
#include "scanner.h"
#include "utility.h"

namespace {

struct portableConstruct *PortableConstructs = nullptr;
struct callListEntry *ModuleDefinedHooks = nullptr;

// While a load reads constructs, the check that each named import names an
// existing construct waits for the end of the load: a saved file defines
// every module before the constructs that its imports name. The modules
// whose check waits are kept by name, since the load may clear them.
int ImportCheckDeferrals = 0;
bool ImportCheckWaits = false;
std::vector<std::string> ModulesAwaitingImportCheck;

// The latest module that the defmodule being parsed imports from.
struct defmodule *LatestSupplier = nullptr;

const char *IMPORT_WHAT = "defmodule import statement";
const char *EXPORT_WHAT = "defmodule export statement";

// The redefinition test given to the heading parse: only a fresh MAIN may be
// defined again.
int MayRedefineModule(void *construct)
{
    struct defmodule *module = (struct defmodule *)construct;
    return (std::strcmp(NameOfDefmodule(module), "MAIN") == 0) && MainModuleIsFresh();
}

void *FindModuleForHeading(const char *name) { return LookupDefmodule(name); }

struct portItem *NewPortItem(SYMBOL_HN *module, SYMBOL_HN *kind, SYMBOL_HN *name)
{
    struct portItem *item = NewPoolRecord(portItem);
    item->moduleName = module;
    item->constructType = kind;
    item->constructName = name;
    item->next = nullptr;
    return item;
}

void PushPortItem(struct portItem *item, struct portItem **list)
{
    item->next = *list;
    *list = item;
}

// Reads the token after the separator just appended to the pretty-print
// text; a closing ")" takes the separator's place.
void ScanAfterSeparator(const char *logicalName, struct scanToken *token)
{
    ScanToken(logicalName, token);
    if (token->type != RIGHT_PAREN) return;
    UndoPrettyPrintAppend();
    UndoPrettyPrintAppend();
    AppendPrettyPrintText(")");
}

bool IsVariableToken(const struct scanToken &token) { return token.type == SF_VARIABLE; }

// The ?ALL or ?NONE of a clause, and the ")" that must follow it.
// Makes at most one item; false after a syntax error.
bool ParseAllOrNone(const char *logicalName, struct scanToken *token, SYMBOL_HN *moduleName,
                    SYMBOL_HN *kindName, struct portItem **list, const char *what)
{
    const char *word = ValueToString(token->value);
    bool all = std::strcmp(word, "ALL") == 0;
    if (!all && (std::strcmp(word, "NONE") != 0)) {
        ReportSyntaxError(what);
        return false;
    }
    ScanToken(logicalName, token);
    if (token->type != RIGHT_PAREN) {
        ReportSyntaxError(what);
        return false;
    }
    if (all) PushPortItem(NewPortItem(moduleName, kindName, nullptr), list);
    return true;
}

// An export clause, or an import clause after its module
// name, from its first token up to its closing ")". New items go to the head
// of the list.
bool ParsePortItems(const char *logicalName, struct scanToken *token, SYMBOL_HN *moduleName,
                    struct portItem **list, const char *what)
{
    AppendPrettyPrintText(" ");
    ScanToken(logicalName, token);
    if (IsVariableToken(*token))
        return ParseAllOrNone(logicalName, token, moduleName, nullptr, list, what);

    struct portableConstruct *portable =
        (token->type == SYMBOL) ? LookupPortableConstruct(ValueToString(token->value)) : nullptr;
    if (portable == nullptr) {
        ReportSyntaxError(what);
        return false;
    }
    SYMBOL_HN *kindName = (SYMBOL_HN *)token->value;

    AppendPrettyPrintText(" ");
    ScanToken(logicalName, token);
    if (IsVariableToken(*token))
        return ParseAllOrNone(logicalName, token, moduleName, kindName, list, what);
    if (token->type == RIGHT_PAREN) {
        ReportSyntaxError(what);
        return false;
    }
    while (token->type != RIGHT_PAREN) {
        if (token->type != portable->tokenType) {
            ReportSyntaxError(what);
            return false;
        }
        PushPortItem(NewPortItem(moduleName, kindName, (SYMBOL_HN *)token->value), list);
        AppendPrettyPrintText(" ");
        ScanAfterSeparator(logicalName, token);
    }
    return true;
}

// Whether an export item offers what an import item asks for.
bool ExportCovers(const struct portItem *exported, const struct portItem *imported)
{
    if (exported->constructType == nullptr) return true;
    if (exported->constructType != imported->constructType) return false;
    return (exported->constructName == nullptr) || (imported->constructName == nullptr) ||
           (exported->constructName == imported->constructName);
}

const char *TextOrNull(SYMBOL_HN *atom) { return (atom == nullptr) ? nullptr : ValueToString(atom); }

// Every import naming a kind and a construct must name a construct that
// exists, searched from the exporting module.
bool ImportedConstructsExist(struct defmodule *module)
{
    for (struct portItem *item = module->importList; item != nullptr; item = item->next) {
        if ((item->constructType == nullptr) || (item->constructName == nullptr)) continue;
        struct defmodule *supplier = LookupDefmodule(ValueToString(item->moduleName));
        PushCurrentModule();
        SetCurrentModule(supplier);
        int count;
        void *found = LocateImportedConstruct(ValueToString(item->constructType), nullptr,
                                              ValueToString(item->constructName), &count, 1,
                                              nullptr);
        PopCurrentModule();
        if (found == nullptr) {
            ReportMissingExport(ValueToString(item->moduleName), ValueToString(item->constructType),
                                ValueToString(item->constructName));
            return false;
        }
    }
    return true;
}

bool ParseImportClause(const char *logicalName, struct scanToken *token,
                              struct defmodule *module)
{
    AppendPrettyPrintText(" ");
    ScanToken(logicalName, token);
    if (token->type != SYMBOL) {
        ReportSyntaxError(IMPORT_WHAT);
        return false;
    }
    SYMBOL_HN *moduleName = (SYMBOL_HN *)token->value;
    struct defmodule *supplier = LookupDefmodule(ValueToString(moduleName));
    if (supplier == nullptr) {
        ReportCannotFind("defmodule", ValueToString(moduleName));
        return false;
    }
    if (supplier->exportList == nullptr) {
        ReportMissingExport(ValueToString(moduleName), nullptr, nullptr);
        return false;
    }
    if ((LatestSupplier == nullptr) || (supplier->index > LatestSupplier->index)) LatestSupplier = supplier;

    struct portItem *before = module->importList;
    if (!ParsePortItems(logicalName, token, moduleName, &module->importList, IMPORT_WHAT))
        return false;
    if (module->importList == before) return true;

    struct portItem *newest = module->importList;
    if (newest->constructType != nullptr) {
        bool exported = false;
        for (struct portItem *item = supplier->exportList; item != nullptr; item = item->next) {
            if (ExportCovers(item, newest)) {
                exported = true;
                break;
            }
        }
        if (!exported) {
            ReportMissingExport(ValueToString(moduleName), ValueToString(newest->constructType),
                                TextOrNull(newest->constructName));
            return false;
        }
    }
    if (ImportCheckDeferrals > 0) {
        ImportCheckWaits = true;
        return true;
    }
    return ImportedConstructsExist(module);
}

// Whether the new module's imports make the name of a construct of another
// module ambiguous; reported as a conflict of the new module.
bool ImportsConflict(struct defmodule *newModule)
{
    // A name supplied more than once must be held by more than one module.
    if (SharedConstructNames() == 0) return false;
    // MAIN, defined again, may hold constructs already: a name it imports
    // must not be one of its own.
    int searchOwn = (newModule == GetNextDefmodule(nullptr)) ? 1 : 0;
    bool conflict = false;
    PushCurrentModule();
    for (struct defmodule *module = GetNextDefmodule(nullptr); (module != nullptr) && !conflict;
         module = GetNextDefmodule(module)) {
        for (struct portableConstruct *portable = PortableConstructs;
             (portable != nullptr) && !conflict; portable = portable->next) {
            struct moduleItemKind *kind = ModuleItemKindNamed(portable->name);
            if (kind == nullptr) continue;
            struct defmoduleItemHeader *header = ModuleItemHeaderOf(module, kind->index);
            if (header == nullptr) continue;
            for (struct constructBase *construct = header->firstItem; construct != nullptr;
                 construct = construct->next) {
                int holders = ConstructNameHolders(kind->index, construct->name);
                if ((holders >= 0) && (holders < 2)) continue;
                SetCurrentModule(newModule);
                int count;
                LocateImportedConstruct(portable->name, nullptr, ValueToString(construct->name),
                                        &count, searchOwn, nullptr);
                SetCurrentModule(module);
                if (count > 1) {
                    ReportImportExportConflict("defmodule", NameOfDefmodule(newModule), portable->name,
                                               ValueToString(construct->name));
                    conflict = true;
                    break;
                }
            }
        }
    }
    PopCurrentModule();
    return conflict;
}

// MAIN, defined again, may hold generic functions and deffunctions: it must
// not import a construct of the other kind by one of their names, which the
// defgeneric and deffunction parsers refuse.
bool MainImportsOtherKind(struct defmodule *newModule)
{
    if (newModule != GetNextDefmodule(nullptr)) return false;
    static const char *const crossKinds[][2] = {{"defgeneric", "deffunction"}, {"deffunction", "defgeneric"}};
    bool conflict = false;
    PushCurrentModule();
    for (int pair = 0; (pair < 2) && !conflict; pair++) {
        struct moduleItemKind *own = ModuleItemKindNamed(crossKinds[pair][0]);
        struct defmoduleItemHeader *header = (own == nullptr) ? nullptr : ModuleItemHeaderOf(newModule, own->index);
        for (struct constructBase *construct = (header == nullptr) ? nullptr : header->firstItem;
             construct != nullptr; construct = construct->next) {
            SetCurrentModule(newModule);
            int count;
            if (LocateImportedConstruct(crossKinds[pair][1], nullptr, ValueToString(construct->name), &count, 0,
                                        nullptr) != nullptr) {
                ReportImportExportConflict("defmodule", NameOfDefmodule(newModule), crossKinds[pair][1],
                                           ValueToString(construct->name));
                conflict = true;
                break;
            }
        }
    }
    PopCurrentModule();
    return conflict;
}

void RetainPortAtoms(struct portItem *list)
{
    for (; list != nullptr; list = list->next) {
        if (list->moduleName != nullptr) list->moduleName->count++;
        if (list->constructType != nullptr) list->constructType->count++;
        if (list->constructName != nullptr) list->constructName->count++;
    }
}

// The import and export clauses from the token after the heading up to the
// defmodule's closing ")".
bool ParsePortClauses(const char *logicalName, struct scanToken *token,
                             struct defmodule *module)
{
    while (token->type != RIGHT_PAREN) {
        if (token->type != LEFT_PAREN) {
            ReportSyntaxError("defmodule");
            return false;
        }
        ScanToken(logicalName, token);
        bool parsed;
        if ((token->type == SYMBOL) && (std::strcmp(ValueToString(token->value), "import") == 0))
            parsed = ParseImportClause(logicalName, token, module);
        else if ((token->type == SYMBOL) &&
                 (std::strcmp(ValueToString(token->value), "export") == 0))
            parsed = ParsePortItems(logicalName, token, nullptr, &module->exportList, EXPORT_WHAT);
        else {
            ReportSyntaxError("defmodule");
            return false;
        }
        if (!parsed) return false;
        PrettyPrintNewLine();
        ScanAfterSeparator(logicalName, token);
    }
    return true;
}

} // namespace

void DeclarePortableConstruct(const char *kindName, int tokenType)
{
    struct portableConstruct *portable = NewPoolRecord(portableConstruct);
    portable->name = kindName;
    portable->tokenType = (unsigned short)tokenType;
    portable->next = PortableConstructs;
    PortableConstructs = portable;
}

struct portableConstruct *LookupPortableConstruct(const char *kindName)
{
    for (struct portableConstruct *portable = PortableConstructs; portable != nullptr;
         portable = portable->next) {
        if (std::strcmp(portable->name, kindName) == 0) return portable;
    }
    return nullptr;
}

int RegisterModuleDefinedHook(const char *name, void (*function)(void), int priority)
{
    return AddToCallList(name, function, priority, &ModuleDefinedHooks);
}

int ParseModuleDefinition(const char *logicalName)
{
    SetPrettyPrintSaving(1);
    ClearPrettyPrintText();
    SetPrettyPrintIndent(3);
    AppendPrettyPrintText("(defmodule ");

    if (BinaryImageLoaded()) {
        PrintBinaryLoadInEffectError("defmodule");
        return 1;
    }

    ImportCheckWaits = false;
    LatestSupplier = nullptr;
    struct scanToken token;
    SYMBOL_HN *name = ParseConstructHeading(logicalName, &token, "defmodule", FindModuleForHeading,
                                            MayRedefineModule, "+", 1, 1, 0);
    if (name == nullptr) return 1;

    bool isMain = std::strcmp(ValueToString(name), "MAIN") == 0;
    struct defmodule *module = isMain ? LookupDefmodule("MAIN") : NewDefmoduleRecord(name);
    ReleasePortList(module->importList, 1);
    ReleasePortList(module->exportList, 1);
    module->importList = nullptr;
    module->exportList = nullptr;

    if (!ParsePortClauses(logicalName, &token, module) || ImportsConflict(module) ||
        MainImportsOtherKind(module)) {
        ReleasePortList(module->importList, 0);
        ReleasePortList(module->exportList, 0);
        module->importList = nullptr;
        module->exportList = nullptr;
        if (!isMain) FreePoolRecord(defmodule, module);
        return 1;
    }

    AppendPrettyPrintText("\n");
    if (isMain) {
        if ((module->importList != nullptr) || (module->exportList != nullptr))
            SetMainModuleFresh(0);
        SetMainImportReach(LatestSupplier);
    } else {
        name->count++;
    }
    RetainPortAtoms(module->importList);
    RetainPortAtoms(module->exportList);
    if (!isMain) CreateModuleItemHeaders(module);

    if (module->prettyForm != nullptr)
        ReturnPoolBlockLong(module->prettyForm, std::strlen(module->prettyForm) + 1);
    module->prettyForm = GetMemoryConservation() ? nullptr : DuplicatePrettyPrintText();

    if (!isMain) AppendDefmodule(module);
    if (ImportCheckWaits) ModulesAwaitingImportCheck.push_back(ValueToString(name));
    SetCurrentModule(module);
    for (struct callListEntry *entry = ModuleDefinedHooks; entry != nullptr;) {
        struct callListEntry *next = entry->next;
        entry->function();
        entry = next;
    }
    return 0;
}

void DeferImportChecks(void) { ImportCheckDeferrals++; }

int EndDeferredImportChecks(void)
{
    if (--ImportCheckDeferrals > 0) return 1;
    std::vector<std::string> waiting;
    waiting.swap(ModulesAwaitingImportCheck);
    int allFound = 1;
    for (const std::string &name : waiting) {
        struct defmodule *module = LookupDefmodule(name.c_str());
        if ((module != nullptr) && !ImportedConstructsExist(module)) allFound = 0;
    }
    return allFound;
}

int DetectCrossKindConflict(const char *kindName, struct defmodule *module, const char *name,
                            const char *otherKindName)
{
    struct moduleItemKind *other = ModuleItemKindNamed(otherKindName);
    if ((other == nullptr) || (other->find == nullptr) || (ScopeSeparatorPosition(name) != 0)) return 0;
    int conflict = 0;
    PushCurrentModule();
    for (struct defmodule *holder = GetNextDefmodule(nullptr); (holder != nullptr) && !conflict;
         holder = GetNextDefmodule(holder)) {
        if (holder == module) continue;
        SetCurrentModule(holder);
        if (other->find(name) == nullptr) continue;
        // The search counts the defining module when it reaches it.
        int count;
        LocateImportedConstruct(kindName, module, name, &count, 1, module);
        conflict = (count > 0);
    }
    PopCurrentModule();
    return conflict;
}

int DetectImportExportConflict(const char *kindName, struct defmodule *module, const char *name)
{
    if (LookupPortableConstruct(kindName) == nullptr) return 0;
    if (ScopeSeparatorPosition(name) != 0) return 0;
    struct moduleItemKind *kind = ModuleItemKindNamed(kindName);
    if ((kind == nullptr) || (kind->find == nullptr)) return 0;

    // Only the module being defined and the modules that hold the name can
    // supply it: without a holder other than that module, no search can
    // count two suppliers.
    SYMBOL_HN *atom = LookUpSymbol(name);
    int holders = (atom == nullptr) ? 0 : ConstructNameHolders(kind->index, atom);
    if (holders == 0) return 0;
    if (holders == 1) {
        int known = 0;
        struct constructBase *own = IndexedConstruct(ModuleItemHeaderOf(module, kind->index), atom, &known);
        if (known && (own != nullptr)) return 0;
    }

    PushCurrentModule();
    for (struct defmodule *searched = GetNextDefmodule(nullptr); searched != nullptr;
         searched = GetNextDefmodule(searched)) {
        SetCurrentModule(searched);
        int count;
        LocateImportedConstruct(kindName, nullptr, name, &count, 1, module);
        if (count > 1) {
            PopCurrentModule();
            return 1;
        }
    }
    PopCurrentModule();
    return 0;
}

void ReportMissingExport(const char *moduleName, const char *kindName, const char *constructName)
{
    WriteErrorHeader("MODULPSR", 1, 1);
    WriteToLogicalName(LN_WERROR, "Module ");
    WriteToLogicalName(LN_WERROR, moduleName);
    WriteToLogicalName(LN_WERROR, " does not export ");
    if (kindName == nullptr) {
        WriteToLogicalName(LN_WERROR, "any constructs");
    } else if (constructName == nullptr) {
        WriteToLogicalName(LN_WERROR, "any ");
        WriteToLogicalName(LN_WERROR, kindName);
        WriteToLogicalName(LN_WERROR, " constructs");
    } else {
        WriteToLogicalName(LN_WERROR, "the ");
        WriteToLogicalName(LN_WERROR, kindName);
        WriteToLogicalName(LN_WERROR, " ");
        WriteToLogicalName(LN_WERROR, constructName);
    }
    WriteToLogicalName(LN_WERROR, ".\n");
}
