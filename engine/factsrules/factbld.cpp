// factbld.cpp: the fact pattern network's set-up and shape. A pattern is a
// path through its template's tree, one level per tested field; patterns
// that begin alike share their first nodes, new nodes go in front of their
// level, and a pattern's nodes go away with the last pattern using them.
// Beside each large level an index of its constant tests by value lets the
// matcher reach the few nodes a fact can pass without testing the others.
#include "factbld.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "evaluatn.h"
#include "expressn.h"
#include "factgen.h"
#include "factlhs.h"
#include "factmch.h"
#include "factmngr.h"
#include "factrete.h"
#include "incrrset.h"
#include "match.h"
#include "memalloc.h"
#include "moduldef.h"
#include "modulutl.h"
#include "pattern.h"
#include "reteutil.h"
#include "symbol.h"
#include "tmpltdef.h"

namespace {

// The template whose tree the pattern being placed extends.
struct deftemplate *TemplateBeingExtended = nullptr;

// New nodes take ever smaller orders, so the front of a level (where new
// nodes go) has the smallest.
int64_t NextLevelOrder = 0;

struct primitiveTypeRecord GatheringCallRecord = {
    FACT_STORE_MULTIFIELD | BIT_MAP_VALUE_FLAG, nullptr, nullptr, nullptr, EvaluateFactStoreMultifield, nullptr,
    nullptr, nullptr, {nullptr, nullptr, nullptr, nullptr},
};

void PrintNothing(const char *, void *) {}

#define TEST_TYPE(code, flags, evaluate)                                                                           \
    {(unsigned short)((code) | (flags)), PrintNothing, PrintNothing, nullptr, evaluate, nullptr, nullptr, nullptr, \
     {nullptr, nullptr, nullptr, nullptr}}

struct primitiveTypeRecord TestTypes[] = {
    TEST_TYPE(FACT_JOIN_FETCH, BIT_MAP_VALUE_FLAG, EvaluateFactJoinFetch),
    TEST_TYPE(FACT_JOIN_SLOT_FETCH, BIT_MAP_VALUE_FLAG, EvaluateFactJoinSlotFetch),
    TEST_TYPE(FACT_JOIN_FIXED_FETCH, BIT_MAP_VALUE_FLAG, EvaluateFactJoinFixedFetch),
    TEST_TYPE(FACT_PATTERN_FETCH, BIT_MAP_VALUE_FLAG, EvaluateFactPatternFetch),
    TEST_TYPE(FACT_PATTERN_SLOT_FETCH, BIT_MAP_VALUE_FLAG, EvaluateFactPatternSlotFetch),
    TEST_TYPE(FACT_PATTERN_FIXED_FETCH, BIT_MAP_VALUE_FLAG, EvaluateFactPatternFixedFetch),
    TEST_TYPE(FACT_JOIN_COMPARE, BIT_MAP_VALUE_FLAG | COMPLEXITY_FLAG, EvaluateFactJoinCompare),
    TEST_TYPE(FACT_JOIN_SLOT_COMPARE, BIT_MAP_VALUE_FLAG | COMPLEXITY_FLAG, EvaluateFactJoinSlotCompare),
    TEST_TYPE(FACT_JOIN_FIXED_COMPARE, BIT_MAP_VALUE_FLAG | COMPLEXITY_FLAG, EvaluateFactJoinFixedCompare),
    TEST_TYPE(FACT_PATTERN_SLOT_COMPARE, BIT_MAP_VALUE_FLAG | COMPLEXITY_FLAG, EvaluateFactPatternSlotCompare),
    TEST_TYPE(FACT_SLOT_LENGTH_TEST, BIT_MAP_VALUE_FLAG, EvaluateFactSlotLength),
    TEST_TYPE(FACT_CONSTANT_SLOT_TEST, BIT_MAP_VALUE_FLAG | COMPLEXITY_FLAG, EvaluateFactConstantSlot),
    TEST_TYPE(FACT_CONSTANT_FIXED_TEST, BIT_MAP_VALUE_FLAG | COMPLEXITY_FLAG, EvaluateFactConstantFixed),
    TEST_TYPE(FUZZY_VALUE_TEST, COMPLEXITY_FLAG, EvaluateFuzzyValueTest),
};

bool IsSingleFieldKind(int kind) { return kind == SF_WILDCARD || kind == SF_VARIABLE; }
bool IsMultifieldKind(int kind) { return kind == MF_WILDCARD || kind == MF_VARIABLE; }

void UnlinkAndFree(struct ruleLhsNode *node)
{
    node->right = nullptr;
    FreeLhsParseNodes(node);
}

// The first node of the level a node stands on.
struct factPatternNode **LevelHead(struct factPatternNode *above)
{
    return (above != nullptr) ? &above->firstBelow : &TemplateBeingExtended->patternNetwork;
}

} // namespace

