/* miscfun.h: the miscellaneous functions: symbol generation, random numbers,
   length, multifield creation, the memory commands, options, apropos, the
   sequence-operator switch, function restrictions, and the expansion of
   expand$ arguments into a call's argument list (errors MISCFUN). */
#ifndef MISCFUN_H
#define MISCFUN_H

#include <stdint.h>

#include "evaluatn.h"

#ifdef __cplusplus
extern "C" {
#endif

void RegisterMiscFunctions(void);

void *GensymFunction(void);
void *GensymStarFunction(void);
int32_t SetgenFunction(void);
int32_t LengthFunction(void);
int32_t RandomFunction(void);
void SeedFunction(void);
void ConserveMemCommand(void);
int32_t ReleaseMemCommand(void);
int32_t MemUsedCommand(void);
int32_t MemRequestsCommand(void);
void OptionsCommand(void);
void ExpandFuncCall(DATA_OBJECT *result);
void DummyExpandFuncMultifield(DATA_OBJECT *result);
void *CauseEvaluationError(void);
int SetSORCommand(void);
void *GetFunctionRestrictions(void);
void CreateFunction(DATA_OBJECT *result);
void AproposCommand(void);

#ifdef __cplusplus
}
#endif

#endif
