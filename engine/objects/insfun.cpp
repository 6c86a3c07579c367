// insfun.cpp: instance lookups and the dummy instance, slot positions by
// name, and the evaluation and checks of slot values (errors INSFUN). No
// instance can be made yet: the dummy instance, which is stale, is the only
// instance record.
#include "insfun.h"

#include "classfun.h"
#include "cstrnchk.h"
#include "multifld.h"
#include "object.h"
#include "prntutil.h"
#include "router.h"

// Until instances are built, an instance is an opaque record, and the
// dummy instance is only its address.
struct instance
{
    void *reserved;
};

INSTANCE_REC DummyInstance = {nullptr};

int32_t GetInstanceCount(void)
{
    return 0;
}

INSTANCE_REC *LookupInstanceNamed(SYMBOL_HN *name)
{
    (void)name;
    return nullptr;
}

const char *InstanceNameText(INSTANCE_REC *instance)
{
    (void)instance;
    return nullptr;
}

int32_t SlotTemplateIndex(struct defclass *cls, SYMBOL_HN *slotName)
{
    int32_t id = SlotIdOfName(slotName);
    if ((id == -1) || ((uint32_t)id > cls->highestSlotId) || (cls->slotIdMap == nullptr)) return -1;
    return (int32_t)cls->slotIdMap[id] - 1;
}

void ReportNoSuchSlot(const char *slotName, const char *functionName)
{
    WriteErrorHeader("INSFUN", 3, 0);
    WriteToLogicalName(LN_WERROR, "No such slot ");
    WriteToLogicalName(LN_WERROR, slotName);
    WriteToLogicalName(LN_WERROR, " in function ");
    WriteToLogicalName(LN_WERROR, functionName);
    WriteToLogicalName(LN_WERROR, ".\n");
    FlagEvaluationError(1);
}

int EvaluateIntoSlotValue(int forceMultifield, EXPRESSION *values, DATA_OBJECT *result)
{
    result->type = MULTIFIELD;
    result->begin = 0;
    result->end = -1;
    if (values == nullptr) {
        result->value = NewEphemeralMultifield(0);
        return 1;
    }
    if ((values->nextArg == nullptr) && !forceMultifield) ComputeExpressionValue(values, result);
    else EvaluateIntoMultifield(result, values, 1);
    return EvaluationErrorFlag ? 0 : 1;
}

int CheckSlotValue(DATA_OBJECT *value, struct slotDescriptor *slot, INSTANCE_REC *instance,
                   const char *location)
{
    if ((value->type == MULTIFIELD) && !slot->multifieldSlot) {
        WriteErrorHeader("INSFUN", 7, 0);
        WriteValue(LN_WERROR, value);
        WriteToLogicalName(LN_WERROR, " illegal for single-field ");
        WriteSlotDescription(LN_WERROR, slot, instance, location);
        WriteToLogicalName(LN_WERROR, ".\n");
        FlagEvaluationError(1);
        return 0;
    }
    if (value->type == RVOID) {
        WriteErrorHeader("INSFUN", 8, 0);
        WriteToLogicalName(LN_WERROR, "Void function illegal value for ");
        WriteSlotDescription(LN_WERROR, slot, instance, location);
        WriteToLogicalName(LN_WERROR, ".\n");
        FlagEvaluationError(1);
        return 0;
    }
    if (DynamicCheckingEnabled()) {
        int violation = CheckValueConstraints(value, slot->constraint);
        if (violation != NO_VIOLATION) {
            WriteErrorHeader("CSTRNCHK", 1, 1);
            WriteValue(LN_WERROR, value);
            WriteToLogicalName(LN_WERROR, " for ");
            WriteSlotDescription(LN_WERROR, slot, instance, location);
            ReportConstraintViolation(nullptr, nullptr, 0, 0, nullptr, 0, violation, slot->constraint, 0);
            FlagEvaluationError(1);
            return 0;
        }
    }
    return 1;
}

void WriteSlotDescription(const char *logicalName, struct slotDescriptor *slot,
                          INSTANCE_REC *instance, const char *location)
{
    WriteToLogicalName(logicalName, "slot ");
    WriteToLogicalName(logicalName, ValueToString(slot->slotName->name));
    if (instance != nullptr) {
        const char *name = InstanceNameText(instance);
        WriteToLogicalName(logicalName, " of instance [");
        if (name != nullptr) WriteToLogicalName(logicalName, name);
        WriteToLogicalName(logicalName, "]");
    } else if (slot->ownerClass != nullptr) {
        WriteToLogicalName(logicalName, " of class ");
        WriteToLogicalName(logicalName, ValueToString(slot->ownerClass->header.name));
    }
    WriteToLogicalName(logicalName, " found in ");
    if (location != nullptr) WriteToLogicalName(logicalName, location);
}
