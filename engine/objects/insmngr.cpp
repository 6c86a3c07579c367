// insmngr.cpp: the instance manager: creation with the replacement of an
// old instance of the name, initialisation by slot-overrides and the init
// message (or the defaults directly), deletion with logical support and the
// object network told, and the deleted-instance list (errors INSMNGR).
#include "insmngr.h"

#include "classcom.h"
#include "classfun.h"
#include "commline.h"
#include "extnfunc.h"
#include "lgcldpnd.h"
#include "memalloc.h"
#include "moduldef.h"
#include "modulutl.h"
#include "msgcom.h"
#include "msgfun.h"
#include "msgpass.h"
#include "multifld.h"
#include "objrtmch.h"
#include "prntutil.h"
#include "router.h"
#include "utility.h"

namespace {

// What a parked instance adds to the clean-up's figures.
constexpr uint32_t PARKED_ITEMS = 2;
// Parking adds this and PARKED_ITEMS to the clean-up counters and reclaiming takes the same
// amounts off, so both places must use the same figures: three parked records stand for 6 items
// and 234 bytes.
constexpr uint32_t PARKED_BYTES = 78;

void SetFalse(DATA_OBJECT *result)
{
    result->type = SYMBOL;
    result->value = FalseAtom;
}

// Null is allowed for name and after, which are then left out; before is written untested. The
// evaluation-error flag is set here, so a caller only has to return its failure value.
void ReportManagerError(int number, const char *before, const char *name, const char *after)
{
    WriteErrorHeader("INSMNGR", number, 0);
    WriteToLogicalName(LN_WERROR, before);
    if (name != nullptr) WriteToLogicalName(LN_WERROR, name);
    if (after != nullptr) WriteToLogicalName(LN_WERROR, after);
    FlagEvaluationError(1);
}

void ReportReactiveChange(int number, const char *verb)
{
    WriteErrorHeader("INSMNGR", number, 0);
    WriteToLogicalName(LN_WERROR, verb);
    WriteToLogicalName(LN_WERROR, " instances of reactive classes while\n");
    WriteToLogicalName(LN_WERROR, "  pattern-matching is in process.\n");
    FlagEvaluationError(1);
}

const char *NameOf(INSTANCE_REC *instance) { return ValueToString(instance->name); }

// The instance of that name in the class's module, and the record after
// which a new one of the name goes in the bucket: the last of its name, so
// that records of one name stay together, or the end of the chain.
INSTANCE_REC *LookupInstanceForCreation(DEFCLASS *cls, SYMBOL_HN *name, INSTANCE_REC **position,
                                        unsigned *bucket)
{
    *bucket = InstanceHashIndex(name);
    // A name is unique only within the module of the instance's class, so records of the same name
    // for classes of other modules do not count as a match.
    struct defmodule *module = cls->header.moduleItem->theModule;
    INSTANCE_REC *instance = FirstInstanceOfName(name);
    if (instance == nullptr) {
        *position = LastInstanceOfBucket(*bucket);
        return nullptr;
    }
    // With a chain x (module A), x (module B), y, a new x for module C passes both x records and
    // ends with position at the second, so it is linked before y. For module B the second record
    // is returned and position is the first.
    for (; (instance != nullptr) && (instance->name == name); instance = instance->nextInHash) {
        if (instance->instanceClass->header.moduleItem->theModule == module) {
            *position = instance->prevInHash;
            return instance;
        }
        *position = instance;
    }
    return nullptr;
}

// The name, class and slots stay null until ConstructInstance fills them in. Until then a failed
// creation must give the record back with FreePoolRecord, because FreeInstanceRecord would drop a
// name reference that was not taken.
INSTANCE_REC *AllocateInstanceRecord()
{
    INSTANCE_REC *instance = NewPoolRecord(instance);
    *instance = INSTANCE_REC{};
    instance->header.typeRecord = &InstanceEntityRecord;
    instance->depth = EvaluationDepth;
    return instance;
}

void ReleaseSlot(INSTANCE_SLOT_VALUE *slot);

// Builds slotAddresses in the order of the class's slot template. Local values lie in one block
// owned by the instance, while a shared entry points into the slot descriptor. A slot without a
// value gets a placeholder and has mark stored in needsValue.
void CreateInstanceSlots(INSTANCE_REC *instance, int mark)
{
    DEFCLASS *cls = instance->instanceClass;
    uint32_t count = cls->templateSlotCount;
    // Without slots both block pointers stay null; ReleaseInstanceSlots tests the same class
    // counts before it returns the blocks.
    if (count == 0) return;
    instance->slotAddresses =
        (INSTANCE_SLOT_VALUE **)GetPoolBlockLong(sizeof(INSTANCE_SLOT_VALUE *) * count);
    if (cls->localSlotCount != 0)
        instance->localSlots =
            (INSTANCE_SLOT_VALUE *)GetPoolBlockLong(sizeof(INSTANCE_SLOT_VALUE) * cls->localSlotCount);
    uint32_t local = 0;
    for (uint32_t i = 0; i < count; i++) {
        SLOT_DESC *desc = cls->slotTemplate[i];
        INSTANCE_SLOT_VALUE *slot;
        if (desc->sharedStorage) {
            slot = &desc->sharedValue;
            /* A value left by a deleted instance whose slots are kept belongs
               to no instance any more: the slot starts again as unset. */
            if (desc->sharedUseCount++ == 0) ReleaseSlot(slot);
        } else {
            // Only local slots advance this index: for a template of shared, local, local, entries
            // 1 and 2 point to localSlots[0] and localSlots[1].
            slot = &instance->localSlots[local++];
            slot->desc = desc;
            slot->value = nullptr;
        }
        instance->slotAddresses[i] = slot;
        // A shared slot that other instances already use keeps its value and needs none from this
        // instance, so the placeholder is only for unset slots.
        if (slot->value == nullptr) {
            slot->needsValue = (unsigned)mark;
            if (desc->multifieldSlot) {
                struct multifieldBlock *empty = NewMultifield(0);
                // The placeholder is retained like a real value, so ReleaseSlot can release
                // whatever the slot holds without telling the two apart.
                RetainMultifieldValues(empty);
                slot->type = MULTIFIELD;
                slot->value = empty;
            } else {
                slot->type = SYMBOL;
                slot->value = InternSymbol("nil");
                RetainAtom(SYMBOL, slot->value);
            }
        } else {
            slot->needsValue = 0;
        }
        slot->overridden = 0;
    }
}

// Gives up the slot's hold on its value and marks the slot unset by a null value. A slot that is
// already unset is left alone, which CreateInstanceSlots relies on for a shared slot that has
// never had a value.
void ReleaseSlot(INSTANCE_SLOT_VALUE *slot)
{
    if (slot->value == nullptr) return;
    if (slot->desc->multifieldSlot) {
        auto *multifield = (struct multifieldBlock *)slot->value;
        ReleaseMultifieldValues(multifield);
        // The block is handed to the ephemeral multifields and not freed on the spot.
        AddToEphemeralMultifields(multifield);
    } else {
        ReleaseAtom((int)slot->type, slot->value);
    }
    slot->value = nullptr;
}

// Drops the name reference taken when the instance was installed. Slots and the hold on the class
// are not touched here; they belong to ReleaseInstanceSlots.
void FreeInstanceRecord(INSTANCE_REC *instance)
{
    DropSymbolReference(instance->name);
    FreePoolRecord(instance, instance);
}

// A record can go only when neither busy count holds it and evaluation has returned to a level
// below its own: a record of depth 3 is freeable at depth 2, but not at depth 3 or deeper.
bool Freeable(const INSTANCE_REC *instance)
{
    return (instance->busyCount == 0) && (instance->depth > EvaluationDepth) &&
           (instance->header.busyCount == 0);
}

// Takes the record out of the hash table, its class's list and the list of all instances, moving
// the heads and tails when it stood at an end. Its own nextInList is left as it was, because
// SendDeleteToEach continues from a deleted record through it.
void UnlinkInstance(INSTANCE_REC *instance)
{
    UnlinkInstanceFromTable(instance);

    DEFCLASS *cls = instance->instanceClass;
    if (instance->prevInClass == nullptr) cls->firstInstance = instance->nextInClass;
    else instance->prevInClass->nextInClass = instance->nextInClass;
    if (instance->nextInClass == nullptr) cls->lastInstance = instance->prevInClass;
    else instance->nextInClass->prevInClass = instance->prevInClass;

    if (instance->prevInList == nullptr) InstanceListHead = instance->nextInList;
    else instance->prevInList->nextInList = instance->nextInList;
    if (instance->nextInList == nullptr) InstanceListTail = instance->prevInList;
    else instance->nextInList->prevInList = instance->prevInList;
}

// The walk of a delete to every instance; the records stay while it runs, so
// a deleted instance still leads to the rest of the list.
bool SendDeleteToEach()
{
    bool all = true;
    INSTANCE_REC *instance = InstanceListHead;
    while (instance != nullptr) {
        SendToInstance(DeleteMessageAtom, instance, nullptr, nullptr);
        // An instance that survives its delete message does not stop the walk; it only makes the
        // result false.
        if (!instance->garbage) all = false;
        // The next record is read after the message, since a handler may have deleted further
        // instances. Those are skipped, so no message goes to an instance already deleted.
        instance = instance->nextInList;
        while ((instance != nullptr) && instance->garbage) instance = instance->nextInList;
    }
    return all;
}

// Restores the switch that keeps deleted records when the scope ends.
class HoldDeletedRecords
{
  public:
    // The earlier value is kept, not assumed to be 0, so an inner scope that ends leaves an outer
    // hold in force.
    HoldDeletedRecords() : saved_(HoldDeletedInstances) { HoldDeletedInstances = 1; }
    ~HoldDeletedRecords() { HoldDeletedInstances = saved_; }
    HoldDeletedRecords(const HoldDeletedRecords &) = delete;
    HoldDeletedRecords &operator=(const HoldDeletedRecords &) = delete;

