/* objrtmch.h: the entry of every change that concerns object patterns
   (instance additions, deletions and reactive slot changes) and the switch
   that delays object pattern matching while a group of changes is made.
   Until rules match objects no pattern network exists, so a change is
   noted and nothing is matched. */
#ifndef OBJRTMCH_H
#define OBJRTMCH_H

#include <stdint.h>

#include "insfun.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The actions of the object network. */
#define OBJECT_ASSERT 1
#define OBJECT_RETRACT 2
#define OBJECT_MODIFY 3

/* Performs (or, while matching is delayed, queues) the action for the
   instance and then what was queued; a slot id of -1 means every slot. The
   result is that of removing the entities that lost their support; 0 when
   the call was ignored because pattern matching is under way. */
int NotifyObjectNetwork(int action, INSTANCE_REC *instance, int32_t slotId);
/* True while NotifyObjectNetwork runs: instances of reactive classes and
   reactive slots cannot change then. */
int ObjectNetworkActionInProgress(void);
/* Sets the delay and gives the previous setting; switching it off
   processes what waits. */
int SwitchObjectMatchDelay(int on);
int ObjectMatchDelayActive(void);

#ifdef __cplusplus
}
#endif

#endif
