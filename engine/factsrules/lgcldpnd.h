/* lgcldpnd.h: logical dependencies: the support of facts and instances by
   the partial matches of logical patterns, and the removal of entities that
   lost their last support. */
#ifndef LGCLDPND_H
#define LGCLDPND_H

#ifdef __cplusplus
extern "C" {
#endif

/* One logical-support link: a supported entity or a supporting match. */
struct dependencyLink {
    void *target;
    struct dependencyLink *next;
};

/* 1, or 0 when the supporting partial match of a firing cannot be found. */
int AttachLogicalSupport(void *entity, int existing);
void DetachLogicalSupport(void *entity);
int PurgeUnsupportedEntities(void);

struct partialMatchRecord;
/* A partial match that stops supporting: its entities lose this support. */
void WithdrawLogicalSupport(struct partialMatchRecord *match);
/* Unlinks the support links of a partial match being freed. */
void DetachSupportLinks(struct partialMatchRecord *match);

#ifdef __cplusplus
}
#endif

#endif
