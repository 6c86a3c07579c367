// lgcldpnd.cpp: logical dependencies. A fact or instance made while a rule
// with logical patterns fires is linked both ways to the partial match of
// the rule's logical join that it rests on; when that match is blocked or
// removed the entity loses the support, and one left without any support is
// queued and removed by the next purge, which the assert or retract that
// caused the loss runs once the network is consistent again.
#include "lgcldpnd.h"

#include <cstdio>

#include "argacces.h"
#include "engine.h"
#include "factmngr.h"
#include "insfun.h"
#include "match.h"
#include "memalloc.h"
#include "object.h"
#include "pattern.h"
#include "prntutil.h"
#include "reteutil.h"
#include "router.h"
#include "rulebld.h"
#include "drive.h"

namespace {

// Entities that lost their last support, most recently queued first.
struct dependencyLink *UnsupportedEntities = nullptr;
bool Purging = false;

struct entityHeader *Entity(void *entity) { return static_cast<struct entityHeader *>(entity); }

struct dependencyLink *NewLink(void *target, struct dependencyLink *next)
{
    struct dependencyLink *link = NewPoolRecord(dependencyLink);
    link->target = target;
    link->next = next;
    link->partner = nullptr;
    link->previous = nullptr;
    return link;
}

// A link that goes leaves its partner without one.
void FreeLink(struct dependencyLink *link)
{
    if (link->partner != nullptr) link->partner->partner = nullptr;
    FreePoolRecord(dependencyLink, link);
}

// Whether an unblocked match binds what the basis binds first. A negated
// pattern's binding is a placeholder, and any two placeholders count as the
// same binding: they bind no entity.
bool HoldsLeadingBindings(struct partialMatchRecord *candidate, struct partialMatchRecord *basis)
{
    if (candidate->bindCount > basis->bindCount) return false;
    for (uint32_t i = 0; i < candidate->bindCount; i++) {
        struct alphaMatchRecord *held = candidate->bindings[i].alpha;
        struct alphaMatchRecord *wanted = basis->bindings[i].alpha;
        if (held == wanted) continue;
        if (held == nullptr || wanted == nullptr || held->entity != nullptr || wanted->entity != nullptr) return false;
    }
    return true;
}

// Removes and frees the links of a list that gone picks; returns the new
// head.
template <typename Gone> struct dependencyLink *RemoveLinks(struct dependencyLink *list, Gone gone)
{
    struct dependencyLink **at = &list;
    struct dependencyLink *before = nullptr;
    while (*at != nullptr) {
        struct dependencyLink *link = *at;
        if (!gone(link)) {
            before = link;
            at = &link->next;
            continue;
        }
        *at = link->next;
        if (link->next != nullptr) link->next->previous = before;
        FreeLink(link);
    }
    return list;
}

// Takes a link out of the list that starts at *head; false when it is
// first in a list that does not start there (one set aside for a while).
bool LeaveList(struct dependencyLink **head, struct dependencyLink *link)
{
    if (link->previous != nullptr) link->previous->next = link->next;
    else if (*head == link) *head = link->next;
    else return false;
    if (link->next != nullptr) link->next->previous = link->previous;
    return true;
}

// Takes the partner of a slot's link out of the entity's list of supports.
// A list that is away for a while (an instance's slot change sets it aside)
// keeps the link, which leads nowhere any more.
void LeaveEntityList(struct entityHeader *entity, struct dependencyLink *link)
{
    struct dependencyLink *holder = link->partner;
    if (holder == nullptr) return;
    link->partner = nullptr;
    holder->partner = nullptr;
    if (LeaveList(&entity->dependents, holder)) FreePoolRecord(dependencyLink, holder);
}

// Takes the entities off every link of a partial match's slot; queue says
// whether entities left without support wait for removal.
void ReleaseDependents(struct partialMatchRecord *match, bool queue)
{
    struct dependencyLink **slot = PartialMatchDependentsSlot(match);
    if (slot == nullptr) return;
    struct dependencyLink *link = *slot;
    *slot = nullptr;
    while (link != nullptr) {
        struct dependencyLink *next = link->next;
        struct entityHeader *entity = Entity(link->target);
        LeaveEntityList(entity, link);
        if (queue && entity->dependents == nullptr) {
            // The queue holds the entity: a deletion run before the purge
            // reaches it (a delete handler's, say) must not free it.
            entity->typeRecord->base.incrementBusyCount(entity);
            link->next = UnsupportedEntities;
            UnsupportedEntities = link;
        } else {
            FreeLink(link);
        }
        link = next;
    }
}

// An entity taken off the queue may have been retracted or deleted while it
// waited; it is not removed a second time.
bool AlreadyRemoved(struct entityHeader *entity)
{
    if (entity->typeRecord == &FactEntityRecord) return reinterpret_cast<struct factRecord *>(entity)->garbage != 0;
    if (entity->typeRecord == &InstanceEntityRecord) return reinterpret_cast<INSTANCE_REC *>(entity)->garbage != 0;
    return false;
}

void WriteShortForm(void *entity)
{
    Entity(entity)->typeRecord->base.shortPrint(LN_WDISPLAY, entity);
}

} // namespace

