// insmoddp.cpp: modify-instance and duplicate-instance in their direct,
// message and active forms (errors INSMODDP). The language functions
// evaluate the slot-overrides first and then send a system message to the
// instance, whose handler (of USER) does the work on ?self; the switch and
// the expected override array make sure only that one send gets through.
#include "insmoddp.h"

#include <initializer_list>

#include "argacces.h"
#include "extnfunc.h"
#include "inscrpsr.h"
#include "insfun.h"
#include "insmngr.h"
#include "memalloc.h"
#include "moduldef.h"
#include "modulutl.h"
#include "msgcom.h"
#include "msgpass.h"
#include "multifld.h"
#include "object.h"
#include "objrtmch.h"
#include "prntutil.h"
#include "router.h"

namespace {

const char *const ModifyOnly = "Direct/message-modify message valid only in modify-instance.\n";
const char *const DuplicateOnly = "Direct/message-duplicate message valid only in duplicate-instance.\n";

// The override array of the modify or duplicate whose system message is
// on its way; a handler takes no other array for its argument.
DATA_OBJECT *ExpectedOverrides = nullptr;

void SetFalse(DATA_OBJECT *result)
{
    result->type = SYMBOL;
    result->value = FalseAtom;
}

const char *CalledFunctionName()
{
    return FunctionNameText((struct FunctionDefinition *)CurrentCallExpression->value);
}

void ReportMessageMisuse(int number, const char *text)
{
    WriteErrorHeader("INSMODDP", number, 0);
    WriteToLogicalName(LN_WERROR, text);
    FlagEvaluationError(1);
}

// The override array of the running system handler (frame argument
// `position`), when the message was sent by the function that alone may send
// it and carries the array that function evaluated. The switch is used up
// either way; null after the report.
bool AcceptOverrides(int position, int number, const char *text, DATA_OBJECT **array)
{
    if (!ModifyDuplicateMessageValid) {
        ReportMessageMisuse(number, text);
        return false;
    }
    ModifyDuplicateMessageValid = 0;
    DATA_OBJECT *argument = CurrentFrameArgument(position);
    if ((argument->type != EXTERNAL_ADDRESS) || (argument->value != ExpectedOverrides)) {
        ReportMessageMisuse(number, text);
        return false;
    }
    *array = (DATA_OBJECT *)argument->value;
    return true;
}

// ?self of the running handler; null after INSFUN 4 when it is stale.
INSTANCE_REC *ActiveInstance(const char *functionName)
{
    DATA_OBJECT *self = CurrentFrameArgument(0);
    auto *instance = (self->type == INSTANCE_ADDRESS) ? (INSTANCE_REC *)self->value : nullptr;
    if ((instance != nullptr) && !instance->garbage) return instance;
    ReportInvalidInstanceAddress(functionName);
    FlagEvaluationError(1);
    return nullptr;
}

bool AnswerIsFalse(const DATA_OBJECT &answer)
{
    return (answer.type == SYMBOL) && (answer.value == FalseAtom);
}

// Whether a put handler sent the value refused it: an error, or the answer
// FALSE. A put accessor answers the value it stored, so the answer FALSE
// to the value FALSE is that store, not a refusal.
bool PutRefused(const DATA_OBJECT &sent, const DATA_OBJECT &answer)
{
    if (EvaluationErrorFlag) return true;
    return AnswerIsFalse(answer) && !AnswerIsFalse(sent);
}

// Sends the slot's put message with the value; false when it was refused.
bool PutByMessage(INSTANCE_REC *instance, SLOT_DESC *slot, DATA_OBJECT *value)
{
    EXPRESSION argument{};
    argument.type = value->type;
    argument.value = (value->type == MULTIFIELD) ? (void *)value : value->value;
    DATA_OBJECT answer;
    SendToInstance(slot->overrideMessage, instance, &answer, &argument);
    return !PutRefused(*value, answer);
}

// Stores the value directly, a single value into a multifield slot as a
// multifield of one field; no access facet applies.
bool StoreDirectly(INSTANCE_REC *instance, INSTANCE_SLOT_VALUE *slot, DATA_OBJECT *value,
                   const char *location)
{
    DATA_OBJECT stored = *value;
    if (slot->desc->multifieldSlot && (value->type != MULTIFIELD)) {
        struct multifieldBlock *single = NewEphemeralMultifield(1);
        single->fields[0].type = value->type;
        single->fields[0].value = value->value;
        stored.type = MULTIFIELD;
        stored.value = single;
        stored.begin = 0;
        stored.end = 0;
    }
    return StoreSlotValue(instance, slot, &stored, location) != 0;
}

// The overrides applied to ?self of the modify handler.
void ApplyModifyOverrides(DATA_OBJECT *result, bool byMessage)
{
    SetFalse(result);
    DATA_OBJECT *array;
    if (!AcceptOverrides(1, 1, ModifyOnly, &array)) return;
    INSTANCE_REC *self = ActiveInstance("modify-instance");
    if (self == nullptr) return;
    for (DATA_OBJECT *record = array; record != nullptr; record = record->next) {
        // A put handler may have deleted ?self: its slots are gone then.
        if (self->garbage) {
            ReportInvalidInstanceAddress("modify-instance");
            FlagEvaluationError(1);
            return;
        }
        auto *name = (SYMBOL_HN *)record->supplementalInfo;
        INSTANCE_SLOT_VALUE *slot = InstanceSlotNamed(self, name);
        if (slot == nullptr) {
            ReportNoSuchSlot(ValueToString(name), "modify-instance");
            return;
        }
        bool stored = byMessage ? PutByMessage(self, slot->desc, record)
                                : StoreDirectly(self, slot, record, "modify-instance");
        if (!stored) return;
    }
    result->type = SYMBOL;
    result->value = TrueAtom;
}

// Whether the new name names the source itself, plain or qualified by the
// module the copy would be made in.
bool NamesSource(SYMBOL_HN *newName, INSTANCE_REC *source)
{
    if (newName == source->name) return true;
    const char *text = ValueToString(newName);
    unsigned separator = ScopeSeparatorPosition(text);
    if (separator == 0) return false;
    SYMBOL_HN *modulePart = ModulePartOfName(separator, text);
    if (modulePart == nullptr) return false;
    struct defmodule *module = LookupDefmodule(ValueToString(modulePart));
    return (module == source->instanceClass->header.moduleItem->theModule) &&
           (ConstructPartOfName(separator, text) == source->name);
}

bool DuplicateCopyStale(INSTANCE_REC *source, INSTANCE_REC *copy)
{
    if (!source->garbage && !copy->garbage) return false;
    ReportInvalidInstanceAddress("duplicate-instance");
    FlagEvaluationError(1);
    return true;
}

// The overrides, then the other local slots of the source, given to the copy.
bool FillDuplicate(INSTANCE_REC *source, INSTANCE_REC *copy, DATA_OBJECT *array, bool byMessage)
{
    for (DATA_OBJECT *record = array; record != nullptr; record = record->next) {
        if (DuplicateCopyStale(source, copy)) return false;
        auto *name = (SYMBOL_HN *)record->supplementalInfo;
        INSTANCE_SLOT_VALUE *slot = InstanceSlotNamed(copy, name);
        if (slot == nullptr) {
            ReportNoSuchSlot(ValueToString(name), "duplicate-instance");
            return false;
        }
        bool stored = byMessage ? PutByMessage(copy, slot->desc, record)
                                : StoreDirectly(copy, slot, record, "duplicate-instance");
        if (!stored) return false;
        // A put handler that deleted the copy has released its slots.
        if (DuplicateCopyStale(source, copy)) return false;
        slot->overridden = 1;
    }
    DEFCLASS *cls = copy->instanceClass;
    for (uint32_t i = 0; i < cls->localSlotCount; i++) {
        if (DuplicateCopyStale(source, copy)) return false;
        if (copy->localSlots[i].overridden) continue;
        DATA_OBJECT value;
        SlotValueToValueRecord(&value, &source->localSlots[i]);
        if (byMessage) {
            EXPRESSION *arguments = ExpressionFromValue(&value);
            DATA_OBJECT answer;
            SendToInstance(copy->localSlots[i].desc->overrideMessage, copy, &answer, arguments);
            FreeExpressionTree(arguments);
            if (PutRefused(value, answer)) return false;
        } else if (!StoreSlotValue(copy, &copy->localSlots[i], &value, "duplicate-instance")) {
            return false;
        }
    }
    // The put handler of the last slot may have deleted the copy too.
    return !DuplicateCopyStale(source, copy);
}

// The marks of the copy's creation end with it, whether it is kept or not:
// a later initialisation of the copy, or of an instance sharing a slot
// with it, gives the slots their defaults, and an init handler that never
// reached init-slots leaves the copy no permission to call it.
void EndCopyCreation(INSTANCE_REC *copy)
{
    copy->initializing = 0;
    DEFCLASS *cls = copy->instanceClass;
    for (uint32_t i = 0; i < cls->templateSlotCount; i++) {
        // A copy deleted meanwhile may have released its slots; its shared
        // ones are still reached through their descriptors.
        INSTANCE_SLOT_VALUE *slot = (copy->slotAddresses != nullptr) ? copy->slotAddresses[i]
                                    : cls->slotTemplate[i]->sharedStorage ? &cls->slotTemplate[i]->sharedValue
                                                                           : nullptr;
        if (slot == nullptr) continue;
        slot->overridden = 0;
        slot->needsValue = 0;
    }
}

// The copy of ?self of the duplicate handler under the new name.
void MakeDuplicateInstance(DATA_OBJECT *result, bool byMessage)
{
    SetFalse(result);
    DATA_OBJECT *array;
    if (!AcceptOverrides(2, 2, DuplicateOnly, &array)) return;
    INSTANCE_REC *source = ActiveInstance("duplicate-instance");
    if (source == nullptr) return;
    DATA_OBJECT *nameArgument = CurrentFrameArgument(1);
    if ((nameArgument->type != INSTANCE_NAME) && (nameArgument->type != SYMBOL)) {
        ReportMessageMisuse(2, DuplicateOnly);
        return;
    }
    auto *newName = (SYMBOL_HN *)nameArgument->value;
    if (NamesSource(newName, source)) {
        ReportMessageMisuse(3, "Instance copy must have a different name in duplicate-instance.\n");
        return;
    }

    short savedMessages = CreationSendsMessages;
    CreationSendsMessages = byMessage ? 1 : 0;
    INSTANCE_REC *copy = ConstructInstance(newName, source->instanceClass, 1);
    CreationSendsMessages = savedMessages;
    if (copy == nullptr) return;

    copy->busyCount++;
    // The copy is being initialised: its put handlers may write its
    // initialize-only slots, as those of a new instance's overrides may.
    short savedActive = SlotInitializationActive;
    if (byMessage) SlotInitializationActive = 1;
    bool filled = FillDuplicate(source, copy, array, byMessage);
    SlotInitializationActive = savedActive;
    if (!filled) {
        // A shared slot's marks are those of every instance using it.
        EndCopyCreation(copy);
        copy->busyCount--;
        RemoveInstance(copy);
        FlagEvaluationError(1);
        return;
    }
    DEFCLASS *cls = copy->instanceClass;
    if (byMessage) {
        for (uint32_t i = 0; i < cls->templateSlotCount; i++) copy->slotAddresses[i]->overridden = 1;
        copy->initializing = 1;
        short savedInitialization = SlotInitializationActive;
        SlotInitializationActive = 1;
        DATA_OBJECT answer;
        SendToInstance(InitMessageAtom, copy, &answer, nullptr);
        SlotInitializationActive = savedInitialization;
    }
    EndCopyCreation(copy);
    copy->busyCount--;
    if (copy->garbage) {
        FlagEvaluationError(1);
        return;
    }
    result->type = INSTANCE_NAME;
    result->value = QualifiedInstanceName(copy);
}

SYMBOL_HN *MessageNamed(const char *name)
{
    SYMBOL_HN *symbol = LookUpSymbol(name);
    return (symbol != nullptr) ? symbol : InternSymbol(name);
}

// Evaluates the overrides, finds the instance (and for a duplicate the new
// name) and sends the system message with them.
void SendOverrides(DATA_OBJECT *result, bool duplicate, const char *message)
{
    SetFalse(result);
    const char *functionName = CalledFunctionName();
    EXPRESSION *first = CurrentCallExpression->argList;
    uint32_t count;
    int error;
    DATA_OBJECT *array = EvaluateOverrideArray(duplicate ? first->nextArg->nextArg : first->nextArg,
                                               &count, &error);
    if (error) return;
    INSTANCE_REC *instance = InstanceArgument(functionName);
    if (instance == nullptr) {
        FreeOverrideArray(array, count);
        return;
    }

    EXPRESSION arrayNode{};
    arrayNode.type = EXTERNAL_ADDRESS;
    arrayNode.value = array;
    EXPRESSION nameNode{};
    EXPRESSION *arguments = &arrayNode;
    if (duplicate) {
        // The new name's expression may run user code: the instance is held
        // meanwhile, and a deletion of it is noticed.
        instance->busyCount++;
        DATA_OBJECT name;
        int named = VerifyArgumentType(functionName, 2, INSTANCE_NAME, &name);
        instance->busyCount--;
        if (named && instance->garbage) {
            ReportInvalidInstanceAddress(functionName);
            FlagEvaluationError(1);
            named = 0;
        }
        if (!named) {
            FreeOverrideArray(array, count);
            return;
        }
        nameNode.type = INSTANCE_NAME;
        nameNode.value = name.value;
        nameNode.nextArg = &arrayNode;
        arguments = &nameNode;
    }

    short savedValid = ModifyDuplicateMessageValid;
    DATA_OBJECT *savedExpected = ExpectedOverrides;
    ModifyDuplicateMessageValid = 1;
    ExpectedOverrides = array;
    SendToInstance(MessageNamed(message), instance, result, arguments);
    ModifyDuplicateMessageValid = savedValid;
    ExpectedOverrides = savedExpected;
    FreeOverrideArray(array, count);
}

void ReleaseOverrides(DATA_OBJECT *array, uint32_t count)
{
    for (uint32_t i = 0; i < count; i++) {
        ReleaseValue(&array[i]);
        ReleaseAtom(SYMBOL, array[i].supplementalInfo);
    }
}

template <void (*Active)(DATA_OBJECT *)> void WithMatchDelay(DATA_OBJECT *result)
{
    int previous = SwitchObjectMatchDelay(1);
    Active(result);
    SwitchObjectMatchDelay(previous);
}

void Register(const char *name, NelkoFunction function, const char *implementation, bool parser)
{
    RegisterRestrictedFunction(name, 'u', function, implementation, nullptr);
    if (parser) AttachFunctionParser(name, ParseInstanceCreationCall);
}

} // namespace

