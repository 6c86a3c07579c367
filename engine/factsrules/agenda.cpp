// agenda.cpp: activations and the per-module agendas. An activation is made
// for each complete match of a rule and placed on the agenda of the rule's
// module by salience, then by the strategy in force, then by time tag; it
// goes when its match goes, when its rule is deleted, or when it fires.
//
// Placement walks the agenda from the front to the first activation the new
// one goes before. Every strategy orders activations totally (ties end in
// the activations' unique time tags) and every agenda stays sorted by that
// order, so the place the walk finds is also where a search of an ordered
// index finds it. A long agenda therefore gets such an index beside its
// list; the list keeps the order everyone sees. Only the calls offered to
// outside callers that move an activation or change its salience can leave
// a list out of order: such an agenda is placed by the walk until it has
// been re-sorted (or is found sorted again).
#include "agenda.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <unordered_map>
#include <string_view>
#include <vector>

#include "argacces.h"
#include "constrct.h"
#include "engine.h"
#include "evaluatn.h"
#include "extnfunc.h"
#include "factmngr.h"
#include "memalloc.h"
#include "moduldef.h"
#include "prntutil.h"
#include "reteutil.h"
#include "rulebld.h"
#include "router.h"
#include "ruledef.h"
#include "certainty.h"
#include "sysdep.h"
#include "watch.h"

namespace {

uint32_t ActivationCounter = 0;
int32_t Activations = 0;
short AgendaChangedFlag = 0;
int Strategy = DEPTH_STRATEGY;
int SalienceMode = WHEN_DEFINED;
int CfMode = WHEN_DEFINED;
short ActivationsWatchFlag = 0;

// A walk that passes this many activations makes its agenda build an index.
constexpr size_t INDEX_THRESHOLD = 32;

const char *const StrategyNames[] = {"depth", "breadth", "lex", "mea", "complexity", "simplicity", "random"};
const char *const ModeNames[] = {"when-defined", "when-activated", "every-cycle"};

void *StrategyName(int strategy)
{
    return InternSymbol((strategy >= 0 && strategy <= RANDOM_STRATEGY) ? StrategyNames[strategy] : "unknown");
}

struct defruleModule *ModuleItemOf(struct defrule *rule)
{
    return reinterpret_cast<struct defruleModule *>(rule->header.moduleItem);
}

struct activationRecord **AgendaOf(struct defrule *rule) { return &ModuleItemOf(rule)->agenda; }

uint32_t Complexity(const struct activationRecord *activation) { return activation->rule->complexity & 0x7FFu; }

// Between activations otherwise equal the new one goes after older ones.
bool AfterOlder(const struct activationRecord *existing, const struct activationRecord *added)
{
    return !(existing->timeTag < added->timeTag);
}

struct entityHeader *BoundEntity(struct partialMatchRecord *match, uint32_t position)
{
    struct alphaMatchRecord *alpha = match->bindings[position].alpha;
    return alpha != nullptr ? alpha->entity : nullptr;
}

// A copy of the basis whose bindings are sorted by decreasing time tag of
// their entities; a binding without an entity stays in place and nothing
// moves across it.
struct partialMatchRecord *SortedTimeTags(struct partialMatchRecord *basis)
{
    struct partialMatchRecord *copy = DuplicatePartialMatch(basis, 0, 0);
    if (copy->bindCount < 2) return copy;
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (uint32_t i = 0; i + 1 < copy->bindCount; i++) {
            struct entityHeader *first = BoundEntity(copy, i);
            struct entityHeader *second = BoundEntity(copy, i + 1);
            if (first == nullptr || second == nullptr || first->timeTag >= second->timeTag) continue;
            std::swap(copy->bindings[i], copy->bindings[i + 1]);
            swapped = true;
        }
    }
    return copy;
}

struct partialMatchRecord *SortedBasisOf(struct activationRecord *activation)
{
    if (activation->sortedBasis == nullptr) activation->sortedBasis = SortedTimeTags(activation->basis);
    return activation->sortedBasis;
}

// A binding's time tag in a recency list, or none for a binding without an
// entity (a negated pattern).
constexpr int64_t NO_ENTITY = INT64_MIN;

