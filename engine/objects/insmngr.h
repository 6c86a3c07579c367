/* insmngr.h: the instance manager: creating an instance (replacing one of
   the same name), initialising it from slot-overrides and defaults,
   deleting it and freeing deleted instances once nothing holds them; and
   the language functions make-instance, initialize-instance, their active
   forms and init-slots. */
#ifndef INSMNGR_H
#define INSMNGR_H

#include "evaluatn.h"
#include "expressn.h"
#include "object.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A new installed instance with placeholder slots (needsValue = mark), or
   null after a report. */
INSTANCE_REC *ConstructInstance(SYMBOL_HN *name, DEFCLASS *cls, int mark);
/* The overrides (slot-name expression, then a node whose arguments are the
   values, per override), then init; 1 when the instance was initialised. */
int RunInstanceInitialization(INSTANCE_REC *instance, EXPRESSION *overrides);
int ApplySlotOverrides(INSTANCE_REC *instance, EXPRESSION *overrides);
void InitializeSlotDefaults(INSTANCE_REC *instance);
/* Deletes without the delete message; 1 deleted, 0 refused. */
int RemoveInstance(INSTANCE_REC *instance);
void ReleaseInstanceSlots(INSTANCE_REC *instance);
/* Releases a deleted instance's slots once no firing holds the instance and
   the pattern network keeps no match of it (a deletion that waits among the
   delayed object matches leaves its matches, which rules and joins read). */
void ReleaseUnusedInstanceSlots(INSTANCE_REC *instance);
/* Sends delete to the instance, or to every instance for null; 1 when all
   of them went. */
int DeleteInstanceByMessage(INSTANCE_REC *instance);
void SendDeleteToAllInstances(void);
/* Frees the deleted instances that nothing holds any more. */
void ReclaimDeletedInstances(void);
/* The full periodic clean-up, when no evaluation or command is under way
   (a call from a host program). */
void CleanUpOutsideEvaluation(void);
void SetInstanceInstalled(INSTANCE_REC *instance, int installed);
void TraceInstanceChange(const char *arrow, INSTANCE_REC *instance);

void MakeInstanceCommand(DATA_OBJECT *result);
void InitializeInstanceCommand(DATA_OBJECT *result);
void InactiveMakeInstance(DATA_OBJECT *result);
void InactiveInitializeInstance(DATA_OBJECT *result);
void InitSlotsCommand(DATA_OBJECT *result);

#ifdef __cplusplus
}
#endif

#endif