struct partialMatchRecord *FindSupportingMatch(struct joinNode *logicalJoin, struct partialMatchRecord *basis)
{
    if (logicalJoin == nullptr || basis == nullptr) return nullptr;
    // The basis grew from a match of each join above it: the one of the
    // logical join is the match the scan below would find, reached at once.
    // A blocked match (the firing's own actions may have blocked it) does
    // not hold, so it supports nothing.
    for (struct partialMatchRecord *match = basis; match != nullptr; match = match->leftParent)
        if (match->owner == logicalJoin) return match->isBlocked ? nullptr : match;
    for (struct partialMatchRecord *match = logicalJoin->betaMemory; match != nullptr; match = match->next)
        if (!match->isBlocked && HoldsLeadingBindings(match, basis)) return match;
    return nullptr;
}

int AttachLogicalSupport(void *entity, int existing)
{
    if (CurrentLogicalJoin == nullptr) {
        if (existing) DetachLogicalSupport(entity);
        return 1;
    }
    if (existing && Entity(entity)->dependents == nullptr) return 1;
    struct partialMatchRecord *support = FindSupportingMatch(CurrentLogicalJoin, JoinTestLeftMatch);
    if (support == nullptr) return 0;
    struct dependencyLink **slot = PartialMatchDependentsSlot(support);
    if (slot == nullptr) return 0;
    struct dependencyLink *held = NewLink(entity, *slot);
    if (*slot != nullptr) (*slot)->previous = held;
    *slot = held;
    struct dependencyLink *holder = NewLink(support, Entity(entity)->dependents);
    if (holder->next != nullptr) holder->next->previous = holder;
    Entity(entity)->dependents = holder;
    held->partner = holder;
    holder->partner = held;
    return 1;
}

void DetachLogicalSupport(void *entity)
{
    struct dependencyLink *link = Entity(entity)->dependents;
    Entity(entity)->dependents = nullptr;
    while (link != nullptr) {
        struct dependencyLink *next = link->next;
        auto *support = static_cast<struct partialMatchRecord *>(link->target);
        struct dependencyLink **slot = PartialMatchDependentsSlot(support);
        struct dependencyLink *held = link->partner;
        if (held != nullptr) {
            LeaveList(slot, held);
            FreeLink(held);
        } else if (slot != nullptr) {
            *slot = UnlinkDependency(*slot, entity);
        }
        FreeLink(link);
        link = next;
    }
}

struct dependencyLink *UnlinkDependency(struct dependencyLink *list, void *target)
{
    return RemoveLinks(list, [target](struct dependencyLink *link) { return link->target == target; });
}

struct dependencyLink *DropWithdrawnSupport(struct dependencyLink *list)
{
    return RemoveLinks(list, [](struct dependencyLink *link) { return link->partner == nullptr; });
}

