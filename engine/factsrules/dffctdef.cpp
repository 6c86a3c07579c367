// dffctdef.cpp: deffacts: the construct kind and its module item, the
// parser, the reset function that asserts every deffacts in definition
// order, the "initial-fact" deffacts made by every clear, saving, and the
// deffacts commands.
#include "dffctdef.h"

#include "bload.h"
#include "cstrccom.h"
#include "cstrcpsr.h"
#include "expressn.h"
#include "extnfunc.h"
#include "factrhs.h"
#include "fuzzylv.h"
#include "memalloc.h"
#include "pprint.h"
#include "prntutil.h"
#include "tmpltdef.h"

// Implements deffacts, lists of facts kept as packed assert expressions that a reset evaluates.
// Parsed source and the built-in initial-fact entry both pass through InstallDeffacts, which
// appends the new record to its module's list. Reset, saving and the commands then find the
// records through the construct kind and the module index held in these two globals.
// SetupDeffactsConstruct fills in both, so it has to run before the rest is used.
struct constructKind *DeffactsConstruct = nullptr;
// Stays -1 until SetupDeffactsModuleItem registers the module item; walks over the constructs need
// the real index.
int DeffactsModuleIndex = -1;

namespace {

struct deffacts *Deffacts(void *construct) { return static_cast<struct deffacts *>(construct); }

void *FindDeffacts(const char *name) { return LookupDeffacts(name); }

void *NextDeffactsConstruct(void *construct) { return NextDeffacts(Deffacts(construct)); }

struct defmoduleItemHeader *AllocateDeffactsModule()
{
    auto *header = NewPoolRecord(deffactsModule);
    header->header.theModule = nullptr;
    header->header.firstItem = nullptr;
    header->header.lastItem = nullptr;
    return &header->header;
}

// The constructs go first, since they are reached through the list in the header. The header's
// address is passed as that of the whole deffactsModule record, so the header must remain its
// first member.
void FreeDeffactsModule(struct defmoduleItemHeader *header)
{
    DiscardModuleConstructs(header, FreeDeffacts);
    FreePoolRecord(deffactsModule, header);
}

// A new deffacts of the current module holding a packed copy of the
// expression, appended to the module's list.
void InstallDeffacts(SYMBOL_HN *name, EXPRESSION *actions, char *prettyForm)
{
    // Atoms are counted once, on the tree, and that count then serves the packed copy until
    // FreeDeffacts gives it back. The tree is freed below once it is copied, so the caller must
    // not use it again; a null tree makes a deffacts without facts.
    RetainExpressionAtoms(actions);
    struct deffacts *deffacts = NewPoolRecord(deffacts);
    PrepareConstructHeader("deffacts", &deffacts->header, name);
    name->count++;
    deffacts->assertActions = (actions == nullptr) ? nullptr : FlattenExpression(actions);
    deffacts->header.prettyForm = prettyForm;
    FreeExpressionTree(actions);
    AppendConstructToModule(&deffacts->header);
}

// Fits AssertDeffactsFacts to the callback form that ApplyToAllConstructs takes; the second
// argument is not used.
void AssertDeffactsAction(void *construct, void *) { AssertDeffactsFacts(Deffacts(construct)); }

} // namespace

struct deffacts *LookupDeffacts(const char *name)
{
    return static_cast<struct deffacts *>(LookupConstructByName(name, DeffactsConstruct));
}

struct deffacts *NextDeffacts(struct deffacts *deffacts)
{
    return static_cast<struct deffacts *>(NextConstructInModule(deffacts, DeffactsModuleIndex));
}

struct deffactsModule *DeffactsModuleHeader(struct defmodule *module)
{
    return reinterpret_cast<struct deffactsModule *>(ItemHeaderOfModuleOrCurrent(module, DeffactsModuleIndex));
}

// The answer is the same for each deffacts, so the argument is ignored. During a reset the
// expressions are being evaluated, and deleting a deffacts then could free one that is still
// running.
int DeffactsMayBeDeleted(void *)
{
    if (BinaryImageLoaded()) return 0;
    if (ResetInProgress) return 0;
    return 1;
}

int DeleteDeffacts(void *deffacts) { return DeleteConstructOfKind(deffacts, DeffactsConstruct); }

