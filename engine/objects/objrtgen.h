/* objrtgen.h: the tests that object patterns generate: fetches of slot
   values in the object pattern network and in the join network, constant
   tests, comparisons of two places and the slot-length tests of multifield
   slots. The rule parser calls them through the "objects" pattern parser. */
#ifndef OBJRTGEN_H
#define OBJRTGEN_H

#include "reorder.h"

#ifdef __cplusplus
extern "C" {
#endif

struct expr;

void *ReplaceJoinGetValue(struct expr *node, struct ruleLhsNode *field);
void *ReplacePatternGetValue(struct expr *node, struct ruleLhsNode *field);
struct expr *NewJoinGetValue(struct ruleLhsNode *field);
struct expr *NewPatternGetValue(struct ruleLhsNode *field);
struct expr *GenerateJoinComparison(struct ruleLhsNode *field, struct ruleLhsNode *other);
struct expr *GeneratePatternComparison(struct ruleLhsNode *field, struct ruleLhsNode *other);
struct expr *GenerateConstantTest(struct ruleLhsNode *field);

/* Conjoin a slot-length test before the node's test: that of a multifield
   slot from its first field, or that the slot is empty. */
void AddSlotLengthTest(struct ruleLhsNode *firstField);
void AddEmptySlotTest(struct ruleLhsNode *node);

#ifdef __cplusplus
}
#endif

#endif