  private:
    short saved_;
};

} // namespace

// The clean-up runs only at evaluation depth 0 with no top-level command being evaluated; inside
// an evaluation the call does nothing.
void CleanUpOutsideEvaluation(void)
{
    if ((EvaluationDepth == 0) && !EvaluatingTopLevelCommand) PeriodicCleanup(1, 0);
}

// Works in the order of checks, logical support, removal of an old instance, linking and
// installing. Null is returned after a report with the error flag set. The instance returned is
// installed, but its slots still wait for RunInstanceInitialization to apply overrides and
// defaults.
INSTANCE_REC *ConstructInstance(SYMBOL_HN *name, DEFCLASS *cls, int mark)
{
    if (cls->reactiveClass && ObjectNetworkActionInProgress()) {
        ReportReactiveChange(10, "Cannot create");
        return nullptr;
    }
    if (cls->abstractClass) {
        ReportManagerError(3, "Cannot create instances of abstract class ",
                           ValueToString(cls->header.name), ".\n");
        return nullptr;
    }
    const char *text = ValueToString(name);
    unsigned separator = ScopeSeparatorPosition(text);
    if (separator != 0) {
        SYMBOL_HN *modulePart = ModulePartOfName(separator, text);
        struct defmodule *module =
            (modulePart == nullptr) ? nullptr : LookupDefmodule(ValueToString(modulePart));
        SYMBOL_HN *plain = ConstructPartOfName(separator, text);
        // A qualifier is accepted only if it names the class's own module, and is then stripped:
        // "M::x" for a class of module M is stored as x, while for a class of another module it
        // gives error 11.
        if ((module == nullptr) || (module != cls->header.moduleItem->theModule) || (plain == nullptr)) {
            WriteErrorHeader("INSMNGR", 11, 1);
            WriteToLogicalName(LN_WERROR, "Invalid module specifier in new instance name.\n");
            FlagEvaluationError(1);
            return nullptr;
        }
        name = plain;
    }

    INSTANCE_REC *position;
    unsigned bucket;
    INSTANCE_REC *existing = LookupInstanceForCreation(cls, name, &position, &bucket);
    // A record found but not installed is in the middle of its initialization, so one of its own
    // slot values is asking for a replacement of it. It must not be deleted under the running
    // initialization.
    if ((existing != nullptr) && !existing->installed) {
        ReportManagerError(4, "The instance ", ValueToString(name),
                           " has a slot-value which depends on the instance definition.\n");
        return nullptr;
    }

    // The new record takes its logical support before an old instance of the
    // name goes, so that a creation that cannot be supported leaves it.
    INSTANCE_REC *instance = AllocateInstanceRecord();
    if (!AttachLogicalSupport(instance, 0)) {
        FreePoolRecord(instance, instance);
        ReportManagerError(16, "Unable to find the logical support of new instance ",
                           ValueToString(name), ".\n");
        return nullptr;
    }

    if (existing != nullptr) {
        // The delete handlers of the old instance run user code: the class
        // of the new one is held meanwhile, so that they cannot delete it.
        RaiseDefclassBusyCount(cls);
        // The busy count keeps RemoveInstance from freeing the old record at once, so its garbage
        // mark can still be read after the deletion. The added name count keeps the symbol for the
        // same stretch.
        existing->busyCount++;
        existing->name->count++;
        if (!existing->garbage) {
            if (CreationSendsMessages) SendToInstance(DeleteMessageAtom, existing, nullptr, nullptr);
            else RemoveInstance(existing);
        }
        existing->busyCount--;
        DropSymbolReference(existing->name);
        LowerDefclassBusyCount(cls);
        // A delete handler may decline to delete the instance. The old one then stays in place and
        // the new record gives back its logical support before it is freed.
        if (!existing->garbage) {
            DetachLogicalSupport(instance);
            FreePoolRecord(instance, instance);
            ReportManagerError(5, "Unable to delete old instance ", ValueToString(name), ".\n");
            return nullptr;
        }
        // The deletion ran user code: the bucket may have changed meanwhile.
        existing = LookupInstanceForCreation(cls, name, &position, &bucket);
        // A handler may have created another instance of this name in the same module. That one is
        // not deleted in turn; the creation fails instead.
        if (existing != nullptr) {
            DetachLogicalSupport(instance);
            FreePoolRecord(instance, instance);
            ReportManagerError(5, "Unable to delete old instance ", ValueToString(name), ".\n");
            return nullptr;
        }
    }

    // Names the record while its slots and links are incomplete; it is cleared once the instance
    // is installed.
    InstanceUnderConstruction = instance;
    instance->name = name;
    instance->instanceClass = cls;
    CreateInstanceSlots(instance, mark);
    // The bucket was computed from the plain name, after any qualifier was removed. It is below
    // 683, so the narrowing cast loses nothing.
    instance->hashIndex = (unsigned short)bucket;

    LinkInstanceIntoTable(instance, position);

    // New records go to the tail of the class list and of the full list, which keeps both in
    // creation order.
    instance->prevInClass = cls->lastInstance;
    if (cls->lastInstance == nullptr) cls->firstInstance = instance;
    else cls->lastInstance->nextInClass = instance;
    cls->lastInstance = instance;

    instance->prevInList = InstanceListTail;
    if (InstanceListTail == nullptr) InstanceListHead = instance;
    else InstanceListTail->nextInList = instance;
    InstanceListTail = instance;

    StoreInstancesChangedFlag(1);
    SetInstanceInstalled(instance, 1);
    InstanceUnderConstruction = nullptr;
    // The object network is told last, when the instance can be found, is counted and has a value
    // or placeholder in each slot.
    if (cls->reactiveClass) NotifyObjectNetwork(OBJECT_ASSERT, instance, -1);
    return instance;
}

