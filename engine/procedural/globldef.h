/* globldef.h: defglobals: the record and the construct kind, installing,
   reading and assigning values with the watch trace, the resolution of
   global variable references and their busy counts, scope, and reset
   (errors GLOBLDEF). */
#ifndef GLOBLDEF_H
#define GLOBLDEF_H

#include <stdint.h>

#include "constrct.h"
#include "evaluatn.h"
#include "moduldef.h"

#ifdef __cplusplus
extern "C" {
#endif

struct expr;

/* The expression type of a reference to a defglobal (value: the defglobal);
   GLOBAL_VARIABLE (13) is an unresolved reference by name. */
#define DEFGLOBAL_PTR 60

/* Bits of a defglobal's flags. */
#define DEFGLOBAL_WATCH_FLAG 0x1
#define DEFGLOBAL_IN_SCOPE_FLAG 0x2

/* One global variable ?*name*. A multifield value is the global's own copy
   (begin 0, end n-1). The initial expression is shared (interned) and is
   evaluated again by reset. The busy count counts installed references. */
struct defglobal {
    struct constructBase header;
    unsigned short flags;
    int32_t busyCount;
    DATA_OBJECT current;
    struct expr *initial;
};

/* The per-module list of defglobals. */
struct defglobalModule {
    struct defmoduleItemHeader header;
};

/* The "globals" watch item; new defglobals take their watch bit from it. */
extern short WatchGlobals;

void SetupDefglobalConstruct(void);
void RegisterDefglobalModuleItem(void);
struct constructKind *DefglobalConstructKind(void);
int DefglobalModuleItemIndex(void);
struct defglobalModule *DefglobalModuleHeader(struct defmodule *module);

void *LookupDefglobal(const char *name);
void *NextDefglobal(void *global);
struct defglobal *FindDefglobalInCurrentModule(SYMBOL_HN *name);
int DefglobalDeletable(void *global);
void ReleaseDefglobal(void *global);

/* Creates the global of that name in the current module or redefines it in
   place; takes the parsed expression (it is interned, then freed). */
void InstallDefglobal(SYMBOL_HN *name, DATA_OBJECT *value, struct expr *initial);

/* Gives the global the value in the record; a null value pointer means its
   initial value, which the record then holds. */
void AssignDefglobalValue(struct defglobal *global, DATA_OBJECT *value);
int CopyDefglobalValue(struct defglobal *global, DATA_OBJECT *result);
int EvaluateGlobalVariableByName(void *name, DATA_OBJECT *result);
int DefglobalValueByName(const char *name, DATA_OBJECT *result);
int AssignDefglobalValueByName(const char *name, DATA_OBJECT *value);
/* "?*name* = value" into the caller's buffer. */
void GlobalValueForm(char *buffer, int32_t size, struct defglobal *global);
int DefglobalsChanged(void);
void SetDefglobalsChanged(int flag);

/* Turns a global-variable node into a reference to the visible defglobal of
   its name: 1 when found, else 0 after the error is printed. */
int ResolveGlobalVariableNode(struct expr *node);
void RaiseDefglobalBusyCount(void *global);
void LowerDefglobalBusyCount(void *global);

/* The in-scope bits for the current module, and the walk over the globals
   visible from it (null starts the walk). */
void RefreshDefglobalScope(void);
struct defglobal *NextVisibleDefglobal(struct defglobal *global);

/* Reset: every global gets its initial value again while the reset-globals
   switch is on. */
void ResetDefglobals(void);
void ResetOneDefglobal(void *global, void *unused);
int ResetGlobalsSwitch(void);
int SetResetGlobalsSwitch(int value);

#ifdef __cplusplus
}
#endif

#endif
