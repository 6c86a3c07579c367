/* dffnxfun.h: deffunctions: the record and the construct kind, installing,
   calling with the watch trace, the argument-count check, deleting, saving
   and the deffunction commands (errors DFFNXFUN). */
#ifndef DFFNXFUN_H
#define DFFNXFUN_H

#include <stdint.h>

#include "constrct.h"
#include "evaluatn.h"
#include "moduldef.h"

#ifdef __cplusplus
extern "C" {
#endif

struct expr;

/* One deffunction. The busy count counts references from outside its own
   body (installed calls, fuzzy modifiers); the executing count, its calls
   now running. A forward declaration and a partly deleted deffunction have
   no actions. A maximum of -1 means the last parameter is a wildcard. */
struct deffunctionStruct {
    struct constructBase header;
    int32_t busy;
    int32_t executing;
    short trace;
    struct expr *code;
    int32_t minNumberOfParameters;
    int32_t maxNumberOfParameters;
    int32_t numberOfLocalVars;
};

typedef struct deffunctionStruct DEFFUNCTION;

/* The per-module list of deffunctions. */
typedef struct defmoduleItemHeader DEFFUNCTION_MODULE;

/* The innermost deffunction now running, null at the top level. */
extern DEFFUNCTION *ActiveDeffunction;
/* The "deffunctions" watch item; new deffunctions copy it. */
extern short DeffunctionsWatched;

void SetupDeffunctionConstruct(void);
struct constructKind *DeffunctionConstructKind(void);
int DeffunctionModuleItemIndex(void);

void *LookupDeffunction(const char *name);
DEFFUNCTION *LookupVisibleDeffunction(const char *name);
DEFFUNCTION *ResolveDeffunctionName(const char *name);
void *NextDeffunction(void *deffunction);

/* True when a call with that many arguments fits the deffunction; else the
   count error is printed (nothing for a null deffunction) and it is false. */
int CheckDeffunctionArgCount(DEFFUNCTION *deffunction, int count);
void RunDeffunction(DEFFUNCTION *deffunction, struct expr *arguments, DATA_OBJECT *result);

DEFFUNCTION *InstallDeffunction(SYMBOL_HN *name, struct expr *actions, int minimum, int maximum,
                                int localCount, int headerOnly);
/* A reference from outside the deffunction (an installed call, a fuzzy
   modifier) holds it busy; not lowered while a clear runs. */
void RaiseDeffunctionBusyCount(void *deffunction);
void LowerDeffunctionBusyCount(void *deffunction);
int CanDeleteDeffunction(void *deffunction);
int DeleteDeffunctionConstruct(void *deffunction);
int DeleteAllDeffunctions(void);
void ReleaseDeffunctionRecord(void *deffunction);
/* Unlinks a deffunction from its module and releases it. */
void RemoveDeffunction(DEFFUNCTION *deffunction);

int DeffunctionTraced(void *deffunction);
void SetDeffunctionTraced(int newState, void *deffunction);
void PrintDeffunctionNames(const char *logicalName, struct defmodule *module);
void CollectDeffunctionNames(DATA_OBJECT *result, struct defmodule *module);

/* The language functions. */
void UndeffunctionCommand(void);
void ListDeffunctionsCommand(void);
void PPDeffunctionCommand(void);
void GetDeffunctionListFunction(DATA_OBJECT *result);
void *GetDeffunctionModuleCommand(void);

#ifdef __cplusplus
}
#endif

#endif