// Installing takes a name reference, a hold on the class and a place in the count. Uninstalling
// gives back only the count, because a parked record still needs its name and class:
// FreeInstanceRecord drops the first and ReleaseInstanceSlots the second. A call that changes
// nothing returns early, so no count moves twice.
void SetInstanceInstalled(INSTANCE_REC *instance, int installed)
{
    if (installed) {
        if (instance->installed) return;
        if (instance->instanceClass->watchInstances) TraceInstanceChange("==>", instance);
        instance->installed = 1;
        instance->depth = EvaluationDepth;
        instance->name->count++;
        RaiseDefclassBusyCount(instance->instanceClass);
        InstanceCount++;
        return;
    }
    if (!instance->installed) return;
    instance->installed = 0;
    InstanceCount--;
}

void TraceInstanceChange(const char *arrow, INSTANCE_REC *instance)
{
    WriteToLogicalName(LN_WTRACE, arrow);
    WriteToLogicalName(LN_WTRACE, " instance ");
    WriteInstanceHeading(LN_WTRACE, instance, 1);
}

// The override marks and the init-slots permission belong to one
// initialisation: a failed or unfinished one leaves neither behind, so a
// later initialisation gives every slot its default again and init-slots
// outside it is refused.
static void EndInitialization(INSTANCE_REC *instance)
{
    instance->initializing = 0;
    // Null for an instance of a class without slots and for one whose slots have been released.
    if (instance->slotAddresses == nullptr) return;
    for (uint32_t i = 0; i < instance->instanceClass->templateSlotCount; i++)
        instance->slotAddresses[i]->overridden = 0;
}

