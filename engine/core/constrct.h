/* constrct.h: the construct manager: the registry of construct kinds, the
   header that begins every construct, the clear, reset, clear-ready and save
   lists with clear and reset, and the loading and compilation switches. */
#ifndef CONSTRCT_H
#define CONSTRCT_H

#include <stdint.h>

#include "moduldef.h"
#include "symbol.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The operations of a construct kind; constructs are passed as their own
   records, each beginning with a struct constructBase. */
typedef int (*CONSTRUCT_PARSER)(const char *logicalName);
typedef SYMBOL_HN *(*CONSTRUCT_NAME_GETTER)(void *construct);
typedef const char *(*CONSTRUCT_PRETTY_GETTER)(void *construct);
typedef struct defmoduleItemHeader *(*CONSTRUCT_MODULE_GETTER)(void *construct);
typedef void *(*CONSTRUCT_NEXT_GETTER)(void *construct);
typedef void (*CONSTRUCT_NEXT_SETTER)(void *construct, void *next);
typedef int (*CONSTRUCT_DELETABLE)(void *construct);
/* Deletes one construct, or every construct of the current module for null;
   false when something could not be deleted. */
typedef int (*CONSTRUCT_DELETER)(void *construct);
typedef void (*CONSTRUCT_RELEASER)(void *construct);

struct constructKind {
    const char *name;
    const char *pluralName;
    CONSTRUCT_PARSER parse;
    CONSTRUCT_FINDER find;
    CONSTRUCT_NAME_GETTER getName;
    CONSTRUCT_PRETTY_GETTER getPrettyForm;
    CONSTRUCT_MODULE_GETTER getModuleItem;
    CONSTRUCT_NEXT_GETTER getNext;
    CONSTRUCT_NEXT_SETTER setNext;
    CONSTRUCT_DELETABLE isDeletable;
    CONSTRUCT_DELETER deleteConstruct;
    CONSTRUCT_RELEASER freeConstruct;
    struct constructKind *next;
};

/* The header at the start of every construct record. */
struct constructBase {
    SYMBOL_HN *name;
    char *prettyForm;
    struct defmoduleItemHeader *moduleItem;
    int32_t binaryIndex;
    struct constructBase *next;
};

/* Construct kinds: newest first; a lookup takes the first of the name. */
struct constructKind *RegisterConstructKind(const char *name, const char *pluralName,
                                            CONSTRUCT_PARSER parse, CONSTRUCT_FINDER find,
                                            CONSTRUCT_NAME_GETTER getName,
                                            CONSTRUCT_PRETTY_GETTER getPrettyForm,
                                            CONSTRUCT_MODULE_GETTER getModuleItem,
                                            CONSTRUCT_NEXT_GETTER getNext,
                                            CONSTRUCT_NEXT_SETTER setNext,
                                            CONSTRUCT_DELETABLE isDeletable,
                                            CONSTRUCT_DELETER deleteConstruct,
                                            CONSTRUCT_RELEASER freeConstruct);
struct constructKind *LookupConstructKind(const char *name);
int UnregisterConstructKind(const char *name);

/* Construct headers. */
void PrepareConstructHeader(const char *kindName, struct constructBase *header, SYMBOL_HN *name);
void ReplaceConstructPrettyForm(struct constructBase *header, char *text);
void ReleaseConstructHeader(struct constructBase *header);
void DiscardModuleConstructs(struct defmoduleItemHeader *header, CONSTRUCT_RELEASER freeConstruct);
void *NextConstructInModule(void *construct, int itemIndex);
struct defmoduleItemHeader *ItemHeaderOfModuleOrCurrent(struct defmodule *module, int itemIndex);
const char *NameOfConstruct(void *construct);
SYMBOL_HN *ConstructNameSymbol(void *construct);
const char *ConstructPrettyForm(void *construct);
struct defmoduleItemHeader *ConstructModuleItemHeader(void *construct);
void LinkNextConstruct(void *construct, void *next);
const char *ModuleNameOfConstruct(void *construct);

/* The name index of the constructs in module lists. Constructs enter and
   leave the lists through AppendConstructToModule, UnlinkConstructFromModule
   and DiscardModuleConstructs, which keep it; freeing all modules empties it
   and installing a module list rebuilds it. While it cannot be trusted (while
   modules are freed, or after a list changed behind it) the queries answer
   that they do not know, and callers walk the lists instead. */
void IndexConstructName(struct constructBase *construct);
void UnindexConstructName(struct constructBase *construct);
void SuspendConstructIndex(void);
void RebuildConstructIndex(void);
/* The construct of that name in the list; *known is 0 when the index cannot
   answer. */
struct constructBase *IndexedConstruct(struct defmoduleItemHeader *header, SYMBOL_HN *name,
                                       int *known);
/* How many modules hold a construct of the module item kind and name, and
   how many (kind, name) pairs are held by more than one module; -1 when the
   index cannot answer. */
int ConstructNameHolders(int itemIndex, SYMBOL_HN *name);
long SharedConstructNames(void);

/* Function lists: clear and reset functions take nothing; a clear-ready
   function answers 0 to stop a clear; a save function gets the logical
   name to write to. */
typedef int (*CLEAR_READY_FUNCTION)(void);
typedef void (*SAVE_FUNCTION)(const char *logicalName);
typedef int (*BEFORE_RESET_HOOK)(void);

int RegisterClearFunction(const char *name, void (*function)(void), int priority);
int RegisterResetFunction(const char *name, void (*function)(void), int priority);
int RegisterClearReadyFunction(const char *name, CLEAR_READY_FUNCTION function, int priority);
int RegisterSaveFunction(const char *name, SAVE_FUNCTION function, int priority);
int UnregisterClearFunction(const char *name);
int UnregisterResetFunction(const char *name);
int UnregisterClearReadyFunction(const char *name);
int UnregisterSaveFunction(const char *name);
BEFORE_RESET_HOOK SetBeforeResetHook(BEFORE_RESET_HOOK hook);

void Clear(void);
void ResetEnvironment(void);
int ClearPermitted(void);
/* 1 while ClearPermitted asks every clear-ready function whether it would
   refuse: a function that does work for the clear (retracting facts,
   deleting instances) then only answers, so that a refusal later in the
   list finds nothing changed. */
int ClearReadinessOnlyAsked(void);
/* How many clears have run: a clear frees every construct, whatever refers
   to it. */
uint32_t ClearCount(void);
/* 1 when every construct was written and the file closed; 0 when the file
   could not be opened or not be written completely. */
int SaveConstructsToFile(const char *fileName);

/* Read directly by the construct kinds: 1 while the clear functions run and
   while a reset runs. */
extern short ClearInProgress;
extern short ResetInProgress;

int CompilationsWatched(void);
void SetCompilationsWatch(int value);
int EchoWhileLoading(void);
void SetEchoWhileLoading(int value);
int InsideConstructExecution(void);
void SetInsideConstructExecution(int value);

/* The construct manager's set-up and its language functions. */
void SetupConstructManager(void);
void ClearCommand(void);
void ResetCommand(void);

#ifdef __cplusplus
}
#endif

#endif
