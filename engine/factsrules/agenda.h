/* agenda.h: activations and the per-module agendas: making, placing by
   salience and the conflict-resolution strategy, removing, re-sorting and
   listing activations, the salience and certainty-factor evaluation modes,
   the agenda commands and the messages of salience values (errors AGENDA). */
#ifndef AGENDA_H
#define AGENDA_H

#include <stddef.h>
#include <stdint.h>

#include "evaluatn.h"

#ifdef __cplusplus
extern "C" {
#endif

struct defmodule;
struct defrule;
struct defruleModule;
struct partialMatchRecord;

#define MINIMUM_SALIENCE (-10000)
#define MAXIMUM_SALIENCE 10000

/* The conflict-resolution strategies. */
#define DEPTH_STRATEGY 0
#define BREADTH_STRATEGY 1
#define LEX_STRATEGY 2
#define MEA_STRATEGY 3
#define COMPLEXITY_STRATEGY 4
#define SIMPLICITY_STRATEGY 5
#define RANDOM_STRATEGY 6

/* The evaluation modes of saliences (all three) and of rule certainty
   factors (the first two). */
#define WHEN_DEFINED 0
#define WHEN_ACTIVATED 1
#define EVERY_CYCLE 2

/* One complete match of a rule (disjunct) waiting on its module's agenda. */
struct activationRecord {
    struct defrule *rule;
    struct partialMatchRecord *basis;
    short salience;
    uint32_t timeTag;
    struct partialMatchRecord *sortedBasis;
    short randomValue;
    double ruleCf;
    double firingCf;
    double fuzzyFiringCf;
    struct activationRecord *previous;
    struct activationRecord *next;
    /* What placing compares, read once when the activation is posted (and
       again when its agenda is re-sorted): the time tag of the entity bound
       to the first pattern (-1 for none), the rule's complexity, and the
       length of the recency list (the basis's time tags sorted as the
       recency strategies compare them), which follows the record. */
    int32_t firstTag;
    uint16_t complexity;
    /* Whether the activation is one of its agenda's anchors (see agenda.cpp),
       and whether the keys above that come from its entities are read. */
    uint8_t anchored;
    uint8_t entityKeysRead;
    uint32_t recencyCount;
    /* The activation's place among its agenda's postings not yet placed,
       or UINT32_MAX once it is on the list (or off the agenda). */
    uint32_t pendingSlot;
};

typedef struct activationRecord ACTIVATION;

void SetupAgenda(void);

/* Making, placing and removing activations. */
void PostActivation(struct defrule *rule, struct partialMatchRecord *basis);
void DropActivation(struct activationRecord *activation, int agendaFlag, int linkFlag);
int DetachActivation(struct activationRecord *activation);
void InsertActivation(struct activationRecord **agenda, struct activationRecord *activation);
struct activationRecord *NextActivation(struct activationRecord *activation);
void RemoveRuleActivations(struct defrule *rule);
void DiscardAllActivations(void);

/* Re-evaluating and re-sorting. */
void RefreshRuleActivations(struct defrule *rule);
void RefreshModuleAgendas(struct defmodule *module);
void ResortAgenda(struct defmodule *module);
int CurrentSalience(struct defrule *rule);
/* True while a salience expression runs; the second, while that of the
   rule (or of one of its disjuncts) does. */
int SalienceEvaluationInProgress(void);
int SalienceBeingEvaluated(struct defrule *rule);
double CurrentRuleCf(struct defrule *rule);

/* Printing. */
void PrintActivation(const char *logicalName, struct activationRecord *activation);
void ListAgenda(const char *logicalName, struct defmodule *module);
void ActivationPrettyForm(char *buffer, size_t size, struct activationRecord *activation);

/* Accessors and switches; each setter returns the old value. */
const char *ActivationRuleName(struct activationRecord *activation);
int32_t ActivationCount(void);
int AgendaChanged(void);
void SetAgendaChanged(int value);
int CurrentStrategy(void);
int ChangeStrategy(int strategy);
int GetSalienceMode(void);
int SetSalienceMode(int mode);
int GetCfMode(void);
int SetCfMode(int mode);

/* For callers outside the engine. */
int SetActivationSalience(struct activationRecord *activation, int value);
int MoveActivationToTop(struct activationRecord *activation);
int DeleteActivation(struct activationRecord *activation);

/* The first activation of a module's agenda, the one to fire next (null
   for an empty agenda). */
struct activationRecord *AgendaTop(struct defruleModule *module);
/* Called before an entity that activations may bind takes a new time tag
   (an instance matched again keeps its other matches): under lex and mea
   the agendas no longer count as in order, since placing compares the
   entities' time tags as they are now. */
void EntityTimeTagChanging(void);
/* Frees what a module's agenda keeps beside its list (when the module goes). */
void ReleaseAgendaIndex(struct defruleModule *module);

/* The commands. */
void AgendaCommand(void);
void RefreshCommand(void);
void RefreshAgendaCommand(void);
void *GetSalienceEvaluationCommand(void);
void *SetSalienceEvaluationCommand(void);
void *GetCFEvaluationCommand(void);
void *SetCFEvaluationCommand(void);
void *GetStrategyCommand(void);
void *SetStrategyCommand(void);

/* AGENDA 1, 2 and 3: a salience that is not an integer, out of range, or
   whose evaluation failed (for the named rule, when given). */
void ReportSalienceTypeError(void);
void ReportSalienceRangeError(void);
void ReportSalienceEvaluationError(const char *ruleName);

#ifdef __cplusplus
}
#endif

#endif
