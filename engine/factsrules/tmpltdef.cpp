// tmpltdef.cpp: deftemplates: the construct kind and its module item, the
// template reference type, lifetimes (install, free, deletion test),
// implied templates and "initial-fact", scope, slot look-up, the printing of
// template facts, the commands and the per-template watch flags.
#include "tmpltdef.h"

#include "bload.h"
#include "certainty.h"
#include "constrnt.h"
#include "cstrccom.h"
#include "cstrcpsr.h"
#include "expressn.h"
#include "extnfunc.h"
#include "factmngr.h"
#include "fuzzycom.h"
#include "fuzzylv.h"
#include "memalloc.h"
#include "modulpsr.h"
#include "modulutl.h"
#include "multifld.h"
#include "prntutil.h"
#include "router.h"
#include "tmpltfun.h"
#include "tmpltpsr.h"

// Keeps the template records that facts and patterns depend on and plugs them into the generic
// construct machinery. SetupDeftemplateConstruct runs first: it obtains the module item index used
// by the walks, registers the commands, then stores the construct kind that look-up, deletion and
// listing go through. An implicit template is created blank, linked into a module, and then has
// its parts counted by RetainDeftemplateParts; FreeDeftemplate gives those counts back. In
// between, the busy count and the pattern network pointer decide whether a template may be
// deleted.
struct constructKind *DeftemplateConstruct = nullptr;
// Holds -1 until SetupDeftemplateModuleItem stores the real index, so NextDeftemplate,
// DeftemplateModuleHeader and UpdateDeftemplateScope must not run before that.
int DeftemplateModuleIndex = -1;
// Written by FreeDeftemplate before the record goes back to the pool, so the watch bit can still
// be read once the template itself is gone.
short DeletedTemplateWatchFlags = 0;

namespace {

struct deftemplate *Template(void *construct) { return static_cast<struct deftemplate *>(construct); }

// Gives the look-up an untyped result, as both the module item table and the construct kind take
// it in that form.
void *FindDeftemplate(const char *name) { return LookupDeftemplate(name); }

void *NextDeftemplateConstruct(void *construct)
{
    return NextDeftemplate(static_cast<struct deftemplate *>(construct));
}

// The initialiser is positional: the release function comes before the retain function, and
// swapping them would make busy counts run backwards.
struct primitiveTypeRecord DeftemplateReferenceRecord = {
    DEFTEMPLATE_PTR | SELF_EVALUATING_FLAG,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    ReleaseDeftemplate,
    RetainDeftemplate,
    {nullptr, nullptr, nullptr, nullptr},
};

struct defmoduleItemHeader *AllocateDeftemplateModule()
{
    // The header is the first member of the record, so the address returned here equals the
    // record's own. DeftemplateModuleHeader casts it back and FreeDeftemplateModule frees it on
    // that basis; a member placed before the header would break both.
    auto *header = NewPoolRecord(deftemplateModule);
    header->header.theModule = nullptr;
    header->header.firstItem = nullptr;
    header->header.lastItem = nullptr;
    return &header->header;
}

void FreeDeftemplateModule(struct defmoduleItemHeader *header)
{
    // The templates hang on the header's list, so they are discarded while the header still
    // exists.
    DiscardModuleConstructs(header, FreeDeftemplate);
    FreePoolRecord(deftemplateModule, header);
}

struct deftemplate *NewTemplateRecord(SYMBOL_HN *name)
{
    // Each field is given a value here because the deletion test and FreeDeftemplate read the
    // count and the pointers without knowing how far construction got.
    struct deftemplate *deftemplate = NewPoolRecord(deftemplate);
    PrepareConstructHeader("deftemplate", &deftemplate->header, name);
    deftemplate->slotList = nullptr;
    deftemplate->implied = 0;
    deftemplate->watch = 0;
    // A new template counts as visible until UpdateDeftemplateScope next works the bit out.
    deftemplate->inScope = 1;
    deftemplate->numberOfSlots = 0;
    deftemplate->busyCount = 0;
    deftemplate->patternNetwork = nullptr;
    deftemplate->fuzzyLv = nullptr;
    return deftemplate;
}

void ResetDeftemplates() {}

} // namespace

struct deftemplate *LookupDeftemplate(const char *name)
{
    return static_cast<struct deftemplate *>(LookupConstructByName(name, DeftemplateConstruct));
}

struct deftemplate *NextDeftemplate(struct deftemplate *deftemplate)
{
    return static_cast<struct deftemplate *>(NextConstructInModule(deftemplate, DeftemplateModuleIndex));
}

struct deftemplateModule *DeftemplateModuleHeader(struct defmodule *module)
{
    return reinterpret_cast<struct deftemplateModule *>(
        ItemHeaderOfModuleOrCurrent(module, DeftemplateModuleIndex));
}

