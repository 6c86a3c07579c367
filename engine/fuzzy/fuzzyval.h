/* fuzzyval.h: fuzzy sets (struct fuzzy_value): allocation, copying,
   compaction and release, the hooks through which the atom tables hash,
   compare and count them, and the standard S, Z and PI sets. */
#ifndef FUZZYVAL_H
#define FUZZYVAL_H

#include <stdint.h>

#include "symbol.h"

#ifdef __cplusplus
extern "C" {
#endif

struct expr;

/* A fuzzy set of n points: x strictly increasing, y the memberships in
   0.0..1.0. The membership is y[0] left of x[0], y[n-1] right of x[n-1],
   and the straight line between neighbouring points in between. The name
   ("???" for an unnamed set) is not counted by the record itself. The point
   counts are 32-bit: densifying a set asks for 10n - 9 points. */
struct fuzzy_value {
    SYMBOL_HN *name;
    int32_t maxn;
    int32_t n;
    double *x;
    double *y;
};

/* Codes of the standard functions, shared with the expression nodes. */
#define S_FUNCTION_CODE 71
#define Z_FUNCTION_CODE 72
#define PI_FUNCTION_CODE 73

/* The standard-function tables, 9 entries each, filled once at start-up. */
#define STANDARD_SET_POINTS 9
extern double SFunctionTable[STANDARD_SET_POINTS];
extern double ZFunctionTable[STANDARD_SET_POINTS];
extern double PIFunctionTable[STANDARD_SET_POINTS];

double *AllocDoubles(int32_t count);
void FreeDoubles(double *array, int32_t count);

/* A new record with room for maxn points and none used, unnamed. */
struct fuzzy_value *NewFuzzyValue(int32_t maxn);
struct fuzzy_value *DuplicateFuzzyValue(const struct fuzzy_value *value);
void ReleaseFuzzyValue(struct fuzzy_value *value);
void CompactFuzzyValue(struct fuzzy_value *value);
/* Compacts only when more than 5 slots are spare. */
void CompactSpareFuzzyValue(struct fuzzy_value *value);
/* Gives the record room for at least maxn points, keeping its points. */
void GrowFuzzyValue(struct fuzzy_value *value, int32_t maxn);

int FuzzyValuesEqual(const struct fuzzy_value *first, const struct fuzzy_value *second);
/* The same points, whatever the names. */
int SameFuzzyPoints(const struct fuzzy_value *first, const struct fuzzy_value *second);
/* The same membership everywhere, to within 1e-6: two sets can differ in
   their points and still agree, such as two one-point sets of one membership
   whose points lie apart, or a set and one that adds a point on its line. */
int SameFuzzyMembership(const struct fuzzy_value *first, const struct fuzzy_value *second);
unsigned long FuzzyValueHash(const struct fuzzy_value *value, unsigned long range);

void IncrementFuzzyValueCount(FUZZY_VALUE_HN *atom);
int DecrementFuzzyValueCount(FUZZY_VALUE_HN *atom);

/* The S curve with foot a, crossover b and shoulder c. */
double SFunctionValue(double v, double a, double b, double c);
void FillStandardFunctionTables(void);
/* S (71) and Z (72) rise or fall from a to c; PI (73) has width b and
   centre c. The parameters are checked and clamped by the callers. */
struct fuzzy_value *BuildStandardFuzzySet(double a, double b, double c, short code);

/* A new fuzzy value (owned by the caller) from an expression of a fuzzy set
   (an explicit set, S, Z or PI); null with *error set when none can be
   built. The evaluator calls it; it is defined with the syntax of sets
   (fuzzypsr). */
struct fuzzy_value *BuildFuzzyValueFromExpression(struct expr *node, int *error);

#ifdef __cplusplus
}
#endif

#endif
