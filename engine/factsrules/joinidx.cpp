// joinidx.cpp: indexes of join memories. A join whose test begins with an
// equality of a slot of the entering fact and a slot of an earlier pattern's
// fact (among comparisons that cannot fail with an error) can skip every
// match whose compared values differ: such a pair fails one of those
// equalities without evaluating anything else, so skipping it changes
// nothing. Each
// bucket keeps its matches in memory order, so the matches met are those the
// full scan would have passed, in the same order. A join builds an index of a
// long memory when it scans it a second time before most of it has changed,
// and keeps it up to date from then on.
#include "joinidx.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <vector>

#include "expressn.h"
#include "factgen.h"
#include "factmngr.h"
#include "match.h"
#include "multifld.h"
#include "object.h"
#include "objrtfnx.h"
#include "pattern.h"
#include "rulebld.h"

namespace {

constexpr size_t INDEX_THRESHOLD = 16;

// The compared values of one match, one per equality the index keys on,
// folded into a number. Matches whose values differ but fold alike share a
// bucket; that costs a comparison, never a match, since every candidate is
// still given the whole join test, and a bucket still holds its matches in
// memory order.
constexpr uint32_t MAX_KEY_PARTS = 4;

struct Key {
    uint64_t folded = 0;
    bool operator==(const Key &other) const { return folded == other.folded; }
    void Add(unsigned short type, void *value)
    {
        folded = (folded ^ ((uint64_t)(uintptr_t)value + type)) * 0x9E3779B97F4A7C15ull;
        folded ^= folded >> 29;
    }
};

struct KeyHash {
    size_t operator()(const Key &key) const { return (size_t)key.folded; }
};

// Where one side's compared value is: the slot of a fact, narrowed to an
// item counted from the beginning or the end when the slot holds a
// multifield, or a single-field slot of an instance by its slot id.
struct Place {
    uint32_t slot = 0;
    bool narrowed = false;
    bool fromBeginning = true;
    uint32_t offset = 0;
    bool instanceSlot = false;
};

using Buckets = std::unordered_map<Key, std::vector<struct partialMatchRecord *>, KeyHash>;

} // namespace

// One equality the index keys on: a slot of the fact entering from the
// right against a slot of the fact at a position of the left match.
struct KeyPart {
    uint32_t leftPosition = 0;
    Place left;
    Place right;
};

struct joinMemoryIndex {
    bool usable = false;
    uint32_t partCount = 0;
    KeyPart parts[MAX_KEY_PARTS];
    bool leftBuilt = false;
    bool rightBuilt = false;
    // What keeping each side up to date has cost since the side was last
    // searched, against the matches it holds; see KeepOrDrop.
    size_t leftEntries = 0;
    size_t rightEntries = 0;
    size_t leftUpkeep = 0;
    size_t rightUpkeep = 0;
    // For a side not built: the long scans of its memory in a row that
    // found it much as the previous one left it, and the changes of the
    // memory since the last scan; see ScanWarrantsIndex.
    size_t leftScans = 0;
    size_t rightScans = 0;
    size_t leftChanges = 0;
    size_t rightChanges = 0;
    // The memory compared with matches entering from the right (the
    // parent's beta memory, or a negated join's own), newest last.
    Buckets leftBuckets;
    // The alpha memory of the right input, in its own order.
    Buckets rightBuckets;
    // An instance's slot can change before its matches are taken back (they
    // go when the change is matched), so the key each match was filed under
    // is kept to find it again.
    bool keysChange = false;
    std::unordered_map<struct partialMatchRecord *, Key> leftKeys;
    std::unordered_map<struct partialMatchRecord *, Key> rightKeys;
};

