// objrtmch.cpp: matching instances against object patterns. Every creation,
// deletion and reactive slot change arrives at NotifyObjectNetwork, which
// does it at once or, while matching is delayed, queues it (merging what
// waits for one instance). A pass marks the alpha nodes that can concern the
// instance and the pattern nodes above them, walks only the marked nodes
// slot by slot, trying every extent of multifield items, and at each alpha
// node it reaches stores the instance's match and sends it into the joins.
// A slot change takes back only the matches of patterns that name a changed
// slot.
#include "objrtmch.h"

#include <cstring>

#include "agenda.h"
#include "classfun.h"
#include "drive.h"
#include "engine.h"
#include "evaluatn.h"
#include "expressn.h"
#include "exprnpsr.h"
#include "factmngr.h"
#include "incrrset.h"
#include "insmngr.h"
#include "lgcldpnd.h"
#include "match.h"
#include "memalloc.h"
#include "object.h"
#include "objrtbld.h"
#include "objrtfnx.h"
#include "pattern.h"
#include "pprint.h"
#include "prntutil.h"
#include "retract.h"
#include "rulebld.h"
#include "reteutil.h"
#include "router.h"
#include "symbol.h"

short ObjectMatchDelayed = 0;
struct objectMatchAction *ObjectMatchQueue = nullptr;
uint32_t ActionTimeTag = 0;
uint32_t CurrentObjectPass = 0;

INSTANCE_REC *MatchInstance = nullptr;
struct instanceSlot *MatchSlot = nullptr;
int32_t MatchSlotLength = 0;
struct fieldRangeMarker *MatchMarkers = nullptr;

