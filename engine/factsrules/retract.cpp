// retract.cpp: removing from the join network everything built on an
// entity that is retracted or deleted: the partial matches holding its alpha
// matches, and, at negated joins, the blocks it caused, which unblocks the
// left matches that it alone blocked. Drives released by unblocking wait in
// a queue until the entity is out of every join (errors RETRACT).
#include "retract.h"

#include <algorithm>
#include <functional>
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

void DropActivationOf(struct partialMatchRecord *match)
{
    struct activationRecord **slot = PartialMatchActivationSlot(match);
    if (slot != nullptr && *slot != nullptr) DropActivation(*slot, 1, 1);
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
        int passes = EvaluateJoinTest(join->joinTest, left, candidate, join);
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
            for (struct joinNode *child = first; child != nullptr; child = child->nextSibling)
                PropagateIntoJoin(left, child, ENTER_FROM_LEFT);
        }
    }
}

// Matches each tagged with the join whose memory held it when they were
// gathered, sorted by join and then in memory order (newest first).
using OwnedMatches = std::vector<std::pair<struct joinNode *, struct partialMatchRecord *>>;

bool JoinBefore(const struct joinNode *a, const struct joinNode *b)
{
    return std::less<const struct joinNode *>()(a, b);
}

// A parent's children are listed newest first, so the matches gathered from
// one parent in one join usually come already in order.
void SortOwnedMatches(OwnedMatches &matches)
{
    auto before = [](const auto &a, const auto &b) {
        if (a.first != b.first) return JoinBefore(a.first, b.first);
        return a.second->order > b.second->order;
    };
    if (!std::is_sorted(matches.begin(), matches.end(), before)) std::sort(matches.begin(), matches.end(), before);
}

// The matches of the join's memory among the gathered ones, in memory
// order; a match that has left the memory since is skipped.
std::vector<struct partialMatchRecord *> MatchesOfJoin(const OwnedMatches &matches, struct joinNode *join)
{
    auto range = std::equal_range(matches.begin(), matches.end(), OwnedMatches::value_type(join, nullptr),
                                  [](const auto &a, const auto &b) { return JoinBefore(a.first, b.first); });
    std::vector<struct partialMatchRecord *> found;
    for (auto at = range.first; at != range.second; ++at)
        if (at->second->owner == join) found.push_back(at->second);
    return found;
}

// The matches made from parent that name it as their left (or right)
// parent.
void GatherChildren(struct partialMatchRecord *parent, bool asLeft, OwnedMatches &into)
{
    for (struct partialMatchRecord *child = parent->children; child != nullptr; child = NextChildOf(parent, child)) {
        struct partialMatchRecord *named = asLeft ? child->leftParent : child->rightParent;
        if (named == parent) into.emplace_back(child->owner, child);
    }
}

// Matches that have left their memories wait here until the removal that
// took them out ends, so that a list gathered before a removal below it
// never holds freed records.
class DeferredDiscards {
  public:
    DeferredDiscards() = default;
    DeferredDiscards(const DeferredDiscards &) = delete;
    DeferredDiscards &operator=(const DeferredDiscards &) = delete;
    ~DeferredDiscards()
    {
        for (const auto &[match, inBeta] : held) {
            if (!inBeta || (match->fromNegation && !match->isBlocked)) AddGarbagePartialMatch(match);
            else FreePartialMatch(match);
        }
    }
    void Hold(struct partialMatchRecord *match, bool inBeta) { held.emplace_back(match, inBeta); }

  private:
    std::vector<std::pair<struct partialMatchRecord *, bool>> held;
};

// Discards matches taken out of a memory: they leave the matches they were
// made from and the queue, and give up the support they lent.
void Discard(const std::vector<struct partialMatchRecord *> &matches, bool inBeta, DeferredDiscards &deferred)
{
    for (struct partialMatchRecord *match : matches) {
        UnlinkDerivedMatch(match);
        match->owner = nullptr;
        if (match->isQueued) UnqueueDrives(match);
        if (match->hasDependentsSlot) WithdrawLogicalSupport(match);
        deferred.Hold(match, inBeta);
    }
}

// Takes the given matches out of the join's memory, dropping their
// activations, then what was made from them below: at the closer of the
// group the join ends they were blockers, elsewhere the children's matches
// made from them go too.
void RemoveFromJoin(struct joinNode *join, const std::vector<struct partialMatchRecord *> &removed, int queue,
                    DeferredDiscards &deferred)
{
    if (removed.empty()) return;
    for (struct partialMatchRecord *gone : removed) {
        UnlinkFromBetaMemory(join, gone);
        DropActivationOf(gone);
    }
    for (struct partialMatchRecord *gone : removed) NoteBetaMatchRemoved(join, gone);
    struct joinNode *first = join->firstChild;
    if (first == nullptr) {
        Discard(removed, true, deferred);
        return;
    }
    if (ClosesGroupOf(first, join)) {
        for (struct partialMatchRecord *gone : removed) ReleaseBlockedMatches(first, gone, queue);
        Discard(removed, true, deferred);
        return;
    }
    OwnedMatches below;
    for (struct partialMatchRecord *gone : removed) GatherChildren(gone, true, below);
    Discard(removed, true, deferred);
    SortOwnedMatches(below);
    for (struct joinNode *child = first; child != nullptr; child = child->nextSibling)
        RemoveFromJoin(child, MatchesOfJoin(below, child), queue, deferred);
}

} // namespace

int RetractionInProgress(void) { return Retracting; }

void RetractEntityMatches(struct patternMatchLink *links)
{
    Retracting = 1;
    {
        DeferredDiscards deferred;
        for (struct patternMatchLink *link = links; link != nullptr; link = link->next) {
            OwnedMatches built;
            GatherChildren(link->match, false, built);
            SortOwnedMatches(built);
            for (struct joinNode *join = link->stopNode->firstEntryJoin; join != nullptr;
                 join = join->nextOnRightInput)
                if (!join->isNegated) RemoveFromJoin(join, MatchesOfJoin(built, join), 1, deferred);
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
            Discard({gone}, false, deferred);
        }
        FreePoolRecord(patternMatchLink, link);
    }
    Retracting = 0;
    RunQueuedDrives();
}

void RemoveMatchesBelow(struct joinNode *join, struct partialMatchRecord *parent, int queue)
{
    DeferredDiscards deferred;
    OwnedMatches built;
    GatherChildren(parent, true, built);
    SortOwnedMatches(built);
    RemoveFromJoin(join, MatchesOfJoin(built, join), queue, deferred);
}

void ReleaseBlockedMatches(struct joinNode *join, struct partialMatchRecord *right, int queue)
{
    // The matches right blocks, in the memory's order; releasing changes
    // right's list, so walk a copy.
    std::vector<struct partialMatchRecord *> blocked;
    for (struct partialMatchRecord *left = right->children; left != nullptr; left = NextChildOf(right, left))
        if (left->rightParent == right && left->owner == join && left->isBlocked) blocked.push_back(left);
    std::sort(blocked.begin(), blocked.end(), [](const struct partialMatchRecord *a, const struct partialMatchRecord *b) {
        return a->order > b->order;
    });
    for (struct partialMatchRecord *left : blocked) ReleaseBlockedMatch(join, left, right, queue);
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
        if (!drive->match->isBlocked) {
            for (struct joinNode *join = drive->join; join != nullptr; join = join->nextSibling)
                PropagateIntoJoin(drive->match, join, ENTER_FROM_LEFT);
        }
        FreePoolRecord(pendingDrive, drive);
    }
}
