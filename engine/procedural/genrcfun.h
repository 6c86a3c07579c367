/* genrcfun.h: generic functions: the records of generic functions, methods
   and parameter restrictions, the construct kinds "defgeneric" and
   "defmethod", lookups, method indexes and flags, deleting methods and
   generic functions, saving, and the description line of a method (errors
   GENRCFUN). */
#ifndef GENRCFUN_H
#define GENRCFUN_H

#include <stddef.h>
#include <stdint.h>

#include "constrct.h"
#include "evaluatn.h"
#include "moduldef.h"

#ifdef __cplusplus
extern "C" {
#endif

struct expr;
struct defclass;

/* The restriction of one parameter: the classes it accepts, in the order
   written (none: any class), and a query that must not give FALSE. */
struct restriction {
    struct defclass **classes;
    struct expr *query;
    uint32_t classCount;
};

typedef struct restriction RESTRICTION;

/* One method, an element of its generic's array. The busy count is raised
   while the method is tested, while it runs and by call-specific-method. A
   maximum of -1 means the last parameter is a wildcard. A system method
   calls the system function of the generic's name: its actions are a call
   of that function without arguments. */
struct defmethod {
    unsigned short index;
    int32_t busy;
    int32_t restrictionCount;
    int32_t minRestrictions;
    int32_t maxRestrictions;
    int32_t localVarCount;
    unsigned int system : 1;
    unsigned int trace : 1;
    RESTRICTION *restrictions;
    struct expr *actions;
    char *prettyForm;
};

typedef struct defmethod DEFMETHOD;

/* One generic function. Its methods are kept in precedence order, most
   specific first. The busy count counts installed calls in other constructs
   and calls now running. The next method index only grows. */
struct defgenericStruct {
    struct constructBase header;
    int32_t busy;
    short trace;
    DEFMETHOD *methods;
    uint32_t methodCount;
    unsigned short nextMethodIndex;
};

typedef struct defgenericStruct DEFGENERIC;

/* The per-module list of generic functions. */
typedef struct defmoduleItemHeader DEFGENERIC_MODULE;

/* The "generic-functions" and "methods" watch items; new generic functions
   and methods copy them. */
extern short GenericsWatched;
extern short MethodsWatched;

void SetupDefgenericConstruct(void);
struct constructKind *DefgenericConstructKind(void);
int DefgenericModuleItemIndex(void);

/* module::name in that module, a plain name in the current module. */
void *LookupDefgeneric(const char *name);
/* The one visible from the current module; a qualified name gives none. */
DEFGENERIC *LookupVisibleDefgeneric(const char *name);
/* As the visible lookup, and a qualified name is looked up in its module. */
DEFGENERIC *ResolveDefgenericName(const char *name);
void *NextDefgeneric(void *generic);

/* The position of the method with that index, or -1. */
int32_t MethodPositionOfIndex(DEFGENERIC *generic, unsigned index);
/* Method arrays are pool blocks of exactly their count; none for 0. */
DEFMETHOD *NewMethodArray(uint32_t count);
void FreeMethodArray(DEFMETHOD *methods, uint32_t count);
/* A count that changes whenever any method array is made, freed or
   rearranged: a parser that kept a place in an array checks it. */
uint32_t MethodArrayChanges(void);
void NoteMethodArrayChange(void);
/* 0 gives the first method's index; else the index after the given one's
   method; 0 at the end. */
unsigned NextMethodIndex(DEFGENERIC *generic, unsigned index);
int AnyMethodExecuting(DEFGENERIC *generic);

void RaiseDefgenericBusyCount(void *generic);
void LowerDefgenericBusyCount(void *generic);
int CanDeleteDefgeneric(void *generic);
int CanDeleteMethod(DEFGENERIC *generic, unsigned index);
/* The kind's delete operation; null deletes every generic function of the
   current module that nothing else calls. */
int DeleteDefgenericConstruct(void *generic);
int DeleteAllExplicitMethods(void);
int DeleteAllDefgenerics(void);
int DropExplicitMethods(DEFGENERIC *generic);
/* False, after GENRCCOM 4, for a system method. */
int DropMethodAt(DEFGENERIC *generic, int32_t position);
/* Index 0 removes every explicit method; a null generic stands for all of
   the current module. False when nothing could be removed as asked. */
int DeleteMethodByIndex(DEFGENERIC *generic, unsigned index);
void ReleaseMethodContents(DEFGENERIC *generic, DEFMETHOD *method);
void ReleaseDefgenericRecord(void *generic);
/* Unlinks a generic function from its module and releases it. */
void RemoveDefgeneric(DEFGENERIC *generic);

/* GENRCFUN 3 (none found) and GENRCFUN 2 (no such method), each with the
   evaluation-error flag. */
DEFGENERIC *RequireDefgeneric(const char *commandName, const char *name);
int32_t RequireMethodIndex(const char *commandName, DEFGENERIC *generic, unsigned index);
void ReportGenericBusyWithMethod(DEFGENERIC *generic);

/* The method's description as listings show it, cut to fit the buffer. */
void DescribeMethod(char *buffer, size_t size, DEFMETHOD *method);
void DescribeMethodByIndex(char *buffer, size_t size, DEFGENERIC *generic, unsigned index);

int DefgenericTraced(void *generic);
void SetDefgenericTraced(int newState, void *generic);
int MethodTraced(DEFGENERIC *generic, unsigned index);
void SetMethodTraced(DEFGENERIC *generic, unsigned index, int newState);
const char *MethodPrettyForm(DEFGENERIC *generic, unsigned index);
/* The module and "::" when the generic's module is not current, then the
   name. */
void WriteGenericName(const char *logicalName, DEFGENERIC *generic);
void PrintDefgenericNames(const char *logicalName, struct defmodule *module);
void CollectDefgenericNames(DATA_OBJECT *result, struct defmodule *module);

#ifdef __cplusplus
}
#endif

#endif
