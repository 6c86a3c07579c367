/* ruledef.h: rules: the defrule record (one per disjunct), the per-module
   list with the module's agenda, the construct kind and its set-up, the
   deletion of rules with the joins only they use, the watch states, and the
   rule commands (undefrule, get-defrule-list, defrule-module, rules,
   list-defrules, ppdefrule). */
#ifndef RULEDEF_H
#define RULEDEF_H

#include <stdint.h>

#include "constrct.h"
#include "evaluatn.h"
#include "expressn.h"
#include "moduldef.h"
#include "symbol.h"

#ifdef __cplusplus
extern "C" {
#endif

struct activationRecord;
struct joinNode;

/* One disjunct of a rule; the first is the rule itself (in its module's
   list, found by name, holding the pretty form). Name, salience, auto-focus,
   certainty factor and the declare expressions are the same in every
   disjunct; actions, joins, complexity and LHS kind are each disjunct's. */
struct defrule {
    struct constructBase header;
    short salience;
    int32_t localVariableCount;
    uint32_t complexity;
    unsigned int breakpoint : 1;
    unsigned int watchActivations : 1;
    unsigned int watchFirings : 1;
    unsigned int autoFocus : 1;
    unsigned int executing : 1;
    struct expr *dynamicSalience;
    struct expr *actions;
    struct joinNode *logicalJoin;
    struct joinNode *lastJoin;
    struct defrule *nextDisjunct;
    double certaintyFactor;
    struct expr *certaintyFactorExpression;
    double matchDegree;
    short lhsKind;
    int32_t fuzzyPatternCount;
    FUZZY_VALUE_HN **fuzzyPatternValues;
};

typedef struct defrule DEFRULE;

/* The per-module item of rules: the module's rules and its agenda, with
   what the agenda keeps beside its list (its postings not yet placed; null
   until the first posting). */
struct agendaIndex;
struct defruleModule {
    struct defmoduleItemHeader header;
    struct activationRecord *agenda;
    struct agendaIndex *agendaIndex;
};

extern struct constructKind *DefruleConstruct;
extern int DefruleModuleIndex;

void SetupDefruleConstruct(void);
void SetupDefruleCommands(void);

void *LookupDefrule(const char *name);
struct defrule *NextDefrule(struct defrule *rule);
int IsDefruleDeletable(void *rule);
int DeleteDefrule(void *rule);
void FreeDefrule(void *rule);
void DetachRuleJoins(struct defrule *disjunct);
struct defruleModule *DefruleModuleOf(struct defmodule *module);
void AddRuleToModule(struct defrule *rule);
/* Reclaims the records of deleted rules that a run still read when they
   were deleted; the run engine calls it once the executing rule changes. */
void ReclaimRetiredRules(void);

/* The bits of the rule freed last: 1 breakpoint, 2 watched activations,
   4 watched firings (read by the defrule parser after a redefinition). */
extern short RedefinitionFlags;

/* Watch states on every disjunct of a rule. */
void SetRuleWatchActivations(int on, void *rule);
void SetRuleWatchFirings(int on, void *rule);
int AnyDisjunctWatchesActivations(void *rule);
int AnyDisjunctWatchesFirings(void *rule);
int RuleWatchAccess(int code, int newState, EXPRESSION *arguments);
int RuleWatchPrint(const char *logicalName, int code, EXPRESSION *arguments);
int RulesWatched(void);

void ResetDefrules(void);
int DefrulesClearReady(void);
void ClearDefrules(void);
void SaveDefrules(const char *logicalName);

void PrintDefrulesList(const char *logicalName, struct defmodule *module);
void CollectDefruleNames(DATA_OBJECT *result, struct defmodule *module);
int PrintDefrulePrettyForm(const char *name, const char *logicalName);

void GetDefruleListFunction(DATA_OBJECT *result);
void UndefruleCommand(void);
void *DefruleModuleFunction(void);
void ListDefrulesCommand(void);
void PPDefruleCommand(void);

#ifdef __cplusplus
}
#endif

#endif
