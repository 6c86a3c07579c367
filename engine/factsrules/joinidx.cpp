// joinidx.cpp: indexes of join memories. A join whose test begins with an
// equality of a slot of the entering fact and a slot of an earlier pattern's
// fact (among comparisons that cannot fail with an error) can skip every
// match whose compared values differ: such a pair fails one of those
// equalities without evaluating anything else, so skipping it changes
// nothing. Each bucket keeps its matches in memory order, so the matches met
// are those the full scan would have passed, in the same order. When the
// keyed equalities are the whole test and a key holds its values whole, the
// matches met pass the test already, and the join evaluates none of it. A
// join builds an index of a long memory when it scans it a second time
// before most of it has changed, and keeps it up to date from then on.
#include "joinidx.h"

#include <cstring>
#include <utility>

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

// The key of a match: its compared values, one per equality the index keys
// on. One or two values are kept whole, a word each holding the value's type
// and address, when the address fits in 48 bits and the type in 15 (as on
// the usual 64-bit hosts): two such keys are equal exactly when their
// values are, and a bucket then holds only matches that pass every keyed
// equality. Otherwise the values are folded into the first word, and the
// second, marked FOLDED (which no whole word can be), says so: matches whose
// values differ but fold alike share a bucket, which costs a comparison,
// never a match, since each of them is still given the join test.
constexpr uint32_t MAX_KEY_PARTS = 4;
constexpr uint32_t MAX_WHOLE_PARTS = 2;
constexpr uint64_t FOLDED = ~0ull;

struct MatchKey {
    uint64_t words[2];
    bool operator==(const MatchKey &other) const
    {
        return words[0] == other.words[0] && words[1] == other.words[1];
    }
    bool Whole() const { return words[1] != FOLDED; }
};

// One compared value; absent when the entity has none.
struct KeyValue {
    void *value;
    uint32_t type;
    uint32_t present;
};

constexpr KeyValue NO_VALUE = {nullptr, 0, 0};

// Each step of a fold multiplies by an odd constant, so the top bits of
// the result depend on every value folded in; the tables hash by those
// bits.
uint64_t FoldIn(uint64_t folded, uint64_t bits) { return (folded ^ bits) * 0x9E3779B97F4A7C15ull; }
uint64_t FoldIn(uint64_t folded, const KeyValue &value)
{
    return FoldIn(folded, (uint64_t)(uintptr_t)value.value + value.type);
}

bool FitsWhole(const KeyValue &value) { return ((uint64_t)(uintptr_t)value.value >> 48) == 0 && value.type < 0x8000; }
uint64_t WholeWord(const KeyValue &value) { return (uint64_t)value.type << 48 | (uint64_t)(uintptr_t)value.value; }

// The matches filed under one key, in the order they were filed. Two fit in
// the list itself, so most buckets take no allocation; a longer list moves
// to the heap and doubles as it grows. The list is copied bitwise when its
// table moves it.
struct MatchList {
    static constexpr uint32_t INLINE_ITEMS = 2;
    uint32_t count;
    uint32_t heapCapacity; // 0 while the items are inline
    union {
        struct partialMatchRecord *inlineItems[INLINE_ITEMS];
        struct partialMatchRecord **heapItems;
    };

    struct partialMatchRecord **Items() { return heapCapacity != 0 ? heapItems : inlineItems; }

    void Append(struct partialMatchRecord *match)
    {
        if (count == (heapCapacity != 0 ? heapCapacity : INLINE_ITEMS)) Grow();
        Items()[count++] = match;
    }

    // Takes a match out, keeping the others in order. Both sides keep their
    // newest matches last, and matches mostly leave newest first, so the
    // search starts from the end.
    bool Remove(struct partialMatchRecord *match)
    {
        struct partialMatchRecord **items = Items();
        for (uint32_t at = count; at-- > 0;) {
            if (items[at] != match) continue;
            std::memmove(items + at, items + at + 1, (count - at - 1) * sizeof *items);
            count--;
            return true;
        }
        return false;
    }

