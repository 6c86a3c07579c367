/* cstrccom.h: the commands every construct kind shares (undef, pp, module
   of, list, get-list and per-construct watching), the walks over constructs
   and the lookups of a construct by name. */
#ifndef CSTRCCOM_H
#define CSTRCCOM_H

#include "constrct.h"
#include "evaluatn.h"
#include "expressn.h"
#include "moduldef.h"
#include "symbol.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Bodies of the kinds' language functions; the command name is used in
   messages. */
void CommonUndefCommand(const char *commandName, struct constructKind *kind);
void CommonPPCommand(const char *commandName, struct constructKind *kind);
SYMBOL_HN *CommonModuleCommand(const char *commandName, struct constructKind *kind);
void CommonListCommand(const char *commandName, struct constructKind *kind);
void CommonGetListCommand(const char *commandName, DATA_OBJECT *result,
                          struct constructKind *kind);

typedef int (*CONSTRUCT_WATCH_GETTER)(void *construct);
typedef void (*CONSTRUCT_WATCH_SETTER)(int newState, void *construct);
int ShowConstructWatchStates(struct constructKind *kind, const char *logicalName,
                             EXPRESSION *arguments, CONSTRUCT_WATCH_GETTER getWatch,
                             CONSTRUCT_WATCH_SETTER setWatch);
int ChangeConstructWatchStates(struct constructKind *kind, int newState, EXPRESSION *arguments,
                               CONSTRUCT_WATCH_GETTER getWatch, CONSTRUCT_WATCH_SETTER setWatch);

/* While deletion is held (a fuzzy modifier running for a value being
   parsed), no construct is deleted: the construct being parsed may already
   name one without counting it yet. Holds nest. */
void HoldConstructDeletion(void);
void ReleaseConstructDeletion(void);
int ConstructDeletionHeld(void);

/* Operations the kinds use. */
int DeleteNamedConstruct(const char *name, struct constructKind *kind);
int PrintConstructPrettyForm(const char *name, const char *logicalName,
                             struct constructKind *kind);
struct defmodule *ModuleOfNamedConstruct(const char *name, struct constructKind *kind);
void CollectConstructNames(DATA_OBJECT *result, struct constructKind *kind,
                           struct defmodule *module);
void PrintConstructNames(struct constructKind *kind, const char *logicalName,
                         struct defmodule *module);
int DeleteConstructOfKind(void *construct, struct constructKind *kind);
void SaveConstructsOfKind(const char *logicalName, struct constructKind *kind);

typedef void (*CONSTRUCT_ACTION)(void *construct, void *userData);
long ApplyToAllConstructs(CONSTRUCT_ACTION action, int itemIndex, int stopOnHalt, void *userData);
/* The same walk for a save function: the modules in the order a save writes
   them (NextModuleInSaveOrder), never stopped by a halt. */
void ApplyToConstructsInSaveOrder(CONSTRUCT_ACTION action, int itemIndex, void *userData);

void *LookupConstructByName(const char *name, struct constructKind *kind);
void *ResolveConstructReference(struct constructKind *kind, const char *name,
                                int moduleSpecifierAllowed);

#ifdef __cplusplus
}
#endif

#endif