// Compares the recency lists of an existing and a new activation, read
// position by position through tagOf (NO_ENTITY where a binding has no
// entity): 0 the new one goes after the existing one, 1 before it, 2 tie.
template <typename TagOf>
int CompareRecencyLists(uint32_t existingCount, uint32_t addedCount, TagOf tagOf, uint32_t existingComplexity,
                        uint32_t addedComplexity)
{
    for (uint32_t i = 0; i < existingCount && i < addedCount; i++) {
        int64_t old = tagOf(false, i);
        int64_t young = tagOf(true, i);
        if (old == NO_ENTITY && young == NO_ENTITY) continue;
        if (old == NO_ENTITY) return 1;
        if (young == NO_ENTITY) return 0;
        if (young < old) return 0;
        if (young > old) return 1;
    }
    if (addedCount < existingCount) return 0;
    if (addedCount > existingCount) return 1;
    if (addedComplexity < existingComplexity) return 0;
    if (addedComplexity > existingComplexity) return 1;
    return 2;
}

int64_t TagAt(struct partialMatchRecord *match, uint32_t position)
{
    struct entityHeader *entity = BoundEntity(match, position);
    return entity != nullptr ? (int64_t)(int32_t)entity->timeTag : NO_ENTITY;
}

// 0: the new activation goes after the existing one, 1: before it, 2: tie.
int CompareRecency(struct activationRecord *existing, struct activationRecord *added)
{
    struct partialMatchRecord *old = SortedBasisOf(existing);
    struct partialMatchRecord *young = SortedBasisOf(added);
    return CompareRecencyLists(
        old->bindCount, young->bindCount,
        [old, young](bool isAdded, uint32_t i) { return TagAt(isAdded ? young : old, i); }, Complexity(existing),
        Complexity(added));
}

// The time tag of the entity bound to the first pattern, -1 for none.
int32_t FirstPatternTag(const struct activationRecord *activation)
{
    struct entityHeader *entity = BoundEntity(activation->basis, 0);
    return entity != nullptr ? (int32_t)entity->timeTag : -1;
}

// Whether the activation being placed goes before one on the agenda, with
// the first-pattern tags and the recency comparison (as CompareRecency)
// given by the caller.
template <typename Record, typename FirstTags, typename Recency>
bool Precedes(const Record *added, const Record *existing, FirstTags firstTags, Recency recency)
{
    if (existing->salience > added->salience) return false;
    if (existing->salience < added->salience) return true;
    switch (Strategy) {
    case BREADTH_STRATEGY:
        return existing->timeTag > added->timeTag;
    case COMPLEXITY_STRATEGY:
        if (Complexity(added) != Complexity(existing)) return Complexity(added) > Complexity(existing);
        return AfterOlder(existing, added);
    case SIMPLICITY_STRATEGY:
        if (Complexity(added) != Complexity(existing)) return Complexity(added) < Complexity(existing);
        return AfterOlder(existing, added);
    case RANDOM_STRATEGY:
        if (added->randomValue != existing->randomValue) return added->randomValue < existing->randomValue;
        return AfterOlder(existing, added);
    case LEX_STRATEGY: {
        int result = recency();
        return result == 2 ? AfterOlder(existing, added) : result == 1;
    }
    case MEA_STRATEGY: {
        int32_t existingTag, addedTag;
        firstTags(&existingTag, &addedTag);
        if (existingTag < addedTag) return addedTag > 0;
        if (existingTag > addedTag) return !(existingTag > 0);
        int result = recency();
        return result == 2 ? AfterOlder(existing, added) : result == 1;
    }
    default:
        return existing->timeTag <= added->timeTag;
    }
}

// Whether the activation being placed goes before one on the agenda.
bool GoesBefore(struct activationRecord *added, struct activationRecord *existing)
{
    return Precedes(
        added, existing,
        [added, existing](int32_t *existingTag, int32_t *addedTag) {
            *existingTag = FirstPatternTag(existing);
            *addedTag = FirstPatternTag(added);
        },
        [added, existing]() { return CompareRecency(existing, added); });
}

struct PlacementOrder {
    bool operator()(struct activationRecord *a, struct activationRecord *b) const
    {
        return a != b && GoesBefore(a, b);
    }
};

