/* jointest.h: join tests decoded once per join. The leading conjuncts of a
   test that compare two facts' slots, or two instances' slots (which cannot
   fail with an error), are kept as a flat array of decoded comparisons,
   evaluated straight on the matches being joined; the conjuncts after them
   are left to the general evaluator. */
#ifndef JOINTEST_H
#define JOINTEST_H

#include <stddef.h>
#include <stdint.h>

#include "factrete.h"
#include "match.h"
#include "objrtfnx.h"
#include "rulebld.h"

#ifdef __cplusplus
extern "C" {
#endif

struct expr;

/* The planned comparisons are of facts (comparisons) or of instances
   (objectComparisons); the other array is null. */
struct joinTestPlan {
    struct expr *test; /* the test planned */
    struct expr *rest; /* the first conjunct not planned; null when none is left */
    uint32_t count;    /* the planned comparisons, in the test's order */
    struct factJoinComparison *comparisons;
    struct objectJoinComparison *objectComparisons;
};

/* The alpha match of a pattern position (0-based) of two matches at a join,
   as the join's test reads it: the right match's when the join is that
   position's own, else the left match's binding among its first `visible`
   bindings; null when there is none. */
static inline struct alphaMatchRecord *JoinedAlphaMatch(struct partialMatchRecord *left, uint32_t visible,
                                                        struct partialMatchRecord *right,
                                                        const struct joinNode *join, uint32_t position)
{
    if (right != NULL && join != NULL && join->depth == position + 1) return right->bindings[0].alpha;
    if (left == NULL || position >= visible) return NULL;
    return left->bindings[position].alpha;
}

/* The plan of a join test; null when its first conjunct is not a slot
   comparison of facts or instances (or it has none). */
struct joinTestPlan *PlanJoinTest(struct expr *test);
void ReleaseJoinTestPlan(struct joinTestPlan *plan);

/* 1 when every planned comparison passes for two matches at a join (the
   left match's first `visible` bindings seen), 0 at the first that fails. */
static inline int PlannedComparisonsPass(const struct joinTestPlan *plan, struct partialMatchRecord *left,
                                         uint32_t visible, struct partialMatchRecord *right, struct joinNode *join)
{
    if (plan->comparisons != NULL)
        return FactJoinComparisonsPass(plan->comparisons, plan->count, left, visible, right, join);
    return ObjectJoinComparisonsPass(plan->objectComparisons, plan->count, left, visible, right, join);
}

/* A join's test as a match entering the join meets the matches of the
   memory it is compared with: the entering side of its planned comparisons
   is read once. The rest of the test, if any, is
   evaluated whole for the pairs that pass them. */
struct enteringJoinTest {
    const struct joinTestPlan *plan; /* null when nothing is read ahead */
    int complete;                    /* the comparisons are the whole test */
    union {
        struct factJoinEnteringSide facts;
        struct objectJoinEnteringSide objects;
    } side;
};

/* Prepares the test of a join for a match entering it from the left (0)
   or the right (1). */
void PrepareEnteringJoinTest(struct enteringJoinTest *test, struct joinNode *join, struct partialMatchRecord *match,
                             int direction);

/* 0 when a match met fails the comparisons read ahead; 1 otherwise. The
   pair passes the whole test when it passes and the test is complete. */
static inline __attribute__((always_inline)) int EnteringComparisonsPass(struct enteringJoinTest *test, struct partialMatchRecord *met,
                                          const struct joinNode *join)
{
    const struct joinTestPlan *plan = test->plan;
    if (plan == NULL) return 1;
    if (plan->comparisons != NULL)
        return FactJoinComparisonsPassFrom(plan->comparisons, plan->count, &test->side.facts, met, join);
    return ObjectJoinComparisonsPassFrom(plan->objectComparisons, plan->count, &test->side.objects, met, join);
}

#ifdef __cplusplus
}
#endif

#endif
