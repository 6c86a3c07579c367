/* factrete.h: the run-time evaluation of the fact networks' primitive
   types: fetches of slots and fields in the pattern network and from the
   partial matches of the join network, comparisons, constant tests, the
   slot length test and the fuzzy-value test. */
#ifndef FACTRETE_H
#define FACTRETE_H

#include "evaluatn.h"
#include "factgen.h"
#include "factmngr.h"
#include "match.h"
#include "multifld.h"
#include "rulebld.h"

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

/* The field of a slot among a fact's fields; null when there is none. */
static inline const struct fieldEntry *FactSlotField(const struct multifieldBlock *fields, uint32_t slot)
{
    if (fields == NULL || slot >= (uint32_t)fields->fieldCount) return NULL;
    return &fields->fields[slot];
}

/* The value one side of a comparison reads from its slot's field: the field
   itself, or when the comparison is narrowed and the slot holds a
   multifield, the item at the side's place (null when there is none). */
static inline const struct fieldEntry *ComparedField(const struct fieldEntry *field, const struct factSlotPlace *place,
                                                     uint32_t narrowed)
{
    if (!narrowed || field == NULL || field->type != MULTIFIELD) return field;
    const struct multifieldBlock *items = (const struct multifieldBlock *)field->value;
    int32_t at = place->fromBeginning ? (int32_t)place->offset : items->fieldCount - (int32_t)place->offset - 1;
    if (at < 0 || at >= items->fieldCount) return NULL;
    return &items->fields[at];
}

/* Whether a comparison passes for the values its two sides read; a side
   without a value equals nothing. */
static inline int ComparedFieldsPass(uint32_t flags, const struct fieldEntry *first, const struct fieldEntry *other)
{
    int equal = first != NULL && other != NULL && first->type == other->type && first->value == other->value;
    return (flags & (equal ? FACT_PASS_IF_EQUAL : FACT_PASS_IF_UNEQUAL)) != 0;
}

/* The fields of the fact of an alpha match; null when there is none. */
static inline const struct multifieldBlock *AlphaFactFields(const struct alphaMatchRecord *alpha)
{
    if (alpha == NULL || alpha->entity == NULL) return NULL;
    return ((const struct factRecord *)alpha->entity)->fields;
}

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

/* The most comparisons whose entering side can be read once. */
#define FACT_JOIN_ENTERING_MAX 8

/* The values the side of each of a run of comparisons that the match
   entering a join provides (its left match's facts when it enters from the
   left, its own fact when from the right), read once for all the matches
   it meets there. The fields are read through pointers into the facts, so
   they are the values the comparisons would read themselves. */
struct factJoinEnteringSide {
    uint32_t fromRight;
    const struct fieldEntry *values[FACT_JOIN_ENTERING_MAX];
    /* Entering from the right: the alpha match the last left match met
       binds where the first comparison reads, and whether that comparison
       passed for it. Left matches of a memory share their leading bindings
       in long runs, and no fact changes while a match meets a memory, so a
       left match binding the same alpha match there has the same outcome
       without reading its fact. */
    const struct alphaMatchRecord *lastFirstAlpha;
    int lastFirstPasses;
};

/* Reads the entering side of `count` comparisons at a join for a match
   entering it (from the right when fromRight is set; a left match's first
   `visible` bindings seen); 0 when they cannot be read apart from the
   matches it meets: too many, or a comparison both of whose sides are the
   fact entering from the right. */
int ReadFactJoinEnteringSide(const struct factJoinComparison *comparisons, uint32_t count,
                             struct partialMatchRecord *match, uint32_t visible, int fromRight,
                             const struct joinNode *join, struct factJoinEnteringSide *side);

/* Whether one comparison passes for the entering side's value and the fact
   a left match met binds at the comparison's position (none when the
   position is not among its visible bindings). */
static inline int FactJoinComparisonPassesLeft(const struct factJoinComparison *comparison,
                                               const struct fieldEntry *entering,
                                               const struct alphaMatchRecord *alpha)
{
    const struct fieldEntry *other =
        ComparedField(FactSlotField(AlphaFactFields(alpha), comparison->other.slot), &comparison->other,
                      comparison->narrowed);
    return ComparedFieldsPass(comparison->flags, entering, other);
}

/* Prepares the outcome kept for the first comparison of a side entering
   from the right: no alpha match met yet reads as none. */
static inline void ResetFirstComparisonOutcome(const struct factJoinComparison *comparisons,
                                               struct factJoinEnteringSide *side)
{
    side->lastFirstAlpha = NULL;
    side->lastFirstPasses = side->fromRight ? FactJoinComparisonPassesLeft(&comparisons[0], side->values[0], NULL) : 0;
}

/* FactJoinComparisonsPass for the match entering a join, whose side is
   read already, and a match it meets there. Inlined in the walks that
   call it for each match met. */
static inline __attribute__((always_inline)) int FactJoinComparisonsPassFrom(const struct factJoinComparison *comparisons, uint32_t count,
                                              struct factJoinEnteringSide *side, struct partialMatchRecord *met,
                                              const struct joinNode *join)
{
    if (!side->fromRight) {
        /* The match met is the right one: each comparison reads its fact. */
        const struct multifieldBlock *fields = AlphaFactFields(met->bindings[0].alpha);
        for (uint32_t i = 0; i < count; i++) {
            const struct factJoinComparison *comparison = &comparisons[i];
            const struct fieldEntry *first =
                ComparedField(FactSlotField(fields, comparison->first.slot), &comparison->first, comparison->narrowed);
            if (!ComparedFieldsPass(comparison->flags, first, side->values[i])) return 0;
        }
        return 1;
    }
    /* The match met is the left one: the undecided last binding of a
       negated join's left match is not seen. */
    uint32_t visible = join->isNegated ? met->bindCount - 1 : met->bindCount;
    for (uint32_t i = 0; i < count; i++) {
        const struct factJoinComparison *comparison = &comparisons[i];
        /* Pattern index 0 names no pattern: its position is past every binding. */
        uint32_t position = comparison->otherPatternIndex - 1;
        const struct alphaMatchRecord *alpha = position < visible ? met->bindings[position].alpha : NULL;
        if (i == 0) {
            if (alpha != side->lastFirstAlpha) {
                side->lastFirstAlpha = alpha;
                side->lastFirstPasses = FactJoinComparisonPassesLeft(comparison, side->values[0], alpha);
            }
            if (!side->lastFirstPasses) return 0;
            continue;
        }
        if (!FactJoinComparisonPassesLeft(comparison, side->values[i], alpha)) return 0;
    }
    return 1;
}

/* The fuzzy-value test of a fact against a pattern's set (null passes). */
int FuzzyValueTestPasses(struct factRecord *fact, void *fuzzyValueAtom);

#ifdef __cplusplus
}
#endif

#endif
