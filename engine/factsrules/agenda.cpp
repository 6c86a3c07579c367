// agenda.cpp: activations and the per-module agendas. An activation is made
// for each complete match of a rule and placed on the agenda of the rule's
// module by salience, then by the strategy in force, then by time tag; it
// goes when its match goes, when its rule is deleted, or when it fires.
//
// Placement is a walk from the front of the list to the first activation
// the new one goes before, comparing what each activation's entities hold
// at that moment (an instance takes a new time tag when matched again).
// Every strategy orders activations totally (ties end in the activations'
// unique time tags). Once a walk has passed INDEXED_WALK activations, the
// agenda keeps, in each record, what placing compares, read for the
// activations on the list then and for each later one when it is posted
// (when it is placed, for a rule that binds facts only, whose time tags
// cannot change); it compares those until it is re-sorted or changed from
// outside. Most activations are taken down again by the same rule firing
// that posted them, before anything looks at the agenda, so on such an
// agenda a posting first waits in a batch beside the list: posting and
// dropping it cost nothing more. Whatever reads the agenda (the run engine,
// listings, walks, re-sorts) places the batch first: sorted by the order,
// then merged into the list in one pass; only the run engine's first ask
// after postings places the one that goes first alone (see
// PlaceFirstPending), since the firing mostly takes the rest down unseen.
// The walk that places one activation after another lands each of them in
// the same gap of the list as the merge, so the list comes out exactly as
// it would have. On a long
// list, the walk that places an activation starts at the nearest of a few
// anchors, found by a binary search.
#include "agenda.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "argacces.h"
#include "constrct.h"
#include "engine.h"
#include "evaluatn.h"
#include "extnfunc.h"
#include "factmngr.h"
#include "memalloc.h"
#include "moduldef.h"
#include "pattern.h"
#include "prntutil.h"
#include "reteutil.h"
#include "rulebld.h"
#include "router.h"
#include "ruledef.h"
#include "certainty.h"
#include "sysdep.h"
#include "watch.h"

// What an agenda keeps beside its list.
struct agendaIndex {
    // Postings not yet placed, in posting order; a dropped one leaves a null.
    std::vector<struct activationRecord *> pending;
    size_t pendingCount = 0;
    // The list's last activation (a batch going wholly after it is appended
    // without a walk) and its length.
    struct activationRecord *last = nullptr;
    size_t length = 0;
    // Every few activations of a long list in order, in list order (each
    // marked in its record), where walks that place an activation start.
    // Laid again once the steps walks take beyond LONGEST_WALK add up to
    // the list's length.
    std::vector<struct activationRecord *> anchors;
    size_t excessSteps = 0;
    // Whether placing compares the keys kept in the records (and postings
    // wait in the batch), or walks the entities.
    bool keyed = false;
    // The list may be out of order (an activation was moved or its salience
    // changed from outside), and was found so: it is walked until re-sorted
    // or emptied.
    bool maybeUnsorted = false;
    bool foundUnsorted = false;
    // The first of the waiting postings was looked for since the batch last
    // emptied (see PlaceFirstPending).
    bool firstSought = false;
};

