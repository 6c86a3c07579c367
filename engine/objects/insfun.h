/* insfun.h: instance lookups used by the rest of the engine, and the dummy
   instance. */
#ifndef INSFUN_H
#define INSFUN_H

#include <stdint.h>

#include "symbol.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct instance INSTANCE_REC;

/* Stands for an instance wherever a constant instance address is needed. */
extern INSTANCE_REC DummyInstance;

int32_t GetInstanceCount(void);
INSTANCE_REC *LookupInstanceNamed(SYMBOL_HN *name);

#ifdef __cplusplus
}
#endif

#endif
