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
struct joinNode;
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
   then the dependents slot when present.
   Besides its place in a memory (next, previous) a stored match knows what
   it was made from: its left parent (the match of the join above that it
   extends) and its right parent (the alpha match it joined, or the match
   that blocks it). Each match lists the matches made from it, threaded
   through their left links when it is their left parent and through their
   right links otherwise, so that a retraction reaches exactly the matches
   built on what goes. The order number grows with every match stored: a
   beta memory is newest first, so its order is by descending number.
   The fields a join reads of the matches it meets (the link to the next
   match of the memory, the list of matches made from it, the flags and
   the count) lie last, next to the bindings, so that a match met mostly
   costs two cache lines; removal reads the rest. */
struct partialMatchRecord {
    struct partialMatchRecord *previous;
    struct joinNode *owner;
    uint64_t order;
    struct partialMatchRecord *leftParent;
    struct partialMatchRecord *rightParent;
    struct partialMatchRecord *nextLeftSibling;
    struct partialMatchRecord *previousLeftSibling;
    struct partialMatchRecord *nextRightSibling;
    struct partialMatchRecord *previousRightSibling;
    struct partialMatchRecord *children;
    struct partialMatchRecord *next;
    unsigned int inBeta : 1;
    unsigned int isBusy : 1;
    unsigned int hasActivationSlot : 1;
    unsigned int hasDependentsSlot : 1;
    unsigned int fromNegation : 1;
    unsigned int isBlocked : 1;
    unsigned int isQueued : 1;
    unsigned int spareFlags : 25; /* unused: named so that the word can be written whole */
    uint32_t bindCount;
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
