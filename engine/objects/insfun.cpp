// insfun.cpp: instance lookups and the dummy instance. No instance can be
// made yet.
#include "insfun.h"

// Until the object system defines its instance record, an instance is an
// opaque record, and the dummy instance is only its address.
struct instance
{
  void *reserved;
};

INSTANCE_REC DummyInstance = {nullptr};

int32_t GetInstanceCount(void)
{
  return 0;
}

INSTANCE_REC *LookupInstanceNamed(SYMBOL_HN *name)
{
  (void) name;
  return nullptr;
}