// Gives 1 only if no error was flagged and InitializeSlotDefaults got through all slots. On
// failure the instance is left in existence; what happens to it is up to the caller.
int RunInstanceInitialization(INSTANCE_REC *instance, EXPRESSION *overrides)
{
    if (!instance->installed) {
        ReportManagerError(7, "Instance ", NameOf(instance), " is already being initialized.\n");
        return 0;
    }
    instance->busyCount++;
    // The flag is cleared directly, not through SetInstanceInstalled, so the instance count and
    // the references stay as they are. While it is 0, RemoveInstance refuses the instance with
    // error 6 and a nested initialization of it is refused with error 7.
    instance->installed = 0;
    if (!ApplySlotOverrides(instance, overrides)) {
        instance->installed = 1;
        instance->busyCount--;
        EndInitialization(instance);
        return 0;
    }
    // Set only after the overrides have run, so init-slots called from an override expression is
    // still refused for this instance.
    instance->initializing = 1;
    // Saved and restored because an initialization can run inside another one.
    short saved = SlotInitializationActive;
    SlotInitializationActive = 1;
    if (CreationSendsMessages) {
        DATA_OBJECT result;
        // On this path the defaults are given only if the init message reaches init-slots. If a
        // handler cuts that off, initializing stays 1 and the result is 0 even without an error.
        SendToInstance(InitMessageAtom, instance, &result, nullptr);
    } else {
        InitializeSlotDefaults(instance);
    }
    SlotInitializationActive = saved;
    instance->busyCount--;
    instance->installed = 1;
    // Must be read before EndInitialization, which clears the flag in either case.
    bool slotsInitialized = !instance->initializing;
    EndInitialization(instance);
    if (EvaluationErrorFlag) {
        ReportManagerError(8, "An error occurred during the initialization of instance ",
                           NameOf(instance), ".\n");
        return 0;
    }
    return slotsInitialized ? 1 : 0;
}

