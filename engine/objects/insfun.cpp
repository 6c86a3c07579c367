// insfun.cpp: the instance table and lists, lookups by name through module
// scope and imports, slot positions, walks, the instance entity record with
// its counts and printed forms, the instance reports, and the evaluation,
// checks and stores of slot values (errors INSFUN).
#include "insfun.h"

#include <string>
#include <unordered_map>

#include "argacces.h"
#include "classcom.h"
#include "classfun.h"
#include "cstrnchk.h"
#include "insmngr.h"
#include "memalloc.h"
#include "moduldef.h"
#include "modulutl.h"
#include "msgfun.h"
#include "msgpass.h"
#include "multifld.h"
#include "object.h"
#include "objrtmch.h"
#include "prntutil.h"
#include "router.h"

// The initializer is positional. The two busy-count functions have the same signature, as do the
// two basis-count functions, so swapping either pair would still compile but would reverse the
// counting. In both pairs the lowering function comes first. Deletion goes through
// DeleteInstanceByMessage rather than a direct unlink, and the walk entry is a lambda only to
// convert the generic pointers.
struct entityTypeRecord InstanceEntityRecord = {
    {INSTANCE_ADDRESS,
     WriteInstanceShortForm,
     WriteInstanceLongForm,
     [](void *instance) { return DeleteInstanceByMessage((INSTANCE_REC *)instance); },
     nullptr,
     [](void *instance) -> void * { return NextInstance((INSTANCE_REC *)instance); },
     DecrementInstanceBusyCount,
     IncrementInstanceBusyCount,
     {nullptr, nullptr, nullptr, nullptr}},
    LowerInstanceBasisCount,
    RaiseInstanceBasisCount,
    RematchInstance};

namespace {

// Value-initialization leaves the name, the class and the links null, and the garbage mark makes
// IsStale true. Code that tests for staleness therefore turns back before it reads those null
// pointers.
INSTANCE_REC StaleRecord()
{
    INSTANCE_REC record{};
    record.header.typeRecord = &InstanceEntityRecord;
    record.garbage = 1;
    return record;
}

} // namespace

// One shared placeholder, recognized by its address. The printing functions compare against it
// before they use a name, because its name is null while an ordinary stale instance may still have
// one.
INSTANCE_REC DummyInstance = StaleRecord();

// Heads of the hash chains, null until CreateInstanceTable has run, so that call must come before
// the first link. Within a chain the records of one name must stand next to each other;
// FirstOfModule and UnlinkInstanceFromTable rely on it.
INSTANCE_REC **InstanceTable = nullptr;
INSTANCE_REC *InstanceListHead = nullptr;
INSTANCE_REC *InstanceListTail = nullptr;
uint32_t InstanceCount = 0;
struct deletedInstance *DeletedInstances = nullptr;
INSTANCE_REC *InstanceUnderConstruction = nullptr;

short HoldDeletedInstances = 0;
short SlotInitializationActive = 0;
short CreationSendsMessages = 1;
short ModifyDuplicateMessageValid = 0;
// When set, WriteInstanceLongForm prints the bracketed name form and returns before it looks at
// QuoteAddressesOnPrint, so this flag wins over the quoting one.
short InstanceAddressesAsNamesOnPrint = 0;

