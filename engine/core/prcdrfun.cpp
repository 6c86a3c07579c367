// prcdrfun.cpp: the run-time state of the control functions and the chain of
// variables bound at the top level (each value record's supplemental field
// holds the variable's name).
#include "prcdrfun.h"

#include "memalloc.h"

short ReturnFlag = 0;
short BreakFlag = 0;

static DATA_OBJECT *TopLevelBindings = nullptr;

void RegisterProceduralFunctions(void)
{
}

int GetTopLevelBinding(DATA_OBJECT *result, SYMBOL_HN *name)
{
  for (DATA_OBJECT *binding = TopLevelBindings; binding != nullptr; binding = binding->next)
  {
    if (binding->supplementalInfo != name) continue;
    result->type = binding->type;
    result->value = binding->value;
    result->begin = binding->begin;
    result->end = binding->end;
    return 1;
  }
  return 0;
}

void DiscardTopLevelBindings(void)
{
  FreeValueChain(TopLevelBindings);
  TopLevelBindings = nullptr;
}