const char *DeftemplateName(struct deftemplate *deftemplate)
{
    return ValueToString(deftemplate->header.name);
}

// The linguistic variable pointer is the only mark of a fuzzy template; printing and freeing test
// the same pointer.
int IsFuzzyDeftemplate(struct deftemplate *deftemplate) { return deftemplate->fuzzyLv != nullptr; }

// Each call needs a matching ReleaseDeftemplate, since any count above zero makes
// DeftemplateMayBeDeleted refuse.
void RetainDeftemplate(void *deftemplate) { Template(deftemplate)->busyCount++; }

void ReleaseDeftemplate(void *deftemplate)
{
    // During a clear the record is not touched at all, so a reference can be dropped even after
    // its template has been freed.
    if (!ClearInProgress) Template(deftemplate)->busyCount--;
}

// Refuses while a binary image is loaded, while anything still counts a reference, or while
// patterns hang on the template's network; freeing it then would leave pointers to a dead record.
int DeftemplateMayBeDeleted(void *construct)
{
    struct deftemplate *deftemplate = Template(construct);
    if (BinaryImageLoaded()) return 0;
    if (deftemplate->busyCount > 0) return 0;
    if (deftemplate->patternNetwork != nullptr) return 0;
    return 1;
}

int DeleteDeftemplate(void *deftemplate) { return DeleteConstructOfKind(deftemplate, DeftemplateConstruct); }

// Takes the references that FreeDeftemplate later drops. Run it once per template: a second run
// would count the names twice and free the interned defaults as if they were a freshly parsed
// tree.
void RetainDeftemplateParts(struct deftemplate *deftemplate)
{
    deftemplate->header.name->count++;
    for (struct templateSlot *slot = deftemplate->slotList; slot != nullptr; slot = slot->next) {
        slot->slotName->count++;
        EXPRESSION *parsed = slot->defaultList;
        // The slot switches to the interned list before the parsed tree is freed; the tree must
        // stay whole until interning has read it.
        slot->defaultList = InternExpression(parsed);
        FreeExpressionTree(parsed);
        // The result must be stored back, because interning can hand over a shared record in place
        // of the one passed in.
        slot->constraints = InternConstraintRecord(slot->constraints);
    }
    if (deftemplate->fuzzyLv != nullptr) InstallFuzzyLv(deftemplate->fuzzyLv);
}

// Expects slots whose defaults are plain trees, not interned ones, and leaves the slot name counts
// alone. FreeDeftemplate therefore strips its slots before calling this.
void FreeTemplateSlots(struct templateSlot *slots)
{
    while (slots != nullptr) {
        struct templateSlot *next = slots->next;
        FreeExpressionTree(slots->defaultList);
        ReleaseConstraintRecord(slots->constraints);
        FreePoolRecord(templateSlot, slots);
        slots = next;
    }
}

void FreeDeftemplate(void *construct)
{
    struct deftemplate *deftemplate = Template(construct);
    // A null template is accepted and leaves DeletedTemplateWatchFlags unchanged.
    if (deftemplate == nullptr) return;
    DeletedTemplateWatchFlags = deftemplate->watch ? 1 : 0;
    if (deftemplate->fuzzyLv != nullptr) RemoveFuzzyLv(deftemplate->fuzzyLv);
    // Drops the counted parts of each slot and nulls the pointers, so that FreeTemplateSlots below
    // does not release the same default or constraint record a second time.
    for (struct templateSlot *slot = deftemplate->slotList; slot != nullptr; slot = slot->next) {
        DropSymbolReference(slot->slotName);
        ReleaseInternedExpression(slot->defaultList);
        slot->defaultList = nullptr;
        ReleaseConstraintRecord(slot->constraints);
        slot->constraints = nullptr;
    }
    FreeTemplateSlots(deftemplate->slotList);
    ReleaseConstructHeader(&deftemplate->header);
    FreePoolRecord(deftemplate, deftemplate);
}

struct deftemplate *MakeImplicitDeftemplate(SYMBOL_HN *name, int implied)
{
    struct deftemplate *deftemplate = NewTemplateRecord(name);
    // Only bit 0 is looked at: 1 and 3 make an implied template, 0 and 2 do not.
    deftemplate->implied = (implied & 1) ? 1 : 0;
    // A template made while facts are being watched starts out watched, so its first fact is not
    // missed.
    if (FactsWatched()) deftemplate->watch = 1;
    AppendConstructToModule(&deftemplate->header);
    RetainDeftemplateParts(deftemplate);
    return deftemplate;
}