// An activation as the index of a long agenda holds it: with its
// first-pattern tag and its recency list (the time tags of its basis in
// the order of the sorted copy) read once, so that placing compares
// numbers at hand instead of following every binding to its entity. Time
// tags do not change while an activation waits (InvalidateAgendaIndexes
// is called where they could), so the copies stay true.
// A recency list with room for the bindings of most rules in place.
class RecencyTags {
  public:
    void Resize(uint32_t count)
    {
        size_ = count;
        if (count > INLINE_TAGS) spilled_.resize(count);
    }
    uint32_t size() const { return size_; }
    int64_t &operator[](uint32_t i) { return size_ > INLINE_TAGS ? spilled_[i] : inline_[i]; }
    int64_t operator[](uint32_t i) const { return size_ > INLINE_TAGS ? spilled_[i] : inline_[i]; }

  private:
    static constexpr uint32_t INLINE_TAGS = 8;
    uint32_t size_ = 0;
    int64_t inline_[INLINE_TAGS];
    std::vector<int64_t> spilled_;
};

struct Placed {
    struct activationRecord *activation;
    short salience;
    uint32_t timeTag;
    short randomValue;
    uint32_t complexity;
    int32_t firstTag;
    RecencyTags recency;
};

uint32_t Complexity(const Placed *placed) { return placed->complexity; }

bool AfterOlder(const Placed *existing, const Placed *added) { return !(existing->timeTag < added->timeTag); }

// The recency list of a basis: its bindings' time tags sorted as
// SortedTimeTags sorts the bindings (neighbours with entities swapped
// until decreasing; a binding without one stays and nothing moves across
// it).
void RecencyList(struct partialMatchRecord *basis, RecencyTags *tags)
{
    tags->Resize(basis->bindCount);
    for (uint32_t i = 0; i < basis->bindCount; i++) (*tags)[i] = TagAt(basis, i);
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (uint32_t i = 0; i + 1 < tags->size(); i++) {
            int64_t first = (*tags)[i], second = (*tags)[i + 1];
            if (first == NO_ENTITY || second == NO_ENTITY || first >= second) continue;
            (*tags)[i] = second;
            (*tags)[i + 1] = first;
            swapped = true;
        }
    }
}

Placed PlacedOf(struct activationRecord *activation)
{
    Placed placed{activation,         activation->salience,      activation->timeTag, activation->randomValue,
                  Complexity(activation), FirstPatternTag(activation), {}};
    if (Strategy == LEX_STRATEGY || Strategy == MEA_STRATEGY) RecencyList(activation->basis, &placed.recency);
    return placed;
}

struct PlacedOrder {
    bool operator()(const Placed &a, const Placed &b) const
    {
        if (a.activation == b.activation) return false;
        return Precedes(
            &a, &b,
            [&a, &b](int32_t *existingTag, int32_t *addedTag) {
                *existingTag = b.firstTag;
                *addedTag = a.firstTag;
            },
            [&a, &b]() {
                return CompareRecencyLists(
                    (uint32_t)b.recency.size(), (uint32_t)a.recency.size(),
                    [&a, &b](bool isAdded, uint32_t i) { return isAdded ? a.recency[i] : b.recency[i]; },
                    b.complexity, a.complexity);
            });
    }
};

} // namespace

// The ordered index of one agenda, and what is known of its list's order.
struct agendaIndex {
    std::set<Placed, PlacedOrder> ordered;
    // Where each activation stands in ordered, so that taking one out
    // needs no search.
    std::unordered_map<struct activationRecord *, std::set<Placed, PlacedOrder>::iterator> where;
    bool built = false;
    // The list may be out of order (an activation was moved or its salience
    // changed from outside); cleared once it is known sorted again.
    bool maybeUnsorted = false;
    // The list was found out of order: no index until it is re-sorted.
    bool foundUnsorted = false;
};