namespace {

// Raised by each completed slot store and visible outside only through InstancesChangedFlag and
// StoreInstancesChangedFlag. Nothing here lowers it by itself; a caller has to store 0.
short InstancesChanged = 0;

// The index beside the table: names whose symbols share a bucket can make a
// chain long, so neither a name's group nor a bucket's end is searched.
std::unordered_map<SYMBOL_HN *, INSTANCE_REC *> FirstOfNameIndex;
// The last record of each chain, null for an empty bucket. Linking and unlinking both update it
// whenever the record concerned has no successor.
INSTANCE_REC *BucketTails[INSTANCE_TABLE_HASH_SIZE];

struct defmodule *ModuleOfClass(DEFCLASS *cls) { return cls->header.moduleItem->theModule; }

// Among the records of one name from the given one on, the first whose class
// is of the module and visible from the access module.
INSTANCE_REC *FirstOfModule(INSTANCE_REC *instance, struct defmodule *module,
                            struct defmodule *accessModule)
{
    // Names are interned symbols, so comparing pointers is enough. The loop stops at the first
    // different name, which is correct only while equal names are adjacent in the chain. A null
    // start is not allowed, since the name is read before the loop.
    SYMBOL_HN *name = instance->name;
    for (; (instance != nullptr) && (instance->name == name); instance = instance->nextInHash) {
        DEFCLASS *cls = instance->instanceClass;
        if ((ModuleOfClass(cls) == module) && DefclassVisibleInModule(cls, accessModule))
            return instance;
    }
    return nullptr;
}

// Depth-first search of the import lists. Each imported module is tried itself before its own
// imports, so import order decides between several matches. The caller must clear the visit marks
// first and pass a non-null first record of the name.
INSTANCE_REC *LookupInstanceInImports(struct defmodule *module, struct defmodule *accessModule,
                                      INSTANCE_REC *first)
{
    // The mark ends the recursion when modules import each other: with A importing B and B
    // importing A, the second arrival at A returns null at once.
    if (module->visited) return nullptr;
    module->visited = 1;
    for (struct portItem *item = module->importList; item != nullptr; item = item->next) {
        struct defmodule *imported = LookupDefmodule(ValueToString(item->moduleName));
        if (imported == nullptr) continue;
        INSTANCE_REC *found = FirstOfModule(first, imported, accessModule);
        if (found != nullptr) return found;
        found = LookupInstanceInImports(imported, accessModule, first);
        if (found != nullptr) return found;
    }
    // When the imports of this module give nothing, an instance of a system class is accepted
    // whatever module it belongs to. Inner calls reach this step before outer ones, so such an
    // instance can be returned before later entries of an outer import list are tried.
    SYMBOL_HN *name = first->name;
    for (INSTANCE_REC *instance = first; (instance != nullptr) && (instance->name == name);
         instance = instance->nextInHash) {
        if (instance->instanceClass->systemClass) return instance;
    }
    return nullptr;
}

bool IsStale(const INSTANCE_REC *instance) { return instance->garbage != 0; }

void ReleaseSlotRecordValue(INSTANCE_SLOT_VALUE *slot)
{
    // Basis slots start with a null value and stay so until their slot is changed, so
    // LowerInstanceBasisCount can pass the whole array here without knowing which entries were
    // filled.
    if (slot->value == nullptr) return;
    // The slot descriptor decides the form, not the type field: a multifield slot stores a block
    // even when it was given a single value. Only the holds are dropped here; the block itself is
    // not freed.
    if (slot->desc->multifieldSlot) ReleaseMultifieldValues((struct multifieldBlock *)slot->value);
    else ReleaseAtom((int)slot->type, slot->value);
}

void RetainSlotRecordValue(INSTANCE_SLOT_VALUE *slot)
{
    if (slot->desc->multifieldSlot) RetainMultifieldValues((struct multifieldBlock *)slot->value);
    else RetainAtom((int)slot->type, slot->value);
}

void WriteSlotValue(const char *logicalName, INSTANCE_SLOT_VALUE *slot, bool parentheses)
{
    if (slot->desc->multifieldSlot) {
        auto *multifield = (struct multifieldBlock *)slot->value;
        // The range is inclusive, so a block of 3 fields is written from 0 to 2, and an empty
        // block gives the range 0 to -1.
        WriteMultifield(logicalName, multifield, 0, multifield->fieldCount - 1, parentheses ? 1 : 0);
    } else {
        WriteAtom(logicalName, (int)slot->type, slot->value);
    }
}

void TraceSlotChange(INSTANCE_REC *instance, INSTANCE_SLOT_VALUE *slot)
{
    WriteToLogicalName(LN_WTRACE,
                       slot->desc->sharedStorage ? "::= shared slot " : "::= local slot ");
    WriteToLogicalName(LN_WTRACE, ValueToString(slot->desc->slotName->name));
    WriteToLogicalName(LN_WTRACE, " in instance ");
    WriteToLogicalName(LN_WTRACE, ValueToString(instance->name));
    WriteToLogicalName(LN_WTRACE, " <- ");
    WriteSlotValue(LN_WTRACE, slot, true);
    WriteToLogicalName(LN_WTRACE, "\n");
}

} // namespace

void CreateInstanceTable(void)
{
    InstanceTable = (INSTANCE_REC **)GetPoolBlockLong(sizeof(INSTANCE_REC *) * INSTANCE_TABLE_HASH_SIZE);
    for (unsigned i = 0; i < INSTANCE_TABLE_HASH_SIZE; i++) InstanceTable[i] = nullptr;
}

