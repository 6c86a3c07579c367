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

#ifdef __cplusplus
}
#endif

#endif
