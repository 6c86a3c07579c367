// defins.cpp: definstances: the construct kind and its module item, the
// parser, the reset that deletes every instance and then evaluates every
// definstances in module order, the "initial-object" definstances of every
// clear, saving and the definstances commands.
#include "defins.h"

#include <cstring>

#include "bload.h"
#include "classcom.h"
#include "classini.h"
#include "cstrccom.h"
#include "cstrcpsr.h"
#include "extnfunc.h"
#include "inscrpsr.h"
#include "insmngr.h"
#include "memalloc.h"
#include "object.h"
#include "pprint.h"
#include "prntutil.h"
#include "scanner.h"

// Turns a definstances construct into a packed chain of instance-creation calls and runs those
// chains at every reset. ParseDefinstances links the calls one by one and hands the chain to
// InstallDefinstances, which packs it, takes the atom references and appends the record to the
// current module; EvaluateDefinstances later walks the packed copy. The busy count of a record and
// the ResettingDefinstances counter are the shared state by which deletion and clear are refused
// while calls run. SetupDefinstancesConstruct has to run first, since it fills the two globals
// that the lookups, walks and commands pass on.
struct constructKind *DefinstancesConstruct = nullptr;
int DefinstancesModuleIndex = -1;

namespace {

// Set while reset walks the definstances: a value that deleted one would
// free the definstances the walk takes next.
int ResettingDefinstances = 0;

DEFINSTANCES *Definstances(void *construct) { return static_cast<DEFINSTANCES *>(construct); }

void *FindDefinstances(const char *name) { return LookupDefinstances(name); }

void *NextDefinstancesConstruct(void *construct) { return NextDefinstances(Definstances(construct)); }

struct defmoduleItemHeader *AllocateDefinstancesModule()
{
    DEFINSTANCES_MODULE *header = NewPoolRecord(definstancesModule);
    header->header.theModule = nullptr;
    header->header.firstItem = nullptr;
    header->header.lastItem = nullptr;
    return &header->header;
}

// The header is the first member of the module record, so its address is also that of the pool
// block. The constructs go first, because their list hangs from the header that is freed after
// them.
void FreeDefinstancesModule(struct defmoduleItemHeader *header)
{
    DiscardModuleConstructs(header, FreeDefinstances);
    FreePoolRecord(definstancesModule, header);
}

// A definstances of the current module holding a packed copy of the chain.
void InstallDefinstances(DEFINSTANCES *definstances, EXPRESSION *calls)
{
    // Packing makes a separate copy, so the node chain can be freed at once. A definstances
    // without calls keeps a null chain, over which the evaluation loop does nothing.
    definstances->mkinstance = (calls == nullptr) ? nullptr : FlattenExpression(calls);
    FreeExpressionTree(calls);
    // References to the name and to the atoms in the calls are taken here and not earlier, which
    // lets DiscardParse return an unfinished record to the pool without releasing any.
    definstances->header.name->count++;
    RetainExpressionAtoms(definstances->mkinstance);
    AppendConstructToModule(&definstances->header);
}

// The record is not yet in a module and holds no reference to its name; InstallDefinstances does
// both.
DEFINSTANCES *NewDefinstances(SYMBOL_HN *name)
{
    DEFINSTANCES *definstances = NewPoolRecord(definstances);
    PrepareConstructHeader("definstances", &definstances->header, name);
    definstances->busy = 0;
    definstances->mkinstance = nullptr;
    return definstances;
}

// Frees the calls linked so far and the record. A call that is not linked yet is out of its reach
// and has to be freed by the caller.
void DiscardParse(DEFINSTANCES *definstances, EXPRESSION *calls)
{
    FreeExpressionTree(calls);
    FreePoolRecord(definstances, definstances);
}

void EvaluateDefinstancesAction(void *construct, void *) { EvaluateDefinstances(Definstances(construct)); }

bool AnyDefinstancesBusy()
{
    bool busy = false;
    // The lambda captures nothing, so that it can serve as a plain function pointer; the result
    // travels through the user data pointer instead. It is only ever set to true, so an idle
    // definstances after a busy one does not clear it.
    ApplyToAllConstructs(
        [](void *construct, void *found) {
            if (Definstances(construct)->busy != 0) *static_cast<bool *>(found) = true;
        },
        DefinstancesModuleIndex, 0, &busy);
    return busy;
}

bool IsSymbolToken(const struct scanToken &token, const char *text)
{
    // The type is tested first, so a string "active" is taken as the comment and not as the
    // keyword.
    return (token.type == SYMBOL) && (std::strcmp(ValueToString(token.value), text) == 0);
}

} // namespace

DEFINSTANCES *LookupDefinstances(const char *name)
{
    return Definstances(LookupConstructByName(name, DefinstancesConstruct));
}

