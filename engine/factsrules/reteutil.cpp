// reteutil.cpp: partial matches and alpha matches, their marker lists, the
// garbage lists that hold removed matches until the firing that may still
// read them has ended, and walks over the join network: marks, image
// numbers, and the rules a join leads to.
#include "reteutil.h"

#include <cstddef>
#include <cstring>

#include "constrct.h"
#include "factmngr.h"
#include "incrrset.h"
#include "joinidx.h"
#include "lgcldpnd.h"
#include "memalloc.h"
#include "moduldef.h"
#include "pattern.h"
#include "prntutil.h"
#include "retract.h"
#include "router.h"
#include "rulebld.h"
#include "ruledef.h"

namespace {

struct partialMatchRecord *GarbagePartialMatches = nullptr;
struct alphaMatchRecord *GarbageAlphaMatches = nullptr;

// The binding of every satisfied negation: a placeholder binds no entity,
// has no markers and is never threaded through a list, so one record,
// never changed and never freed, serves them all; a match set free takes
// it without a record made or given back.
struct alphaMatchRecord Placeholder = {nullptr, nullptr, nullptr};

// A new match fills its block whole: the lines of a block it will take
// are asked for before it is written, the first one or from the second.
[[gnu::always_inline]] inline void PrefetchBlockLines(const void *block, bool firstLine)
{
    if (const char *lines = static_cast<const char *>(block)) {
        if (firstLine) __builtin_prefetch(lines, 1);
        __builtin_prefetch(lines + 64, 1);
        __builtin_prefetch(lines + 128, 1);
    }
}

// The pool asks for the first line of the block it hands out next; its
// lines after that are asked for here, so that writing the next match of
// this size does not wait for them.
inline void PrefetchUpcomingBlock(size_t size)
{
    PrefetchBlockLines(UpcomingPoolBlock(PoolRecordSize(size)), false);
}

// A block for a match.
inline struct partialMatchRecord *NewMatchBlock(size_t size)
{
    if (size >= POOLED_SIZE_LIMIT) return static_cast<struct partialMatchRecord *>(GetPoolBlock(size));
    void *block = GetPoolRecord(size);
    PrefetchUpcomingBlock(size);
    return static_cast<struct partialMatchRecord *>(block);
}

// True when the stack of the size's pool holds a free block, which
// TakeReadyMatchBlock takes without a call.
inline bool PooledBlockReady(size_t size)
{
    return size < POOLED_SIZE_LIMIT && PoolStackReady(PoolRecordSize(size));
}

// NewMatchBlock where PooledBlockReady holds, with no call on the way, so
// that the store keeps its registers. A run of stores takes blocks freed
// long before, out of the cache: the block a few takes on is asked for
// whole now, its address read from the stack, so it is at hand in time.
constexpr uint32_t MATCH_BLOCKS_AHEAD = 6;
inline struct partialMatchRecord *TakeReadyMatchBlock(size_t size)
{
    size = PoolRecordSize(size);
    void *block = TakeStackedPoolBlock(size);
    PrefetchBlockLines(StackedPoolBlockAhead(size, MATCH_BLOCKS_AHEAD), true);
    return static_cast<struct partialMatchRecord *>(block);
}

// Copies bindings a word at a time up to MAX_INLINE_COPY of them: most
// matches have a few, for which a call of memcpy costs more than the copy.
constexpr uint32_t MAX_INLINE_COPY = 8;
inline void CopyBindings(union partialMatchBinding *to, const union partialMatchBinding *from, uint32_t count)
{
    switch (count) {
    case 8: to[7] = from[7]; [[fallthrough]];
    case 7: to[6] = from[6]; [[fallthrough]];
    case 6: to[5] = from[5]; [[fallthrough]];
    case 5: to[4] = from[4]; [[fallthrough]];
    case 4: to[3] = from[3]; [[fallthrough]];
    case 3: to[2] = from[2]; [[fallthrough]];
    case 2: to[1] = from[1]; [[fallthrough]];
    case 1: to[0] = from[0]; [[fallthrough]];
    case 0: return;
    default: std::memcpy(to, from, sizeof(union partialMatchBinding) * count);
    }
}

// The flags of a new beta match, every one of them written, so that the
// word they share is stored whole rather than read and changed: a match of
// a negated join's left memory made before its test is decided starts
// blocked.
inline void SetNewMatchFlags(struct partialMatchRecord *match, bool activationSlot, bool dependentsSlot,
                             bool undecided)
{
    match->inBeta = 1;
    match->isBusy = 0;
    match->hasActivationSlot = activationSlot;
    match->hasDependentsSlot = dependentsSlot;
    match->fromNegation = undecided;
    match->isBlocked = undecided;
    match->isQueued = 0;
    match->spareFlags = 0;
}

// A beta-memory partial match with room for the bindings and the slots,
// the slots empty.
struct partialMatchRecord *NewBetaMatch(uint32_t bindings, int activationSlot, int dependentsSlot)
{
    uint32_t slots = (activationSlot ? 1u : 0u) + (dependentsSlot ? 1u : 0u);
    struct partialMatchRecord *match = NewMatchBlock(PartialMatchSize(bindings, slots));
    // Every link empty, then the flags of a decided beta match.
    *match = partialMatchRecord{};
    SetNewMatchFlags(match, activationSlot != 0, dependentsSlot != 0, false);
    match->bindCount = bindings;
    for (uint32_t i = bindings; i < bindings + slots; i++) match->bindings[i].slot = nullptr;
    return match;
}

uint64_t NextMatchOrder = 0;

// The links that thread child through the list of one of its parents.
struct partialMatchRecord *&NextSibling(struct partialMatchRecord *child, const struct partialMatchRecord *parent)
{
    return *NextSiblingLink(child, parent);
}

struct partialMatchRecord *&PreviousSibling(struct partialMatchRecord *child,
                                            const struct partialMatchRecord *parent)
{
    return *PreviousSiblingLink(child, parent);
}

// Puts child at the front of parent's list; child already names parent.
void AddChild(struct partialMatchRecord *parent, struct partialMatchRecord *child)
{
    NextSibling(child, parent) = parent->children;
    PreviousSibling(child, parent) = nullptr;
    if (struct partialMatchRecord *first = parent->children) {
        // An alpha match is the left parent of none: the match it lists
        // first is threaded through its right links.
        if (!parent->inBeta) first->previousRightSibling = child;
        else PreviousSibling(first, parent) = child;
    }
    parent->children = child;
}

// Takes child out of parent's list; child still names parent.
void RemoveChild(struct partialMatchRecord *parent, struct partialMatchRecord *child)
{
    LeaveParentList(parent, NextSiblingLink(child, parent), PreviousSiblingLink(child, parent));
}

// The joins of every rule, from each disjunct's last join towards its first.
template <typename Visit> void WalkRuleJoins(Visit visit)
{
    PushCurrentModule();
    for (struct defmodule *module = GetNextDefmodule(nullptr); module != nullptr;
         module = GetNextDefmodule(module)) {
        SetCurrentModule(module);
        for (struct defrule *rule = NextDefrule(nullptr); rule != nullptr; rule = NextDefrule(rule)) {
            for (struct defrule *disjunct = rule; disjunct != nullptr; disjunct = disjunct->nextDisjunct) {
                for (struct joinNode *join = disjunct->lastJoin; join != nullptr;) {
                    visit(join);
                    join = join->rightIsJoin ? static_cast<struct joinNode *>(join->rightInput) : join->parent;
                }
            }
        }
    }
    PopCurrentModule();
}

void MarkRulesBelow(struct joinNode *join, const char *indent)
{
    if (join->isMarked) return;
    join->isMarked = 1;
    if (join->activatedRule != nullptr) {
        WriteToLogicalName(LN_WERROR, indent);
        WriteToLogicalName(LN_WERROR, NameOfConstruct(join->activatedRule));
        WriteToLogicalName(LN_WERROR, "\n");
        return;
    }
    // The closer of the group a join ends is its only child; the closer's
    // siblings are its parent's children.
    for (struct joinNode *child = join->firstChild; child != nullptr; child = child->nextSibling) {
        MarkRulesBelow(child, indent);
        if (child->rightIsJoin && child->rightInput == join) break;
    }
}

} // namespace

