/* insfun.h: the instance table, the instance list and the deleted-instance
   list with the switches of the instance manager; lookups of instances by
   name with module scope, iteration, counts, the instance entity record,
   printed forms and the common instance reports; and the evaluation,
   checking and storing of slot values. */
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
struct defmodule;
struct slotDescriptor;
struct instanceSlot;
struct entityTypeRecord;

#define INSTANCE_TABLE_HASH_SIZE 683

/* A deleted instance that something still holds. */
struct deletedInstance {
    INSTANCE_REC *instance;
    struct deletedInstance *next;
};

/* Stands for an instance wherever a constant instance address is needed;
   it is stale, so every instance operation refuses it. */
extern INSTANCE_REC DummyInstance;
/* The operations of instances as values and pattern entities (type 7). */
extern struct entityTypeRecord InstanceEntityRecord;

/* The instance table (null until the set-up), the list of every instance in
   creation order, the number of installed instances, the deleted instances
   still held (newest first) and the record being constructed. */
extern INSTANCE_REC **InstanceTable;
extern INSTANCE_REC *InstanceListHead;
extern INSTANCE_REC *InstanceListTail;
extern uint32_t InstanceCount;
extern struct deletedInstance *DeletedInstances;
extern INSTANCE_REC *InstanceUnderConstruction;

/* While set, deleted instances always wait on the deleted list. */
extern short HoldDeletedInstances;
/* Set while the overrides and the initialisation of a creation run: writes
   of initialize-only slots are allowed then. */
extern short SlotInitializationActive;
/* Creation replaces and initialises by message (delete, init) when set. */
extern short CreationSendsMessages;
/* Set only while modify-instance or duplicate-instance sends its message. */
extern short ModifyDuplicateMessageValid;
/* While set, an instance address prints as its name in brackets (save). */
extern short InstanceAddressesAsNamesOnPrint;

void CreateInstanceTable(void);
/* Beside the table's buckets an index finds the first record of a name and
   the last record of a bucket at once; records enter and leave the table
   only through these two, which keep it. A record goes after the given one,
   or at the head of its bucket for null. */
void LinkInstanceIntoTable(INSTANCE_REC *instance, INSTANCE_REC *after);
void UnlinkInstanceFromTable(INSTANCE_REC *instance);
/* The first record of the name in its bucket; the last record of a bucket. */
INSTANCE_REC *FirstInstanceOfName(SYMBOL_HN *name);
INSTANCE_REC *LastInstanceOfBucket(unsigned bucket);

/* (the name's symbol bucket x 11329) mod 683. */
unsigned InstanceHashIndex(SYMBOL_HN *name);
/* The instance of the name: plain names in the current module, "::x"
   through the imports too, "M::x" in module M as the current module sees
   its classes. */
INSTANCE_REC *LookupInstanceNamed(SYMBOL_HN *name);
INSTANCE_REC *LookupInstanceOfModule(SYMBOL_HN *name, struct defmodule *module,
                                     struct defmodule *accessModule, int searchImports);
/* The position of the slot in the class's slot template, or -1. */
int32_t SlotTemplateIndex(struct defclass *cls, SYMBOL_HN *slotName);
struct instanceSlot *InstanceSlotNamed(INSTANCE_REC *instance, SYMBOL_HN *slotName);
struct instanceSlot *InstanceSlotByText(INSTANCE_REC *instance, const char *slotName);

/* Walks; a stale instance ends each of them. */
INSTANCE_REC *NextInstance(INSTANCE_REC *instance);
INSTANCE_REC *NextVisibleInstance(INSTANCE_REC *instance);
INSTANCE_REC *NextInstanceOfClass(struct defclass *cls, INSTANCE_REC *instance);

uint32_t GetInstanceCount(void);
int InstanceIsValid(INSTANCE_REC *instance);
/* The instance's name; null for a stale instance. */
const char *InstanceNameText(INSTANCE_REC *instance);
struct defclass *ClassOfInstance(INSTANCE_REC *instance);
int InstancesChangedFlag(void);
void StoreInstancesChangedFlag(int value);

void IncrementInstanceBusyCount(void *instance);
void DecrementInstanceBusyCount(void *instance);
void RaiseInstanceBasisCount(void *instance);
void LowerInstanceBasisCount(void *instance);
void RematchInstance(void *instance);

/* The name, prefixed by its class's module when that is not current. */
SYMBOL_HN *QualifiedInstanceName(INSTANCE_REC *instance);
void WriteInstanceShortForm(const char *logicalName, void *instance);
void WriteInstanceLongForm(const char *logicalName, void *instance);
/* "[name] of class", the class module-qualified when not current. */
void WriteInstanceHeading(const char *logicalName, INSTANCE_REC *instance, int newline);
void WriteInstancePrettyForm(const char *logicalName, INSTANCE_REC *instance,
                             const char *separator);

/* The instance argument 1 gives (an address, name or symbol); null after
   a report with the evaluation-error flag. */
INSTANCE_REC *InstanceArgument(const char *functionName);
/* INSFUN 2 and INSFUN 3 set the evaluation-error flag; INSFUN 4 leaves it
   to the caller. */
void ReportNoSuchInstance(const char *name, const char *functionName);
void ReportNoSuchSlot(const char *slotName, const char *functionName);
void ReportInvalidInstanceAddress(const char *functionName);

/* Evaluates a slot's value expressions into one value: none give an empty
   multifield; one stays as it is unless a multifield is forced; several
   are gathered into a multifield. 0 when evaluation failed. */
int EvaluateIntoSlotValue(int forceMultifield, EXPRESSION *values, DATA_OBJECT *result);
/* 1 when the value may be stored in the slot; 0 after INSFUN 7, INSFUN 8
   or a constraint violation, with the evaluation-error flag. */
int CheckSlotValue(DATA_OBJECT *value, struct slotDescriptor *slot, INSTANCE_REC *instance,
                   const char *location);
/* The slot's value as a value record covering all its fields. */
void SlotValueToValueRecord(DATA_OBJECT *result, struct instanceSlot *slot);
/* Checks, then stores: 1 stored, 0 refused. */
int StoreSlotValue(INSTANCE_REC *instance, struct instanceSlot *slot, DATA_OBJECT *value,
                   const char *location);
int StoreSlotValueUnchecked(INSTANCE_REC *instance, struct instanceSlot *slot,
                            DATA_OBJECT *value);
/* "slot name of instance [i]" or "of class c", then " found in " and the
   location or, without one, the running message handler. */
void WriteSlotDescription(const char *logicalName, struct slotDescriptor *slot,
                          INSTANCE_REC *instance, const char *location);
/* Tells the object network of a shared slot's change in every instance of
   the class and its subclasses that uses the descriptor. */
void QueueSharedSlotChange(int traversalId, struct defclass *cls, struct slotDescriptor *slot);

#ifdef __cplusplus
}
#endif

#endif
