/* insfun.h: instance lookups used by the rest of the engine. */
#ifndef INSFUN_H
#define INSFUN_H

#include <stdint.h>

#include "symbol.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct instance INSTANCE_REC;

int32_t GetInstanceCount(void);
INSTANCE_REC *LookupInstanceNamed(SYMBOL_HN *name);

#ifdef __cplusplus
}
#endif

#endif
