// genrcfun.cpp: generic functions. None can be defined yet, so a call's name
// never resolves to one.
#include "genrcfun.h"

void SetupDefgenericConstruct(void)
{
}

DEFGENERIC *LookupVisibleDefgeneric(const char *name)
{
  (void) name;
  return nullptr;
}