namespace {

// Set while this module's pass runs (the shared pattern-matching flag is
// also set by the fact networks).
short ObjectPassRunning = 0;

// The size is worked out again from the highest id kept in the set's header, so the pool gets back
// a block of the same size as AddSlotToChangeSet took from it.
size_t ChangeSetBytes(const unsigned char *set) { return ID_SET_HEADER + IdSetSize(IdSetHighest(set)); }

void FreeChangeSet(unsigned char *set)
{
    if (set != nullptr) ReturnPoolBlockLong(set, ChangeSetBytes(set));
}

// Adds slot id s to the set, growing it (to twice s) when s is past its end.
unsigned char *AddSlotToChangeSet(unsigned char *set, uint32_t s)
{
    // Growing to twice s saves a new block for ids a little higher: a first id of 5 makes a set up
    // to 10, so 8 then fits, while 11 replaces it by a set up to 22. The caller must go on with
    // the returned pointer, since the old block is freed here.
    if (set == nullptr || IdSetHighest(set) < s) {
        uint32_t highest = 2 * s;
        size_t size = ID_SET_HEADER + IdSetSize(highest);
        auto *grown = static_cast<unsigned char *>(GetPoolBlockLong(size));
        std::memset(grown, 0, size);
        if (set != nullptr) {
            // Copies the bits without the header, which is written anew for the larger range; the
            // bytes past the old bits stay zero from the memset.
            std::memcpy(grown + ID_SET_HEADER, set + ID_SET_HEADER, ChangeSetBytes(set) - ID_SET_HEADER);
            FreeChangeSet(set);
        }
        // The header holds the highest id with its lowest byte first: 300 is stored as 44, 1, 0,
        // 0.
        for (int i = 0; i < 4; i++) grown[i] = (unsigned char)((highest >> (8 * i)) & 0xFF);
        set = grown;
    }
    // Id 11 lands in byte 1 after the header as bit 3, that is the value 8.
    set[ID_SET_HEADER + s / 8] |= (unsigned char)(1u << (s % 8));
    return set;
}

void FreeAction(struct objectMatchAction *entry)
{
    FreeChangeSet(entry->changeSet);
    FreePoolRecord(objectMatchAction, entry);
}

// Keeps at most one waiting entry for an instance: an existing entry absorbs the new action or is
// dropped by it, and a new one goes to the tail only when the whole queue holds none. Entries for
// different instances keep their order of arrival.
void EnqueueObjectMatch(int action, INSTANCE_REC *instance, int32_t slotId)
{
    struct objectMatchAction **link = &ObjectMatchQueue;
    struct objectMatchAction **tail = &ObjectMatchQueue;
    for (; *link != nullptr; link = &(*link)->next) {
        struct objectMatchAction *entry = *link;
        tail = &entry->next;
        if (entry->instance != instance) continue;
        if (entry->action == OBJECT_ASSERT) {
            // The add will match every slot; an instance that is deleted
            // before it was matched never enters the network.
            if (action == OBJECT_RETRACT) {
                *link = entry->next;
                // The entry's busy count goes back before the entry does, because the record is
                // the one thing that accounts for it.
                instance->busyCount--;
                FreeAction(entry);
            }
            return;
        }
        if (entry->action == OBJECT_MODIFY) {
            if (action == OBJECT_MODIFY && slotId >= 0) {
                entry->changeSet = AddSlotToChangeSet(entry->changeSet, (uint32_t)slotId);
            } else if (action == OBJECT_RETRACT) {
                // The waiting change becomes a deletion in place, keeping its position and its
                // busy count. The change set has to go, since RetractInstanceMatches takes back
                // all matches just when it gets a null set.
                entry->action = OBJECT_RETRACT;
                FreeChangeSet(entry->changeSet);
                entry->changeSet = nullptr;
            }
            return;
        }
        // A deletion stands: an instance being deleted is not added or
        // changed again.
        return;
    }
    struct objectMatchAction *entry = NewPoolRecord(objectMatchAction);
    entry->action = (short)action;
    entry->instance = instance;
    entry->changeSet = (action == OBJECT_MODIFY && slotId >= 0) ? AddSlotToChangeSet(nullptr, (uint32_t)slotId)
                                                                 : nullptr;
    entry->next = nullptr;
    *tail = entry;
    // This count holds the instance while the entry waits; ProcessObjectMatchQueue gives it back
    // after the action is done, or the merging above when an add is cancelled.
    instance->busyCount++;
}

// The first entry found settles the answer, because EnqueueObjectMatch keeps no second one for the
// same instance.
bool HasQueuedAdd(INSTANCE_REC *instance)
{
    for (struct objectMatchAction *entry = ObjectMatchQueue; entry != nullptr; entry = entry->next)
        if (entry->instance == instance) return entry->action == OBJECT_ASSERT;
    return false;
}

// Tells whether a passed test rules out sibling constants: a value equal to one constant cannot
// equal a different one. A class constant does not qualify, as an instance may belong to several
// classes through inheritance, nor does a test for inequality.
bool IsPositiveConstant(const struct expr *test)
{
    struct objectConstantTest record;
    ReadObjectTestRecord(test->value, &record, OBJECT_TEST_WORDS(objectConstantTest));
    return (record.flags & OBJ_PASS_IF_EQUAL) && !(record.flags & OBJ_CONSTANT_CLASS);
}

// Reports the joins fed by the node and by everything below it. The first call passes false so
// that the siblings of the failing node, which have no part in the error, are left out; the
// recursion passes true to cover each lower level in full.
void TraceRulesBelow(OBJECT_PATTERN_NODE *node, bool walkLevel)
{
    for (; node != nullptr; node = walkLevel ? node->rightNode : nullptr) {
        if (node->alphaNodes != nullptr) {
            for (struct joinNode *join = node->alphaNodes->header.firstEntryJoin; join != nullptr;
                 join = join->nextOnRightInput) {
                WriteToLogicalName(LN_WERROR, "      Of pattern #");
                WriteInteger(LN_WERROR, CountPatternJoins(join));
                WriteToLogicalName(LN_WERROR, " in rule(s):\n");
                PrintRulesUsingJoin(join, "         ");
            }
        }
        TraceRulesBelow(node->nextLevel, true);
    }
}

void ReportObjectNetworkError(OBJECT_PATTERN_NODE *node)
{
    WriteErrorHeader("OBJRTMCH", 1, 1);
    WriteToLogicalName(LN_WERROR, "This error occurred in the object pattern network\n");
    WriteToLogicalName(LN_WERROR, "   Currently active instance: [");
    WriteToLogicalName(LN_WERROR, ValueToString(MatchInstance->name));
    WriteToLogicalName(LN_WERROR, "]\n");
    WriteToLogicalName(LN_WERROR, "   Problem resides in slot ");
    SYMBOL_HN *slot = SlotNameAtomOfId(node->slotNameId);
    if (slot != nullptr) WriteToLogicalName(LN_WERROR, ValueToString(slot));
    WriteToLogicalName(LN_WERROR, " field #");
    WriteInteger(LN_WERROR, (int32_t)node->whichField);
    WriteToLogicalName(LN_WERROR, "\n");
    TraceRulesBelow(node, false);
    WriteToLogicalName(LN_WERROR, "\n");
}

// Evaluates a node's test and, as a side effect, sets the node's blocked flag when a lone equality
// constant passes; WalkObjectPatternLevel reads the flag to skip siblings. An evaluation error is
// reported and counts as a failed test.
bool TestObjectPatternNode(struct expr *test, OBJECT_PATTERN_NODE *node)
{
    if (test->type == OBJ_PATTERN_CONSTANT) {
        DATA_OBJECT result;
        // The constant hangs from the test node as its argument, so the node stands in as the
        // current call during the evaluation and the outer call is put back afterwards.
        struct expr *saved = CurrentCallExpression;
        CurrentCallExpression = test;
        bool passes = EvaluateConstantTest(test->value, &result) != 0;
        CurrentCallExpression = saved;
        if (passes && IsPositiveConstant(test)) node->blocked = 1;
        return passes;
    }
    if (test->type == FUNCTION_CALL && test->value == FunctionRecordOfOr) {
        for (struct expr *argument = test->argList; argument != nullptr; argument = argument->nextArg) {
            bool passes = TestObjectPatternNode(argument, node);
            // A constant inside an or does not decide the node alone: if the node accepts red or
            // blue, a sibling to the right may still accept red. The flag that the nested call may
            // have set is therefore cleared.
            node->blocked = 0;
            if (passes) return true;
        }
        return false;
    }
    if (test->type == FUNCTION_CALL && test->value == FunctionRecordOfAnd) {
        for (struct expr *argument = test->argList; argument != nullptr; argument = argument->nextArg) {
            bool passes = TestObjectPatternNode(argument, node);
            // Cleared for the same reason as in the or: a later argument may fail although the
            // constant passed, and then the siblings still have to be tried.
            node->blocked = 0;
            if (!passes) return false;
        }
        return true;
    }
    SetHaltFlag(0);
    DATA_OBJECT result;
    ComputeExpressionValue(test, &result);
    if (EvaluationErrorFlag) {
        ReportObjectNetworkError(node);
        // Both flags are lowered so that the error ends this one test and the walk goes on with
        // the remaining nodes.
        FlagEvaluationError(0);
        SetHaltFlag(0);
        return false;
    }
    // Anything but the symbol FALSE passes, numbers and the empty multifield included.
    return !(result.type == SYMBOL && result.value == FalseAtom);
}

bool Passes(OBJECT_PATTERN_NODE *node)
{
    return node->networkTest == nullptr || TestObjectPatternNode(node->networkTest, node);
}

void DriveAlphaNodes(OBJECT_ALPHA_NODE *alpha)
{
    for (; alpha != nullptr; alpha = alpha->nextInGroup) {
        // Alpha nodes that share a pattern node can differ in their class and slot sets, so
        // reaching the pattern node is not enough; each must carry the mark of this pass.
        if (alpha->passMark != CurrentObjectPass) continue;
        // One busy count stands for each link in the instance's match list; RetractInstanceMatches
        // gives back one count for each link it removes.
        MatchInstance->busyCount++;
        struct partialMatchRecord *match =
            NewAlphaPartialMatch(reinterpret_cast<struct entityHeader *>(MatchInstance), MatchMarkers, &alpha->header);
        struct patternMatchLink *link = NewPoolRecord(patternMatchLink);
        link->match = match;
        link->stopNode = &alpha->header;
        link->next = MatchInstance->patternMatches;
        MatchInstance->patternMatches = link;
        for (struct joinNode *join = alpha->header.firstEntryJoin; join != nullptr; join = join->nextOnRightInput)
            PropagateIntoJoin(match, join, ENTER_FROM_RIGHT);
    }
}

// Declared ahead because the level walk and the node visit call each other.
void WalkObjectPatternLevel(int32_t offset, OBJECT_PATTERN_NODE *node, struct fieldRangeMarker *tail);

// Keeps the slot the walk is in across a visit.
class SlotState
{
  public:
    SlotState() : slot_(MatchSlot), length_(MatchSlotLength) {}
    ~SlotState() { Restore(); }
    void Restore() const
    {
        MatchSlot = slot_;
        MatchSlotLength = length_;
    }
    SlotState(const SlotState &) = delete;
    SlotState &operator=(const SlotState &) = delete;

