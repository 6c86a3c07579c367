/* miscfun.h: the miscellaneous function library. */
#ifndef MISCFUN_H
#define MISCFUN_H

#include "evaluatn.h"

#ifdef __cplusplus
extern "C" {
#endif

void RegisterMiscFunctions(void);
void CreateFunction(DATA_OBJECT *result);

#ifdef __cplusplus
}
#endif

#endif
