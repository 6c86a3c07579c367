// factmch.cpp: drives a fact through its template's pattern network. The
// walk is depth first in level order; a node whose test passes leads to the
// level below it, a multifield node tries every length its item can take
// (longest first) with the chosen range recorded in a marker, and a stop
// node stores the fact as an alpha match and sends it into its joins.
#include "factmch.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "evaluatn.h"
#include "expressn.h"
#include "factbld.h"
#include "factgen.h"
#include "factmngr.h"
#include "factrete.h"
#include "drive.h"
#include "incrrset.h"
#include "match.h"
#include "memalloc.h"
#include "multifld.h"
#include "prntutil.h"
#include "reteutil.h"
#include "router.h"
#include "rulebld.h"
#include "tmpltdef.h"

// Carries one fact down a template's tree of pattern nodes and turns each complete path into an
// alpha match. DriveFactThroughNetwork enters a level, DriveLevel picks its nodes, VisitNode runs
// a node's test and goes on to the level below, and ExpandMultifieldNode repeats that for the
// different lengths of a multifield item. The three globals here are how tests learn the fact, the
// markers and the slot; deeper calls overwrite them, so they are set again before a test runs.
// Large levels carry a shared index of constant tests, which has to be told when a node enters the
// front of its level or leaves it.
struct factRecord *CurrentPatternFact = nullptr;
struct fieldRangeMarker *CurrentPatternMarkers = nullptr;
// Null while the visited node's effective position is 0 or its slot holds a single value instead
// of a multifield.
struct multifieldBlock *CurrentPatternSlot = nullptr;

// The index beside a level of at least INDEX_THRESHOLD nodes, named by
// every node of the level: the nodes whose test is a constant test of one
// position (alone, or after slot length tests), grouped by the tested
// position and keyed by the constant, and the other nodes. Each list is in descending level order (the front of
// a level has the smallest order), so the newest node is appended.
struct factConstantIndex {
    // Compares the constant by address, which works because equal constants are the same atom; the
    // type is part of the key so that one address under two types stays two keys.
    struct Key {
        unsigned short type;
        void *value;
        bool operator==(const Key &other) const { return type == other.type && value == other.value; }
    };
    struct KeyHash {
        size_t operator()(const Key &key) const
        {
            return std::hash<void *>()(key.value) * 31u + key.type;
        }
    };
    // Stands for one tested position. The test type and the address of the test's bit map together
    // name it, so nodes share a group only when they share both.
    struct Group {
        unsigned short testType;
        void *bitMap;
        std::unordered_map<Key, std::vector<struct factPatternNode *>, KeyHash> nodes;
    };
    std::vector<Group> groups;
    std::vector<struct factPatternNode *> others;
    // Counts the nodes in the groups and in the others together; the index is deleted when this
    // comes back to 0.
    size_t size = 0;
};

