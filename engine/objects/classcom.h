/* classcom.h: finding classes by name (in the current module, through a
   module specifier, or as visible from the current module), the walk over a
   module's classes, and the class commands: undefclass, ppdefclass,
   list-defclasses, get-defclass-list, the "instances" and "slots" watch
   items and the saving of classes. */
#ifndef CLASSCOM_H
#define CLASSCOM_H

#include "evaluatn.h"
#include "expressn.h"
#include "moduldef.h"
#include "object.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Lookups give installed classes only, or null; they never report. */
DEFCLASS *LookupDefclassInCurrentModule(const char *name);
DEFCLASS *LookupDefclass(const char *name);
DEFCLASS *LookupVisibleDefclass(const char *name);
DEFCLASS *LookupDefclassOfModule(struct defmodule *module, const char *name);
/* A null module means the current one. */
int DefclassVisibleInModule(DEFCLASS *cls, struct defmodule *module);
/* The class after the given one in the current module, the first for null. */
DEFCLASS *NextDefclass(DEFCLASS *cls);

/* The language functions. */
void UndefclassCommand(void);
void PPDefclassCommand(void);
void ListDefclassesCommand(void);
void GetDefclassListFunction(DATA_OBJECT *result);

void ListDefclasses(const char *logicalName, struct defmodule *module);
void CollectDefclassNames(DATA_OBJECT *result, struct defmodule *module);

/* The watch items: code 0 is "instances", 1 is "slots". */
int ChangeDefclassWatchItem(int code, int newState, EXPRESSION *arguments);
int ShowDefclassWatchItem(const char *logicalName, int code, EXPRESSION *arguments);
int DefclassWatchInstances(DEFCLASS *cls);
int DefclassWatchSlots(DEFCLASS *cls);
void SetDefclassWatchInstances(int state, DEFCLASS *cls);
void SetDefclassWatchSlots(int state, DEFCLASS *cls);

void SaveDefclasses(const char *logicalName);

#ifdef __cplusplus
}
#endif

#endif