void SetupFactPatternNetwork(void)
{
    // In this order: the fetches and comparisons of both networks, the
    // gathering call, the slot length test, the constant tests, the fuzzy test.
    static const int order[] = {FACT_JOIN_FETCH,         FACT_JOIN_SLOT_FETCH,      FACT_JOIN_FIXED_FETCH,
                                FACT_PATTERN_FETCH,      FACT_PATTERN_SLOT_FETCH,   FACT_PATTERN_FIXED_FETCH,
                                FACT_JOIN_COMPARE,       FACT_JOIN_SLOT_COMPARE,    FACT_JOIN_FIXED_COMPARE,
                                FACT_PATTERN_SLOT_COMPARE, FACT_STORE_MULTIFIELD,   FACT_SLOT_LENGTH_TEST,
                                FACT_CONSTANT_SLOT_TEST, FACT_CONSTANT_FIXED_TEST, FUZZY_VALUE_TEST};
    for (int code : order) {
        if (code == FACT_STORE_MULTIFIELD) {
            RegisterPrimitiveType(&GatheringCallRecord, FACT_STORE_MULTIFIELD);
            continue;
        }
        for (struct primitiveTypeRecord &record : TestTypes)
            if ((record.flags & TYPE_CODE_MASK) == code) RegisterPrimitiveType(&record, code);
    }
    RegisterPatternParser("facts", 0, &FactEntityRecord, RecognizeFactPattern, ParseFactPattern, nullptr,
                          AddFactPatternToNetwork, RemoveFactPatternFromNetwork, nullptr, ReplaceFactJoinVariable,
                          FactJoinVariable, FactJoinComparison, FactPatternConstant, ReplaceFactPatternVariable,
                          FactPatternVariable, FactPatternComparison, nullptr, nullptr, MarkFactPatternPath,
                          DriveAllFactsForReset, MakeInitialFactPattern, nullptr);
}

EXPRESSION *NewFactGatheringCall(void)
{
    const unsigned char nothing = 0;
    return NewExpressionNode(FACT_STORE_MULTIFIELD, InternBitMap(&nothing, 1));
}

struct ruleLhsNode *PruneUntestedNodes(struct ruleLhsNode *chain)
{
    return PruneUntestedFields(
        chain, nullptr, [](struct ruleLhsNode *slot) { slot->networkTest = EmptySlotTest(slot->slotIndex); },
        [](struct ruleLhsNode *first) {
            first->networkTest = ConjoinExpressions(SlotLengthTest(first), first->networkTest);
        });
}

namespace {

bool NodeIsShareable(struct factPatternNode *candidate, struct ruleLhsNode *node, int endSlot)
{
    uint32_t fieldPosition = (node->fieldIndex > 0) ? (uint32_t)node->fieldIndex : 0;
    bool kindFits = (IsSingleFieldKind(node->kind) && candidate->header.testsOneField) ||
                    (IsMultifieldKind(node->kind) && candidate->header.testsFieldRange &&
                     candidate->fixedFieldsAfter == (uint32_t)node->singleFieldsAfter);
    return kindFits && candidate->header.closesSlot == (unsigned)endSlot &&
           candidate->fieldPosition == fieldPosition && candidate->slotPosition == (uint32_t)(node->slotIndex - 1) &&
           ExpressionsEqual(candidate->test, node->networkTest);
}

} // namespace