namespace {

// Matters only for building an index: a level that later shrinks below eight nodes keeps the one
// it has until its last node leaves.
constexpr size_t INDEX_THRESHOLD = 8;

// The constant test that decides whether a test can pass, when the test
// is one, or an "and" of slot length tests ending with one.
struct expr *DecidingConstantTest(struct expr *test)
{
    if (test == nullptr) return nullptr;
    struct expr *constant = test;
    if (test->type == FUNCTION_CALL && test->value == FunctionRecordOfAnd) {
        constant = nullptr;
        // Earlier arguments must be slot length tests and the last one is kept as the candidate.
        // An "and" of a length test and a constant test yields the constant test; one with the
        // constant test first yields null, because a constant test is not a length test. An "and"
        // with no arguments leaves the candidate null.
        for (struct expr *argument = test->argList; argument != nullptr; argument = argument->nextArg) {
            if (argument->nextArg == nullptr) constant = argument;
            else if (argument->type != FACT_SLOT_LENGTH_TEST) return nullptr;
        }
        if (constant == nullptr) return nullptr;
    }
    if (constant->type == FACT_CONSTANT_SLOT_TEST) {
        struct factConstantSlotTest record;
        ReadFactTestBitMap(constant->value, &record, FACT_TEST_WORDS(factConstantSlotTest));
        // Only a test that passes on equality can be looked up by value. A test that passes on
        // inequality accepts many values, so its node must stay among the others and be visited
        // each time.
        return (record.flags & FACT_PASS_IF_EQUAL) ? constant : nullptr;
    }
    if (constant->type == FACT_CONSTANT_FIXED_TEST) {
        struct factConstantFixedTest record;
        ReadFactTestBitMap(constant->value, &record, FACT_TEST_WORDS(factConstantFixedTest));
        return (record.flags & FACT_PASS_IF_EQUAL) ? constant : nullptr;
    }
    return nullptr;
}

// Multifield nodes yield null here and so land among the others: their tests are run once for each
// length tried and cannot be settled by one look-up.
struct expr *IndexableConstantTest(struct factPatternNode *node)
{
    return node->header.testsOneField ? DecidingConstantTest(node->test) : nullptr;
}

// Erasing in place keeps the remaining nodes in descending order, which the merge in
// CandidateNodes relies on.
void EraseNode(std::vector<struct factPatternNode *> &nodes, struct factPatternNode *node)
{
    auto found = std::find(nodes.begin(), nodes.end(), node);
    if (found != nodes.end()) nodes.erase(found);
}

// Expects the node to be the new front of its level, so that appending it keeps the lists in
// descending order. Indexing nodes in another sequence would upset both the merge and the order of
// visits.
void IndexNode(struct factConstantIndex *index, struct factPatternNode *node)
{
    index->size++;
    struct expr *constant = IndexableConstantTest(node);
    if (constant == nullptr) {
        index->others.push_back(node);
        return;
    }
    struct factConstantIndex::Group *group = nullptr;
    for (auto &candidate : index->groups)
        if (candidate.testType == constant->type && candidate.bitMap == constant->value) group = &candidate;
    if (group == nullptr) {
        index->groups.push_back({constant->type, constant->value, {}});
        // The pointer is taken after the push, since growing the vector may move the groups.
        group = &index->groups.back();
    }
    // The constant to compare with is the first argument of the test, and its type and address
    // form the key.
    group->nodes[{constant->argList->type, constant->argList->value}].push_back(node);
}

// Finds the node's place by working out its deciding test again, so the test must still exist
// unchanged when this is called.
void UnindexNode(struct factConstantIndex *index, struct factPatternNode *node)
{
    index->size--;
    struct expr *constant = IndexableConstantTest(node);
    if (constant == nullptr) {
        EraseNode(index->others, node);
        return;
    }
    for (auto group = index->groups.begin(); group != index->groups.end(); ++group) {
        if (group->testType != constant->type || group->bitMap != constant->value) continue;
        auto found = group->nodes.find({constant->argList->type, constant->argList->value});
        if (found == group->nodes.end()) return;
        EraseNode(found->second, node);
        if (found->second.empty()) group->nodes.erase(found);
        // The group names its position by the bit map of its nodes' tests,
        // which goes with the last of them.
        if (group->nodes.empty()) index->groups.erase(group);
        // Leaving at once is required here: erasing a group has made the loop's iterator invalid.
        return;
    }
}

// The value a fact has at the position a constant test of a group reads,
// or null when the fact has no such item.
const struct fieldEntry *ProbedValue(struct factRecord *fact, const struct factConstantIndex::Group &group)
{
    struct multifieldBlock *fields = fact->fields;
    if (group.testType == FACT_CONSTANT_SLOT_TEST) {
        struct factConstantSlotTest record;
        ReadFactTestBitMap(group.bitMap, &record, FACT_TEST_WORDS(factConstantSlotTest));
        if (record.slot >= (uint32_t)fields->fieldCount) return nullptr;
        return &fields->fields[record.slot];
    }
    struct factConstantFixedTest record;
    ReadFactTestBitMap(group.bitMap, &record, FACT_TEST_WORDS(factConstantFixedTest));
    if (record.slot >= (uint32_t)fields->fieldCount) return nullptr;
    struct fieldEntry *slot = &fields->fields[record.slot];
    // A slot with a single value is probed as that value itself, whatever offset the test holds.
    if (slot->type != MULTIFIELD) return slot;
    auto *multifield = static_cast<struct multifieldBlock *>(slot->value);
    int32_t count = multifield->fieldCount;
    // With four items and an offset of 1, counting from the beginning gives item 1 and counting
    // from the end gives 4 - 1 - 1 = 2, both counted from 0.
    int32_t at = (record.flags & FACT_CONSTANT_FROM_BEGINNING) ? (int32_t)record.offset
                                                                : count - (int32_t)record.offset - 1;
    if (at < 0 || at >= count) return nullptr;
    return &multifield->fields[at];
}

// The nodes of an indexed level that the fact can pass, in level order:
// every node the index cannot rule out. The others fail their constant
// test without side effects, so skipping them changes nothing.
void CandidateNodes(struct factConstantIndex *index, struct factRecord *fact,
                    std::vector<struct factPatternNode *> &candidates)
{
    // The nodes without a usable constant come first, as they must be visited whatever the fact
    // holds. Each group then adds at most one list, the one kept for the value the fact has at the
    // group's position.
    candidates = index->others;
    for (const auto &group : index->groups) {
        const struct fieldEntry *value = ProbedValue(fact, group);
        if (value == nullptr) continue;
        auto found = group.nodes.find({value->type, value->value});
        if (found == group.nodes.end()) continue;
        size_t middle = candidates.size();
        candidates.insert(candidates.end(), found->second.begin(), found->second.end());
        // Both halves are already in descending order, so a merge is enough: orders 9, 4 joined by
        // 7, 2 become 9, 7, 4, 2.
        std::inplace_merge(candidates.begin(), candidates.begin() + (long)middle, candidates.end(),
                           [](struct factPatternNode *a, struct factPatternNode *b) {
                               return a->levelOrder > b->levelOrder;
                           });
    }
}

// Gives null both for a slot number beyond the fact's fields and for a slot that holds a single
// value, so callers see one case for "no multifield here".
struct multifieldBlock *SlotMultifieldOf(struct factRecord *fact, uint32_t slot)
{
    if (slot >= (uint32_t)fact->fields->fieldCount) return nullptr;
    struct fieldEntry *field = &fact->fields->fields[slot];
    return (field->type == MULTIFIELD) ? static_cast<struct multifieldBlock *>(field->value) : nullptr;
}

// Declared ahead because DriveLevel and VisitNode call each other, one pair of calls for each
// level of the tree.
void VisitNode(struct factRecord *fact, struct factPatternNode *node, uint32_t firstSlot, int offset,
               struct fieldRangeMarker *markers, struct fieldRangeMarker *lastMarker);

// Expects the first node of a level: the index covers the whole level, whereas the plain walk
// covers only what follows the given node. The candidates are local to the call, so the recursion
// below cannot disturb them.
void DriveLevel(struct factRecord *fact, struct factPatternNode *level, uint32_t firstSlot, int offset,
                struct fieldRangeMarker *markers, struct fieldRangeMarker *lastMarker)
{
    if (level->constantIndex != nullptr) {
        std::vector<struct factPatternNode *> candidates;
        CandidateNodes(level->constantIndex, fact, candidates);
        // Walking the descending list backwards gives the same order as following nextOnLevel, so
        // matches arise in the same sequence with or without the index.
        for (auto node = candidates.rbegin(); node != candidates.rend(); ++node)
            VisitNode(fact, *node, firstSlot, offset, markers, lastMarker);
        return;
    }
    for (struct factPatternNode *node = level; node != nullptr; node = node->nextOnLevel)
        VisitNode(fact, node, firstSlot, offset, markers, lastMarker);
}

void VisitNode(struct factRecord *fact, struct factPatternNode *node, uint32_t firstSlot, int offset,
               struct fieldRangeMarker *markers, struct fieldRangeMarker *lastMarker)
{
    // An error left by a sibling's test would otherwise make this node's test count as failed.
    FlagEvaluationError(0);
    CurrentPatternFact = fact;
    CurrentPatternMarkers = markers;
    bool inFirstSlot = node->slotPosition == firstSlot;
    // The offset tells how many items the earlier multifield items of this slot took beyond one
    // each. If the first item took three fields the offset is 2, and a node at position 2 really
    // reads position 4. In another slot the offset does not apply.
    int64_t position = (int64_t)node->fieldPosition + (inFirstSlot ? offset : 0);
    CurrentPatternSlot = (position > 0) ? SlotMultifieldOf(fact, node->slotPosition) : nullptr;
    if (SkipNodeInIncrementalReset(node)) return;
    if (node->header.testsOneField) {
        if (!EvaluateNodeTest(node, node->test)) return;
        // A node can end one pattern and lead to longer ones, so the match is stored and the walk
        // still goes on below.
        if (node->header.endsPattern) StoreFactMatch(fact, markers, node);
        if (node->firstBelow != nullptr) DriveLevel(fact, node->firstBelow, firstSlot, offset, markers, lastMarker);
        return;
    }
    ExpandMultifieldNode(node, markers, lastMarker, inFirstSlot ? offset : 0);
}

// The general evaluator's verdict on a test, with the network's error report.
int GeneralTest(struct factPatternNode *node, struct expr *test)
{
    // Only the symbol FALSE fails a test; another result, such as the number 0, passes. An error
    // is reported with the node's place in the network and counts as a failure.
    DATA_OBJECT result;
    ComputeExpressionValue(test, &result);
    if (EvaluationErrorRaised()) {
        ReportFactNetworkError(node);
        return 0;
    }
    return !(result.type == SYMBOL && result.value == FalseAtom);
}

// Calls the evaluation function of the test's type directly and takes its return value as the
// verdict, leaving the result object unread. The current call expression must point at the test
// meanwhile, since such functions find their arguments through it, and is put back for the
// enclosing call.
int DirectTest(struct expr *test)
{
    struct primitiveTypeRecord *record = PrimitiveTypeRecordOf(test->type);
    struct expr *saved = CurrentCallExpression;
    CurrentCallExpression = test;
    DATA_OBJECT result;
    int passes = record->evaluate(test->value, &result);
    CurrentCallExpression = saved;
    return passes;
}

} // namespace