// Overrides come in pairs of arguments, a slot name and a node whose argList holds the values, so
// the loop advances by two: name, values, name, values makes two rounds. The first failure ends it
// with 0, and values stored by earlier rounds are not undone.
int ApplySlotOverrides(INSTANCE_REC *instance, EXPRESSION *overrides)
{
    FlagEvaluationError(0);
    short saved = SlotInitializationActive;
    for (EXPRESSION *override = overrides; override != nullptr;
         override = override->nextArg->nextArg) {
        DATA_OBJECT name;
        ComputeExpressionValue(override, &name);
        if (EvaluationErrorFlag || (name.type != SYMBOL)) {
            ReportManagerError(9, "Expected a valid slot name for slot-override.\n", nullptr, nullptr);
            return 0;
        }
        INSTANCE_SLOT_VALUE *slot = InstanceSlotNamed(instance, (SYMBOL_HN *)name.value);
        if (slot == nullptr) {
            WriteErrorHeader("INSMNGR", 13, 0);
            WriteToLogicalName(LN_WERROR, "Slot ");
            WriteToLogicalName(LN_WERROR, ValueToString(name.value));
            WriteToLogicalName(LN_WERROR, " does not exist in instance ");
            WriteToLogicalName(LN_WERROR, NameOf(instance));
            WriteToLogicalName(LN_WERROR, ".\n");
            FlagEvaluationError(1);
            return 0;
        }
        EXPRESSION *values = override->nextArg->argList;
        // Writing to initialize-only slots is allowed only while this one value is computed and
        // stored; the slot name above is evaluated under the caller's setting.
        SlotInitializationActive = 1;
        if (CreationSendsMessages) {
            SendToInstance(slot->desc->overrideMessage, instance, nullptr, values);
        } else {
            DATA_OBJECT value;
            if (EvaluateIntoSlotValue(slot->desc->multifieldSlot, values, &value))
                StoreSlotValue(instance, slot, &value, "function make-instance");
        }
        SlotInitializationActive = saved;
        if (EvaluationErrorFlag) return 0;
        // Marked only after the value went in without error, so that InitializeSlotDefaults passes
        // over the slot.
        slot->overridden = 1;
    }
    return 1;
}

