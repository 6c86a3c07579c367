// insmult.cpp: the multifield slot functions (errors INSMULT). Each reads
// the slot, the positions and the new fields, builds the new value with the
// range operations of the multifield library, and stores it through the
// slot's put message (message forms) or directly into ?self (direct forms).
#include "insmult.h"

#include "argacces.h"
#include "expressn.h"
#include "extnfunc.h"
#include "insfun.h"
#include "msgfun.h"
#include "msgpass.h"
#include "multifun.h"
#include "object.h"
#include "prntutil.h"
#include "router.h"

namespace {

// Decides which arguments a call reads: Replace takes two positions and new fields, Insert one
// position and new fields, Delete two positions and no fields.
enum class Edit { Replace, Insert, Delete };

// What a call names the function by, whichever of its two names was used.
const char *MessageFormText(Edit edit)
{
    switch (edit) {
    case Edit::Replace: return "slot-replace$";
    case Edit::Insert: return "slot-insert$";
    default: return "slot-delete$";
    }
}

const char *DirectFormText(Edit edit)
{
    switch (edit) {
    case Edit::Replace: return "direct-slot-replace$";
    case Edit::Insert: return "direct-slot-insert$";
    default: return "direct-slot-delete$";
    }
}

// The text StoreSlotValue gets as its location: the name from DirectFormText with "function " in
// front. The two switches must be changed together.
const char *DirectFormLocation(Edit edit)
{
    switch (edit) {
    case Edit::Replace: return "function direct-slot-replace$";
    case Edit::Insert: return "function direct-slot-insert$";
    default: return "function direct-slot-delete$";
    }
}

void SetFalse(DATA_OBJECT *result)
{
    result->type = SYMBOL;
    result->value = FalseAtom;
}

// Argument 1 as an instance; null after a report.
INSTANCE_REC *MultifieldSlotInstanceArgument(const char *text)
{
    DATA_OBJECT argument;
    if (!VerifyArgumentType(text, 1, INSTANCE_OR_INSTANCE_NAME, &argument)) return nullptr;
    // An address may outlive its instance, so the garbage mark is tested before the pointer is
    // handed on. The other accepted argument types carry a name, which is looked up instead.
    if (argument.type == INSTANCE_ADDRESS) {
        auto *instance = (INSTANCE_REC *)argument.value;
        if (!instance->garbage) return instance;
        ReportInvalidInstanceAddress(text);
        FlagEvaluationError(1);
        return nullptr;
    }
    INSTANCE_REC *instance = LookupInstanceNamed((SYMBOL_HN *)argument.value);
    if (instance == nullptr) ReportNoSuchInstance(ValueToString(argument.value), text);
    return instance;
}

// An integer argument; false after the type report.
bool PositionArgument(EXPRESSION *argument, const char *text, int position, int32_t *result)
{
    DATA_OBJECT value;
    // A null argument, meaning the call has run out of arguments, is not evaluated. It leaves
    // value unset and falls through to the type report below.
    if (argument != nullptr) ComputeExpressionValue(argument, &value);
    // Tested before the type, so an expression that failed by itself does not get a second report
    // about its type.
    if (EvaluationErrorFlag) return false;
    // The null test has to come first, because value.type is only set when there was an argument
    // to evaluate.
    if ((argument == nullptr) || (value.type != INTEGER)) {
        ReportArgumentTypeError(text, position, "integer");
        FlagEvaluationError(1);
        return false;
    }
    *result = ValueToLong(value.value);
    return true;
}

// Asked again after argument expressions have run, since these may delete the instance. The caller
// must hold the instance so that its garbage mark can still be read.
bool StillValid(INSTANCE_REC *instance, const char *text)
{
    if (!instance->garbage) return true;
    ReportInvalidInstanceAddress(text);
    FlagEvaluationError(1);
    return false;
}

// The slot named by the argument, the positions and the new fields. The
// instance is held while the arguments run, since they may delete it.
INSTANCE_SLOT_VALUE *ReadEditArguments(Edit edit, const char *text, INSTANCE_REC *instance,
                                       EXPRESSION *slotArgument, int32_t *first, int32_t *last,
                                       DATA_OBJECT *value)
{
    // Keeps the count balanced on every return below. The destructor runs after the return
    // expression is computed, so the last StillValid test still happens under the hold. Copying is
    // forbidden because a copy would lower the count a second time.
    struct BusyHold {
        INSTANCE_REC *instance;
        explicit BusyHold(INSTANCE_REC *held) : instance(held) { instance->busyCount++; }
        ~BusyHold() { instance->busyCount--; }
        BusyHold(const BusyHold &) = delete;
        BusyHold &operator=(const BusyHold &) = delete;
    } hold(instance);

    // The number of the slot argument in reports. Direct forms pass the head of the argument list,
    // giving slot 1 and positions 2 and 3; message forms have the instance first, giving slot 2
    // and positions 3 and 4.
    int base = (slotArgument == CurrentCallExpression->argList) ? 1 : 2;
    // The tests below take a set flag to mean that the argument just evaluated failed, so it has
    // to start clear.
    FlagEvaluationError(0);
    DATA_OBJECT name;
    ComputeExpressionValue(slotArgument, &name);
    if (EvaluationErrorFlag) return nullptr;
    if (name.type != SYMBOL) {
        ReportArgumentTypeError(text, base, "symbol");
        FlagEvaluationError(1);
        return nullptr;
    }
    // The slot name's expression may have deleted the instance, so this must precede the slot
    // lookup.
    if (!StillValid(instance, text)) return nullptr;
    INSTANCE_SLOT_VALUE *slot = InstanceSlotNamed(instance, (SYMBOL_HN *)name.value);
    if (slot == nullptr) {
        ReportNoSuchSlot(ValueToString(name.value), text);
        return nullptr;
    }
    if (!slot->desc->multifieldSlot) {
        WriteErrorHeader("INSMULT", 1, 0);
        WriteToLogicalName(LN_WERROR, "Function ");
        WriteToLogicalName(LN_WERROR, text);
        WriteToLogicalName(LN_WERROR, " cannot be used on single-field slot ");
        WriteToLogicalName(LN_WERROR, ValueToString(name.value));
        WriteToLogicalName(LN_WERROR, " in instance ");
        WriteToLogicalName(LN_WERROR, ValueToString(instance->name));
        WriteToLogicalName(LN_WERROR, ".\n");
        FlagEvaluationError(1);
        return nullptr;
    }
    EXPRESSION *next = slotArgument->nextArg;
    if (!PositionArgument(next, text, base + 1, first)) return nullptr;
    // next is not null here, because PositionArgument refuses a missing argument.
    next = next->nextArg;
    // For Insert, last keeps the caller's 0 and EditedValue does not read it.
    if (edit != Edit::Insert) {
        if (!PositionArgument(next, text, base + 2, last)) return nullptr;
        next = next->nextArg;
    }
    // All the arguments left in the chain together make up the new fields. For Delete the value
    // record stays unset and must not be read.
    if (edit != Edit::Delete) {
        if (!EvaluateIntoSlotValue(1, next, value)) return nullptr;
    }
    // The position and value expressions ran after the slot was found, and a deletion by one of
    // them would leave the slot pointer stale.
    return StillValid(instance, text) ? slot : nullptr;
}

// The slot's value with the edit applied; false after the range report.
bool EditedValue(Edit edit, INSTANCE_SLOT_VALUE *slot, int32_t first, int32_t last, DATA_OBJECT *value,
                 const char *text, DATA_OBJECT *edited)
{
    DATA_OBJECT current;
    // The edit works from the slot's present value and writes its outcome to a separate record, so
    // the slot itself changes only when the caller stores that record.
    SlotValueToValueRecord(&current, slot);
    int done;
    switch (edit) {
    case Edit::Replace: done = MultifieldReplaceRange(edited, &current, first, last, value, text); break;
    case Edit::Insert: done = MultifieldInsertAt(edited, &current, first, value, text); break;
    default: done = MultifieldDeleteRange(edited, &current, first, last, text); break;
    }
    if (!done) FlagEvaluationError(1);
    return done != 0;
}

void EditByMessage(Edit edit, DATA_OBJECT *result)
{
    // FALSE stands as the answer for each early return; otherwise the send fills in the result.
    SetFalse(result);
    const char *text = MessageFormText(edit);
    INSTANCE_REC *instance = MultifieldSlotInstanceArgument(text);
    if (instance == nullptr) return;
    int32_t first = 0, last = 0;
    DATA_OBJECT value, edited;
    INSTANCE_SLOT_VALUE *slot =
        ReadEditArguments(edit, text, instance, CurrentCallExpression->argList->nextArg, &first, &last, &value);
    if ((slot == nullptr) || !EditedValue(edit, slot, first, last, &value, text, &edited)) return;
    EXPRESSION argument{};
    argument.type = MULTIFIELD;
    // A multifield argument points to the whole value record, not to the record's value field. The
    // record is a local, so it has to last until the send returns.
    argument.value = &edited;
    SendToInstance(slot->desc->overrideMessage, instance, result, &argument);
}

int EditDirectly(Edit edit)
{
    const char *text = DirectFormText(edit);
    // Must pass before the frame is read: argument 0 is ?self only while a message handler is
    // running.
    if (!CheckInsideHandler(text, 1)) return 0;
    auto *self = (INSTANCE_REC *)CurrentFrameArgument(0)->value;
    int32_t first = 0, last = 0;
    DATA_OBJECT value, edited;
    // Passing the head of the argument list is what makes ReadEditArguments number the slot as
    // argument 1. It also checks that ?self has not been deleted.
    INSTANCE_SLOT_VALUE *slot =
        ReadEditArguments(edit, text, self, CurrentCallExpression->argList, &first, &last, &value);
    if ((slot == nullptr) || !EditedValue(edit, slot, first, last, &value, text, &edited)) return 0;
    return StoreSlotValue(self, slot, &edited, DirectFormLocation(edit));
}

} // namespace