struct fieldRangeMarker *CopyMarkerList(struct fieldRangeMarker *markers)
{
    struct fieldRangeMarker *first = nullptr;
    struct fieldRangeMarker *last = nullptr;
    for (; markers != nullptr; markers = markers->next) {
        struct fieldRangeMarker *copy = NewPoolRecord(fieldRangeMarker);
        *copy = *markers;
        copy->next = nullptr;
        if (last == nullptr) first = copy;
        else last->next = copy;
        last = copy;
    }
    return first;
}

void FreeMarkerList(struct fieldRangeMarker *markers)
{
    while (markers != nullptr) {
        struct fieldRangeMarker *next = markers->next;
        FreePoolRecord(fieldRangeMarker, markers);
        markers = next;
    }
}

struct alphaMatchRecord *NewPlaceholderAlphaMatch(void) { return &Placeholder; }

struct partialMatchRecord *NewAlphaPartialMatch(struct entityHeader *entity, struct fieldRangeMarker *markers,
                                                struct patternNodeBase *node)
{
    struct alphaMatchRecord *alpha = NewPoolRecord(alphaMatchRecord);
    alpha->entity = entity;
    alpha->markers = CopyMarkerList(markers);
    alpha->next = nullptr;
    struct partialMatchRecord *match = NewBetaMatch(1, 0, 0);
    match->inBeta = 0;
    match->bindings[0].alpha = alpha;
    match->previous = node->alphaLast;
    if (node->alphaLast == nullptr) node->alphaFirst = match;
    else node->alphaLast->next = match;
    node->alphaLast = match;
    NoteAlphaMatchStored(node, match);
    return match;
}