// Call this after linking the node at the front of its level, with nextOnLevel set. The former
// front tells whether an index exists; if so the node joins it.
void AddNodeToLevelIndex(struct factPatternNode *node)
{
    struct factPatternNode *former = node->nextOnLevel;
    if (former != nullptr && former->constantIndex != nullptr) {
        node->constantIndex = former->constantIndex;
        IndexNode(node->constantIndex, node);
        return;
    }
    size_t count = 0;
    // Counting stops at the threshold, so a long level is not walked whole just to learn that it
    // is long enough.
    for (struct factPatternNode *on = node; on != nullptr && count < INDEX_THRESHOLD; on = on->nextOnLevel) count++;
    if (count < INDEX_THRESHOLD) return;
    auto *index = new factConstantIndex();
    std::vector<struct factPatternNode *> level;
    for (struct factPatternNode *on = node; on != nullptr; on = on->nextOnLevel) level.push_back(on);
    // The list runs from the newest node to the oldest, and indexing goes the other way so that
    // each list ends up in descending order.
    for (auto on = level.rbegin(); on != level.rend(); ++on) {
        IndexNode(index, *on);
        (*on)->constantIndex = index;
    }
}

// The array handed out lies inside the index and holds only until a node is added or removed.
// Nodes are found by their deciding constant alone, so one with extra slot length tests appears
// beside one without; a caller who needs an identical test must compare the whole of it.
int IndexedNodesWithTest(struct factPatternNode *first, struct expr *test, struct factPatternNode *const **nodes,
                         size_t *count)
{
    *nodes = nullptr;
    *count = 0;
    struct factConstantIndex *index = (first != nullptr) ? first->constantIndex : nullptr;
    struct expr *constant = DecidingConstantTest(test);
    if (index == nullptr || constant == nullptr) return 0;
    for (const auto &group : index->groups) {
        if (group.testType != constant->type || group.bitMap != constant->value) continue;
        auto found = group.nodes.find({constant->argList->type, constant->argList->value});
        // Answering 1 with no nodes is a definite result: no single-field node of this level tests
        // that position for that value.
        if (found == group.nodes.end()) return 1;
        *nodes = found->second.data();
        *count = found->second.size();
        return 1;
    }
    return 1;
}