// Puts the record at the head of its bucket, or directly behind the given record. The caller must
// have set the hash index and must choose a place that keeps records of one name together, since
// nothing is checked here.
void LinkInstanceIntoTable(INSTANCE_REC *instance, INSTANCE_REC *after)
{
    unsigned bucket = instance->hashIndex;
    if (after == nullptr) {
        instance->prevInHash = nullptr;
        instance->nextInHash = InstanceTable[bucket];
        InstanceTable[bucket] = instance;
    } else {
        instance->prevInHash = after;
        instance->nextInHash = after->nextInHash;
        after->nextInHash = instance;
    }
    if (instance->nextInHash != nullptr) instance->nextInHash->prevInHash = instance;
    else BucketTails[bucket] = instance;
    // The record leads its name group when it is the chain head or follows a different name, and
    // the index must then point to it. Behind a record of the same name the index entry is already
    // right.
    if ((instance->prevInHash == nullptr) || (instance->prevInHash->name != instance->name))
        FirstOfNameIndex[instance->name] = instance;
}

void UnlinkInstanceFromTable(INSTANCE_REC *instance)
{
    unsigned bucket = instance->hashIndex;
    // The index is repaired while the record's links are still intact. If the record led its
    // group, the next one of the same name takes over; if it was the only one, the entry is erased
    // so that later lookups find no dangling pointer.
    auto entry = FirstOfNameIndex.find(instance->name);
    if ((entry != FirstOfNameIndex.end()) && (entry->second == instance)) {
        INSTANCE_REC *next = instance->nextInHash;
        if ((next != nullptr) && (next->name == instance->name)) entry->second = next;
        else FirstOfNameIndex.erase(entry);
    }
    if (instance->prevInHash == nullptr) InstanceTable[bucket] = instance->nextInHash;
    else instance->prevInHash->nextInHash = instance->nextInHash;
    if (instance->nextInHash != nullptr) instance->nextInHash->prevInHash = instance->prevInHash;
    else BucketTails[bucket] = instance->prevInHash;
}

INSTANCE_REC *FirstInstanceOfName(SYMBOL_HN *name)
{
    auto entry = FirstOfNameIndex.find(name);
    return (entry == FirstOfNameIndex.end()) ? nullptr : entry->second;
}

INSTANCE_REC *LastInstanceOfBucket(unsigned bucket) { return BucketTails[bucket]; }

unsigned InstanceHashIndex(SYMBOL_HN *name)
{
    // The product is taken in 32-bit unsigned arithmetic, so it wraps rather than overflows. Names
    // whose symbols share a bucket number get the same index, which is why a chain can mix names.
    return (unsigned)(((uint32_t)name->bucket * 11329u) % INSTANCE_TABLE_HASH_SIZE);
}

// A name without a separator is sought in the current module alone, without its imports. Separator
// position 1 means there is no module part, and here the imports are searched too. A larger
// position selects the named module, again without imports, while visibility is still judged from
// the current module.
INSTANCE_REC *LookupInstanceNamed(SYMBOL_HN *name)
{
    const char *text = ValueToString(name);
    unsigned position = ScopeSeparatorPosition(text);
    if (position == 0)
        return LookupInstanceOfModule(name, QueryCurrentModule(), QueryCurrentModule(), 0);
    SYMBOL_HN *instancePart = ConstructPartOfName(position, text);
    // A null part means that no such symbol exists, so no instance can have that name. The null
    // module part below is treated the same way.
    if (instancePart == nullptr) return nullptr;
    if (position == 1)
        return LookupInstanceOfModule(instancePart, QueryCurrentModule(), QueryCurrentModule(), 1);
    SYMBOL_HN *modulePart = ModulePartOfName(position, text);
    struct defmodule *module =
        (modulePart == nullptr) ? nullptr : LookupDefmodule(ValueToString(modulePart));
    if (module == nullptr) return nullptr;
    return LookupInstanceOfModule(instancePart, module, QueryCurrentModule(), 0);
}

INSTANCE_REC *LookupInstanceOfModule(SYMBOL_HN *name, struct defmodule *module,
                                     struct defmodule *accessModule, int searchImports)
{
    INSTANCE_REC *first = FirstInstanceOfName(name);
    if (first == nullptr) return nullptr;
    INSTANCE_REC *found = FirstOfModule(first, module, accessModule);
    if ((found != nullptr) || !searchImports) return found;
    // The recursive search leaves its marks set, so marks from an earlier lookup would make it
    // skip modules. The starting module has already been tried above, so the search begins with
    // its imports.
    ClearModuleVisitMarks();
    return LookupInstanceInImports(module, accessModule, first);
}