namespace {

bool IsNegatedOrClosing(const struct joinNode *join) { return join->isNegated || join->rightIsJoin; }

// The equalities the index is keyed by: every equality of two facts' slots
// among the leading conjuncts of the join test that compare slots (which
// cannot fail with an error), up to the first conjunct of another kind. A
// pair that differs in any of them fails the test at that conjunct, before
// anything that could report an error is evaluated.
struct joinMemoryIndex *AnalyseJoinTest(struct joinNode *join)
{
    auto *index = new joinMemoryIndex();
    join->memoryIndex = index;
    struct expr *test = join->joinTest;
    if (join->isFirst || join->rightIsJoin || test == nullptr) return index;
    struct expr *conjuncts = test;
    bool single = true;
    if (test->type == FUNCTION_CALL && test->value == FunctionRecordOfAnd) {
        conjuncts = test->argList;
        single = false;
    }
    for (struct expr *conjunct = conjuncts; conjunct != nullptr && index->partCount < MAX_KEY_PARTS;
         conjunct = single ? nullptr : conjunct->nextArg) {
        KeyPart part;
        if (conjunct->type == FACT_JOIN_SLOT_COMPARE) {
            struct factJoinSlotCompare record;
            ReadFactTestBitMap(conjunct->value, &record, FACT_TEST_WORDS(factJoinSlotCompare));
            if (record.flags != FACT_PASS_IF_EQUAL || record.otherPatternIndex == 0) continue;
            part.leftPosition = record.otherPatternIndex - 1;
            part.left.slot = record.otherSlot;
            part.right.slot = record.firstSlot;
        } else if (conjunct->type == FACT_JOIN_FIXED_COMPARE) {
            struct factJoinFixedCompare record;
            ReadFactTestBitMap(conjunct->value, &record, FACT_TEST_WORDS(factJoinFixedCompare));
            uint32_t pass = record.flags & (FACT_PASS_IF_EQUAL | FACT_PASS_IF_UNEQUAL);
            if (pass != FACT_PASS_IF_EQUAL || record.otherPatternIndex == 0) continue;
            part.leftPosition = record.otherPatternIndex - 1;
            part.left = {record.otherSlot, true, (record.flags & FACT_OTHER_FROM_BEGINNING) != 0, record.otherOffset};
            part.right = {record.firstSlot, true, (record.flags & FACT_FIRST_FROM_BEGINNING) != 0, record.firstOffset};
        } else if (conjunct->type == OBJ_JOIN_COMPARE_SLOTS) {
            struct objectComparison record;
            ReadObjectTestRecord(conjunct->value, &record, OBJECT_TEST_WORDS(objectComparison));
            uint32_t pass = record.flags & (OBJ_PASS_IF_EQUAL | OBJ_PASS_IF_UNEQUAL);
            // One side is the instance entering from the right (the join's
            // own pattern), the other one of an earlier pattern.
            bool firstOwn = record.firstPattern == join->depth;
            bool secondOwn = record.secondPattern == join->depth;
            uint32_t other = firstOwn ? record.secondPattern : record.firstPattern;
            if (pass != OBJ_PASS_IF_EQUAL || firstOwn == secondOwn || other == 0 || other >= join->depth) continue;
            part.leftPosition = other - 1;
            part.left.slot = firstOwn ? record.secondSlot : record.firstSlot;
            part.right.slot = firstOwn ? record.firstSlot : record.secondSlot;
            part.left.instanceSlot = part.right.instanceSlot = true;
            index->keysChange = true;
        } else if (conjunct->type == FACT_JOIN_COMPARE || conjunct->type == OBJ_JOIN_COMPARE_FIELD_SLOT ||
                   conjunct->type == OBJ_JOIN_COMPARE_FIELDS) {
            continue;
        } else {
            break;
        }
        index->parts[index->partCount++] = part;
    }
    index->usable = index->partCount > 0;
    return index;
}

struct joinMemoryIndex *IndexOf(struct joinNode *join)
{
    if (join->memoryIndex == nullptr) return AnalyseJoinTest(join);
    return join->memoryIndex;
}

// The compared value of the fact of an alpha match, or false when it has
// none.
bool ValueAt(struct alphaMatchRecord *alpha, const Place &place, unsigned short *type, void **value)
{
    if (alpha == nullptr || alpha->entity == nullptr) return false;
    if (place.instanceSlot) {
        // The current value, which the comparison reads.
        struct instanceSlot *slot = ObjectSlotValue(reinterpret_cast<INSTANCE_REC *>(alpha->entity), place.slot, 0);
        if (slot == nullptr) return false;
        *type = (unsigned short)slot->type;
        *value = slot->value;
        return true;
    }
    auto *fact = reinterpret_cast<struct factRecord *>(alpha->entity);
    if (fact->fields == nullptr || place.slot >= (uint32_t)fact->fields->fieldCount) return false;
    struct fieldEntry *field = &fact->fields->fields[place.slot];
    if (place.narrowed && field->type == MULTIFIELD) {
        auto *multifield = static_cast<struct multifieldBlock *>(field->value);
        int32_t at = place.fromBeginning ? (int32_t)place.offset : multifield->fieldCount - (int32_t)place.offset - 1;
        if (at < 0 || at >= multifield->fieldCount) return false;
        field = &multifield->fields[at];
    }
    *type = field->type;
    *value = field->value;
    return true;
}

bool LeftKey(const joinMemoryIndex *index, struct partialMatchRecord *match, Key *key)
{
    key->folded = index->partCount;
    for (uint32_t i = 0; i < index->partCount; i++) {
        const KeyPart &part = index->parts[i];
        if (part.leftPosition >= match->bindCount) return false;
        unsigned short type;
        void *value;
        if (!ValueAt(match->bindings[part.leftPosition].alpha, part.left, &type, &value)) return false;
        key->Add(type, value);
    }
    return true;
}

bool RightKey(const joinMemoryIndex *index, struct partialMatchRecord *match, Key *key)
{
    key->folded = index->partCount;
    for (uint32_t i = 0; i < index->partCount; i++) {
        unsigned short type;
        void *value;
        if (!ValueAt(match->bindings[0].alpha, index->parts[i].right, &type, &value)) return false;
        key->Add(type, value);
    }
    return true;
}

struct partialMatchRecord *LeftMemory(struct joinNode *join)
{
    return IsNegatedOrClosing(join) ? join->betaMemory : join->parent->betaMemory;
}

struct partialMatchRecord *RightMemory(struct joinNode *join)
{
    return static_cast<struct patternNodeBase *>(join->rightInput)->alphaFirst;
}

void AddLeft(joinMemoryIndex *index, struct partialMatchRecord *match)
{
    Key key;
    if (!LeftKey(index, match, &key)) return;
    index->leftBuckets[key].push_back(match);
    index->leftEntries++;
    if (index->keysChange) index->leftKeys[match] = key;
}

void AddRight(joinMemoryIndex *index, struct partialMatchRecord *match)
{
    Key key;
    if (!RightKey(index, match, &key)) return;
    index->rightBuckets[key].push_back(match);
    index->rightEntries++;
    if (index->keysChange) index->rightKeys[match] = key;
}

bool Remove(Buckets &buckets, const Key &key, struct partialMatchRecord *match)
{
    auto found = buckets.find(key);
    if (found == buckets.end()) return false;
    // Both sides keep their newest matches last, and matches mostly leave
    // newest first, so the search starts from the end.
    auto &matches = found->second;
    auto at = std::find(matches.rbegin(), matches.rend(), match);
    bool removed = at != matches.rend();
    if (removed) matches.erase(std::next(at).base());
    if (matches.empty()) buckets.erase(found);
    return removed;
}

// Takes a match out of one side under the key it was filed with.
bool RemoveFiled(joinMemoryIndex *index, bool left, struct partialMatchRecord *match)
{
    Key key;
    if (index->keysChange) {
        auto &keys = left ? index->leftKeys : index->rightKeys;
        auto found = keys.find(match);
        if (found == keys.end()) return false;
        key = found->second;
        keys.erase(found);
    } else if (!(left ? LeftKey(index, match, &key) : RightKey(index, match, &key))) {
        return false;
    }
    return Remove(left ? index->leftBuckets : index->rightBuckets, key, match);
}

// A side kept up to date through many changes of its memory but never
// searched in between costs more than building it again when it is next
// needed: once the changes since the last search pass a few times the
// matches it holds, the side is dropped, and the next scan of a long
// memory builds it again. A side that is searched often stays.
constexpr size_t UPKEEP_FACTOR = 4;
constexpr size_t UPKEEP_FLOOR = 256;

void KeepOrDrop(Buckets &buckets, bool *built, size_t *entries, size_t *upkeep, size_t *scans)
{
    if (++*upkeep < UPKEEP_FLOOR || *upkeep < UPKEEP_FACTOR * *entries) return;
    Buckets().swap(buckets);
    *built = false;
    *entries = 0;
    *upkeep = 0;
    *scans = 0;
}

void KeepOrDropLeft(joinMemoryIndex *index)
{
    KeepOrDrop(index->leftBuckets, &index->leftBuilt, &index->leftEntries, &index->leftUpkeep, &index->leftScans);
    if (!index->leftBuilt) index->leftKeys.clear();
}

void KeepOrDropRight(joinMemoryIndex *index)
{
    KeepOrDrop(index->rightBuckets, &index->rightBuilt, &index->rightEntries, &index->rightUpkeep, &index->rightScans);
    if (!index->rightBuilt) index->rightKeys.clear();
}

// A side is worth building only when its memory is scanned again before
// most of it has changed: building costs more than one scan, and a memory
// that is filled, scanned once and emptied again (as when a fact every match
// holds is modified) would pay for the build and its upkeep without being
// searched again.
bool ScanWarrantsIndex(size_t length, size_t *scans, size_t *changes)
{
    if (*changes >= length) *scans = 0;
    *changes = 0;
    return ++*scans >= 2;
}

void BuildLeft(struct joinNode *join, joinMemoryIndex *index)
{
    std::vector<struct partialMatchRecord *> memory;
    for (struct partialMatchRecord *match = LeftMemory(join); match != nullptr; match = match->next)
        memory.push_back(match);
    for (auto match = memory.rbegin(); match != memory.rend(); ++match) AddLeft(index, *match);
    index->leftBuilt = true;
    index->leftUpkeep = 0;
}

void BuildRight(struct joinNode *join, joinMemoryIndex *index)
{
    for (struct partialMatchRecord *match = RightMemory(join); match != nullptr; match = match->next)
        AddRight(index, match);
    index->rightBuilt = true;
    index->rightUpkeep = 0;
}

// The indexes of the joins whose left memory is this join's beta memory,
// built or not.
template <typename Visit> void ForJoinsReadingBetaMemory(struct joinNode *join, Visit visit)
{
    if (join->memoryIndex != nullptr && join->isNegated && join->memoryIndex->usable) visit(join->memoryIndex);
    // The closer of the group a join ends is its only child; the closer's
    // siblings are its parent's children.
    struct joinNode *first = join->firstChild;
    if (first != nullptr && first->rightIsJoin && first->rightInput == join) return;
    for (struct joinNode *child = first; child != nullptr; child = child->nextSibling) {
        if (IsNegatedOrClosing(child) || child->memoryIndex == nullptr || !child->memoryIndex->usable) continue;
        visit(child->memoryIndex);
    }
}

} // namespace