namespace {

struct agendaIndex *IndexOf(struct defruleModule *module)
{
    if (module->agendaIndex == nullptr) module->agendaIndex = new agendaIndex();
    return module->agendaIndex;
}

void DropIndex(struct defruleModule *module)
{
    if (module->agendaIndex == nullptr) return;
    module->agendaIndex->ordered.clear();
    module->agendaIndex->where.clear();
    module->agendaIndex->built = false;
}

// After the agenda was re-sorted or emptied its list is in order.
void MarkInOrder(struct defruleModule *module)
{
    if (module->agendaIndex == nullptr) return;
    module->agendaIndex->maybeUnsorted = false;
    module->agendaIndex->foundUnsorted = false;
}

void MarkMaybeUnsorted(struct defruleModule *module)
{
    DropIndex(module);
    struct agendaIndex *index = IndexOf(module);
    index->maybeUnsorted = true;
    index->foundUnsorted = false;
}

bool ListIsSorted(struct activationRecord *first)
{
    for (struct activationRecord *a = first; a != nullptr && a->next != nullptr; a = a->next)
        if (GoesBefore(a->next, a)) return false;
    return true;
}

// Builds the index of a long agenda whose list is in order.
void BuildIndex(struct defruleModule *module)
{
    struct agendaIndex *index = IndexOf(module);
    if (index->built || index->foundUnsorted) return;
    if (index->maybeUnsorted) {
        if (!ListIsSorted(module->agenda)) {
            index->foundUnsorted = true;
            return;
        }
        index->maybeUnsorted = false;
    }
    for (struct activationRecord *a = module->agenda; a != nullptr; a = a->next)
        index->where[a] = index->ordered.insert(index->ordered.end(), PlacedOf(a));
    index->built = true;
}

void LinkBefore(struct activationRecord **agenda, struct activationRecord *activation,
                struct activationRecord *previous, struct activationRecord *following)
{
    activation->previous = previous;
    activation->next = following;
    if (previous == nullptr) *agenda = activation;
    else previous->next = activation;
    if (following != nullptr) following->previous = activation;
}

void ClearAgenda() { ActivationCounter = 0; }

void WriteActivationTrace(const char *arrow, struct activationRecord *activation)
{
    WriteToLogicalName(LN_WTRACE, arrow);
    PrintActivation(LN_WTRACE, activation);
    WriteToLogicalName(LN_WTRACE, "\n");
}

void PrintActivationItem(const char *logicalName, void *activation)
{
    PrintActivation(logicalName, static_cast<struct activationRecord *>(activation));
}

void *NextActivationItem(void *activation) { return NextActivation(static_cast<struct activationRecord *>(activation)); }

const char *RuleNameOf(struct defrule *rule)
{
    return rule->header.name != nullptr ? ValueToString(rule->header.name) : nullptr;
}

// Places the activations again, in their old order: the same as inserting
// them one after another, which a sort gives at once for a long agenda.
void ResortModuleAgenda(struct defruleModule *module)
{
    std::vector<struct activationRecord *> activations;
    for (struct activationRecord *a = module->agenda; a != nullptr; a = a->next) activations.push_back(a);
    module->agenda = nullptr;
    DropIndex(module);
    MarkInOrder(module);
    for (struct activationRecord *a : activations) a->previous = a->next = nullptr;
    if (activations.size() <= INDEX_THRESHOLD) {
        for (struct activationRecord *a : activations) InsertActivation(&module->agenda, a);
        return;
    }
    std::stable_sort(activations.begin(), activations.end(), PlacementOrder());
    struct activationRecord *previous = nullptr;
    for (struct activationRecord *a : activations) {
        LinkBefore(&module->agenda, a, previous, nullptr);
        previous = a;
    }
    AgendaChangedFlag = 1;
    BuildIndex(module);
}

template <typename Visit> void ForEachRuleModule(struct defmodule *module, Visit visit)
{
    if (module != nullptr) {
        visit(module);
        return;
    }
    for (struct defmodule *each = GetNextDefmodule(nullptr); each != nullptr; each = GetNextDefmodule(each))
        visit(each);
}

// The symbol argument of a mode setter: the mode's index among the names,
// or -1 after the type error.
int ModeArgument(const char *functionName, int modes, const char *expected)
{
    if (VerifyArgumentCount(functionName, EXACTLY, 1) == -1) return -1;
    DATA_OBJECT value;
    if (RtnUnknown(1, &value) == nullptr) return -1;
    if (value.type == SYMBOL) {
        for (int mode = 0; mode < modes; mode++)
            if (std::string_view(ValueToString(value.value)) == ModeNames[mode]) return mode;
    }
    ReportArgumentTypeError(functionName, 1, expected);
    return -1;
}

void *ModeName(int mode, int modes)
{
    return InternSymbol((mode >= 0 && mode < modes) ? ModeNames[mode] : "unknown");
}

} // namespace

