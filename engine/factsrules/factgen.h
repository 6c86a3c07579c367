/* factgen.h: the tests of the fact networks: their primitive type codes,
   the layouts of the bit maps they carry, and the "facts" parser's
   generators of pattern-network and join-network fetches, comparisons and
   constant tests. */
#ifndef FACTGEN_H
#define FACTGEN_H

#include <stdint.h>

#include "reorder.h"

#ifdef __cplusplus
extern "C" {
#endif

struct expr;

/* Primitive types of the fact networks. */
#define FACT_JOIN_COMPARE 20
#define FACT_CONSTANT_FIXED_TEST 21
#define FACT_CONSTANT_SLOT_TEST 22
#define FACT_JOIN_FETCH 25
#define FACT_PATTERN_FETCH 27
#define FACT_JOIN_SLOT_COMPARE 28
#define FACT_JOIN_SLOT_FETCH 29
#define FACT_JOIN_FIXED_COMPARE 31
#define FACT_JOIN_FIXED_FETCH 32
#define FACT_SLOT_LENGTH_TEST 37
#define FACT_PATTERN_SLOT_FETCH 38
#define FACT_PATTERN_FIXED_FETCH 39
#define FACT_PATTERN_SLOT_COMPARE 41
#define FUZZY_VALUE_TEST 69

/* The values of the tests are bit-map atoms holding one of the records
   below, each field a 32-bit little-endian word, so that no slot, field,
   offset or pattern index is ever cut short. Slots and fields are 0-based;
   pattern indexes are 0-based in fetches and 1-based in comparisons. */
#define FACT_WHOLE_FACT 0x1
#define FACT_WHOLE_SLOT 0x2
#define FACT_FROM_BEGINNING 0x1
#define FACT_FROM_END 0x2
#define FACT_PASS_IF_EQUAL 0x1
#define FACT_PASS_IF_UNEQUAL 0x2
#define FACT_EXACT_LENGTH 0x1
/* Bit of the fixed-position constant test: counted from the beginning. */
#define FACT_CONSTANT_FROM_BEGINNING 0x2
/* Bits of the fixed-position comparison: where each side is counted from. */
#define FACT_FIRST_FROM_BEGINNING 0x4
#define FACT_OTHER_FROM_BEGINNING 0x8

struct factJoinFetch {          /* 25 */
    uint32_t flags;             /* whole fact, whole slot */
    uint32_t patternIndex;
    uint32_t slot;
    uint32_t field;             /* before multifield adjustment */
};

struct factJoinSlotFetch {      /* 29 */
    uint32_t patternIndex;
    uint32_t slot;
};

struct factJoinFixedFetch {     /* 32 */
    uint32_t flags;             /* from beginning, from end */
    uint32_t beginOffset;
    uint32_t endOffset;
    uint32_t patternIndex;
    uint32_t slot;
};

struct factPatternFetch {       /* 27 */
    uint32_t flags;
    uint32_t field;
    uint32_t slot;
};

struct factPatternSlotFetch {   /* 38 */
    uint32_t slot;
};

struct factPatternFixedFetch {  /* 39 */
    uint32_t flags;
    uint32_t beginOffset;
    uint32_t endOffset;
    uint32_t slot;
};

struct factJoinCompare {        /* 20 */
    uint32_t flags;             /* pass if equal, pass if unequal */
    uint32_t firstItem;
    uint32_t otherPatternIndex;
    uint32_t otherItem;
};

struct factJoinSlotCompare {    /* 28 */
    uint32_t flags;
    uint32_t firstSlot;         /* of the fact entering from the right */
    uint32_t otherPatternIndex;
    uint32_t otherSlot;
};

struct factJoinFixedCompare {   /* 31 */
    uint32_t flags;             /* pass bits, where each side is counted from */
    uint32_t firstSlot;
    uint32_t firstOffset;
    uint32_t otherPatternIndex;
    uint32_t otherSlot;
    uint32_t otherOffset;
};

struct factPatternSlotCompare { /* 41 */
    uint32_t flags;
    uint32_t firstSlot;
    uint32_t otherSlot;
};

struct factSlotLengthTest {     /* 37 */
    uint32_t flags;             /* exact length */
    uint32_t minimum;
    uint32_t slot;
};

struct factConstantSlotTest {   /* 22 */
    uint32_t flags;             /* pass if equal */
    uint32_t slot;
};

struct factConstantFixedTest {  /* 21 */
    uint32_t flags;             /* pass if equal, from beginning */
    uint32_t offset;
    uint32_t slot;
};

/* Interns a record of `count` words as a bit map, and reads one back. */
void *InternFactTestBitMap(const void *record, unsigned count);
void ReadFactTestBitMap(const void *bitMap, void *record, unsigned count);
#define FACT_TEST_WORDS(tag) ((unsigned)(sizeof(struct tag) / sizeof(uint32_t)))

/* A test node of the given type whose value is the interned record. */
struct expr *NewFactTestNode(int type, const void *record, unsigned count);

/* The generators of the "facts" pattern parser. */
struct expr *FactJoinVariable(struct ruleLhsNode *term);
void *ReplaceFactJoinVariable(struct expr *node, struct ruleLhsNode *term);
struct expr *FactJoinComparison(struct ruleLhsNode *term, struct ruleLhsNode *binding);
struct expr *FactPatternConstant(struct ruleLhsNode *term);
struct expr *FactPatternVariable(struct ruleLhsNode *term);
void *ReplaceFactPatternVariable(struct expr *node, struct ruleLhsNode *term);
struct expr *FactPatternComparison(struct ruleLhsNode *term, struct ruleLhsNode *other);

/* Slot length tests: of a multifield slot from its first field node, and
   the test that a slot is empty. */
struct expr *SlotLengthTest(struct ruleLhsNode *firstField);
struct expr *EmptySlotTest(int slotIndex);

#ifdef __cplusplus
}
#endif

#endif