  private:
    struct instanceSlot *slot_;
    int32_t length_;
};

// Tries one node at its place in the slot and descends when its test passes. The offset is what
// earlier multifield items add to an item's number: they may have taken more or fewer fields than
// the one their number allows for.
void VisitObjectPatternNode(int32_t offset, OBJECT_PATTERN_NODE *node, struct fieldRangeMarker *tail)
{
    int32_t position = offset + (int32_t)node->whichField;
    if (MatchSlot == nullptr || !node->multifieldNode) {
        if (Passes(node)) {
            DriveAlphaNodes(node->alphaNodes);
            WalkObjectPatternLevel(offset, node->nextLevel, tail);
        }
        return;
    }
    struct fieldRangeMarker *marker = NewPoolRecord(fieldRangeMarker);
    marker->itemIndex = (int32_t)node->whichField;
    marker->slot = node->slotNameId;
    marker->rangeStart = position;
    marker->next = nullptr;
    // The marker joins the path before the test runs, so that tests which fetch by extent can see
    // the item being tried.
    if (tail != nullptr) tail->next = marker;
    else MatchMarkers = marker;
    if (node->endSlot) {
        // The slot's last multifield item takes what the single fields after
        // it leave, or nothing fits when they need more than there is.
        marker->rangeEnd = MatchSlotLength - (int32_t)node->leaveFields;
        // An end at position - 1 is an empty extent and still fits. With position 2 and one field
        // to leave, a slot of 5 fields gives 2 to 4, a slot of 2 gives the empty extent, and a
        // slot of 1 gives an end of 0 and fails.
        if (marker->rangeEnd >= position - 1 && Passes(node)) {
            DriveAlphaNodes(node->alphaNodes);
            // The new offset puts the next item right behind the extent: item 2 covering fields 2
            // to 4 at offset 0 gives offset 2, so item 3 stands at field 5. After an empty extent
            // the offset is -1 and item 3 stands at field 2.
            WalkObjectPatternLevel(offset + marker->rangeEnd - position, node->nextLevel, marker);
        }
    } else {
        marker->rangeEnd = position - 1;
        SlotState state;
        // Counts the extents from the empty one to the longest that leaves room for the later
        // single fields. With 5 fields, position 2 and one field to leave there are 4 tries,
        // ending at 1, 2, 3 and 4; a count of zero or less skips the loop.
        int32_t tries = MatchSlotLength - position - (int32_t)node->leaveFields + 2;
        for (int32_t i = 0; i < tries; i++) {
            if (Passes(node)) {
                DriveAlphaNodes(node->alphaNodes);
                WalkObjectPatternLevel(offset + marker->rangeEnd - position, node->nextLevel, marker);
                state.Restore();
            }
            marker->rangeEnd++;
        }
    }
    // The marker is unhooked before it is freed, so that the next sibling starts from the path as
    // it was on entry.
    if (tail != nullptr) tail->next = nullptr;
    else MatchMarkers = nullptr;
    FreePoolRecord(fieldRangeMarker, marker);
}

// Nodes of one group look at the same item of the same slot; the skip after a passed constant
// stays within them.
bool SameGroup(const OBJECT_PATTERN_NODE *a, const OBJECT_PATTERN_NODE *b)
{
    return a->slotNameId == b->slotNameId && a->whichField == b->whichField;
}

void WalkObjectPatternLevel(int32_t offset, OBJECT_PATTERN_NODE *node, struct fieldRangeMarker *tail)
{
    for (; node != nullptr; node = node->rightNode) {
        if (node->passMark == CurrentObjectPass) {
            SlotState state;
            int32_t nodeOffset = offset;
            bool reachable = true;
            // Is-a and name have no slot value to look up: the null slot makes
            // VisitObjectPatternNode treat the node as a single field.
            if (node->slotNameId <= NAME_SLOT_ID) {
                MatchSlot = nullptr;
                MatchSlotLength = 1;
                nodeOffset = 0;
            } else if (MatchSlot == nullptr || MatchSlot->desc->slotName->slotId != node->slotNameId) {
                // Entering another slot starts the count of positions again at 0, while a node in
                // its parent's slot keeps the offset handed down. An instance without the slot
                // gets null here, and the whole branch is passed over.
                MatchSlot = ObjectSlotValue(MatchInstance, node->slotNameId, 0);
                nodeOffset = 0;
                reachable = MatchSlot != nullptr;
                if (reachable)
                    MatchSlotLength = (MatchSlot->desc->multifieldSlot && MatchSlot->value != nullptr)
                                          ? static_cast<struct multifieldBlock *>(MatchSlot->value)->fieldCount
                                          : 1;
            }
            if (reachable) VisitObjectPatternNode(nodeOffset, node, tail);
        }
        if (node->blocked) {
            // Moves to the last adjacent node of the group, from which the loop steps on. Whatever
            // stands to the right of a passed equality constant in its group is not visited, so
            // the order of siblings matters to the result.
            node->blocked = 0;
            while (node->rightNode != nullptr && SameGroup(node->rightNode, node)) node = node->rightNode;
        }
    }
}

void MarkRelevantAlphaNodes(const unsigned char *changeSet)
{
    // Before the counter would wrap to 0, the old marks are wiped and counting starts again at 1.
    // Otherwise a mark left from an early pass could equal a new pass number and let an unrelated
    // node through.
    if (CurrentObjectPass + 1 == 0) {
        CurrentObjectPass = 0;
        for (OBJECT_ALPHA_NODE *alpha = GetObjectNetworkTerminalPointer(); alpha != nullptr;
             alpha = alpha->nextTerminal) {
            alpha->passMark = 0;
            for (OBJECT_PATTERN_NODE *node = alpha->patternNode; node != nullptr && node->passMark != 0;
                 node = node->lastLevel)
                node->passMark = 0;
        }
    }
    CurrentObjectPass++;
    uint32_t classId = MatchInstance->instanceClass->classId;
    for (OBJECT_ALPHA_NODE *alpha = GetObjectNetworkTerminalPointer(); alpha != nullptr; alpha = alpha->nextTerminal) {
        // In an incremental reset the other alpha nodes already have this instance's matches;
        // walking them again would store duplicates.
        if (IncrementalResetRunning && !alpha->header.initialize) continue;
        if (!IdSetHas(BitMapBytes(alpha->classSet), classId)) continue;
        // This must stay the same condition by which RetractInstanceMatches chooses what to take
        // back. If the two differed, a changed instance would lose matches for good or hold them
        // twice.
        if (changeSet != nullptr &&
            (alpha->slotSet == nullptr || !IdSetsIntersect(BitMapBytes(alpha->slotSet), changeSet)))
            continue;
        alpha->passMark = CurrentObjectPass;
        // The climb stops at the first node with this pass's mark, since whoever marked it has
        // marked the nodes above it too.
        for (OBJECT_PATTERN_NODE *node = alpha->patternNode; node != nullptr && node->passMark != CurrentObjectPass;
             node = node->lastLevel)
            node->passMark = CurrentObjectPass;
    }
}

// Whether the matches of an instance whose slots in the change set
// changed are not all retracted.
bool KeepsMatches(INSTANCE_REC *instance, const unsigned char *changeSet)
{
    // A null set stands for a change of everything, so no match survives it.
    if (changeSet == nullptr) return false;
    for (struct patternMatchLink *link = instance->patternMatches; link != nullptr; link = link->next) {
        auto *alpha = reinterpret_cast<OBJECT_ALPHA_NODE *>(link->stopNode);
        if (alpha->slotSet == nullptr || !IdSetsIntersect(BitMapBytes(alpha->slotSet), changeSet)) return true;
    }
    return false;
}

// The instance's time tag, which recency reads from its entity header.
// Activations of the matches it keeps bind it under the new tag: the
// agendas learn of it first.
void StampInstance(INSTANCE_REC *instance, bool keepsMatches)
{
    if (keepsMatches && instance->header.timeTag != (int32_t)ActionTimeTag) EntityTimeTagChanging();
    instance->matchTimeTag = ActionTimeTag;
    instance->header.timeTag = (int32_t)ActionTimeTag;
}

void WalkInstance(INSTANCE_REC *instance, const unsigned char *changeSet)
{
    // After RematchChangedInstance the instance already bears this tag, so the stamp here does not
    // announce a change to the agendas a second time.
    StampInstance(instance, instance->patternMatches != nullptr);
    MatchInstance = instance;
    MatchSlot = nullptr;
    MatchSlotLength = 0;
    MatchMarkers = nullptr;
    MarkRelevantAlphaNodes(changeSet);
    WalkObjectPatternLevel(0, GetObjectNetworkPointer(), nullptr);
    MatchInstance = nullptr;
}

void RetractInstanceMatches(INSTANCE_REC *instance, const unsigned char *changeSet)
{
    if (changeSet == nullptr) {
        struct patternMatchLink *links = instance->patternMatches;
        for (struct patternMatchLink *link = links; link != nullptr; link = link->next) instance->busyCount--;
        // The list is taken off the instance before the matches are retracted, so the instance no
        // longer leads to links that are going away.
        instance->patternMatches = nullptr;
        RetractEntityMatches(links);
        return;
    }
    // Splits the list in one pass: links of patterns that name a changed slot move to the taken
    // list in their old order, and the rest stay on the instance.
    struct patternMatchLink *taken = nullptr;
    struct patternMatchLink **end = &taken;
    for (struct patternMatchLink **link = &instance->patternMatches; *link != nullptr;) {
        auto *alpha = reinterpret_cast<OBJECT_ALPHA_NODE *>((*link)->stopNode);
        if (alpha->slotSet == nullptr || !IdSetsIntersect(BitMapBytes(alpha->slotSet), changeSet)) {
            link = &(*link)->next;
            continue;
        }
        struct patternMatchLink *gone = *link;
        *link = gone->next;
        gone->next = nullptr;
        *end = gone;
        end = &gone->next;
        instance->busyCount--;
    }
    if (taken == nullptr) return;
    // The instance still exists: what it supports keeps that support.
    struct dependencyLink *dependents = instance->header.dependents;
    // With the list set aside, the retraction finds no dependents on the instance; what is left of
    // them is put back afterwards.
    instance->header.dependents = nullptr;
    RetractEntityMatches(taken);
    // A support that went meanwhile leaves no link behind.
    instance->header.dependents = DropWithdrawnSupport(dependents);
}

void RematchChangedInstance(INSTANCE_REC *instance, const unsigned char *changeSet)
{
    // The stamp precedes the retraction, so whatever the joins activate while matches go already
    // sees the new tag. Hence KeepsMatches has to foretell from the slot sets which links will
    // remain.
    StampInstance(instance, KeepsMatches(instance, changeSet));
    RetractInstanceMatches(instance, changeSet);
    WalkInstance(instance, changeSet);
}

void ProcessObjectMatchQueue()
{
    while (ObjectMatchQueue != nullptr && !ObjectMatchDelayed) {
        struct objectMatchAction *entry = ObjectMatchQueue;
        // The entry leaves the queue before its action runs, and both the head and the delay
        // switch are read anew in each round.
        ObjectMatchQueue = entry->next;
        switch (entry->action) {
        case OBJECT_ASSERT:
            WalkInstance(entry->instance, nullptr);
            break;
        case OBJECT_RETRACT:
            RetractInstanceMatches(entry->instance, entry->changeSet);
            // The slots are let go after the matches are gone, while the entry's busy count still
            // holds the instance itself.
            if (entry->instance->garbage) ReleaseUnusedInstanceSlots(entry->instance);
            break;
        default:
            RematchChangedInstance(entry->instance, entry->changeSet);
            break;
        }
        entry->instance->busyCount--;
        FreeAction(entry);
    }
}

// Marks this module's pass and the shared pattern-matching flag for the
// time of one call.
class ObjectPass
{
  public:
    // Takes the current counter value as the tag for everything done in the call, queued actions
    // included: a counter of 7 gives tag 7 and moves on to 8. The addition is unsigned because
    // signed overflow would be undefined.
    ObjectPass()
    {
        PatternMatchingInProgress = 1;
        ObjectPassRunning = 1;
        ActionTimeTag = (uint32_t)EntityTimeTagCounter;
        EntityTimeTagCounter = (int32_t)((uint32_t)EntityTimeTagCounter + 1u);
    }
    ~ObjectPass()
    {
        // The flags are set to 0 rather than to their former values, so passes must not nest; both
        // places that create one return early while pattern matching is in progress.
        ObjectPassRunning = 0;
        PatternMatchingInProgress = 0;
    }
    ObjectPass(const ObjectPass &) = delete;
    ObjectPass &operator=(const ObjectPass &) = delete;
};

// Has to run after the ObjectPass has ended: a deletion that the purge causes comes back through
// NotifyObjectNetwork, which drops notifications while the pass flag is set.
int EndPass()
{
    if (ExecutingRule == nullptr) FlushGarbageMatches();
    return PurgeUnsupportedEntities();
}

} // namespace

