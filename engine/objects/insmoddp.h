/* insmoddp.h: the system messages of instance modification and
   duplication (direct-modify, message-modify, direct-duplicate,
   message-duplicate), which only the modify and duplicate functions may
   send. */
#ifndef INSMODDP_H
#define INSMODDP_H

#include "evaluatn.h"

#ifdef __cplusplus
extern "C" {
#endif

void RegisterModifyDuplicateFunctions(void);

void DirectModifyMsgHandler(DATA_OBJECT *result);
void MsgModifyMsgHandler(DATA_OBJECT *result);
void DirectDuplicateMsgHandler(DATA_OBJECT *result);
void MsgDuplicateMsgHandler(DATA_OBJECT *result);

#ifdef __cplusplus
}
#endif

#endif