void SetupAgenda(void)
{
    RegisterClearFunction("agenda", ClearAgenda, 0);
    RegisterWatchItem("activations", 1, &ActivationsWatchFlag, 40, RuleWatchAccess, RuleWatchPrint);
    RegisterRestrictedFunction("refresh", 'v', NELKO_FN(RefreshCommand), "RefreshCommand", "11w");
    RegisterRestrictedFunction("refresh-agenda", 'v', NELKO_FN(RefreshAgendaCommand), "RefreshAgendaCommand",
                               "01w");
    RegisterRestrictedFunction("get-salience-evaluation", 'w', NELKO_FN(GetSalienceEvaluationCommand),
                               "GetSalienceEvaluationCommand", "00");
    RegisterRestrictedFunction("set-salience-evaluation", 'w', NELKO_FN(SetSalienceEvaluationCommand),
                               "SetSalienceEvaluationCommand", "11w");
    RegisterRestrictedFunction("agenda", 'v', NELKO_FN(AgendaCommand), "AgendaCommand", "01w");
    RegisterRestrictedFunction("get-CF-evaluation", 'w', NELKO_FN(GetCFEvaluationCommand),
                               "GetCFEvaluationCommand", "00");
    RegisterRestrictedFunction("set-CF-evaluation", 'w', NELKO_FN(SetCFEvaluationCommand),
                               "SetCFEvaluationCommand", "11w");
}

int CurrentSalience(struct defrule *rule)
{
    if (SalienceMode == WHEN_DEFINED || rule->dynamicSalience == nullptr) return rule->salience;
    EvaluationErrorFlag = 0;
    DATA_OBJECT value;
    ComputeExpressionValue(rule->dynamicSalience, &value);
    if (EvaluationErrorFlag) {
        ReportSalienceEvaluationError(RuleNameOf(rule));
        return rule->salience;
    }
    if (value.type != INTEGER) {
        ReportSalienceTypeError();
        ReportSalienceEvaluationError(RuleNameOf(rule));
        FlagEvaluationError(1);
        return rule->salience;
    }
    int32_t salience = ValueToLong(value.value);
    if (salience < MINIMUM_SALIENCE || salience > MAXIMUM_SALIENCE) {
        ReportSalienceRangeError();
        FlagEvaluationError(1);
        ReportSalienceEvaluationError(RuleNameOf(rule));
        return rule->salience;
    }
    rule->salience = (short)salience;
    return salience;
}

double CurrentRuleCf(struct defrule *rule)
{
    if (rule->certaintyFactorExpression == nullptr || CfMode != WHEN_ACTIVATED) return rule->certaintyFactor;
    EvaluationErrorFlag = 0;
    DATA_OBJECT value;
    ComputeExpressionValue(rule->certaintyFactorExpression, &value);
    if (EvaluationErrorFlag) {
        FlagEvaluationError(1);
        ReportCfEvaluationError(RuleNameOf(rule));
        return rule->certaintyFactor;
    }
    double certainty;
    if (value.type == INTEGER) {
        certainty = (double)ValueToLong(value.value);
    } else if (value.type == FLOAT) {
        certainty = ValueToDouble(value.value);
    } else {
        ReportCfTypeError();
        FlagEvaluationError(1);
        ReportCfEvaluationError(RuleNameOf(rule));
        return rule->certaintyFactor;
    }
    if (certainty < 0.0 || certainty > 1.0) {
        ReportCfRangeError();
        ReportCfEvaluationError(RuleNameOf(rule));
        FlagEvaluationError(1);
        return rule->certaintyFactor;
    }
    rule->certaintyFactor = certainty;
    return certainty;
}

void PostActivation(struct defrule *rule, struct partialMatchRecord *basis)
{
    double certainty = CurrentRuleCf(rule);
    if (rule->autoFocus) FocusOnModule(rule->header.moduleItem->theModule);
    struct activationRecord *activation = NewPoolRecord(activationRecord);
    activation->rule = rule;
    activation->basis = basis;
    activation->timeTag = ActivationCounter++;
    activation->salience = (short)CurrentSalience(rule);
    activation->sortedBasis = nullptr;
    activation->randomValue = (short)SystemRandom();
    activation->ruleCf = certainty;
    activation->firingCf = -1.0;
    activation->fuzzyFiringCf = -1.0;
    activation->previous = nullptr;
    activation->next = nullptr;
    Activations++;
    struct activationRecord **slot = PartialMatchActivationSlot(basis);
    if (slot != nullptr) *slot = activation;
    if (rule->watchActivations) WriteActivationTrace("==> Activation ", activation);
    InsertActivation(AgendaOf(rule), activation);
}