int32_t SlotTemplateIndex(struct defclass *cls, SYMBOL_HN *slotName)
{
    int32_t id = SlotIdOfName(slotName);
    // The id must be checked against the highest one before it indexes the map, because a slot
    // name can exist in the system without this class having it.
    if ((id == -1) || ((uint32_t)id > cls->highestSlotId) || (cls->slotIdMap == nullptr)) return -1;
    // The map holds positions plus one, with 0 for a slot the class lacks. An entry of 3 gives
    // template index 2, and an entry of 0 gives -1, the same answer as an unknown name.
    return (int32_t)cls->slotIdMap[id] - 1;
}

INSTANCE_SLOT_VALUE *InstanceSlotNamed(INSTANCE_REC *instance, SYMBOL_HN *slotName)
{
    int32_t index = SlotTemplateIndex(instance->instanceClass, slotName);
    return (index == -1) ? nullptr : instance->slotAddresses[index];
}

INSTANCE_SLOT_VALUE *InstanceSlotByText(INSTANCE_REC *instance, const char *slotName)
{
    SYMBOL_HN *name = LookUpSymbol(slotName);
    return (name == nullptr) ? nullptr : InstanceSlotNamed(instance, name);
}

INSTANCE_REC *NextInstance(INSTANCE_REC *instance)
{
    // Null starts the walk at the list head. A stale record ends it, so a caller that deletes
    // instances while walking must fetch the successor before the deletion.
    if (instance == nullptr) return InstanceListHead;
    return IsStale(instance) ? nullptr : instance->nextInList;
}

INSTANCE_REC *NextVisibleInstance(INSTANCE_REC *instance)
{
    INSTANCE_REC *next;
    if (instance == nullptr) next = InstanceListHead;
    else if (IsStale(instance)) return nullptr;
    else next = instance->nextInList;
    while ((next != nullptr) && !DefclassVisibleInModule(next->instanceClass, nullptr))
        next = next->nextInList;
    return next;
}

INSTANCE_REC *NextInstanceOfClass(struct defclass *cls, INSTANCE_REC *instance)
{
    if (instance == nullptr) return cls->firstInstance;
    return IsStale(instance) ? nullptr : instance->nextInClass;
}

uint32_t GetInstanceCount(void) { return InstanceCount; }

int InstanceIsValid(INSTANCE_REC *instance) { return !IsStale(instance); }

const char *InstanceNameText(INSTANCE_REC *instance)
{
    // A stale record may still have a name, but callers get null, so the result has to be tested
    // before it is used as text.
    return IsStale(instance) ? nullptr : ValueToString(instance->name);
}

struct defclass *ClassOfInstance(INSTANCE_REC *instance)
{
    return IsStale(instance) ? nullptr : instance->instanceClass;
}

int InstancesChangedFlag(void) { return InstancesChanged; }

void StoreInstancesChangedFlag(int value) { InstancesChanged = (short)value; }

// This is the record's own busy count. It is separate from header.busyCount, which the basis
// functions below use, and raising one does not affect the other.
void IncrementInstanceBusyCount(void *instance) { ((INSTANCE_REC *)instance)->busyCount++; }

void DecrementInstanceBusyCount(void *instance) { ((INSTANCE_REC *)instance)->busyCount--; }

// The first hold allocates one empty basis slot for each template slot. No values are copied yet:
// StoreSlotValueUnchecked saves a value just before its first change, so a hold on an unchanged
// instance costs only the array. Further holds share that array.
void RaiseInstanceBasisCount(void *record)
{
    auto *instance = (INSTANCE_REC *)record;
    uint32_t count = instance->instanceClass->templateSlotCount;
    if ((instance->header.busyCount == 0) && (count != 0)) {
        instance->basisSlots =
            (INSTANCE_SLOT_VALUE *)GetPoolBlockLong(sizeof(INSTANCE_SLOT_VALUE) * count);
        for (uint32_t i = 0; i < count; i++) {
            instance->basisSlots[i].desc = instance->slotAddresses[i]->desc;
            instance->basisSlots[i].needsValue = 0;
            instance->basisSlots[i].overridden = 0;
            instance->basisSlots[i].type = 0;
            instance->basisSlots[i].value = nullptr;
        }
    }
    instance->header.busyCount++;
}

void LowerInstanceBasisCount(void *record)
{
    auto *instance = (INSTANCE_REC *)record;
    // Only the last hold tears the basis down. With two holds, the first call lowers the count
    // from 2 to 1 and returns, leaving the saved values for the other holder.
    if (--instance->header.busyCount != 0) return;
    if (instance->garbage) ReleaseUnusedInstanceSlots(instance);
    // The class is still read after the slot release above, and the array must be returned with
    // the size it was allocated with, so the template slot count must not change while a basis
    // exists.
    uint32_t count = instance->instanceClass->templateSlotCount;
    if ((count == 0) || (instance->basisSlots == nullptr)) return;
    for (uint32_t i = 0; i < count; i++) ReleaseSlotRecordValue(&instance->basisSlots[i]);
    ReturnPoolBlockLong(instance->basisSlots, sizeof(INSTANCE_SLOT_VALUE) * count);
    instance->basisSlots = nullptr;
}

