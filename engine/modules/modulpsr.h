/* modulpsr.h: the defmodule parser, import and export lists, the portable
   construct kinds, the hooks run after a module is defined, and the check
   that imports and exports leave no name ambiguous. */
#ifndef MODULPSR_H
#define MODULPSR_H

#include "symbol.h"

#ifdef __cplusplus
extern "C" {
#endif

struct defmodule;

/* A construct kind whose constructs may be named in import and export
   clauses, with the token type of such names. */
struct portableConstruct {
    const char *name;
    unsigned short tokenType;
    struct portableConstruct *next;
};

void DeclarePortableConstruct(const char *kindName, int tokenType);
struct portableConstruct *LookupPortableConstruct(const char *kindName);
int RegisterModuleDefinedHook(const char *name, void (*function)(void), int priority);

int ParseModuleDefinition(const char *logicalName);
int DetectImportExportConflict(const char *kindName, struct defmodule *module, const char *name);
/* Whether a construct of one kind named name, defined in module, would be
   seen from another module that holds a construct of the other kind by that
   name (a deffunction and a generic function that one module may not both
   see). */
int DetectCrossKindConflict(const char *kindName, struct defmodule *module, const char *name,
                            const char *otherKindName);
void ReportMissingExport(const char *moduleName, const char *kindName, const char *constructName);

/* A load brackets its constructs with these: the check that a named import
   names an existing construct is made at the end, for every module that the
   load defined; the end answers 0 when one was missing (reported). Nested
   loads check once, at the end of the outermost. */
void DeferImportChecks(void);
int EndDeferredImportChecks(void);

#ifdef __cplusplus
}
#endif

#endif
