/* reteutil.h: partial matches and alpha matches (making, copying, freeing,
   printing), the garbage lists that keep removed matches until no firing
   needs them, and utilities over the join network (pattern node headers,
   join marks, counting and naming the rules below a join). */
#ifndef RETEUTIL_H
#define RETEUTIL_H

#include "match.h"

#ifdef __cplusplus
extern "C" {
#endif

struct activationRecord;
struct dependencyLink;

void ReleasePartialMatchList(struct partialMatchRecord *first);
void FreePartialMatch(struct partialMatchRecord *match);
void FreeAlphaMatch(struct alphaMatchRecord *alpha);
void AddGarbagePartialMatch(struct partialMatchRecord *match);
void AddGarbageAlphaMatch(struct alphaMatchRecord *alpha);

struct fieldRangeMarker *CopyMarkerList(struct fieldRangeMarker *markers);
void FreeMarkerList(struct fieldRangeMarker *markers);

/* The optional slots of a partial match (null pointers to the slot when it
   has none). */
struct activationRecord **PartialMatchActivationSlot(struct partialMatchRecord *match);
struct dependencyLink **PartialMatchDependentsSlot(struct partialMatchRecord *match);

#ifdef __cplusplus
}
#endif

#endif