// Registered as a clear function, so the template is made again after a clear. It has no slots,
// yet its implied bit stays 0.
void RestoreInitialFactTemplate(void) { MakeImplicitDeftemplate(InternSymbol("initial-fact"), 0); }

// Recomputes the inScope bit of the templates in all modules. The bit is a snapshot for the
// current module, so it is stale after a module change until this runs again.
void UpdateDeftemplateScope(void)
{
    int count;
    for (struct defmodule *module = GetNextDefmodule(nullptr); module != nullptr;
         module = GetNextDefmodule(module)) {
        struct defmoduleItemHeader *header = ModuleItemHeaderOf(module, DeftemplateModuleIndex);
        // A module without an item header is treated as having no templates.
        for (struct constructBase *construct = (header == nullptr) ? nullptr : header->firstItem;
             construct != nullptr; construct = construct->next) {
            void *found = LocateImportedConstruct("deftemplate", module, ValueToString(construct->name),
                                                  &count, 1, nullptr);
            Template(construct)->inScope = (found != nullptr) ? 1 : 0;
        }
    }
}

// Positions count from one: the third slot gives 3, and a missing slot gives null with position
// -1. The position pointer may be null when the caller wants only the slot.
struct templateSlot *FindTemplateSlot(struct deftemplate *deftemplate, SYMBOL_HN *name, int *position)
{
    int at = 1;
    for (struct templateSlot *slot = deftemplate->slotList; slot != nullptr; slot = slot->next, at++) {
        // Compares symbol addresses, not text, so the name must be an interned symbol.
        if (slot->slotName == name) {
            if (position != nullptr) *position = at;
            return slot;
        }
    }
    if (position != nullptr) *position = -1;
    return nullptr;
}

// Only prints; the caller has to make its own operation fail afterwards.
void ReportInvalidSlot(const char *slotName, const char *templateName)
{
    WriteErrorHeader("TMPLTDEF", 1, 1);
    WriteToLogicalName(LN_WERROR, "Invalid slot ");
    WriteToLogicalName(LN_WERROR, slotName);
    WriteToLogicalName(LN_WERROR, " not defined in corresponding deftemplate ");
    WriteToLogicalName(LN_WERROR, templateName);
    WriteToLogicalName(LN_WERROR, ".\n");
}

void ReportSingleFieldSlotViolation(const char *slotName)
{
    WriteErrorHeader("TMPLTDEF", 2, 1);
    WriteToLogicalName(LN_WERROR, "The single field slot ");
    WriteToLogicalName(LN_WERROR, slotName);
    WriteToLogicalName(LN_WERROR, " can only contain a single field value.\n");
}

void PrintTemplateFact(const char *logicalName, struct factRecord *fact)
{
    struct deftemplate *deftemplate = fact->deftemplate;
    WriteToLogicalName(logicalName, "(");
    WriteToLogicalName(logicalName, DeftemplateName(deftemplate));
    // A fuzzy fact keeps its one value in field 0. The certainty is passed along with that value,
    // so the slot loop and PrintCertaintyFactor below are not reached.
    if (deftemplate->fuzzyLv != nullptr) {
        auto *atom = static_cast<FUZZY_VALUE_HN *>(fact->fields->fields[0].value);
        PrintFuzzyValue(logicalName, atom->contents, fact->certainty);
        return;
    }
    if (deftemplate->slotList != nullptr) WriteToLogicalName(logicalName, " ");
    int32_t i = 0;
    // Slots and fields advance together: field i belongs to the i-th slot of the list, counting
    // from zero. A fact whose fields do not follow the slot order would print under wrong names.
    for (struct templateSlot *slot = deftemplate->slotList; slot != nullptr; slot = slot->next, i++) {
        const struct fieldEntry &field = fact->fields->fields[i];
        WriteToLogicalName(logicalName, "(");
        WriteToLogicalName(logicalName, ValueToString(slot->slotName));
        if (!slot->multislot) {
            WriteToLogicalName(logicalName, " ");
            WriteAtom(logicalName, field.type, field.value);
        } else {
            auto *values = static_cast<struct multifieldBlock *>(field.value);
            // An empty multislot prints just its name in parentheses, with no space after it. The
            // range is inclusive, so three values are written as 0 to 2.
            if (values->fieldCount > 0) {
                WriteToLogicalName(logicalName, " ");
                WriteMultifield(logicalName, values, 0, values->fieldCount - 1, 0);
            }
        }
        WriteToLogicalName(logicalName, ")");
        if (slot->next != nullptr) WriteToLogicalName(logicalName, " ");
    }
    WriteToLogicalName(logicalName, ")");
    PrintCertaintyFactor(logicalName, fact->certainty);
}

