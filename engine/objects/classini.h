/* classini.h: the set-up of the object system, the defclass construct kind
   and everything registered with it, and the predefined system classes that
   every clear builds, with the class of each primitive value type. */
#ifndef CLASSINI_H
#define CLASSINI_H

#include "constrct.h"
#include "object.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The permanent symbols "is-a", "name" and "initial-object". */
extern SYMBOL_HN *IsaSymbol;
extern SYMBOL_HN *NameSymbol;
extern SYMBOL_HN *InitialObjectSymbol;

/* The class of each value type 0 to 8 (FLOAT to INSTANCE-NAME), for values
   that are not instances; rebuilt by every clear. */
extern DEFCLASS *PrimitiveTypeClasses[PRIMITIVE_CLASS_COUNT];

/* The defclass construct kind and its module item index. */
extern struct constructKind *DefclassConstruct;
extern int DefclassModuleIndex;

/* The states of the watch items "instances" and "slots"; new classes copy
   them. */
extern short WatchInstancesFlag;
extern short WatchSlotsFlag;

/* The symbol of the text, counted up once so that it is never freed. */
SYMBOL_HN *PermanentSymbol(const char *text);

void InitializeObjectSystem(void);
void SetupDefclassConstruct(void);
/* Builds the system classes into the current module: at every clear, and
   when loading a binary image fails. */
void BuildPredefinedClasses(void);
DEFCLASS *NewSystemClass(const char *name, DEFCLASS *superclass);
void UpdateDefclassScopes(void);
int ClassesClearReady(void);

#ifdef __cplusplus
}
#endif

#endif