namespace {

uint32_t ActivationCounter = 0;
int32_t Activations = 0;
short AgendaChangedFlag = 0;
int Strategy = DEPTH_STRATEGY;
int SalienceMode = WHEN_DEFINED;
int CfMode = WHEN_DEFINED;
short ActivationsWatchFlag = 0;

constexpr uint32_t NOT_PENDING = UINT32_MAX;

// How far an activation's keys (entityKeysRead) are read: not at all; its
// bindings' time tags in the basis's order, not yet sorted into its recency
// list; or all that placing compares.
constexpr uint8_t KEYS_UNREAD = 0;
constexpr uint8_t KEYS_TAGS_READ = 1;
constexpr uint8_t KEYS_READY = 2;

// A walk that passes this many activations makes its agenda keep keys.
constexpr size_t INDEXED_WALK = 32;

// Anchors stand this many activations apart when laid; a walk longer than
// LONGEST_WALK counts towards laying them again.
constexpr size_t ANCHOR_SPACING = 8;
constexpr size_t LONGEST_WALK = 32;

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

struct agendaIndex *StateOf(struct defruleModule *module)
{
    if (module->agendaIndex == nullptr) module->agendaIndex = new agendaIndex();
    return module->agendaIndex;
}

// The recency list is stored right after the record, in the same block.
int64_t *RecencyOf(struct activationRecord *activation) { return reinterpret_cast<int64_t *>(activation + 1); }

const int64_t *RecencyOf(const struct activationRecord *activation)
{
    return reinterpret_cast<const int64_t *>(activation + 1);
}

size_t ActivationSize(uint32_t recencyCount) { return sizeof(struct activationRecord) + recencyCount * sizeof(int64_t); }

// An activation's block: from the pool's list of its size when pooled.
[[gnu::always_inline]] inline struct activationRecord *NewActivationBlock(uint32_t recencyCount)
{
    size_t size = ActivationSize(recencyCount);
    void *block = (size < POOLED_SIZE_LIMIT) ? GetPoolRecord(size) : GetPoolBlockLong(size);
    return static_cast<struct activationRecord *>(block);
}

[[gnu::always_inline]] inline void FreeActivationBlock(struct activationRecord *activation)
{
    size_t size = ActivationSize(activation->recencyCount);
    if (size < POOLED_SIZE_LIMIT) ReturnPoolRecord(activation, size);
    else ReturnPoolBlockLong(activation, size);
}

struct entityHeader *BoundEntity(struct partialMatchRecord *match, uint32_t position)
{
    struct alphaMatchRecord *alpha = match->bindings[position].alpha;
    return alpha != nullptr ? alpha->entity : nullptr;
}

// A binding's time tag in a recency list, or none for a binding without an
// entity (a negated pattern). Below every time tag, so that comparing lists
// as numbers puts a present entity before a missing one.
constexpr int64_t NO_ENTITY = INT64_MIN;

// The time tag of the entity bound to the first pattern, -1 for none.
int32_t FirstPatternTag(struct partialMatchRecord *basis)
{
    if (basis->bindCount == 0) return -1;
    struct entityHeader *entity = BoundEntity(basis, 0);
    return entity != nullptr ? (int32_t)entity->timeTag : -1;
}

// Whether the joins, and those of the groups they close, match facts only.
bool JoinsMatchOnlyFacts(struct joinNode *join)
{
    for (; join != nullptr; join = join->parent) {
        if (join->rightIsJoin) {
            if (!JoinsMatchOnlyFacts(static_cast<struct joinNode *>(join->rightInput))) return false;
            continue;
        }
        struct patternParserEntry *parser = PatternParserAt((int)join->rightParserIndex);
        if (parser == nullptr || parser->entityType != &FactEntityRecord) return false;
    }
    return true;
}

// A rule's postings mostly bind entities whose tags fall in one of a few
// orders (the entity that set off the match is the newest, the others keep
// their ages), so the recency lists of a rule that binds only facts are
// sorted by trying the last orders found first (see ReadFactRecencyList).
constexpr uint32_t ORDERED_BINDINGS = 16;
constexpr size_t ORDERS_KEPT = 2;

// Where each place of a recency list takes its tag from, for bases of as
// many bindings whose bindings without an entity sit at the same positions.
struct RecencyOrder {
    uint32_t count = 0;
    uint32_t withoutEntity = 0;
    uint8_t from[ORDERED_BINDINGS];
};

// What the agenda knows of a rule (disjunct)'s bindings, kept per rule
// until the rule goes. Whether it binds facts only: a bound fact keeps its
// time tag, so the postings of such a rule read their tags when they are
// placed (and a posting dropped before that never reads them); an instance
// takes a new time tag when it is matched again, so other postings read
// theirs when posted. And which of the first 64 bindings come from negated
// joins: those never hold an entity, so their records are not read.
struct RuleBindings {
    bool factsOnly;
    uint64_t negated;
    // For bases of placesFor bindings (at most ORDERED_BINDINGS): the
    // positions of those that are not negated, in order.
    uint32_t placesFor = 0;
    uint32_t placeCount = 0;
    uint8_t places[ORDERED_BINDINGS];
    // For each position, the part of the recency list (between negated
    // positions) its tag stays in.
    uint8_t partBegin[ORDERED_BINDINGS];
    uint8_t partEnd[ORDERED_BINDINGS];
    // The orders found last, the latest first.
    size_t ordersKnown = 0;
    RecencyOrder orders[ORDERS_KEPT];
};

std::unordered_map<const struct defrule *, RuleBindings> KnownRules;
const struct defrule *LastRuleAsked = nullptr;
RuleBindings *LastRuleBindings = nullptr;

// The recency list read last in one pass over activations, with the alpha
// matches it was read from and the position each of its tags came from.
// Postings that follow one another mostly come from one drive and bind the
// same alpha matches but at one position, so such a posting of the same
// rule gets this list with that one tag taken out and the new one put in,
// instead of reading and sorting all its tags. Nothing is freed during a
// pass, so within it an alpha match at the same address is the same.
struct RecencyReuse {
    const struct defrule *rule = nullptr;
    uint32_t count = 0;
    const struct alphaMatchRecord *alphas[ORDERED_BINDINGS];
    int64_t tags[ORDERED_BINDINGS];
    uint8_t from[ORDERED_BINDINGS];
    uint8_t slotOf[ORDERED_BINDINGS];
};

uint64_t NegatedPositions(struct joinNode *join)
{
    uint64_t positions = 0;
    for (; join != nullptr; join = join->parent)
        if (join->isNegated && join->depth >= 1 && join->depth <= 64) positions |= uint64_t{1} << (join->depth - 1);
    return positions;
}

[[gnu::noinline]] RuleBindings &LearnBindings(struct defrule *rule)
{
    auto found = KnownRules.find(rule);
    if (found == KnownRules.end()) {
        RuleBindings fresh;
        fresh.factsOnly = JoinsMatchOnlyFacts(rule->lastJoin);
        fresh.negated = NegatedPositions(rule->lastJoin);
        found = KnownRules.emplace(rule, fresh).first;
    }
    LastRuleAsked = rule;
    LastRuleBindings = &found->second;
    return found->second;
}

// Postings come mostly from one rule after another, so the rule asked last
// is answered without a search.
inline RuleBindings &BindingsOf(struct defrule *rule)
{
    if (rule == LastRuleAsked) return *LastRuleBindings;
    return LearnBindings(rule);
}

bool BindsOnlyFacts(struct defrule *rule) { return BindingsOf(rule).factsOnly; }

void ForgetRule(struct defrule *rule)
{
    KnownRules.erase(rule);
    if (rule == LastRuleAsked) LastRuleAsked = nullptr;
}

int64_t TagNow(struct partialMatchRecord *match, uint32_t position)
{
    struct entityHeader *entity = BoundEntity(match, position);
    return entity != nullptr ? (int64_t)(int32_t)entity->timeTag : NO_ENTITY;
}

// Sorts tags read in a basis's order into the recency list: each tag goes
// before the older tags since the last binding without an entity, after
// equal ones. Inserting tag by tag gives what swapping neighbours with
// entities until decreasing gives, with nothing moving across a binding
// without one; a tag no newer than the one before it (the usual case)
// stays where it is after one comparison. What moved holds for each tag
// (the bindings of a sorted copy, or where the tags came from), when
// given, moves with it.
template <typename Companion> void SortIntoRecencyOrder(int64_t *tags, Companion *moved, uint32_t count)
{
    uint32_t runStart = 0;
    for (uint32_t i = 0; i < count; i++) {
        int64_t tag = tags[i];
        if (tag == NO_ENTITY) {
            runStart = i + 1;
            continue;
        }
        if (i == runStart || tags[i - 1] >= tag) continue;
        uint32_t j = i;
        if (moved == nullptr) {
            for (; j > runStart && tags[j - 1] < tag; j--) tags[j] = tags[j - 1];
        } else {
            Companion companion = moved[i];
            for (; j > runStart && tags[j - 1] < tag; j--) {
                tags[j] = tags[j - 1];
                moved[j] = moved[j - 1];
            }
            moved[j] = companion;
        }
        tags[j] = tag;
    }
}

// Scratch space of SortedTimeTags: the copy's time tags, read once.
std::vector<int64_t> CopyTags;

// A copy of the basis whose bindings are sorted by decreasing time tag of
// their entities, as they are now; a binding without an entity stays in
// place and nothing moves across it. Made on an activation's first
// comparison by a walk (a batch sorts its copy with its recency list, see
// SortRecencyList).
struct partialMatchRecord *SortedTimeTags(struct partialMatchRecord *basis)
{
    struct partialMatchRecord *copy = DuplicatePartialMatch(basis, 0, 0);
    CopyTags.resize(copy->bindCount);
    for (uint32_t i = 0; i < copy->bindCount; i++) CopyTags[i] = TagNow(copy, i);
    SortIntoRecencyOrder(CopyTags.data(), copy->bindings, copy->bindCount);
    return copy;
}

bool RecencyStrategy() { return Strategy == LEX_STRATEGY || Strategy == MEA_STRATEGY; }

// The time tag of a binding of a rule's basis in a recency list: none for
// a negated join's binding, whose record is not read.
inline int64_t BasisTag(struct partialMatchRecord *basis, uint32_t position, uint64_t negated)
{
    if (position < 64 && (negated >> position) & 1) return NO_ENTITY;
    return TagNow(basis, position);
}

// Reads what placing compares of the entities bound in the basis: the
// first pattern's tag, and for the recency strategies the bindings' time
// tags, which SortRecencyList turns into the recency list once the
// activation is placed (many postings never are).
void ReadEntityTags(struct activationRecord *activation)
{
    struct partialMatchRecord *basis = activation->basis;
    activation->firstTag = FirstPatternTag(basis);
    if (!RecencyStrategy()) {
        activation->entityKeysRead = KEYS_READY;
        return;
    }
    int64_t *tags = RecencyOf(activation);
    if (activation->sortedBasis != nullptr) {
        activation->entityKeysRead = KEYS_READY;
        // The order of the sorted copy stays as it was made; only the tags
        // are read again.
        for (uint32_t i = 0; i < activation->recencyCount; i++) tags[i] = TagNow(activation->sortedBasis, i);
        return;
    }
    activation->entityKeysRead = KEYS_TAGS_READ;
    uint64_t negated = BindingsOf(activation->rule).negated;
    for (uint32_t i = 0; i < basis->bindCount; i++) tags[i] = BasisTag(basis, i, negated);
}

// The recency list from the bindings' time tags read in the basis's order
// (see SortIntoRecencyOrder). An instance can take a newer time tag later,
// but the order stays the one of the first placement, as the sorted copy
// keeps it: a rule that binds more than facts gets its copy here, sorted
// with the list (a list read from a copy is in its order already).
void SortRecencyList(struct activationRecord *activation)
{
    activation->entityKeysRead = KEYS_READY;
    if (activation->sortedBasis != nullptr) return;
    union partialMatchBinding *moved = nullptr;
    if (!BindsOnlyFacts(activation->rule)) {
        activation->sortedBasis = DuplicatePartialMatch(activation->basis, 0, 0);
        moved = activation->sortedBasis->bindings;
    }
    SortIntoRecencyOrder(RecencyOf(activation), moved, activation->recencyCount);
}

// Lays the tags of a fact-only basis, read in its order, into the recency
// list in a known order, if the list comes out sorted as the recency
// strategies read it (see SortIntoRecencyOrder). A fact's tag identifies
// it, so the sorted list is the one insertion gives, whichever of equal
// tags goes first; and an order found for bindings without an entity at
// the same positions moves nothing across them.
bool LayInOrder(const RecencyOrder &order, const int64_t *read, uint32_t count, int64_t *tags)
{
    int64_t before = INT64_MAX;
    for (uint32_t i = 0; i < count; i++) {
        int64_t tag = read[order.from[i]];
        if (tag > before && before != NO_ENTITY) return false;
        tags[i] = tag;
        before = tag;
    }
    return true;
}

// The positions of a rule's bases of count bindings that are not negated.
void LearnPlaces(RuleBindings &known, uint32_t count)
{
    known.placesFor = count;
    known.placeCount = 0;
    for (uint32_t i = 0; i < count; i++)
        if (((known.negated >> i) & 1) == 0) known.places[known.placeCount++] = (uint8_t)i;
    uint32_t begin = 0;
    for (uint32_t i = 0; i <= count; i++) {
        if (i < count && ((known.negated >> i) & 1) == 0) continue;
        for (uint32_t j = begin; j < i; j++) {
            known.partBegin[j] = (uint8_t)begin;
            known.partEnd[j] = (uint8_t)i;
        }
        if (i < count) {
            known.partBegin[i] = (uint8_t)i;
            known.partEnd[i] = (uint8_t)(i + 1);
        }
        begin = i + 1;
    }
}

// Moves a tag of the kept list to a neighbouring slot, with where it came
// from.
void MoveReusedTag(RecencyReuse &last, uint32_t from, uint32_t to)
{
    last.tags[to] = last.tags[from];
    last.from[to] = last.from[from];
    last.slotOf[last.from[to]] = (uint8_t)to;
}

// The recency list of a basis from the one read last (see RecencyReuse),
// when the basis binds the same alpha matches at every position that is
// not negated but one, and that one has an entity; false otherwise.
bool ReuseRecencyList(RecencyReuse &last, const RuleBindings &known, const struct partialMatchRecord *basis,
                      int64_t *tags)
{
    const uint32_t count = basis->bindCount;
    uint32_t changed = count;
    for (uint32_t k = 0; k < known.placeCount; k++) {
        uint32_t i = known.places[k];
        if (basis->bindings[i].alpha == last.alphas[i]) continue;
        if (changed != count) return false;
        changed = i;
    }
    if (changed != count) {
        const struct alphaMatchRecord *alpha = basis->bindings[changed].alpha;
        if (alpha == nullptr || alpha->entity == nullptr) return false;
        const int64_t tag = (int32_t)alpha->entity->timeTag;
        const uint32_t begin = known.partBegin[changed], end = known.partEnd[changed];
        uint32_t slot = last.slotOf[changed];
        // The new tag takes the old one's slot, then moves up or down its
        // part until the part descends again.
        if (tag > last.tags[slot]) {
            for (; slot > begin && last.tags[slot - 1] < tag; slot--) MoveReusedTag(last, slot - 1, slot);
        } else {
            for (; slot + 1 < end && last.tags[slot + 1] > tag; slot++) MoveReusedTag(last, slot + 1, slot);
        }
        last.tags[slot] = tag;
        last.from[slot] = (uint8_t)changed;
        last.slotOf[changed] = (uint8_t)slot;
        last.alphas[changed] = alpha;
    }
    std::copy(last.tags, last.tags + count, tags);
    return true;
}

// Keeps a list read in full for the postings after it, when its basis has
// entities at every position that is not negated (else forgets the last).
void RememberOrForget(RecencyReuse *last, const struct activationRecord *activation, const RuleBindings &known,
                      uint32_t withoutEntity, const uint8_t *from)
{
    const uint32_t count = activation->recencyCount;
    if (withoutEntity != ((uint32_t)known.negated & ((uint32_t{1} << count) - 1))) {
        last->rule = nullptr;
        return;
    }
    last->rule = activation->rule;
    last->count = count;
    for (uint32_t i = 0; i < count; i++) last->alphas[i] = activation->basis->bindings[i].alpha;
    std::copy(RecencyOf(activation), RecencyOf(activation) + count, last->tags);
    std::copy(from, from + count, last->from);
    for (uint32_t slot = 0; slot < count; slot++) last->slotOf[from[slot]] = (uint8_t)slot;
}

// The recency list of a rule that binds only facts, read and sorted in one
// pass over the bindings, trying the orders found last first (or, within
// a pass that keeps the list read last, from that list). Inline in its one
// caller, which runs for every activation placed.
[[gnu::always_inline]] inline void ReadFactRecencyList(struct activationRecord *activation, RuleBindings &known,
                                                       RecencyReuse *last)
{
    struct partialMatchRecord *basis = activation->basis;
    int64_t *tags = RecencyOf(activation);
    const uint32_t count = basis->bindCount;
    if (count > ORDERED_BINDINGS) {
        for (uint32_t i = 0; i < count; i++) tags[i] = BasisTag(basis, i, known.negated);
        SortIntoRecencyOrder<uint8_t>(tags, nullptr, count);
        return;
    }
    if (known.placesFor != count) LearnPlaces(known, count);
    if (last != nullptr && last->rule == activation->rule && last->count == count &&
        ReuseRecencyList(*last, known, basis, tags))
        return;
    int64_t read[ORDERED_BINDINGS];
    uint32_t withoutEntity = (uint32_t)known.negated & ((uint32_t{1} << count) - 1);
    for (uint32_t i = 0; i < count; i++) read[i] = NO_ENTITY;
    for (uint32_t k = 0; k < known.placeCount; k++) {
        uint32_t i = known.places[k];
        int64_t tag = TagNow(basis, i);
        read[i] = tag;
        if (tag == NO_ENTITY) withoutEntity |= uint32_t{1} << i;
    }
    for (size_t k = 0; k < known.ordersKnown; k++) {
        const RecencyOrder &order = known.orders[k];
        if (order.count != count || order.withoutEntity != withoutEntity) continue;
        if (!LayInOrder(order, read, count, tags)) continue;
        if (k != 0) std::swap(known.orders[0], known.orders[k]);
        if (last != nullptr) RememberOrForget(last, activation, known, withoutEntity, known.orders[0].from);
        return;
    }
    // A new order: sorted by insertion, then kept in front.
    RecencyOrder found;
    found.count = count;
    found.withoutEntity = withoutEntity;
    for (uint32_t i = 0; i < count; i++) {
        tags[i] = read[i];
        found.from[i] = (uint8_t)i;
    }
    SortIntoRecencyOrder(tags, found.from, count);
    size_t kept = std::min(known.ordersKnown + 1, ORDERS_KEPT);
    for (size_t k = kept - 1; k > 0; k--) known.orders[k] = known.orders[k - 1];
    known.orders[0] = found;
    known.ordersKnown = kept;
    if (last != nullptr) RememberOrForget(last, activation, known, withoutEntity, found.from);
}

// What placing compares, read now. A rule that binds only facts reads its
// recency list straight into order.
void ReadEntityKeys(struct activationRecord *activation, RecencyReuse *last = nullptr)
{
    if (!RecencyStrategy()) {
        ReadEntityTags(activation);
        return;
    }
    RuleBindings &known = BindingsOf(activation->rule);
    if (activation->sortedBasis != nullptr || !known.factsOnly) {
        ReadEntityTags(activation);
        SortRecencyList(activation);
        return;
    }
    activation->entityKeysRead = KEYS_READY;
    activation->firstTag = FirstPatternTag(activation->basis);
    ReadFactRecencyList(activation, known, last);
}

// lex: the recency lists compared position by position, the more recent
// entity first (an entity before none); then the longer list, the more
// complex rule, and the older activation.
bool RecencyBefore(const struct activationRecord *a, const struct activationRecord *b)
{
    const int64_t *aTags = RecencyOf(a), *bTags = RecencyOf(b);
    uint32_t common = std::min(a->recencyCount, b->recencyCount);
    for (uint32_t i = 0; i < common; i++)
        if (aTags[i] != bTags[i]) return aTags[i] > bTags[i];
    if (a->recencyCount != b->recencyCount) return a->recencyCount > b->recencyCount;
    if (a->complexity != b->complexity) return a->complexity > b->complexity;
    return a->timeTag < b->timeTag;
}

struct partialMatchRecord *SortedBasisOf(struct activationRecord *activation)
{
    if (activation->sortedBasis == nullptr) activation->sortedBasis = SortedTimeTags(activation->basis);
    return activation->sortedBasis;
}

// lex as a walk reads it: the sorted copies' entities as they are now.
bool RecencyBeforeNow(struct activationRecord *added, struct activationRecord *existing)
{
    struct partialMatchRecord *young = SortedBasisOf(added);
    struct partialMatchRecord *old = SortedBasisOf(existing);
    uint32_t common = std::min(young->bindCount, old->bindCount);
    for (uint32_t i = 0; i < common; i++) {
        int64_t youngTag = TagNow(young, i), oldTag = TagNow(old, i);
        if (youngTag != oldTag) return youngTag > oldTag;
    }
    if (young->bindCount != old->bindCount) return young->bindCount > old->bindCount;
    if (added->complexity != existing->complexity) return added->complexity > existing->complexity;
    return added->timeTag < existing->timeTag;
}

// Whether activation a goes before b on an agenda under strategy S: higher
// salience first, then the strategy, then the older activation where the
// strategy leaves a tie (depth and breadth decide by age alone).
template <int S> bool Before(const struct activationRecord *a, const struct activationRecord *b)
{
    if (a->salience != b->salience) return a->salience > b->salience;
    if constexpr (S == DEPTH_STRATEGY) {
        return a->timeTag > b->timeTag;
    } else if constexpr (S == BREADTH_STRATEGY) {
        return a->timeTag < b->timeTag;
    } else if constexpr (S == COMPLEXITY_STRATEGY || S == SIMPLICITY_STRATEGY) {
        if (a->complexity != b->complexity)
            return (S == COMPLEXITY_STRATEGY) ? a->complexity > b->complexity : a->complexity < b->complexity;
        return a->timeTag < b->timeTag;
    } else if constexpr (S == RANDOM_STRATEGY) {
        if (a->randomValue != b->randomValue) return a->randomValue < b->randomValue;
        return a->timeTag < b->timeTag;
    } else {
        // mea: first the first pattern's tag: positive tags, newest first,
        // before the others, which go lowest first.
        if (S == MEA_STRATEGY && a->firstTag != b->firstTag)
            return (b->firstTag < a->firstTag) ? a->firstTag > 0 : !(b->firstTag > 0);
        return RecencyBefore(a, b);
    }
}

template <int S> struct PlacementOrder {
    bool operator()(const struct activationRecord *a, const struct activationRecord *b) const
    {
        return Before<S>(a, b);
    }
};

// Calls visit with the strategy in force as a compile-time constant, so
// that the loops it runs compare without a switch per comparison.
template <typename Visit> decltype(auto) ForStrategy(Visit &&visit)
{
    switch (Strategy) {
    case BREADTH_STRATEGY: return visit(std::integral_constant<int, BREADTH_STRATEGY>());
    case LEX_STRATEGY: return visit(std::integral_constant<int, LEX_STRATEGY>());
    case MEA_STRATEGY: return visit(std::integral_constant<int, MEA_STRATEGY>());
    case COMPLEXITY_STRATEGY: return visit(std::integral_constant<int, COMPLEXITY_STRATEGY>());
    case SIMPLICITY_STRATEGY: return visit(std::integral_constant<int, SIMPLICITY_STRATEGY>());
    case RANDOM_STRATEGY: return visit(std::integral_constant<int, RANDOM_STRATEGY>());
    default: return visit(std::integral_constant<int, DEPTH_STRATEGY>());
    }
}

// Whether the activation being placed by a walk goes before one on the
// agenda, from their entities as they are now.
bool BeforeNow(struct activationRecord *added, struct activationRecord *existing)
{
    if (Strategy != LEX_STRATEGY && Strategy != MEA_STRATEGY) {
        return ForStrategy([&](auto strategy) { return Before<decltype(strategy)::value>(added, existing); });
    }
    if (added->salience != existing->salience) return added->salience > existing->salience;
    if (Strategy == MEA_STRATEGY) {
        int32_t addedTag = FirstPatternTag(added->basis), existingTag = FirstPatternTag(existing->basis);
        if (addedTag != existingTag) return (existingTag < addedTag) ? addedTag > 0 : !(existingTag > 0);
    }
    return RecencyBeforeNow(added, existing);
}

struct PlacementOrderNow {
    bool operator()(struct activationRecord *a, struct activationRecord *b) const { return a != b && BeforeNow(a, b); }
};

// Links the activation between two neighbours of a list (null: its end).
void LinkBetween(struct activationRecord **first, struct agendaIndex *state, struct activationRecord *activation,
                 struct activationRecord *previous, struct activationRecord *following)
{
    activation->previous = previous;
    activation->next = following;
    if (previous == nullptr) *first = activation;
    else previous->next = activation;
    if (following != nullptr) following->previous = activation;
    else if (state != nullptr) state->last = activation;
    if (state != nullptr) state->length++;
}

void ClearAnchors(struct agendaIndex *state)
{
    for (struct activationRecord *anchor : state->anchors) anchor->anchored = 0;
    state->anchors.clear();
    state->excessSteps = 0;
}

void LayAnchors(struct activationRecord *first, struct agendaIndex *state)
{
    ClearAnchors(state);
    size_t position = 0;
    for (struct activationRecord *a = first; a != nullptr; a = a->next, position++) {
        if (position % ANCHOR_SPACING != ANCHOR_SPACING - 1) continue;
        a->anchored = 1;
        state->anchors.push_back(a);
    }
}

// An anchor leaving the list hands its place to a neighbour that is not
// one, or goes from the anchors.
[[gnu::noinline]] void DropAnchor(struct agendaIndex *state, struct activationRecord *anchor)
{
    auto &anchors = state->anchors;
    auto at = ForStrategy([&](auto strategy) {
        return std::lower_bound(anchors.begin(), anchors.end(), anchor, PlacementOrder<decltype(strategy)::value>());
    });
    // A list with anchors is in order, so the search finds it; should it
    // miss, a scan keeps a stale anchor from staying behind.
    if (at == anchors.end() || *at != anchor) at = std::find(anchors.begin(), anchors.end(), anchor);
    anchor->anchored = 0;
    if (at == anchors.end()) return;
    struct activationRecord *stand = nullptr;
    if (anchor->next != nullptr && !anchor->next->anchored) stand = anchor->next;
    else if (anchor->previous != nullptr && !anchor->previous->anchored) stand = anchor->previous;
    if (stand == nullptr) {
        anchors.erase(at);
        return;
    }
    stand->anchored = 1;
    *at = stand;
}

// Scratch space of SortBatch, kept between batches.
std::vector<struct activationRecord *> MergeSpace;
std::vector<size_t> RunStarts;

// Merges two neighbouring runs in order, [first, middle) and [middle, last),
// into out. Postings of a later run mostly go before those of an earlier
// one, overlapping little, so the part of the later run that goes before
// the whole earlier one and the part of the earlier run that goes after
// the whole later one are found by binary searches and copied as they are;
// only what lies between is merged. (The order is strict: no two postings
// tie.)
template <typename Order>
void MergeRuns(Order order, struct activationRecord **first, struct activationRecord **middle,
               struct activationRecord **last, struct activationRecord **out)
{
    struct activationRecord *earliest = *first;
    struct activationRecord **later = std::partition_point(
        middle, last, [&](const struct activationRecord *a) { return order(a, earliest); });
    out = std::copy(middle, later, out);
    if (later == last) {
        std::copy(first, middle, out);
        return;
    }
    struct activationRecord *latest = last[-1];
    struct activationRecord **tail = std::partition_point(
        first, middle, [&](const struct activationRecord *a) { return !order(latest, a); });
    out = std::merge(first, tail, later, last, out, order);
    std::copy(tail, middle, out);
}

// Sorts a batch of postings by the placement order. Postings come mostly
// as a few runs in order or in reverse order, so the runs are found (those
// in reverse turned round) and merged pairwise.
template <int S> void SortBatch(struct activationRecord **batch, size_t count)
{
    if (count < 2) return;
    PlacementOrder<S> order;
    RunStarts.clear();
    for (size_t start = 0; start < count;) {
        RunStarts.push_back(start);
        size_t end = start + 1;
        if (end < count && order(batch[end], batch[start])) {
            while (end < count && order(batch[end], batch[end - 1])) end++;
            std::reverse(batch + start, batch + end);
        } else {
            while (end < count && !order(batch[end], batch[end - 1])) end++;
        }
        start = end;
    }
    if (RunStarts.size() < 2) return;
    RunStarts.push_back(count);
    MergeSpace.resize(count);
    struct activationRecord **from = batch, **to = MergeSpace.data();
    while (RunStarts.size() > 2) {
        size_t kept = 0;
        for (size_t run = 0; run + 1 < RunStarts.size(); run += 2) {
            size_t begin = RunStarts[run], middle = RunStarts[run + 1];
            size_t end = (run + 2 < RunStarts.size()) ? RunStarts[run + 2] : middle;
            MergeRuns(order, from + begin, from + middle, from + end, to + begin);
            RunStarts[kept++] = begin;
        }
        RunStarts[kept++] = count;
        RunStarts.resize(kept);
        std::swap(from, to);
    }
    if (from != batch) std::copy(from, from + count, batch);
}

// Places a batch of activations on a list: sorts the batch, then merges it
// in one pass, each activation going before the first of the list it goes
// before. The walk that places them one after another finds the same gaps:
// one that goes before another in the batch never lands after it.
template <int S>
void PlaceBatch(struct activationRecord **first, struct agendaIndex *state, struct activationRecord **batch,
                size_t count)
{
    PlacementOrder<S> order;
    SortBatch<S>(batch, count);
    struct activationRecord *previous = nullptr;
    struct activationRecord *cursor = *first;
    bool inOrder = state != nullptr && !state->maybeUnsorted;
    if (inOrder && state->last != nullptr && Before<S>(state->last, batch[0])) {
        previous = state->last;
        cursor = nullptr;
    }
    // A batch small beside the list starts each walk at an anchor; a large
    // one is merged in one pass.
    bool jumps = inOrder && !state->anchors.empty() && count * ANCHOR_SPACING < state->length;
    size_t excess = 0;
    for (size_t i = 0; i < count; i++) {
        struct activationRecord *activation = batch[i];
        if (jumps && cursor != nullptr) {
            auto following = std::upper_bound(state->anchors.begin(), state->anchors.end(), activation, order);
            if (following != state->anchors.begin()) {
                struct activationRecord *anchor = following[-1];
                if (anchor == cursor || Before<S>(cursor, anchor)) {
                    previous = anchor;
                    cursor = anchor->next;
                }
            }
        }
        size_t steps = 0;
        while (cursor != nullptr && !Before<S>(activation, cursor)) {
            previous = cursor;
            cursor = cursor->next;
            steps++;
        }
        if (steps > LONGEST_WALK) excess += steps - LONGEST_WALK;
        LinkBetween(first, state, activation, previous, cursor);
        previous = activation;
    }
    if (inOrder && excess > 0) {
        state->excessSteps += excess;
        if (state->excessSteps >= state->length) LayAnchors(*first, state);
    }
}

void PlaceBatchByStrategy(struct activationRecord **first, struct agendaIndex *state,
                          struct activationRecord **batch, size_t count)
{
    if (count == 0) return;
    ForStrategy([&](auto strategy) { PlaceBatch<decltype(strategy)::value>(first, state, batch, count); });
}

// Closes the gaps dropped postings left, keeping the posting order.
void CompactPending(struct agendaIndex *state)
{
    size_t kept = 0;
    for (struct activationRecord *activation : state->pending) {
        if (activation == nullptr) continue;
        activation->pendingSlot = (uint32_t)kept;
        state->pending[kept++] = activation;
    }
    state->pending.resize(kept);
}

[[gnu::always_inline]] inline void AddPending(struct agendaIndex *state, struct activationRecord *activation)
{
    if (state->pending.size() >= 2 * state->pendingCount + 64) CompactPending(state);
    activation->pendingSlot = (uint32_t)state->pending.size();
    state->pending.push_back(activation);
    state->pendingCount++;
}

// Empties the batch once nothing waits in it.
void ClearPending(struct agendaIndex *state)
{
    state->pending.clear();
    state->pendingCount = 0;
    state->firstSought = false;
}

[[gnu::always_inline]] inline void RemovePending(struct agendaIndex *state, struct activationRecord *activation)
{
    state->pending[activation->pendingSlot] = nullptr;
    activation->pendingSlot = NOT_PENDING;
    if (--state->pendingCount == 0) ClearPending(state);
}

// Takes the postings waiting beside a module's agenda off their batch, in
// posting order, into activations.
void TakePending(struct agendaIndex *state, std::vector<struct activationRecord *> *activations)
{
    for (struct activationRecord *activation : state->pending) {
        if (activation == nullptr) continue;
        activation->pendingSlot = NOT_PENDING;
        activations->push_back(activation);
    }
    ClearPending(state);
}

// Reads what placing compares of a waiting posting, as far as not read yet.
template <int S> inline void CompleteKeys(struct activationRecord *activation, RecencyReuse *last)
{
    if (activation->entityKeysRead == KEYS_READY) return;
    if (activation->entityKeysRead == KEYS_UNREAD) ReadEntityKeys(activation, last);
    else if (S == LEX_STRATEGY || S == MEA_STRATEGY) SortRecencyList(activation);
}

// Places the postings waiting beside a module's agenda; every reader of the
// list calls this first.
void PlacePending(struct defruleModule *module)
{
    struct agendaIndex *state = module->agendaIndex;
    if (state == nullptr || state->pendingCount == 0) return;
    if (state->pending.size() != state->pendingCount) CompactPending(state);
    ForStrategy([&](auto strategy) {
        constexpr int S = decltype(strategy)::value;
        RecencyReuse last;
        for (struct activationRecord *activation : state->pending) {
            activation->pendingSlot = NOT_PENDING;
            CompleteKeys<S>(activation, &last);
        }
        PlaceBatch<S>(&module->agenda, state, state->pending.data(), state->pending.size());
    });
    ClearPending(state);
}

// Under lex or mea, whether one waiting posting goes before another, when
// both are of one rule that binds only facts, have one salience and bind
// the same alpha matches at every position that is not negated but one:
// their recency lists then hold the same tags but one, so the two tags at
// that position decide (equal tags leave the older activation first), and
// their keys need not be read. 1 before, 0 after, -1 when that does not
// hold.
template <int S> int OrderOneApart(const struct activationRecord *activation, const struct activationRecord *other)
{
    if (activation->rule != other->rule || activation->salience != other->salience) return -1;
    const uint32_t count = activation->recencyCount;
    if (count != other->recencyCount || count > ORDERED_BINDINGS || count == 0) return -1;
    RuleBindings &bindings = BindingsOf(activation->rule);
    if (!bindings.factsOnly || (bindings.negated & 1) != 0) return -1;
    if (bindings.placesFor != count) LearnPlaces(bindings, count);
    const union partialMatchBinding *mine = activation->basis->bindings, *theirs = other->basis->bindings;
    uint32_t changed = count;
    for (uint32_t k = 0; k < bindings.placeCount; k++) {
        const uint32_t i = bindings.places[k];
        if (mine[i].alpha == theirs[i].alpha) continue;
        if (changed != count) return -1;
        changed = i;
    }
    if (changed == count) return activation->timeTag < other->timeTag;
    const struct alphaMatchRecord *alpha = mine[changed].alpha, *theirAlpha = theirs[changed].alpha;
    if (alpha == nullptr || alpha->entity == nullptr || theirAlpha == nullptr || theirAlpha->entity == nullptr)
        return -1;
    const int32_t tag = (int32_t)alpha->entity->timeTag, theirTag = (int32_t)theirAlpha->entity->timeTag;
    if (tag == theirTag) return activation->timeTag < other->timeTag;
    // mea compares the first pattern's tags before the lists.
    if (S == MEA_STRATEGY && changed == 0) return (theirTag < tag) ? tag > 0 : !(theirTag > 0);
    return tag > theirTag;
}

// The one of two waiting postings that goes first under S, their keys read
// only when they are not one apart.
template <int S>
struct activationRecord *EarlierPosting(struct activationRecord *a, struct activationRecord *b, RecencyReuse *last)
{
    int before = OrderOneApart<S>(a, b);
    if (before < 0) {
        CompleteKeys<S>(a, last);
        CompleteKeys<S>(b, last);
        before = Before<S>(a, b);
    }
    return before ? a : b;
}

// The waiting posting that goes first under lex or mea. Postings come in
// runs, each one apart from the best of its run so far (mostly the one
// before it, which it mostly goes before); the best of each run is compared
// with the best found so far when the run ends, so only those read keys.
template <int S> struct activationRecord *FirstPendingByRecency(struct agendaIndex *state, RecencyReuse *last)
{
    struct activationRecord *first = nullptr, *runBest = nullptr;
    for (struct activationRecord *activation : state->pending) {
        if (activation == nullptr) continue;
        if (runBest != nullptr) {
            int before = OrderOneApart<S>(activation, runBest);
            if (before >= 0) {
                if (before) runBest = activation;
                continue;
            }
            first = (first == nullptr) ? runBest : EarlierPosting<S>(runBest, first, last);
        }
        runBest = activation;
    }
    first = (first == nullptr) ? runBest : EarlierPosting<S>(runBest, first, last);
    CompleteKeys<S>(first, last);
    return first;
}

// The run engine asks for the agenda's first activation, fires it, and the
// firing mostly takes the other postings down again before anything reads
// the agenda. So the first time the first activation is asked for after
// postings, one pass finds the waiting posting that goes first, and places
// it alone when it goes before the list's first activation (the list stays
// in order, and every other posting goes after it). The others wait on; the
// next read before the batch empties places them all, so a batch is passed
// over at most once before it is placed.
template <int S> void PlaceFirstPending(struct defruleModule *module, struct agendaIndex *state)
{
    PlacementOrder<S> order;
    struct activationRecord *first = nullptr;
    RecencyReuse last;
    if constexpr (S == LEX_STRATEGY || S == MEA_STRATEGY) {
        first = FirstPendingByRecency<S>(state, &last);
    } else {
        for (struct activationRecord *activation : state->pending) {
            if (activation == nullptr) continue;
            CompleteKeys<S>(activation, &last);
            if (first == nullptr || order(activation, first)) first = activation;
        }
    }
    state->firstSought = true;
    struct activationRecord *head = module->agenda;
    if (head != nullptr && !order(first, head)) return;
    RemovePending(state, first);
    LinkBetween(&module->agenda, state, first, nullptr, head);
}

// The whole list, with the postings waiting beside it placed.
struct activationRecord *PlacedAgenda(struct defruleModule *module)
{
    PlacePending(module);
    return module->agenda;
}

void Unlink(struct defruleModule *module, struct activationRecord *activation)
{
    struct agendaIndex *state = module->agendaIndex;
    if (activation->anchored) DropAnchor(state, activation);
    if (activation->previous == nullptr) module->agenda = activation->next;
    else activation->previous->next = activation->next;
    if (activation->next != nullptr) activation->next->previous = activation->previous;
    else if (state != nullptr) state->last = activation->previous;
    if (state != nullptr) state->length--;
    activation->previous = nullptr;
    activation->next = nullptr;
}

bool ListIsSortedNow(struct activationRecord *first)
{
    for (struct activationRecord *a = first; a != nullptr && a->next != nullptr; a = a->next)
        if (BeforeNow(a->next, a)) return false;
    return true;
}

// After a long walk: placing compares kept keys from now on, read afresh
// for the activations on the list, unless the list may be out of order and
// is.
void KeepKeys(struct defruleModule *module)
{
    struct agendaIndex *state = StateOf(module);
    if (state->keyed || state->foundUnsorted) return;
    // Under lex and mea an activation placed on an empty agenda has no
    // sorted copy until a walk first compares with it, and an instance it
    // binds may take a new time tag before that: reading its keys would fix
    // its order now, so the agenda walks on while one waits for its copy.
    if (RecencyStrategy())
        for (struct activationRecord *a = module->agenda; a != nullptr; a = a->next)
            if (a->sortedBasis == nullptr && !BindsOnlyFacts(a->rule)) return;
    if (state->maybeUnsorted) {
        if (!ListIsSortedNow(module->agenda)) {
            state->foundUnsorted = true;
            return;
        }
        state->maybeUnsorted = false;
    }
    for (struct activationRecord *a = module->agenda; a != nullptr; a = a->next) ReadEntityKeys(a);
    state->keyed = true;
}

// Back to walks: the waiting postings are placed first.
void DropKeys(struct defruleModule *module)
{
    struct agendaIndex *state = module->agendaIndex;
    if (state == nullptr || !state->keyed) return;
    PlacePending(module);
    state->keyed = false;
    ClearAnchors(state);
}

// After the agenda was re-sorted or emptied its list is in order.
void MarkInOrder(struct agendaIndex *state)
{
    state->maybeUnsorted = false;
    state->foundUnsorted = false;
}

void MarkMaybeUnsorted(struct defruleModule *module)
{
    DropKeys(module);
    struct agendaIndex *state = StateOf(module);
    state->maybeUnsorted = true;
    state->foundUnsorted = false;
}

// Takes an activation off its module's agenda, out of the batch when it
// waits there (the common case: most postings go again before anything
// reads the agenda); whether it was on it.
inline bool TakeOffAgenda(struct defruleModule *module, struct activationRecord *activation)
{
    if (activation->pendingSlot != NOT_PENDING) {
        RemovePending(module->agendaIndex, activation);
        return true;
    }
    if (activation->previous == nullptr && module->agenda != activation) return false;
    Unlink(module, activation);
    if (module->agenda == nullptr && module->agendaIndex != nullptr) MarkInOrder(module->agendaIndex);
    return true;
}

// Places an activation by a walk from the front of a list; a long walk on
// its module's own agenda makes the agenda keep keys.
void PlaceByWalk(struct activationRecord **first, struct defruleModule *module, struct activationRecord *activation)
{
    struct activationRecord *previous = nullptr;
    struct activationRecord *existing = *first;
    // lex and mea read the bindings of an activation placed on a non-empty
    // agenda in the order they have now, also later (what only facts bind
    // keeps its order anyway).
    if (existing != nullptr && (Strategy == LEX_STRATEGY || Strategy == MEA_STRATEGY) &&
        !BindsOnlyFacts(activation->rule))
        SortedBasisOf(activation);
    size_t passed = 0;
    for (; existing != nullptr; previous = existing, existing = existing->next, passed++)
        if (BeforeNow(activation, existing)) break;
    LinkBetween(first, module != nullptr ? StateOf(module) : nullptr, activation, previous, existing);
    if (module != nullptr && passed >= INDEXED_WALK) KeepKeys(module);
}

void ClearAgenda()
{
    ActivationCounter = 0;
    KnownRules.clear();
    LastRuleAsked = nullptr;
}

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

// The salience and certainty factor a posting takes: the rule's own unless
// an expression is evaluated now.
inline int SalienceAtActivation(struct defrule *rule)
{
    if (SalienceMode == WHEN_DEFINED || rule->dynamicSalience == nullptr) return rule->salience;
    return CurrentSalience(rule);
}

inline double RuleCfAtActivation(struct defrule *rule)
{
    if (rule->certaintyFactorExpression == nullptr || CfMode != WHEN_ACTIVATED) return rule->certaintyFactor;
    return CurrentRuleCf(rule);
}
// Under lex and mea, the sorted copies that placing the activations again
// one after another makes (in their order on the agenda, the list first):
// each meets a non-empty agenda and gets its copy (see PlaceByWalk), but
// the list's first, placed first, only when another shares its salience
// (and, under mea, its first pattern's tag), since placing that one
// compares with it. Only one placed on an empty agenda can lack a copy.
void CopyBasesAsPlacedAgain(const std::vector<struct activationRecord *> &activations, bool listed)
{
    if (!RecencyStrategy()) return;
    for (size_t i = listed ? 1 : 0; i < activations.size(); i++)
        if (activations[i]->sortedBasis == nullptr && !BindsOnlyFacts(activations[i]->rule))
            SortedBasisOf(activations[i]);
    struct activationRecord *first = activations.empty() ? nullptr : activations.front();
    if (!listed || first->sortedBasis != nullptr || BindsOnlyFacts(first->rule)) return;
    for (struct activationRecord *other : activations)
        if (other != first && other->salience == first->salience &&
            (Strategy != MEA_STRATEGY || FirstPatternTag(other->basis) == FirstPatternTag(first->basis))) {
            SortedBasisOf(first);
            return;
        }
}

// Places the activations again under the strategy in force, reading what
// they compare afresh: the same as inserting them one after another.
void ResortModuleAgenda(struct defruleModule *module)
{
    struct agendaIndex *state = StateOf(module);
    std::vector<struct activationRecord *> activations;
    for (struct activationRecord *a = module->agenda; a != nullptr; a = a->next) activations.push_back(a);
    bool listed = !activations.empty();
    TakePending(state, &activations);
    ClearAnchors(state);
    module->agenda = nullptr;
    state->last = nullptr;
    state->length = 0;
    state->keyed = false;
    MarkInOrder(state);
    for (struct activationRecord *a : activations) a->previous = a->next = nullptr;
    if (activations.size() <= INDEXED_WALK) {
        for (struct activationRecord *a : activations) {
            AgendaChangedFlag = 1;
            PlaceByWalk(&module->agenda, module, a);
        }
        return;
    }
    CopyBasesAsPlacedAgain(activations, listed);
    std::stable_sort(activations.begin(), activations.end(), PlacementOrderNow());
    struct activationRecord *previous = nullptr;
    for (struct activationRecord *a : activations) {
        LinkBetween(&module->agenda, state, a, previous, nullptr);
        previous = a;
    }
    AgendaChangedFlag = 1;
    KeepKeys(module);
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

namespace {

// The rules whose salience expression runs now, innermost last. Such a rule
// may not be deleted: that would free the expression and the rule while
// they are still read.
std::vector<struct defrule *> SalienceRules;

} // namespace

int SalienceEvaluationInProgress(void) { return SalienceRules.empty() ? 0 : 1; }

int SalienceBeingEvaluated(struct defrule *rule)
{
    for (struct defrule *disjunct = rule; disjunct != nullptr; disjunct = disjunct->nextDisjunct)
        if (std::find(SalienceRules.begin(), SalienceRules.end(), disjunct) != SalienceRules.end()) return 1;
    return 0;
}

int CurrentSalience(struct defrule *rule)
{
    if (SalienceMode == WHEN_DEFINED || rule->dynamicSalience == nullptr) return rule->salience;
    EvaluationErrorFlag = 0;
    DATA_OBJECT value;
    SalienceRules.push_back(rule);
    ComputeExpressionValue(rule->dynamicSalience, &value);
    SalienceRules.pop_back();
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
    if (!CertaintyInRange(certainty)) {
        ReportCfRangeError();
        ReportCfEvaluationError(RuleNameOf(rule));
        FlagEvaluationError(1);
        return rule->certaintyFactor;
    }
    rule->certaintyFactor = certainty;
    return certainty;
}
// Fills what a new activation holds beyond its rule, basis, time tag and
// salience, drawing its random value; it is on no list yet.
[[gnu::always_inline]] inline void FillActivation(struct activationRecord *activation, double certainty,
                                                  uint32_t recencyCount)
{
    activation->sortedBasis = nullptr;
    activation->randomValue = (short)SystemRandom();
    activation->ruleCf = certainty;
    activation->firingCf = -1.0;
    activation->fuzzyFiringCf = -1.0;
    activation->previous = nullptr;
    activation->next = nullptr;
    activation->complexity = (uint16_t)(activation->rule->complexity & 0x7FFu);
    activation->anchored = 0;
    activation->recencyCount = recencyCount;
    activation->pendingSlot = NOT_PENDING;
    activation->entityKeysRead = KEYS_UNREAD;
}

[[gnu::noinline]] void PostActivationInFull(struct defrule *rule, struct partialMatchRecord *basis);

// Most postings evaluate nothing, trace nothing, focus nothing and wait
// beside a keyed agenda until it is read (most are dropped before that):
// such a posting only fills its record and joins the batch, in a function
// small enough to need no registers saved; every other goes the full way.
void PostActivation(struct defrule *rule, struct partialMatchRecord *basis)
{
    struct agendaIndex *state = ModuleItemOf(rule)->agendaIndex;
    if (rule->autoFocus || rule->watchActivations || state == nullptr || !state->keyed ||
        (SalienceMode != WHEN_DEFINED && rule->dynamicSalience != nullptr) ||
        (rule->certaintyFactorExpression != nullptr && CfMode == WHEN_ACTIVATED) || !BindsOnlyFacts(rule)) {
        PostActivationInFull(rule, basis);
        return;
    }
    const uint32_t recencyCount = basis->bindCount;
    struct activationRecord *activation = NewActivationBlock(recencyCount);
    activation->rule = rule;
    activation->basis = basis;
    activation->timeTag = ActivationCounter++;
    activation->salience = rule->salience;
    struct activationRecord **slot = PartialMatchActivationSlot(basis);
    if (slot != nullptr && *slot != nullptr) {
        FreeActivationBlock(activation);
        return;
    }
    FillActivation(activation, rule->certaintyFactor, recencyCount);
    Activations++;
    if (slot != nullptr) *slot = activation;
    AgendaChangedFlag = 1;
    AddPending(state, activation);
}

void PostActivationInFull(struct defrule *rule, struct partialMatchRecord *basis)
{
    // A salience or certainty that fails to evaluate reports itself and
    // leaves the halt it asks for, but hands the error flag back as it was:
    // the network goes on matching after this, and its next test would take
    // a flag still set for its own failure (a negated pattern would count
    // as blocked, a pattern test as failed).
    short errorBefore = EvaluationErrorFlag;
    double certainty = RuleCfAtActivation(rule);
    if (rule->autoFocus) FocusOnModule(rule->header.moduleItem->theModule);
    uint32_t recencyCount = basis->bindCount;
    struct activationRecord *activation = NewActivationBlock(recencyCount);
    activation->rule = rule;
    activation->basis = basis;
    activation->timeTag = ActivationCounter++;
    activation->salience = (short)SalienceAtActivation(rule);
    EvaluationErrorFlag = errorBefore;
    struct activationRecord **slot = PartialMatchActivationSlot(basis);
    if (slot != nullptr && *slot != nullptr) {
        // The certainty or salience just evaluated refreshed this rule and
        // so posted this match's activation already: a match has one.
        FreeActivationBlock(activation);
        return;
    }
    FillActivation(activation, certainty, recencyCount);
    struct defruleModule *module = ModuleItemOf(rule);
    struct agendaIndex *state = StateOf(module);
    // One placed on an empty agenda gets no sorted copy (see KeepKeys).
    if (state->keyed && module->agenda == nullptr && state->pendingCount == 0 && RecencyStrategy() &&
        !BindsOnlyFacts(rule))
        DropKeys(module);
    if (state->keyed && !BindsOnlyFacts(rule)) ReadEntityTags(activation);
    Activations++;
    if (slot != nullptr) *slot = activation;
    if (rule->watchActivations) WriteActivationTrace("==> Activation ", activation);
    AgendaChangedFlag = 1;
    if (state->keyed) AddPending(state, activation);
    else PlaceByWalk(&module->agenda, module, activation);
}

void InsertActivation(struct activationRecord **agenda, struct activationRecord *activation)
{
    AgendaChangedFlag = 1;
    struct defruleModule *module = ModuleItemOf(activation->rule);
    if (agenda != &module->agenda || !StateOf(module)->keyed) {
        PlaceByWalk(agenda, (agenda == &module->agenda) ? module : nullptr, activation);
        return;
    }
    ReadEntityKeys(activation);
    PlacePending(module);
    PlaceBatchByStrategy(agenda, module->agendaIndex, &activation, 1);
}

struct activationRecord *AgendaTop(struct defruleModule *module)
{
    struct agendaIndex *state = module->agendaIndex;
    if (state == nullptr || state->pendingCount == 0) return module->agenda;
    if (state->firstSought) return PlacedAgenda(module);
    ForStrategy([&](auto strategy) { PlaceFirstPending<decltype(strategy)::value>(module, state); });
    return module->agenda;
}

int DetachActivation(struct activationRecord *activation)
{
    if (!TakeOffAgenda(ModuleItemOf(activation->rule), activation)) return 0;
    AgendaChangedFlag = 1;
    return 1;
}

[[gnu::noinline]] void DropActivationInFull(struct activationRecord *activation, int agendaFlag, int linkFlag);

// Most drops take a posting out of the batch it waits in, untraced and
// without a sorted copy; such a drop goes the short way.
void DropActivation(struct activationRecord *activation, int agendaFlag, int linkFlag)
{
    if (!agendaFlag || activation->pendingSlot == NOT_PENDING || activation->rule->watchActivations ||
        activation->sortedBasis != nullptr) {
        DropActivationInFull(activation, agendaFlag, linkFlag);
        return;
    }
    RemovePending(ModuleItemOf(activation->rule)->agendaIndex, activation);
    AgendaChangedFlag = 1;
    if (linkFlag) {
        struct activationRecord **slot = PartialMatchActivationSlot(activation->basis);
        if (slot != nullptr) *slot = nullptr;
    }
    Activations--;
    FreeActivationBlock(activation);
}

void DropActivationInFull(struct activationRecord *activation, int agendaFlag, int linkFlag)
{
    if (agendaFlag) {
        TakeOffAgenda(ModuleItemOf(activation->rule), activation);
        if (activation->rule->watchActivations) WriteActivationTrace("<== Activation ", activation);
        AgendaChangedFlag = 1;
    }
    if (linkFlag) {
        struct activationRecord **slot = PartialMatchActivationSlot(activation->basis);
        if (slot != nullptr) *slot = nullptr;
    }
    Activations--;
    if (activation->sortedBasis != nullptr) FreePartialMatch(activation->sortedBasis);
    FreeActivationBlock(activation);
}

struct activationRecord *NextActivation(struct activationRecord *activation)
{
    if (activation != nullptr) {
        PlacePending(ModuleItemOf(activation->rule));
        return activation->next;
    }
    struct defruleModule *module = DefruleModuleOf(nullptr);
    return (module != nullptr) ? PlacedAgenda(module) : nullptr;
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
    for (struct defrule *disjunct = rule; disjunct != nullptr; disjunct = disjunct->nextDisjunct) ForgetRule(disjunct);
    if (rule->header.moduleItem == nullptr) return;
    struct activationRecord *activation = PlacedAgenda(ModuleItemOf(rule));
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
    while (module != nullptr && PlacedAgenda(module) != nullptr) DropActivation(module->agenda, 1, 1);
}

void RefreshRuleActivations(struct defrule *rule)
{
    // The matches are posted as a drive posts them: a salience or factor
    // evaluated on the way may not assert or retract (a retraction would
    // take away the match being posted, or the next one of the walk).
    short matching = PatternMatchingInProgress;
    PatternMatchingInProgress = 1;
    for (struct defrule *disjunct = rule; disjunct != nullptr; disjunct = disjunct->nextDisjunct) {
        if (disjunct->lastJoin == nullptr) continue;
        for (struct partialMatchRecord *match = disjunct->lastJoin->betaMemory; match != nullptr;
             match = match->next) {
            struct activationRecord **slot = PartialMatchActivationSlot(match);
            if (slot == nullptr || match->isBlocked || *slot != nullptr) continue;
            PostActivation(disjunct, match);
        }
    }
    PatternMatchingInProgress = matching;
}

void ResortAgenda(struct defmodule *module)
{
    struct defruleModule *item = DefruleModuleOf(module);
    if (item != nullptr) ResortModuleAgenda(item);
}

namespace {

// The activation of the agenda with this address and time tag, or null when
// it has gone.
struct activationRecord *StillOnAgenda(struct defruleModule *item, struct activationRecord *wanted, uint32_t tag)
{
    for (struct activationRecord *a = PlacedAgenda(item); a != nullptr; a = a->next)
        if (a == wanted && a->timeTag == tag) return a;
    return nullptr;
}

// The first activation of the agenda not yet refreshed (by time tag), once
// a salience's evaluation has changed the agenda.
struct activationRecord *FirstNotRefreshed(struct defruleModule *item, const std::unordered_set<uint32_t> &refreshed)
{
    for (struct activationRecord *a = PlacedAgenda(item); a != nullptr; a = a->next)
        if (refreshed.count(a->timeTag) == 0) return a;
    return nullptr;
}

} // namespace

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
        // A dynamic salience may run code that changes the agenda (a
        // retraction takes activations away, this one among them): the walk
        // then goes on from the agenda as it is now, with the activations not
        // refreshed yet, and never reads one that may be gone.
        std::unordered_set<uint32_t> refreshed;
        for (struct activationRecord *a = PlacedAgenda(item); a != nullptr;) {
            uint32_t tag = a->timeTag;
            refreshed.insert(tag);
            short agendaChanged = AgendaChangedFlag;
            AgendaChangedFlag = 0;
            short salience = (short)CurrentSalience(a->rule);
            bool moved = AgendaChangedFlag != 0;
            AgendaChangedFlag |= agendaChanged;
            if (moved) a = StillOnAgenda(item, a, tag);
            if (a != nullptr && salience != a->salience) {
                // Out of order, and walked, until re-sorted below.
                if (!changed) DropKeys(item);
                changed = true;
                a->salience = salience;
            }
            a = moved ? FirstNotRefreshed(item, refreshed) : a->next;
        }
        // A list in order re-sorts into itself: only changed saliences (or a
        // list moved out of order from outside) change anything.
        bool unsorted = item->agendaIndex != nullptr && item->agendaIndex->maybeUnsorted;
        if (changed || unsorted) {
            ResortModuleAgenda(item);
        } else if (item->agenda != nullptr) {
            if (RecencyStrategy()) {
                std::vector<struct activationRecord *> listed;
                for (struct activationRecord *a = PlacedAgenda(item); a != nullptr; a = a->next) listed.push_back(a);
                CopyBasesAsPlacedAgain(listed, true);
            }
            AgendaChangedFlag = 1;
        }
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
    if (strategy != old) {
        PushCurrentModule();
        // Postings still waiting are placed under the strategy they came
        // under first (lex and mea fix the order of their bindings then).
        ForEachRuleModule(nullptr, [](struct defmodule *each) {
            struct defruleModule *item = DefruleModuleOf(each);
            if (item != nullptr) PlacePending(item);
        });
        Strategy = strategy;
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
    struct defruleModule *module = ModuleItemOf(activation->rule);
    // A waiting posting is placed by the salience it was posted with.
    PlacePending(module);
    MarkMaybeUnsorted(module);
    activation->salience = (short)value;
    return old;
}

int MoveActivationToTop(struct activationRecord *activation)
{
    struct defruleModule *module = ModuleItemOf(activation->rule);
    if (PlacedAgenda(module) == activation) return 1;
    MarkMaybeUnsorted(module);
    DetachActivation(activation);
    LinkBetween(&module->agenda, module->agendaIndex, activation, nullptr, module->agenda);
    AgendaChangedFlag = 1;
    return 1;
}

int DeleteActivation(struct activationRecord *activation)
{
    if (activation == nullptr) DiscardAllActivations();
    else DropActivation(activation, 1, 1);
    return 1;
}

void EntityTimeTagChanging(void)
{
    if (Strategy != LEX_STRATEGY && Strategy != MEA_STRATEGY) return;
    for (struct defmodule *each = GetNextDefmodule(nullptr); each != nullptr; each = GetNextDefmodule(each)) {
        struct defruleModule *item = DefruleModuleOf(each);
        if (item == nullptr) continue;
        struct agendaIndex *state = item->agendaIndex;
        if (item->agenda == nullptr && (state == nullptr || state->pendingCount == 0)) continue;
        // Postings waiting in the batch go where the tags read so far put
        // them; from now on walks compare the entities.
        MarkMaybeUnsorted(item);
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
