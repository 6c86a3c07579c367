/* objrtmch.h: matching instances against object patterns: the entry of
   every change that concerns them (instance additions, deletions and
   reactive slot changes), the pass that walks the object pattern network and
   hands the instance's matches to the join network, the queue that holds the
   changes while matching is delayed, and object-pattern-match-delay (errors
   OBJRTMCH). */
#ifndef OBJRTMCH_H
#define OBJRTMCH_H

#include <stdint.h>

#include "evaluatn.h"
#include "expressn.h"
#include "insfun.h"

#ifdef __cplusplus
extern "C" {
#endif

struct fieldRangeMarker;
struct instanceSlot;

/* The actions of the object network. */
#define OBJECT_ASSERT 1
#define OBJECT_RETRACT 2
#define OBJECT_MODIFY 3

/* One waiting action; the entry holds one busy count of its instance. The
   change set (slot changes only) is a pooled id set. */
struct objectMatchAction {
    short action;
    INSTANCE_REC *instance;
    unsigned char *changeSet;
    struct objectMatchAction *next;
};

/* The delay switch, the queue (first in, first out), the time tag of the
   call in progress and the pass counter. */
extern short ObjectMatchDelayed;
extern struct objectMatchAction *ObjectMatchQueue;
extern uint32_t ActionTimeTag;
extern uint32_t CurrentObjectPass;

/* The pass state the pattern-network tests read: the instance, the value
   of the slot the walk is in (null for is-a and name), its field count
   (1 for a single-field slot) and the markers of the current path. */
extern INSTANCE_REC *MatchInstance;
extern struct instanceSlot *MatchSlot;
extern int32_t MatchSlotLength;
extern struct fieldRangeMarker *MatchMarkers;

/* Performs (or, while matching is delayed, queues) the action for the
   instance and then what was queued; a slot id of -1 means every slot. The
   result is that of removing the entities that lost their support; 0 when
   the call was ignored because pattern matching is under way. A change made
   while the fact networks are driven waits in the queue until they are done
   (MatchQueuedObjectChanges). */
int NotifyObjectNetwork(int action, INSTANCE_REC *instance, int32_t slotId);
/* True while the object network's pass runs: instances of reactive classes
   and reactive slots cannot change then. */
int ObjectNetworkActionInProgress(void);
/* Sets the delay and gives the previous setting; switching it off
   processes what waits. */
int SwitchObjectMatchDelay(int on);
int ObjectMatchDelayActive(void);
/* Matches what waits, unless matching is delayed or under way. */
void MatchQueuedObjectChanges(void);
/* Matches an existing instance into the patterns being given their first
   matches by an incremental reset. */
void MatchInstanceForIncrementalReset(INSTANCE_REC *instance);

/* object-pattern-match-delay and its parser. */
void ObjectMatchDelay(DATA_OBJECT *result);
struct expr *ParseObjectMatchDelay(struct expr *call, const char *logicalName);

#ifdef __cplusplus
}
#endif

#endif
