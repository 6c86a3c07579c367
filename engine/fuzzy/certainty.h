/* certainty.h: certainty factors: the factor of an asserted fact scaled by
   the firing rule, the merge of a duplicate fact's factor, the printed form
   of a factor, the certainty-factor declaration of rules and the
   certainty-factor errors. */
#ifndef CERTAINTY_H
#define CERTAINTY_H

#ifdef __cplusplus
extern "C" {
#endif

struct factRecord;
struct expr;

/* Multiplies a new fact's factor by the firing's factor while a rule fires. */
void ScaleAssertedFactCertainty(struct factRecord *fact);
/* The existing fact takes the new fact's factor when it is higher (traced
   as "~CF " when its template is watched). */
void MergeDuplicateFactCertainty(struct factRecord *newFact, struct factRecord *existingFact);
/* Writes " CF %.2f ". */
void PrintCertaintyFactor(const char *logicalName, double certainty);

/* Reads the operand after "cf" or "CF" in a declare statement and evaluates
   it at once. A number from 0.0 to 1.0 becomes *certainty; otherwise the
   error is reported, *error set and *certainty 1.0. The parsed expression
   is returned either way (null when no operand could be read). */
struct expr *ParseCertaintyFactorDeclaration(const char *logicalName, const char *ruleName,
                                             int *error, double *certainty);

void ReportCfEvaluationError(const char *ruleName);
void ReportCfRangeError(void);
void ReportCfTypeError(void);

#ifdef __cplusplus
}
#endif

#endif