void CollectDeftemplateNames(DATA_OBJECT *result, struct defmodule *module)
{
    CollectConstructNames(result, DeftemplateConstruct, module);
}

int PrintDeftemplatePrettyForm(const char *logicalName, const char *name)
{
    // The generic routine takes the construct name first and the output name second, the reverse
    // of this function's order.
    return PrintConstructPrettyForm(name, logicalName, DeftemplateConstruct);
}

void PrintDeftemplatesList(const char *logicalName, struct defmodule *module)
{
    PrintConstructNames(DeftemplateConstruct, logicalName, module);
}

void WriteDeftemplatesForSave(const char *logicalName) { SaveConstructsOfKind(logicalName, DeftemplateConstruct); }

int DeftemplateWatchFlag(void *deftemplate) { return Template(deftemplate)->watch; }

// The watch field is one bit wide, so only bit 0 of the argument is stored.
void SetDeftemplateWatchFlag(int on, void *deftemplate) { Template(deftemplate)->watch = on & 1; }

int DeftemplateWatchAccess(int, int newState, EXPRESSION *arguments)
{
    // The generic routine reaches the bit only through the two accessors passed here; the watch
    // item code in the first parameter is ignored.
    return ChangeConstructWatchStates(DeftemplateConstruct, newState, arguments, DeftemplateWatchFlag,
                                      SetDeftemplateWatchFlag);
}

int DeftemplateWatchPrint(const char *logicalName, int, EXPRESSION *arguments)
{
    return ShowConstructWatchStates(DeftemplateConstruct, logicalName, arguments, DeftemplateWatchFlag,
                                    SetDeftemplateWatchFlag);
}

void GetDeftemplateListFunction(DATA_OBJECT *result)
{
    CommonGetListCommand("get-deftemplate-list", result, DeftemplateConstruct);
}

void UndeftemplateCommand(void) { CommonUndefCommand("undeftemplate", DeftemplateConstruct); }

void *DeftemplateModuleFunction(void)
{
    return CommonModuleCommand("deftemplate-module", DeftemplateConstruct);
}

void ListDeftemplatesCommand(void) { CommonListCommand("list-deftemplates", DeftemplateConstruct); }

void PPDeftemplateCommand(void) { CommonPPCommand("ppdeftemplate", DeftemplateConstruct); }

void SetupDeftemplateModuleItem(void)
{
    DeftemplateModuleIndex = AddModuleItemKind("deftemplate", AllocateDeftemplateModule,
                                               FreeDeftemplateModule, nullptr, nullptr, FindDeftemplate);
    DeclarePortableConstruct("deftemplate", SYMBOL);
}

void SetupDeftemplateCommands(void)
{
    RegisterResetFunction("deftemplate", ResetDeftemplates, 0);
    RegisterClearFunction("deftemplate", RestoreInitialFactTemplate, 0);
    RegisterSaveFunction("deftemplate", WriteDeftemplatesForSave, 10);
    // In the restriction strings, 01w lets the single argument be left out and 11w requires it.
    RegisterRestrictedFunction("get-deftemplate-list", 'm', NELKO_FN(GetDeftemplateListFunction),
                               "GetDeftemplateListFunction", "01w");
    RegisterRestrictedFunction("undeftemplate", 'v', NELKO_FN(UndeftemplateCommand),
                               "UndeftemplateCommand", "11w");
    RegisterRestrictedFunction("deftemplate-module", 'w', NELKO_FN(DeftemplateModuleFunction),
                               "DeftemplateModuleFunction", "11w");
    RegisterRestrictedFunction("list-deftemplates", 'v', NELKO_FN(ListDeftemplatesCommand),
                               "ListDeftemplatesCommand", "01w");
    RegisterRestrictedFunction("ppdeftemplate", 'v', NELKO_FN(PPDeftemplateCommand),
                               "PPDeftemplateCommand", "11w");
}

void SetupDeftemplateConstruct(void)
{
    SetupFactManager();
    SetupDeftemplateModuleItem();
    SetupDeftemplateCommands();
    SetupModifyDuplicate();
    // Stored last, after the module index and the commands are in place; nothing in the steps
    // above may use DeftemplateConstruct.
    DeftemplateConstruct = RegisterConstructKind(
        "deftemplate", "deftemplates", ParseDeftemplateConstruct, FindDeftemplate, ConstructNameSymbol,
        ConstructPrettyForm, ConstructModuleItemHeader, NextDeftemplateConstruct, LinkNextConstruct,
        DeftemplateMayBeDeleted, DeleteDeftemplate, FreeDeftemplate);
    RegisterPrimitiveType(&DeftemplateReferenceRecord, DEFTEMPLATE_PTR);
}
