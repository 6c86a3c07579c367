// inscom.cpp: the set-up of the instance functions, the instance commands
// (deletion, listing, printing, conversions, predicates, class) and the
// instance interface of host programs (errors INSCOM).
#include "inscom.h"

#include <cstring>

#include "argacces.h"
#include "classcom.h"
#include "classfun.h"
#include "classini.h"
#include "commline.h"
#include "extnfunc.h"
#include "inscrpsr.h"
#include "insfile.h"
#include "insfun.h"
#include "insmngr.h"
#include "insmoddp.h"
#include "insmult.h"
#include "moduldef.h"
#include "msgfun.h"
#include "msgpass.h"
#include "prntutil.h"
#include "router.h"
#include "scanner.h"
#include "utility.h"

namespace {

// Registers the instance functions with the evaluator and implements the ones that list, delete,
// print, convert and test instances, followed by the calls open to a host program. A command
// fetches its arguments through the evaluator, turns a name or an address into an instance record,
// and answers through a result record or a plain return value. An address can outlive its
// instance, so where an argument address leads to a record, the garbage flag is tested before the
// record is used. The listing commands share one traversal id per run, which keeps a class from
// being listed twice. Deletion comes in two kinds: directly, or by a message to the instance.
void SetFalse(DATA_OBJECT *result)
{
    result->type = SYMBOL;
    result->value = FalseAtom;
}

// Only the characters are compared, not the type, so callers first make sure that the value holds
// a symbol or an instance name.
bool IsText(const DATA_OBJECT &value, const char *text)
{
    return std::strcmp(ValueToString(value.value), text) == 0;
}

// The name comes from the call being evaluated, so a C function registered under more than one
// name reports errors under the name the user wrote.
const char *CalledFunctionName()
{
    return FunctionNameText((struct FunctionDefinition *)CurrentCallExpression->value);
}

// The instance an address or name argument gives, with the report of the
// function when there is none.
INSTANCE_REC *AddressOrNamedInstance(const DATA_OBJECT &value, const char *functionName)
{
    // A deleted instance leaves its record in place with garbage set. Returning such a record
    // would hand the caller a dead instance, so this branch reports it and raises the evaluation
    // error.
    if (value.type == INSTANCE_ADDRESS) {
        auto *instance = (INSTANCE_REC *)value.value;
        if (!instance->garbage) return instance;
        ReportInvalidInstanceAddress(functionName);
        FlagEvaluationError(1);
        return nullptr;
    }
    INSTANCE_REC *instance = LookupInstanceNamed((SYMBOL_HN *)value.value);
    if (instance == nullptr) ReportNoSuchInstance(ValueToString(value.value), functionName);
    return instance;
}

// Lists the class's own instances, then goes down into the direct subclasses when inherit is set,
// and returns how many it printed. The mark makes a class reachable by two paths count once: with
// D below both B and C, the visit through C finds D marked and adds 0.
uint32_t ListClassInstances(int id, const char *logicalName, DEFCLASS *cls, int inherit, int indent)
{
    if (TestTraversalMark(cls, id)) return 0;
    SetTraversalMark(cls, id);
    uint32_t count = 0;
    // HaltFlag is tested before each instance and each subclass, so an interrupted listing ends
    // early with a partial count.
    for (INSTANCE_REC *instance = cls->firstInstance; (instance != nullptr) && !HaltFlag;
         instance = instance->nextInClass) {
        if (indent) WriteToLogicalName(logicalName, "   ");
        WriteInstanceHeading(logicalName, instance, 1);
        count++;
    }
    if (!inherit) return count;
    for (uint32_t i = 0; (i < cls->directSubclassList.classCount) && !HaltFlag; i++)
        count += ListClassInstances(id, logicalName, cls->directSubclassList.classArray[i], inherit, indent);
    return count;
}

// Works on the current module, which ListInstances sets beforehand. A class name limits the
// listing to that class; otherwise one module lists what NextVisibleInstance yields, while a run
// over all modules goes class by class.
uint32_t ListModuleInstances(int id, const char *logicalName, const char *className, int inherit,
                             int allModules)
{
    if (className != nullptr) {
        DEFCLASS *cls = LookupDefclassOfModule(QueryCurrentModule(), className);
        // allModules doubles as the indent, since the entries then stand below a module heading.
        if (cls != nullptr) return ListClassInstances(id, logicalName, cls, inherit, allModules);
        // In a run over all modules it is normal that some lack the class, and they just add 0.
        // Only a request for a single module makes the missing class an error.
        if (!allModules) ReportClassNotFound("instances", className);
        return 0;
    }
    uint32_t count = 0;
    if (allModules) {
        // Inherit is 0 here because the loop visits the classes one after another itself,
        // subclasses included.
        for (DEFCLASS *cls = NextDefclass(nullptr); cls != nullptr; cls = NextDefclass(cls))
            count += ListClassInstances(id, logicalName, cls, 0, 1);
        return count;
    }
    for (INSTANCE_REC *instance = NextVisibleInstance(nullptr); instance != nullptr;
         instance = NextVisibleInstance(instance)) {
        WriteInstanceHeading(logicalName, instance, 1);
        count++;
    }
    return count;
}

// The restriction is null because ParseInstanceCreationCall takes over the reading of the
// arguments. The function is registered before the parser is attached, since the attachment refers
// to it by name.
void RegisterWithParser(const char *name, int letter, NelkoFunction function, const char *implementation)
{
    RegisterRestrictedFunction(name, letter, function, implementation, nullptr);
    AttachFunctionParser(name, ParseInstanceCreationCall);
}

} // namespace

