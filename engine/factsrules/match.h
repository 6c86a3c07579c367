/* match.h: the records of matches: the field-range markers of multifield
   items, alpha matches of pattern entities, partial matches of the join
   network, and the pattern-match links an entity keeps. */
#ifndef MATCH_H
#define MATCH_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct entityHeader;
struct patternNodeBase;

/* The range chosen for one multifield item of a slot pattern. */
struct fieldRangeMarker {
    int32_t itemIndex;
    uint32_t slot;
    int32_t rangeStart;
    int32_t rangeEnd;
    struct fieldRangeMarker *next;
};

/* An entity matched at one pattern position; a placeholder has no entity. */
struct alphaMatchRecord {
    struct entityHeader *entity;
    struct fieldRangeMarker *markers;
    struct alphaMatchRecord *next;
};

/* One binding of a partial match, or one of its optional slots. The last
   binding of a partial match of a negated or group-closing join is its
   blocker while it is blocked. */
union partialMatchBinding {
    struct alphaMatchRecord *alpha;
    struct partialMatchRecord *blocker;
    void *slot;
};

/* A partial match: its bindings, then the activation slot when present,
   then the dependents slot when present. */
struct partialMatchRecord {
    unsigned int inBeta : 1;
    unsigned int isBusy : 1;
    unsigned int hasActivationSlot : 1;
    unsigned int hasDependentsSlot : 1;
    unsigned int fromNegation : 1;
    unsigned int isBlocked : 1;
    uint32_t bindCount;
    struct partialMatchRecord *next;
    union partialMatchBinding bindings[];
};

/* The link from an entity to one alpha match of it at one stop node. */
struct patternMatchLink {
    struct patternMatchLink *next;
    struct partialMatchRecord *match;
    struct patternNodeBase *stopNode;
};

#ifdef __cplusplus
}
#endif

#endif