void FreeDeffacts(void *construct)
{
    struct deffacts *deffacts = Deffacts(construct);
    if (deffacts == nullptr) return;
    // The atoms are found by reading the packed expression, so they must be released before it is
    // freed.
    ReleaseExpressionAtoms(deffacts->assertActions);
    FreePackedExpression(deffacts->assertActions);
    ReleaseConstructHeader(&deffacts->header);
    FreePoolRecord(deffacts, deffacts);
}

// Returns 1 on an error and 0 once the deffacts is installed. Nothing is added to the module until
// the whole fact list has been read and checked.
int ParseDeffactsConstruct(const char *logicalName)
{
    SetPrettyPrintSaving(1);
    ClearPrettyPrintText();
    SetPrettyPrintIndent(3);
    AppendPrettyPrintText("(deffacts ");
    if (BinaryImageLoaded()) {
        PrintBinaryLoadInEffectError("deffacts");
        return 1;
    }
    struct scanToken token;
    SYMBOL_HN *name =
        ParseConstructHeading(logicalName, &token, "deffacts", FindDeffacts, DeleteDeffacts, "$", 1, 1, 1);
    if (name == nullptr) return 1;
    int error;
    EXPRESSION *actions = ParseAssertList(logicalName, &token, &error, 0, 0, "deffacts");
    SetPrettyPrintIndent(0);
    if (error) return 1;
    // A deffacts has no left-hand side to bind variables, so a reset could give them no value. The
    // tree has no owner yet at this point and must be freed here.
    if (ExpressionUsesVariables(actions, 0)) {
        ReportLocalVariableAccess("a deffacts construct");
        FreeExpressionTree(actions);
        return 1;
    }
    AppendPrettyPrintText("\n");
    // Under memory conservation the source text is not kept and prettyForm is null.
    // InstallDeffacts takes over both the tree and the text.
    InstallDeffacts(name, actions, GetMemoryConservation() ? nullptr : DuplicatePrettyPrintText());
    return 0;
}

void AssertAllDeffacts(void) { ApplyToAllConstructs(AssertDeffactsAction, DeffactsModuleIndex, 1, nullptr); }

void AssertDeffactsFacts(struct deffacts *deffacts)
{
    if (deffacts->assertActions == nullptr) return;
    // An evaluation error left over, for example from the deffacts before this one, must not carry
    // into this evaluation.
    FlagEvaluationError(0);
    DATA_OBJECT result;
    ComputeExpressionValue(deffacts->assertActions, &result);
}

// Builds the equivalent of (assert (initial-fact)) directly, without the parser and without source
// text. The function and the template are looked up on each call, so both must exist by the time a
// clear gets here.
void MakeInitialFactDeffacts(void)
{
    EXPRESSION *call = NewExpressionNode(FUNCTION_CALL, LookupFunction("assert"));
    call->argList = NewExpressionNode(DEFTEMPLATE_PTR, LookupDeftemplate("initial-fact"));
    InstallDeffacts(InternSymbol("initial-fact"), call, nullptr);
}

namespace {

// A fact of a fuzzy template whose modifiers include a deffunction: its
// linguistic expression calls that deffunction when the deffacts is read.
int HoldsDeffunctionModifiedFacts(EXPRESSION *expression)
{
    // The loop follows siblings and the recursion follows arguments, so a template below an assert
    // call is found at any depth.
    for (; expression != nullptr; expression = expression->nextArg) {
        if (expression->type == DEFTEMPLATE_PTR) {
            struct fuzzyLv *lv = static_cast<struct deftemplate *>(expression->value)->fuzzyLv;
            // A template without a fuzzyLv gives an empty loop, so ordinary facts do not count.
            for (struct modifier *each = (lv == nullptr) ? nullptr : lv->modifiers; each != nullptr; each = each->next)
                if (each->deffunction != nullptr) return 1;
        }
        if (HoldsDeffunctionModifiedFacts(expression->argList)) return 1;
    }
    return 0;
}

// Sets found but never resets it, so a single matching deffacts decides the answer for the whole
// walk.
void NoteDeffunctionModifiedFacts(void *construct, void *found)
{
    if (HoldsDeffunctionModifiedFacts(Deffacts(construct)->assertActions)) *static_cast<int *>(found) = 1;
}

int SomeDeffactsReadsWithDeffunctions()
{
    int found = 0;
    ApplyToAllConstructs(NoteDeffunctionModifiedFacts, DeffactsModuleIndex, 0, &found);
    return found;
}

} // namespace

