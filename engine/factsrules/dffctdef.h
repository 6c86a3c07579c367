/* dffctdef.h: deffacts: named sets of facts asserted at every reset, the
   construct kind with its parser and commands, and the "initial-fact"
   deffacts that every clear makes. */
#ifndef DFFCTDEF_H
#define DFFCTDEF_H

#include "constrct.h"
#include "evaluatn.h"
#include "expressn.h"
#include "moduldef.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Ties a named construct to the expression that asserts its facts. The functions declared below
   work on this record by name, by pointer or by module. */
struct deffacts {
    /* Keep this member first: C gives a structure and its first member the same address, so a
       deffacts pointer converts to a constructBase pointer and back. A field placed ahead of it
       would break such conversions. */
    struct constructBase header;
    struct expr *assertActions;
};

struct deffactsModule {
    /* First for the same reason as the header of a deffacts. */
    struct defmoduleItemHeader header;
};

extern struct constructKind *DeffactsConstruct;
extern int DeffactsModuleIndex;

void SetupDeffactsConstruct(void);
void SetupDeffactsModuleItem(void);
void SetupDeffactsCommands(void);

struct deffacts *LookupDeffacts(const char *name);
struct deffacts *NextDeffacts(struct deffacts *deffacts);
struct deffactsModule *DeffactsModuleHeader(struct defmodule *module);
/* With void * here and in the next two declarations, the compiler accepts a pointer to any object
   type, even a deffactsModule, without a warning. */
int DeffactsMayBeDeleted(void *deffacts);
int DeleteDeffacts(void *deffacts);
void FreeDeffacts(void *deffacts);

int ParseDeffactsConstruct(const char *logicalName);
void AssertAllDeffacts(void);
void AssertDeffactsFacts(struct deffacts *deffacts);
void MakeInitialFactDeffacts(void);
void SaveDeffactsConstructs(const char *logicalName);
void SaveDeffunctionModifiedDeffacts(const char *logicalName);

void CollectDeffactsNames(DATA_OBJECT *result, struct defmodule *module);
int PrintDeffactsPrettyForm(const char *logicalName, const char *name);
void PrintDeffactsList(const char *logicalName, struct defmodule *module);

void GetDeffactsListFunction(DATA_OBJECT *result);
void UndeffactsCommand(void);
void *DeffactsModuleFunction(void);
void ListDeffactsCommand(void);
void PPDeffactsCommand(void);

#ifdef __cplusplus
}
#endif

#endif