void RematchInstance(void *instance)
{
    // The slot argument is -1 because the instance as a whole is presented again; slot stores pass
    // the id of the changed slot instead.
    NotifyObjectNetwork(OBJECT_ASSERT, (INSTANCE_REC *)instance, -1);
}

SYMBOL_HN *QualifiedInstanceName(INSTANCE_REC *instance)
{
    // This test must come first: the dummy is also stale, and the next line would return its null
    // name.
    if (instance == &DummyInstance) return InternSymbol("Dummy Instance");
    // The module is left off for an instance of the current module. Otherwise an instance a whose
    // class is in module M becomes M::a. For a stale record the test stops before its class is
    // read.
    if (IsStale(instance) || (ModuleOfClass(instance->instanceClass) == QueryCurrentModule()))
        return instance->name;
    std::string text = std::string(NameOfDefmodule(ModuleOfClass(instance->instanceClass))) + "::" +
                       ValueToString(instance->name);
    return InternSymbol(text.c_str());
}

void WriteInstanceShortForm(const char *logicalName, void *record)
{
    auto *instance = (INSTANCE_REC *)record;
    if (IsStale(instance)) {
        WriteToLogicalName(logicalName, "<stale instance [");
        if (instance->name != nullptr) WriteToLogicalName(logicalName, ValueToString(instance->name));
        WriteToLogicalName(logicalName, "]>");
        return;
    }
    WriteToLogicalName(logicalName, "[");
    WriteToLogicalName(logicalName, ValueToString(QualifiedInstanceName(instance)));
    WriteToLogicalName(logicalName, "]");
}

void WriteInstanceLongForm(const char *logicalName, void *record)
{
    auto *instance = (INSTANCE_REC *)record;
    if (InstanceAddressesAsNamesOnPrint) {
        if (instance == &DummyInstance) {
            WriteToLogicalName(logicalName, "\"<Dummy Instance>\"");
        } else {
            WriteToLogicalName(logicalName, "[");
            WriteToLogicalName(logicalName, ValueToString(QualifiedInstanceName(instance)));
            WriteToLogicalName(logicalName, "]");
        }
        return;
    }
    if (QuoteAddressesOnPrint) WriteToLogicalName(logicalName, "\"");
    if (instance == &DummyInstance) {
        WriteToLogicalName(logicalName, "<Dummy Instance>");
    } else if (IsStale(instance)) {
        WriteToLogicalName(logicalName, "<Stale Instance-");
        WriteToLogicalName(logicalName, ValueToString(instance->name));
        WriteToLogicalName(logicalName, ">");
    } else {
        WriteToLogicalName(logicalName, "<Instance-");
        WriteToLogicalName(logicalName, ValueToString(QualifiedInstanceName(instance)));
        WriteToLogicalName(logicalName, ">");
    }
    if (QuoteAddressesOnPrint) WriteToLogicalName(logicalName, "\"");
}

void WriteInstanceHeading(const char *logicalName, INSTANCE_REC *instance, int newline)
{
    WriteToLogicalName(logicalName, "[");
    if (!IsStale(instance)) WriteToLogicalName(logicalName, ValueToString(instance->name));
    WriteToLogicalName(logicalName, "] of ");
    PrintClassName(logicalName, instance->instanceClass, newline);
}

void WriteInstancePrettyForm(const char *logicalName, INSTANCE_REC *instance,
                             const char *separator)
{
    WriteInstanceHeading(logicalName, instance, 0);
    DEFCLASS *cls = instance->instanceClass;
    for (uint32_t i = 0; i < cls->templateSlotCount; i++) {
        INSTANCE_SLOT_VALUE *slot = instance->slotAddresses[i];
        WriteToLogicalName(logicalName, separator);
        WriteToLogicalName(logicalName, "(");
        WriteToLogicalName(logicalName, ValueToString(slot->desc->slotName->name));
        if (!slot->desc->multifieldSlot) {
            WriteToLogicalName(logicalName, " ");
            WriteSlotValue(logicalName, slot, false);
        } else if (((struct multifieldBlock *)slot->value)->fieldCount > 0) {
            WriteToLogicalName(logicalName, " ");
            WriteSlotValue(logicalName, slot, false);
        }
        WriteToLogicalName(logicalName, ")");
    }
}

