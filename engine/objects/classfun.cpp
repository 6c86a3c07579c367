// classfun.cpp: the class hash table, the slot-name table, class ids and
// hierarchy-walk ids, busy counts, class arrays, and the creation,
// installation, freeing and deletion of classes (errors CLASSFUN).
#include "classfun.h"

#include <cstring>
#include <string>
#include <vector>

#include "argacces.h"
#include "bload.h"
#include "classcom.h"
#include "classini.h"
#include "commline.h"
#include "cstrccom.h"
#include "cstrcpsr.h"
#include "evaluatn.h"
#include "memalloc.h"
#include "moduldef.h"
#include "multifld.h"
#include "prntutil.h"
#include "router.h"

namespace {

// Each entry heads a chain linked through nextInBucket. The functions below index both hash tables
// without a null check, so InitializeClassTables has to run before any of them.
DEFCLASS **ClassTable = nullptr;
SLOT_NAME **SlotNameTable = nullptr;

// IdTable maps a class id to its class. IdTop is one past the highest id in use and IdCapacity the
// number of entries allocated. An id freed below the top leaves a null hole, and AssignClassId
// doesn't refill it.
DEFCLASS **IdTable = nullptr;
uint32_t IdTop = 0;
uint32_t IdCapacity = 0;

// Traversal ids are handed out like a stack: the count is both the number in use and the next id,
// so walks have to release in the reverse order of obtaining.
int TraversalCount = 0;

// Beside the slot-name table: which slot ids are in use, and a number below
// which every id is in use, so that a new id is found without a walk over
// the table.
std::vector<bool> SlotIdsInUse;
uint32_t LowestFreeSlotId = 0;

// Marking an id as used leaves the low mark alone, because NewSlotNameId steps over used ids
// anyway. Freeing an id below the mark must pull it back, or that id would not be found again.
void MarkSlotId(uint32_t id, bool used)
{
    if (id >= SlotIdsInUse.size()) SlotIdsInUse.resize((size_t)id + 1, false);
    SlotIdsInUse[id] = used;
    if (!used && (id < LowestFreeSlotId)) LowestFreeSlotId = id;
}

constexpr unsigned NAME_HASH_FACTOR = 11329;

// Spreads the symbol's own bucket number over a table of the given range. The product is 32-bit
// unsigned, so it wraps rather than overflows. With bucket 3 and a range of 100, 33987 % 100 gives
// 87.
unsigned AtomBucket(SYMBOL_HN *name, unsigned range)
{
    return (unsigned)(((uint32_t)name->bucket * (uint32_t)NAME_HASH_FACTOR) % range);
}

// The id table's capacity for a top id: the top rounded up to a multiple of
// the step.
uint32_t CapacityForTop(uint32_t top)
{
    // If the step were 10, a top of 0 would give 0, 1 and 10 would both give 10, and 11 would give
    // 20.
    return ((top + CLASS_ID_TABLE_STEP - 1) / CLASS_ID_TABLE_STEP) * CLASS_ID_TABLE_STEP;
}

// Grows or shrinks the table, setting new entries to null so that they read as unused. A shrink
// drops the entries beyond the new capacity, so the caller must have brought IdTop down first.
void ResizeIdTable(uint32_t capacity)
{
    if (capacity == IdCapacity) return;
    size_t oldSize = sizeof(DEFCLASS *) * IdCapacity;
    size_t newSize = sizeof(DEFCLASS *) * capacity;
    DEFCLASS **table = (DEFCLASS **)ResizePoolBlock(IdTable, oldSize, newSize);
    for (uint32_t i = IdCapacity; i < capacity; i++) table[i] = nullptr;
    IdTable = table;
    IdCapacity = capacity;
}

void ReturnText(char *text)
{
    // The pool takes a block back by its size, so the text must fill its block exactly: its length
    // plus the terminator.
    if (text != nullptr) ReturnPoolBlockLong(text, std::strlen(text) + 1);
}

// Calls visit for the class and every class below it, each once however
// many paths of superclass links lead to it (a lattice of diamonds has
// exponentially many); stops at the first class visit answers true for.
template <typename Visit> bool AnyClassInSubtree(DEFCLASS *cls, Visit visit)
{
    // The marks are sized from IdTop once, before the walk, so visit must not create or delete
    // classes.
    std::vector<bool> seen(IdTop, false);
    // An explicit stack takes the place of recursion, so the depth of the hierarchy doesn't use up
    // the call stack.
    std::vector<DEFCLASS *> pending{cls};
    while (!pending.empty()) {
        DEFCLASS *each = pending.back();
        pending.pop_back();
        // Only a class that holds its id is known by it.
        if ((each->classId < IdTop) && (IdTable[each->classId] == each)) {
            if (seen[each->classId]) continue;
            seen[each->classId] = true;
        }
        if (visit(each)) return true;
        // Pushed last to first, so that the first direct subclass is popped next and the walk goes
        // down in list order.
        for (uint32_t i = each->directSubclassList.classCount; i > 0; i--)
            pending.push_back(each->directSubclassList.classArray[i - 1]);
    }
    return false;
}

// Deletes a class whose whole subtree is known to be deletable: the first
// direct subclass each time, then the class itself.
bool DeleteDeletableTree(DEFCLASS *cls)
{
    // FreeDefclass takes the deleted class out of the list of each direct superclass, so entry 0
    // is a new class on every turn. A subclass with several parents vanishes from all their lists
    // at once.
    while (cls->directSubclassList.classCount != 0) {
        uint32_t before = cls->directSubclassList.classCount;
        if (!DeleteDeletableTree(cls->directSubclassList.classArray[0])) return false;
        // A list that did not shrink would make this loop run forever, so the deletion gives up
        // instead.
        if (cls->directSubclassList.classCount == before) return false;
    }
    // The module's list links run through the header inside the record, so the class has to leave
    // that list before FreeDefclass returns the memory.
    UnlinkConstructFromModule(&cls->header);
    FreeDefclass(cls);
    return true;
}

} // namespace

