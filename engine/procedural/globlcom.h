/* globlcom.h: the defglobal commands, the reset-globals switch commands, the
   "globals" watch item and the save function of defglobals. */
#ifndef GLOBLCOM_H
#define GLOBLCOM_H

#include "evaluatn.h"
#include "expressn.h"

#ifdef __cplusplus
extern "C" {
#endif

struct defglobal;
struct defmodule;

void RegisterDefglobalCommands(void);
void RegisterResetGlobalsCommands(void);

void PrintDefglobalsList(const char *logicalName, struct defmodule *module);
void CollectDefglobalNames(DATA_OBJECT *result, struct defmodule *module);
int PrintDefglobalPrettyForm(const char *name, const char *logicalName);
int DeleteDefglobal(void *global);
void SaveDefglobals(const char *logicalName);

int DefglobalWatchFlag(void *global);
void SetDefglobalWatchFlag(int newState, void *global);
int ChangeDefglobalWatch(int code, int newState, EXPRESSION *arguments);
int ShowDefglobalWatch(const char *logicalName, int code, EXPRESSION *arguments);

/* "?*name* = value" lines of one module's globals, or of every module's
   under the module names for null. */
void ShowDefglobalValues(const char *logicalName, struct defmodule *module);
void WriteDefglobalBinding(const char *logicalName, struct defglobal *global);

/* The language functions. */
void GetDefglobalListFunction(DATA_OBJECT *result);
void UndefglobalCommand(void);
void *DefglobalModuleFunction(void);
void ListDefglobalsCommand(void);
void PPDefglobalCommand(void);
int SetResetGlobalsCommand(void);
int GetResetGlobalsCommand(void);
void ShowDefglobalsCommand(void);

#ifdef __cplusplus
}
#endif

#endif
