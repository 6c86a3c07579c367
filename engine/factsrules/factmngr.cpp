// factmngr.cpp: the fact manager. Until facts exist, a fact is an opaque
// record, and the dummy fact is only its address.
#include "factmngr.h"

struct factRecord
{
  void *reserved;
};

struct factRecord DummyFact = {nullptr};