int NotifyObjectNetwork(int action, INSTANCE_REC *instance, int32_t slotId)
{
    if (PatternMatchingInProgress) {
        // A change made while the fact networks are driven (from a test)
        // waits until they are done; a change during this module's own pass
        // was refused by the instance functions.
        if (!ObjectPassRunning && instance != nullptr) EnqueueObjectMatch(action, instance, slotId);
        return 0;
    }
    {
        ObjectPass pass;
        // A null instance asks for nothing but the queue to be worked off, as
        // MatchQueuedObjectChanges does.
        if (instance != nullptr) {
            if (ObjectMatchDelayed) {
                EnqueueObjectMatch(action, instance, slotId);
            } else if (action == OBJECT_ASSERT) {
                WalkInstance(instance, nullptr);
            } else if (action == OBJECT_RETRACT) {
                RetractInstanceMatches(instance, nullptr);
            } else {
                unsigned char *changes = (slotId >= 0) ? AddSlotToChangeSet(nullptr, (uint32_t)slotId) : nullptr;
                RematchChangedInstance(instance, changes);
                FreeChangeSet(changes);
            }
        }
        // The caller's own action comes before older waiting ones; while matching is delayed this
        // call returns at once.
        ProcessObjectMatchQueue();
    }
    return EndPass();
}

