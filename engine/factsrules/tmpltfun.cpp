// tmpltfun.cpp: modify and duplicate, the dynamic check of template facts,
// and the multifield-into-single-slot error.
#include "tmpltfun.h"

#include <cstdio>

#include "cstrnchk.h"
#include "factmngr.h"
#include "prntutil.h"
#include "router.h"

void SetupModifyDuplicate(void) {}

void ReportMultifieldIntoSingleSlot(struct templateSlot *slot, struct deftemplate *deftemplate)
{
    WriteErrorHeader("TMPLTFUN", 2, 1);
    WriteToLogicalName(LN_WERROR, "Attempted to assert a multifield value \n");
    WriteToLogicalName(LN_WERROR, "into the single field slot ");
    WriteToLogicalName(LN_WERROR, (slot == nullptr) ? "<<unknown>>" : ValueToString(slot->slotName));
    WriteToLogicalName(LN_WERROR, " of deftemplate ");
    WriteToLogicalName(LN_WERROR, (deftemplate == nullptr) ? "<<unknown>>" : DeftemplateName(deftemplate));
    WriteToLogicalName(LN_WERROR, ".\n");
    FlagEvaluationError(1);
}

void CheckFactSlotConstraints(struct factRecord *fact)
{
    struct deftemplate *deftemplate = fact->deftemplate;
    if (!DynamicCheckingEnabled() || (deftemplate == nullptr) || deftemplate->implied) return;
    int32_t i = 0;
    for (struct templateSlot *slot = deftemplate->slotList; slot != nullptr; slot = slot->next, i++) {
        DATA_OBJECT value;
        value.type = fact->fields->fields[i].type;
        value.value = fact->fields->fields[i].value;
        if (slot->multislot) {
            value.begin = 0;
            value.end = static_cast<struct multifieldBlock *>(value.value)->fieldCount - 1;
        }
        int violation = CheckValueConstraints(&value, slot->constraints);
        if (violation == NO_VIOLATION) continue;
        char place[40];
        std::snprintf(place, sizeof(place), "fact f-%-5ld ", (long)fact->factIndex);
        WriteErrorHeader("CSTRNCHK", 1, 1);
        WriteToLogicalName(LN_WERROR, "Slot value ");
        WriteValue(LN_WERROR, &value);
        WriteToLogicalName(LN_WERROR, " ");
        ReportConstraintViolation(nullptr, place, 0, 0, ValueToString(slot->slotName), 0, violation,
                                  slot->constraints, 1);
        SetHaltFlag(1);
        return;
    }
}