void InitializeClassTables(void)
{
    ClassTable = (DEFCLASS **)GetPoolBlockLong(sizeof(DEFCLASS *) * CLASS_TABLE_HASH_SIZE);
    SlotNameTable = (SLOT_NAME **)GetPoolBlockLong(sizeof(SLOT_NAME *) * SLOT_NAME_TABLE_HASH_SIZE);
    for (unsigned i = 0; i < CLASS_TABLE_HASH_SIZE; i++) ClassTable[i] = nullptr;
    for (unsigned i = 0; i < SLOT_NAME_TABLE_HASH_SIZE; i++) SlotNameTable[i] = nullptr;
}

DEFCLASS **ClassHashTable(void) { return ClassTable; }

SLOT_NAME **SlotNameHashTable(void) { return SlotNameTable; }

DEFCLASS **ClassIdTable(void) { return IdTable; }

uint32_t ClassIdTableTop(void) { return IdTop; }

uint32_t ClassIdTableCapacity(void) { return IdCapacity; }

unsigned ClassNameBucket(SYMBOL_HN *name) { return AtomBucket(name, CLASS_TABLE_HASH_SIZE); }

unsigned SlotNameBucket(SYMBOL_HN *name) { return AtomBucket(name, SLOT_NAME_TABLE_HASH_SIZE); }

// The bucket is kept in the class so that UnhashDefclass can find the chain without the name. New
// classes go to the head of the chain and are met first by a search.
void HashDefclass(DEFCLASS *cls)
{
    cls->hashBucket = (unsigned short)ClassNameBucket(cls->header.name);
    cls->nextInBucket = ClassTable[cls->hashBucket];
    ClassTable[cls->hashBucket] = cls;
}