void InsertActivation(struct activationRecord **agenda, struct activationRecord *activation)
{
    AgendaChangedFlag = 1;
    struct defruleModule *module = ModuleItemOf(activation->rule);
    bool ownAgenda = (agenda == &module->agenda);
    struct agendaIndex *index = ownAgenda ? module->agendaIndex : nullptr;
    if (index != nullptr && index->built) {
        Placed placed = PlacedOf(activation);
        // New activations mostly go first (depth, lex, mea) or last
        // (breadth): one comparison settles those before any search.
        auto &ordered = index->ordered;
        PlacedOrder before;
        std::set<Placed, PlacedOrder>::iterator following;
        if (ordered.empty() || before(placed, *ordered.begin())) following = ordered.begin();
        else if (!before(placed, *ordered.rbegin())) following = ordered.end();
        else following = ordered.upper_bound(placed);
        struct activationRecord *next = (following == index->ordered.end()) ? nullptr : following->activation;
        struct activationRecord *previous = (next != nullptr) ? next->previous
                                            : (index->ordered.empty() ? nullptr : index->ordered.rbegin()->activation);
        LinkBefore(agenda, activation, previous, next);
        index->where[activation] = index->ordered.insert(following, std::move(placed));
        return;
    }
    struct activationRecord *previous = nullptr;
    struct activationRecord *existing = *agenda;
    size_t passed = 0;
    for (; existing != nullptr; previous = existing, existing = existing->next, passed++)
        if (GoesBefore(activation, existing)) break;
    LinkBefore(agenda, activation, previous, existing);
    if (ownAgenda && passed >= INDEX_THRESHOLD) BuildIndex(module);
}

int DetachActivation(struct activationRecord *activation)
{
    struct defruleModule *module = ModuleItemOf(activation->rule);
    struct activationRecord **agenda = &module->agenda;
    if (activation->previous == nullptr && *agenda != activation) return 0;
    struct agendaIndex *index = module->agendaIndex;
    if (index != nullptr && index->built) {
        auto found = index->where.find(activation);
        if (found != index->where.end()) {
            index->ordered.erase(found->second);
            index->where.erase(found);
        }
    }
    if (activation->previous == nullptr) *agenda = activation->next;
    else activation->previous->next = activation->next;
    if (activation->next != nullptr) activation->next->previous = activation->previous;
    activation->previous = nullptr;
    activation->next = nullptr;
    if (*agenda == nullptr) MarkInOrder(module);
    AgendaChangedFlag = 1;
    return 1;
}

void DropActivation(struct activationRecord *activation, int agendaFlag, int linkFlag)
{
    if (agendaFlag) {
        DetachActivation(activation);
        if (activation->rule->watchActivations) WriteActivationTrace("<== Activation ", activation);
        AgendaChangedFlag = 1;
    }
    if (linkFlag) {
        struct activationRecord **slot = PartialMatchActivationSlot(activation->basis);
        if (slot != nullptr) *slot = nullptr;
    }
    Activations--;
    if (activation->sortedBasis != nullptr) FreePartialMatch(activation->sortedBasis);
    FreePoolRecord(activationRecord, activation);
}

struct activationRecord *NextActivation(struct activationRecord *activation)
{
    if (activation != nullptr) return activation->next;
    struct defruleModule *module = DefruleModuleOf(nullptr);
    return (module != nullptr) ? module->agenda : nullptr;
}

const char *ActivationRuleName(struct activationRecord *activation) { return NameOfConstruct(activation->rule); }

void PrintActivation(const char *logicalName, struct activationRecord *activation)
{
    char text[32];
    snprintf(text, sizeof(text), "%-6d ", activation->salience);
    WriteToLogicalName(logicalName, text);
    WriteToLogicalName(logicalName, ActivationRuleName(activation));
    WriteToLogicalName(logicalName, ": ");
    PrintPartialMatch(logicalName, activation->basis);
}

void ListAgenda(const char *logicalName, struct defmodule *module)
{
    ListModuleItems(logicalName, module, "activation", "activations", NextActivationItem, nullptr,
                    PrintActivationItem, nullptr);
}

void ActivationPrettyForm(char *buffer, size_t size, struct activationRecord *activation)
{
    static const char *const Destination = "ActPPForm";
    BeginStringOutput(Destination, buffer, (int32_t)size);
    PrintActivation(Destination, activation);
    EndStringOutput(Destination);
}

