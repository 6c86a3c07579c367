/* insfun.h: instance lookups used by the rest of the engine, the dummy
   instance, slot lookups by name, and the evaluation and checking of slot
   values with the reports they share. */
#ifndef INSFUN_H
#define INSFUN_H

#include <stdint.h>

#include "evaluatn.h"
#include "expressn.h"
#include "symbol.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct instance INSTANCE_REC;
struct defclass;
struct slotDescriptor;

/* Stands for an instance wherever a constant instance address is needed. */
extern INSTANCE_REC DummyInstance;

int32_t GetInstanceCount(void);
INSTANCE_REC *LookupInstanceNamed(SYMBOL_HN *name);
/* The instance's name; null for a stale instance. */
const char *InstanceNameText(INSTANCE_REC *instance);

/* The position of the slot in the class's slot template, or -1. */
int32_t SlotTemplateIndex(struct defclass *cls, SYMBOL_HN *slotName);
/* INSFUN 3, with the evaluation-error flag. */
void ReportNoSuchSlot(const char *slotName, const char *functionName);

/* Evaluates a slot's value expressions into one value: none give an empty
   multifield; one stays as it is unless a multifield is forced; several
   are gathered into a multifield. 0 when evaluation failed. */
int EvaluateIntoSlotValue(int forceMultifield, EXPRESSION *values, DATA_OBJECT *result);
/* 1 when the value may be stored in the slot; 0 after INSFUN 7, INSFUN 8
   or a constraint violation, with the evaluation-error flag. */
int CheckSlotValue(DATA_OBJECT *value, struct slotDescriptor *slot, INSTANCE_REC *instance,
                   const char *location);
/* "slot name of instance [i]" or "of class c", then " found in " and the
   location. */
void WriteSlotDescription(const char *logicalName, struct slotDescriptor *slot,
                          INSTANCE_REC *instance, const char *location);

#ifdef __cplusplus
}
#endif

#endif
