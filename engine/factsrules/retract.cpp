// retract.cpp: removing from the join network everything built on an
// entity that is retracted or deleted: the partial matches holding its alpha
// matches, and, at negated joins, the blocks it caused, which unblocks the
// left matches that it alone blocked. Drives released by unblocking wait in
// a queue until the entity is out of every join (errors RETRACT).
#include "retract.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include "agenda.h"
#include "drive.h"
#include "evaluatn.h"
#include "joinidx.h"
#include "lgcldpnd.h"
#include "match.h"
#include "memalloc.h"
#include "pattern.h"
#include "prntutil.h"
#include "reteutil.h"
#include "router.h"
#include "rulebld.h"

namespace {

// A pending drive: a partial match to send into a join and its siblings.
struct pendingDrive {
    struct partialMatchRecord *match;
    struct joinNode *join;
    struct pendingDrive *next;
};

struct pendingDrive *PendingDrives = nullptr;

// Set from the start of a retraction until its queued drives run.
int Retracting = 0;

void QueueDrive(struct partialMatchRecord *match, struct joinNode *join)
{
    struct pendingDrive *drive = NewPoolRecord(pendingDrive);
    drive->match = match;
    drive->join = join;
    drive->next = PendingDrives;
    PendingDrives = drive;
    match->isQueued = 1;
}

// A queued match removed before the queue runs must not be driven: its
// entities may be gone.
void UnqueueDrives(struct partialMatchRecord *match)
{
    match->isQueued = 0;
    for (struct pendingDrive **at = &PendingDrives; *at != nullptr;) {
        struct pendingDrive *drive = *at;
        if (drive->match != match) {
            at = &drive->next;
            continue;
        }
        *at = drive->next;
        FreePoolRecord(pendingDrive, drive);
    }
}

union partialMatchBinding &LastBinding(struct partialMatchRecord *match)
{
    return match->bindings[match->bindCount - 1];
}

bool ClosesGroupOf(struct joinNode *child, struct joinNode *join)
{
    return child != nullptr && child->rightIsJoin && child->rightInput == join;
}

// The activation is the one its basis's slot holds: the slot is cleared
// here, found once, rather than looked up again from the activation.
void DropActivationOf(struct partialMatchRecord *match)
{
    struct activationRecord **slot = PartialMatchActivationSlot(match);
    if (slot == nullptr || *slot == nullptr) return;
    DropActivation(*slot, 1, 0);
    *slot = nullptr;
}

// Another blocker for a left match whose blocker goes: the first match
// after it in the right memory that passes. With an index only the
// blocker's bucket can hold one.
int FindBlockerAfter(struct partialMatchRecord *left, struct partialMatchRecord *gone, struct joinNode *join)
{
    struct indexedMatches indexed;
    if (join->rightIsJoin || !IndexedCandidates(join, left, ENTER_FROM_LEFT, &indexed))
        return FindOtherBlocker(left, gone->next, join);
    size_t at = 0;
    while (at < indexed.count && indexed.items[at] != gone) at++;
    if (at == indexed.count) return FindOtherBlocker(left, gone->next, join);
    for (at++; at < indexed.count; at++) {
        struct partialMatchRecord *candidate = indexed.items[at];
        if (candidate->isBlocked) continue;
        int passes = indexed.passTest ? 1 : EvaluateJoinTest(join->joinTest, left, candidate, join);
        if (EvaluationErrorRaised()) passes = 1;
        FlagEvaluationError(0);
        if (!passes) continue;
        SetMatchBlocker(left, candidate);
        return 1;
    }
    return 0;
}

void ReleaseBlockedMatch(struct joinNode *join, struct partialMatchRecord *left, struct partialMatchRecord *right,
                         int queue)
{
    SetMatchBlocker(left, nullptr);
    if (FindBlockerAfter(left, right, join)) return;
    left->isBlocked = 0;
    LastBinding(left).alpha = NewPlaceholderAlphaMatch();
    if (join->activatedRule != nullptr) PostActivation(join->activatedRule, left);
    struct joinNode *first = join->firstChild;
    if (ClosesGroupOf(first, join)) {
        PropagateIntoJoin(left, first, ENTER_FROM_RIGHT);
    } else if (first != nullptr) {
        if (queue) {
            QueueDrive(left, first);
        } else {
            DriveIntoChildren(left, first);
        }
    }
}

// Lists that a retraction builds as it walks down the network, kept on
// stacks that are reused from one retraction to the next, so that taking
// matches out allocates nothing once the stacks have grown. A walk pushes
// its list, works on it by index (a nested walk may push more, moving the
// storage) and pops it when done.
template <typename T> class ScratchStack {
  public:
    size_t Mark() const { return items.size(); }
    void Push(const T &item) { items.push_back(item); }
    T &operator[](size_t at) { return items[at]; }
    void PopTo(size_t mark) { items.resize(mark); }
    typename std::vector<T>::iterator At(size_t at) { return items.begin() + (std::ptrdiff_t)at; }

  private:
    std::vector<T> items;
};

// A run at the top of a scratch stack, popped when it goes out of scope.
// Runs nest: one is only pushed onto while no later run is open.
template <typename T> class ScratchRun {
  public:
    explicit ScratchRun(ScratchStack<T> &stack) : stack(stack), first(stack.Mark()) {}
    ~ScratchRun() { stack.PopTo(first); }
    ScratchRun(const ScratchRun &) = delete;
    ScratchRun &operator=(const ScratchRun &) = delete;
    void Push(const T &item)
    {
        stack.Push(item);
        count++;
    }
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    T &operator[](size_t at) { return stack[first + at]; }
    typename std::vector<T>::iterator begin() { return stack.At(first); }
    typename std::vector<T>::iterator end() { return stack.At(first + count); }

  private:
    ScratchStack<T> &stack;
    size_t first;
    size_t count = 0;
};

// A match tagged with the join whose memory held it when it was gathered.
using OwnedMatch = std::pair<struct joinNode *, struct partialMatchRecord *>;
using OwnedMatches = ScratchRun<OwnedMatch>;
using MatchRun = ScratchRun<struct partialMatchRecord *>;

ScratchStack<OwnedMatch> GatheredStack;
ScratchStack<struct partialMatchRecord *> MatchStack;

// Removal visits matches scattered over memory one after another; asking
// for a match a few places ahead lets those loads overlap.
constexpr size_t PREFETCH_AHEAD = 6;

void PrefetchAhead(MatchRun &matches, size_t at)
{
    if (at + PREFETCH_AHEAD < matches.size()) PrefetchPartialMatch(matches[at + PREFETCH_AHEAD]);
}

// As PrefetchAhead, and the first child of a match half as far ahead,
// whose record asked for earlier has arrived by now: many matches have
// one child, which the gathering walk reads next.
void PrefetchAheadWithChild(MatchRun &matches, size_t at)
{
    PrefetchAhead(matches, at);
    if (at + PREFETCH_AHEAD / 2 < matches.size()) {
        struct partialMatchRecord *child = matches[at + PREFETCH_AHEAD / 2]->children;
        if (child != nullptr) PrefetchPartialMatch(child);
    }
}

bool JoinBefore(const struct joinNode *a, const struct joinNode *b)
{
    return std::less<const struct joinNode *>()(a, b);
}

// Sorts gathered matches by join and then in memory order (newest first).
// A parent's children are listed newest first, so the matches gathered
// from one parent in one join usually come already in order.
void SortOwnedMatches(OwnedMatches &matches)
{
    auto before = [](const OwnedMatch &a, const OwnedMatch &b) {
        if (a.first != b.first) return JoinBefore(a.first, b.first);
        return a.second->order > b.second->order;
    };
    if (!std::is_sorted(matches.begin(), matches.end(), before)) std::sort(matches.begin(), matches.end(), before);
}

// Pushes to `into` the matches of the join's memory among the gathered
// (sorted) ones, in memory order; a match that has left the memory since
// is skipped.
void SelectMatchesOfJoin(OwnedMatches &matches, struct joinNode *join, MatchRun &into)
{
    auto range = std::equal_range(matches.begin(), matches.end(), OwnedMatch(join, nullptr),
                                  [](const OwnedMatch &a, const OwnedMatch &b) { return JoinBefore(a.first, b.first); });
    // Pushing may move the gathered storage: walk by position.
    size_t first = (size_t)(range.first - matches.begin());
    size_t last = (size_t)(range.second - matches.begin());
    for (size_t at = first; at < last; at++)
        if (matches[at].second->owner == join) into.Push(matches[at].second);
}

// A gathered match, alone or tagged with the join whose memory holds it.
void PushGathered(MatchRun &into, struct partialMatchRecord *match) { into.Push(match); }
void PushGathered(OwnedMatches &into, struct partialMatchRecord *match) { into.Push(OwnedMatch(match->owner, match)); }

// A parent's list is newest first, and a match joins the lists of its
// parents when it is made, except a blocked one, which joins its
// blocker's list when blocked. So the matches of one join's memory that
// name parent as their left parent, or as their right parent at a join
// that is not negated, come in the memory's order.

// The matches made from parent that name it as their right parent.
void GatherRightChildren(struct partialMatchRecord *parent, OwnedMatches &into)
{
    for (struct partialMatchRecord *child = parent->children; child != nullptr; child = NextChildOf(parent, child))
        if (child->rightParent == parent) PushGathered(into, child);
}

// The matches in the join's memory that name parent as their left (or
// right) parent.
void GatherChildrenIn(struct partialMatchRecord *parent, const struct joinNode *join, bool asLeft, MatchRun &into)
{
    for (struct partialMatchRecord *child = parent->children; child != nullptr; child = NextChildOf(parent, child)) {
        struct partialMatchRecord *named = asLeft ? child->leftParent : child->rightParent;
        if (named == parent && child->owner == join) into.Push(child);
    }
}

// Pushes to `into` the gathered matches of the join's memory, in the
// order gathered.
void SelectGatheredOf(OwnedMatches &matches, const struct joinNode *join, MatchRun &into)
{
    for (size_t at = 0; at < matches.size(); at++)
        if (matches[at].first == join) into.Push(matches[at].second);
}

bool HasGatheredOf(OwnedMatches &matches, const struct joinNode *join)
{
    for (size_t at = 0; at < matches.size(); at++)
        if (matches[at].first == join) return true;
    return false;
}

// The matches made from parent that name it as their left parent, taken
// as parent, about to be discarded, gives up its whole list: each match
// made from it forgets it here, in the one walk over the list.
template <typename Gathered> void TakeLeftChildren(struct partialMatchRecord *parent, Gathered &into)
{
    for (struct partialMatchRecord *child = parent->children; child != nullptr;) {
        if (child->leftParent == parent) PushGathered(into, child);
        child = ForgetParent(child, parent);
    }
    parent->children = nullptr;
}

// Memory order: the newest match first.
void SortNewestFirst(MatchRun &matches)
{
    auto newer = [](const struct partialMatchRecord *a, const struct partialMatchRecord *b) { return a->order > b->order; };
    if (!std::is_sorted(matches.begin(), matches.end(), newer)) std::sort(matches.begin(), matches.end(), newer);
}

// Matches that have left their memories wait here until the removal that
// took them out ends, so that a list gathered before a removal below it
// never holds freed records.
class DeferredDiscards {
  public:
    // Given back whole, freed (FreePartialMatch), or, for a match neither
    // busy nor holding dependents, its block given back at once.
    enum class Fate { Garbage, Free, ReturnBlock };
    struct Held {
        struct partialMatchRecord *match;
        Fate fate;
        size_t size;
    };

