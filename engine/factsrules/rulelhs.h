/* rulelhs.h: the parser of a rule's left-hand side: its conditional elements
   up to "=>", the optional declare statement in first position (salience,
   auto-focus, certainty factor), and the reordering of what was read
   (errors RULELHS). */
#ifndef RULELHS_H
#define RULELHS_H

#include "reorder.h"
#include "scanner.h"

#ifdef __cplusplus
extern "C" {
#endif

struct expr;

/* What the declare statement of the rule being parsed set. The expressions
   are packed once the statement has been read without error. */
struct ruleDeclarations {
    short salience;
    struct expr *salienceExpression;
    short autoFocus;
    double certaintyFactor;
    struct expr *certaintyFactorExpression;
};

/* The declare state of the last left-hand side read. */
struct ruleDeclarations *RuleDeclareState(void);

struct ruleLhsNode *ParseRuleConditions(const char *logicalName, struct scanToken *token,
                                        const char *ruleName);
struct ruleLhsNode *ParseConditionsUntilArrow(const char *logicalName, struct scanToken *token,
                                              const char *ruleName, int *error);
struct ruleLhsNode *ParseOneCondition(const char *logicalName, struct scanToken *token,
                                      int terminatorType, const char *terminatorText, int *error);
struct ruleLhsNode *ParseConditionSequence(const char *logicalName, struct scanToken *token,
                                           int terminatorType, const char *terminatorText,
                                           int *error);
void MarkLogicalNodes(struct ruleLhsNode *list);

#ifdef __cplusplus
}
#endif

#endif
