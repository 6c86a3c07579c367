/* genrccom.h: the generic-function commands: deleting, printing, listing
   and previewing generic functions and methods, the restrictions of a
   method, and the "generic-functions" and "methods" watch items (errors
   GENRCCOM). */
#ifndef GENRCCOM_H
#define GENRCCOM_H

#include "evaluatn.h"
#include "expressn.h"
#include "genrcfun.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Registers the language functions and the two watch items. */
void SetupGenericFunctionCommands(void);

/* Each method of the generic (of every generic of the current module for
   none) as "name #description", then the total. */
void PrintMethodList(const char *logicalName, DEFGENERIC *generic);
int32_t PrintMethodsOfGeneric(const char *logicalName, DEFGENERIC *generic);
/* Pairs of the generic's name and a method index. */
void CollectMethodPairs(DEFGENERIC *generic, DATA_OBJECT *result);
void DescribeMethodRestrictions(DEFGENERIC *generic, unsigned index, DATA_OBJECT *result);
/* The methods that apply to the current frame's arguments. */
void ShowApplicableMethods(DEFGENERIC *generic);

typedef void (*METHOD_WATCH_PRINTER)(const char *logicalName, DEFGENERIC *generic, unsigned index);
typedef void (*METHOD_WATCH_SETTER)(DEFGENERIC *generic, unsigned index, int newState);
/* Applies the printer or the setter to the methods that the arguments
   (generic names, each optionally followed by an index) name, or to every
   method of every module. */
int WalkMethodWatch(const char *commandText, const char *logicalName, int newState, METHOD_WATCH_PRINTER print,
                    METHOD_WATCH_SETTER set, EXPRESSION *arguments);
void ShowMethodTraceState(const char *logicalName, DEFGENERIC *generic, unsigned index);

/* The language functions. */
void UndefgenericCommand(void);
void UndefmethodCommand(void);
void PPDefgenericCommand(void);
void ListDefgenericsCommand(void);
void PPDefmethodCommand(void);
void ListDefmethodsCommand(void);
void PreviewGeneric(void);
void GetDefgenericListFunction(DATA_OBJECT *result);
void GetDefmethodListCommand(DATA_OBJECT *result);
void GetMethodRestrictionsCommand(DATA_OBJECT *result);
void *GetDefgenericModuleCommand(void);

#ifdef __cplusplus
}
#endif

#endif
