/* defins.h: definstances: named lists of instance-creation calls that every
   reset evaluates in the definstances' module, the construct kind with its
   parser and commands, and the "initial-object" definstances that every
   clear makes. */
#ifndef DEFINS_H
#define DEFINS_H

#include <stdint.h>

#include "constrct.h"
#include "evaluatn.h"
#include "expressn.h"
#include "moduldef.h"

#ifdef __cplusplus
extern "C" {
#endif

/* busy is above 0 while a reset evaluates the definstances; the calls are
   a packed chain of make-instance or active-make-instance calls. */
struct definstances {
    struct constructBase header;
    uint32_t busy;
    struct expr *mkinstance;
};

typedef struct definstances DEFINSTANCES;

struct definstancesModule {
    struct defmoduleItemHeader header;
};

typedef struct definstancesModule DEFINSTANCES_MODULE;

extern struct constructKind *DefinstancesConstruct;
extern int DefinstancesModuleIndex;

void SetupDefinstancesConstruct(void);

DEFINSTANCES *LookupDefinstances(const char *name);
/* The next definstances of the current module, the first for null. */
DEFINSTANCES *NextDefinstances(DEFINSTANCES *definstances);
int DefinstancesDeletable(void *definstances);
/* Null deletes every deletable definstances of the current module. */
int DeleteDefinstances(void *definstances);
void FreeDefinstances(void *definstances);

int ParseDefinstances(const char *logicalName);
void ResetDefinstances(void);
void EvaluateDefinstances(DEFINSTANCES *definstances);
void CreateInitialDefinstances(void);
int DefinstancesClearReady(void);
void SaveDefinstances(const char *logicalName);

void ListDefinstances(const char *logicalName, struct defmodule *module);
void CollectDefinstancesNames(DATA_OBJECT *result, struct defmodule *module);

void UndefinstancesCommand(void);
void PPDefinstancesCommand(void);
void ListDefinstancesCommand(void);
void GetDefinstancesListFunction(DATA_OBJECT *result);
void *GetDefinstancesModuleCommand(void);

#ifdef __cplusplus
}
#endif

#endif
