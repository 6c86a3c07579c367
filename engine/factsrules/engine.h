/* engine.h: the run engine: the rule whose actions are running, the watch
   items of runs, and rule breakpoints. */
#ifndef ENGINE_H
#define ENGINE_H

#ifdef __cplusplus
extern "C" {
#endif

struct defrule;

/* The rule of the activation being fired; null outside a run. */
extern struct defrule *ExecutingRule;

/* The flags of the "statistics" and "focus" watch items. */
extern short StatisticsWatchFlag;
extern short FocusWatchFlag;

/* Registers the watch items "statistics" and "focus". */
void SetupRunEngine(void);

/* Breakpoints, set on every disjunct of a rule. */
void SetRuleBreakpoint(struct defrule *rule);
int ClearRuleBreakpoint(struct defrule *rule);
int RuleHasBreakpoint(struct defrule *rule);

#ifdef __cplusplus
}
#endif

#endif
