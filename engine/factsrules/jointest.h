/* jointest.h: join tests decoded once per join. The leading conjuncts of a
   test that compare two facts' slots (which cannot fail with an error) are
   kept as a flat array of decoded comparisons, evaluated straight on the
   matches being joined; the conjuncts after them are left to the general
   evaluator. */
#ifndef JOINTEST_H
#define JOINTEST_H

#include <stdint.h>

#include "factrete.h"

#ifdef __cplusplus
extern "C" {
#endif

struct expr;

struct joinTestPlan {
    struct expr *test;                     /* the test planned */
    struct expr *rest;                     /* the first conjunct not planned; null when none is left */
    uint32_t count;                        /* the planned comparisons, in the test's order */
    struct factJoinComparison *comparisons;
};

/* The plan of a join test; null when its first conjunct is not a slot
   comparison of facts (or it has none). */
struct joinTestPlan *PlanJoinTest(struct expr *test);
void ReleaseJoinTestPlan(struct joinTestPlan *plan);

#ifdef __cplusplus
}
#endif

#endif
