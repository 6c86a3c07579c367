/* rulepsr.h: the defrule parser: heading, conditions, actions, and the
   building of one rule record per disjunct with its analysis, logical CE
   placement, action variables, joins and complexity (errors RULEPSR). */
#ifndef RULEPSR_H
#define RULEPSR_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct defrule;
struct expr;
struct joinNode;
struct ruleLhsNode;
struct scanToken;

int ParseDefrule(const char *logicalName);
struct expr *ParseRuleActions(const char *logicalName, struct scanToken *token);
struct defrule *BuildRuleDisjuncts(struct ruleLhsNode *lhs, struct expr *actions, void *name);
struct defrule *NewDefruleDisjunct(void *name, int localCount, struct expr *actions, uint32_t complexity,
                                   int logicalCount, struct joinNode *lastJoin, int fuzzyPatternCount);
int CheckLogicalPlacement(struct ruleLhsNode *firstCE);
uint32_t RuleComplexity(struct ruleLhsNode *firstCE);
uint32_t ExpressionComplexity(struct expr *chain);
int ReplaceRhsVariable(struct expr *node, void *firstCE);
void *FindFuzzyPatternValue(struct expr *expression);

#ifdef __cplusplus
}
#endif

#endif
