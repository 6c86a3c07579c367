/* factbld.h: the fact pattern network: the primitive types of its tests and
   the "facts" pattern parser's set-up. */
#ifndef FACTBLD_H
#define FACTBLD_H

#include "expressn.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The multifield-gathering call of fact values: evaluates its arguments into
   one new multifield that is not ephemeral. */
#define FACT_STORE_MULTIFIELD 26

void SetupFactPatternNetwork(void);
/* A new gathering call without arguments. */
EXPRESSION *NewFactGatheringCall(void);

#ifdef __cplusplus
}
#endif

#endif
