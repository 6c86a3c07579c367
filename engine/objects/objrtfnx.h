/* objrtfnx.h: the tests of object patterns at run time: the expression
   types 45 to 56 that fetch slot values and compare them in the object
   pattern network (the instance being matched) and in the join network (the
   instances bound to earlier patterns), the layouts of the bit maps they
   carry, and their evaluators. */
#ifndef OBJRTFNX_H
#define OBJRTFNX_H

#include <stdint.h>

#include "evaluatn.h"
#include "insfun.h"
#include "match.h"
#include "multifld.h"
#include "object.h"

#ifdef __cplusplus
extern "C" {
#endif

struct expr;
struct fieldRangeMarker;
struct joinNode;
struct partialMatchRecord;

/* Pattern-network forms read the instance being matched; join-network forms
   the instance bound at a pattern position. */
#define OBJ_PATTERN_GET_SLOT 45
#define OBJ_PATTERN_GET_FIELD 46
#define OBJ_JOIN_GET_SLOT 47
#define OBJ_JOIN_GET_FIELD 48
#define OBJ_PATTERN_SLOT_LENGTH 49
#define OBJ_PATTERN_CONSTANT 50
#define OBJ_PATTERN_COMPARE_SLOTS 51
#define OBJ_JOIN_COMPARE_SLOTS 52
#define OBJ_PATTERN_COMPARE_FIELD_SLOT 53
#define OBJ_JOIN_COMPARE_FIELD_SLOT 54
#define OBJ_PATTERN_COMPARE_FIELDS 55
#define OBJ_JOIN_COMPARE_FIELDS 56

/* Each test carries one of the records below interned as a bit map, every
   field a 32-bit little-endian word, so that no slot id, field position,
   offset or pattern number is ever cut short. Slot ids are those of the
   slot-name table (0 is-a, 1 name); pattern numbers count from 1; field
   positions count from 1; offsets count single fields from one end of a
   multifield slot, from 0. */

/* get-slot flags. */
#define OBJ_GET_INSTANCE 0x1
#define OBJ_GET_WHOLE_SLOT 0x2

struct objectGetSlot { /* 45, 47 */
    uint32_t flags;
    uint32_t slotId;
    uint32_t patternNumber; /* 0 in the pattern form */
    uint32_t fieldIndex;    /* nominal position, corrected by the markers */
};

/* Where a field of a multifield slot is counted from. */
#define OBJ_FROM_BEGINNING 0x1
#define OBJ_FROM_END 0x2

struct objectGetField { /* 46, 48: one field, or with both bits a range */
    uint32_t flags;
    uint32_t slotId;
    uint32_t beginOffset;
    uint32_t endOffset;
    uint32_t patternNumber;
};

#define OBJ_EXACT_LENGTH 0x1

struct objectSlotLength { /* 49 */
    uint32_t flags;
    uint32_t fieldCount;
};

/* Pass bits of the constant test and the comparisons. */
#define OBJ_PASS_IF_EQUAL 0x1
#define OBJ_PASS_IF_UNEQUAL 0x2
/* Constant test: a get node gives the value; the field is counted from the
   beginning; the constant is a class whose instances (of it or of a
   subclass) are equal to it. */
#define OBJ_CONSTANT_GENERAL 0x4
#define OBJ_CONSTANT_FROM_BEGINNING 0x8
#define OBJ_CONSTANT_CLASS 0x10

struct objectConstantTest { /* 50 */
    uint32_t flags;
    uint32_t offset;
};

/* Comparison flags: where each field is counted from. */
#define OBJ_FIRST_FROM_BEGINNING 0x4
#define OBJ_SECOND_FROM_BEGINNING 0x8

/* Two single-field slots (51, 52); a field of a multifield slot and a
   single-field slot, the field first (53, 54); two fields of multifield
   slots (55, 56). The offsets of single-field slots are 0. */
struct objectComparison {
    uint32_t flags;
    uint32_t firstSlot;
    uint32_t firstOffset;
    uint32_t secondSlot;
    uint32_t secondOffset;
    uint32_t firstPattern;  /* join forms */
    uint32_t secondPattern; /* join forms */
};

/* A join-network comparison (52, 54, 56) with its record decoded and
   whether each side is a field of a multifield slot. It cannot fail with
   an error. */
struct objectJoinComparison {
    struct objectComparison record;
    uint32_t firstIsField;
    uint32_t secondIsField;
};

/* Decodes a join-network comparison node; 0 for a node of any other kind. */
int DecodeObjectJoinComparison(const struct expr *node, struct objectJoinComparison *comparison);

/* 1 when each of `count` comparisons, taken in order, passes for two
   matches at a join; 0 at the first that fails. Only the first `visible`
   bindings of the left match are seen. */
int ObjectJoinComparisonsPass(const struct objectJoinComparison *comparisons, uint32_t count,
                              struct partialMatchRecord *left, uint32_t visible,
                              struct partialMatchRecord *right, struct joinNode *join);

/* The most comparisons whose entering side can be looked up once. */
#define OBJECT_JOIN_ENTERING_MAX 8

/* The slots that the match entering a join gives a run of comparisons (the
   first and second place of each; null for a place of the match met), looked
   up once for all the matches it meets there. Their values are read each
   time, as the comparisons read them. When a place of the entering match has
   no slot, the comparison fails whatever is met, and so do they all. */
struct objectJoinEnteringSide {
    uint32_t fromRight;
    uint32_t failsAll;
    /* The bindings at the end of a left match met that are not seen: 1 for
       the undecided last binding at a negated join. */
    uint32_t hidden;
    struct instanceSlot *first[OBJECT_JOIN_ENTERING_MAX];
    struct instanceSlot *second[OBJECT_JOIN_ENTERING_MAX];
    /* Set when every comparison is of two whole single-field slots, one of
       the entering match and one of the match met, as most are; they are
       then also kept as: the entering place's slot, the met place's
       pattern position (0-based) and slot id, and the pass bits. */
    uint32_t simple;
    struct instanceSlot *entering[OBJECT_JOIN_ENTERING_MAX];
    uint32_t metPosition[OBJECT_JOIN_ENTERING_MAX];
    uint32_t metSlot[OBJECT_JOIN_ENTERING_MAX];
    uint32_t passBits[OBJECT_JOIN_ENTERING_MAX];
};

/* Looks up the entering side of `count` comparisons at a join for a match
   entering it (from the right when fromRight is set; a left match's first
   `visible` bindings seen); 0 when there are too many. */
int ReadObjectJoinEnteringSide(const struct objectJoinComparison *comparisons, uint32_t count,
                               struct partialMatchRecord *match, uint32_t visible, int fromRight,
                               const struct joinNode *join, struct objectJoinEnteringSide *side);

/* The record of slot id s of an instance holding its current value, read
   through the class's slot map; null when the instance has no such slot. */
static inline struct instanceSlot *CurrentObjectSlot(INSTANCE_REC *instance, uint32_t slotId)
{
    INSTANCE_SLOT_VALUE **slots = instance->slotAddresses;
    const DEFCLASS *cls = instance->instanceClass;
    if (slots == NULL || cls->slotIdMap == NULL || slotId > cls->highestSlotId) return NULL;
    uint32_t position = cls->slotIdMap[slotId];
    return position != 0 ? slots[position - 1] : NULL;
}

/* ObjectJoinComparisonsPass for the match entering a join, whose side is
   looked up already, and a match it meets there. */
int ObjectJoinComparisonsPassFrom(const struct objectJoinComparison *comparisons, uint32_t count,
                                  const struct objectJoinEnteringSide *side, struct partialMatchRecord *met,
                                  const struct joinNode *join);

void *InternObjectTestRecord(const void *record, unsigned words);
void ReadObjectTestRecord(const void *bitMap, void *record, unsigned words);
#define OBJECT_TEST_WORDS(tag) ((unsigned)(sizeof(struct tag) / sizeof(uint32_t)))

/* Registers the twelve types, in the order 47, 48, 45, 46, 50, 49, 51, 53,
   55, 52, 54, 56. */
void RegisterObjectNetworkTests(void);

/* The value of slot id s of the instance (the basis copy while a firing
   holds the instance and no pass runs); null when it has none. */
struct instanceSlot *ObjectSlotValue(INSTANCE_REC *instance, uint32_t slotId, int preferBasis);

/* The evaluators. */
int EvaluatePatternGetSlot(void *value, DATA_OBJECT *result);
int EvaluatePatternGetField(void *value, DATA_OBJECT *result);
int EvaluateJoinGetSlot(void *value, DATA_OBJECT *result);
int EvaluateJoinGetField(void *value, DATA_OBJECT *result);
int EvaluateSlotLengthTest(void *value, DATA_OBJECT *result);
int EvaluateConstantTest(void *value, DATA_OBJECT *result);
int EvaluatePatternCompareSlots(void *value, DATA_OBJECT *result);
int EvaluateJoinCompareSlots(void *value, DATA_OBJECT *result);
int EvaluatePatternCompareFieldSlot(void *value, DATA_OBJECT *result);
int EvaluateJoinCompareFieldSlot(void *value, DATA_OBJECT *result);
int EvaluatePatternCompareFields(void *value, DATA_OBJECT *result);
int EvaluateJoinCompareFields(void *value, DATA_OBJECT *result);

#ifdef __cplusplus
}
#endif

#endif
