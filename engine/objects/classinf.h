/* classinf.h: the class information functions: class predicates and the
   multifields of a class's slots, superclasses, subclasses and handlers and
   of a slot's facets, sources, types, allowed values, range and
   cardinality. */
#ifndef CLASSINF_H
#define CLASSINF_H

#include "evaluatn.h"
#include "object.h"

#ifdef __cplusplus
extern "C" {
#endif

int ClassAbstractPCommand(void);
int ClassReactivePCommand(void);
void ClassSlotsCommand(DATA_OBJECT *result);
void ClassSuperclassesCommand(DATA_OBJECT *result);
void ClassSubclassesCommand(DATA_OBJECT *result);
void GetDefmessageHandlersListCmd(DATA_OBJECT *result);
void SlotFacetsCommand(DATA_OBJECT *result);
void SlotSourcesCommand(DATA_OBJECT *result);
void SlotTypesCommand(DATA_OBJECT *result);
void SlotAllowedValuesCommand(DATA_OBJECT *result);
void SlotRangeCommand(DATA_OBJECT *result);
void SlotCardinalityCommand(DATA_OBJECT *result);

int TestClassAbstract(DEFCLASS *cls);
int TestClassReactive(DEFCLASS *cls);
/* The class of argument 1 and whether argument 2 is "inherit"; null after
   an error. */
DEFCLASS *ClassInfoArguments(const char *functionName, int *inherit);
void CollectClassSlots(DEFCLASS *cls, DATA_OBJECT *result, int inherit);
void CollectSuperclasses(DEFCLASS *cls, DATA_OBJECT *result, int inherit);
void CollectSubclasses(DEFCLASS *cls, DATA_OBJECT *result, int inherit);
/* For a null class, every class of the current module. */
void CollectHandlerList(DEFCLASS *cls, DATA_OBJECT *result, int inherit);

#ifdef __cplusplus
}
#endif

#endif
