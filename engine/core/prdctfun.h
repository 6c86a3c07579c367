/* prdctfun.h: the equality and type predicates, the boolean connectives and
   the numeric comparisons of the rule language. */
#ifndef PRDCTFUN_H
#define PRDCTFUN_H

#ifdef __cplusplus
extern "C" {
#endif

void RegisterPredicateFunctions(void);

int NotFunction(void);
int AndFunction(void);
int OrFunction(void);
int EqFunction(void);
int NeqFunction(void);
int LessThanOrEqualFunction(void);
int GreaterThanOrEqualFunction(void);
int LessThanFunction(void);
int GreaterThanFunction(void);
int NumericEqualFunction(void);
int NumericNotEqualFunction(void);
int WordpFunction(void);
int StringpFunction(void);
int LexemepFunction(void);
int NumberpFunction(void);
int IntegerpFunction(void);
int FloatpFunction(void);
int OddpFunction(void);
int EvenpFunction(void);
int MultifieldpFunction(void);
int PointerpFunction(void);

#ifdef __cplusplus
}
#endif

#endif