struct factPatternNode *FindShareableNode(struct factPatternNode *first, struct ruleLhsNode *node,
                                          struct factPatternNode **last, int endSlot)
{
    *last = nullptr;
    // A node with a constant test can only share a node of its level that
    // tests the same value at the same position: on an indexed level those
    // are found at once, and in level order the first that fits is the one
    // the walk below would find. The level is not empty, which is all the
    // maker needs of the last node when none fits.
    struct factPatternNode *const *sameValue;
    size_t count;
    if (IsSingleFieldKind(node->kind) && IndexedNodesWithTest(first, node->networkTest, &sameValue, &count)) {
        *last = first;
        for (size_t i = count; i > 0; i--)
            if (NodeIsShareable(sameValue[i - 1], node, endSlot)) return sameValue[i - 1];
        return nullptr;
    }
    for (struct factPatternNode *candidate = first; candidate != nullptr; candidate = candidate->nextOnLevel) {
        if (NodeIsShareable(candidate, node, endSlot)) return candidate;
        *last = candidate;
    }
    return nullptr;
}

struct factPatternNode *MakeFactPatternNode(struct ruleLhsNode *node, struct factPatternNode *last,
                                            struct factPatternNode *above, int endSlot)
{
    struct factPatternNode *created = NewPoolRecord(factPatternNode);
    InitPatternNodeHeader(&created->header);
    created->imageIndex = 0;
    created->fixedFieldsAfter = (uint32_t)node->singleFieldsAfter;
    created->fieldPosition = (node->fieldIndex > 0) ? (uint32_t)node->fieldIndex : 0;
    created->slotPosition = (uint32_t)(node->slotIndex - 1);
    created->header.testsOneField = IsSingleFieldKind(node->kind) ? 1 : 0;
    created->header.testsFieldRange = IsMultifieldKind(node->kind) ? 1 : 0;
    created->header.closesSlot = endSlot ? 1 : 0;
    created->test = InternExpression(node->networkTest);
    created->firstBelow = nullptr;
    created->nodeAbove = above;
    created->previousOnLevel = nullptr;
    created->nextOnLevel = nullptr;
    created->levelOrder = --NextLevelOrder;
    created->constantIndex = nullptr;

    struct factPatternNode **head = LevelHead(above);
    if (last != nullptr) {
        created->nextOnLevel = *head;
        (*head)->previousOnLevel = created;
    }
    *head = created;
    AddNodeToLevelIndex(created);
    return created;
}

struct patternNodeBase *AddFactPatternToNetwork(struct ruleLhsNode *patternCE)
{
    struct ruleLhsNode *relation = patternCE->right;
    auto *name = static_cast<SYMBOL_HN *>(relation->bottom->value);
    relation = PruneUntestedNodes(relation);
    patternCE->right = relation;
    if (relation->right != nullptr) {
        patternCE->right = relation->right;
        UnlinkAndFree(relation);
    } else {
        FreeExpressionTree(relation->networkTest);
        relation->networkTest = nullptr;
    }