// The letter of each entry has to agree with the C signature: u functions fill a DATA_OBJECT, b
// functions return an int, v functions return nothing and w functions return a symbol pointer. A
// mismatch would make the evaluator call the function through the wrong type.
void RegisterInstanceFunctions(void)
{
    CreateInstanceTable();
    RegisterPrimitiveType(&InstanceEntityRecord.base, INSTANCE_ADDRESS);
    RegisterRestrictedFunction("initialize-instance", 'u', NELKO_FN(InactiveInitializeInstance),
                               "InactiveInitializeInstance", nullptr);
    RegisterWithParser("active-initialize-instance", 'u', NELKO_FN(InitializeInstanceCommand),
                       "InitializeInstanceCommand");
    RegisterRestrictedFunction("make-instance", 'u', NELKO_FN(InactiveMakeInstance),
                               "InactiveMakeInstance", nullptr);
    RegisterWithParser("active-make-instance", 'u', NELKO_FN(MakeInstanceCommand),
                       "MakeInstanceCommand");
    AttachFunctionParser("initialize-instance", ParseInstanceCreationCall);
    AttachFunctionParser("make-instance", ParseInstanceCreationCall);
    RegisterRestrictedFunction("init-slots", 'u', NELKO_FN(InitSlotsCommand), "InitSlotsCommand", "00");
    RegisterRestrictedFunction("delete-instance", 'b', NELKO_FN(DeleteInstanceCommand),
                               "DeleteInstanceCommand", "00");
    RegisterRestrictedFunction("unmake-instance", 'b', NELKO_FN(UnmakeInstanceCommand),
                               "UnmakeInstanceCommand", "1*e");
    // At most three arguments pass this restriction, so InstancesCommand can treat a count of 3 as
    // the full form.
    RegisterRestrictedFunction("instances", 'v', NELKO_FN(InstancesCommand), "InstancesCommand", "*3w");
    RegisterRestrictedFunction("ppinstance", 'v', NELKO_FN(PPInstanceCommand), "PPInstanceCommand", "00");
    RegisterRestrictedFunction("symbol-to-instance-name", 'u', NELKO_FN(SymbolToInstanceName),
                               "SymbolToInstanceName", "11w");
    RegisterRestrictedFunction("instance-name-to-symbol", 'w', NELKO_FN(InstanceNameToSymbol),
                               "InstanceNameToSymbol", "11p");
    // One or two arguments pass this restriction, so InstanceAddressCommand may take any count
    // other than 1 to mean the module form.
    RegisterRestrictedFunction("instance-address", 'u', NELKO_FN(InstanceAddressCommand),
                               "InstanceAddressCommand", "12eep");
    RegisterRestrictedFunction("instance-addressp", 'b', NELKO_FN(InstanceAddressPCommand),
                               "InstanceAddressPCommand", "11");
    RegisterRestrictedFunction("instance-namep", 'b', NELKO_FN(InstanceNamePCommand),
                               "InstanceNamePCommand", "11");
    RegisterRestrictedFunction("instance-name", 'u', NELKO_FN(InstanceNameCommand),
                               "InstanceNameCommand", "11e");
    RegisterRestrictedFunction("instancep", 'b', NELKO_FN(InstancePCommand), "InstancePCommand", "11");
    RegisterRestrictedFunction("instance-existp", 'b', NELKO_FN(InstanceExistPCommand),
                               "InstanceExistPCommand", "11e");
    RegisterRestrictedFunction("class", 'u', NELKO_FN(ClassCommand), "ClassCommand", "11");
    RegisterModifyDuplicateFunctions();
    RegisterInstanceFileCommands();
    RegisterMultifieldSlotFunctions();
    // Deleted instances stay in memory as garbage until this cleanup function reclaims them, which
    // is why the commands can still test the flag of a stale address.
    RegisterCleanupFunction("instances", ReclaimDeletedInstances, 0);
}

