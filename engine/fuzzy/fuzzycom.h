/* fuzzycom.h: the fuzzy language functions (universe and set access,
   defuzzification), their set-up, and the printing of fuzzy values. */
#ifndef FUZZYCOM_H
#define FUZZYCOM_H

#include "fuzzyval.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 1 while save-facts writes facts. */
extern short SaveFactsInProgress;

/* Continues a fuzzy fact printed up to its template's name: the value and
   the certainty factor, in the listed or the saved form. */
void PrintFuzzyValue(const char *logicalName, struct fuzzy_value *value, double certainty);

/* Registers the fuzzy language functions and fills the standard-function
   tables; called once by the engine's initialisation. */
void InitFuzzyExtensions(void);

/* Registers the ten fuzzy language functions. */
void RegisterFuzzyFunctions(void);

/* The fact that argument n of the current call names (a fact index or a
   fact address) when it is a fuzzy fact; else null after the argument error. */
struct factRecord;
struct factRecord *GetFuzzyFactArgument(int position, const char *functionName);

/* The language functions. */
double moment_defuzzify(void);
double maximum_defuzzify(void);
void *getu(void);
double getu_from(void);
double getu_to(void);
void *getu_units(void);
void *get_fs(void);
int get_fs_length(void);
double get_fs_x(void);
double get_fs_y(void);

/* Centroid and area of the piece of a set between two neighbouring points.
   Long double, with exact thirds, so that sums of pieces come out exact. */
void TrapezoidMoment(double x1, double y1, double x2, double y2, long double *centroid,
                     long double *area);
/* The centroid of the set over the universe from..to, its flat extensions
   included; the universe's centre when the set has no area. */
double MomentDefuzzify(const struct fuzzy_value *value, double from, double to);
/* The mean of the x positions where the set reaches its largest membership:
   plateau ends, single peaks and universe edges. */
double MaximumDefuzzify(const struct fuzzy_value *value, double from, double to);

#ifdef __cplusplus
}
#endif

#endif
