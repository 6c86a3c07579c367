/* classexm.h: looking at classes: browse-classes, describe-class,
   defclass-module and the class, slot and handler predicates, with the
   tests behind them for programs that embed the engine. */
#ifndef CLASSEXM_H
#define CLASSEXM_H

#include "object.h"

#ifdef __cplusplus
extern "C" {
#endif

void BrowseClassesCommand(void);
void DescribeClassCommand(void);
void *GetDefclassModuleCommand(void);
int SuperclassPCommand(void);
int SubclassPCommand(void);
int ClassExistPCommand(void);
int SlotExistPCommand(void);
int SlotWritablePCommand(void);
int SlotInitablePCommand(void);
int SlotPublicPCommand(void);
int SlotDirectAccessPCommand(void);
int MessageHandlerExistPCommand(void);

void PrintClassTree(const char *logicalName, DEFCLASS *cls);
void PrintClassDescription(const char *logicalName, DEFCLASS *cls);
/* "RW", "R", "W" or "NIL", by the slot's accessor flags. */
const char *AccessorFacetText(SLOT_DESC *slot);

/* The slot of that name in the class's template; null when there is none,
   or when it is inherited and inherited slots are not allowed. */
SLOT_DESC *LookupClassSlot(DEFCLASS *cls, const char *slotName, int inheritedAllowed);
int TestSlotExists(DEFCLASS *cls, const char *slotName, int inherit);
int TestSlotWritable(DEFCLASS *cls, const char *slotName);
int TestSlotInitable(DEFCLASS *cls, const char *slotName);
int TestSlotPublic(DEFCLASS *cls, const char *slotName);
int TestSlotDirectAccess(DEFCLASS *cls, const char *slotName);
/* Whether the first class is a superclass (subclass) of the second. */
int TestSuperclass(DEFCLASS *first, DEFCLASS *second);
int TestSubclass(DEFCLASS *first, DEFCLASS *second);

#ifdef __cplusplus
}
#endif

#endif