    DeferredDiscards() : held(HeldStack) {}
    DeferredDiscards(const DeferredDiscards &) = delete;
    DeferredDiscards &operator=(const DeferredDiscards &) = delete;
    ~DeferredDiscards()
    {
        for (size_t at = 0; at < held.size(); at++) {
            const Held &each = held[at];
            switch (each.fate) {
            case Fate::Garbage:
                AddGarbagePartialMatch(each.match);
                break;
            case Fate::Free:
                FreePartialMatch(each.match);
                break;
            case Fate::ReturnBlock:
                ReturnPartialMatchBlock(each.match, each.size);
                break;
            }
        }
    }
    // What becomes of a match is settled while it is at hand: nothing can
    // block, unblock or fire it once it has left its memory, so the end of
    // the removal need not read it again. Nothing that discarding does
    // changes what settling reads.
    static Held Settle(struct partialMatchRecord *match)
    {
        Held each{match, Fate::Free, 0};
        bool satisfiedNegation = match->fromNegation && !match->isBlocked;
        if (!match->inBeta) {
            each.fate = Fate::Garbage;
        } else if (satisfiedNegation && (match->isBusy || match->bindCount == 0)) {
            // Kept whole: the end of the firing frees it.
            each.fate = Fate::Garbage;
        } else {
            if (!match->isBusy && !match->hasDependentsSlot) {
                each.fate = Fate::ReturnBlock;
                each.size = PartialMatchBlockSize(match);
            }
        }
        return each;
    }
    void Keep(const Held &each) { held.Push(each); }
    // As Keep, but a block that is to be given back goes at once, while
    // the match is still at hand: for a match that no list gathered in
    // this removal holds. The caller may know the pool the block goes
    // to (else null).
    [[gnu::always_inline]] void KeepOrGiveBack(const Held &each, struct poolStack *pool)
    {
        if (each.fate != Fate::ReturnBlock) {
            Keep(each);
            return;
        }
        if (pool != nullptr) PushPoolRecord(pool, each.match);
        else ReturnPartialMatchBlock(each.match, each.size);
    }

