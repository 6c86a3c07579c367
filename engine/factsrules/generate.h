/* generate.h: the generation of network tests from a rule's field
   constraints: pattern-network tests on fields, join-network tests on
   patterns, and calls whose variables fetch their values from either
   network. */
#ifndef GENERATE_H
#define GENERATE_H

#include "reorder.h"

#ifdef __cplusplus
extern "C" {
#endif

struct expr;

void GenerateFieldTests(struct ruleLhsNode *field, struct ruleLhsNode *patternCE);
struct expr *ToJoinExpression(struct ruleLhsNode *call);
struct expr *ToPatternExpression(struct ruleLhsNode *call);
int AlternativesUseOnlyPattern(struct ruleLhsNode *firstAlternative, int patternIndex);
int ExpressionUsesOnlyPattern(struct ruleLhsNode *call, int patternIndex);

/* Set when a global variable of a generated expression could not be
   resolved to a defglobal; the rule is then refused. */
int GenerationFailed(void);
void ClearGenerationFailure(void);

#ifdef __cplusplus
}
#endif

#endif
