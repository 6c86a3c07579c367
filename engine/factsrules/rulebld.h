/* rulebld.h: the join network's nodes and the building of a disjunct's
   chain of joins, shared with other rules wherever the whole prefix agrees
   (errors BUILD). */
#ifndef RULEBLD_H
#define RULEBLD_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct defrule;
struct expr;
struct partialMatchRecord;
struct patternNodeBase;
struct ruleLhsNode;
struct joinMemoryIndex;
struct joinTestPlan;

/* One join. rightInput is a pattern node (struct patternNodeBase), or, when
   rightIsJoin, the last join of the negated group it closes. depth is 1 for
   a first join and the parent's depth + 1 otherwise. */
struct joinNode {
    unsigned int isFirst : 1;
    unsigned int isLogical : 1;
    unsigned int rightIsJoin : 1;
    unsigned int isNegated : 1;
    unsigned int needsInitialize : 1;
    unsigned int isMarked : 1;
    unsigned int rightParserIndex : 3;
    uint32_t depth;
    int32_t imageIndex;
    struct partialMatchRecord *betaMemory;
    struct expr *joinTest;
    void *rightInput;
    struct joinNode *firstChild;
    struct joinNode *parent;
    struct joinNode *nextSibling;
    struct joinNode *nextOnRightInput;
    struct defrule *activatedRule;
    /* The indexes of the memories this join compares with, by the values
       its equality tests compare (null when it has none). */
    struct joinMemoryIndex *memoryIndex;
    /* The join test's leading slot comparisons, decoded (null when it
       begins with none). */
    struct joinTestPlan *testPlan;
};

struct joinNode *BuildRuleJoins(int logicalCENumber, struct ruleLhsNode *firstCE);
struct ruleLhsNode *MergeTestsIntoPatterns(struct ruleLhsNode *firstCE);
struct joinNode *LookupReusableJoin(struct joinNode *firstCandidate, void *patternNode, int firstJoin,
                                    int negated, int logical, struct expr *joinTest, int endDepth,
                                    int currentDepth, int lastCE, struct joinNode **groupStarts);
int JoinIsReusable(struct joinNode *join, int firstJoin, int negated, int logical, struct expr *joinTest,
                   int endDepth, int currentDepth, int lastCE, struct joinNode **groupStarts);
struct joinNode *NewJoinNode(struct expr *joinTest, struct joinNode *parent, void *rightInput, int rightIsJoin,
                             int negated);

#ifdef __cplusplus
}
#endif

#endif
