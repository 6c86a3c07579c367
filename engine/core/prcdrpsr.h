/* prcdrpsr.h: the parsers of the control functions, and the list of names
   that bind introduces into the body being parsed (a name's position in the
   list, from 1, is the index of its local variable). */
#ifndef PRCDRPSR_H
#define PRCDRPSR_H

#include "symbol.h"

#ifdef __cplusplus
extern "C" {
#endif

struct constraintRecord;

struct bindNameNode
  {
   SYMBOL_HN *name;
   struct constraintRecord *constraint;
   struct bindNameNode *next;
  };

/* Attaches the special parsers of bind, progn, if, while, loop-for-count,
   return, break and switch. */
void ProceduralFunctionParsers(void);

struct bindNameNode *GetBindNameList(void);
void SetBindNameList(struct bindNameNode *list);
void FlushBindNameList(void);
int BindNameListEmpty(void);
int BindNameIndex(SYMBOL_HN *name);
struct constraintRecord *LookupBindNameConstraints(SYMBOL_HN *name);
int CountBindNames(void);
/* The name's position; a name already present keeps it, its record becoming
   the union of the old and the given one. The list owns the record. */
int AddBindName(SYMBOL_HN *name, struct constraintRecord *constraint);
void RemoveBindName(SYMBOL_HN *name);

#ifdef __cplusplus
}
#endif

#endif