    void Release()
    {
        if (heapCapacity != 0) delete[] heapItems;
        count = 0;
        heapCapacity = 0;
    }

private:
    void Grow()
    {
        uint32_t capacity = count * 2;
        auto **items = new struct partialMatchRecord *[capacity];
        std::memcpy(items, Items(), count * sizeof *items);
        if (heapCapacity != 0) delete[] heapItems;
        heapItems = items;
        heapCapacity = capacity;
    }
};

// A bucket of a side, kept while it holds a match.
struct Bucket {
    using Key = MatchKey;
    MatchKey key;
    MatchList matches;
    static uint64_t Hash(const MatchKey &key) { return FoldIn(key.words[0], key.words[1] * 0xC2B2AE3D27D4EB4Full); }
    void Release() { matches.Release(); }
};

// The key a match was filed under (keyed by the match's address), kept for
// matches whose compared values can change while they are filed.
struct FiledKey {
    using Key = uint64_t;
    uint64_t key;
    MatchKey filed;
    static uint64_t Hash(uint64_t key) { return key * 0x9E3779B97F4A7C15ull; }
    void Release() {}
};

// An open-addressed table of entries keyed by their Key, probed
// linearly from the top bits of the entry's hash of the key and kept at
// most half full, since most searches are for keys it lacks. Beside the
// entries it keeps a byte per slot: zero while the slot is free, else seven
// more bits of the hash of the key there. A search walks the bytes, which
// lie close together, and reads an entry only when its byte matches, so a
// search that finds nothing mostly reads no entry at all. A removal moves
// the entries after it back into the gap, so searches never meet
// tombstones. An entry is all zero while free and is moved bitwise.
template <typename Entry> class FlatTable {
public:
    FlatTable() = default;
    FlatTable(const FlatTable &) = delete;
    FlatTable &operator=(const FlatTable &) = delete;
    ~FlatTable() { Clear(); }

    using Key = typename Entry::Key;

    // Inline: a probe is mostly this search.
    [[gnu::always_inline]] Entry *Find(const Key &key) const
    {
        if (used == 0) return nullptr;
        uint64_t hash = Entry::Hash(key);
        uint8_t tag = TagOf(hash);
        for (size_t at = (size_t)(hash >> shift);; at = (at + 1) & mask) {
            if (tags[at] == 0) return nullptr;
            if (tags[at] == tag && entries[at].key == key) return &entries[at];
        }
    }

    // The entry of the key; when it is new it holds only its key, and the
    // caller puts it in use at once.
    Entry *FindOrAdd(const Key &key)
    {
        if ((used + 1) * 2 > capacity) Grow();
        uint64_t hash = Entry::Hash(key);
        uint8_t tag = TagOf(hash);
        for (size_t at = (size_t)(hash >> shift);; at = (at + 1) & mask) {
            if (tags[at] == 0) {
                tags[at] = tag;
                entries[at].key = key;
                used++;
                return &entries[at];
            }
            if (tags[at] == tag && entries[at].key == key) return &entries[at];
        }
    }

    void Erase(Entry *entry)
    {
        entry->Release();
        *entry = Entry{};
        used--;
        size_t hole = (size_t)(entry - entries);
        tags[hole] = 0;
        for (size_t at = (hole + 1) & mask; tags[at] != 0; at = (at + 1) & mask) {
            // An entry may fill the hole when the hole lies between its home
            // and where it is, so searches from its home still reach it.
            size_t home = Home(entries[at].key);
            if (((at - home) & mask) < ((at - hole) & mask)) continue;
            entries[hole] = entries[at];
            tags[hole] = tags[at];
            entries[at] = Entry{};
            tags[at] = 0;
            hole = at;
        }
    }

    void Clear()
    {
        for (size_t at = 0; at < capacity; at++)
            if (tags[at] != 0) entries[at].Release();
        delete[] entries;
        delete[] tags;
        entries = nullptr;
        tags = nullptr;
        capacity = 0;
        mask = 0;
        shift = 64;
        used = 0;
    }

    size_t Size() const { return used; }

private:
    static constexpr size_t INITIAL_CAPACITY = 16;

    size_t Home(const Key &key) const { return (size_t)(Entry::Hash(key) >> shift); }
    // The seven bits below those that choose the home slot, never zero.
    uint8_t TagOf(uint64_t hash) const { return (uint8_t)(((hash >> (shift - 7)) & 0x7F) | 0x80); }

    void Grow()
    {
        Entry *old = entries;
        uint8_t *oldTags = tags;
        size_t oldCapacity = capacity;
        capacity = capacity == 0 ? INITIAL_CAPACITY : capacity * 2;
        mask = capacity - 1;
        shift = 64 - (unsigned)__builtin_ctzll(capacity);
        entries = new Entry[capacity]();
        tags = new uint8_t[capacity]();
        for (size_t from = 0; from < oldCapacity; from++) {
            if (oldTags[from] == 0) continue;
            uint64_t hash = Entry::Hash(old[from].key);
            size_t at = (size_t)(hash >> shift);
            while (tags[at] != 0) at = (at + 1) & mask;
            entries[at] = old[from];
            tags[at] = TagOf(hash);
        }
        delete[] old;
        delete[] oldTags;
    }

    Entry *entries = nullptr;
    uint8_t *tags = nullptr;
    size_t capacity = 0;
    size_t mask = 0;
    unsigned shift = 64;
    size_t used = 0;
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
    // Neither narrowed nor an instance's: the common case, read inline.
    bool plain = true;
};