  private:
    static ScratchStack<Held> HeldStack;
    ScratchRun<Held> held;
};

ScratchStack<DeferredDiscards::Held> DeferredDiscards::HeldStack;

// What is left of discarding a match once it has left the matches it was
// made from: it leaves the queue and gives up the support it lent.
void LeaveQueueAndSupport(struct partialMatchRecord *match)
{
    match->owner = nullptr;
    if (match->isQueued) UnqueueDrives(match);
    if (match->hasDependentsSlot) WithdrawLogicalSupport(match);
}

// Discards a match taken out of a memory: it leaves the matches it was
// made from and the queue, and gives up the support it lent.
void Discard(struct partialMatchRecord *match, DeferredDiscards &deferred)
{
    UnlinkDerivedMatch(match);
    DeferredDiscards::Held fate = DeferredDiscards::Settle(match);
    LeaveQueueAndSupport(match);
    deferred.Keep(fate);
}

void DiscardAll(MatchRun &matches, DeferredDiscards &deferred)
{
    for (size_t at = 0; at < matches.size(); at++) Discard(matches[at], deferred);
}

// Takes a match out of the join's memory and its index, dropping its
// activation.
void TakeOutOfMemory(struct joinNode *join, struct partialMatchRecord *match)
{
    UnlinkFromBetaMemory(join, match);
    DropActivationOf(match);
    NoteBetaMatchRemoved(join, match);
}

// Asks for every cache line of a match whose block, at first, is size bytes
// long: removal reads its last bindings and slots as well as its links.
inline void PrefetchMatchLines(uintptr_t first, size_t size)
{
    PrefetchLineAt(first);
    PrefetchLineAt(first + 64);
    if (size > 128) PrefetchLineAt(first + 128);
    for (size_t offset = 192; offset < size; offset += 64) PrefetchLineAt(first + offset);
    PrefetchLineAt(first + size - 1);
}

// A removal walk down a memory asks for the match a few places on, where
// the last step puts it (MatchAddressAhead), instead of the next match:
// that one was asked for as many steps ago, when the steps are even.
constexpr uintptr_t STRIDE_AHEAD = 5;

// A match's flags and binding count, read as one word: matches of equal
// shape have blocks of one size and are settled alike.
uint64_t ShapeOf(const struct partialMatchRecord *match)
{
    constexpr size_t flagsAt = offsetof(struct partialMatchRecord, next) + sizeof(struct partialMatchRecord *);
    static_assert(offsetof(struct partialMatchRecord, bindCount) == flagsAt + sizeof(uint32_t),
                  "the flags word lies just before the binding count");
    uint64_t shape;
    std::memcpy(&shape, reinterpret_cast<const char *>(match) + flagsAt, sizeof shape);
    return shape;
}

// Two shapes met in a memory taken whole whose matches only give their
// blocks back once out of their memory and their parents' lists: those
// neither busy, queued nor lending support, one shape of a satisfied
// negation and one of any other match. A match of either shape is settled from it, without reading
// more of the match; a memory's matches mostly have one of the two.
class SettledShapes {
  public:
    struct Shape {
        uint64_t word = NO_SHAPE;
        size_t size = 0;
        // The free list its blocks go to; null when they are not pooled.
        struct poolStack *pool = nullptr;
    };
    // The shape learned that the match has, or null.
    [[gnu::always_inline]] const Shape *Of(const struct partialMatchRecord *match) const
    {
        uint64_t word = ShapeOf(match);
        if (word == plain.word) return &plain;
        if (word == satisfied.word) return &satisfied;
        return nullptr;
    }
    // Learns the shape of a match settled in full, when it is of either kind.
    void Learn(const struct partialMatchRecord *match, const DeferredDiscards::Held &fate)
    {
        if (fate.fate != DeferredDiscards::Fate::ReturnBlock || match->isQueued) return;
        Shape &kind = (match->fromNegation && !match->isBlocked) ? satisfied : plain;
        kind.word = ShapeOf(match);
        kind.size = fate.size;
        kind.pool = (fate.size < POOLED_SIZE_LIMIT) ? PoolOf(fate.size) : nullptr;
    }
    // The fate of a match of a learned shape.
    [[gnu::always_inline]] static DeferredDiscards::Held FateOf(struct partialMatchRecord *match, const Shape &shape)
    {
        return DeferredDiscards::Held{match, DeferredDiscards::Fate::ReturnBlock, shape.size};
    }