void RegisterModifyDuplicateFunctions(void)
{
    Register("modify-instance", NELKO_FN(InactiveModifyInstance), "InactiveModifyInstance", false);
    Register("active-modify-instance", NELKO_FN(ModifyInstance), "ModifyInstance", true);
    Register("message-modify-instance", NELKO_FN(InactiveMsgModifyInstance), "InactiveMsgModifyInstance",
             false);
    Register("active-message-modify-instance", NELKO_FN(MsgModifyInstance), "MsgModifyInstance", true);
    Register("duplicate-instance", NELKO_FN(InactiveDuplicateInstance), "InactiveDuplicateInstance", false);
    Register("active-duplicate-instance", NELKO_FN(DuplicateInstance), "DuplicateInstance", true);
    Register("message-duplicate-instance", NELKO_FN(InactiveMsgDuplicateInstance),
             "InactiveMsgDuplicateInstance", false);
    Register("active-message-duplicate-instance", NELKO_FN(MsgDuplicateInstance), "MsgDuplicateInstance",
             true);
    Register("(direct-modify)", NELKO_FN(DirectModifyMsgHandler), "DirectModifyMsgHandler", false);
    Register("(message-modify)", NELKO_FN(MsgModifyMsgHandler), "MsgModifyMsgHandler", false);
    Register("(direct-duplicate)", NELKO_FN(DirectDuplicateMsgHandler), "DirectDuplicateMsgHandler", false);
    Register("(message-duplicate)", NELKO_FN(MsgDuplicateMsgHandler), "MsgDuplicateMsgHandler", false);
    for (const char *name : {"modify-instance", "message-modify-instance", "duplicate-instance",
                             "message-duplicate-instance"})
        AttachFunctionParser(name, ParseInstanceCreationCall);
}

