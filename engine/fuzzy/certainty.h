/* certainty.h: certainty factors: the factor of a match and of a firing,
   the factor of an asserted fact scaled by the firing rule, the merge of a
   duplicate fact's factor, the printed form of a factor, the
   certainty-factor declaration of rules, the threshold and the functions
   get-cf, threshold and get-threshold, and the certainty-factor errors. */
#ifndef CERTAINTY_H
#define CERTAINTY_H

#ifdef __cplusplus
extern "C" {
#endif

struct factRecord;
struct expr;
struct defrule;
struct activationRecord;
struct partialMatchRecord;

/* The threshold below which an activation's firing factor keeps it from
   firing; 0.0 (the start value) means no threshold. */
extern double CertaintyFactorThreshold;

/* Sets the threshold to 0.0 and registers get-cf, threshold and
   get-threshold. */
void RegisterCertaintyFactorFunctions(void);

/* The smallest factor of the facts bound in the match (1.0 when none)
   times the rule's factor. */
double ComputeMatchCertainty(double ruleCf, struct partialMatchRecord *match);
/* The same with each fact's factor first weighted by the similarity of its
   set to the set of its fuzzy pattern, times ruleCf. */
double ComputeFuzzyMatchCertainty(struct defrule *rule, double ruleCf, struct partialMatchRecord *match);
/* The fact that binding i of the match leads to, or null (an empty bind,
   an instance, or the blocker a blocked match holds in its last place). */
struct factRecord *BoundFact(struct partialMatchRecord *match, unsigned int position);

/* Multiplies a new fact's factor by the firing's factor while a rule fires:
   the match's factor, or for a crisp fact asserted by a rule with fuzzy
   patterns its similarity-weighted factor; both from the activation's copy
   of the rule's factor, cached in the activation. */
void ScaleAssertedFactCertainty(struct factRecord *fact);
/* With a threshold other than 0.0: computes and caches the activation's
   firing factor and tells whether it is below the threshold (equal fires). */
int ActivationBelowThreshold(struct activationRecord *activation);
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

/* The fact named by argument position of the call, given by its index or
   its address, or null after reporting. */
struct factRecord *GetFactArgument(int position, const char *functionName);

double getcf(void);
void threshold(void);
double get_threshold(void);

/* Whether a factor lies in 0.0 .. 1.0 (both ends allowed). Written so that
   a NaN, which every comparison fails, is out of range. */
int CertaintyInRange(double certainty);

void ReportCfEvaluationError(const char *ruleName);
void ReportCfRangeError(void);
void ReportCfTypeError(void);

#ifdef __cplusplus
}
#endif

#endif