// Gives each slot its starting value in template order. An overridden slot keeps what it has, a
// dynamic default is evaluated now, a static one is copied from the descriptor, and a slot left
// with only its placeholder is an error. It is reached directly or through init-slots.
void InitializeSlotDefaults(INSTANCE_REC *instance)
{
    if (!instance->initializing) {
        FlagEvaluationError(1);
        ReportManagerError(15, "init-slots not valid in this context.\n", nullptr, nullptr);
        return;
    }
    DEFCLASS *cls = instance->instanceClass;
    for (uint32_t i = 0; i < cls->templateSlotCount; i++) {
        INSTANCE_SLOT_VALUE *slot = instance->slotAddresses[i];
        SLOT_DESC *desc = slot->desc;
        if (slot->overridden) {
            slot->overridden = 0;
        } else if (desc->dynamicDefault) {
            // A dynamic default is an expression evaluated for each initialization, so its result
            // goes through the checking store.
            DATA_OBJECT value;
            if (EvaluateIntoSlotValue(desc->multifieldSlot, (EXPRESSION *)desc->defaultValue, &value))
                StoreSlotValue(instance, slot, &value, "function init-slots");
        } else if (!desc->noDefault && (!desc->sharedStorage || (desc->sharedUseCount == 1))) {
            // A static default is already a finished value and is stored unchecked. For a shared
            // slot this happens only while one instance uses it: with a use count of 1 the default
            // is set, with 2 the value the other instance sees is left alone.
            StoreSlotValueUnchecked(instance, slot, (DATA_OBJECT *)desc->defaultValue);
        } else if (slot->needsValue) {
            WriteErrorHeader("INSMNGR", 14, 0);
            WriteToLogicalName(LN_WERROR, "Override required for slot ");
            WriteToLogicalName(LN_WERROR, ValueToString(desc->slotName->name));
            WriteToLogicalName(LN_WERROR, " in instance ");
            WriteToLogicalName(LN_WERROR, NameOf(instance));
            WriteToLogicalName(LN_WERROR, ".\n");
            FlagEvaluationError(1);
        }
        slot->needsValue = 0;
        if (instance->garbage) {
            WriteToLogicalName(LN_WERROR, NameOf(instance));
            WriteToLogicalName(LN_WERROR, " instance deleted by slot-override evaluation.\n");
            FlagEvaluationError(1);
        }
        // Leaves before initializing is cleared, so the caller can tell that the slots were not
        // completed.
        if (EvaluationErrorFlag) return;
    }
    instance->initializing = 0;
}

static void LeaveSharedSlots(INSTANCE_REC *instance);

// Deletes without sending a message and returns 1 on success. An instance already deleted gives 0
// silently; the other refusals are reported. The record may be freed before the return, so a
// caller that reads it afterwards needs a busy count on it or HoldDeletedInstances set.
int RemoveInstance(INSTANCE_REC *instance)
{
    DEFCLASS *cls = instance->instanceClass;
    if (cls->reactiveClass && ObjectNetworkActionInProgress()) {
        ReportReactiveChange(12, "Cannot delete");
        return 0;
    }
    if (instance->garbage) return 0;
    if (!instance->installed) {
        ReportManagerError(6, "Cannot delete instance ", NameOf(instance), " during initialization.\n");
        return 0;
    }
    if (cls->watchInstances) TraceInstanceChange("<==", instance);
    DetachLogicalSupport(instance);
    // The network is told while the slots still hold their values. Only afterwards can
    // ReleaseUnusedInstanceSlots see whether any match still needs them.
    if (cls->reactiveClass) NotifyObjectNetwork(OBJECT_RETRACT, instance, -1);
    UnlinkInstance(instance);
    SetInstanceInstalled(instance, 0);
    ReleaseUnusedInstanceSlots(instance);
    // Slots were kept because the network still refers to them, yet the instance must stop
    // counting as a user of its shared slots.
    if (!instance->slotsReleased) LeaveSharedSlots(instance);

    if (Freeable(instance) && !HoldDeletedInstances) {
        FreeInstanceRecord(instance);
    } else {
        instance->garbage = 1;
        struct deletedInstance *entry = NewPoolRecord(deletedInstance);
        entry->instance = instance;
        // Entries go in at the front; DeleteInstanceByMessage relies on this to tell new entries
        // from older ones.
        entry->next = DeletedInstances;
        DeletedInstances = entry;
        EphemeralItemCount += PARKED_ITEMS;
        EphemeralByteEstimate += PARKED_BYTES;
    }
    StoreInstancesChangedFlag(1);
    return 1;
}

// Slots stay while the pattern entity is held or matches refer to the instance. Calling it again
// after the release has no effect.
void ReleaseUnusedInstanceSlots(INSTANCE_REC *instance)
{
    if (instance->slotsReleased || (instance->header.busyCount != 0) || (instance->patternMatches != nullptr))
        return;
    ReleaseInstanceSlots(instance);
}