int IndexedCandidates(struct joinNode *join, struct partialMatchRecord *match, int direction,
                      struct indexedMatches *candidates)
{
    struct joinMemoryIndex *index = join->memoryIndex;
    if (index == nullptr || !index->usable) return 0;
    Key key;
    static std::vector<struct partialMatchRecord *> none;
    candidates->items = none.data();
    candidates->count = 0;
    if (direction == 0) {
        if (!index->rightBuilt) return 0;
        index->rightUpkeep = 0;
        candidates->reversed = 0;
        if (!LeftKey(index, match, &key)) return 1;
        auto found = index->rightBuckets.find(key);
        if (found == index->rightBuckets.end()) return 1;
        candidates->items = found->second.data();
        candidates->count = found->second.size();
        return 1;
    }
    if (!index->leftBuilt) return 0;
    index->leftUpkeep = 0;
    candidates->reversed = 1;
    if (!RightKey(index, match, &key)) return 1;
    auto found = index->leftBuckets.find(key);
    if (found == index->leftBuckets.end()) return 1;
    candidates->items = found->second.data();
    candidates->count = found->second.size();
    return 1;
}

void NoteMemoryScanned(struct joinNode *join, int direction, size_t length)
{
    if (length < INDEX_THRESHOLD || join->isFirst || join->rightIsJoin) return;
    struct joinMemoryIndex *index = IndexOf(join);
    if (!index->usable) return;
    if (direction == 0 && !index->rightBuilt && ScanWarrantsIndex(length, &index->rightScans, &index->rightChanges))
        BuildRight(join, index);
    if (direction == 1 && !index->leftBuilt && ScanWarrantsIndex(length, &index->leftScans, &index->leftChanges))
        BuildLeft(join, index);
}

