/* agenda.h: activations and the per-module agendas: making, placing,
   removing and listing activations, and the messages of salience values
   (errors AGENDA). */
#ifndef AGENDA_H
#define AGENDA_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct defmodule;
struct defrule;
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
};

typedef struct activationRecord ACTIVATION;

void SetupAgenda(void);
void PostActivation(struct defrule *rule, struct partialMatchRecord *basis);
void DropActivation(struct activationRecord *activation, int agendaFlag, int linkFlag);
int DetachActivation(struct activationRecord *activation);
void InsertActivation(struct activationRecord **agenda, struct activationRecord *activation);
struct activationRecord *NextActivation(struct activationRecord *activation);
void PrintActivation(const char *logicalName, struct activationRecord *activation);
void ListAgenda(const char *logicalName, struct defmodule *module);
void RemoveRuleActivations(struct defrule *rule);
void DiscardAllActivations(void);
const char *ActivationRuleName(struct activationRecord *activation);
int32_t ActivationCount(void);
int AgendaChanged(void);
void SetAgendaChanged(int value);
int CurrentStrategy(void);
int CurrentSalience(struct defrule *rule);
double CurrentRuleCf(struct defrule *rule);
void AgendaCommand(void);

/* AGENDA 1, 2 and 3: a salience that is not an integer, out of range, or
   whose evaluation failed (for the named rule, when given). */
void ReportSalienceTypeError(void);
void ReportSalienceRangeError(void);
void ReportSalienceEvaluationError(const char *ruleName);

#ifdef __cplusplus
}
#endif

#endif