// One side of an index: the buckets of one memory and what deciding when
// to build and drop them needs.
struct IndexSide {
    bool built = false;
    // The matches filed, and the changes kept up since the side was last
    // searched; see KeepOrDrop.
    size_t entries = 0;
    size_t upkeep = 0;
    // For a side not built: the long scans of its memory in a row that
    // found it much as the previous one left it, and the memory's change
    // count at the last scan; see ScanWarrantsIndex.
    size_t scans = 0;
    uint64_t changesSeen = 0;
    FlatTable<Bucket> buckets;
    // An instance's slot can change before its matches are taken back (they
    // go when the change is matched), so the key each match was filed under
    // is kept to find it again.
    FlatTable<FiledKey> filedKeys;
};

} // namespace

// One equality the index keys on: a slot of the fact entering from the
// right against a slot of the fact at a position of the left match.
struct KeyPart {
    uint32_t leftPosition = 0;
    Place left;
    Place right;
};

// A join's record here has two roles. As the owner of its beta memory it
// counts that memory's changes and the joins reading it whose left side is
// built, so a change nobody indexes costs a count. As a reader it holds the
// analysis of its own test and the two sides indexed for it.
struct joinMemoryIndex {
    uint64_t betaChanges = 0;
    size_t builtReaders = 0;
    bool analysed = false;
    bool usable = false;
    bool keysChange = false;
    // The keyed equalities are the whole join test, so every match a
    // bucket of whole keys holds passes it.
    bool keysAreTest = false;
    // Every part reads a plain slot of a fact on both sides.
    bool plainParts = false;
    // Bit i: the i-th conjunct of the test is a keyed equality of facts'
    // slots, which a bucket of whole keys holds only matches passing.
    uint32_t keyedConjuncts = 0;
    uint32_t partCount = 0;
    KeyPart parts[MAX_KEY_PARTS];
    // The bindings a left match needs for its key.
    uint32_t leftReach = 0;
    // The memory compared with matches entering from the right (the
    // parent's beta memory, or a negated join's own), newest last.
    IndexSide left;
    // The alpha memory of the right input, in its own order, and the
    // changes it has had since this record was analysed.
    IndexSide right;
    uint64_t rightChanges = 0;
};

