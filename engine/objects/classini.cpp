// classini.cpp: the set-up of the object system: classes, instances, message
// handlers, definstances, queries and object patterns register here.
#include "classini.h"

#include "evaluatn.h"
#include "modulpsr.h"

void InitializeObjectSystem(void)
{
  DeclarePortableConstruct("defclass", SYMBOL);
}
