/* factrete.h: the run-time evaluation of the fact networks' primitive
   types: fetches of slots and fields in the pattern network and from the
   partial matches of the join network, comparisons, constant tests, the
   slot length test and the fuzzy-value test. */
#ifndef FACTRETE_H
#define FACTRETE_H

#include "evaluatn.h"

#ifdef __cplusplus
extern "C" {
#endif

struct factRecord;
struct fieldRangeMarker;

int EvaluateFactJoinFetch(void *value, DATA_OBJECT *result);
int EvaluateFactJoinSlotFetch(void *value, DATA_OBJECT *result);
int EvaluateFactJoinFixedFetch(void *value, DATA_OBJECT *result);
int EvaluateFactPatternFetch(void *value, DATA_OBJECT *result);
int EvaluateFactPatternSlotFetch(void *value, DATA_OBJECT *result);
int EvaluateFactPatternFixedFetch(void *value, DATA_OBJECT *result);
int EvaluateFactJoinCompare(void *value, DATA_OBJECT *result);
int EvaluateFactJoinSlotCompare(void *value, DATA_OBJECT *result);
int EvaluateFactJoinFixedCompare(void *value, DATA_OBJECT *result);
int EvaluateFactPatternSlotCompare(void *value, DATA_OBJECT *result);
int EvaluateFactSlotLength(void *value, DATA_OBJECT *result);
int EvaluateFactConstantSlot(void *value, DATA_OBJECT *result);
int EvaluateFactConstantFixed(void *value, DATA_OBJECT *result);
int EvaluateFuzzyValueTest(void *value, DATA_OBJECT *result);

/* The index of an item in a slot's multifield after the ranges chosen for
   the multifield items before it; *extent is set to the item's own range
   length when it is itself a multifield item. */
int32_t AdjustedFieldIndex(struct fieldRangeMarker *markers, int32_t itemIndex, uint32_t slot,
                           int32_t *extent);

/* The fuzzy-value test of a fact against a pattern's set (null passes). */
int FuzzyValueTestPasses(struct factRecord *fact, void *fuzzyValueAtom);

#ifdef __cplusplus
}
#endif

#endif
