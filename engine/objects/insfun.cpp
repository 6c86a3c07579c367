// insfun.cpp: instance lookups. No instance can be made yet.
#include "insfun.h"

int32_t GetInstanceCount(void)
{
  return 0;
}

INSTANCE_REC *LookupInstanceNamed(SYMBOL_HN *name)
{
  (void) name;
  return nullptr;
}
