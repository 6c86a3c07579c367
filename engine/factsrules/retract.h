/* retract.h: removing what the join network built on a retracted entity:
   the partial matches that hold it, the blocks it caused at negated joins,
   the drives this releases, and the garbage matches freed once no firing
   reads them (errors RETRACT). */
#ifndef RETRACT_H
#define RETRACT_H

#ifdef __cplusplus
extern "C" {
#endif

struct joinNode;
struct partialMatchRecord;
struct patternMatchLink;

void RetractEntityMatches(struct patternMatchLink *links);
/* Removes from the join's memory the matches made from parent, and all
   made from them below. */
void RemoveMatchesBelow(struct joinNode *join, struct partialMatchRecord *parent, int queue);
/* Unblocks the left matches of the join that right blocked, unless another
   right match blocks them; those set free go on at once, or wait in the
   queue when queue is set. */
void ReleaseBlockedMatches(struct joinNode *join, struct partialMatchRecord *right, int queue);
int FindOtherBlocker(struct partialMatchRecord *left, struct partialMatchRecord *firstCandidate,
                     struct joinNode *join);
void RunQueuedDrives(void);
/* 1 while an entity's matches are being taken out of the joins, before the
   queued drives run: matches set free meanwhile must wait in the queue,
   since the entity's alpha matches are still in their memories. */
int RetractionInProgress(void);
void FlushGarbageMatches(void);

#ifdef __cplusplus
}
#endif

#endif
