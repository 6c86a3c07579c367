/* insmult.h: replacing, inserting and deleting fields of an instance's
   multifield slot: the message forms (slot-replace$, slot-insert$,
   slot-delete$), which store through the slot's put message, and the direct
   forms inside message handlers (slot-direct-replace$, slot-direct-insert$,
   slot-direct-delete$), with their older names (errors INSMULT). */
#ifndef INSMULT_H
#define INSMULT_H

#include "evaluatn.h"

#ifdef __cplusplus
extern "C" {
#endif

void RegisterMultifieldSlotFunctions(void);

void MVSlotReplaceCommand(DATA_OBJECT *result);
void MVSlotInsertCommand(DATA_OBJECT *result);
void MVSlotDeleteCommand(DATA_OBJECT *result);
int DirectMVReplaceCommand(void);
int DirectMVInsertCommand(void);
int DirectMVDeleteCommand(void);

#ifdef __cplusplus
}
#endif

#endif