  private:
    // No match has this shape: the unused flag bits are always clear.
    static constexpr uint64_t NO_SHAPE = ~0ull;
    Shape plain;
    Shape satisfied;
};

void RemoveFromJoin(struct joinNode *join, MatchRun &removed, int queue, DeferredDiscards &deferred);
void RemoveWholeMemories(struct joinNode *join, int queue, DeferredDiscards &deferred);

// Whether the joins below join, as far as their memories hold matches,
// close no group: a memory taken whole then stores nothing while the joins
// below go, and nothing reads the lists of the matches made from an alpha
// match until they have gone.
bool ClosesNoGroupBelow(const struct joinNode *join)
{
    if (join->betaMemory == nullptr) return true;
    for (const struct joinNode *child = join->firstChild; child != nullptr; child = child->nextSibling)
        if (child->rightIsJoin || !ClosesNoGroupBelow(child)) return false;
    return true;
}

// Whether join is root or one of the joins below it.
bool IsAtOrBelow(const struct joinNode *join, const struct joinNode *root)
{
    while (join != nullptr && join->depth > root->depth) join = join->parent;
    return join == root;
}

// Whether every match made from an alpha match of the join's pattern node
// goes in a removal that takes root's memory and all below it whole: each
// join entered from the node is below root or holds nothing. Then each
// such alpha match's list of the matches made from it ends up empty, and
// is emptied when the first of them goes, without mending it match by
// match: the neighbours in the list, scattered over memory and about to go
// themselves, are not written.
bool RightListsGoWhole(const struct joinNode *join, const struct joinNode *root)
{
    if (root == nullptr || join->rightIsJoin) return false;
    const auto *node = static_cast<const struct patternNodeBase *>(join->rightInput);
    for (const struct joinNode *entry = node->firstEntryJoin; entry != nullptr; entry = entry->nextOnRightInput)
        if (entry->betaMemory != nullptr && !IsAtOrBelow(entry, root)) return false;
    return true;
}

// Empties the list of the matches made from a match's right parent, when
// every match in it goes in the same removal (see RightListsGoWhole).
inline void EmptyRightParentList(struct partialMatchRecord *match)
{
    if (match->rightParent != nullptr) match->rightParent->children = nullptr;
}

// Calls body with a constant of the flag's value, so that a walk made by
// it tests the flag once, not at every match.
template <typename Body> void ForCase(bool flag, Body body)
{
    if (flag) body(std::true_type{});
    else body(std::false_type{});
}

// The walk of RemoveWholeMemory over one memory, from its head, for one
// case: whether the matches' left parents went in this removal, whether
// their right parents' lists go whole, and whether joins below take the
// matches' children. Returns how many matches it took out.
template <bool leftParentsGone, bool rightListsGo, bool childrenGoToo>
size_t TakeOutMemory(struct joinNode *join, struct partialMatchRecord *head, DeferredDiscards &deferred,
                     bool leftOnly, bool rightOnly, bool noteEach)
{
    // Matches of one memory mostly share their shape: the first one's size
    // tells which lines of the next one removal reads.
    size_t size = PartialMatchBlockSize(head);
    SettledShapes shapes;
    size_t removed = 0;
    // Out of the memory and the lists of its parents that stay; its
    // activation dropped.
    auto leaveNetwork = [&](struct partialMatchRecord *match) __attribute__((always_inline)) {
        join->betaMemory = match->next;
        DropActivationOf(match);
        if (noteEach) NoteBetaMatchRemoved(join, match);
        if constexpr (!leftParentsGone) {
            if (leftOnly) MendLeftOnlyList(match);
            else LeaveLeftParent(match);
        }
        if constexpr (rightListsGo) {
            EmptyRightParentList(match);
        } else {
            if (rightOnly) MendRightOnlyList(match);
            else LeaveRightParent(match);
        }
        if constexpr (!childrenGoToo) {
            ForgetChildren(match);
        } else if (match->children != nullptr) {
            // Its children go with the memories below; asking for the
            // first now has it at hand when they do.
            PrefetchPartialMatch(match->children);
        }
    };
    for (struct partialMatchRecord *match = head; match != nullptr; removed++) {
        struct partialMatchRecord *next = match->next;
        if (next != nullptr) PrefetchMatchLines(MatchAddressAhead(match, next, STRIDE_AHEAD), size);
        DeferredDiscards::Held fate;
        struct poolStack *pool = nullptr;
        if (const SettledShapes::Shape *shape = shapes.Of(match)) {
            // Neither queued nor lending support, its block goes back now;
            // as it is not read again, its own links are left as they are.
            leaveNetwork(match);
            fate = SettledShapes::FateOf(match, *shape);
            pool = shape->pool;
        } else {
            // Settled first, so that reading its last binding overlaps with
            // the work below.
            fate = DeferredDiscards::Settle(match);
            shapes.Learn(match, fate);
            leaveNetwork(match);
            if (fate.fate != DeferredDiscards::Fate::ReturnBlock) ClearMatchLinks(match);
            LeaveQueueAndSupport(match);
        }
        // No gathered list holds a match of a memory taken whole (the
        // caller's run of it is done with), and its children, still to go,
        // never read it.
        deferred.KeepOrGiveBack(fate, pool);
        match = next;
    }
    return removed;
}

// Takes the join's whole memory out, newest first, dropping activations,
// and then the whole memories of the joins below, since every match there
// was made from one here: nothing is gathered or sorted, a memory being in
// its own order already, and a match's children are not visited until
// their own memory goes. With leftParentsGone the matches' left parents
// went in this removal and let go of their lists the same way. root is the
// join whose memory the removal took whole first when no group closes
// below it (see RightListsGoWhole), else null.
void RemoveWholeMemory(struct joinNode *join, int queue, DeferredDiscards &deferred, bool leftParentsGone,
                       const struct joinNode *root)
{
    struct joinNode *first = join->firstChild;
    if (ClosesGroupOf(first, join)) {
        // Blocked matches are released between the activations and the
        // discards: the general path does it on the memory's matches.
        MatchRun removed(MatchStack);
        for (struct partialMatchRecord *match = join->betaMemory; match != nullptr; match = match->next) {
            if (leftParentsGone) ForgetGoneLeftParent(match);
            removed.Push(match);
        }
        RemoveFromJoin(join, removed, queue, deferred);
        return;
    }
    bool childrenGoToo = first != nullptr;
    // Which side threads each match of a parent's list is known here when
    // the parents' lists hold one side only.
    bool leftOnly = join->parent != nullptr && !ClosesGroupOf(join->parent->firstChild, join->parent);
    bool rightOnly = !join->rightIsJoin;
    struct partialMatchRecord *head = join->betaMemory;
    if (head == nullptr) return;
    bool rightListsGo = RightListsGoWhole(join, root);
    bool noteEach = BetaRemovalsNeedNoting(join);
    // What the walk does to each match is settled for the whole memory: the
    // walk is made for that case, so no match tests it again.
    size_t removed = 0;
    ForCase(leftParentsGone, [&](auto leftGone) {
        ForCase(rightListsGo, [&](auto rightGo) {
            ForCase(childrenGoToo, [&](auto childrenToo) {
                removed = TakeOutMemory<decltype(leftGone)::value, decltype(rightGo)::value,
                                        decltype(childrenToo)::value>(join, head, deferred, leftOnly, rightOnly,
                                                                      noteEach);
            });
        });
    });
    if (!noteEach) NoteBetaMatchesRemoved(join, removed);
    for (struct joinNode *child = first; child != nullptr; child = child->nextSibling)
        RemoveWholeMemory(child, queue, deferred, true, root);
}

// Takes the join's whole memory out, and those of the joins below.
void RemoveWholeMemories(struct joinNode *join, int queue, DeferredDiscards &deferred)
{
    RemoveWholeMemory(join, queue, deferred, false, ClosesNoGroupBelow(join) ? join : nullptr);
}

// True when the matches, in memory order, are the join's whole memory.
bool IsWholeMemory(const struct joinNode *join, MatchRun &matches)
{
    if (matches.empty() || matches[0] != join->betaMemory) return false;
    for (size_t at = 0; at + 1 < matches.size(); at++)
        if (matches[at]->next != matches[at + 1]) return false;
    return matches[matches.size() - 1]->next == nullptr;
}

// Takes the given matches (in memory order) out of the join's memory,
// dropping their activations, then what was made from them below: at the
// closer of the group the join ends they were blockers, elsewhere the
// children's matches made from them go too. Each match is done with in
// one visit where nothing between its steps can see the others.
void RemoveFromJoin(struct joinNode *join, MatchRun &removed, int queue, DeferredDiscards &deferred)
{
    if (removed.empty()) return;
    struct joinNode *first = join->firstChild;
    if (ClosesGroupOf(first, join)) {
        // Every activation goes before any blocked match is set free. A
        // match set free may be driven at once and block others, whose
        // removal can take the memories of these matches' parents and
        // siblings: so these leave their parents' lists first, keeping
        // only the list of the matches they block.
        for (size_t at = 0; at < removed.size(); at++) {
            TakeOutOfMemory(join, removed[at]);
            LeaveLeftParent(removed[at]);
            LeaveRightParent(removed[at]);
        }
        for (size_t at = 0; at < removed.size(); at++) ReleaseBlockedMatches(first, removed[at], queue);
        DiscardAll(removed, deferred);
        return;
    }
    if (IsWholeMemory(join, removed)) {
        RemoveWholeMemories(join, queue, deferred);
        return;
    }
    if (first == nullptr) {
        for (size_t at = 0; at < removed.size(); at++) {
            PrefetchAhead(removed, at);
            TakeOutOfMemory(join, removed[at]);
            Discard(removed[at], deferred);
        }
        return;
    }
    if (first->nextSibling == nullptr) {
        // One join below: every match made from these is in its memory.
        MatchRun below(MatchStack);
        for (size_t at = 0; at < removed.size(); at++) {
            PrefetchAheadWithChild(removed, at);
            TakeOutOfMemory(join, removed[at]);
            TakeLeftChildren(removed[at], below);
            Discard(removed[at], deferred);
        }
        SortNewestFirst(below);
        RemoveFromJoin(first, below, queue, deferred);
        return;
    }
    OwnedMatches below(GatheredStack);
    for (size_t at = 0; at < removed.size(); at++) {
        PrefetchAheadWithChild(removed, at);
        TakeOutOfMemory(join, removed[at]);
        TakeLeftChildren(removed[at], below);
        Discard(removed[at], deferred);
    }
    SortOwnedMatches(below);
    for (struct joinNode *child = first; child != nullptr; child = child->nextSibling) {
        MatchRun selected(MatchStack);
        SelectMatchesOfJoin(below, child, selected);
        RemoveFromJoin(child, selected, queue, deferred);
    }
}

// True when the link's alpha match is the only one in its node's memory.
bool OnlyMatchOfNode(const struct patternMatchLink *link)
{
    return link->stopNode->alphaFirst == link->match && link->match->next == nullptr;
}

} // namespace