namespace {

// What a new match is made from: a left match joined with an alpha match
// of the join's pattern, a left match with the open binding of a negated
// join, a right match alone (at a first join), or any left and right.
enum class StoreShape { JoinedAlpha, Undecided, RightOnly, Any };

// The body of StoreDerivedMatch, for one shape known when it is called, so
// that the shapes the driver makes most take none of the others' branches.
template <StoreShape shape>
[[gnu::always_inline]] inline struct partialMatchRecord *StoreMatch(struct joinNode *join, struct partialMatchRecord *left,
                                                                    struct partialMatchRecord *right, bool undecided)
{
    constexpr bool knownLeft = shape == StoreShape::JoinedAlpha || shape == StoreShape::Undecided;
    constexpr bool knownAlphaRight = shape == StoreShape::JoinedAlpha || shape == StoreShape::RightOnly;
    if constexpr (shape == StoreShape::Undecided) undecided = true;
    else if constexpr (shape != StoreShape::Any) undecided = false;
    if constexpr (shape == StoreShape::RightOnly) left = nullptr;
    const bool hasLeft = knownLeft || left != nullptr;
    uint32_t leftCount = hasLeft ? left->bindCount : 0;
    uint32_t rightCount = knownAlphaRight ? 1 : (undecided ? 1 : right->bindCount);
    uint32_t bindings = leftCount + rightCount;
    bool activationSlot = join->activatedRule != nullptr;
    bool dependentsSlot = join->isLogical != 0;
    uint32_t slots = (activationSlot ? 1u : 0u) + (dependentsSlot ? 1u : 0u);
    size_t size = PartialMatchSize(bindings, slots);
    // The shapes the driver makes most store with no call on the way (the
    // filing in readers' indexes ends it, as a tail call), so that they
    // need no registers saved: whatever would call (a pool to refill, a
    // long copy) goes the general way.
    if constexpr (shape != StoreShape::Any) {
        if (!PooledBlockReady(size) || leftCount > MAX_INLINE_COPY) [[unlikely]]
            return StoreDerivedMatch(join, left, right, undecided ? 1 : 0);
    }
    struct partialMatchRecord *match = shape != StoreShape::Any ? TakeReadyMatchBlock(size) : NewMatchBlock(size);
    struct partialMatchRecord *rightParent = undecided ? nullptr : right;
    const bool hasRightParent = knownAlphaRight || rightParent != nullptr;
    struct partialMatchRecord *head = join->betaMemory;
    // Each word of the header written once, the flags with their count:
    // at the front of the memory and of its parents' lists of children.
    match->previous = nullptr;
    match->owner = join;
    match->order = ++NextMatchOrder;
    match->leftParent = left;
    match->rightParent = rightParent;
    match->nextLeftSibling = hasLeft ? left->children : nullptr;
    match->previousLeftSibling = nullptr;
    match->nextRightSibling = hasRightParent ? rightParent->children : nullptr;
    match->previousRightSibling = nullptr;
    match->children = nullptr;
    match->next = head;
    SetNewMatchFlags(match, activationSlot, dependentsSlot, undecided);
    match->bindCount = bindings;
    union partialMatchBinding *to = match->bindings;
    if (hasLeft) CopyBindings(to, left->bindings, leftCount);
    // The right side is mostly an alpha match: one binding.
    if (undecided) to[leftCount].alpha = nullptr;
    else if (knownAlphaRight || right->bindCount == 1) to[leftCount] = right->bindings[0];
    else CopyBindings(to + leftCount, right->bindings, right->bindCount);
    if (slots != 0) to[bindings].slot = nullptr;
    if (slots == 2) to[bindings + 1].slot = nullptr;
    if (head != nullptr) head->previous = match;
    join->betaMemory = match;
    if (hasLeft) {
        if (left->children != nullptr) PreviousSibling(left->children, left) = match;
        left->children = match;
    }
    if (hasRightParent) {
        // An alpha match is the left parent of none, so each match made
        // from it is threaded through its right links: the one it already
        // lists first need not be read to tell.
        if (struct partialMatchRecord *first = rightParent->children) {
            if (knownAlphaRight || !rightParent->inBeta) first->previousRightSibling = match;
            else PreviousSibling(first, rightParent) = match;
        }
        rightParent->children = match;
    }
    return NoteBetaMatchStored(join, match);
}

} // namespace

