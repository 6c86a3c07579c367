/* prcdrfun.h: the control functions at run time (if, while, loop-for-count,
   progn, switch, return, break, bind), the return and break flags, the loop
   counters, and the variables bound at the command prompt. */
#ifndef PRCDRFUN_H
#define PRCDRFUN_H

#include <stdint.h>

#include "evaluatn.h"
#include "symbol.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Set by return; loops and progn stop while it is set. The caller of a
   procedural body clears it after the body has run. */
extern short ReturnFlag;
/* Set by break; loops and progn stop while it is set. The loop that ends
   clears it. */
extern short BreakFlag;

/* One running loop-for-count: its counter and the loop around it. */
struct loopCounterNode
  {
   int32_t count;
   struct loopCounterNode *next;
  };

void RegisterProceduralFunctions(void);

void IfFunction(DATA_OBJECT *result);
void WhileFunction(DATA_OBJECT *result);
void LoopForCountFunction(DATA_OBJECT *result);
int32_t GetLoopCount(void);
void BindFunction(DATA_OBJECT *result);
void PrognFunction(DATA_OBJECT *result);
void ReturnFunction(DATA_OBJECT *result);
void BreakFunction(void);
void SwitchFunction(DATA_OBJECT *result);

/* 1 and a copy of the value when the name is bound at the top level, else 0. */
int GetTopLevelBinding(DATA_OBJECT *result, SYMBOL_HN *name);
/* Frees every top-level binding, counting its value down. */
void DiscardTopLevelBindings(void);

#ifdef __cplusplus
}
#endif

#endif
