/* emathfun.h: the extended mathematical functions: trigonometric, hyperbolic
   and their inverses, exp, log, log10, sqrt, **, mod, pi, the angle
   conversions and round (errors EMATHFUN). */
#ifndef EMATHFUN_H
#define EMATHFUN_H

#include <stdint.h>

#include "evaluatn.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Declares the C-linkage entry points for the extended mathematical functions, along with the
   routine named for registering them. None takes its operands as C parameters, so a signature
   shows only how the answer comes back: a double in nearly every case, an int32_t for
   RoundFunction and a DATA_OBJECT for ModFunction. */
void RegisterExtendedMathFunctions(void);

double CosFunction(void);
double SinFunction(void);
double TanFunction(void);
double SecFunction(void);
double CscFunction(void);
double CotFunction(void);
double AcosFunction(void);
double AsinFunction(void);
double AtanFunction(void);
double AsecFunction(void);
double AcscFunction(void);
double AcotFunction(void);
double CoshFunction(void);
double SinhFunction(void);
double TanhFunction(void);
double SechFunction(void);
double CschFunction(void);
double CothFunction(void);
double AcoshFunction(void);
double AsinhFunction(void);
double AtanhFunction(void);
double AsechFunction(void);
double AcschFunction(void);
double AcothFunction(void);
/* The answer goes into a DATA_OBJECT, which carries its own type tag, whereas the C return type
   fixes the kind of value for the others. */
void ModFunction(DATA_OBJECT *result);
double ExpFunction(void);
double LogFunction(void);
double Log10Function(void);
double SqrtFunction(void);
double PiFunction(void);
double DegToRadFunction(void);
double RadToDegFunction(void);
double DegToGradFunction(void);
double GradToDegFunction(void);
double PowFunction(void);
int32_t RoundFunction(void);

#ifdef __cplusplus
}
#endif

#endif