    int count = 0;
    TemplateBeingExtended = static_cast<struct deftemplate *>(
        LocateImportedConstruct("deftemplate", nullptr, ValueToString(name), &count, 1, nullptr));
    struct factPatternNode *level = TemplateBeingExtended->patternNetwork;
    struct factPatternNode *above = nullptr;
    struct ruleLhsNode *slot = nullptr;
    for (struct ruleLhsNode *node = patternCE->right; node != nullptr;) {
        if (node->kind == FUZZY_VALUE) {
            if (node->value != nullptr) {
                struct expr *test = NewExpressionNode(FUZZY_VALUE_TEST, nullptr);
                test->argList = NewExpressionNode(FUZZY_VALUE, node->value);
                node->networkTest = ConjoinExpressions(test, node->networkTest);
                node->value = nullptr;
            }
            node->kind = SF_WILDCARD;
        }
        if (node->multifieldSlot) {
            slot = node;
            node = node->bottom;
            continue;
        }
        bool lastOfSlot = slot != nullptr && node->right == nullptr;
        // The slot's last multifield item closes it even when single fields
        // follow: its range ends before the fixed fields after it, so that
        // those are the slot's last fields. Tried at every length, it would
        // leave fields after them unmatched.
        bool lastMultifield = slot != nullptr && (node->kind == MF_WILDCARD || node->kind == MF_VARIABLE) &&
                              node->multifieldsAfter == 0;
        int endSlot = (lastOfSlot || lastMultifield) ? 1 : 0;
        struct factPatternNode *last;
        struct factPatternNode *found = FindShareableNode(level, node, &last, endSlot);
        if (found == nullptr) found = MakeFactPatternNode(node, last, above, endSlot);
        struct ruleLhsNode *next;
        if (lastOfSlot) {
            next = slot->right;
            slot = nullptr;
        } else {
            next = node->right;
        }
        if (next == nullptr && !found->header.endsPattern) {
            // A node that only led to longer patterns holds no alpha memory
            // yet: an incremental reset must send the facts to it as to a
            // new node.
            found->header.endsPattern = 1;
            if (IncrementalResetSetting) found->header.initialize = 1;
        }
        above = found;
        level = found->firstBelow;
        node = next;
    }
    return &above->header;
}

void ClearNodeMatchLinks(struct factPatternNode *node)
{
    for (struct factRecord *fact = NextFact(nullptr); fact != nullptr; fact = NextFact(fact)) {
        for (struct patternMatchLink **link = &fact->patternMatches; *link != nullptr;) {
            if ((*link)->stopNode != &node->header) {
                link = &(*link)->next;
                continue;
            }
            struct patternMatchLink *gone = *link;
            *link = gone->next;
            FreePoolRecord(patternMatchLink, gone);
        }
    }
}

void ReplaceNetworkRoot(struct factPatternNode *oldFirst, struct factPatternNode *newFirst)
{
    PushCurrentModule();
    for (struct defmodule *module = GetNextDefmodule(nullptr); module != nullptr;
         module = GetNextDefmodule(module)) {
        SetCurrentModule(module);
        for (struct deftemplate *deftemplate = NextDeftemplate(nullptr); deftemplate != nullptr;
             deftemplate = NextDeftemplate(deftemplate)) {
            if (deftemplate->patternNetwork != oldFirst) continue;
            deftemplate->patternNetwork = newFirst;
            PopCurrentModule();
            return;
        }
    }
    PopCurrentModule();
}

void RemoveFactPatternFromNetwork(struct patternNodeBase *stopNode)
{
    auto *node = reinterpret_cast<struct factPatternNode *>(stopNode);
    ClearNodeMatchLinks(node);
    if (node->header.firstEntryJoin == nullptr) node->header.endsPattern = 0;
    if (node->firstBelow != nullptr) return;
    for (;;) {
        struct factPatternNode *above = node->nodeAbove;
        RemoveNodeFromLevelIndex(node);
        if (node->previousOnLevel == nullptr && node->nextOnLevel == nullptr) {
            if (above != nullptr) above->firstBelow = nullptr;
            else ReplaceNetworkRoot(node, nullptr);
            ReleaseInternedExpression(node->test);
            FreePoolRecord(factPatternNode, node);
            if (above == nullptr || above->header.endsPattern) return;
            node = above;
            continue;
        }
        if (node->previousOnLevel != nullptr) {
            node->previousOnLevel->nextOnLevel = node->nextOnLevel;
            if (node->nextOnLevel != nullptr) node->nextOnLevel->previousOnLevel = node->previousOnLevel;
        } else {
            struct factPatternNode *next = node->nextOnLevel;
            if (above != nullptr) above->firstBelow = next;
            else ReplaceNetworkRoot(node, next);
            next->previousOnLevel = nullptr;
        }
        ReleaseInternedExpression(node->test);
        FreePoolRecord(factPatternNode, node);
        return;
    }
}
