// reteutil.cpp: partial matches and alpha matches, their marker lists, and
// the garbage lists that hold removed matches until the firing that may
// still read them has ended.
#include "reteutil.h"

#include "memalloc.h"
#include "retract.h"

namespace {

struct partialMatchRecord *GarbagePartialMatches = nullptr;
struct alphaMatchRecord *GarbageAlphaMatches = nullptr;

int SlotCount(const struct partialMatchRecord *match)
{
    return (match->hasActivationSlot ? 1 : 0) + (match->hasDependentsSlot ? 1 : 0);
}

size_t PartialMatchSize(const struct partialMatchRecord *match)
{
    return sizeof(struct partialMatchRecord) +
           sizeof(union partialMatchBinding) * (match->bindCount + (uint32_t)SlotCount(match));
}

} // namespace

struct activationRecord **PartialMatchActivationSlot(struct partialMatchRecord *match)
{
    if (!match->hasActivationSlot) return nullptr;
    return reinterpret_cast<struct activationRecord **>(&match->bindings[match->bindCount].slot);
}

struct dependencyLink **PartialMatchDependentsSlot(struct partialMatchRecord *match)
{
    if (!match->hasDependentsSlot) return nullptr;
    uint32_t position = match->bindCount + (match->hasActivationSlot ? 1 : 0);
    return reinterpret_cast<struct dependencyLink **>(&match->bindings[position].slot);
}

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
    ReturnPoolBlock(match, PartialMatchSize(match));
}

void ReleasePartialMatchList(struct partialMatchRecord *first)
{
    while (first != nullptr) {
        struct partialMatchRecord *next = first->next;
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
        if (match->fromNegation && !match->isBlocked && match->bindCount > 0)
            FreeAlphaMatch(match->bindings[match->bindCount - 1].alpha);
        match->isBusy = 0;
        FreePartialMatch(match);
    }
}