// Argument 0 of the current frame is the instance whose handler is running, hence the check that a
// handler is active. The instance is removed directly, whereas unmake-instance goes through
// DeleteInstanceByMessage.
int DeleteInstanceCommand(void)
{
    if (!CheckInsideHandler("delete-instance", 1)) return 0;
    return RemoveInstance((INSTANCE_REC *)CurrentFrameArgument(0)->value);
}

// Works through the arguments from left to right. An argument that gives no instance ends the
// command with 0, and instances deleted before it stay deleted; a deletion that fails only turns
// the result to 0 and the next argument is still tried.
int UnmakeInstanceCommand(void)
{
    int result = 1;
    int count = CallArgumentCount();
    for (int position = 1; position <= count; position++) {
        DATA_OBJECT value;
        RtnUnknown(position, &value);
        if (EvaluationErrorFlag) return 0;
        INSTANCE_REC *instance = nullptr;
        bool every = false;
        if ((value.type == INSTANCE_NAME) || (value.type == SYMBOL)) {
            instance = LookupInstanceNamed((SYMBOL_HN *)value.value);
            if (instance == nullptr) {
                // The star is considered only after the lookup has failed, so an instance actually
                // named * is deleted alone instead of standing for all of them.
                if (!IsText(value, "*")) {
                    ReportNoSuchInstance(ValueToString(value.value), "unmake-instance");
                    return 0;
                }
                every = true;
            }
        } else if (value.type == INSTANCE_ADDRESS) {
            instance = (INSTANCE_REC *)value.value;
            if (instance->garbage) {
                ReportInvalidInstanceAddress("unmake-instance");
                FlagEvaluationError(1);
                return 0;
            }
        } else {
            ReportArgumentTypeError("unmake-instance", position,
                                    "instance-address, instance-name, or the symbol *");
            FlagEvaluationError(1);
            return 0;
        }
        // The instance is null here only for the star, and null asks for the deletion of all
        // instances. The return that follows leaves later arguments unevaluated, as they have
        // nothing left to name.
        if (!DeleteInstanceByMessage(instance)) result = 0;
        if (every) return result;
    }
    return result;
}

// Each argument is optional and narrows or widens the defaults, which are the current module, no
// class and no subclasses. The arguments are checked completely before anything is printed.
void InstancesCommand(void)
{
    int count = CallArgumentCount();
    struct defmodule *module = QueryCurrentModule();
    const char *className = nullptr;
    int inherit = 0;
    DATA_OBJECT argument;
    if (count >= 1) {
        if (!VerifyArgumentType("instances", 1, SYMBOL, &argument)) return;
        if (IsText(argument, "*")) {
            // A null module tells ListInstances to go through every module.
            module = nullptr;
        } else {
            module = LookupDefmodule(ValueToString(argument.value));
            if (module == nullptr) {
                FlagEvaluationError(1);
                ReportArgumentTypeError("instances", 1, "defmodule name");
                return;
            }
        }
    }
    if (count >= 2) {
        if (!VerifyArgumentType("instances", 2, SYMBOL, &argument)) return;
        className = ValueToString(argument.value);
        // The class lookup comes before the test for the star, so a class named * would win. The
        // text is kept rather than the class found, because ListModuleInstances looks it up again
        // in each module.
        if (LookupDefclassOfModule(module, className) == nullptr) {
            if (std::strcmp(className, "*") != 0) {
                ReportClassNotFound("instances", className);
                return;
            }
            className = nullptr;
        }
    }
    if (count == 3) {
        if (!VerifyArgumentType("instances", 3, SYMBOL, &argument)) return;
        if (!IsText(argument, "inherit")) {
            FlagEvaluationError(1);
            ReportArgumentTypeError("instances", 3, "keyword \"inherit\"");
            return;
        }
        inherit = 1;
    }
    ListInstances(LN_WDISPLAY, module, className, inherit);
}