void NoteBetaMatchStored(struct joinNode *join, struct partialMatchRecord *match)
{
    ForJoinsReadingBetaMemory(join, [match](joinMemoryIndex *index) {
        if (!index->leftBuilt) {
            index->leftChanges++;
            return;
        }
        AddLeft(index, match);
        KeepOrDropLeft(index);
    });
}

void NoteBetaMatchRemoved(struct joinNode *join, struct partialMatchRecord *match)
{
    ForJoinsReadingBetaMemory(join, [match](joinMemoryIndex *index) {
        if (!index->leftBuilt) {
            index->leftChanges++;
            return;
        }
        if (RemoveFiled(index, true, match)) index->leftEntries--;
        KeepOrDropLeft(index);
    });
}

void NoteAlphaMatchStored(struct patternNodeBase *node, struct partialMatchRecord *match)
{
    for (struct joinNode *join = node->firstEntryJoin; join != nullptr; join = join->nextOnRightInput) {
        struct joinMemoryIndex *index = join->memoryIndex;
        if (index == nullptr || !index->usable) continue;
        if (!index->rightBuilt) {
            index->rightChanges++;
            continue;
        }
        AddRight(index, match);
        KeepOrDropRight(index);
    }
}

void NoteAlphaMatchRemoved(struct patternNodeBase *node, struct partialMatchRecord *match)
{
    for (struct joinNode *join = node->firstEntryJoin; join != nullptr; join = join->nextOnRightInput) {
        struct joinMemoryIndex *index = join->memoryIndex;
        if (index == nullptr || !index->usable) continue;
        if (!index->rightBuilt) {
            index->rightChanges++;
            continue;
        }
        if (RemoveFiled(index, false, match)) index->rightEntries--;
        KeepOrDropRight(index);
    }
}

void ReleaseJoinMemoryIndex(struct joinNode *join)
{
    delete join->memoryIndex;
    join->memoryIndex = nullptr;
}