DEFINSTANCES *NextDefinstances(DEFINSTANCES *definstances)
{
    return Definstances(NextConstructInModule(definstances, DefinstancesModuleIndex));
}

// A running reset blocks the deletion of every definstances, not just of the one being evaluated;
// the busy count also covers an evaluation started outside a reset.
int DefinstancesDeletable(void *definstances)
{
    return !BinaryImageLoaded() && !ResettingDefinstances && (Definstances(definstances)->busy == 0);
}

int DeleteDefinstances(void *definstances)
{
    if (BinaryImageLoaded()) return 0;
    return DeleteConstructOfKind(definstances, DefinstancesConstruct);
}

void FreeDefinstances(void *construct)
{
    DEFINSTANCES *definstances = Definstances(construct);
    if (definstances == nullptr) return;
    // The atoms are released while the packed expression still exists, since it is what leads to
    // them.
    ReleaseExpressionAtoms(definstances->mkinstance);
    FreePackedExpression(definstances->mkinstance);
    ReleaseConstructHeader(&definstances->header);
    FreePoolRecord(definstances, definstances);
}

// Returns 1 after an error and 0 once the definstances is installed. Throughout, token holds the
// next token not yet dealt with, and its text is already the last piece of the pretty-print
// buffer, which is why pieces are undone before the layout changes.
int ParseDefinstances(const char *logicalName)
{
    SetPrettyPrintSaving(1);
    ClearPrettyPrintText();
    SetPrettyPrintIndent(3);
    AppendPrettyPrintText("(definstances ");
    if (BinaryImageLoaded()) {
        PrintBinaryLoadInEffectError("definstances");
        return 1;
    }
    struct scanToken token;
    SYMBOL_HN *name = ParseConstructHeading(logicalName, &token, "definstances", FindDefinstances,
                                            DeleteDefinstances, "@", 1, 0, 1);
    if (name == nullptr) return 1;

    // The keyword and the comment stay on the name's line.
    bool active = false;
    // Set when a keyword or comment was taken, because the token scanned after it still has to be
    // moved to a line of its own.
    bool relaid = false;
    if (IsSymbolToken(token, "active")) {
        UndoPrettyPrintAppend();
        AppendPrettyPrintText(" active");
        ScanToken(logicalName, &token);
        active = true;
        relaid = true;
    }
    if (token.type == STRING) {
        UndoPrettyPrintAppend();
        AppendPrettyPrintText(" ");
        AppendPrettyPrintText(token.printForm);
        ScanToken(logicalName, &token);
        relaid = true;
    }
    if (relaid) {
        UndoPrettyPrintAppend();
        // A closing parenthesis stays on the heading's line, so a definstances without calls
        // remains on one line.
        if (token.type != RIGHT_PAREN) PrettyPrintNewLine();
        AppendPrettyPrintText(token.printForm);
    }

    DEFINSTANCES *definstances = NewDefinstances(name);
    // The keyword picks one creation function for all calls of this definstances.
    struct FunctionDefinition *create = LookupFunction(active ? "active-make-instance" : "make-instance");
    EXPRESSION *calls = nullptr;
    EXPRESSION *last = nullptr;
    while (token.type == LEFT_PAREN) {
        EXPRESSION *call = ParseInstanceCreationCall(NewExpressionNode(UNKNOWN_VALUE, create), logicalName);
        if (call == nullptr) {
            DiscardParse(definstances, calls);
            return 1;
        }
        // The calls run later, from a reset, when no local variable of the parse has a value, so a
        // call that uses one is refused. It is not in the chain yet and is therefore freed
        // separately.
        if (ExpressionUsesVariables(call, 0)) {
            ReportLocalVariableAccess("definstances");
            FreeExpressionTree(call);
            DiscardParse(definstances, calls);
            return 1;
        }
        // Appending at the tail keeps the calls in written order, which is the order they are
        // evaluated in.
        if (last == nullptr) calls = call;
        else last->nextArg = call;
        last = call;
        ScanToken(logicalName, &token);
        UndoPrettyPrintAppend();
        PrettyPrintNewLine();
        AppendPrettyPrintText(token.printForm);
    }
    if (token.type != RIGHT_PAREN) {
        DiscardParse(definstances, calls);
        ReportSyntaxError("definstances");
        return 1;
    }
    if (!GetMemoryConservation()) {
        UndoPrettyPrintAppend();
        // The first undo takes away the closing parenthesis. After a call the loop has also put a
        // line break before it, so a second undo is needed to set the parenthesis right behind the
        // last call.
        if (calls != nullptr) UndoPrettyPrintAppend();
        AppendPrettyPrintText(")\n");
        definstances->header.prettyForm = DuplicatePrettyPrintText();
    }
    InstallDefinstances(definstances, calls);
    return 0;
}