INSTANCE_REC *InstanceArgument(const char *functionName)
{
    DATA_OBJECT argument;
    RtnUnknown(1, &argument);
    if (EvaluationErrorFlag) return nullptr;
    if (argument.type == INSTANCE_ADDRESS) {
        auto *instance = (INSTANCE_REC *)argument.value;
        if (!IsStale(instance)) return instance;
        ReportInvalidInstanceAddress(functionName);
        // ReportInvalidInstanceAddress only prints, so the error flag is set here.
        // ReportNoSuchInstance sets the flag itself, and its callers need not.
        FlagEvaluationError(1);
        return nullptr;
    }
    if ((argument.type == INSTANCE_NAME) || (argument.type == SYMBOL)) {
        INSTANCE_REC *instance = LookupInstanceNamed((SYMBOL_HN *)argument.value);
        if (instance == nullptr) ReportNoSuchInstance(ValueToString(argument.value), functionName);
        return instance;
    }
    WriteErrorHeader("INSFUN", 1, 0);
    WriteToLogicalName(LN_WERROR, "Expected a valid instance in function ");
    WriteToLogicalName(LN_WERROR, functionName);
    WriteToLogicalName(LN_WERROR, ".\n");
    FlagEvaluationError(1);
    return nullptr;
}

void ReportNoSuchInstance(const char *name, const char *functionName)
{
    WriteErrorHeader("INSFUN", 2, 0);
    WriteToLogicalName(LN_WERROR, "No such instance ");
    WriteToLogicalName(LN_WERROR, name);
    WriteToLogicalName(LN_WERROR, " in function ");
    WriteToLogicalName(LN_WERROR, functionName);
    WriteToLogicalName(LN_WERROR, ".\n");
    FlagEvaluationError(1);
}

void ReportNoSuchSlot(const char *slotName, const char *functionName)
{
    WriteErrorHeader("INSFUN", 3, 0);
    WriteToLogicalName(LN_WERROR, "No such slot ");
    WriteToLogicalName(LN_WERROR, slotName);
    WriteToLogicalName(LN_WERROR, " in function ");
    WriteToLogicalName(LN_WERROR, functionName);
    WriteToLogicalName(LN_WERROR, ".\n");
    FlagEvaluationError(1);
}

void ReportInvalidInstanceAddress(const char *functionName)
{
    WriteErrorHeader("INSFUN", 4, 0);
    WriteToLogicalName(LN_WERROR, "Invalid instance-address in function ");
    WriteToLogicalName(LN_WERROR, functionName);
    WriteToLogicalName(LN_WERROR, ".\n");
}

// The result starts as an empty multifield range. No expressions give an empty multifield; a
// single one is evaluated as it is, so it may give a single-field value; several, or a forced
// multifield, are gathered into one. Returns 0 when the evaluation-error flag is set.
int EvaluateIntoSlotValue(int forceMultifield, EXPRESSION *values, DATA_OBJECT *result)
{
    result->type = MULTIFIELD;
    result->begin = 0;
    result->end = -1;
    if (values == nullptr) {
        result->value = NewEphemeralMultifield(0);
        return 1;
    }
    if ((values->nextArg == nullptr) && !forceMultifield) ComputeExpressionValue(values, result);
    else EvaluateIntoMultifield(result, values, 1);
    return EvaluationErrorFlag ? 0 : 1;
}

int CheckSlotValue(DATA_OBJECT *value, struct slotDescriptor *slot, INSTANCE_REC *instance,
                   const char *location)
{
    // Even a multifield of one field, or of none, is refused for a single-field slot. The opposite
    // case passes, because the store wraps a single value into a block of one field.
    if ((value->type == MULTIFIELD) && !slot->multifieldSlot) {
        WriteErrorHeader("INSFUN", 7, 0);
        WriteValue(LN_WERROR, value);
        WriteToLogicalName(LN_WERROR, " illegal for single-field ");
        WriteSlotDescription(LN_WERROR, slot, instance, location);
        WriteToLogicalName(LN_WERROR, ".\n");
        FlagEvaluationError(1);
        return 0;
    }
    if (value->type == RVOID) {
        WriteErrorHeader("INSFUN", 8, 0);
        WriteToLogicalName(LN_WERROR, "Void function illegal value for ");
        WriteSlotDescription(LN_WERROR, slot, instance, location);
        WriteToLogicalName(LN_WERROR, ".\n");
        FlagEvaluationError(1);
        return 0;
    }
    // Constraints are tested only while dynamic checking is on, whereas the two checks above apply
    // in every case.
    if (DynamicCheckingEnabled()) {
        int violation = CheckValueConstraints(value, slot->constraint);
        if (violation != NO_VIOLATION) {
            WriteErrorHeader("CSTRNCHK", 1, 1);
            WriteValue(LN_WERROR, value);
            WriteToLogicalName(LN_WERROR, " for ");
            WriteSlotDescription(LN_WERROR, slot, instance, location);
            ReportConstraintViolation(nullptr, nullptr, 0, 0, nullptr, 0, violation, slot->constraint, 0);
            FlagEvaluationError(1);
            return 0;
        }
    }
    return 1;
}

