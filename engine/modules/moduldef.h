/* moduldef.h: modules: the module records with their per-kind construct
   lists, the registry of module item kinds, the current module with its
   change counter and save/restore stack, MAIN, and the module commands. */
#ifndef MODULDEF_H
#define MODULDEF_H

#include <stdint.h>
#include <stdio.h>

#include "evaluatn.h"
#include "symbol.h"

#ifdef __cplusplus
extern "C" {
#endif

struct constructBase;
struct defmodule;

/* The list of one construct kind in one module. Each kind's per-module
   record begins with these fields. */
struct defmoduleItemHeader {
    struct defmodule *theModule;
    struct constructBase *firstItem;
    struct constructBase *lastItem;
};

/* One import or export clause. A null kind stands for every kind, a
   null construct name for every construct; export items have no module. */
struct portItem {
    SYMBOL_HN *moduleName;
    SYMBOL_HN *constructType;
    SYMBOL_HN *constructName;
    struct portItem *next;
};

struct defmodule {
    SYMBOL_HN *name;
    char *prettyForm;
    /* One slot per module item kind, by the kind's index; null slots for
       kinds without a per-module record. */
    struct defmoduleItemHeader **itemHeaders;
    struct portItem *importList;
    struct portItem *exportList;
    short visited;
    /* 0 for MAIN, then the module's ordinal in definition order. */
    int32_t index;
    struct defmodule *next;
};

typedef struct defmoduleItemHeader *(*MODULE_HEADER_ALLOCATOR)(void);
typedef void (*MODULE_HEADER_RELEASER)(struct defmoduleItemHeader *header);
typedef struct defmoduleItemHeader *(*MODULE_BINARY_REFERENCE)(long moduleIndex);
typedef void (*MODULE_CTOC_REFERENCE)(FILE *output, int moduleIndex, int imageId,
                                      int maximumIndices);
typedef void *(*CONSTRUCT_FINDER)(const char *name);

struct moduleItemKind {
    const char *name;
    short index;
    MODULE_HEADER_ALLOCATOR allocateHeader;
    MODULE_HEADER_RELEASER freeHeader;
    MODULE_BINARY_REFERENCE binaryReference;
    MODULE_CTOC_REFERENCE constructsToCReference;
    CONSTRUCT_FINDER find;
    struct moduleItemKind *next;
};

/* Module item kinds, in registration order. A kind added while modules
   exist gets its slot (and header) in every one of them. */
int AddModuleItemKind(const char *name, MODULE_HEADER_ALLOCATOR allocateHeader,
                      MODULE_HEADER_RELEASER freeHeader, MODULE_BINARY_REFERENCE binaryReference,
                      MODULE_CTOC_REFERENCE constructsToCReference, CONSTRUCT_FINDER find);
struct moduleItemKind *FirstModuleItemKind(void);
int ModuleItemKindCount(void);
struct moduleItemKind *ModuleItemKindNamed(const char *name);

/* The current module. */
struct defmodule *QueryCurrentModule(void);
struct defmodule *SetCurrentModule(struct defmodule *module);
void PushCurrentModule(void);
void PopCurrentModule(void);
uint32_t ModuleChangeCount(void);
int RegisterModuleChangeFunction(const char *name, void (*function)(void), int priority);

/* Item headers; a null module means the current one. */
struct defmoduleItemHeader *ModuleItemHeaderOf(struct defmodule *module, int itemIndex);
void SetModuleItemHeader(struct defmodule *module, int itemIndex,
                         struct defmoduleItemHeader *header);

/* The module list. */
struct defmodule *GetNextDefmodule(struct defmodule *module);
/* The modules in the order a save writes them, so that the file loads back:
   MAIN, which may import from modules defined after it, follows the last of
   them. Given null, the first. */
struct defmodule *NextModuleInSaveOrder(struct defmodule *module);
void SetListOfDefmodules(struct defmodule *first);
const char *NameOfDefmodule(struct defmodule *module);
const char *DefmodulePrettyForm(struct defmodule *module);
struct defmodule *LookupDefmodule(const char *name);
int32_t DefmoduleCount(void);
void MakeMainModule(void);
void FreeAllDefmodules(void);

/* Building a module: a record named by the atom (no reference taken yet),
   its item headers as MAIN has them, appending it to the list (which gives
   it its index), and the release of a port list. */
struct defmodule *NewDefmoduleRecord(SYMBOL_HN *name);
void CreateModuleItemHeaders(struct defmodule *module);
void AppendDefmodule(struct defmodule *module);
void ReleasePortList(struct portItem *list, int dropReferences);

/* 1 while MAIN may be redefined: from its making until it is given imports
   or exports. */
int MainModuleIsFresh(void);
void SetMainModuleFresh(int fresh);
/* The latest module named by an import clause of MAIN's defmodule, ?NONE
   clauses included: a saved MAIN must follow it to load back. */
void SetMainImportReach(struct defmodule *module);

void ReportBadModuleSpecifier(void);

/* The module set-up of engine initialisation, and the language functions. */
void SetupDefmodules(void);
void *GetCurrentModuleCommand(void);
void *SetCurrentModuleCommand(void);
void GetDefmoduleList(DATA_OBJECT *result);
void ListDefmodulesCommand(void);
void PPDefmoduleCommand(void);

#ifdef __cplusplus
}
#endif

#endif