// A saved file declares deffunctions before the deffacts but gives their
// bodies later. When a deffacts holds fuzzy facts of a template modified by a
// deffunction, every deffacts is written after all other constructs, where
// the deffunctions can run, and in its own order, so a reset asserts the
// facts as before.
void SaveDeffactsConstructs(const char *logicalName)
{
    // This function and SaveDeffunctionModifiedDeffacts ask the same question in opposite senses,
    // so just one of them writes the constructs in a given save. If only one test were changed,
    // the deffacts could be written twice or not at all.
    if (!SomeDeffactsReadsWithDeffunctions()) SaveConstructsOfKind(logicalName, DeffactsConstruct);
}

void SaveDeffunctionModifiedDeffacts(const char *logicalName)
{
    if (SomeDeffactsReadsWithDeffunctions()) SaveConstructsOfKind(logicalName, DeffactsConstruct);
}

void CollectDeffactsNames(DATA_OBJECT *result, struct defmodule *module)
{
    CollectConstructNames(result, DeffactsConstruct, module);
}

int PrintDeffactsPrettyForm(const char *logicalName, const char *name)
{
    return PrintConstructPrettyForm(name, logicalName, DeffactsConstruct);
}

void PrintDeffactsList(const char *logicalName, struct defmodule *module)
{
    PrintConstructNames(DeffactsConstruct, logicalName, module);
}

void GetDeffactsListFunction(DATA_OBJECT *result)
{
    CommonGetListCommand("get-deffacts-list", result, DeffactsConstruct);
}

void UndeffactsCommand(void) { CommonUndefCommand("undeffacts", DeffactsConstruct); }

void *DeffactsModuleFunction(void) { return CommonModuleCommand("deffacts-module", DeffactsConstruct); }

void ListDeffactsCommand(void) { CommonListCommand("list-deffacts", DeffactsConstruct); }

void PPDeffactsCommand(void) { CommonPPCommand("ppdeffacts", DeffactsConstruct); }

void SetupDeffactsModuleItem(void)
{
    DeffactsModuleIndex =
        AddModuleItemKind("deffacts", AllocateDeffactsModule, FreeDeffactsModule, nullptr, nullptr, FindDeffacts);
}

void SetupDeffactsCommands(void)
{
    RegisterResetFunction("deffacts", AssertAllDeffacts, 0);
    RegisterClearFunction("deffacts", MakeInitialFactDeffacts, 0);
    // The two save functions hold the two possible places in the saved file: priority 10 is the
    // usual one and -1100 the late one, behind the deffunction bodies.
    RegisterSaveFunction("deffacts", SaveDeffactsConstructs, 10);
    RegisterSaveFunction("deffacts-after-deffunctions", SaveDeffunctionModifiedDeffacts, -1100);
    // The letter after the command name has to agree with the C++ signature: the m function fills
    // in a DATA_OBJECT, the v functions return nothing and the w function returns a pointer.
    RegisterRestrictedFunction("get-deffacts-list", 'm', NELKO_FN(GetDeffactsListFunction),
                               "GetDeffactsListFunction", "01w");
    RegisterRestrictedFunction("undeffacts", 'v', NELKO_FN(UndeffactsCommand), "UndeffactsCommand", "11w");
    RegisterRestrictedFunction("deffacts-module", 'w', NELKO_FN(DeffactsModuleFunction),
                               "DeffactsModuleFunction", "11w");
    RegisterRestrictedFunction("list-deffacts", 'v', NELKO_FN(ListDeffactsCommand), "ListDeffactsCommand",
                               "01w");
    RegisterRestrictedFunction("ppdeffacts", 'v', NELKO_FN(PPDeffactsCommand), "PPDeffactsCommand", "11w");
}

void SetupDeffactsConstruct(void)
{
    // The module item is registered first, so that DeffactsModuleIndex is valid before a reset or
    // clear function that depends on it can be called.
    SetupDeffactsModuleItem();
    SetupDeffactsCommands();
    DeffactsConstruct = RegisterConstructKind("deffacts", "deffacts", ParseDeffactsConstruct, FindDeffacts,
                                              ConstructNameSymbol, ConstructPrettyForm, ConstructModuleItemHeader,
                                              NextDeffactsConstruct, LinkNextConstruct, DeffactsMayBeDeleted,
                                              DeleteDeffacts, FreeDeffacts);
}
