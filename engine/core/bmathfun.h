/* bmathfun.h: the four arithmetic operators, integer division, the integer and
   float conversions, abs, min and max, and the auto-float-dividend switch. */
#ifndef BMATHFUN_H
#define BMATHFUN_H

#include <stdint.h>

#include "evaluatn.h"

#ifdef __cplusplus
extern "C" {
#endif

void RegisterBasicMathFunctions(void);

int GetAutoFloatDividend(void);
int SetAutoFloatDividend(int value);

void AdditionFunction(DATA_OBJECT *result);
void MultiplicationFunction(DATA_OBJECT *result);
void SubtractionFunction(DATA_OBJECT *result);
void DivisionFunction(DATA_OBJECT *result);
int32_t DivFunction(void);
int SetAutoFloatDividendCommand(void);
int GetAutoFloatDividendCommand(void);
int32_t IntegerFunction(void);
double FloatFunction(void);
void AbsFunction(DATA_OBJECT *result);
void MinFunction(DATA_OBJECT *result);
void MaxFunction(DATA_OBJECT *result);

#ifdef __cplusplus
}
#endif

#endif
