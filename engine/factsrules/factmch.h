/* factmch.h: matching facts against the fact pattern network (errors
   FACTMCH): the depth-first drive through a template's tree, the lengths
   tried for multifield items, the alpha matches stored at stop nodes, the
   incremental-reset operations of the "facts" parser, and the index of a
   level's constant tests. */
#ifndef FACTMCH_H
#define FACTMCH_H

#include <stddef.h>

#include "evaluatn.h"

#ifdef __cplusplus
extern "C" {
#endif

struct expr;
struct factRecord;
struct factPatternNode;
struct fieldRangeMarker;
struct multifieldBlock;
struct patternNodeBase;

/* The state of one drive: the fact, the ranges chosen on the current path,
   and the multifield of the slot of the node being visited. */
extern struct factRecord *CurrentPatternFact;
extern struct fieldRangeMarker *CurrentPatternMarkers;
extern struct multifieldBlock *CurrentPatternSlot;

/* Drives the fact through the nodes from the given one. */
void DriveFactThroughNetwork(struct factRecord *fact, struct factPatternNode *node, int offset,
                             struct fieldRangeMarker *markers, struct fieldRangeMarker *lastMarker);
void ExpandMultifieldNode(struct factPatternNode *node, struct fieldRangeMarker *markers,
                          struct fieldRangeMarker *lastMarker, int offset);
void StoreFactMatch(struct factRecord *fact, struct fieldRangeMarker *markers, struct factPatternNode *stopNode);
int EvaluateNodeTest(struct factPatternNode *node, struct expr *test);
void ReportFactNetworkError(struct factPatternNode *node);
void ListRulesBelowNode(struct factPatternNode *node, int walkSiblings);
int SkipNodeInIncrementalReset(struct factPatternNode *node);
void MarkFactPatternPath(struct patternNodeBase *stopNode, int value);
void DriveAllFactsForReset(void);

/* The gathering call: the current call's arguments into one multifield. */
int EvaluateFactStoreMultifield(void *value, DATA_OBJECT *result);

/* Keep the index of a level's constant tests up to date as nodes enter
   the front of their level and leave it. */
void AddNodeToLevelIndex(struct factPatternNode *node);
void RemoveNodeFromLevelIndex(struct factPatternNode *node);

/* On an indexed level (given by its first node), the single-field nodes
   whose constant test reads the position and value that the given test
   decides on, in descending level order: 1 with the nodes (none when no
   node tests that value), or 0 when the level has no index or the test is
   not a constant test the index knows. */
int IndexedNodesWithTest(struct factPatternNode *first, struct expr *test, struct factPatternNode *const **nodes,
                         size_t *count);

#ifdef __cplusplus
}
#endif

#endif