// Whether another deleted instance whose slots are kept still reads the
// shared slot of desc.
static bool SharedValueReadByKept(const INSTANCE_REC *self, const SLOT_DESC *desc)
{
    // Live instances need no search, since sharedUseCount covers them. What counts here is a
    // parked record that has left the use count but still has its slot addresses.
    for (struct deletedInstance *entry = DeletedInstances; entry != nullptr; entry = entry->next) {
        const INSTANCE_REC *other = entry->instance;
        if ((other == self) || other->slotsReleased || !other->sharedSlotsLeft) continue;
        const DEFCLASS *cls = other->instanceClass;
        for (uint32_t i = 0; i < cls->templateSlotCount; i++)
            if (other->slotAddresses[i]->desc == desc) return true;
    }
    return false;
}

/* A deleted instance whose slots stay for the matches that read them stops
   using its shared slots at once, as a released one does, so that the next
   instance of the class finds them unset; the value itself stays for those
   readers until an instance sets it again or the slots are released. */
static void LeaveSharedSlots(INSTANCE_REC *instance)
{
    DEFCLASS *cls = instance->instanceClass;
    // Tells ReleaseInstanceSlots that the use counts are already lowered. With two users, parking
    // one brings the count from 2 to 1, and its later release must not take it to 0 under the live
    // instance.
    instance->sharedSlotsLeft = 1;
    for (uint32_t i = 0; i < cls->templateSlotCount; i++) {
        INSTANCE_SLOT_VALUE *slot = instance->slotAddresses[i];
        if (slot->desc->sharedStorage) slot->desc->sharedUseCount--;
    }
}

// Gives back the hold on the class, the slot values and both blocks. Local values go at once; a
// shared value goes only with its last user or reader.
void ReleaseInstanceSlots(INSTANCE_REC *instance)
{
    DEFCLASS *cls = instance->instanceClass;
    instance->slotsReleased = 1;
    LowerDefclassBusyCount(cls);
    for (uint32_t i = 0; i < cls->templateSlotCount; i++) {
        INSTANCE_SLOT_VALUE *slot = instance->slotAddresses[i];
        if (slot->desc->sharedStorage) {
            if (instance->sharedSlotsLeft) {
                // This instance has already left the count, so 0 means no live user. The value
                // still stays if another parked record reads it, and the last such record to be
                // released frees it.
                if ((slot->desc->sharedUseCount == 0) && !SharedValueReadByKept(instance, slot->desc))
                    ReleaseSlot(slot);
            } else if (--slot->desc->sharedUseCount == 0) {
                ReleaseSlot(slot);
            }
        } else {
            ReleaseSlot(slot);
        }
    }
    // The sizes must be the ones CreateInstanceSlots asked for, so they are computed from the same
    // class counts.
    if (cls->templateSlotCount != 0)
        ReturnPoolBlockLong(instance->slotAddresses, sizeof(INSTANCE_SLOT_VALUE *) * cls->templateSlotCount);
    if (cls->localSlotCount != 0)
        ReturnPoolBlockLong(instance->localSlots, sizeof(INSTANCE_SLOT_VALUE) * cls->localSlotCount);
    instance->slotAddresses = nullptr;
    instance->localSlots = nullptr;
}

// Frees the freeable records parked ahead of stop (the whole list for null).
static void ReclaimParkedRecords(struct deletedInstance *stop)
{
    // While a hold is in force no parked record is freed, even if nothing refers to it.
    if (HoldDeletedInstances) return;
    // Points at the link that leads to the current entry, so an entry can be taken out at the head
    // or in the middle in the same way.
    struct deletedInstance **link = &DeletedInstances;
    while ((*link != nullptr) && (*link != stop)) {
        struct deletedInstance *entry = *link;
        // A record still in use stays parked and the walk goes on past it.
        if (!Freeable(entry->instance)) {
            link = &entry->next;
            continue;
        }
        EphemeralItemCount -= PARKED_ITEMS;
        EphemeralByteEstimate -= PARKED_BYTES;
        FreeInstanceRecord(entry->instance);
        *link = entry->next;
        FreePoolRecord(deletedInstance, entry);
    }
}

// Null stands for every instance. The result is 1 only if each instance that was sent the message
// was in fact deleted.
int DeleteInstanceByMessage(INSTANCE_REC *instance)
{
    bool all;
    // New records are parked at the front of the list, and the hold below
    // keeps every reclaim out until it ends, so the records this deletion
    // parks are exactly those ahead of the present head. Only they are
    // looked at afterwards: walking the whole list on every deletion made
    // deleting n instances that stay referenced take time quadratic in n.
    // Records parked earlier are left to the periodic cleanup.
    struct deletedInstance *parkedBefore = DeletedInstances;
    {
        HoldDeletedRecords hold;
        if (instance != nullptr) {
            SendToInstance(DeleteMessageAtom, instance, nullptr, nullptr);
            // Read inside the hold, while the record is certain to exist; the reclaim that follows
            // may free it.
            all = instance->garbage != 0;
        } else {
            all = SendDeleteToEach();
        }
    }
    ReclaimParkedRecords(parkedBefore);
    CleanUpOutsideEvaluation();
    return all ? 1 : 0;
}

