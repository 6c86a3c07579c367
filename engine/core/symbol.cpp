// symbol.cpp: the five atom tables: interning, reference counting, the
// ephemeral lists and their purge, image numbering and symbol matching.
#include "symbol.h"

#include <cstring>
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

template <typename Node> struct AtomTable {
    Node **buckets;
    unsigned long size;
    struct ephemeralCell *ephemeral;
    uint32_t charge; // record allowance plus content allowance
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
    if ((atom->count == 0) && (! atom->ephemeral)) AddToEphemeralList(table, atom);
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
    while (*link != nullptr)
        link = &(*link)->next;
    *link = atom;
    AddToEphemeralList(table, atom);
    return atom;
}

template <typename Node> void PurgeTable(AtomTable<Node> &table)
{
    struct ephemeralCell **link = &table.ephemeral;
    while (*link != nullptr) {
        struct ephemeralCell *cell = *link;
        Node *atom = (Node *)cell->atom;
        if ((atom->count == 0) && (atom->depth > EvaluationDepth)) {
            Node **chain = &table.buckets[atom->bucket];
            while ((*chain != nullptr) && (*chain != atom))
                chain = &(*chain)->next;
            if (*chain == nullptr) {
                InternalError("SYMBOL", 9);
                return;
            }
            *chain = atom->next;
            FreeContents(atom);
            ReturnPoolRecord(atom, sizeof(Node));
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
}

template <typename Node> void NumberTable(AtomTable<Node> &table, int all)
{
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

SYMBOL_HN *FindSymbol(const char *text, unsigned long bucket)
{
    for (SYMBOL_HN *atom = Symbols.buckets[bucket]; atom != nullptr; atom = atom->next) {
        if (std::strcmp(atom->contents, text) == 0) return atom;
    }
    return nullptr;
}

INTEGER_HN *FindInteger(int32_t number, unsigned long bucket)
{
    for (INTEGER_HN *atom = Integers.buckets[bucket]; atom != nullptr; atom = atom->next) {
        if (atom->contents == number) return atom;
    }
    return nullptr;
}

} // namespace

void CreateAtomTables(void)
{
    Symbols.buckets = CreateBuckets(Symbols);
    Floats.buckets = CreateBuckets(Floats);
    Integers.buckets = CreateBuckets(Integers);
    BitMaps.buckets = CreateBuckets(BitMaps);
    FuzzyValues.buckets = CreateBuckets(FuzzyValues);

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
    unsigned long bucket = SymbolTextHash(text, Symbols.size);
    SYMBOL_HN *atom = FindSymbol(text, bucket);
    if (atom != nullptr) return atom;

    atom = NewPoolRecord(symbolHashNode);
    size_t bytes = std::strlen(text) + 1;
    atom->contents = (char *)GetPoolBlockLong(bytes);
    std::memcpy(atom->contents, text, bytes);
    return FileNewAtom(Symbols, atom, bucket);
}

SYMBOL_HN *LookUpSymbol(const char *text)
{
    if (text == nullptr) return nullptr;
    return FindSymbol(text, SymbolTextHash(text, Symbols.size));
}

FLOAT_HN *InternFloat(double number)
{
    unsigned long bucket = FloatHash(number, Floats.size);
    for (FLOAT_HN *atom = Floats.buckets[bucket]; atom != nullptr; atom = atom->next) {
        if (atom->contents == number) return atom;
    }
    FLOAT_HN *atom = NewPoolRecord(floatHashNode);
    atom->contents = number;
    return FileNewAtom(Floats, atom, bucket);
}

INTEGER_HN *InternInteger(int32_t number)
{
    unsigned long bucket = IntegerHash(number, Integers.size);
    INTEGER_HN *atom = FindInteger(number, bucket);
    if (atom != nullptr) return atom;
    atom = NewPoolRecord(integerHashNode);
    atom->contents = number;
    return FileNewAtom(Integers, atom, bucket);
}

INTEGER_HN *LookUpInteger(int32_t number)
{
    return FindInteger(number, IntegerHash(number, Integers.size));
}

BITMAP_HN *InternBitMap(const void *bytes, unsigned short size)
{
    if (bytes == nullptr) {
        InternalError("SYMBOL", 2);
        return nullptr;
    }
    unsigned long bucket = BitMapHash(bytes, size, BitMaps.size);
    for (BITMAP_HN *atom = BitMaps.buckets[bucket]; atom != nullptr; atom = atom->next) {
        if ((atom->size == size) && (std::memcmp(atom->contents, bytes, size) == 0)) return atom;
    }
    BITMAP_HN *atom = NewPoolRecord(bitMapHashNode);
    atom->contents = (char *)GetPoolBlock(BitMapStorage(size));
    std::memcpy(atom->contents, bytes, size);
    atom->size = size;
    return FileNewAtom(BitMaps, atom, bucket);
}

FUZZY_VALUE_HN *InternFuzzyValue(const struct fuzzy_value *value)
{
    if (value == nullptr) {
        InternalError("FUZZY VALUE", 901);
        return nullptr;
    }
    unsigned long bucket = FuzzyValueHash(value, FuzzyValues.size);
    for (FUZZY_VALUE_HN *atom = FuzzyValues.buckets[bucket]; atom != nullptr; atom = atom->next) {
        if (FuzzyValuesEqual(atom->contents, value)) return atom;
    }
    FUZZY_VALUE_HN *atom = NewPoolRecord(fuzzyValueHashNode);
    atom->contents = DuplicateFuzzyValue(value);
    return FileNewAtom(FuzzyValues, atom, bucket);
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

SYMBOL_HN **CurrentSymbolTable(void) { return Symbols.buckets; }
FLOAT_HN **CurrentFloatTable(void) { return Floats.buckets; }
INTEGER_HN **CurrentIntegerTable(void) { return Integers.buckets; }
BITMAP_HN **CurrentBitMapTable(void) { return BitMaps.buckets; }
FUZZY_VALUE_HN **CurrentFuzzyValueTable(void) { return FuzzyValues.buckets; }

void SetSymbolTable(SYMBOL_HN **table) { Symbols.buckets = table; }
void SetFloatTable(FLOAT_HN **table) { Floats.buckets = table; }
void SetIntegerTable(INTEGER_HN **table) { Integers.buckets = table; }
void SetBitMapTable(BITMAP_HN **table) { BitMaps.buckets = table; }
void SetFuzzyValueTable(FUZZY_VALUE_HN **table) { FuzzyValues.buckets = table; }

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