void UnhashDefclass(DEFCLASS *cls)
{
    // Walking a pointer to the link, not to the class, lets the head of the chain be removed like
    // any other entry. A class that isn't in the chain leaves the table as it was.
    DEFCLASS **link = &ClassTable[cls->hashBucket];
    while ((*link != nullptr) && (*link != cls)) link = &(*link)->nextInBucket;
    if (*link != nullptr) *link = cls->nextInBucket;
    cls->nextInBucket = nullptr;
}

void AssignClassId(DEFCLASS *cls)
{
    // Capacity is kept at the top rounded up to the step, so the table is full exactly when the
    // top is a multiple of it. This includes the first class, when both are 0.
    if ((IdTop % CLASS_ID_TABLE_STEP) == 0) ResizeIdTable(IdTop + CLASS_ID_TABLE_STEP);
    IdTable[IdTop] = cls;
    cls->classId = IdTop;
    IdTop++;
}

// The entry at top - 1 is always in use (or the top is 0), so an id below
// it has a neighbour above in use and the top stays.
void ReleaseClassId(uint32_t id)
{
    if (id >= IdTop) return;
    IdTable[id] = nullptr;
    if (id + 1 < IdTop) return;
    while ((IdTop > 0) && (IdTable[IdTop - 1] == nullptr)) IdTop--;
    // Say the step is 10 and ids 0 to 11 were given out, with 10 already released. Releasing 11
    // moves the top to 10 and cuts the capacity from 20 to 10, which is the state AssignClassId
    // expects before it grows the table again.
    ResizeIdTable(CapacityForTop(IdTop));
    if (IdCapacity == 0) IdTable = nullptr;
}

// Gives a walk its own mark in every class, or -1 with an evaluation error when MAX_TRAVERSALS are
// in use. Callers must test for -1 and pair each success with ReleaseTraversalId.
int ObtainTraversalId(void)
{
    if (TraversalCount >= MAX_TRAVERSALS) {
        WriteErrorHeader("CLASSFUN", 2, 0);
        WriteToLogicalName(LN_WERROR, "Maximum number of simultaneous class hierarchy\n  traversals exceeded ");
        WriteInteger(LN_WERROR, MAX_TRAVERSALS);
        WriteToLogicalName(LN_WERROR, ".\n");
        FlagEvaluationError(1);
        return -1;
    }
    // Releasing an id leaves its marks behind in the classes, so they are cleared here in every
    // hashed class before the id is used again.
    for (unsigned bucket = 0; bucket < CLASS_TABLE_HASH_SIZE; bucket++) {
        for (DEFCLASS *cls = ClassTable[bucket]; cls != nullptr; cls = cls->nextInBucket)
            ClearTraversalMark(cls, TraversalCount);
    }
    return TraversalCount++;
}

void ReleaseTraversalId(void)
{
    if (TraversalCount > 0) TraversalCount--;
}

int TraversalIdsInUse(void) { return TraversalCount; }

// Sets or clears one bit per class of the subtree, indexed by class id: id 13 is bit 5 of byte 1.
// The buffer must reach the highest id in the subtree. The visitor answers false throughout so
// that the walk covers every class.
void MarkClassAndSubclasses(unsigned char *buffer, DEFCLASS *cls, int set)
{
    AnyClassInSubtree(cls, [buffer, set](DEFCLASS *each) {
        unsigned char bit = (unsigned char)(1u << (each->classId % 8));
        if (set) buffer[each->classId / 8] |= bit;
        else buffer[each->classId / 8] &= (unsigned char)~bit;
        return false;
    });
}

void RaiseDefclassBusyCount(DEFCLASS *cls) { cls->busyCount++; }

void LowerDefclassBusyCount(DEFCLASS *cls)
{
    // While a clear runs the count stays as it is, so it can't be relied on to reach zero then.
    if (!ClearInProgress) cls->busyCount--;
}

// A held class counts as a construct held by a command, so a clear waits.
void HoldDefclass(DEFCLASS *cls)
{
    cls->busyCount++;
    CountConstructHolder(1);
}

// Undoes one HoldDefclass. Unlike LowerDefclassBusyCount it also counts down during a clear, so
// that the class count and the holder count stay in step.
void ReleaseDefclass(DEFCLASS *cls)
{
    cls->busyCount--;
    CountConstructHolder(-1);
}