// One traversal id covers the whole run, so a class reached from two modules is listed under the
// first of them only.
void ListInstances(const char *logicalName, struct defmodule *module, const char *className,
                   int inherit)
{
    int id = ObtainTraversalId();
    // Leaving here is clean because neither the id nor the saved module is held yet; past this
    // point both have to be given back.
    if (id == -1) return;
    // The listing changes the current module, so the caller's module is saved here and restored
    // before the total is written.
    PushCurrentModule();
    uint32_t count = 0;
    if (module != nullptr) {
        SetCurrentModule(module);
        count = ListModuleInstances(id, logicalName, className, inherit, 0);
    } else {
        for (struct defmodule *each = GetNextDefmodule(nullptr); each != nullptr;
             each = GetNextDefmodule(each)) {
            WriteToLogicalName(logicalName, NameOfDefmodule(each));
            WriteToLogicalName(logicalName, ":\n");
            SetCurrentModule(each);
            count += ListModuleInstances(id, logicalName, className, inherit, 1);
        }
    }
    PopCurrentModule();
    ReleaseTraversalId();
    // After a halt the count is partial, so no total is written.
    if (!HaltFlag) WriteItemTotal(logicalName, (int32_t)count, "instance", "instances");
}

// Takes the instance from the handler's frame as delete-instance does. The newline separates the
// parts of the form, where InstancePPForm passes a blank to keep them on one line.
void PPInstanceCommand(void)
{
    if (!CheckInsideHandler("ppinstance", 1)) return;
    WriteInstancePrettyForm(LN_WDISPLAY, (INSTANCE_REC *)CurrentFrameArgument(0)->value, "\n");
    WriteToLogicalName(LN_WDISPLAY, "\n");
}

// Only the type changes: the result shares the symbol of the argument. Nothing is looked up, so
// the name need not belong to an existing instance.
void SymbolToInstanceName(DATA_OBJECT *result)
{
    DATA_OBJECT argument;
    if (!VerifyArgumentType("symbol-to-instance-name", 1, SYMBOL, &argument)) {
        SetFalse(result);
        return;
    }
    result->type = INSTANCE_NAME;
    result->value = argument.value;
}

// The reverse conversion, again on the same symbol. A wrong argument gives the FALSE symbol,
// because a w function has to return a symbol in any case.
void *InstanceNameToSymbol(void)
{
    DATA_OBJECT argument;
    if (!VerifyArgumentType("instance-name-to-symbol", 1, INSTANCE_NAME, &argument)) return FalseAtom;
    return argument.value;
}

// One argument is an address or a name; two are a module and a name. FALSE is stored first, so
// that each early return leaves a complete result.
void InstanceAddressCommand(DATA_OBJECT *result)
{
    SetFalse(result);
    DATA_OBJECT argument;
    INSTANCE_REC *instance = nullptr;
    if (CallArgumentCount() == 1) {
        if (!VerifyArgumentType("instance-address", 1, INSTANCE_OR_INSTANCE_NAME, &argument)) return;
        instance = AddressOrNamedInstance(argument, "instance-address");
    } else {
        if (!VerifyArgumentType("instance-address", 1, SYMBOL, &argument)) return;
        struct defmodule *module = nullptr;
        bool imports = IsText(argument, "*");
        if (!imports) {
            module = LookupDefmodule(ValueToString(argument.value));
            if (module == nullptr) {
                ReportArgumentTypeError("instance-address", 1, "module name");
                FlagEvaluationError(1);
                return;
            }
        }
        if (!VerifyArgumentType("instance-address", 2, INSTANCE_NAME, &argument)) return;
        auto *name = (SYMBOL_HN *)argument.value;
        // The star searches from the current module with imports switched on. A named module is
        // searched with imports off.
        if (imports) instance = LookupInstanceOfModule(name, QueryCurrentModule(), QueryCurrentModule(), 1);
        else instance = LookupInstanceOfModule(name, module, QueryCurrentModule(), 0);
        if (instance == nullptr) ReportNoSuchInstance(ValueToString(name), "instance-address");
    }
    if (instance == nullptr) return;
    result->type = INSTANCE_ADDRESS;
    result->value = instance;
}