void RegisterMultifieldSlotFunctions(void)
{
    struct Registration {
        const char *name;
        // In the table, 'b' goes with the functions that return an int and 'u' with those that
        // fill a result record.
        int letter;
        NelkoFunction function;
        const char *implementation;
        // The leading digit agrees with the fewest arguments the command reads: 4 for the direct
        // replace (slot, two positions, one value), 5 for the message form, which also takes the
        // instance.
        const char *restrictions;
    };
    // Each command is entered under two names with the same letter and restrictions, so a change
    // to one row belongs in its twin as well.
    static const Registration Table[] = {
        {"direct-mv-replace", 'b', NELKO_FN(DirectMVReplaceCommand), "DirectMVReplaceCommand", "4**wii"},
        {"direct-mv-insert", 'b', NELKO_FN(DirectMVInsertCommand), "DirectMVInsertCommand", "3**wi"},
        {"direct-mv-delete", 'b', NELKO_FN(DirectMVDeleteCommand), "DirectMVDeleteCommand", "33iw"},
        {"mv-slot-replace", 'u', NELKO_FN(MVSlotReplaceCommand), "MVSlotReplaceCommand", "5*uewii"},
        {"mv-slot-insert", 'u', NELKO_FN(MVSlotInsertCommand), "MVSlotInsertCommand", "4*uewi"},
        {"mv-slot-delete", 'u', NELKO_FN(MVSlotDeleteCommand), "MVSlotDeleteCommand", "44iew"},
        {"slot-direct-replace$", 'b', NELKO_FN(DirectMVReplaceCommand), "DirectMVReplaceCommand", "4**wii"},
        {"slot-direct-insert$", 'b', NELKO_FN(DirectMVInsertCommand), "DirectMVInsertCommand", "3**wi"},
        {"slot-direct-delete$", 'b', NELKO_FN(DirectMVDeleteCommand), "DirectMVDeleteCommand", "33iw"},
        {"slot-replace$", 'u', NELKO_FN(MVSlotReplaceCommand), "MVSlotReplaceCommand", "5*uewii"},
        {"slot-insert$", 'u', NELKO_FN(MVSlotInsertCommand), "MVSlotInsertCommand", "4*uewi"},
        {"slot-delete$", 'u', NELKO_FN(MVSlotDeleteCommand), "MVSlotDeleteCommand", "44iew"},
    };
    for (const Registration &entry : Table)
        RegisterRestrictedFunction(entry.name, entry.letter, entry.function, entry.implementation,
                                   entry.restrictions);
}

void MVSlotReplaceCommand(DATA_OBJECT *result) { EditByMessage(Edit::Replace, result); }

void MVSlotInsertCommand(DATA_OBJECT *result) { EditByMessage(Edit::Insert, result); }

void MVSlotDeleteCommand(DATA_OBJECT *result) { EditByMessage(Edit::Delete, result); }

// The direct forms return a plain int: 0 when the call is refused before the store, otherwise what
// StoreSlotValue returns.
int DirectMVReplaceCommand(void) { return EditDirectly(Edit::Replace); }

int DirectMVInsertCommand(void) { return EditDirectly(Edit::Insert); }

int DirectMVDeleteCommand(void) { return EditDirectly(Edit::Delete); }