struct partialMatchRecord *StoreDerivedMatch(struct joinNode *join, struct partialMatchRecord *left,
                                             struct partialMatchRecord *right, int undecided)
{
    return StoreMatch<StoreShape::Any>(join, left, right, undecided != 0);
}

struct partialMatchRecord *StoreJoinedMatch(struct joinNode *join, struct partialMatchRecord *left,
                                            struct partialMatchRecord *alphaMatch)
{
    return StoreMatch<StoreShape::JoinedAlpha>(join, left, alphaMatch, false);
}

struct partialMatchRecord *StoreUndecidedMatch(struct joinNode *join, struct partialMatchRecord *left)
{
    return StoreMatch<StoreShape::Undecided>(join, left, nullptr, true);
}

struct partialMatchRecord *StoreFirstJoinMatch(struct joinNode *join, struct partialMatchRecord *alphaMatch)
{
    return StoreMatch<StoreShape::RightOnly>(join, nullptr, alphaMatch, false);
}

void SetMatchBlocker(struct partialMatchRecord *left, struct partialMatchRecord *right)
{
    if (left->rightParent != nullptr) RemoveChild(left->rightParent, left);
    left->rightParent = right;
    if (right != nullptr) AddChild(right, left);
    left->bindings[left->bindCount - 1].blocker = right;
}

void UnlinkFromAlphaMemory(struct patternNodeBase *node, struct partialMatchRecord *match)
{
    if (match->previous != nullptr) match->previous->next = match->next;
    else node->alphaFirst = match->next;
    if (match->next != nullptr) match->next->previous = match->previous;
    else node->alphaLast = match->previous;
    match->next = nullptr;
    match->previous = nullptr;
}

struct partialMatchRecord *DuplicatePartialMatch(struct partialMatchRecord *match, int activationSlot,
                                                 int dependentsSlot)
{
    struct partialMatchRecord *copy = NewBetaMatch(match->bindCount, activationSlot, dependentsSlot);
    std::memcpy(copy->bindings, match->bindings, sizeof(union partialMatchBinding) * match->bindCount);
    return copy;
}

struct partialMatchRecord *ConcatPartialMatches(struct partialMatchRecord *left, struct partialMatchRecord *right,
                                                int activationSlot, int dependentsSlot)
{
    struct partialMatchRecord *merged =
        NewBetaMatch(left->bindCount + right->bindCount, activationSlot, dependentsSlot);
    std::memcpy(merged->bindings, left->bindings, sizeof(union partialMatchBinding) * left->bindCount);
    std::memcpy(merged->bindings + left->bindCount, right->bindings,
                sizeof(union partialMatchBinding) * right->bindCount);
    return merged;
}

struct partialMatchRecord *ExtendPartialMatch(struct partialMatchRecord *match, struct alphaMatchRecord *alpha,
                                              int activationSlot, int dependentsSlot)
{
    struct partialMatchRecord *extended = NewBetaMatch(match->bindCount + 1, activationSlot, dependentsSlot);
    std::memcpy(extended->bindings, match->bindings, sizeof(union partialMatchBinding) * match->bindCount);
    extended->bindings[match->bindCount].alpha = alpha;
    return extended;
}

struct partialMatchRecord *NewEmptyPartialMatch(void)
{
    struct partialMatchRecord *match = NewBetaMatch(1, 0, 0);
    match->fromNegation = 1;
    match->bindCount = 0;
    match->bindings[0].alpha = NewPlaceholderAlphaMatch();
    return match;
}

void FreeAlphaMatch(struct alphaMatchRecord *alpha)
{
    if (alpha == nullptr) return;
    FreeMarkerList(alpha->markers);
    FreePoolRecord(alphaMatchRecord, alpha);
}

void AddGarbagePartialMatch(struct partialMatchRecord *match)
{
    match->next = GarbagePartialMatches;
    GarbagePartialMatches = match;
}

