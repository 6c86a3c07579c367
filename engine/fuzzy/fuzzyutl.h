/* fuzzyutl.h: operations on fuzzy sets: complement, segment intersection,
   possibility, necessity and similarity, the disjointness test, clipping and
   raising at a level, union, concatenation and densifying. Results are new
   records owned by the caller, except where a set is changed in place. */
#ifndef FUZZYUTL_H
#define FUZZYUTL_H

#include <stdint.h>

#include "fuzzyval.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Results of IntersectSegments. */
#define NO_CROSSING 0
#define CROSSING 1
#define COLLINEAR 2

/* Modes of CutFuzzyValue. */
#define CLIP_MODE 0
#define RAISE_MODE 1

void ComplementFuzzyValue(struct fuzzy_value *value);
short IntersectSegments(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                        double y4, double *x, double *y);

/* max over all x of min(A(x), B(x)). */
double PossibilityOfPointLists(const double *xA, const double *yA, int32_t nA, const double *xB,
                               const double *yB, int32_t nB);
double FuzzyPossibility(const struct fuzzy_value *a, const struct fuzzy_value *b);
double FuzzyNecessity(const struct fuzzy_value *a, const struct fuzzy_value *b);
double FuzzySimilarity(const struct fuzzy_value *a, const struct fuzzy_value *b);
/* 1 when the sets cannot overlap, else 0. */
short FuzzySetsDisjoint(const double *xA, const double *yA, const double *xB, const double *yB,
                        int32_t nA, int32_t nB);

struct fuzzy_value *CutFuzzyValue(const struct fuzzy_value *value, double level, int mode);
struct fuzzy_value *ClipFuzzyValue(const struct fuzzy_value *value, double level);
struct fuzzy_value *RaiseFuzzyValue(const struct fuzzy_value *value, double level);

/* Stores a point after the last one, merging flat runs: with one point of
   the same membership stored, that point moves to x; when the last two
   stored points have the membership, the last one moves to x. */
void StoreMergedPoint(struct fuzzy_value *result, double x, double y);
/* Stores one point of a union's upper envelope (see funion). */
void STORE_UNION_POINT(struct fuzzy_value *result, double x, double y);
/* max(A, B). */
struct fuzzy_value *funion(const struct fuzzy_value *a, const struct fuzzy_value *b);
void ConcatenateFuzzySets(const double *x1, const double *y1, int32_t n1, const double *x2,
                          const double *y2, int32_t n2, struct fuzzy_value *result);

/* Rebuilds the set in place so that no membership step between neighbouring
   points exceeds 0.1. */
void DensifyFuzzyValue(struct fuzzy_value *value);

#ifdef __cplusplus
}
#endif

#endif
