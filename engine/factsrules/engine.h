/* engine.h: the run engine: firing the activations of the agenda in focus,
   the focus stack, the functions called before a run, after each pass and
   after a run, rule breakpoints, the watch items of runs, and the rule
   commands (run, halt, the focus commands, the breakpoint commands and
   matches). */
#ifndef ENGINE_H
#define ENGINE_H

#include <stdint.h>

#include "evaluatn.h"

#ifdef __cplusplus
extern "C" {
#endif

struct activationRecord;
struct defmodule;
struct defrule;
struct defruleModule;
struct joinNode;

/* One entry of the focus stack; the top is the current focus. */
struct focusRecord {
    struct defmodule *module;
    struct defruleModule *ruleModule;
    struct focusRecord *next;
};

/* The rule of the activation taken last in the current run; null outside
   a run. */
extern struct defrule *ExecutingRule;
/* The activation being fired (null outside a firing). */
extern struct activationRecord *CurrentActivation;
/* The logical join of the rule whose actions run (null otherwise). */
extern struct joinNode *CurrentLogicalJoin;
/* The evaluation depth at which the actions of the outermost rule firing in
   progress run; -1 outside a firing. */
extern int32_t OutermostFiringDepth;

/* The flags of the "statistics" and "focus" watch items. */
extern short StatisticsWatchFlag;
extern short FocusWatchFlag;

/* Registers the watch items "statistics" and "focus". */
void SetupRunEngine(void);
/* Registers the run, focus, breakpoint and matches commands, and those of
   logical support, incremental reset and the strategy. */
void SetupRuleCommands(void);

/* Fires up to limit rules (see the run command) and returns how many. */
int32_t FireRules(int32_t limit);
struct activationRecord *PeekNextActivation(void);
/* Whether a run is in progress. */
int RulesRunning(void);
/* Asks the run in progress to stop at its next check. */
void SetHaltRules(int value);
int HaltRulesRequested(void);

/* The focus stack. */
void FocusOnModule(struct defmodule *module);
struct defmodule *RemoveFromFocusStack(struct defmodule *module);
struct defmodule *PopFocusModule(void);
struct defmodule *EmptyFocusStack(void);
struct defmodule *TopFocusModule(void);
struct focusRecord *NextFocusRecord(struct focusRecord *record);
int FocusChanged(void);
void SetFocusChanged(int value);

/* The functions called before a run, after every pass of its loop and
   after it, in descending priority. */
int AddBeforeRunFunction(const char *name, void (*function)(void), int priority);
int AddAfterFiringFunction(const char *name, void (*function)(void), int priority);
int AddAfterRunFunction(const char *name, void (*function)(void), int priority);
int RemoveBeforeRunFunction(const char *name);
int RemoveAfterFiringFunction(const char *name);
int RemoveAfterRunFunction(const char *name);

/* Breakpoints, set on every disjunct of a rule. */
void SetRuleBreakpoint(struct defrule *rule);
int ClearRuleBreakpoint(struct defrule *rule);
void ClearAllBreakpoints(void);
int RuleHasBreakpoint(struct defrule *rule);
void ListRuleBreakpoints(const char *logicalName, struct defmodule *module);

/* The commands. */
void RunCommand(void);
void HaltCommand(void);
int FocusCommand(void);
void ClearFocusStackCommand(void);
void GetFocusStackFunction(DATA_OBJECT *result);
void *PopFocusFunction(void);
void *GetFocusFunction(void);
void ListFocusStackCommand(void);
void SetBreakCommand(void);
void RemoveBreakCommand(void);
void ShowBreaksCommand(void);
void MatchesCommand(void);

#ifdef __cplusplus
}
#endif

#endif
