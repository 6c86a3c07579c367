/* reteutil.h: partial matches and alpha matches (making, copying, freeing,
   printing), the garbage lists that keep removed matches until no firing
   needs them, and utilities over the join network (pattern node headers,
   join marks and numbers, counting and naming the rules below a join). */
#ifndef RETEUTIL_H
#define RETEUTIL_H

#include <stddef.h>
#include <stdint.h>

#include "match.h"
#include "memalloc.h"
#include "rulebld.h"

#ifdef __cplusplus
extern "C" {
#endif

struct activationRecord;
struct dependencyLink;
struct joinNode;
struct patternNodeBase;

struct partialMatchRecord *NewAlphaPartialMatch(struct entityHeader *entity, struct fieldRangeMarker *markers,
                                                struct patternNodeBase *node);
struct partialMatchRecord *DuplicatePartialMatch(struct partialMatchRecord *match, int activationSlot,
                                                 int dependentsSlot);
struct partialMatchRecord *ConcatPartialMatches(struct partialMatchRecord *left, struct partialMatchRecord *right,
                                                int activationSlot, int dependentsSlot);
struct partialMatchRecord *ExtendPartialMatch(struct partialMatchRecord *match, struct alphaMatchRecord *alpha,
                                              int activationSlot, int dependentsSlot);
struct partialMatchRecord *NewEmptyPartialMatch(void);
/* The alpha match without an entity that every satisfied negation binds:
   one shared record, never freed. */
struct alphaMatchRecord *NewPlaceholderAlphaMatch(void);

/* A new match stored at the front of the join's beta memory, linked to the
   matches it is made from and given the next order number: the bindings
   of left (none when null) followed by those of right, or, when undecided,
   by the one open binding of a negated join's left match, which starts
   blocked and has no right parent yet. Its activation and dependents slots
   are there, empty, when the join activates a rule or is logical. */
struct partialMatchRecord *StoreDerivedMatch(struct joinNode *join, struct partialMatchRecord *left,
                                             struct partialMatchRecord *right, int undecided);
/* StoreDerivedMatch for the shapes the driver makes most: a left match
   joined with an alpha match of the join's pattern, a negated join's
   undecided left match, and a first join's copy of an alpha match. */
struct partialMatchRecord *StoreJoinedMatch(struct joinNode *join, struct partialMatchRecord *left,
                                            struct partialMatchRecord *alphaMatch);
struct partialMatchRecord *StoreUndecidedMatch(struct joinNode *join, struct partialMatchRecord *left);
struct partialMatchRecord *StoreFirstJoinMatch(struct joinNode *join, struct partialMatchRecord *alphaMatch);
/* Asks for a whole match ahead of its use, where a walk over scattered
   matches knows the next ones early. A pool block starts anywhere in its
   cache line, so a match of a few bindings spans up to three lines. */
static inline void PrefetchPartialMatch(const struct partialMatchRecord *match)
{
    __builtin_prefetch(match);
    __builtin_prefetch((const char *)match + 64);
    __builtin_prefetch((const char *)match + 128);
}
/* Asks for the cache line of an address reckoned on plain numbers: it may
   be a guess that lies in no block (see MatchAddressAhead), and asking for
   it is harmless. Inline, since a call whose only effect is a prefetch is
   dropped by the link-time optimiser. */
static inline __attribute__((always_inline)) void PrefetchLineAt(uintptr_t address)
{
    __builtin_prefetch((const void *)address);
}
/* Where a walk along a memory's chain guesses the match `ahead` places
   past next. The matches of a memory were mostly made in turn and lie at
   an even step through memory, so the step from match to next is taken
   again: a walk asks for that address long before it gets there, rather
   than waiting on each link in turn. The guess is a plain number, which
   only a prefetch may use. */
static inline uintptr_t MatchAddressAhead(const struct partialMatchRecord *match,
                                          const struct partialMatchRecord *next, uintptr_t ahead)
{
    uintptr_t at = (uintptr_t)next;
    return at + ahead * (at - (uintptr_t)match);
}
/* The match after child in parent's list of the matches made from it. */
static inline struct partialMatchRecord *NextChildOf(const struct partialMatchRecord *parent,
                                                     struct partialMatchRecord *child)
{
    return child->leftParent == parent ? child->nextLeftSibling : child->nextRightSibling;
}
/* Makes child forget parent, whose whole list of the matches made from it
   goes; the match after child in that list. */
static inline struct partialMatchRecord *ForgetParent(struct partialMatchRecord *child,
                                                      const struct partialMatchRecord *parent)
{
    struct partialMatchRecord *next;
    if (child->leftParent == parent) {
        next = child->nextLeftSibling;
        child->leftParent = 0;
        child->nextLeftSibling = 0;
        child->previousLeftSibling = 0;
    } else {
        next = child->nextRightSibling;
        child->rightParent = 0;
        child->nextRightSibling = 0;
        child->previousRightSibling = 0;
    }
    return next;
}
/* The links that thread child through the list of one of its parents. */
static inline struct partialMatchRecord **NextSiblingLink(struct partialMatchRecord *child,
                                                          const struct partialMatchRecord *parent)
{
    return child->leftParent == parent ? &child->nextLeftSibling : &child->nextRightSibling;
}
static inline struct partialMatchRecord **PreviousSiblingLink(struct partialMatchRecord *child,
                                                              const struct partialMatchRecord *parent)
{
    return child->leftParent == parent ? &child->previousLeftSibling : &child->previousRightSibling;
}
/* Takes a match out of parent's list, given the links that thread it
   there. */
static inline void LeaveParentList(struct partialMatchRecord *parent, struct partialMatchRecord **next,
                                   struct partialMatchRecord **previous)
{
    if (*previous != 0) *NextSiblingLink(*previous, parent) = *next;
    else parent->children = *next;
    if (*next != 0) *PreviousSiblingLink(*next, parent) = *previous;
    *next = 0;
    *previous = 0;
}
/* Takes a match out of its left (right) parent's list. */
static inline void LeaveLeftParent(struct partialMatchRecord *match)
{
    if (match->leftParent != 0) LeaveParentList(match->leftParent, &match->nextLeftSibling, &match->previousLeftSibling);
    match->leftParent = 0;
}
static inline void LeaveRightParent(struct partialMatchRecord *match)
{
    if (match->rightParent != 0)
        LeaveParentList(match->rightParent, &match->nextRightSibling, &match->previousRightSibling);
    match->rightParent = 0;
}
/* As LeaveLeftParent and LeaveRightParent, for a match whose block is
   given back at once, where every match in the parent's list is there on
   the same side: its neighbours and the parent are mended, the siblings'
   links written without reading which side threads them, and the match's
   own links are left as they are. An alpha match is only ever a right
   parent; a match of a join that no group closer reads from is only ever a
   left parent. The side is given by the offsets of its parent and sibling
   links in the record. */
static inline struct partialMatchRecord **MatchLinkAt(struct partialMatchRecord *match, size_t offset)
{
    return (struct partialMatchRecord **)((char *)match + offset);
}
static inline void MendOneSidedList(struct partialMatchRecord *match, size_t parentAt, size_t nextAt,
                                    size_t previousAt)
{
    struct partialMatchRecord *parent = *MatchLinkAt(match, parentAt);
    struct partialMatchRecord *next = *MatchLinkAt(match, nextAt);
    struct partialMatchRecord *previous = *MatchLinkAt(match, previousAt);
    if (parent == 0) return;
    if (previous != 0) *MatchLinkAt(previous, nextAt) = next;
    else parent->children = next;
    if (next != 0) *MatchLinkAt(next, previousAt) = previous;
}
static inline void MendLeftOnlyList(struct partialMatchRecord *match)
{
    MendOneSidedList(match, offsetof(struct partialMatchRecord, leftParent),
                     offsetof(struct partialMatchRecord, nextLeftSibling),
                     offsetof(struct partialMatchRecord, previousLeftSibling));
}
static inline void MendRightOnlyList(struct partialMatchRecord *match)
{
    MendOneSidedList(match, offsetof(struct partialMatchRecord, rightParent),
                     offsetof(struct partialMatchRecord, nextRightSibling),
                     offsetof(struct partialMatchRecord, previousRightSibling));
}
/* Empties every link of a match that leaves the network but is kept. */
static inline void ClearMatchLinks(struct partialMatchRecord *match)
{
    match->previous = 0;
    match->next = 0;
    match->leftParent = 0;
    match->rightParent = 0;
    match->nextLeftSibling = 0;
    match->previousLeftSibling = 0;
    match->nextRightSibling = 0;
    match->previousRightSibling = 0;
    match->children = 0;
}
/* Makes a match forget its left parent without taking it out of the
   parent's list: the parent, gone in the same removal, gave its whole list
   up without visiting it. */
static inline void ForgetGoneLeftParent(struct partialMatchRecord *match)
{
    match->leftParent = 0;
    match->nextLeftSibling = 0;
    match->previousLeftSibling = 0;
}
/* The matches made from a match lose it as a parent: the whole list goes,
   so each child just forgets it and its place. */
static inline void ForgetChildren(struct partialMatchRecord *match)
{
    for (struct partialMatchRecord *child = match->children; child != 0;) child = ForgetParent(child, match);
    match->children = 0;
}
/* Takes a match out of its parents' lists; the matches made from it lose
   it as a parent. Inline: every removed match takes it. */
static inline void UnlinkDerivedMatch(struct partialMatchRecord *match)
{
    LeaveLeftParent(match);
    LeaveRightParent(match);
    ForgetChildren(match);
}
/* Makes right the blocker of a stored left match (or none, when null),
   keeping it in the blocker's list. */
void SetMatchBlocker(struct partialMatchRecord *left, struct partialMatchRecord *right);
/* SetMatchBlocker for a left match still undecided, which has no right
   parent yet, and an alpha match, which lists every match made from it
   through their right links. Inline: most blocks are of this kind. */
static inline void SetUndecidedBlocker(struct partialMatchRecord *left, struct partialMatchRecord *alpha)
{
    struct partialMatchRecord *first = alpha->children;
    left->rightParent = alpha;
    left->nextRightSibling = first;
    left->previousRightSibling = 0;
    if (first != 0) first->previousRightSibling = left;
    alpha->children = left;
    left->bindings[left->bindCount - 1].blocker = alpha;
}

/* Taking a match out of a memory list. */
void UnlinkFromAlphaMemory(struct patternNodeBase *node, struct partialMatchRecord *match);
static inline void UnlinkFromBetaMemory(struct joinNode *join, struct partialMatchRecord *match)
{
    if (match->previous != 0) match->previous->next = match->next;
    else join->betaMemory = match->next;
    if (match->next != 0) match->next->previous = match->previous;
    match->next = 0;
    match->previous = 0;
}

void ReleasePartialMatchList(struct partialMatchRecord *first);
void FreePartialMatch(struct partialMatchRecord *match);
/* The size of a match's block, and giving the block back: what
   FreePartialMatch does last, for a beta match neither busy nor holding
   dependents. Inline: every removed match takes both. */
static inline size_t PartialMatchSize(uint32_t bindings, uint32_t slots)
{
    return sizeof(struct partialMatchRecord) + sizeof(union partialMatchBinding) * (bindings + slots);
}
static inline size_t PartialMatchBlockSize(const struct partialMatchRecord *match)
{
    /* An empty partial match keeps room for its one placeholder binding. */
    uint32_t bindings = (match->bindCount == 0) ? 1 : match->bindCount;
    return PartialMatchSize(bindings, (match->hasActivationSlot ? 1u : 0u) + (match->hasDependentsSlot ? 1u : 0u));
}
static inline void ReturnPartialMatchBlock(struct partialMatchRecord *match, size_t size)
{
    if (size < POOLED_SIZE_LIMIT) ReturnPoolRecord(match, size);
    else ReturnPoolBlock(match, size);
}
void FreeAlphaMatch(struct alphaMatchRecord *alpha);
void AddGarbagePartialMatch(struct partialMatchRecord *match);
void AddGarbageAlphaMatch(struct alphaMatchRecord *alpha);

struct fieldRangeMarker *CopyMarkerList(struct fieldRangeMarker *markers);
void FreeMarkerList(struct fieldRangeMarker *markers);

/* The optional slots of a partial match (null when it has none), after
   its bindings: the activation's first, then the dependents'. */
static inline struct activationRecord **PartialMatchActivationSlot(struct partialMatchRecord *match)
{
    if (!match->hasActivationSlot) return 0;
    return (struct activationRecord **)&match->bindings[match->bindCount].slot;
}
static inline struct dependencyLink **PartialMatchDependentsSlot(struct partialMatchRecord *match)
{
    if (!match->hasDependentsSlot) return 0;
    return (struct dependencyLink **)&match->bindings[match->bindCount + (match->hasActivationSlot ? 1 : 0)].slot;
}

/* The bound entities' short forms separated by ",". */
void PrintPartialMatch(const char *logicalName, struct partialMatchRecord *match);

void InitPatternNodeHeader(struct patternNodeBase *header);
/* During an incremental reset: 1 when the node's alpha memory was kept for
   joins older than the rule being reset, so it holds every entity that
   reaches the node already. */
int AlphaMemoryPredatesReset(struct patternNodeBase *node);
int CountPatternJoins(struct joinNode *join);
void PrintRulesUsingJoin(struct joinNode *join, const char *indent);
void SetJoinMarks(int flag);
void NumberRulesAndJoins(long *moduleCount, long *ruleCount, long *joinCount);

#ifdef __cplusplus
}
#endif

#endif