// Keeps the class busy while the argument is fetched, so that a deletion tried in the meantime is
// refused by the busy test. A null class just skips the hold.
int VerifyArgumentTypeHolding(DEFCLASS *cls, const char *functionName, int position, int type,
                              DATA_OBJECT *value)
{
    if (cls != nullptr) HoldDefclass(cls);
    int result = VerifyArgumentType(functionName, position, type, value);
    if (cls != nullptr) ReleaseDefclass(cls);
    return result;
}

int DefclassInUse(DEFCLASS *cls)
{
    return AnyClassInSubtree(cls, [](DEFCLASS *each) { return each->busyCount != 0; }) ? 1 : 0;
}

// The busy test covers the whole subtree, but the system flag is tested on this class alone;
// DefclassTreeDeletable tests both for every class.
int DefclassDeletable(DEFCLASS *cls)
{
    if (BinaryImageLoaded() || ConstructDeletionHeld()) return 0;
    if (cls->systemClass) return 0;
    return !DefclassInUse(cls);
}

// Returns the shared entry for a name, creating it on first use, and counts one use that
// ReleaseSlotName must give back. With prescribed set, the caller dictates the id; otherwise a
// free one is chosen. Names are compared by pointer, which relies on symbols being interned.
SLOT_NAME *AddSlotName(SYMBOL_HN *name, uint32_t id, int prescribed)
{
    unsigned bucket = SlotNameBucket(name);
    for (SLOT_NAME *entry = SlotNameTable[bucket]; entry != nullptr; entry = entry->nextInBucket) {
        if (entry->name != name) continue;
        // One name can't stand under two ids, so a clash with the prescribed id is an internal
        // error that ends the engine. The use count isn't raised on this path.
        if (prescribed && (entry->slotId != id)) {
            ReportInternalError("CLASSFUN", 1);
            TerminateEngine(2);
            return entry;
        }
        entry->useCount++;
        return entry;
    }
    SLOT_NAME *entry = NewPoolRecord(slotName);
    entry->hashBucket = (unsigned short)bucket;
    entry->useCount = 1;
    entry->slotId = prescribed ? id : NewSlotNameId();
    // NewSlotNameId only finds an id; this mark is what claims it. Prescribed ids need it too, or
    // they could be handed out a second time.
    MarkSlotId(entry->slotId, true);
    entry->name = name;
    name->count++;
    // A slot named color gets the handler name put-color. The entry holds a counted reference to
    // both symbols, and ReleaseSlotName drops both.
    std::string putName = std::string("put-") + ValueToString(name);
    entry->putHandlerName = InternSymbol(putName.c_str());
    entry->putHandlerName->count++;
    entry->binaryIndex = 0;
    entry->nextInBucket = SlotNameTable[bucket];
    SlotNameTable[bucket] = entry;
    return entry;
}

void ReleaseSlotName(SLOT_NAME *entry)
{
    if (entry == nullptr) return;
    // The entry goes only with its last user; until then the id and both symbols stay valid for
    // the other slots of that name.
    if (--entry->useCount != 0) return;
    SLOT_NAME **link = &SlotNameTable[entry->hashBucket];
    while ((*link != nullptr) && (*link != entry)) link = &(*link)->nextInBucket;
    if (*link != nullptr) *link = entry->nextInBucket;
    MarkSlotId(entry->slotId, false);
    DropSymbolReference(entry->name);
    DropSymbolReference(entry->putHandlerName);
    FreePoolRecord(slotName, entry);
}

// Claims nothing: two calls without a MarkSlotId between them return the same id. With 0, 1 and 3
// in use the answer is 2. When all known ids are taken it is the size of the vector, which
// MarkSlotId then extends.
uint32_t NewSlotNameId(void)
{
    while ((LowestFreeSlotId < SlotIdsInUse.size()) && SlotIdsInUse[LowestFreeSlotId]) LowestFreeSlotId++;
    return LowestFreeSlotId;
}