namespace {

bool IsNegatedOrClosing(const struct joinNode *join) { return join->isNegated || join->rightIsJoin; }

struct joinMemoryIndex *RecordOf(struct joinNode *join)
{
    if (join->memoryIndex == nullptr) join->memoryIndex = new joinMemoryIndex();
    return join->memoryIndex;
}

// The join whose beta memory is the left memory of a join.
struct joinNode *LeftMemoryOwner(struct joinNode *join) { return IsNegatedOrClosing(join) ? join : join->parent; }

// The equalities the index is keyed by: every equality of two facts' slots
// among the leading conjuncts of the join test that compare slots (which
// cannot fail with an error), up to the first conjunct of another kind. A
// pair that differs in any of them fails the test at that conjunct, before
// anything that could report an error is evaluated.
void AnalyseJoinTest(struct joinNode *join, struct joinMemoryIndex *index)
{
    index->analysed = true;
    struct expr *test = join->joinTest;
    if (join->isFirst || join->rightIsJoin || test == nullptr) return;
    struct expr *conjuncts = test;
    bool single = true;
    if (test->type == FUNCTION_CALL && test->value == FunctionRecordOfAnd) {
        conjuncts = test->argList;
        single = false;
    }
    struct expr *conjunct = conjuncts;
    uint32_t seen = 0;
    for (; conjunct != nullptr && index->partCount < MAX_KEY_PARTS; conjunct = single ? nullptr : conjunct->nextArg) {
        seen++;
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
            part.left = {record.otherSlot, true, (record.flags & FACT_OTHER_FROM_BEGINNING) != 0, record.otherOffset,
                         false, false};
            part.right = {record.firstSlot, true, (record.flags & FACT_FIRST_FROM_BEGINNING) != 0, record.firstOffset,
                          false, false};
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
            part.left.plain = part.right.plain = false;
            index->keysChange = true;
        } else if (conjunct->type == FACT_JOIN_COMPARE || conjunct->type == OBJ_JOIN_COMPARE_FIELD_SLOT ||
                   conjunct->type == OBJ_JOIN_COMPARE_FIELDS) {
            continue;
        } else {
            break;
        }
        index->parts[index->partCount++] = part;
        if (part.leftPosition >= index->leftReach) index->leftReach = part.leftPosition + 1;
        if (!part.left.instanceSlot && seen <= 32) index->keyedConjuncts |= 1u << (seen - 1);
    }
    index->usable = index->partCount > 0;
    if (!index->usable) return;
    index->plainParts = true;
    for (uint32_t i = 0; i < index->partCount; i++)
        if (!index->parts[i].left.plain || !index->parts[i].right.plain) index->plainParts = false;
    // Every conjunct is a keyed equality of a fact's slot with one of an
    // earlier pattern's fact.
    index->keysAreTest = conjunct == nullptr && seen == index->partCount && !index->keysChange &&
                         index->partCount <= MAX_WHOLE_PARTS && index->leftReach < join->depth;
    // Changes of the memories count from now on.
    index->left.changesSeen = RecordOf(LeftMemoryOwner(join))->betaChanges;
    index->right.changesSeen = index->rightChanges;
}

// The join's record, with its own test analysed.
struct joinMemoryIndex *AnalysedIndexOf(struct joinNode *join)
{
    struct joinMemoryIndex *index = RecordOf(join);
    if (!index->analysed) AnalyseJoinTest(join, index);
    return index;
}

// The join's record when it can index its memories.
struct joinMemoryIndex *UsableIndexOf(struct joinNode *join)
{
    struct joinMemoryIndex *index = join->memoryIndex;
    return index != nullptr && index->usable ? index : nullptr;
}

// The compared value of a fact's slot narrowed to an item of the
// multifield it holds.
KeyValue NarrowedValue(struct entityHeader *entity, const Place &place)
{
    struct multifieldBlock *fields = reinterpret_cast<struct factRecord *>(entity)->fields;
    if (fields == nullptr || place.slot >= (uint32_t)fields->fieldCount) return NO_VALUE;
    const struct fieldEntry *field = &fields->fields[place.slot];
    if (field->type == MULTIFIELD) {
        auto *multifield = static_cast<struct multifieldBlock *>(field->value);
        int32_t at = place.fromBeginning ? (int32_t)place.offset : multifield->fieldCount - (int32_t)place.offset - 1;
        if (at < 0 || at >= multifield->fieldCount) return NO_VALUE;
        field = &multifield->fields[at];
    }
    return {field->value, field->type, 1};
}

