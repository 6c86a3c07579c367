/* agenda.h: activations and the per-module agendas, and the messages of
   salience values (errors AGENDA). */
#ifndef AGENDA_H
#define AGENDA_H

#ifdef __cplusplus
extern "C" {
#endif

#define MINIMUM_SALIENCE (-10000)
#define MAXIMUM_SALIENCE 10000

/* AGENDA 1, 2 and 3: a salience that is not an integer, out of range, or
   whose evaluation failed (for the named rule, when given). */
void ReportSalienceTypeError(void);
void ReportSalienceRangeError(void);
void ReportSalienceEvaluationError(const char *ruleName);

#ifdef __cplusplus
}
#endif

#endif
