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

struct expr;
struct factRecord;
struct fieldRangeMarker;
struct joinNode;
struct partialMatchRecord;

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

/* One side of a join comparison of fact slots: a slot, and where its item
   is counted from when the comparison is narrowed to fixed places. */
struct factSlotPlace {
    uint32_t slot;
    uint32_t offset;
    uint32_t fromBeginning;
};

/* A join comparison of two facts' slots with its record decoded: the fact
   entering from the right against the fact of the other (1-based) pattern
   index, each side narrowed (when its slot holds a multifield) to the item
   at its place for a comparison of fixed places. It cannot fail with an
   error. */
struct factJoinComparison {
    uint32_t flags; /* pass if equal, pass if unequal */
    uint32_t otherPatternIndex;
    uint32_t narrowed;
    struct factSlotPlace first;
    struct factSlotPlace other;
};

/* Decodes a join test node that compares two facts' slots; 0 for a node of
   any other kind. */
int DecodeFactJoinComparison(const struct expr *node, struct factJoinComparison *comparison);

/* 1 when each of `count` comparisons, taken in order, passes for two
   matches at a join; 0 at the first that fails. Only the first `visible`
   bindings of the left match are seen (the join-test context hides the
   undecided last binding of a negated join's left match). */
int FactJoinComparisonsPass(const struct factJoinComparison *comparisons, uint32_t count,
                            struct partialMatchRecord *left, uint32_t visible, struct partialMatchRecord *right,
                            struct joinNode *join);

/* The fuzzy-value test of a fact against a pattern's set (null passes). */
int FuzzyValueTestPasses(struct factRecord *fact, void *fuzzyValueAtom);

#ifdef __cplusplus
}
#endif

#endif
