/* object.h: the records of the object system: classes, their slot
   descriptors, the slot-name table entries, counted class arrays, message
   handlers, instances and the slot values that instances and shared slots
   hold. Binary images and generated C read and write these records field by
   field in this order. */
#ifndef OBJECT_H
#define OBJECT_H

#include <stdint.h>

#include "constrct.h"
#include "constrnt.h"
#include "expressn.h"
#include "factmngr.h"
#include "insfun.h"
#include "moduldef.h"
#include "symbol.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The expression type of a class reference: a node whose value is a class. */
#define DEFCLASS_PTR 57

/* The bucket counts of the class and slot-name tables. */
#define CLASS_TABLE_HASH_SIZE 167
#define SLOT_NAME_TABLE_HASH_SIZE 167

/* The class-id table grows and shrinks by this many entries. */
#define CLASS_ID_TABLE_STEP 30

/* Hierarchy walks in progress at once, and the bytes of a class's marks. */
#define MAX_TRAVERSALS 128
#define TRAVERSAL_BYTES 16

/* The slot ids of "is-a" and "name". */
#define ISA_SLOT_ID 0
#define NAME_SLOT_ID 1

/* Handler type codes; the names are "around", "before", "primary" and
   "after". MERROR stands for a name that is none of them. */
#define MAROUND 0
#define MBEFORE 1
#define MPRIMARY 2
#define MAFTER 3
#define MERROR 4

/* The classes of the primitive value types 0 to 8. */
#define PRIMITIVE_CLASS_COUNT 9

struct defclass;
struct slotDescriptor;

typedef struct defclass DEFCLASS;
typedef struct slotDescriptor SLOT_DESC;

/* A counted array of classes; the array is exactly as long as the count and
   null when the count is 0. */
struct classLinkArray {
    uint32_t classCount;
    DEFCLASS **classArray;
};

typedef struct classLinkArray CLASS_LINK_ARRAY;

/* A chain of classes, the form lists take while they are built. */
struct classLink {
    DEFCLASS *theClass;
    struct classLink *next;
};

typedef struct classLink CLASS_LINK;

/* One entry of the slot-name table: one per distinct slot name. */
struct slotName {
    unsigned short hashBucket;
    uint32_t useCount;
    uint32_t slotId;
    SYMBOL_HN *name;
    SYMBOL_HN *putHandlerName;
    struct slotName *nextInBucket;
    int32_t binaryIndex;
};

typedef struct slotName SLOT_NAME;

/* One slot value: of an instance, a shared slot, or a basis copy. The type
   field is wide enough for every value type code. */
struct instanceSlot {
    SLOT_DESC *desc;
    unsigned int needsValue : 1;
    unsigned int overridden : 1;
    unsigned int type : 14;
    void *value;
};

typedef struct instanceSlot INSTANCE_SLOT_VALUE;

/* Where generated C placed a slot descriptor: array number and entry. */
struct slotLocation {
    unsigned short arrayNumber;
    unsigned short entryNumber;
};

/* A slot a class defines, stored by value in the class's ownSlots. The
   default is a packed expression when dynamicDefault is set, otherwise a
   pooled value record; null when there is none. */
struct slotDescriptor {
    unsigned int sharedStorage : 1;
    unsigned int multifieldSlot : 1;
    unsigned int compositeSource : 1;
    unsigned int noInherit : 1;
    unsigned int readOnly : 1;
    unsigned int initializeOnly : 1;
    unsigned int dynamicDefault : 1;
    unsigned int defaultGiven : 1;
    unsigned int noDefault : 1;
    unsigned int reactiveSlot : 1;
    unsigned int publicSlot : 1;
    unsigned int readAccessor : 1;
    unsigned int writeAccessor : 1;
    unsigned int overrideGiven : 1;
    DEFCLASS *ownerClass;
    SLOT_NAME *slotName;
    SYMBOL_HN *overrideMessage;
    void *defaultValue;
    CONSTRAINT_RECORD *constraint;
    uint32_t sharedUseCount;
    int32_t binaryIndex;
    INSTANCE_SLOT_VALUE sharedValue;
    struct slotLocation location;
};

/* A message handler, stored by value in its class's handlerArray. */
struct messageHandler {
    unsigned int systemHandler : 1;
    unsigned int handlerType : 2;
    unsigned int deletionMark : 1;
    unsigned int traceOn : 1;
    uint32_t busyCount;
    SYMBOL_HN *messageName;
    DEFCLASS *handlerClass;
    short minArgCount;
    short maxArgCount;
    short localCount;
    EXPRESSION *actionBody;
    char *prettyForm;
};

typedef struct messageHandler HANDLER;

/* One node of an applicable-handler list. */
struct handlerLink {
    HANDLER *handler;
    struct handlerLink *next;
};

typedef struct handlerLink HANDLER_LINK;

/* A class. Entry 0 of the precedence list is the class itself; slotIdMap
   holds, by slot id, the 1-based position of the slot in slotTemplate
   (0 for none). */
struct defclass {
    struct constructBase header;
    unsigned int installed : 1;
    unsigned int systemClass : 1;
    unsigned int abstractClass : 1;
    unsigned int reactiveClass : 1;
    unsigned int watchInstances : 1;
    unsigned int watchSlots : 1;
    uint32_t classId;
    uint32_t busyCount;
    unsigned short hashBucket;
    CLASS_LINK_ARRAY directSuperclassList;
    CLASS_LINK_ARRAY directSubclassList;
    CLASS_LINK_ARRAY precedenceList;
    SLOT_DESC *ownSlots;
    SLOT_DESC **slotTemplate;
    uint32_t *slotIdMap;
    uint32_t ownSlotCount;
    uint32_t localSlotCount;
    uint32_t templateSlotCount;
    uint32_t highestSlotId;
    INSTANCE_REC *firstInstance;
    INSTANCE_REC *lastInstance;
    HANDLER *handlerArray;
    uint32_t *handlerOrder;
    uint32_t handlerCount;
    DEFCLASS *nextInBucket;
    BITMAP_HN *scopeMap;
    unsigned char traversalMarks[TRAVERSAL_BYTES];
};

/* An instance. The entity header's count is the basis count: the rule
   firings in progress whose basis holds the instance. busyCount holds the
   record (values in flight, pattern matches, the manager at work); a
   deleted instance that is still held waits, stale, on the deleted list. */
struct instance {
    struct entityHeader header;
    uint32_t matchTimeTag;
    struct patternMatchLink *patternMatches;
    INSTANCE_SLOT_VALUE *basisSlots;
    unsigned int installed : 1;
    unsigned int garbage : 1;
    unsigned int initializing : 1;
    /* The slots have been released (a deleted instance). */
    unsigned int slotsReleased : 1;
    /* A deleted instance whose slots are kept no longer counts among the
       users of its shared slots. */
    unsigned int sharedSlotsLeft : 1;
    SYMBOL_HN *name;
    int32_t depth;
    unsigned short hashIndex;
    uint32_t busyCount;
    DEFCLASS *instanceClass;
    INSTANCE_REC *prevInClass;
    INSTANCE_REC *nextInClass;
    INSTANCE_REC *prevInHash;
    INSTANCE_REC *nextInHash;
    INSTANCE_REC *prevInList;
    INSTANCE_REC *nextInList;
    INSTANCE_SLOT_VALUE **slotAddresses;
    INSTANCE_SLOT_VALUE *localSlots;
};

/* The defclass list of one module. */
struct defclassModule {
    struct defmoduleItemHeader header;
};

typedef struct defclassModule DEFCLASS_MODULE;

#ifdef __cplusplus
}
#endif

#endif
