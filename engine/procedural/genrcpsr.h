/* genrcpsr.h: the defgeneric and defmethod parsers, the name tests of
   generic functions, and the precedence order of methods: placing a new
   method, finding an indistinguishable one, and installing, replacing and
   moving methods (errors GENRCPSR). */
#ifndef GENRCPSR_H
#define GENRCPSR_H

#include <stdint.h>

#include "genrcfun.h"
#include "symbol.h"

#ifdef __cplusplus
extern "C" {
#endif

struct expr;

/* The parse operations of the kinds "defgeneric" and "defmethod": 0 when
   the construct was added, 1 after an error. */
int ReadDefgenericConstruct(const char *logicalName);
int ReadDefmethodConstruct(const char *logicalName);

/* False after reporting why no generic function may have the name. */
int CheckDefgenericName(const char *name);
/* The generic of that name in the current module, made (with the implicit
   methods of a system function of the name) when there is none, and put at
   the end of the module's list. */
DEFGENERIC *InstallDefgeneric(SYMBOL_HN *name, int *created);
DEFGENERIC *MakeDefgenericRecord(SYMBOL_HN *name);

/* A new method is given by the restrictions of its parameters, the last of
   them the wildcard's when it has one. The method indistinguishable from it
   (position -1), or none with the position at which it belongs. */
DEFMETHOD *LocateMethodSlot(DEFGENERIC *generic, RESTRICTION *parameters, int32_t count, int wildcard,
                            int32_t *position);
/* -1 when the new method goes before the existing one, 1 after it, 0 when
   the two cannot be told apart. */
int CompareMethodPrecedence(RESTRICTION *parameters, int32_t count, int32_t minimum, int32_t maximum,
                            DEFMETHOD *existing);
int CompareClassLists(RESTRICTION *created, RESTRICTION *existing);
/* Installs the actions (and text) as the indistinguishable existing method,
   as the method that has the index, or as a new method at the position.
   The parameters' class arrays are taken over, or copied with the flag. */
DEFMETHOD *InstallMethod(DEFGENERIC *generic, DEFMETHOD *existing, int32_t position, unsigned index,
                         RESTRICTION *parameters, int32_t count, int32_t localCount, int wildcard,
                         struct expr *actions, char *prettyForm, int copyClasses);
/* Frees the class arrays and query trees of temporary restrictions. */
void FreeParameterRestrictions(RESTRICTION *restrictions, int32_t count);
/* An empty method at the position, with the index (0: the next one). */
DEFMETHOD *OpenMethodSlot(DEFGENERIC *generic, int32_t position, unsigned index);

#ifdef __cplusplus
}
#endif

#endif