// The compared value of an alpha match's fact at a narrowed place.
[[gnu::noinline]] KeyValue NarrowedValueAt(struct alphaMatchRecord *alpha, const Place &place)
{
    if (alpha == nullptr || alpha->entity == nullptr) return NO_VALUE;
    return NarrowedValue(alpha->entity, place);
}

// The current value of an instance's slot, which the comparison reads:
// read inline, as the slots of facts are.
[[gnu::always_inline]] inline KeyValue InstanceSlotValue(struct alphaMatchRecord *alpha, uint32_t slotId)
{
    if (alpha == nullptr || alpha->entity == nullptr) return NO_VALUE;
    struct instanceSlot *slot = CurrentObjectSlot(reinterpret_cast<INSTANCE_REC *>(alpha->entity), slotId);
    if (slot == nullptr) return NO_VALUE;
    return {slot->value, (uint32_t)(unsigned short)slot->type, 1};
}

// The value of a plain slot of the fact of an alpha match, by far the most
// common place: read inline.
[[gnu::always_inline]] inline KeyValue PlainSlotValue(struct alphaMatchRecord *alpha, uint32_t slot)
{
    if (alpha == nullptr) return NO_VALUE;
    struct entityHeader *entity = alpha->entity;
    if (entity == nullptr) return NO_VALUE;
    const struct multifieldBlock *fields = reinterpret_cast<struct factRecord *>(entity)->fields;
    if (fields == nullptr || slot >= (uint32_t)fields->fieldCount) return NO_VALUE;
    const struct fieldEntry &field = fields->fields[slot];
    return {field.value, field.type, 1};
}

// The compared value of the entity of an alpha match; for an index of
// plain places only, without asking.
template <bool plainOnly>
[[gnu::always_inline]] inline KeyValue ValueAt(struct alphaMatchRecord *alpha, const Place &place)
{
    if (plainOnly || place.plain) return PlainSlotValue(alpha, place.slot);
    if (place.instanceSlot) return InstanceSlotValue(alpha, place.slot);
    return NarrowedValueAt(alpha, place);
}

// The key of the values a match gives the index's parts, read in their
// order by valueOf(part); false when one is absent.
template <typename ValueOf>
[[gnu::always_inline]] inline bool KeyOf(const joinMemoryIndex *index, ValueOf valueOf, MatchKey *key)
{
    uint32_t parts = index->partCount;
    if (parts <= MAX_WHOLE_PARTS) {
        KeyValue first = valueOf(0);
        if (!first.present) return false;
        KeyValue second = {nullptr, 0, 1};
        if (parts == 2) {
            second = valueOf(1);
            if (!second.present) return false;
        }
        if (FitsWhole(first) && FitsWhole(second)) {
            *key = {{WholeWord(first), WholeWord(second)}};
        } else {
            uint64_t folded = FoldIn(parts, first);
            *key = {{parts == 2 ? FoldIn(folded, second) : folded, FOLDED}};
        }
        return true;
    }
    uint64_t folded = parts;
    for (uint32_t i = 0; i < parts; i++) {
        KeyValue value = valueOf(i);
        if (!value.present) return false;
        folded = FoldIn(folded, value);
    }
    *key = {{folded, FOLDED}};
    return true;
}

// The keys of a left match and of a right (alpha) match. Inline: every
// search computes one.
template <bool plainOnly = false>
[[gnu::always_inline]] inline bool LeftKey(const joinMemoryIndex *index, struct partialMatchRecord *match,
                                           MatchKey *key)
{
    if (match->bindCount < index->leftReach) return false;
    auto valueOf = [index, match](uint32_t i) __attribute__((always_inline)) {
        const KeyPart &part = index->parts[i];
        return ValueAt<plainOnly>(match->bindings[part.leftPosition].alpha, part.left);
    };
    return KeyOf(index, valueOf, key);
}

