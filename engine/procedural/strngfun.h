/* strngfun.h: the string functions (str-cat, sym-cat, str-length,
   str-compare, upcase, lowcase, sub-string, str-index) and eval and build,
   which run text as code (errors STRNGFUN). */
#ifndef STRNGFUN_H
#define STRNGFUN_H

#include <stdint.h>

#include "evaluatn.h"
#include "symbol.h"

#ifdef __cplusplus
extern "C" {
#endif

void RegisterStringFunctions(void);

void StrCatFunction(DATA_OBJECT *result);
void SymCatFunction(DATA_OBJECT *result);
int32_t StrLengthFunction(void);
int32_t StrCompareFunction(void);
void UpcaseFunction(DATA_OBJECT *result);
void LowcaseFunction(DATA_OBJECT *result);
SYMBOL_HN *SubStringFunction(void);
void StrIndexFunction(DATA_OBJECT *result);
void EvalFunction(DATA_OBJECT *result);
int BuildFunction(void);

#ifdef __cplusplus
}
#endif

#endif