void RemoveRuleActivations(struct defrule *rule)
{
    if (rule->header.moduleItem == nullptr) return;
    struct activationRecord *activation = *AgendaOf(rule);
    while (activation != nullptr) {
        struct activationRecord *next = activation->next;
        for (struct defrule *disjunct = rule; disjunct != nullptr; disjunct = disjunct->nextDisjunct) {
            if (activation->rule != disjunct) continue;
            DropActivation(activation, 1, 1);
            break;
        }
        activation = next;
    }
}

void DiscardAllActivations(void)
{
    struct defruleModule *module = DefruleModuleOf(nullptr);
    while (module != nullptr && module->agenda != nullptr) DropActivation(module->agenda, 1, 1);
}

void RefreshRuleActivations(struct defrule *rule)
{
    for (struct defrule *disjunct = rule; disjunct != nullptr; disjunct = disjunct->nextDisjunct) {
        if (disjunct->lastJoin == nullptr) continue;
        for (struct partialMatchRecord *match = disjunct->lastJoin->betaMemory; match != nullptr;
             match = match->next) {
            struct activationRecord **slot = PartialMatchActivationSlot(match);
            if (slot == nullptr || match->isBlocked || *slot != nullptr) continue;
            PostActivation(disjunct, match);
        }
    }
}

void ResortAgenda(struct defmodule *module)
{
    struct defruleModule *item = DefruleModuleOf(module);
    if (item != nullptr) ResortModuleAgenda(item);
}

void RefreshModuleAgendas(struct defmodule *module)
{
    PushCurrentModule();
    int savedMode = SalienceMode;
    SalienceMode = WHEN_ACTIVATED;
    ForEachRuleModule(module, [](struct defmodule *each) {
        SetCurrentModule(each);
        struct defruleModule *item = DefruleModuleOf(each);
        if (item == nullptr) return;
        bool changed = false;
        for (struct activationRecord *a = item->agenda; a != nullptr; a = a->next) {
            short salience = (short)CurrentSalience(a->rule);
            if (salience == a->salience) continue;
            if (!changed) DropIndex(item);
            changed = true;
            a->salience = salience;
        }
        // A list in order re-sorts into itself: only changed saliences (or a
        // list moved out of order from outside) change anything.
        bool unsorted = item->agendaIndex != nullptr && item->agendaIndex->maybeUnsorted;
        if (changed || unsorted) ResortModuleAgenda(item);
        else if (item->agenda != nullptr) AgendaChangedFlag = 1;
    });
    SalienceMode = savedMode;
    PopCurrentModule();
}

int32_t ActivationCount(void) { return Activations; }

int AgendaChanged(void) { return AgendaChangedFlag; }

void SetAgendaChanged(int value) { AgendaChangedFlag = (short)value; }

int CurrentStrategy(void) { return Strategy; }

int ChangeStrategy(int strategy)
{
    int old = Strategy;
    Strategy = strategy;
    if (strategy != old) {
        PushCurrentModule();
        ForEachRuleModule(nullptr, [](struct defmodule *each) { ResortAgenda(each); });
        PopCurrentModule();
    }
    return old;
}

int GetSalienceMode(void) { return SalienceMode; }

int SetSalienceMode(int mode)
{
    int old = SalienceMode;
    SalienceMode = mode;
    return old;
}

int GetCfMode(void) { return CfMode; }

int SetCfMode(int mode)
{
    int old = CfMode;
    CfMode = mode;
    return old;
}

int SetActivationSalience(struct activationRecord *activation, int value)
{
    int old = activation->salience;
    MarkMaybeUnsorted(ModuleItemOf(activation->rule));
    activation->salience = (short)value;
    return old;
}

int MoveActivationToTop(struct activationRecord *activation)
{
    struct defruleModule *module = ModuleItemOf(activation->rule);
    if (module->agenda == activation) return 1;
    MarkMaybeUnsorted(module);
    DetachActivation(activation);
    LinkBefore(&module->agenda, activation, nullptr, module->agenda);
    AgendaChangedFlag = 1;
    return 1;
}

int DeleteActivation(struct activationRecord *activation)
{
    if (activation == nullptr) DiscardAllActivations();
    else DropActivation(activation, 1, 1);
    return 1;
}

void InvalidateAgendaIndexes(void)
{
    for (struct defmodule *each = GetNextDefmodule(nullptr); each != nullptr; each = GetNextDefmodule(each)) {
        struct defruleModule *item = DefruleModuleOf(each);
        if (item != nullptr && item->agendaIndex != nullptr) MarkMaybeUnsorted(item);
    }
}

