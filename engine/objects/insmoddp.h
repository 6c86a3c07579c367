/* insmoddp.h: modifying and duplicating instances: modify-instance,
   duplicate-instance, their message and active forms, and the system
   messages (direct-modify, message-modify, direct-duplicate,
   message-duplicate) through which they do the work on ?self, which only
   these functions may send. */
#ifndef INSMODDP_H
#define INSMODDP_H

#include "evaluatn.h"
#include "expressn.h"

#ifdef __cplusplus
extern "C" {
#endif

void RegisterModifyDuplicateFunctions(void);

void InactiveModifyInstance(DATA_OBJECT *result);
void ModifyInstance(DATA_OBJECT *result);
void InactiveMsgModifyInstance(DATA_OBJECT *result);
void MsgModifyInstance(DATA_OBJECT *result);
void InactiveDuplicateInstance(DATA_OBJECT *result);
void DuplicateInstance(DATA_OBJECT *result);
void InactiveMsgDuplicateInstance(DATA_OBJECT *result);
void MsgDuplicateInstance(DATA_OBJECT *result);

void DirectModifyMsgHandler(DATA_OBJECT *result);
void MsgModifyMsgHandler(DATA_OBJECT *result);
void DirectDuplicateMsgHandler(DATA_OBJECT *result);
void MsgDuplicateMsgHandler(DATA_OBJECT *result);

/* The slot-overrides (per override the slot-name expression, then a node
   whose arguments are the values) evaluated into a chain of value records
   in one pool block, each holding its slot name in its supplemental field
   and its value counted up; null for none or after an error (the flag is
   then set). */
DATA_OBJECT *EvaluateOverrideArray(EXPRESSION *overrides, uint32_t *count, int *error);
void FreeOverrideArray(DATA_OBJECT *array, uint32_t count);

#ifdef __cplusplus
}
#endif

#endif
