/* fuzzyval.h: fuzzy sets (struct fuzzy_value) and the hooks through which
   the atom tables hash, compare, copy, count and free them. */
#ifndef FUZZYVAL_H
#define FUZZYVAL_H

#include "symbol.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A fuzzy set of n points: x increasing, y the membership values. The name
   ("???" for an unnamed set) is not counted by the record itself. */
struct expr;

struct fuzzy_value {
    SYMBOL_HN *name;
    short maxn;
    short n;
    double *x;
    double *y;
};

double *AllocDoubles(int count);
void FreeDoubles(double *array, int count);

struct fuzzy_value *DuplicateFuzzyValue(const struct fuzzy_value *value);
void ReleaseFuzzyValue(struct fuzzy_value *value);
int FuzzyValuesEqual(const struct fuzzy_value *first, const struct fuzzy_value *second);
unsigned long FuzzyValueHash(const struct fuzzy_value *value, unsigned long range);

/* A new fuzzy value (owned by the caller) from an expression of a fuzzy set
   (an explicit set, S, Z or PI); null with *error set when none can be built. */
struct fuzzy_value *BuildFuzzyValueFromExpression(struct expr *node, int *error);

void IncrementFuzzyValueCount(FUZZY_VALUE_HN *atom);
int DecrementFuzzyValueCount(FUZZY_VALUE_HN *atom);

#ifdef __cplusplus
}
#endif

#endif
