/* modulutl.h: names with a module specifier (module::name) and the search
   for a construct through the modules' imports and exports. */
#ifndef MODULUTL_H
#define MODULUTL_H

#include "symbol.h"

#ifdef __cplusplus
extern "C" {
#endif

struct defmodule;

/* The index of the second colon of the first "::", or 0 when there is none. */
unsigned ScopeSeparatorPosition(const char *text);
SYMBOL_HN *ModulePartOfName(unsigned position, const char *text);
SYMBOL_HN *ConstructPartOfName(unsigned position, const char *text);
/* Makes the named module current and gives the construct part; a plain text
   is given back as it is; null for an empty part or an unknown module. */
const char *SelectModuleOfScopedName(const char *text);

/* The construct of that kind and name visible from the current module; the
   count says how many modules supply it. */
void *LocateImportedConstruct(const char *kindName, struct defmodule *onlyModule,
                              const char *name, int *count, int searchOwnModules,
                              struct defmodule *moduleBeingDefined);
void ClearModuleVisitMarks(void);
void ReportAmbiguousReference(const char *kindName, const char *name);

#ifdef __cplusplus
}
#endif

#endif