// Derives the index afresh from the table's entries, for when they have changed by a route other
// than AddSlotName and ReleaseSlotName.
void RebuildSlotIdIndex(void)
{
    SlotIdsInUse.clear();
    LowestFreeSlotId = 0;
    for (unsigned bucket = 0; bucket < SLOT_NAME_TABLE_HASH_SIZE; bucket++) {
        for (SLOT_NAME *entry = SlotNameTable[bucket]; entry != nullptr; entry = entry->nextInBucket)
            MarkSlotId(entry->slotId, true);
    }
}

int32_t SlotIdOfName(SYMBOL_HN *name)
{
    for (SLOT_NAME *entry = SlotNameTable[SlotNameBucket(name)]; entry != nullptr;
         entry = entry->nextInBucket) {
        if (entry->name == name) return (int32_t)entry->slotId;
    }
    return -1;
}

// The table is hashed by name, so finding an id means scanning every bucket; null when no entry
// has it.
SLOT_NAME *LookupSlotNameById(uint32_t id)
{
    for (unsigned bucket = 0; bucket < SLOT_NAME_TABLE_HASH_SIZE; bucket++) {
        for (SLOT_NAME *entry = SlotNameTable[bucket]; entry != nullptr; entry = entry->nextInBucket) {
            if (entry->slotId == id) return entry;
        }
    }
    return nullptr;
}

SYMBOL_HN *SlotNameAtomOfId(uint32_t id)
{
    SLOT_NAME *entry = LookupSlotNameById(id);
    return (entry == nullptr) ? nullptr : entry->name;
}

// A negative position, or one past the end, appends. Inserting X at 1 into A B C gives A X B C.
// The block is reallocated to hold exactly classCount entries, since that count is the size used
// when it is returned. Duplicates aren't looked for.
void InsertClassLink(CLASS_LINK_ARRAY *links, DEFCLASS *cls, int32_t position)
{
    uint32_t count = links->classCount;
    uint32_t at = ((position < 0) || ((uint32_t)position > count)) ? count : (uint32_t)position;
    DEFCLASS **array = (DEFCLASS **)GetPoolBlockLong(sizeof(DEFCLASS *) * (count + 1));
    for (uint32_t i = 0; i < at; i++) array[i] = links->classArray[i];
    array[at] = cls;
    for (uint32_t i = at; i < count; i++) array[i + 1] = links->classArray[i];
    if (count != 0) ReturnPoolBlockLong(links->classArray, sizeof(DEFCLASS *) * count);
    links->classArray = array;
    links->classCount = count + 1;
}

// Removes the first match from the superclass's side only; the class's own superclass list is not
// touched. Nothing happens when the class isn't there.
void RemoveSubclassLink(DEFCLASS *superclass, DEFCLASS *cls)
{
    CLASS_LINK_ARRAY *links = &superclass->directSubclassList;
    uint32_t count = links->classCount;
    uint32_t at = 0;
    while ((at < count) && (links->classArray[at] != cls)) at++;
    if (at == count) return;
    // Stays null when the last link goes, so that an empty list owns no block.
    DEFCLASS **array = nullptr;
    if (count > 1) {
        array = (DEFCLASS **)GetPoolBlockLong(sizeof(DEFCLASS *) * (count - 1));
        for (uint32_t i = 0, j = 0; i < count; i++) {
            if (i != at) array[j++] = links->classArray[i];
        }
    }
    ReturnPoolBlockLong(links->classArray, sizeof(DEFCLASS *) * count);
    links->classArray = array;
    links->classCount = count - 1;
}

CLASS_LINK_ARRAY *NewClassLinkArray(void)
{
    CLASS_LINK_ARRAY *links = NewPoolRecord(classLinkArray);
    links->classCount = 0;
    links->classArray = nullptr;
    return links;
}

