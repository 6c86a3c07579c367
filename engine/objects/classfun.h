/* classfun.h: the class table and the operations on class records: name
   hashing, class ids, hierarchy-walk ids, busy counts, the slot-name table,
   class arrays, creation, installation, freeing and deletion of classes,
   and the class tests and reports the other object modules share. */
#ifndef CLASSFUN_H
#define CLASSFUN_H

#include <stdint.h>

#include "object.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The tables; both hash tables exist from the set-up on. */
void InitializeClassTables(void);
DEFCLASS **ClassHashTable(void);
SLOT_NAME **SlotNameHashTable(void);
/* The class-id table: entries 0 to top - 1, null where no class has the id. */
DEFCLASS **ClassIdTable(void);
uint32_t ClassIdTableTop(void);
uint32_t ClassIdTableCapacity(void);

/* (the name atom's symbol-table bucket x 11329) mod 167. */
unsigned ClassNameBucket(SYMBOL_HN *name);
unsigned SlotNameBucket(SYMBOL_HN *name);
void HashDefclass(DEFCLASS *cls);
void UnhashDefclass(DEFCLASS *cls);

void AssignClassId(DEFCLASS *cls);
void ReleaseClassId(uint32_t id);

/* Hierarchy walks: an id from 0 to 127, reserved in stack order; -1 after
   CLASSFUN 2 when every id is in use. A walk marks each class it visits. */
int ObtainTraversalId(void);
void ReleaseTraversalId(void);
int TraversalIdsInUse(void);

static inline int TestTraversalMark(const DEFCLASS *cls, int id)
{
    return (cls->traversalMarks[id / 8] >> (id % 8)) & 1;
}

static inline void SetTraversalMark(DEFCLASS *cls, int id)
{
    cls->traversalMarks[id / 8] |= (unsigned char)(1u << (id % 8));
}

static inline void ClearTraversalMark(DEFCLASS *cls, int id)
{
    cls->traversalMarks[id / 8] &= (unsigned char)~(1u << (id % 8));
}

/* Sets or clears bit classId of the buffer for the class and every class
   below it. */
void MarkClassAndSubclasses(unsigned char *buffer, DEFCLASS *cls, int set);

/* Busy counts: a busy class, or a class with a busy subclass, stays. */
void RaiseDefclassBusyCount(DEFCLASS *cls);
void LowerDefclassBusyCount(DEFCLASS *cls);
int DefclassInUse(DEFCLASS *cls);
int DefclassDeletable(DEFCLASS *cls);

/* A class a command has found stays while the command evaluates its later
   arguments, which may run any code: held, it is neither deleted nor
   redefined, and a clear waits until every hold is let go. */
void HoldDefclass(DEFCLASS *cls);
void ReleaseDefclass(DEFCLASS *cls);
/* VerifyArgumentType while the class (none for null) is held. */
int VerifyArgumentTypeHolding(DEFCLASS *cls, const char *functionName, int position, int type,
                              DATA_OBJECT *value);

/* The slot-name table. */
SLOT_NAME *AddSlotName(SYMBOL_HN *name, uint32_t id, int prescribed);
void ReleaseSlotName(SLOT_NAME *entry);
uint32_t NewSlotNameId(void);
/* The table keeps an index of the ids in use beside it; code that fills the
   table other than through AddSlotName rebuilds it. */
void RebuildSlotIdIndex(void);
/* The slot id of the name; -1 when no slot has that name. */
int32_t SlotIdOfName(SYMBOL_HN *name);
SLOT_NAME *LookupSlotNameById(uint32_t id);
SYMBOL_HN *SlotNameAtomOfId(uint32_t id);

/* Class arrays. A position of -1 appends. */
void InsertClassLink(CLASS_LINK_ARRAY *links, DEFCLASS *cls, int32_t position);
void RemoveSubclassLink(DEFCLASS *superclass, DEFCLASS *cls);
CLASS_LINK_ARRAY *NewClassLinkArray(void);
void FreeClassLinks(CLASS_LINK_ARRAY *links, int freeRecord);
void FreeClassLinkList(CLASS_LINK *chain);

/* Slot defaults: a static default is a pooled value record holding its own
   copy of a multifield; release counts the default's atoms down, free
   returns its storage. */
void StoreStaticSlotDefault(SLOT_DESC *slot, DATA_OBJECT *value);
void ReleaseSlotDefault(SLOT_DESC *slot);
void FreeSlotDefault(SLOT_DESC *slot);

/* Classes. */
DEFCLASS *NewDefclass(SYMBOL_HN *name);
void InstallDefclassAtoms(DEFCLASS *cls, int install);
void FreeDefclass(DEFCLASS *cls);
/* Whether the class and every class below it may be deleted now. */
int DefclassTreeDeletable(DEFCLASS *cls);
/* Deletes the class with every class below it, or nothing at all. */
int DeleteDefclassWithSubclasses(DEFCLASS *cls);
int DeleteAllUserDefclasses(void);
/* Null deletes every user class of the current module. */
int DeleteDefclass(DEFCLASS *cls);

/* True when superclass stands after the class itself in its precedence list. */
int InheritsFromClass(DEFCLASS *cls, DEFCLASS *superclass);
SLOT_DESC *FindOwnSlot(DEFCLASS *cls, SYMBOL_HN *name);

/* The class's module and "::" when the module is not current and the class
   is not a system class, then its name. */
void PrintClassName(const char *logicalName, DEFCLASS *cls, int newline);
void PrintClassLinks(const char *logicalName, const char *title, CLASS_LINK_ARRAY *links);

/* CLASSFUN 1, with the evaluation-error flag. */
void ReportClassNotFound(const char *functionName, const char *className);
/* A symbol argument 1 naming a class (through *cls) and the symbol of
   argument 2; null after an error. */
SYMBOL_HN *ClassAndSlotArguments(const char *functionName, DEFCLASS **cls);

#ifdef __cplusplus
}
#endif

#endif
