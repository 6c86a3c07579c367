/* engine.h: the run engine: the rule whose actions are running. */
#ifndef ENGINE_H
#define ENGINE_H

#ifdef __cplusplus
extern "C" {
#endif

struct defrule;

/* The rule of the activation being fired; null outside a run. */
extern struct defrule *ExecutingRule;

#ifdef __cplusplus
}
#endif

#endif