int ObjectNetworkActionInProgress(void) { return ObjectPassRunning; }

int SwitchObjectMatchDelay(int on)
{
    int previous = ObjectMatchDelayed;
    ObjectMatchDelayed = (short)(on != 0);
    if (!ObjectMatchDelayed) MatchQueuedObjectChanges();
    return previous;
}

int ObjectMatchDelayActive(void) { return ObjectMatchDelayed; }

void MatchQueuedObjectChanges(void)
{
    if (ObjectMatchQueue != nullptr && !ObjectMatchDelayed && !PatternMatchingInProgress)
        NotifyObjectNetwork(0, nullptr, -1);
}

void MatchInstanceForIncrementalReset(INSTANCE_REC *instance)
{
    // An instance whose add waits in the queue reaches the new patterns
    // when the add is done.
    if (PatternMatchingInProgress || HasQueuedAdd(instance)) return;
    // There is nothing to retract first: the marking lets through just the alpha nodes being
    // initialized, which have no match of this instance yet.
    ObjectPass pass;
    WalkInstance(instance, nullptr);
}

void ObjectMatchDelay(DATA_OBJECT *result)
{
    // Restoring the previous setting makes nested delays work: an inner call finds 1 and puts back
    // 1, so the changes go on waiting until the outermost call puts back 0 and they are matched.
    int previous = SwitchObjectMatchDelay(1);
    ComputeExpressionValue(CurrentCallExpression->argList, result);
    if (EvaluationErrorFlag) {
        // The queue may be matched when the delay is restored, and TestObjectPatternNode would
        // take an error flag still standing for a failure of its own test. The flag is lowered for
        // that time and raised again for the caller.
        SetHaltFlag(0);
        FlagEvaluationError(0);
        SwitchObjectMatchDelay(previous);
        FlagEvaluationError(1);
    } else {
        SwitchObjectMatchDelay(previous);
    }
}

// Owns the call expression until it succeeds: each failing path frees it, with the parsed actions
// if there are any, and returns null.
struct expr *ParseObjectMatchDelay(struct expr *call, const char *logicalName)
{
    RaisePrettyPrintIndent(3);
    PrettyPrintNewLine();
    struct scanToken token;
    struct expr *actions = ParseActionSequence(logicalName, &token, 1, nullptr);
    LowerPrettyPrintIndent(3);
    if (actions == nullptr) {
        FreeExpressionTree(call);
        return nullptr;
    }
    if (token.type != RIGHT_PAREN) {
        ReportSyntaxError("object-pattern-match-delay");
        FreeExpressionTree(actions);
        FreeExpressionTree(call);
        return nullptr;
    }
    // Takes back the last two pieces of the saved text so that the closing parenthesis follows the
    // last action directly.
    UndoPrettyPrintAppend();
    UndoPrettyPrintAppend();
    AppendPrettyPrintText(")");
    call->argList = actions;
    return call;
}
