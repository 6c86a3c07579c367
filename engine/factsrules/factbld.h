/* factbld.h: the fact pattern network: its nodes, the placing of a rule's
   fact pattern into its template's network (sharing the nodes of common
   beginnings), the removal of a pattern's nodes, the primitive types of its
   tests and the "facts" pattern parser's set-up. */
#ifndef FACTBLD_H
#define FACTBLD_H

#include <stdint.h>

#include "expressn.h"
#include "pattern.h"

#ifdef __cplusplus
extern "C" {
#endif

struct expr;
struct ruleLhsNode;
struct factConstantIndex;

/* The multifield-gathering call of fact values: evaluates its arguments into
   one new multifield that is not ephemeral. */
#define FACT_STORE_MULTIFIELD 26

/* A node of a template's discrimination tree. fieldPosition is 0 for a node
   that tests a whole slot, else the 1-based position of its item in its
   multifield slot; slotPosition the fact field it examines. */
struct factPatternNode {
    struct patternNodeBase header;
    int32_t imageIndex;
    uint32_t fieldPosition;
    uint32_t slotPosition;
    uint32_t fixedFieldsAfter;
    struct expr *test;
    struct factPatternNode *firstBelow;
    struct factPatternNode *nodeAbove;
    struct factPatternNode *previousOnLevel;
    struct factPatternNode *nextOnLevel;
    /* The level's position order (smaller first) and, on every node of a
       level that has one, the index of the level's constant tests by value
       (read from the level's first node; kept on all so that a node leaving
       finds it at once). */
    int64_t levelOrder;
    struct factConstantIndex *constantIndex;
};

void SetupFactPatternNetwork(void);
/* A new gathering call without arguments. */
EXPRESSION *NewFactGatheringCall(void);
struct patternNodeBase *AddFactPatternToNetwork(struct ruleLhsNode *patternCE);
void RemoveFactPatternFromNetwork(struct patternNodeBase *stopNode);
struct ruleLhsNode *PruneUntestedNodes(struct ruleLhsNode *chain);
struct factPatternNode *FindShareableNode(struct factPatternNode *first, struct ruleLhsNode *node,
                                          struct factPatternNode **last, int endSlot);
struct factPatternNode *MakeFactPatternNode(struct ruleLhsNode *node, struct factPatternNode *last,
                                            struct factPatternNode *above, int endSlot);
void ClearNodeMatchLinks(struct factPatternNode *node);
void ReplaceNetworkRoot(struct factPatternNode *oldFirst, struct factPatternNode *newFirst);

#ifdef __cplusplus
}
#endif

#endif