void ResetDefinstances(void)
{
    // The old instances are deleted before the first call runs, so this cannot touch instances the
    // calls create. The counter is not raised yet, so it does not block deletions made during this
    // step.
    SendDeleteToAllInstances();
    ResettingDefinstances++;
    ApplyToAllConstructs(EvaluateDefinstancesAction, DefinstancesModuleIndex, 1, nullptr);
    ResettingDefinstances--;
}

// Evaluates the calls in order and stops at the first that halts or yields FALSE: if the second of
// three calls returns FALSE, the third is not evaluated, and nothing here undoes the first.
void EvaluateDefinstances(DEFINSTANCES *definstances)
{
    PushCurrentModule();
    SetCurrentModule(definstances->header.moduleItem->theModule);
    // A count rather than a flag, so a nested evaluation of the same definstances leaves it above
    // 0 until the outer one ends. The break below leaves only the loop, so the count and the
    // module stack are restored on that path too.
    definstances->busy++;
    for (EXPRESSION *call = definstances->mkinstance; call != nullptr; call = call->nextArg) {
        DATA_OBJECT result;
        ComputeExpressionValue(call, &result);
        if (HaltFlag || ((result.type == SYMBOL) && (result.value == FalseAtom))) break;
    }
    definstances->busy--;
    PopCurrentModule();
}

// Builds by hand the call that (make-instance [initial-object] of INITIAL-OBJECT) would give: the
// instance name as first argument, the class itself as second. The class therefore has to exist
// when this runs.
void CreateInitialDefinstances(void)
{
    EXPRESSION *call = NewExpressionNode(FUNCTION_CALL, LookupFunction("make-instance"));
    call->argList = NewExpressionNode(INSTANCE_NAME, InitialObjectSymbol);
    call->argList->nextArg = NewExpressionNode(DEFCLASS_PTR, LookupVisibleDefclass("INITIAL-OBJECT"));
    InstallDefinstances(NewDefinstances(InitialObjectSymbol), call);
}

// Clear has to wait while calls run, since it would free the chain being walked.
int DefinstancesClearReady(void) { return !AnyDefinstancesBusy(); }

void SaveDefinstances(const char *logicalName) { SaveConstructsOfKind(logicalName, DefinstancesConstruct); }

void ListDefinstances(const char *logicalName, struct defmodule *module)
{
    PrintConstructNames(DefinstancesConstruct, logicalName, module);
}

void CollectDefinstancesNames(DATA_OBJECT *result, struct defmodule *module)
{
    CollectConstructNames(result, DefinstancesConstruct, module);
}

void UndefinstancesCommand(void) { CommonUndefCommand("undefinstances", DefinstancesConstruct); }

void PPDefinstancesCommand(void) { CommonPPCommand("ppdefinstances", DefinstancesConstruct); }

void ListDefinstancesCommand(void) { CommonListCommand("list-definstances", DefinstancesConstruct); }

void GetDefinstancesListFunction(DATA_OBJECT *result)
{
    CommonGetListCommand("get-definstances-list", result, DefinstancesConstruct);
}

void *GetDefinstancesModuleCommand(void)
{
    return CommonModuleCommand("definstances-module", DefinstancesConstruct);
}

void SetupDefinstancesConstruct(void)
{
    // The index comes first, as every walk over the definstances of a module goes through it.
    DefinstancesModuleIndex = AddModuleItemKind("definstances", AllocateDefinstancesModule,
                                                FreeDefinstancesModule, nullptr, nullptr, FindDefinstances);
    DefinstancesConstruct = RegisterConstructKind(
        "definstances", "definstances", ParseDefinstances, FindDefinstances, ConstructNameSymbol,
        ConstructPrettyForm, ConstructModuleItemHeader, NextDefinstancesConstruct, LinkNextConstruct,
        DefinstancesDeletable, DeleteDefinstances, FreeDefinstances);
    RegisterClearReadyFunction("definstances", DefinstancesClearReady, 0);
    RegisterRestrictedFunction("undefinstances", 'v', NELKO_FN(UndefinstancesCommand),
                               "UndefinstancesCommand", "11w");
    RegisterSaveFunction("definstances", SaveDefinstances, 0);
    RegisterClearFunction("definstances", CreateInitialDefinstances, -1000);
    RegisterRestrictedFunction("ppdefinstances", 'v', NELKO_FN(PPDefinstancesCommand),
                               "PPDefinstancesCommand", "11w");
    RegisterRestrictedFunction("list-definstances", 'v', NELKO_FN(ListDefinstancesCommand),
                               "ListDefinstancesCommand", "01");
    RegisterRestrictedFunction("get-definstances-list", 'm', NELKO_FN(GetDefinstancesListFunction),
                               "GetDefinstancesListFunction", "01");
    RegisterRestrictedFunction("definstances-module", 'w', NELKO_FN(GetDefinstancesModuleCommand),
                               "GetDefinstancesModuleCommand", "11w");
    RegisterResetFunction("definstances", ResetDefinstances, 0);
}