template <bool plainOnly = false>
[[gnu::always_inline]] inline bool RightKey(const joinMemoryIndex *index, struct partialMatchRecord *match,
                                            MatchKey *key)
{
    struct alphaMatchRecord *alpha = match->bindings[0].alpha;
    auto valueOf = [index, alpha](uint32_t i)
                       __attribute__((always_inline)) { return ValueAt<plainOnly>(alpha, index->parts[i].right); };
    return KeyOf(index, valueOf, key);
}

bool SideKey(const joinMemoryIndex *index, bool left, struct partialMatchRecord *match, MatchKey *key)
{
    return left ? LeftKey(index, match, key) : RightKey(index, match, key);
}

void File(joinMemoryIndex *index, bool left, struct partialMatchRecord *match)
{
    MatchKey key;
    if (!SideKey(index, left, match, &key)) return;
    IndexSide &side = left ? index->left : index->right;
    side.buckets.FindOrAdd(key)->matches.Append(match);
    side.entries++;
    if (index->keysChange) side.filedKeys.FindOrAdd((uint64_t)(uintptr_t)match)->filed = key;
}

// Takes a match out of one side under the key it was filed with.
void Unfile(joinMemoryIndex *index, bool left, struct partialMatchRecord *match)
{
    IndexSide &side = left ? index->left : index->right;
    MatchKey key;
    if (index->keysChange) {
        FiledKey *filed = side.filedKeys.Find((uint64_t)(uintptr_t)match);
        if (filed == nullptr) return;
        key = filed->filed;
        side.filedKeys.Erase(filed);
    } else if (!SideKey(index, left, match, &key)) {
        return;
    }
    Bucket *bucket = side.buckets.Find(key);
    if (bucket == nullptr || !bucket->matches.Remove(match)) return;
    side.entries--;
    if (bucket->matches.count == 0) side.buckets.Erase(bucket);
}

// A side kept up to date through many changes of its memory but never
// searched in between costs more than building it again when it is next
// needed: once the changes since the last search pass a few times the
// matches it holds, the side is dropped, and the next scan of a long
// memory builds it again. A side that is searched often stays. The
// memory's changes then count again from the drop.
constexpr size_t UPKEEP_FACTOR = 4;
constexpr size_t UPKEEP_FLOOR = 256;

bool KeepOrDrop(IndexSide &side, uint64_t changes)
{
    if (++side.upkeep < UPKEEP_FLOOR || side.upkeep < UPKEEP_FACTOR * side.entries) return false;
    side.buckets.Clear();
    side.filedKeys.Clear();
    side.built = false;
    side.entries = 0;
    side.upkeep = 0;
    side.scans = 0;
    side.changesSeen = changes;
    return true;
}

// A side is worth building only when its memory is scanned again before
// most of it has changed: building costs more than one scan, and a memory
// that is filled, scanned once and emptied again (as when a fact every match
// holds is modified) would pay for the build and its upkeep without being
// searched again.
bool ScanWarrantsIndex(IndexSide &side, size_t length, uint64_t changes)
{
    if (changes - side.changesSeen >= length) side.scans = 0;
    side.changesSeen = changes;
    return ++side.scans >= 2;
}

void BuildLeft(struct joinNode *join, joinMemoryIndex *index)
{
    // The side keeps the newest match last; the memory lists it first.
    struct partialMatchRecord *oldest = LeftMemoryOwner(join)->betaMemory;
    while (oldest != nullptr && oldest->next != nullptr) oldest = oldest->next;
    for (struct partialMatchRecord *match = oldest; match != nullptr; match = match->previous)
        File(index, true, match);
    index->left.built = true;
    index->left.upkeep = 0;
    RecordOf(LeftMemoryOwner(join))->builtReaders++;
}

void BuildRight(struct joinNode *join, joinMemoryIndex *index)
{
    for (struct partialMatchRecord *match = static_cast<struct patternNodeBase *>(join->rightInput)->alphaFirst;
         match != nullptr; match = match->next)
        File(index, false, match);
    index->right.built = true;
    index->right.upkeep = 0;
}

