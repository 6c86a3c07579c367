/* cstrnops.h: the intersection and the union of constraint records, with
   their interval lists kept ascending and disjoint. */
#ifndef CSTRNOPS_H
#define CSTRNOPS_H

#include "constrnt.h"

#ifdef __cplusplus
extern "C" {
#endif

struct expr;

/* New private records; the arguments are left as they were. */
CONSTRAINT_RECORD *ConstraintIntersection(CONSTRAINT_RECORD *first, CONSTRAINT_RECORD *second);
CONSTRAINT_RECORD *ConstraintUnion(CONSTRAINT_RECORD *first, CONSTRAINT_RECORD *second);

/* Merges copies of one interval into parallel bound lists. */
void MergeIntervalIntoBounds(struct expr *minimum, struct expr *maximum, struct expr **minimumList,
                             struct expr **maximumList);

#ifdef __cplusplus
}
#endif

#endif