// Tests the type alone, so the address of a deleted instance still counts as an address.
int InstanceAddressPCommand(void)
{
    DATA_OBJECT argument;
    RtnUnknown(1, &argument);
    return argument.type == INSTANCE_ADDRESS;
}

// True for a value of the name type even when no instance bears that name.
int InstanceNamePCommand(void)
{
    DATA_OBJECT argument;
    RtnUnknown(1, &argument);
    return argument.type == INSTANCE_NAME;
}

int InstancePCommand(void)
{
    DATA_OBJECT argument;
    RtnUnknown(1, &argument);
    return (argument.type == INSTANCE_ADDRESS) || (argument.type == INSTANCE_NAME);
}

// Unlike symbol-to-instance-name, this requires the instance to exist: a name is looked up too,
// and a miss leaves the FALSE stored at the start.
void InstanceNameCommand(DATA_OBJECT *result)
{
    SetFalse(result);
    DATA_OBJECT argument;
    if (!VerifyArgumentType("instance-name", 1, INSTANCE_OR_INSTANCE_NAME, &argument)) return;
    INSTANCE_REC *instance = AddressOrNamedInstance(argument, "instance-name");
    if (instance == nullptr) return;
    result->type = INSTANCE_NAME;
    result->value = instance->name;
}

// A missing or deleted instance is an ordinary answer of 0 here, without a report. Only a value of
// another type is an error.
int InstanceExistPCommand(void)
{
    DATA_OBJECT argument;
    RtnUnknown(1, &argument);
    if (argument.type == INSTANCE_ADDRESS) return !((INSTANCE_REC *)argument.value)->garbage;
    if ((argument.type == INSTANCE_NAME) || (argument.type == SYMBOL))
        return LookupInstanceNamed((SYMBOL_HN *)argument.value) != nullptr;
    ReportArgumentTypeError("instance-existp", 1, "instance name, instance address or symbol");
    FlagEvaluationError(1);
    return 0;
}

// An instance answers with its own class, other values with the class kept for their primitive
// type. An evaluation error in the argument leaves FALSE as the result.
void ClassCommand(DATA_OBJECT *result)
{
    SetFalse(result);
    const char *functionName = CalledFunctionName();
    DATA_OBJECT argument;
    RtnUnknown(1, &argument);
    if (EvaluationErrorFlag) return;
    DEFCLASS *cls = nullptr;
    if ((argument.type == INSTANCE_ADDRESS) || (argument.type == INSTANCE_NAME)) {
        INSTANCE_REC *instance = AddressOrNamedInstance(argument, functionName);
        if (instance == nullptr) return;
        cls = instance->instanceClass;
    } else if (argument.type <= FACT_ADDRESS) {
        // The type code serves as the index, and the bound keeps codes above FACT_ADDRESS from
        // reading past the part of the table meant for lookups. Those codes leave cls null and end
        // in the error below.
        cls = PrimitiveTypeClasses[argument.type];
    }
    if (cls == nullptr) {
        WriteErrorHeader("INSCOM", 1, 0);
        WriteToLogicalName(LN_WERROR, "Undefined type in function ");
        WriteToLogicalName(LN_WERROR, functionName);
        WriteToLogicalName(LN_WERROR, ".\n");
        FlagEvaluationError(1);
        return;
    }
    result->type = SYMBOL;
    result->value = cls->header.name;
}

// For null the whole list is tried even after a failure, which only turns the result to 0.
int RemoveInstanceOrAll(INSTANCE_REC *instance)
{
    if (instance != nullptr) return RemoveInstance(instance);
    int all = 1;
    for (INSTANCE_REC *each = InstanceListHead; each != nullptr;) {
        // The successor is read before the removal, because removing an instance changes the list
        // it is linked in.
        INSTANCE_REC *next = each->nextInList;
        if (!RemoveInstance(each)) all = 0;
        each = next;
    }
    CleanUpOutsideEvaluation();
    return all;
}

