/* clsltpsr.h: one slot of a defclass, (slot ...), (single-slot ...) or
   (multislot ...), with its facets: the class-level facets, the constraint
   facets, the facets a composite slot takes over from a superclass, the
   facet conflicts and the slot's default. */
#ifndef CLSLTPSR_H
#define CLSLTPSR_H

#include "object.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The chain of slots a defclass has parsed so far. */
struct slotLink {
    SLOT_DESC *desc;
    struct slotLink *next;
};

typedef struct slotLink SLOT_LINK;

/* Parses the slot after its keyword and appends it to the chain; null after
   an error, the whole chain then freed. The precedence list is the class's
   own, its entry 0 still empty. */
SLOT_LINK *ParseClassSlot(const char *logicalName, SLOT_LINK *chain, CLASS_LINK_ARRAY *precedence,
                          int multifield, int fieldCountGiven);
SLOT_DESC *NewSlotDescriptor(SYMBOL_HN *name);
void FreeSlotList(SLOT_LINK *chain);

#ifdef __cplusplus
}
#endif

#endif