// The freeRecord flag is for records from NewClassLinkArray. Lists embedded in a class pass 0,
// because their storage belongs to the class.
void FreeClassLinks(CLASS_LINK_ARRAY *links, int freeRecord)
{
    if (links->classCount != 0)
        ReturnPoolBlockLong(links->classArray, sizeof(DEFCLASS *) * links->classCount);
    links->classCount = 0;
    links->classArray = nullptr;
    if (freeRecord) FreePoolRecord(classLinkArray, links);
}

void FreeClassLinkList(CLASS_LINK *chain)
{
    while (chain != nullptr) {
        CLASS_LINK *next = chain->next;
        FreePoolRecord(classLink, chain);
        chain = next;
    }
}

void StoreStaticSlotDefault(SLOT_DESC *slot, DATA_OBJECT *value)
{
    DATA_OBJECT *stored = NewPoolRecord(dataObject);
    *stored = *value;
    stored->supplementalInfo = nullptr;
    stored->next = nullptr;
    // The slot needs a multifield of its own, since the caller's may not outlive the evaluation.
    // Cloning comes before RetainValue so that the references are counted on the copy.
    if (value->type == MULTIFIELD) CloneMultifieldValue(stored, value);
    RetainValue(stored);
    slot->defaultValue = stored;
}

// First half of discarding a default: it drops references but leaves the memory and the pointer
// for FreeSlotDefault. The dynamicDefault flag tells whether defaultValue points to an expression
// or to a stored value.
void ReleaseSlotDefault(SLOT_DESC *slot)
{
    if (slot->defaultValue == nullptr) return;
    if (slot->dynamicDefault) {
        ReleaseExpressionAtoms((EXPRESSION *)slot->defaultValue);
        return;
    }
    DATA_OBJECT *stored = (DATA_OBJECT *)slot->defaultValue;
    ReleaseValue(stored);
    // The multifield is the slot's own copy; the clean-up frees it.
    if (stored->type == MULTIFIELD) AddToEphemeralMultifields((struct multifieldBlock *)stored->value);
}

// Second half, to be called after ReleaseSlotDefault, which still reads the value. Clearing the
// pointer makes a repeated call harmless.
void FreeSlotDefault(SLOT_DESC *slot)
{
    if (slot->defaultValue == nullptr) return;
    if (slot->dynamicDefault) FreePackedExpression((EXPRESSION *)slot->defaultValue);
    else FreePoolRecord(dataObject, slot->defaultValue);
    slot->defaultValue = nullptr;
}

DEFCLASS *NewDefclass(SYMBOL_HN *name)
{
    DEFCLASS *cls = NewPoolRecord(defclass);
    // Zeroing leaves every list empty and the class not installed. It also leaves classId at 0
    // before any id is assigned, which is why AnyClassInSubtree checks the id table before
    // trusting an id.
    std::memset(cls, 0, sizeof(DEFCLASS));
    PrepareConstructHeader("defclass", &cls->header, name);
    cls->reactiveClass = 1;
    cls->watchInstances = (unsigned)(WatchInstancesFlag != 0);
    cls->watchSlots = (unsigned)(WatchSlotsFlag != 0);
    return cls;
}

// The installed flag makes a repeated call in either direction do nothing. The two directions are
// not mirror images: installing counts only the class name, while removal also drops the scope
// map, override messages, defaults and handler references. Those must have been counted when they
// were attached.
void InstallDefclassAtoms(DEFCLASS *cls, int install)
{
    if (install) {
        if (cls->installed) return;
        cls->installed = 1;
        cls->header.name->count++;
        return;
    }
    if (!cls->installed) return;
    cls->installed = 0;
    DropSymbolReference(cls->header.name);
    if (cls->scopeMap != nullptr) DropBitMapReference(cls->scopeMap);
    for (uint32_t i = 0; i < cls->ownSlotCount; i++) {
        SLOT_DESC *slot = &cls->ownSlots[i];
        DropSymbolReference(slot->overrideMessage);
        ReleaseSlotDefault(slot);
    }
    for (uint32_t i = 0; i < cls->handlerCount; i++) {
        HANDLER *handler = &cls->handlerArray[i];
        DropSymbolReference(handler->messageName);
        if (handler->actionBody != nullptr) ReleaseExpressionAtoms(handler->actionBody);
    }
}