void WithdrawLogicalSupport(struct partialMatchRecord *match)
{
    if (match->hasDependentsSlot) ReleaseDependents(match, true);
}

void DetachSupportLinks(struct partialMatchRecord *match)
{
    if (match->hasDependentsSlot) ReleaseDependents(match, false);
}

int PurgeUnsupportedEntities(void)
{
    if (Purging) return 0;
    Purging = true;
    int result = 0;
    while (UnsupportedEntities != nullptr) {
        struct dependencyLink *link = UnsupportedEntities;
        UnsupportedEntities = link->next;
        struct entityHeader *entity = Entity(link->target);
        FreePoolRecord(dependencyLink, link);
        result = AlreadyRemoved(entity) ? 0 : entity->typeRecord->base.deleteEntity(entity);
        entity->typeRecord->base.decrementBusyCount(entity);
    }
    Purging = false;
    return result;
}

int MatchHoldsEntity(void *entity, struct partialMatchRecord *match)
{
    for (uint32_t i = 0; i < match->bindCount; i++) {
        struct alphaMatchRecord *alpha = match->bindings[i].alpha;
        if (alpha != nullptr && alpha->entity == entity) return 1;
    }
    return 0;
}

void ListDependencies(void *entity)
{
    struct dependencyLink *link = Entity(entity)->dependents;
    if (link == nullptr) {
        WriteToLogicalName(LN_WDISPLAY, "None\n");
        return;
    }
    for (; link != nullptr; link = link->next) {
        PrintPartialMatch(LN_WDISPLAY, static_cast<struct partialMatchRecord *>(link->target));
        WriteToLogicalName(LN_WDISPLAY, "\n");
    }
}

void ListDependents(void *entity)
{
    bool any = false;
    struct patternParserEntry *parser = nullptr;
    void *other = nullptr;
    for (NextEntityAcrossParsers(&parser, &other); other != nullptr; NextEntityAcrossParsers(&parser, &other)) {
        for (struct dependencyLink *link = Entity(other)->dependents; link != nullptr; link = link->next) {
            if (!MatchHoldsEntity(entity, static_cast<struct partialMatchRecord *>(link->target))) continue;
            if (any) WriteToLogicalName(LN_WDISPLAY, ",");
            WriteShortForm(other);
            any = true;
            break;
        }
    }
    WriteToLogicalName(LN_WDISPLAY, any ? "\n" : "None\n");
}

void *EntityArgument(DATA_OBJECT *value, const char *functionName)
{
    if (RtnUnknown(1, value) == nullptr) return nullptr;
    switch (value->type) {
    case FACT_ADDRESS:
    case INSTANCE_ADDRESS:
        return value->value;
    case INTEGER: {
        int32_t index = ValueToLong(value->value);
        struct factRecord *fact = FactWithIndex(index);
        if (fact == nullptr) {
            char text[32];
            std::snprintf(text, sizeof(text), "f-%ld", (long)index);
            ReportCannotFind("fact", text);
        }
        return fact;
    }
    case SYMBOL:
    case INSTANCE_NAME: {
        void *instance = LookupInstanceNamed(static_cast<SYMBOL_HN *>(value->value));
        if (instance == nullptr) ReportCannotFind("instance", ValueToString(value->value));
        return instance;
    }
    default:
        ReportRestrictionTypeError(functionName, 1);
        return nullptr;
    }
}

void DependenciesCommand(void)
{
    if (VerifyArgumentCount("dependencies", EXACTLY, 1) == -1) return;
    DATA_OBJECT value;
    void *entity = EntityArgument(&value, "dependencies");
    if (entity != nullptr) ListDependencies(entity);
}

void DependentsCommand(void)
{
    if (VerifyArgumentCount("dependents", EXACTLY, 1) == -1) return;
    DATA_OBJECT value;
    void *entity = EntityArgument(&value, "dependents");
    if (entity != nullptr) ListDependents(entity);
}
