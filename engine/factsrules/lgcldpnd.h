/* lgcldpnd.h: logical dependencies: the support of facts and instances by
   the partial matches of logical patterns, the removal of entities that
   lost their last support, and the dependencies and dependents commands. */
#ifndef LGCLDPND_H
#define LGCLDPND_H

#include "evaluatn.h"

#ifdef __cplusplus
extern "C" {
#endif

struct joinNode;
struct partialMatchRecord;

/* One logical-support link: a supported entity (in a partial match's
   dependents slot) or a supporting partial match (in an entity's list).
   The two links of one support know each other (partner, cleared when the
   other goes) and each knows the one before it in its list, so that either
   side leaves the other's list without a walk along it. */
struct dependencyLink {
    void *target;
    struct dependencyLink *next;
    struct dependencyLink *partner;
    struct dependencyLink *previous;
};

/* Links a new entity (existing 0) or one that absorbed a duplicate assert
   (existing 1) to the partial match of the firing rule's logical join; 0
   when that match cannot be found. Outside such a firing an existing
   entity becomes unconditionally supported. */
int AttachLogicalSupport(void *entity, int existing);
struct partialMatchRecord *FindSupportingMatch(struct joinNode *logicalJoin, struct partialMatchRecord *basis);
/* Removes every support link of an entity that goes. */
void DetachLogicalSupport(void *entity);
struct dependencyLink *UnlinkDependency(struct dependencyLink *list, void *target);
/* Frees the links of an entity's list whose support went while the list
   was set aside; returns the new head. */
struct dependencyLink *DropWithdrawnSupport(struct dependencyLink *list);
/* A partial match that stops supporting: its entities lose this support,
   and those left without any are queued for removal. */
void WithdrawLogicalSupport(struct partialMatchRecord *match);
/* Unlinks the support links of a partial match being freed. */
void DetachSupportLinks(struct partialMatchRecord *match);
/* Removes the queued entities (and those their removal leaves without
   support); returns the last delete's result, 0 when already running. */
int PurgeUnsupportedEntities(void);

void ListDependencies(void *entity);
void ListDependents(void *entity);
int MatchHoldsEntity(void *entity, struct partialMatchRecord *match);
/* The fact or instance an argument names; null after its error. */
void *EntityArgument(DATA_OBJECT *value, const char *functionName);

void DependenciesCommand(void);
void DependentsCommand(void);

#ifdef __cplusplus
}
#endif

#endif