// Must run while the node's test still exists, because the index looks the node up by it. The
// index belongs to the level as a whole, and the last node to leave deletes it.
void RemoveNodeFromLevelIndex(struct factPatternNode *node)
{
    struct factConstantIndex *index = node->constantIndex;
    if (index == nullptr) return;
    UnindexNode(index, node);
    node->constantIndex = nullptr;
    if (index->size == 0) delete index;
}

// Takes the slot of the first node as the one the offset applies to. The markers belong to the
// callers further up; lastMarker is the tail of their list, so that a new range can be appended
// without walking it.
void DriveFactThroughNetwork(struct factRecord *fact, struct factPatternNode *node, int offset,
                             struct fieldRangeMarker *markers, struct fieldRangeMarker *lastMarker)
{
    if (node == nullptr) return;
    CurrentPatternFact = fact;
    CurrentPatternMarkers = markers;
    DriveLevel(fact, node, node->slotPosition, offset, markers, lastMarker);
}

void ExpandMultifieldNode(struct factPatternNode *node, struct fieldRangeMarker *markers,
                          struct fieldRangeMarker *lastMarker, int offset)
{
    // The fact and slot are kept in locals because the drives below replace the globals, which
    // must be set again before the next length is tested.
    struct factRecord *fact = CurrentPatternFact;
    struct multifieldBlock *slot = CurrentPatternSlot;
    struct fieldRangeMarker *marker = NewPoolRecord(fieldRangeMarker);
    // The item index is the position in the pattern, while the range start below is the position
    // in the fact's multifield; they differ by the offset.
    marker->itemIndex = (int32_t)node->fieldPosition - 1;
    marker->slot = node->slotPosition;
    marker->rangeStart = (int32_t)node->fieldPosition - 1 + offset;
    // An end one below the start stands for an empty range.
    marker->rangeEnd = marker->rangeStart - 1;
    marker->next = nullptr;
    struct fieldRangeMarker *current = markers;
    if (lastMarker == nullptr) current = marker;
    else lastMarker->next = marker;

