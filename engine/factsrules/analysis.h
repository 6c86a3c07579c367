/* analysis.h: the variable analysis of one disjunct of a rule: bindings of
   variables to their earlier occurrences, the narrowing of their records,
   the checks of undefined and misused variables and pattern addresses, and
   the generation of each pattern's network tests (errors ANALYSIS). */
#ifndef ANALYSIS_H
#define ANALYSIS_H

#include "reorder.h"
#include "symbol.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Left-hand-side kinds of a disjunct. */
#define CRISP_LHS 219
#define FUZZY_LHS 220

int AnalyzeRuleConditions(struct ruleLhsNode *firstCE, int *lhsKind, int *patternCount);
int AnalyzePatternNodes(struct ruleLhsNode *patternCE);
int AnalyzeBindingOccurrence(struct ruleLhsNode *node, struct ruleLhsNode *multifieldSlot,
                             struct ruleLhsNode *patternCE);
int AnalyzeFieldConstraints(struct ruleLhsNode *node, struct ruleLhsNode *multifieldSlot,
                            struct ruleLhsNode *patternCE);
int PropagateBinding(struct ruleLhsNode *headCE, struct ruleLhsNode *node,
                     struct ruleLhsNode *multifieldSlot, int kind, SYMBOL_HN *name,
                     struct ruleLhsNode *reference, int assign);
int SpreadVariableToNodes(struct ruleLhsNode *list, int kind, SYMBOL_HN *name,
                          struct ruleLhsNode *reference, int startDepth, int assign,
                          int ignoreKinds);
int CheckFieldReferences(struct ruleLhsNode *field, int ceNumber);
struct ruleLhsNode *CheckExpressionVariables(struct ruleLhsNode *call,
                                             struct ruleLhsNode *enclosingCall, int ceNumber,
                                             SYMBOL_HN *slotName, int fieldNumber);
void ReportUndefinedVariable(const char *name, struct ruleLhsNode *enclosingCall, int ceNumber,
                             const char *slotName, int fieldNumber);
void ReportVariableMixing(const char *name);

#ifdef __cplusplus
}
#endif

#endif
