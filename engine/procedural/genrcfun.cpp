// genrcfun.cpp: generic functions. None can be defined yet, so a call's name
// never resolves to one.
#include "genrcfun.h"

#include "evaluatn.h"
#include "modulpsr.h"

void SetupDefgenericConstruct(void)
{
  DeclarePortableConstruct("defgeneric", SYMBOL);
}

DEFGENERIC *LookupVisibleDefgeneric(const char *name)
{
  (void) name;
  return nullptr;
}
