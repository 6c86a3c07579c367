/* prcdrpsr.h: the parsers of the control functions and the list of names that
   bind introduces into the body being parsed. */
#ifndef PRCDRPSR_H
#define PRCDRPSR_H

#include "symbol.h"

#ifdef __cplusplus
extern "C" {
#endif

struct bindNameNode
  {
   SYMBOL_HN *name;
   void *constraint;
   struct bindNameNode *next;
  };

struct bindNameNode *GetBindNameList(void);
void SetBindNameList(struct bindNameNode *list);
void FlushBindNameList(void);
int BindNameListEmpty(void);

#ifdef __cplusplus
}
#endif

#endif