void ReleaseAgendaIndex(struct defruleModule *module)
{
    delete module->agendaIndex;
    module->agendaIndex = nullptr;
}

void AgendaCommand(void)
{
    struct defmodule *module = QueryCurrentModule();
    if (CallArgumentCount() == 1) {
        int error;
        module = ModuleNameArgument("agenda", 1, &error);
        if (error) return;
    }
    ListAgenda(LN_WDISPLAY, module);
}

void RefreshCommand(void)
{
    const char *name = ConstructNameArgument("refresh", "rule name");
    if (name == nullptr) return;
    auto *rule = static_cast<struct defrule *>(LookupDefrule(name));
    if (rule == nullptr) {
        ReportCannotFind("defrule", name);
        return;
    }
    RefreshRuleActivations(rule);
}

void RefreshAgendaCommand(void)
{
    if (VerifyArgumentCount("refresh-agenda", NO_MORE_THAN, 1) == -1) return;
    struct defmodule *module = QueryCurrentModule();
    if (CallArgumentCount() == 1) {
        int error;
        module = ModuleNameArgument("refresh-agenda", 1, &error);
        if (error) return;
    }
    RefreshModuleAgendas(module);
}

void *GetSalienceEvaluationCommand(void)
{
    VerifyArgumentCount("get-salience-evaluation", EXACTLY, 0);
    return ModeName(SalienceMode, 3);
}

void *SetSalienceEvaluationCommand(void)
{
    void *old = ModeName(SalienceMode, 3);
    int mode = ModeArgument("set-salience-evaluation", 3,
                            "symbol with value when-defined, when-activated, or every-cycle");
    if (mode >= 0) SetSalienceMode(mode);
    return old;
}

void *GetCFEvaluationCommand(void)
{
    VerifyArgumentCount("get-CF-evaluation", EXACTLY, 0);
    return ModeName(CfMode, 2);
}

void *SetCFEvaluationCommand(void)
{
    void *old = ModeName(CfMode, 2);
    int mode = ModeArgument("set-CF-evaluation", 2, "symbol with value when-defined or when-activated");
    if (mode >= 0) SetCfMode(mode);
    return old;
}

void *GetStrategyCommand(void)
{
    VerifyArgumentCount("get-strategy", EXACTLY, 0);
    return StrategyName(Strategy);
}

void *SetStrategyCommand(void)
{
    if (VerifyArgumentCount("set-strategy", EXACTLY, 1) == -1) return StrategyName(Strategy);
    DATA_OBJECT value;
    if (RtnUnknown(1, &value) == nullptr) return StrategyName(Strategy);
    if (value.type == SYMBOL) {
        for (int strategy = DEPTH_STRATEGY; strategy <= RANDOM_STRATEGY; strategy++) {
            if (std::string_view(ValueToString(value.value)) != StrategyNames[strategy]) continue;
            ChangeStrategy(strategy);
            return value.value;
        }
    }
    ReportArgumentTypeError("set-strategy", 1,
                            "symbol with value depth, breadth, lex, mea, complexity, simplicity, or random");
    return StrategyName(Strategy);
}

void ReportSalienceTypeError(void)
{
    WriteErrorHeader("AGENDA", 1, 1);
    WriteToLogicalName(LN_WERROR, "Salience value must be an integer value.\n");
}

void ReportSalienceRangeError(void)
{
    WriteErrorHeader("AGENDA", 2, 1);
    WriteToLogicalName(LN_WERROR, "Salience value out of range ");
    WriteInteger(LN_WERROR, MINIMUM_SALIENCE);
    WriteToLogicalName(LN_WERROR, " to ");
    WriteInteger(LN_WERROR, MAXIMUM_SALIENCE);
    WriteToLogicalName(LN_WERROR, ".\n");
}

void ReportSalienceEvaluationError(const char *ruleName)
{
    WriteErrorHeader("AGENDA", 3, 1);
    WriteToLogicalName(LN_WERROR, "This error occurred while evaluating the salience");
    if (ruleName != nullptr) {
        WriteToLogicalName(LN_WERROR, " for rule ");
        WriteToLogicalName(LN_WERROR, ruleName);
    }
    WriteToLogicalName(LN_WERROR, ".\n");
}
