/* prcdrfun.h: the control functions' run-time state: the return and break
   flags and the variables bound at the command prompt. */
#ifndef PRCDRFUN_H
#define PRCDRFUN_H

#include "evaluatn.h"
#include "symbol.h"

#ifdef __cplusplus
extern "C" {
#endif

extern short ReturnFlag;
extern short BreakFlag;

void RegisterProceduralFunctions(void);

/* 1 and a copy of the value when the name is bound at the top level, else 0. */
int GetTopLevelBinding(DATA_OBJECT *result, SYMBOL_HN *name);
/* Frees every top-level binding, counting its value down. */
void DiscardTopLevelBindings(void);

#ifdef __cplusplus
}
#endif

#endif