void SlotValueToValueRecord(DATA_OBJECT *result, INSTANCE_SLOT_VALUE *slot)
{
    result->type = (unsigned short)slot->type;
    result->value = slot->value;
    if (slot->type == MULTIFIELD) {
        auto *multifield = (struct multifieldBlock *)slot->value;
        result->begin = 0;
        result->end = multifield->fieldCount - 1;
        // The reader may hold the value past a later store into the slot.
        if (multifield->depth > EvaluationDepth) multifield->depth = EvaluationDepth;
    }
}

int StoreSlotValue(INSTANCE_REC *instance, INSTANCE_SLOT_VALUE *slot, DATA_OBJECT *value,
                   const char *location)
{
    if (!CheckSlotValue(value, slot->desc, instance, location)) return 0;
    return StoreSlotValueUnchecked(instance, slot, value);
}

// Saves the old value for a basis, swaps in the new one, then traces and notifies the object
// network. CheckSlotValue is skipped, so the caller must make sure that the value suits the slot:
// a multifield given to a single-field slot would be stored as it stands.
int StoreSlotValueUnchecked(INSTANCE_REC *instance, INSTANCE_SLOT_VALUE *slot, DATA_OBJECT *value)
{
    if (value == nullptr) {
        ReportInternalError("INSFUN", 1);
        TerminateEngine(2);
        return 0;
    }
    SLOT_DESC *desc = slot->desc;
    DEFCLASS *cls = instance->instanceClass;
    // This refusal must come before any change, so that the slot, its counts and the basis stay as
    // they were while the network is matching.
    if (ObjectNetworkActionInProgress() && desc->reactiveSlot &&
        (desc->sharedStorage || cls->reactiveClass)) {
        WriteErrorHeader("INSFUN", 5, 0);
        WriteToLogicalName(LN_WERROR, "Cannot modify reactive instance slots while\n");
        WriteToLogicalName(LN_WERROR, "  pattern-matching is in process.\n");
        FlagEvaluationError(1);
        return 0;
    }

    // A firing that holds the instance reads the slot's value from before
    // its first change.
    if (instance->basisSlots != nullptr) {
        INSTANCE_SLOT_VALUE *copy =
            &instance->basisSlots[cls->slotIdMap[desc->slotName->slotId] - 1];
        // Only the first change under a hold is saved. If a slot goes from 1 to 2 to 3, the basis
        // receives 1 at the first store and the second store leaves it alone. The basis takes its
        // own hold, since the slot gives up its hold on the value below.
        if (copy->value == nullptr) {
            copy->type = slot->type;
            copy->value = slot->value;
            RetainSlotRecordValue(copy);
        }
    }

    if (!desc->multifieldSlot) {
        void *old = slot->value;
        int oldType = (int)slot->type;
        slot->type = value->type;
        slot->value = value->value;
        // The new atom is retained before the old one is released. When both are the same atom and
        // the slot has its only hold, the opposite order would drop the count to zero in between.
        RetainAtom((int)slot->type, slot->value);
        if (old != nullptr) ReleaseAtom(oldType, old);
    } else {
        auto *old = (struct multifieldBlock *)slot->value;
        struct multifieldBlock *fresh;
        if (value->type == MULTIFIELD) {
            // Both ends are inclusive: begin 2 and end 4 give 3 fields, copied from source fields
            // 2, 3 and 4 into 0, 1 and 2. An empty range of 0 to -1 gives length 0.
            int32_t length = value->end - value->begin + 1;
            if (length < 0) length = 0;
            // The slot gets a block of its own, never the caller's, because the value may be a
            // segment of a larger block or of the very block this slot holds now.
            fresh = NewMultifield(length);
            auto *source = (struct multifieldBlock *)value->value;
            for (int32_t i = 0; i < length; i++) fresh->fields[i] = source->fields[value->begin + i];
        } else {
            fresh = NewMultifield(1);
            fresh->fields[0].type = value->type;
            fresh->fields[0].value = value->value;
        }
        slot->type = MULTIFIELD;
        slot->value = fresh;
        // The new fields are retained before the old block is released, since they may be the same
        // atoms when the value was taken from this slot.
        RetainMultifieldValues(fresh);
        if (old != nullptr) {
            ReleaseMultifieldValues(old);
            // The old block goes to the ephemeral list instead of being freed here, because
            // SlotValueToValueRecord hands out the block itself and a reader may still be using
            // it.
            AddToEphemeralMultifields(old);
        }
    }

    if (cls->watchSlots) TraceSlotChange(instance, slot);
    InstancesChanged = 1;

    // A shared slot is matched in every instance that uses it, so its change
    // reaches them whatever the class of the instance it was written through.
    if (desc->reactiveSlot && (cls->reactiveClass || desc->sharedStorage)) {
        if (!desc->sharedStorage) {
            NotifyObjectNetwork(OBJECT_MODIFY, instance, (int32_t)desc->slotName->slotId);
        } else {
            int id = ObtainTraversalId();
            // One traversal id serves the whole walk down the subclasses and is given back only
            // after it ends. When none is available, the new value is already in the slot and only
            // the matching is left out.
            if (id == -1) {
                WriteErrorHeader("INSFUN", 6, 0);
                WriteToLogicalName(LN_WERROR, "Unable to pattern-match on shared slot ");
                WriteToLogicalName(LN_WERROR, ValueToString(desc->slotName->name));
                WriteToLogicalName(LN_WERROR, " in class ");
                WriteToLogicalName(LN_WERROR, ValueToString(desc->ownerClass->header.name));
                WriteToLogicalName(LN_WERROR, ".\n");
            } else {
                QueueSharedSlotChange(id, desc->ownerClass, desc);
                ReleaseTraversalId();
            }
        }
    }
    return 1;
}