// Takes the class out of the shared tables and frees all it owns. The caller must have removed it
// from its module's list and dealt with its subclasses, whose superclass links are not updated
// here.
void FreeDefclass(DEFCLASS *cls)
{
    if (!ClearInProgress) {
        for (uint32_t i = 0; i < cls->directSuperclassList.classCount; i++)
            RemoveSubclassLink(cls->directSuperclassList.classArray[i], cls);
    }
    UnhashDefclass(cls);
    // References are dropped while the slots and handlers still exist, because this step reads
    // them; the memory is freed only afterwards.
    InstallDefclassAtoms(cls, 0);

    FreeClassLinks(&cls->directSuperclassList, 0);
    FreeClassLinks(&cls->precedenceList, 0);
    FreeClassLinks(&cls->directSubclassList, 0);

    for (uint32_t i = 0; i < cls->ownSlotCount; i++) {
        SLOT_DESC *slot = &cls->ownSlots[i];
        FreeSlotDefault(slot);
        ReleaseSlotName(slot->slotName);
        ReleaseConstraintRecord(slot->constraint);
    }
    if (cls->templateSlotCount != 0) {
        ReturnPoolBlockLong(cls->slotTemplate, sizeof(SLOT_DESC *) * cls->templateSlotCount);
        // The map is indexed by slot id from 0, so a highest id of 7 means 8 entries. It exists
        // only together with the template.
        ReturnPoolBlockLong(cls->slotIdMap, sizeof(uint32_t) * (cls->highestSlotId + 1));
    }
    if (cls->ownSlotCount != 0) ReturnPoolBlockLong(cls->ownSlots, sizeof(SLOT_DESC) * cls->ownSlotCount);

    for (uint32_t i = 0; i < cls->handlerCount; i++) {
        HANDLER *handler = &cls->handlerArray[i];
        if (handler->actionBody != nullptr) FreePackedExpression(handler->actionBody);
        ReturnText(handler->prettyForm);
    }
    if (cls->handlerCount != 0) {
        ReturnPoolBlockLong(cls->handlerArray, sizeof(HANDLER) * cls->handlerCount);
        ReturnPoolBlockLong(cls->handlerOrder, sizeof(uint32_t) * cls->handlerCount);
    }

    ReplaceConstructPrettyForm(&cls->header, nullptr);
    ReleaseClassId(cls->classId);
    FreePoolRecord(defclass, cls);
}

// Every class of the tree deletable: no binary image, and no system class
// or busy class anywhere in it.
int DefclassTreeDeletable(DEFCLASS *cls)
{
    if (BinaryImageLoaded() || ConstructDeletionHeld()) return 0;
    return AnyClassInSubtree(cls, [](DEFCLASS *each) { return each->systemClass || (each->busyCount != 0); })
               ? 0
               : 1;
}

int DeleteDefclassWithSubclasses(DEFCLASS *cls)
{
    // The whole tree is checked before anything is deleted, so a busy or system class deep down
    // refuses the request with the tree intact.
    if (!DefclassTreeDeletable(cls)) return 0;
    return DeleteDeletableTree(cls) ? 1 : 0;
}

int DeleteAllUserDefclasses(void)
{
    if (BinaryImageLoaded()) return 0;
    struct defmoduleItemHeader *list = ModuleItemHeaderOf(nullptr, DefclassModuleIndex);
    int result = 1;
    // A class kept in the list survives every later deletion (its subtree
    // could not go), so the class after it is where the walk resumes.
    DEFCLASS *kept = nullptr;
    DEFCLASS *cls = (DEFCLASS *)list->firstItem;
    while (cls != nullptr) {
        if (cls->systemClass) {
            kept = cls;
        } else if (DeleteDefclassWithSubclasses(cls)) {
            // Deleting a class may also have taken its successors in the list, so a saved next
            // pointer could dangle. With S, A, B, C, where S is a system class and B is below A,
            // deleting A removes B too, and the walk resumes at C through S.
            cls = (kept == nullptr) ? (DEFCLASS *)list->firstItem : (DEFCLASS *)kept->header.next;
            continue;
        } else {
            ReportCannotDelete("defclass", ValueToString(cls->header.name));
            // One class that can't go makes the result 0, but the walk continues and deletes the
            // others it can.
            result = 0;
            kept = cls;
        }
        cls = (DEFCLASS *)cls->header.next;
    }
    return result;
}