// Keeps each built left side among the indexes reading this join's beta
// memory up to date with one change of it.
template <typename Change> void ForBuiltReadersOf(struct joinNode *join, Change change)
{
    joinMemoryIndex *owner = join->memoryIndex;
    auto visit = [&](joinMemoryIndex *index) {
        if (index == nullptr || !index->usable || !index->left.built) return;
        change(index);
        if (KeepOrDrop(index->left, owner->betaChanges)) owner->builtReaders--;
    };
    if (join->isNegated) visit(owner);
    // The closer of the group a join ends is its only child; the closer's
    // siblings are its parent's children.
    struct joinNode *first = join->firstChild;
    if (first != nullptr && first->rightIsJoin && first->rightInput == join) return;
    for (struct joinNode *child = first; child != nullptr && owner->builtReaders != 0; child = child->nextSibling)
        if (!IsNegatedOrClosing(child)) visit(child->memoryIndex);
}

// Kept apart from the notes, which mostly only count.
[[gnu::noinline]] struct partialMatchRecord *FileInReaders(struct joinNode *join, struct partialMatchRecord *match)
{
    ForBuiltReadersOf(join, [match](joinMemoryIndex *index) { File(index, true, match); });
    return match;
}

[[gnu::noinline]] void UnfileInReaders(struct joinNode *join, struct partialMatchRecord *match)
{
    ForBuiltReadersOf(join, [match](joinMemoryIndex *index) { Unfile(index, true, match); });
}

// Counts a change of an alpha memory for each join indexing it and keeps
// the sides built up to date with it.
template <typename Change> void ForBuiltRightSidesOf(struct patternNodeBase *node, Change change)
{
    for (struct joinNode *join = node->firstEntryJoin; join != nullptr; join = join->nextOnRightInput) {
        struct joinMemoryIndex *index = UsableIndexOf(join);
        if (index == nullptr) continue;
        index->rightChanges++;
        if (!index->right.built) continue;
        change(index);
        KeepOrDrop(index->right, index->rightChanges);
    }
}

// Counts a change of the join's beta memory; true when a reader has its
// left side built and must be kept up to date.
bool CountBetaChange(struct joinNode *join)
{
    joinMemoryIndex *owner = join->memoryIndex;
    // A join no reader has analysed has no record.
    if (owner == nullptr) return false;
    owner->betaChanges++;
    return owner->builtReaders != 0;
}

// The candidates of the side built for a match entering from the left
// (the right side) or the right (the left side). For an index of plain
// slots only, the search makes no call, so it needs no registers saved;
// any other is searched out of line.
template <bool fromLeft, bool plainOnly>
[[gnu::always_inline]] inline int SearchSide(joinMemoryIndex *index, struct partialMatchRecord *match,
                                             struct indexedMatches *candidates)
{
    IndexSide &side = fromLeft ? index->right : index->left;
    side.upkeep = 0;
    candidates->items = nullptr;
    candidates->count = 0;
    candidates->reversed = fromLeft ? 0 : 1;
    candidates->passTest = 0;
    candidates->settled = 0;
    MatchKey key;
    if (!(fromLeft ? LeftKey<plainOnly>(index, match, &key) : RightKey<plainOnly>(index, match, &key))) return 1;
    Bucket *bucket = side.buckets.Find(key);
    if (bucket == nullptr) return 1;
    candidates->items = bucket->matches.Items();
    candidates->count = bucket->matches.count;
    candidates->passTest = index->keysAreTest && key.Whole();
    if (key.Whole()) candidates->settled = index->keyedConjuncts;
    return 1;
}

template <bool fromLeft>
[[gnu::noinline]] int SearchSideOfAnyPlaces(joinMemoryIndex *index, struct partialMatchRecord *match,
                                            struct indexedMatches *candidates)
{
    return SearchSide<fromLeft, false>(index, match, candidates);
}

} // namespace