int RetractionInProgress(void) { return Retracting; }

void RetractEntityMatches(struct patternMatchLink *links)
{
    Retracting = 1;
    {
        DeferredDiscards deferred;
        for (struct patternMatchLink *link = links; link != nullptr; link = link->next) {
            if (OnlyMatchOfNode(link)) {
                // Every match at a join entered from the node holds it.
                for (struct joinNode *join = link->stopNode->firstEntryJoin; join != nullptr;
                     join = join->nextOnRightInput)
                    if (!join->isNegated) RemoveWholeMemories(join, 1, deferred);
                continue;
            }
            struct joinNode *only = link->stopNode->firstEntryJoin;
            if (only != nullptr && only->nextOnRightInput == nullptr) {
                // One join enters from the pattern: what was built on the
                // entity there is what names it as right parent in that
                // join's memory.
                if (only->isNegated) continue;
                MatchRun selected(MatchStack);
                GatherChildrenIn(link->match, only, false, selected);
                RemoveFromJoin(only, selected, 1, deferred);
                continue;
            }
            // Once a join has lost matches, those gathered for a later join
            // may have gone (and been freed) with the ones below them: the
            // later join's are then gathered again from the live list.
            OwnedMatches built(GatheredStack);
            GatherRightChildren(link->match, built);
            bool removedSome = false;
            for (struct joinNode *join = link->stopNode->firstEntryJoin; join != nullptr;
                 join = join->nextOnRightInput) {
                if (join->isNegated || !HasGatheredOf(built, join)) continue;
                MatchRun selected(MatchStack);
                if (removedSome) GatherChildrenIn(link->match, join, false, selected);
                else SelectGatheredOf(built, join, selected);
                removedSome = removedSome || !selected.empty();
                RemoveFromJoin(join, selected, 1, deferred);
            }
        }
    }
    while (links != nullptr) {
        struct patternMatchLink *link = links;
        links = link->next;
        for (struct joinNode *join = link->stopNode->firstEntryJoin; join != nullptr;
             join = join->nextOnRightInput) {
            if (!join->isNegated) continue;
            if (join->isFirst) {
                Retracting = 0;
                ReportInternalError("RETRACT", 3);
                TerminateEngine(5);
                return;
            }
            ReleaseBlockedMatches(join, link->match, 1);
        }
        struct patternNodeBase *node = link->stopNode;
        struct partialMatchRecord *gone = link->match;
        UnlinkFromAlphaMemory(node, gone);
        NoteAlphaMatchRemoved(node, gone);
        {
            DeferredDiscards deferred;
            Discard(gone, deferred);
        }
        FreePoolRecord(patternMatchLink, link);
    }
    Retracting = 0;
    RunQueuedDrives();
}

