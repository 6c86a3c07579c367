/* inherpsr.h: the superclass list of a defclass, the class precedence list
   with the report of precedence loops, and the slot template and slot-id
   map through which instances get the slots of every superclass. */
#ifndef INHERPSR_H
#define INHERPSR_H

#include "object.h"
#include "scanner.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Reads (is-a class...) from its "(" (the current token) to its ")"; a new
   array of the direct superclasses, or null after an error. */
CLASS_LINK_ARRAY *ParseSuperclasses(const char *logicalName, struct scanToken *token,
                                    SYMBOL_HN *className);
/* The precedence list of a class with those direct superclasses, entry 0
   left null for the class itself; the class being replaced, if any, takes
   part so that no class comes to inherit from its own subclass. Null after
   the precedence-loop report. */
CLASS_LINK_ARRAY *ComputePrecedenceList(DEFCLASS *oldClass, CLASS_LINK_ARRAY *superclasses);
/* Stores the chain as an exactly sized array in the record and frees it. */
void PackClassLinks(CLASS_LINK_ARRAY *result, CLASS_LINK *chain);
void PrintClassLinkList(const char *logicalName, const char *title, CLASS_LINK *chain);

/* For a class whose own slots and precedence list are complete. */
void BuildSlotTemplate(DEFCLASS *cls);
void BuildSlotIdMap(DEFCLASS *cls);

#ifdef __cplusplus
}
#endif

#endif
