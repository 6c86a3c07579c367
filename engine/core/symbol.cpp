// symbol.cpp: the five atom tables: interning, reference counting, the
// ephemeral lists and their purge, image numbering and symbol matching.
#include "symbol.h"

#include <algorithm>
#include <cstring>
#include <vector>
#include <string_view>

#include "evaluatn.h"
#include "fuzzyval.h"
#include "memalloc.h"
#include "prntutil.h"
#include "router.h"
#include "utility.h"

SYMBOL_HN *TrueAtom = nullptr;
SYMBOL_HN *FalseAtom = nullptr;
SYMBOL_HN *PlusInfinityAtom = nullptr;
SYMBOL_HN *MinusInfinityAtom = nullptr;
INTEGER_HN *ZeroAtom = nullptr;

namespace {

// An ephemeral atom's list cell is charged with it in the clean-up statistics.
constexpr uint32_t EPHEMERAL_CELL_CHARGE = 8;

// Each table keeps its bucket chains (their order fixes image numbering)
// and, beside them, a private open-addressing index over the same atoms
// so that a lookup stays constant time however long a chain grows.
template <typename Node> struct AtomTable {
    Node **buckets;
    unsigned long size;
    struct ephemeralCell *ephemeral;
    uint32_t charge;        // record allowance plus content allowance
    Node **tails = nullptr; // last atom of each chain, so new atoms link in at once
    // Per chain: its length, and how many of its atoms are doomed but not yet
    // unlinked. A chain is swept only once a quarter of it is doomed, so a
    // long chain (every integral float hashes to bucket 0) is not walked
    // whole for each atom the clean-up frees.
    uint32_t *lengths = nullptr;
    uint32_t *doomed = nullptr;
    Node **index = nullptr;
    size_t capacity = 0; // a power of two, or 0 while there is no index
    size_t occupied = 0; // atoms and removed-atom markers in the index
};

AtomTable<SYMBOL_HN> Symbols = {nullptr, SYMBOL_HASH_SIZE, nullptr, 14 + 10};
AtomTable<FLOAT_HN> Floats = {nullptr, FLOAT_HASH_SIZE, nullptr, 18 + 0};
AtomTable<INTEGER_HN> Integers = {nullptr, INTEGER_HASH_SIZE, nullptr, 14 + 0};
AtomTable<BITMAP_HN> BitMaps = {nullptr, BITMAP_HASH_SIZE, nullptr, 16 + 4};
AtomTable<FUZZY_VALUE_HN> FuzzyValues = {nullptr, FUZZY_VALUE_HASH_SIZE, nullptr, 14 + 40};

// Bit-map bytes are stored in a block of at least one byte.
size_t BitMapStorage(unsigned short size) { return (size == 0) ? 1 : size; }

void FreeContents(SYMBOL_HN *atom)
{
    ReturnPoolBlockLong(atom->contents, std::strlen(atom->contents) + 1);
}
void FreeContents(FLOAT_HN *) {}
void FreeContents(INTEGER_HN *) {}
void FreeContents(BITMAP_HN *atom) { ReturnPoolBlock(atom->contents, BitMapStorage(atom->size)); }
void FreeContents(FUZZY_VALUE_HN *atom) { ReleaseFuzzyValue(atom->contents); }

void InternalError(const char *moduleId, int number)
{
    ReportInternalError(moduleId, number);
    TerminateEngine(5);
}

// Lookup keys and the index hash of each kind of atom. Equal keys must hash
// alike, so zeros of either sign hash as one.
struct BitMapKey {
    const void *bytes;
    unsigned short size;
};

uint64_t Mix(uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

uint64_t BytesHash(const void *bytes, size_t length, uint64_t h = 0xcbf29ce484222325ULL)
{
    const unsigned char *data = (const unsigned char *)bytes;
    for (size_t i = 0; i < length; i++)
        h = (h ^ data[i]) * 0x100000001b3ULL;
    return Mix(h);
}

uint64_t DoubleHash(double number)
{
    if (number == 0.0) number = 0.0;
    uint64_t bits;
    std::memcpy(&bits, &number, sizeof(bits));
    return Mix(bits);
}

uint64_t KeyHash(const char *text) { return BytesHash(text, std::strlen(text)); }
uint64_t KeyHash(double number) { return DoubleHash(number); }
uint64_t KeyHash(int32_t number) { return Mix((uint32_t)number); }
uint64_t KeyHash(const BitMapKey &key) { return BytesHash(key.bytes, key.size, key.size); }
uint64_t KeyHash(const struct fuzzy_value *value)
{
    uint64_t h = Mix((uint64_t)(uintptr_t)value->name ^ (uint64_t)value->n);
    for (int i = 0; i < value->n; i++)
        h = Mix(h ^ DoubleHash(value->x[i]) ^ (DoubleHash(value->y[i]) << 1));
    return h;
}

const char *KeyOf(const SYMBOL_HN *atom) { return atom->contents; }
double KeyOf(const FLOAT_HN *atom) { return atom->contents; }
int32_t KeyOf(const INTEGER_HN *atom) { return atom->contents; }
BitMapKey KeyOf(const BITMAP_HN *atom) { return {atom->contents, atom->size}; }
const struct fuzzy_value *KeyOf(const FUZZY_VALUE_HN *atom) { return atom->contents; }

bool Matches(const SYMBOL_HN *atom, const char *text)
{
    return std::strcmp(atom->contents, text) == 0;
}
bool Matches(const FLOAT_HN *atom, double number) { return atom->contents == number; }
bool Matches(const INTEGER_HN *atom, int32_t number) { return atom->contents == number; }
bool Matches(const BITMAP_HN *atom, const BitMapKey &key)
{
    return (atom->size == key.size) && (std::memcmp(atom->contents, key.bytes, key.size) == 0);
}
bool Matches(const FUZZY_VALUE_HN *atom, const struct fuzzy_value *value)
{
    return FuzzyValuesEqual(atom->contents, value) != 0;
}

// Marks an index slot whose atom was freed; probing passes over it.
template <typename Node> Node *RemovedSlot()
{
    static Node marker;
    return &marker;
}

// An atom the purge is about to free carries this count until its chain is swept.
constexpr int32_t DOOMED_COUNT = INT32_MIN;

template <typename Node> void FreeIndex(AtomTable<Node> &table)
{
    if (table.index != nullptr) FreeHugeMemory(table.index, table.capacity * sizeof(Node *));
    table.index = nullptr;
    table.capacity = 0;
    table.occupied = 0;
}

template <typename Node> void PlaceInIndex(AtomTable<Node> &table, Node *atom)
{
    size_t mask = table.capacity - 1;
    size_t slot = (size_t)KeyHash(KeyOf(atom)) & mask;
    while ((table.index[slot] != nullptr) && (table.index[slot] != RemovedSlot<Node>()))
        slot = (slot + 1) & mask;
    if (table.index[slot] == nullptr) table.occupied++;
    table.index[slot] = atom;
}

// Builds the index afresh from the bucket chains, with room for one more
// atom; without memory for it the table falls back on its chains.
template <typename Node> bool RebuildIndex(AtomTable<Node> &table, size_t atoms)
{
    size_t capacity = 64;
    while (capacity < 2 * (atoms + 1))
        capacity *= 2;
    FreeIndex(table);
    if (table.buckets == nullptr) return false;
    Node **index = (Node **)AllocateHugeMemory(capacity * sizeof(Node *));
    if (index == nullptr) return false;
    std::memset((void *)index, 0, capacity * sizeof(Node *));
    table.index = index;
    table.capacity = capacity;
    for (unsigned long i = 0; i < table.size; i++) {
        for (Node *atom = table.buckets[i]; atom != nullptr; atom = atom->next)
            if (atom->count != DOOMED_COUNT) PlaceInIndex(table, atom);
    }
    return true;
}

// Finds the last atom and the length of every chain again, after a table was
// installed.
template <typename Node> void RebuildTails(AtomTable<Node> &table)
{
    if (table.tails == nullptr) {
        table.tails = (Node **)GetPoolBlockLong(table.size * sizeof(Node *));
        table.lengths = (uint32_t *)GetPoolBlockLong(table.size * sizeof(uint32_t));
        table.doomed = (uint32_t *)GetPoolBlockLong(table.size * sizeof(uint32_t));
        if ((table.tails == nullptr) || (table.lengths == nullptr) || (table.doomed == nullptr)) return;
    }
    for (unsigned long i = 0; i < table.size; i++) {
        Node *last = nullptr;
        uint32_t length = 0, doomed = 0;
        if (table.buckets != nullptr) {
            for (Node *atom = table.buckets[i]; atom != nullptr; atom = atom->next) {
                last = atom;
                length++;
                if (atom->count == DOOMED_COUNT) doomed++;
            }
        }
        table.tails[i] = last;
        table.lengths[i] = length;
        table.doomed[i] = doomed;
    }
}

template <typename Node> size_t CountAtoms(const AtomTable<Node> &table)
{
    size_t atoms = 0;
    for (unsigned long i = 0; i < table.size; i++) {
        for (Node *atom = table.buckets[i]; atom != nullptr; atom = atom->next)
            atoms++;
    }
    return atoms;
}

template <typename Node> void IndexNewAtom(AtomTable<Node> &table, Node *atom)
{
    if ((table.index == nullptr) || (2 * (table.occupied + 1) > table.capacity)) {
        // The new atom is already in its chain, so the rebuild places it.
        RebuildIndex(table, CountAtoms(table));
        return;
    }
    PlaceInIndex(table, atom);
}

template <typename Node> void RemoveFromIndex(AtomTable<Node> &table, Node *atom)
{
    if (table.index == nullptr) return;
    size_t mask = table.capacity - 1;
    for (size_t slot = (size_t)KeyHash(KeyOf(atom)) & mask; table.index[slot] != nullptr;
         slot = (slot + 1) & mask) {
        if (table.index[slot] == atom) {
            table.index[slot] = RemovedSlot<Node>();
            return;
        }
    }
}

// The atom equal to the key, through the index or, lacking one, the chain.
template <typename Node, typename Key, typename BucketOf>
Node *FindAtom(const AtomTable<Node> &table, const Key &key, BucketOf bucketOf)
{
    if (table.index != nullptr) {
        size_t mask = table.capacity - 1;
        for (size_t slot = (size_t)KeyHash(key) & mask; table.index[slot] != nullptr;
             slot = (slot + 1) & mask) {
            Node *atom = table.index[slot];
            if ((atom != RemovedSlot<Node>()) && Matches(atom, key)) return atom;
        }
        return nullptr;
    }
    for (Node *atom = table.buckets[bucketOf()]; atom != nullptr; atom = atom->next) {
        if ((atom->count != DOOMED_COUNT) && Matches(atom, key)) return atom;
    }
    return nullptr;
}

template <typename Node> Node **CreateBuckets(AtomTable<Node> &table)
{
    size_t bytes = sizeof(Node *) * table.size;
    Node **buckets = (Node **)GetPoolBlockLong(bytes);
    if (buckets != nullptr) std::memset((void *)buckets, 0, bytes);
    return buckets;
}

template <typename Node> void AddToEphemeralList(AtomTable<Node> &table, Node *atom)
{
    if (atom->count != 0) {
        InternalError("SYMBOL", 10);
        return;
    }
    struct ephemeralCell *cell = NewPoolRecord(ephemeralCell);
    cell->atom = atom;
    cell->next = table.ephemeral;
    table.ephemeral = cell;
    atom->ephemeral = 1;
    EphemeralItemCount += 1;
    EphemeralByteEstimate += table.charge + EPHEMERAL_CELL_CHARGE;
}

// Counts an atom down; at zero it goes back on its ephemeral list. A count
// below zero and a count of zero are internal errors of their own numbers.
template <typename Node>
void DropReference(AtomTable<Node> &table, Node *atom, const char *moduleId, int negativeError,
                   int zeroError)
{
    if (atom->count < 0) {
        InternalError(moduleId, negativeError);
        return;
    }
    if (atom->count == 0) {
        InternalError(moduleId, zeroError);
        return;
    }
    atom->count--;
    if ((atom->count == 0) && (!atom->ephemeral)) AddToEphemeralList(table, atom);
}

// Links a new atom at the tail of its bucket chain and lists it as ephemeral.
template <typename Node> Node *FileNewAtom(AtomTable<Node> &table, Node *atom, unsigned long bucket)
{
    atom->next = nullptr;
    atom->count = 0;
    atom->depth = EvaluationDepth;
    atom->ephemeral = 0;
    atom->neededAtom = 0;
    atom->bucket = (unsigned int)bucket;
    Node **link = &table.buckets[bucket];
    if ((table.tails != nullptr) && (table.tails[bucket] != nullptr))
        link = &table.tails[bucket]->next;
    while (*link != nullptr)
        link = &(*link)->next;
    *link = atom;
    if (table.tails != nullptr) table.tails[bucket] = atom;
    if (table.lengths != nullptr) table.lengths[bucket]++;
    IndexNewAtom(table, atom);
    AddToEphemeralList(table, atom);
    return atom;
}

// The atom equal to the key, or a new ephemeral one whose contents fill sets.
template <typename Node, typename Key, typename BucketOf, typename Fill>
Node *InternAtom(AtomTable<Node> &table, const Key &key, BucketOf bucketOf, Fill fill)
{
    Node *atom = FindAtom(table, key, bucketOf);
    if (atom != nullptr) return atom;
    atom = (Node *)GetPoolRecord(sizeof(Node));
    fill(atom);
    return FileNewAtom(table, atom, bucketOf());
}


// Unlinks and frees the doomed atoms of one chain in a single walk.
template <typename Node> void SweepChain(AtomTable<Node> &table, unsigned long bucket)
{
    Node **chain = &table.buckets[bucket];
    Node *last = nullptr;
    uint32_t freed = 0;
    while (*chain != nullptr) {
        Node *atom = *chain;
        if (atom->count != DOOMED_COUNT) {
            last = atom;
            chain = &atom->next;
            continue;
        }
        *chain = atom->next;
        FreeContents(atom);
        ReturnPoolRecord(atom, sizeof(Node));
        freed++;
    }
    if (table.tails != nullptr) table.tails[bucket] = last;
    if (table.doomed != nullptr) {
        if (freed != table.doomed[bucket]) InternalError("SYMBOL", 9);
        table.doomed[bucket] = 0;
        table.lengths[bucket] -= freed;
    }
}

// Unlinks every doomed atom, before a walk that numbers or counts the chains.
template <typename Node> void SweepAllChains(AtomTable<Node> &table)
{
    if (table.doomed == nullptr) return;
    for (unsigned long bucket = 0; bucket < table.size; bucket++)
        if (table.doomed[bucket] != 0) SweepChain(table, bucket);
}

// Frees the unreferenced atoms made deeper than the current depth and takes
// the referenced ones off the list. A doomed atom leaves the index at once, so
// nothing finds it again; its chain is swept once a quarter of it is doomed,
// which keeps the clean-up linear however long one chain grows.
template <typename Node> void PurgeTable(AtomTable<Node> &table)
{
    std::vector<unsigned long> buckets;
    struct ephemeralCell **link = &table.ephemeral;
    while (*link != nullptr) {
        struct ephemeralCell *cell = *link;
        Node *atom = (Node *)cell->atom;
        if ((atom->count == 0) && (atom->depth > EvaluationDepth)) {
            RemoveFromIndex(table, atom);
            atom->count = DOOMED_COUNT;
            buckets.push_back(atom->bucket);
        } else if (atom->count > 0) {
            atom->ephemeral = 0;
        } else {
            link = &cell->next;
            continue;
        }
        *link = cell->next;
        FreePoolRecord(ephemeralCell, cell);
        EphemeralItemCount -= 1;
        EphemeralByteEstimate -= table.charge + EPHEMERAL_CELL_CHARGE;
    }
    if (buckets.empty()) return;

    std::sort(buckets.begin(), buckets.end());
    for (size_t i = 0; i < buckets.size();) {
        unsigned long bucket = buckets[i];
        size_t j = i;
        while ((j < buckets.size()) && (buckets[j] == bucket))
            j++;
        if (bucket >= table.size) InternalError("SYMBOL", 9);
        else if (table.doomed == nullptr) SweepChain(table, bucket);
        else {
            table.doomed[bucket] += (uint32_t)(j - i);
            if (4 * (uint64_t)table.doomed[bucket] >= table.lengths[bucket]) SweepChain(table, bucket);
        }
        i = j;
    }
}

template <typename Node> void NumberTable(AtomTable<Node> &table, int all)
{
    SweepAllChains(table);
    unsigned int index = 0;
    for (unsigned long i = 0; i < table.size; i++) {
        for (Node *atom = table.buckets[i]; atom != nullptr; atom = atom->next) {
            if (all || atom->neededAtom) atom->bucket = index++;
        }
    }
}

template <typename Node> void RestoreBuckets(AtomTable<Node> &table)
{
    for (unsigned long i = 0; i < table.size; i++) {
        for (Node *atom = table.buckets[i]; atom != nullptr; atom = atom->next) {
            atom->bucket = (unsigned int)i;
        }
    }
}

// Adds the little-endian 32-bit words of the whole 4-byte chunks.
uint32_t SumOfWords(const unsigned char *bytes, size_t length)
{
    uint32_t sum = 0;
    for (size_t i = 0; i + 4 <= length; i += 4) {
        sum += (uint32_t)bytes[i] | ((uint32_t)bytes[i + 1] << 8) | ((uint32_t)bytes[i + 2] << 16) |
               ((uint32_t)bytes[i + 3] << 24);
    }
    return sum;
}

// Installs a prepared bucket array and rebuilds the table's private helpers.
template <typename Node> void InstallBuckets(AtomTable<Node> &table, Node **buckets)
{
    table.buckets = buckets;
    RebuildTails(table);
    RebuildIndex(table, CountAtoms(table));
}

} // namespace

void CreateAtomTables(void)
{
    Symbols.buckets = CreateBuckets(Symbols);
    Floats.buckets = CreateBuckets(Floats);
    Integers.buckets = CreateBuckets(Integers);
    BitMaps.buckets = CreateBuckets(BitMaps);
    FuzzyValues.buckets = CreateBuckets(FuzzyValues);
    RebuildTails(Symbols);
    RebuildTails(Floats);
    RebuildTails(Integers);
    RebuildTails(BitMaps);
    RebuildTails(FuzzyValues);

    TrueAtom = InternSymbol("TRUE");
    TrueAtom->count++;
    FalseAtom = InternSymbol("FALSE");
    FalseAtom->count++;
    PlusInfinityAtom = InternSymbol("+oo");
    PlusInfinityAtom->count++;
    MinusInfinityAtom = InternSymbol("-oo");
    MinusInfinityAtom->count++;
    ZeroAtom = InternInteger(0);
    ZeroAtom->count++;
}

unsigned long SymbolTextHash(const char *text, unsigned long range)
{
    size_t length = std::strlen(text);
    const unsigned char *bytes = (const unsigned char *)text;
    uint32_t sum = SumOfWords(bytes, length);
    size_t whole = length - (length % 4);
    if (whole < length) {
        unsigned char word[4] = {0, 0, 0, 0};
        std::memcpy(word, bytes + whole, length - whole);
        sum += SumOfWords(word, 4);
    }
    return sum % range;
}

unsigned long FloatHash(double number, unsigned long range)
{
    uint64_t bits;
    std::memcpy(&bits, &number, sizeof(bits));
    return (uint32_t)(bits & 0xFFFFFFFFu) % range;
}

unsigned long IntegerHash(int32_t number, unsigned long range)
{
    int32_t remainder = number % (int32_t)range;
    return (unsigned long)((remainder < 0) ? -remainder : remainder);
}

unsigned long BitMapHash(const void *bytes, unsigned short size, unsigned long range)
{
    const unsigned char *data = (const unsigned char *)bytes;
    uint32_t sum = SumOfWords(data, size);
    for (size_t i = size - (size % 4); i < size; i++)
        sum += data[i];
    return sum % range;
}

SYMBOL_HN *InternSymbol(const char *text)
{
    if (text == nullptr) {
        InternalError("SYMBOL", 1);
        return nullptr;
    }
    return InternAtom(
        Symbols, text, [text] { return SymbolTextHash(text, SYMBOL_HASH_SIZE); },
        [text](SYMBOL_HN *atom) {
            size_t bytes = std::strlen(text) + 1;
            atom->contents = (char *)GetPoolBlockLong(bytes);
            std::memcpy(atom->contents, text, bytes);
        });
}

SYMBOL_HN *LookUpSymbol(const char *text)
{
    if (text == nullptr) return nullptr;
    return FindAtom(Symbols, text, [text] { return SymbolTextHash(text, SYMBOL_HASH_SIZE); });
}

FLOAT_HN *InternFloat(double number)
{
    return InternAtom(
        Floats, number, [number] { return FloatHash(number, FLOAT_HASH_SIZE); },
        [number](FLOAT_HN *atom) { atom->contents = number; });
}

INTEGER_HN *InternInteger(int32_t number)
{
    return InternAtom(
        Integers, number, [number] { return IntegerHash(number, INTEGER_HASH_SIZE); },
        [number](INTEGER_HN *atom) { atom->contents = number; });
}

INTEGER_HN *LookUpInteger(int32_t number)
{
    return FindAtom(Integers, number, [number] { return IntegerHash(number, INTEGER_HASH_SIZE); });
}

BITMAP_HN *InternBitMap(const void *bytes, unsigned short size)
{
    if (bytes == nullptr) {
        InternalError("SYMBOL", 2);
        return nullptr;
    }
    return InternAtom(
        BitMaps, BitMapKey{bytes, size}, [=] { return BitMapHash(bytes, size, BITMAP_HASH_SIZE); },
        [=](BITMAP_HN *atom) {
            atom->contents = (char *)GetPoolBlock(BitMapStorage(size));
            std::memcpy(atom->contents, bytes, size);
            atom->size = size;
        });
}

FUZZY_VALUE_HN *InternFuzzyValue(const struct fuzzy_value *value)
{
    if (value == nullptr) {
        InternalError("FUZZY VALUE", 901);
        return nullptr;
    }
    return InternAtom(
        FuzzyValues, value, [value] { return FuzzyValueHash(value, FUZZY_VALUE_HASH_SIZE); },
        [value](FUZZY_VALUE_HN *atom) { atom->contents = DuplicateFuzzyValue(value); });
}

void DropSymbolReference(SYMBOL_HN *atom) { DropReference(Symbols, atom, "SYMBOL", 3, 4); }

void DropFloatReference(FLOAT_HN *atom) { DropReference(Floats, atom, "SYMBOL", 5, 5); }

void DropIntegerReference(INTEGER_HN *atom) { DropReference(Integers, atom, "SYMBOL", 6, 6); }

void DropBitMapReference(BITMAP_HN *atom) { DropReference(BitMaps, atom, "SYMBOL", 7, 8); }

void DropFuzzyValueReference(FUZZY_VALUE_HN *atom)
{
    DropReference(FuzzyValues, atom, "FUZZY VALUE", 903, 904);
}

void PurgeEphemeralAtoms(void)
{
    PurgeTable(Symbols);
    PurgeTable(Floats);
    PurgeTable(Integers);
    PurgeTable(BitMaps);
    PurgeTable(FuzzyValues);
}

// Callers walk the chains, so the doomed atoms are unlinked first.
template <typename Node> Node **SweptBuckets(AtomTable<Node> &table)
{
    SweepAllChains(table);
    return table.buckets;
}

SYMBOL_HN **CurrentSymbolTable(void) { return SweptBuckets(Symbols); }
FLOAT_HN **CurrentFloatTable(void) { return SweptBuckets(Floats); }
INTEGER_HN **CurrentIntegerTable(void) { return SweptBuckets(Integers); }
BITMAP_HN **CurrentBitMapTable(void) { return SweptBuckets(BitMaps); }
FUZZY_VALUE_HN **CurrentFuzzyValueTable(void) { return SweptBuckets(FuzzyValues); }

void SetSymbolTable(SYMBOL_HN **table) { InstallBuckets(Symbols, table); }
void SetFloatTable(FLOAT_HN **table) { InstallBuckets(Floats, table); }
void SetIntegerTable(INTEGER_HN **table) { InstallBuckets(Integers, table); }
void SetBitMapTable(BITMAP_HN **table) { InstallBuckets(BitMaps, table); }
void SetFuzzyValueTable(FUZZY_VALUE_HN **table) { InstallBuckets(FuzzyValues, table); }

void RefreshBooleanSymbols(void)
{
    TrueAtom = LookUpSymbol("TRUE");
    FalseAtom = LookUpSymbol("FALSE");
    PlusInfinityAtom = LookUpSymbol("+oo");
    MinusInfinityAtom = LookUpSymbol("-oo");
    ZeroAtom = LookUpInteger(0);
}

void NumberAtomsForImage(int all)
{
    NumberTable(Symbols, all);
    NumberTable(Floats, all);
    NumberTable(Integers, all);
    NumberTable(BitMaps, all);
    NumberTable(FuzzyValues, all);
}

void RestoreAtomBuckets(void)
{
    RestoreBuckets(Symbols);
    RestoreBuckets(Floats);
    RestoreBuckets(Integers);
    RestoreBuckets(BitMaps);
    RestoreBuckets(FuzzyValues);
}

SYMBOL_HN *NextMatchingSymbol(const char *text, size_t length, SYMBOL_HN *previous, int contains)
{
    std::string_view wanted(text, length);
    unsigned long bucket = (previous == nullptr) ? 0 : previous->bucket;
    SYMBOL_HN *atom = (previous == nullptr) ? Symbols.buckets[0] : previous->next;

    for (;;) {
        while (atom == nullptr) {
            if (++bucket >= Symbols.size) return nullptr;
            atom = Symbols.buckets[bucket];
        }
        std::string_view name(atom->contents);
        if ((!atom->ephemeral) && (name.empty() || (name[0] != '('))) {
            bool matches = contains ? (name.find(wanted) != std::string_view::npos)
                                    : (name.substr(0, wanted.size()) == wanted);
            if (matches) return atom;
        }
        atom = atom->next;
    }
}

struct symbolMatch *CollectMatchingSymbols(const char *text, long *count)
{
    struct symbolMatch *list = nullptr;
    size_t length = std::strlen(text);
    *count = 0;
    for (SYMBOL_HN *atom = NextMatchingSymbol(text, length, nullptr, 0); atom != nullptr;
         atom = NextMatchingSymbol(text, length, atom, 0)) {
        struct symbolMatch *cell = NewPoolRecord(symbolMatch);
        cell->match = atom;
        cell->next = list;
        list = cell;
        (*count)++;
    }
    return list;
}

void FreeSymbolMatchList(struct symbolMatch *list)
{
    while (list != nullptr) {
        struct symbolMatch *next = list->next;
        FreePoolRecord(symbolMatch, list);
        list = next;
    }
}

void ZeroBitMapBuffer(void *buffer, unsigned short length) { std::memset(buffer, 0, length); }