void ModifyInstance(DATA_OBJECT *result) { SendOverrides(result, false, "direct-modify"); }

void MsgModifyInstance(DATA_OBJECT *result) { SendOverrides(result, false, "message-modify"); }

void DuplicateInstance(DATA_OBJECT *result) { SendOverrides(result, true, "direct-duplicate"); }

void MsgDuplicateInstance(DATA_OBJECT *result) { SendOverrides(result, true, "message-duplicate"); }

void InactiveModifyInstance(DATA_OBJECT *result) { WithMatchDelay<ModifyInstance>(result); }

void InactiveMsgModifyInstance(DATA_OBJECT *result) { WithMatchDelay<MsgModifyInstance>(result); }

void InactiveDuplicateInstance(DATA_OBJECT *result) { WithMatchDelay<DuplicateInstance>(result); }

void InactiveMsgDuplicateInstance(DATA_OBJECT *result) { WithMatchDelay<MsgDuplicateInstance>(result); }

void DirectModifyMsgHandler(DATA_OBJECT *result) { ApplyModifyOverrides(result, false); }

void MsgModifyMsgHandler(DATA_OBJECT *result) { ApplyModifyOverrides(result, true); }

void DirectDuplicateMsgHandler(DATA_OBJECT *result) { MakeDuplicateInstance(result, false); }