// Unlike DeleteInstanceByMessage it neither reports survivors nor reclaims anything; the deleted
// records stay parked for a later reclaim.
void SendDeleteToAllInstances(void)
{
    HoldDeletedRecords hold;
    SendDeleteToEach();
}

void ReclaimDeletedInstances(void) { ReclaimParkedRecords(nullptr); }

void MakeInstanceCommand(DATA_OBJECT *result)
{
    // FALSE is set first, so every early return below already has its result.
    SetFalse(result);
    EXPRESSION *call = CurrentCallExpression;
    EXPRESSION *nameArgument = call->argList;
    EXPRESSION *classArgument = nameArgument->nextArg;
    DATA_OBJECT value;
    ComputeExpressionValue(nameArgument, &value);
    if ((value.type != SYMBOL) && (value.type != INSTANCE_NAME)) {
        ReportManagerError(1, "Expected a valid name for new instance.\n", nullptr, nullptr);
        return;
    }
    auto *name = (SYMBOL_HN *)value.value;

    DEFCLASS *cls;
    // The class may already stand in the expression as a pointer, and then no lookup by name is
    // needed.
    if (classArgument->type == DEFCLASS_PTR) {
        cls = (DEFCLASS *)classArgument->value;
    } else {
        ComputeExpressionValue(classArgument, &value);
        if (value.type != SYMBOL) {
            ReportManagerError(2, "Expected a valid class name for new instance.\n", nullptr, nullptr);
            return;
        }
        cls = LookupVisibleDefclass(ValueToString(value.value));
        if (cls == nullptr) {
            ReportClassNotFound(FunctionNameText((struct FunctionDefinition *)call->value),
                                ValueToString(value.value));
            return;
        }
    }

    // The mark of 1 makes a slot without a default demand an override, which
    // InitializeSlotDefaults reports as error 14.
    INSTANCE_REC *instance = ConstructInstance(name, cls, 1);
    if (instance == nullptr) return;
    if (RunInstanceInitialization(instance, classArgument->nextArg)) {
        result->type = INSTANCE_NAME;
        result->value = QualifiedInstanceName(instance);
    } else {
        // A half-initialized instance is removed directly, without a delete message, and the
        // result stays FALSE.
        RemoveInstance(instance);
    }
}

// Runs the overrides and defaults again on an existing instance. A failure gives FALSE but leaves
// the instance in place, unlike make-instance, which removes its new one.
void InitializeInstanceCommand(DATA_OBJECT *result)
{
    SetFalse(result);
    INSTANCE_REC *instance = InstanceArgument("initialize-instance");
    if (instance == nullptr) return;
    if (RunInstanceInitialization(instance, CurrentCallExpression->argList->nextArg)) {
        result->type = INSTANCE_NAME;
        result->value = instance->name;
    }
}

void InactiveMakeInstance(DATA_OBJECT *result)
{
    // Object matching is delayed for the whole creation, and the previous setting is put back
    // afterwards so that nested calls do not end an outer delay.
    int previous = SwitchObjectMatchDelay(1);
    MakeInstanceCommand(result);
    SwitchObjectMatchDelay(previous);
}

void InactiveInitializeInstance(DATA_OBJECT *result)
{
    int previous = SwitchObjectMatchDelay(1);
    InitializeInstanceCommand(result);
    SwitchObjectMatchDelay(previous);
}

void InitSlotsCommand(DATA_OBJECT *result)
{
    SetFalse(result);
    // An error flag left from before would otherwise make the test at the end refuse a successful
    // initialization.
    FlagEvaluationError(0);
    if (!CheckInsideHandler("init-slots", 1)) return;
    DATA_OBJECT *self = CurrentFrameArgument(0);
    auto *instance = (INSTANCE_REC *)self->value;
    // Outside a running initialization this call reports error 15 and sets the error flag, so the
    // result stays FALSE.
    InitializeSlotDefaults(instance);
    if (!EvaluationErrorFlag) {
        result->type = INSTANCE_ADDRESS;
        result->value = instance;
    }
}