void QueueSharedSlotChange(int traversalId, struct defclass *cls, struct slotDescriptor *slot)
{
    // With multiple inheritance a class can be reached through several superclasses. The mark
    // makes sure its instances are notified once per change.
    if (TestTraversalMark(cls, traversalId)) return;
    SetTraversalMark(cls, traversalId);
    uint32_t id = slot->slotName->slotId;
    // The class must have a slot of this name and its template must use this very descriptor. A
    // subclass that defines its own slot of the same name has another descriptor, so its instances
    // are passed over.
    if ((id <= cls->highestSlotId) && (cls->slotIdMap[id] != 0) &&
        (cls->slotTemplate[cls->slotIdMap[id] - 1] == slot)) {
        for (INSTANCE_REC *instance = cls->firstInstance; instance != nullptr;
             instance = instance->nextInClass)
            NotifyObjectNetwork(OBJECT_MODIFY, instance, (int32_t)id);
    }
    // The descent continues even when this class did not match, so each subclass is judged by its
    // own template.
    for (uint32_t i = 0; i < cls->directSubclassList.classCount; i++)
        QueueSharedSlotChange(traversalId, cls->directSubclassList.classArray[i], slot);
}

// Writes the tail of an error message, such as: slot s of instance [a] found in, followed by the
// location. The instance is preferred to the owner class, and its name may still be null, which
// leaves the brackets empty.
void WriteSlotDescription(const char *logicalName, struct slotDescriptor *slot,
                          INSTANCE_REC *instance, const char *location)
{
    WriteToLogicalName(logicalName, "slot ");
    WriteToLogicalName(logicalName, ValueToString(slot->slotName->name));
    if (instance != nullptr) {
        WriteToLogicalName(logicalName, " of instance [");
        if (instance->name != nullptr) WriteToLogicalName(logicalName, ValueToString(instance->name));
        WriteToLogicalName(logicalName, "]");
    } else if (slot->ownerClass != nullptr) {
        WriteToLogicalName(logicalName, " of class ");
        WriteToLogicalName(logicalName, ValueToString(slot->ownerClass->header.name));
    }
    WriteToLogicalName(logicalName, " found in ");
    if (location != nullptr) {
        WriteToLogicalName(logicalName, location);
    } else {
        // Without a location the value is taken to come from a message handler, so the running one
        // is described. If none is running, nothing follows the words already written.
        HANDLER *handler = RunningHandler();
        if (handler != nullptr) PrintHandlerDescription(logicalName, handler, 0);
    }
}
