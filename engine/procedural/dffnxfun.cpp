// dffnxfun.cpp: deffunctions. None can be defined yet: the lookup finds
// nothing and the count check refuses a missing deffunction.
#include "dffnxfun.h"

#include "evaluatn.h"
#include "modulpsr.h"

void SetupDeffunctionConstruct(void)
{
  DeclarePortableConstruct("deffunction", SYMBOL);
}

DEFFUNCTION *LookupVisibleDeffunction(const char *name)
{
  (void) name;
  return nullptr;
}

int CheckDeffunctionArgCount(DEFFUNCTION *deffunction, int count)
{
  (void) count;
  return deffunction != nullptr;
}