void RemoveMatchesBelow(struct joinNode *join, struct partialMatchRecord *parent, int queue)
{
    DeferredDiscards deferred;
    MatchRun selected(MatchStack);
    GatherChildrenIn(parent, join, true, selected);
    RemoveFromJoin(join, selected, queue, deferred);
}

void ReleaseBlockedMatches(struct joinNode *join, struct partialMatchRecord *right, int queue)
{
    // The matches right blocks, in the memory's order; releasing changes
    // right's list, so walk a copy.
    MatchRun blocked(MatchStack);
    for (struct partialMatchRecord *left = right->children; left != nullptr; left = NextChildOf(right, left))
        if (left->rightParent == right && left->owner == join && left->isBlocked) blocked.Push(left);
    SortNewestFirst(blocked);
    for (size_t at = 0; at < blocked.size(); at++) ReleaseBlockedMatch(join, blocked[at], right, queue);
}

int FindOtherBlocker(struct partialMatchRecord *left, struct partialMatchRecord *firstCandidate,
                     struct joinNode *join)
{
    struct partialMatchRecord *candidate =
        join->rightIsJoin ? static_cast<struct joinNode *>(join->rightInput)->betaMemory : firstCandidate;
    for (; candidate != nullptr; candidate = candidate->next) {
        if (candidate->isBlocked) continue;
        int passes;
        if (join->joinTest != nullptr) {
            passes = EvaluateJoinTest(join->joinTest, left, candidate, join);
            if (EvaluationErrorRaised()) passes = 1;
            FlagEvaluationError(0);
        } else {
            passes = join->rightIsJoin ? SameLeadingBindings(left, candidate) : 1;
        }
        if (!passes) continue;
        SetMatchBlocker(left, candidate);
        return 1;
    }
    return 0;
}

void RunQueuedDrives(void)
{
    while (PendingDrives != nullptr) {
        struct pendingDrive *drive = PendingDrives;
        PendingDrives = drive->next;
        drive->match->isQueued = 0;
        // A drive run before this one may have blocked the match again.
        if (!drive->match->isBlocked) DriveIntoChildren(drive->match, drive->join);
        FreePoolRecord(pendingDrive, drive);
    }
}