    int32_t count = (slot != nullptr) ? slot->fieldCount : 0;
    if (node->header.closesSlot) {
        // The last multifield item of a slot has just one possible length: what remains once the
        // fixed fields after it are set aside. With five items, a start of 1 and one fixed field
        // after it, the range is 1 to 3. A negative length is turned into the empty range.
        marker->rangeEnd = count - (int32_t)node->fixedFieldsAfter - 1;
        if (marker->rangeEnd < marker->rangeStart) marker->rangeEnd = marker->rangeStart - 1;
        CurrentPatternFact = fact;
        CurrentPatternMarkers = current;
        CurrentPatternSlot = slot;
        if (EvaluateNodeTest(node, node->test)) {
            if (node->header.endsPattern) StoreFactMatch(fact, current, node);
            DriveFactThroughNetwork(fact, node->firstBelow, 0, current, marker);
        }
    } else {
        // With five items, a start of 1 and one fixed field after, n runs from 3 down to 0, giving
        // the ranges 1-3, 1-2, 1-1 and the empty 1-0. When too few items are left n starts
        // negative and nothing is tried.
        for (int32_t n = count - (marker->rangeStart + (int32_t)node->fixedFieldsAfter); n >= 0; n--) {
            marker->rangeEnd = marker->rangeStart + n - 1;
            CurrentPatternFact = fact;
            CurrentPatternMarkers = current;
            CurrentPatternSlot = slot;
            FlagEvaluationError(0);
            if (EvaluateNodeTest(node, node->test))
                DriveFactThroughNetwork(fact, node->firstBelow, offset + n - 1, current, marker);
        }
    }
    // One marker serves all the lengths and ends with this call, so nothing may keep a pointer to
    // it. The caller's list is cut back to the tail it had before.
    FreePoolRecord(fieldRangeMarker, marker);
    if (lastMarker != nullptr) lastMarker->next = nullptr;
    CurrentPatternMarkers = markers;
}

// Records the match on the fact before passing it to the joins. Retraction and rematching start
// from the fact's patternMatches list, so a match that is not linked there would outlive the
// fact's place in the network.
void StoreFactMatch(struct factRecord *fact, struct fieldRangeMarker *markers, struct factPatternNode *stopNode)
{
    // During an incremental reset a marked path may lead through the stop
    // node of an existing pattern, which holds the fact already; the new
    // joins entered from it are filled from its memory instead.
    if (IncrementalResetRunning && AlphaMemoryPredatesReset(&stopNode->header)) return;
    struct partialMatchRecord *match =
        NewAlphaPartialMatch(reinterpret_cast<struct entityHeader *>(fact), markers, &stopNode->header);
    struct patternMatchLink *link = NewPoolRecord(patternMatchLink);
    link->match = match;
    link->stopNode = &stopNode->header;
    link->next = fact->patternMatches;
    fact->patternMatches = link;
    for (struct joinNode *join = stopNode->header.firstEntryJoin; join != nullptr; join = join->nextOnRightInput)
        PropagateIntoJoin(match, join, 1);
}

// Settles the common test kinds and the "or" and "and" calls here, nested ones included, and
// leaves the rest to the general evaluator. A missing test passes.
int EvaluateNodeTest(struct factPatternNode *node, struct expr *test)
{
    if (test == nullptr) return 1;
    switch (test->type) {
    case FUZZY_VALUE_TEST:
        return FuzzyValueTestPasses(CurrentPatternFact, (test->argList != nullptr) ? test->argList->value : nullptr);
    case FACT_CONSTANT_SLOT_TEST:
    case FACT_CONSTANT_FIXED_TEST:
    case FACT_SLOT_LENGTH_TEST:
        return DirectTest(test);
    default:
        break;
    }
    if (test->type == FUNCTION_CALL && test->value == FunctionRecordOfOr) {
        for (struct expr *argument = test->argList; argument != nullptr; argument = argument->nextArg) {
            int passes = EvaluateNodeTest(node, argument);
            // An error ends the whole "or" as a failure, even if a later argument would have
            // passed.
            if (EvaluationErrorRaised()) return 0;
            if (passes) return 1;
        }
        return 0;
    }
    if (test->type == FUNCTION_CALL && test->value == FunctionRecordOfAnd) {
        for (struct expr *argument = test->argList; argument != nullptr; argument = argument->nextArg) {
            if (!EvaluateNodeTest(node, argument) || EvaluationErrorRaised()) return 0;
        }
        return 1;
    }
    return GeneralTest(node, test);
}