int IndexedCandidates(struct joinNode *join, struct partialMatchRecord *match, int direction,
                      struct indexedMatches *candidates)
{
    struct joinMemoryIndex *index = join->memoryIndex;
    if (index == nullptr) return 0;
    // Only a usable index has sides built.
    if (direction == 0) {
        if (!index->right.built) return 0;
        if (!index->plainParts) return SearchSideOfAnyPlaces<true>(index, match, candidates);
        return SearchSide<true, true>(index, match, candidates);
    }
    if (!index->left.built) return 0;
    if (!index->plainParts) return SearchSideOfAnyPlaces<false>(index, match, candidates);
    return SearchSide<false, true>(index, match, candidates);
}

int IndexedBlocker(struct joinNode *join, struct partialMatchRecord *match, struct partialMatchRecord **blocker)
{
    struct joinMemoryIndex *index = join->memoryIndex;
    if (index == nullptr || !index->right.built || !index->plainParts) return 0;
    IndexSide &side = index->right;
    side.upkeep = 0;
    MatchKey key;
    // A match without a value for a part, or whose key has no bucket, meets
    // no candidate: nothing blocks it.
    *blocker = nullptr;
    if (!LeftKey<true>(index, match, &key)) return 1;
    // A bucket is dropped with its last match, so a bucket found has one.
    Bucket *bucket = side.buckets.Find(key);
    if (bucket == nullptr) return 1;
    // Only a bucket of whole keys that are the whole test holds nothing
    // but matches that pass it; any other bucket's matches are walked.
    if (!index->keysAreTest || !key.Whole()) return 0;
    *blocker = bucket->matches.Items()[0];
    return 1;
}

void NoteMemoryScanned(struct joinNode *join, int direction, size_t length)
{
    if (length < INDEX_THRESHOLD || join->isFirst || join->rightIsJoin) return;
    struct joinMemoryIndex *index = AnalysedIndexOf(join);
    if (!index->usable) return;
    if (direction == 0 && !index->right.built && ScanWarrantsIndex(index->right, length, index->rightChanges))
        BuildRight(join, index);
    if (direction == 1 && !index->left.built &&
        ScanWarrantsIndex(index->left, length, RecordOf(LeftMemoryOwner(join))->betaChanges))
        BuildLeft(join, index);
}

struct partialMatchRecord *NoteBetaMatchStored(struct joinNode *join, struct partialMatchRecord *match)
{
    // The filing ends the store, as a tail call.
    return CountBetaChange(join) ? FileInReaders(join, match) : match;
}

void NoteBetaMatchRemoved(struct joinNode *join, struct partialMatchRecord *match)
{
    if (CountBetaChange(join)) UnfileInReaders(join, match);
}

int BetaRemovalsNeedNoting(struct joinNode *join)
{
    joinMemoryIndex *owner = join->memoryIndex;
    return owner != nullptr && owner->builtReaders != 0;
}

void NoteBetaMatchesRemoved(struct joinNode *join, size_t count)
{
    if (join->memoryIndex != nullptr) join->memoryIndex->betaChanges += count;
}

void NoteAlphaMatchStored(struct patternNodeBase *node, struct partialMatchRecord *match)
{
    ForBuiltRightSidesOf(node, [match](joinMemoryIndex *index) { File(index, false, match); });
}

void NoteAlphaMatchRemoved(struct patternNodeBase *node, struct partialMatchRecord *match)
{
    ForBuiltRightSidesOf(node, [match](joinMemoryIndex *index) { Unfile(index, false, match); });
}

void ReleaseJoinMemoryIndex(struct joinNode *join)
{
    struct joinMemoryIndex *index = join->memoryIndex;
    if (index == nullptr) return;
    // The joins below are released first, so the owner of this join's left
    // memory, when it is the parent, is still there to be told.
    if (index->left.built && !IsNegatedOrClosing(join) && join->parent != nullptr &&
        join->parent->memoryIndex != nullptr)
        join->parent->memoryIndex->builtReaders--;
    delete index;
    join->memoryIndex = nullptr;
}