void MsgDuplicateMsgHandler(DATA_OBJECT *result) { MakeDuplicateInstance(result, true); }

DATA_OBJECT *EvaluateOverrideArray(EXPRESSION *overrides, uint32_t *count, int *error)
{
    *error = 0;
    uint32_t n = 0;
    for (EXPRESSION *node = overrides; node != nullptr; node = node->nextArg) n++;
    n /= 2;
    *count = n;
    if (n == 0) return nullptr;
    auto *array = (DATA_OBJECT *)GetPoolBlockLong(sizeof(DATA_OBJECT) * n);
    const char *functionName = CalledFunctionName();
    uint32_t done = 0;
    EXPRESSION *override = overrides;
    for (; done < n; done++, override = override->nextArg->nextArg) {
        DATA_OBJECT *record = &array[done];
        ComputeExpressionValue(override, record);
        if (EvaluationErrorFlag) break;
        if (record->type != SYMBOL) {
            ReportArgumentTypeError(functionName, (int)done + 1, "slot name");
            FlagEvaluationError(1);
            break;
        }
        auto *name = (SYMBOL_HN *)record->value;
        if (!EvaluateIntoSlotValue(0, override->nextArg->argList, record)) break;
        // Held until the language function returns: put handlers run
        // clean-ups, and a store may release the block a value lies in.
        RetainValue(record);
        RetainAtom(SYMBOL, name);
        record->supplementalInfo = name;
        record->next = (done + 1 < n) ? &array[done + 1] : nullptr;
    }
    if (done == n) return array;
    ReleaseOverrides(array, done);
    ReturnPoolBlockLong(array, sizeof(DATA_OBJECT) * n);
    *error = 1;
    FlagEvaluationError(1);
    return nullptr;
}

void FreeOverrideArray(DATA_OBJECT *array, uint32_t count)
{
    if (array == nullptr) return;
    ReleaseOverrides(array, count);
    ReturnPoolBlockLong(array, sizeof(DATA_OBJECT) * count);
}