void ReportFactNetworkError(struct factPatternNode *node)
{
    struct factRecord *fact = CurrentPatternFact;
    WriteErrorHeader("FACTMCH", 1, 1);
    WriteToLogicalName(LN_WERROR, "This error occurred in the fact pattern network\n");
    WriteToLogicalName(LN_WERROR, "   Currently active fact: ");
    WriteFact(LN_WERROR, fact);
    WriteToLogicalName(LN_WERROR, "\n");
    // A fact of an implied template keeps its items in one multifield, so the field number says
    // where the trouble is; for other templates the slot is found by counting down the slot list
    // from 0.
    if (fact->deftemplate->implied) {
        WriteToLogicalName(LN_WERROR, "   Problem resides in field #");
        WriteInteger(LN_WERROR, (int32_t)node->fieldPosition);
        WriteToLogicalName(LN_WERROR, "\n");
    } else {
        struct templateSlot *slot = fact->deftemplate->slotList;
        for (uint32_t i = 0; slot != nullptr && i < node->slotPosition; i++) slot = slot->next;
        WriteToLogicalName(LN_WERROR, "   Problem resides in slot ");
        if (slot != nullptr) WriteToLogicalName(LN_WERROR, ValueToString(slot->slotName));
        WriteToLogicalName(LN_WERROR, "\n");
    }
    ListRulesBelowNode(node, 0);
    WriteToLogicalName(LN_WERROR, "\n");
}

// Called with walkSiblings 0 for the node itself, so that the rules of its neighbours stay out of
// the report, and with 1 for the levels below, whose nodes are all reached through it.
void ListRulesBelowNode(struct factPatternNode *node, int walkSiblings)
{
    for (; node != nullptr; node = walkSiblings ? node->nextOnLevel : nullptr) {
        if (node->header.endsPattern) {
            for (struct joinNode *join = node->header.firstEntryJoin; join != nullptr;
                 join = join->nextOnRightInput) {
                WriteToLogicalName(LN_WERROR, "      Of pattern #");
                WriteInteger(LN_WERROR, CountPatternJoins(join));
                WriteToLogicalName(LN_WERROR, " in rule(s):\n");
                PrintRulesUsingJoin(join, "         ");
            }
        } else {
            ListRulesBelowNode(node->firstBelow, 1);
        }
    }
}

int SkipNodeInIncrementalReset(struct factPatternNode *node)
{
    return IncrementalResetRunning && !node->header.initialize;
}

// Writes the flag on the whole path up to the top, because a drive starts there and stops at the
// first unmarked node. A stop node whose flag is already 0 is left alone together with its path.
void MarkFactPatternPath(struct patternNodeBase *stopNode, int value)
{
    auto *node = reinterpret_cast<struct factPatternNode *>(stopNode);
    if (node == nullptr || !node->header.initialize) return;
    for (; node != nullptr; node = node->nodeAbove) node->header.initialize = (unsigned)(value & 1);
}

void DriveAllFactsForReset(void)
{
    // As in any drive, a pattern test may not assert or retract meanwhile.
    short matching = PatternMatchingInProgress;
    // The former value is put back afterwards instead of 0, so a call made while matching is
    // already under way does not lift the ban early.
    PatternMatchingInProgress = 1;
    for (struct factRecord *fact = NextFact(nullptr); fact != nullptr; fact = NextFact(fact))
        DriveFactThroughNetwork(fact, fact->deftemplate->patternNetwork, 0, nullptr, nullptr);
    PatternMatchingInProgress = matching;
}

// The arguments are taken from the current call expression, so that must be the gathering call
// when this runs.
int EvaluateFactStoreMultifield(void *, DATA_OBJECT *result)
{
    EvaluateIntoMultifield(result, CurrentCallExpression->argList, 0);
    return 1;
}