// Opens the text as an input source, parses one form and evaluates it. Any failure leaves the
// initial FALSE in the result, which leads to a null return.
INSTANCE_REC *MakeInstanceFromText(const char *text)
{
    static const char *const Source = "***MKINS***";
    if (!BeginStringInput(Source, text, 0)) return nullptr;
    DATA_OBJECT result;
    SetFalse(&result);
    struct scanToken token;
    ScanToken(Source, &token);
    if (token.type == LEFT_PAREN) {
        // The parser frees the call node itself when it fails, so a null return leaves nothing to
        // free here.
        EXPRESSION *call = ParseInstanceFileForm(
            NewExpressionNode(FUNCTION_CALL, LookupFunction("make-instance")), Source);
        if (call != nullptr) {
            ScanToken(Source, &token);
            // Nothing may follow the form: "(a of B) x" is a syntax error and makes no instance,
            // since evaluation waits for this test.
            if (token.type == END_OF_INPUT) ComputeExpressionValue(call, &result);
            else ReportSyntaxError("instance definition");
            FreeExpressionTree(call);
        }
    } else {
        ReportSyntaxError("instance definition");
    }
    EndStringInput(Source);
    INSTANCE_REC *instance = nullptr;
    // FALSE is itself a symbol, so it has to be excluded by identity; otherwise a failed call
    // would look up an instance named FALSE.
    if ((result.type == INSTANCE_NAME) || ((result.type == SYMBOL) && (result.value != FalseAtom)))
        instance = LookupInstanceNamed((SYMBOL_HN *)result.value);
    CleanUpOutsideEvaluation();
    return instance;
}

// The name is interned, so a new symbol is created when needed, and the instance is constructed
// without running its initialization.
INSTANCE_REC *NewUninitializedInstance(DEFCLASS *cls, const char *name)
{
    return ConstructInstance(InternSymbol(name), cls, 0);
}

// The symbol is looked up without being created. A text that is no symbol yet cannot name an
// instance, so the search is skipped. A null module means the current one.
INSTANCE_REC *LookupInstanceByText(struct defmodule *module, const char *name, int searchImports)
{
    SYMBOL_HN *symbol = LookUpSymbol(name);
    if (symbol == nullptr) return nullptr;
    return LookupInstanceOfModule(symbol, (module != nullptr) ? module : QueryCurrentModule(),
                                  QueryCurrentModule(), searchImports);
}

void ReadSlotValue(INSTANCE_REC *instance, const char *slotName, DATA_OBJECT *result)
{
    // The garbage test comes first, so the slots of a stale instance are not searched; it is then
    // treated like a missing slot.
    INSTANCE_SLOT_VALUE *slot = instance->garbage ? nullptr : InstanceSlotByText(instance, slotName);
    if (slot == nullptr) {
        FlagEvaluationError(1);
        SetFalse(result);
        return;
    }
    SlotValueToValueRecord(result, slot);
    PropagateValueDepth(result);
}

// A stale instance, an unknown slot and a null value all give 0 with the evaluation-error flag
// set. The outcome of the store is kept aside while the cleanup runs.
int AssignSlotValue(INSTANCE_REC *instance, const char *slotName, DATA_OBJECT *value)
{
    INSTANCE_SLOT_VALUE *slot = instance->garbage ? nullptr : InstanceSlotByText(instance, slotName);
    if ((slot == nullptr) || (value == nullptr)) {
        FlagEvaluationError(1);
        return 0;
    }
    int stored = StoreSlotValue(instance, slot, value, "external put");
    CleanUpOutsideEvaluation();
    return stored;
}

void InstancePPForm(char *buffer, size_t size, INSTANCE_REC *instance)
{
    static const char *const Destination = "***InstancePPForm***";
    // In both cases the buffer is left untouched, without even a terminator, so a caller who may
    // pass a stale instance should fill it beforehand. A size of 80 leaves room for 79 characters.
    if (instance->garbage || (size == 0)) return;
    // The destination keeps its last byte for the terminator.
    if (!BeginStringOutput(Destination, buffer, (int32_t)size)) return;
    WriteInstancePrettyForm(Destination, instance, " ");
    EndStringOutput(Destination);
}