void AddGarbageAlphaMatch(struct alphaMatchRecord *alpha)
{
    alpha->next = GarbageAlphaMatches;
    GarbageAlphaMatches = alpha;
}

void FreePartialMatch(struct partialMatchRecord *match)
{
    if (match->isBusy) {
        AddGarbagePartialMatch(match);
        return;
    }
    if (!match->inBeta) FreeAlphaMatch(match->bindings[0].alpha);
    if (match->hasDependentsSlot) DetachSupportLinks(match);
    ReturnPartialMatchBlock(match, PartialMatchBlockSize(match));
}

void ReleasePartialMatchList(struct partialMatchRecord *first)
{
    while (first != nullptr) {
        struct partialMatchRecord *next = first->next;
        UnlinkDerivedMatch(first);
        if (!first->inBeta || (first->fromNegation && !first->isBlocked)) AddGarbagePartialMatch(first);
        else FreePartialMatch(first);
        first = next;
    }
}

void FlushGarbageMatches(void)
{
    while (GarbageAlphaMatches != nullptr) {
        struct alphaMatchRecord *next = GarbageAlphaMatches->next;
        FreeAlphaMatch(GarbageAlphaMatches);
        GarbageAlphaMatches = next;
    }
    while (GarbagePartialMatches != nullptr) {
        struct partialMatchRecord *match = GarbagePartialMatches;
        GarbagePartialMatches = match->next;
        match->isBusy = 0;
        FreePartialMatch(match);
    }
    ReclaimRetiredRules();
}

void PrintPartialMatch(const char *logicalName, struct partialMatchRecord *match)
{
    for (uint32_t i = 0; i < match->bindCount; i++) {
        struct alphaMatchRecord *alpha = match->bindings[i].alpha;
        if (alpha != nullptr && alpha->entity != nullptr) {
            struct entityHeader *entity = alpha->entity;
            entity->typeRecord->base.shortPrint(logicalName, entity);
        }
        if (i + 1 < match->bindCount) WriteToLogicalName(logicalName, ",");
    }
}

void InitPatternNodeHeader(struct patternNodeBase *header)
{
    header->alphaFirst = nullptr;
    header->alphaLast = nullptr;
    header->firstEntryJoin = nullptr;
    header->testsOneField = 0;
    header->testsFieldRange = 0;
    header->endsPattern = 0;
    header->initialize = IncrementalResetSetting ? 1 : 0;
    header->marked = 0;
    header->startsSlot = 0;
    header->closesSlot = 0;
}

int AlphaMemoryPredatesReset(struct patternNodeBase *node)
{
    for (struct joinNode *join = node->firstEntryJoin; join != nullptr; join = join->nextOnRightInput)
        if (!join->needsInitialize) return 1;
    return 0;
}

int CountPatternJoins(struct joinNode *join)
{
    int count = 0;
    while (join != nullptr) {
        if (join->rightIsJoin) {
            join = static_cast<struct joinNode *>(join->rightInput);
        } else {
            count++;
            join = join->parent;
        }
    }
    return count;
}

void PrintRulesUsingJoin(struct joinNode *join, const char *indent)
{
    SetJoinMarks(0);
    MarkRulesBelow(join, indent);
}

void SetJoinMarks(int flag)
{
    WalkRuleJoins([flag](struct joinNode *join) { join->isMarked = (unsigned)(flag & 1); });
}

void NumberRulesAndJoins(long *moduleCount, long *ruleCount, long *joinCount)
{
    SetJoinMarks(0);
    *moduleCount = 0;
    *ruleCount = 0;
    *joinCount = 0;
    for (struct defmodule *module = GetNextDefmodule(nullptr); module != nullptr;
         module = GetNextDefmodule(module)) {
        SetCurrentModule(module);
        (*moduleCount)++;
        for (struct defrule *rule = NextDefrule(nullptr); rule != nullptr; rule = NextDefrule(rule)) {
            for (struct defrule *disjunct = rule; disjunct != nullptr; disjunct = disjunct->nextDisjunct) {
                disjunct->header.binaryIndex = (int32_t)(*ruleCount)++;
                for (struct joinNode *join = disjunct->lastJoin; join != nullptr;) {
                    if (!join->isMarked) {
                        join->imageIndex = (int32_t)(*joinCount)++;
                        join->isMarked = 1;
                    }
                    join = join->rightIsJoin ? static_cast<struct joinNode *>(join->rightInput) : join->parent;
                }
            }
        }
    }
}
