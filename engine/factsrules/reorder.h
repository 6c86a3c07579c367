/* reorder.h: the parse nodes of a rule's left-hand side (conditional
   elements, patterns, slots, fields, constraint terms and calls), their
   copying, freeing and conversion to and from expressions, and the
   reordering of a parsed left-hand side into disjuncts of flat CE lists. */
#ifndef REORDER_H
#define REORDER_H

#include <stdint.h>

#include "constrnt.h"
#include "symbol.h"

#ifdef __cplusplus
extern "C" {
#endif

struct expr;
struct patternParserEntry;

/* Node kinds beyond the value type codes they share (literals 0 to 3 and 8,
   calls 10 to 12, global 13, variables and wildcards 15 to 18, the
   predicate and return-value terms 93 and 94, fuzzy value 203). */
#define PATTERN_CE 80
#define AND_CE 81
#define OR_CE 82
#define NOT_CE 83
#define TEST_CE 84

/* One node of a parsed left-hand side; every level uses this record.
   Positions, depths, counts and CE numbers are kept in full 32-bit fields,
   so no rule is limited to 127 patterns, fields or CEs. */
struct ruleLhsNode {
    unsigned short kind;
    void *value;
    unsigned int negated : 1;
    unsigned int logical : 1;
    unsigned int multifieldSlot : 1;
    unsigned int bindsVariable : 1;
    unsigned int ownsConstraints : 1;
    unsigned int writtenByUser : 1;
    unsigned int marked : 1;
    unsigned int inMultifieldSlot : 1;
    /* The node is, or constrains, a multifield item of a slot pattern. */
    unsigned int multifieldItem : 1;
    int32_t ceNumber;
    int32_t multifieldsBefore;
    int32_t multifieldsAfter;
    int32_t singleFieldsBefore;
    int32_t singleFieldsAfter;
    CONSTRAINT_RECORD *constraints;
    /* The record the pattern's slot gave the field (not owned): the literal
       values of the field are checked against it. */
    CONSTRAINT_RECORD *declaredConstraints;
    struct ruleLhsNode *bindingNode;
    struct patternParserEntry *patternParser;
    int32_t patternIndex;
    int32_t fieldIndex;
    SYMBOL_HN *slotName;
    int32_t slotIndex;
    int32_t beginDepth;
    int32_t endDepth;
    struct expr *networkTest;
    struct ruleLhsNode *expression;
    void *parserData;
    struct ruleLhsNode *right;
    struct ruleLhsNode *bottom;
};

typedef struct ruleLhsNode RULE_LHS_NODE;

struct ruleLhsNode *NewLhsParseNode(void);
void FreeLhsParseNodes(struct ruleLhsNode *node);
/* Frees one node without what hangs from it. */
void FreeLhsParseNode(struct ruleLhsNode *node);
void CopyLhsNodeFields(struct ruleLhsNode *target, struct ruleLhsNode *source, int deep);
struct ruleLhsNode *CopyLhsNodes(struct ruleLhsNode *node);
struct ruleLhsNode *ExpressionToLhsNodes(struct expr *expression);
struct expr *LhsNodesToExpression(struct ruleLhsNode *node);
/* Writes a call tree alone (without the arguments that follow it) in source
   form, as messages show it. */
void WriteLhsCall(const char *logicalName, struct ruleLhsNode *call);

struct ruleLhsNode *ReorderRuleLhs(struct ruleLhsNode *lhs, int *changed);
struct ruleLhsNode *NewInitialPatternCE(struct patternParserEntry *parser);
void SetPatternParser(struct ruleLhsNode *node, struct patternParserEntry *parser);
void PrintCeTree(const char *logicalName, struct ruleLhsNode *ceList);

/* The disjuncts of a reordered left-hand side: the children of an or CE,
   or the root itself. */
struct ruleLhsNode *FirstDisjunct(struct ruleLhsNode *root);

#ifdef __cplusplus
}
#endif

#endif