// A null class means all user classes.
int DeleteDefclass(DEFCLASS *cls)
{
    if (BinaryImageLoaded()) return 0;
    if (cls == nullptr) return DeleteAllUserDefclasses();
    return DeleteDefclassWithSubclasses(cls);
}

int InheritsFromClass(DEFCLASS *cls, DEFCLASS *superclass)
{
    // Starts at 1 because entry 0 is the class itself, so a class does not count as inheriting
    // from itself.
    for (uint32_t i = 1; i < cls->precedenceList.classCount; i++) {
        if (cls->precedenceList.classArray[i] == superclass) return 1;
    }
    return 0;
}

// Looks only at slots the class defines, not at inherited ones. The result points into the
// ownSlots array and is valid only as long as that array.
SLOT_DESC *FindOwnSlot(DEFCLASS *cls, SYMBOL_HN *name)
{
    for (uint32_t i = 0; i < cls->ownSlotCount; i++) {
        if (cls->ownSlots[i].slotName->name == name) return &cls->ownSlots[i];
    }
    return nullptr;
}

// The module prefix appears only for a user class outside the current module, as in MOD::NAME;
// system classes are printed bare everywhere.
void PrintClassName(const char *logicalName, DEFCLASS *cls, int newline)
{
    struct defmodule *module = cls->header.moduleItem->theModule;
    if ((module != QueryCurrentModule()) && !cls->systemClass) {
        WriteToLogicalName(logicalName, NameOfDefmodule(module));
        WriteToLogicalName(logicalName, "::");
    }
    WriteToLogicalName(logicalName, ValueToString(cls->header.name));
    if (newline) WriteToLogicalName(logicalName, "\n");
}

void PrintClassLinks(const char *logicalName, const char *title, CLASS_LINK_ARRAY *links)
{
    if (title != nullptr) WriteToLogicalName(logicalName, title);
    for (uint32_t i = 0; i < links->classCount; i++) {
        WriteToLogicalName(logicalName, " ");
        PrintClassName(logicalName, links->classArray[i], 0);
    }
    WriteToLogicalName(logicalName, "\n");
}

void ReportClassNotFound(const char *functionName, const char *className)
{
    WriteErrorHeader("CLASSFUN", 1, 0);
    WriteToLogicalName(LN_WERROR, "Unable to find class ");
    WriteToLogicalName(LN_WERROR, className);
    WriteToLogicalName(LN_WERROR, " in function ");
    WriteToLogicalName(LN_WERROR, functionName);
    WriteToLogicalName(LN_WERROR, ".\n");
    FlagEvaluationError(1);
}

// Reads a class name and then a slot name from the first two arguments. Callers must test the
// returned symbol, not the class: when the second argument fails, the result is null though the
// class has already been set.
SYMBOL_HN *ClassAndSlotArguments(const char *functionName, DEFCLASS **cls)
{
    DATA_OBJECT argument;
    *cls = nullptr;
    if (!VerifyArgumentType(functionName, 1, SYMBOL, &argument)) return nullptr;
    *cls = LookupDefclass(ValueToString(argument.value));
    if (*cls == nullptr) {
        ReportClassNotFound(functionName, ValueToString(argument.value));
        return nullptr;
    }
    if (!VerifyArgumentTypeHolding(*cls, functionName, 2, SYMBOL, &argument)) return nullptr;
    return (SYMBOL_HN *)argument.value;
}
