// atombin.cpp: the atom-table section: symbols (with strings and instance
// names), floats, integers, bit maps and fuzzy values, each table written
// as the count of its needed atoms and their contents in the order of its
// bucket chains, which is also the order of their indexes. A table is
// walked once: the needed atoms are gathered, then counted and written.
#include "atombin.h"

#include <cstring>
#include <vector>

#include "evaluatn.h"
#include "fuzzyval.h"
#include "memalloc.h"

namespace {

// Each table is an array of bucket chains linked through next. Atoms in the table are all reset,
// since a mark left by an earlier writer would pull an unrelated atom into this section.
template <typename Node> void ClearNeededMarks(Node **table, unsigned long size)
{
    for (unsigned long i = 0; i < size; i++)
        for (Node *atom = table[i]; atom != nullptr; atom = atom->next) atom->neededAtom = 0;
}

// Calls visit on the marked atoms, by bucket and then along each chain. The position in this walk
// is the atom's index in the section, so visit must not add, remove or relink atoms.
template <typename Node, typename Visit> void VisitNeeded(Node **table, unsigned long size, Visit visit)
{
    for (unsigned long i = 0; i < size; i++)
        for (Node *atom = table[i]; atom != nullptr; atom = atom->next)
            if (atom->neededAtom) visit(atom);
}

// Types other than BIT_MAP count when their primitive type record carries BIT_MAP_VALUE_FLAG. A
// type without a record gives false.
bool HoldsBitMaps(int type)
{
    if (type == BIT_MAP) return true;
    struct primitiveTypeRecord *record = PrimitiveTypeRecordOf(type);
    return (record != nullptr) && ((record->flags & BIT_MAP_VALUE_FLAG) != 0);
}

// These four types share the SYMBOL_HN node, and so one table and one range of indexes.
bool IsSymbolType(int type)
{
    return (type == SYMBOL) || (type == STRING) || (type == INSTANCE_NAME) || (type == GLOBAL_VARIABLE);
}

// The slots are not cleared, so the caller must fill all count of them before FreeAtomArray runs.
// A count of 0 gives null and allocates nothing.
template <typename Node> Node **NewAtomArray(uint32_t count)
{
    return (count == 0) ? nullptr : (Node **)GetPoolBlockLong(sizeof(Node *) * count);
}

// Drops the reference that Kept took on each atom, then returns the block, whose size is worked
// out again from count; the count must therefore be unchanged since allocation. A null array with
// a nonzero count, as a check walk leaves it, only has its count reset. Clearing both makes a
// second call do nothing.
template <typename Node> void FreeAtomArray(Node **&array, uint32_t &count, int type)
{
    if (array != nullptr) {
        for (uint32_t i = 0; i < count; i++) ReleaseAtom(type, array[i]);
        ReturnPoolBlockLong(array, sizeof(Node *) * count);
    }
    array = nullptr;
    count = 0;
}

// Takes the array's reference as soon as an atom is interned, before the next one is made.
// FreeAtomArray gives it back through ReleaseAtom with the same type.
template <typename Node> Node *Kept(Node *atom, int type)
{
    RetainAtom(type, atom);
    return atom;
}

// Whether the run holds exactly count texts, each ended by its zero byte.
bool HoldsTexts(const unsigned char *run, uint32_t total, uint32_t count)
{
    // Because the zero bytes number exactly count and the last byte is one of them, stepping count
    // times with strlen ends exactly at the end of the run. The four bytes 'a', 0, 'b', 0 hold two
    // texts; an empty run passes only with count 0.
    uint32_t texts = 0;
    for (uint32_t i = 0; i < total; i++)
        if (run[i] == 0) texts++;
    return (texts == count) && ((total == 0) || (run[total - 1] == 0));
}

// Whether the run holds exactly count bit maps, each a size byte and its bytes.
bool HoldsBitMaps(const unsigned char *run, uint32_t total, uint32_t count)
{
    // The offset is 64-bit so that a last size byte reaching beyond the run steps past total
    // instead of wrapping. Bytes 2, p, q, 0 move it 0, 3, 4 and give two maps, the second one
    // empty; a size byte of 5 in a run of 3 ends at 6 and is refused.
    uint32_t maps = 0;
    uint64_t at = 0;
    while (at < total) {
        at += 1 + (uint64_t)run[at];
        maps++;
    }
    return (at == total) && (maps == count);
}

// A run of count records of the width, refused when the file cannot hold it.
const unsigned char *RecordRun(struct binaryReader *reader, uint32_t count, size_t width)
{
    // The product is compared in 64 bits before it is narrowed to size_t, so a huge count cannot
    // wrap round to a small length.
    if ((uint64_t)count * width > BinaryBytesLeft(reader)) {
        reader->damaged = 1;
        return nullptr;
    }
    return ReadBinaryRun(reader, (size_t)count * width);
}

// The file holds the low byte first, so the bits are assembled by shifting and then copied into
// the double. This works whatever the host's byte order and the alignment of bytes.
double DoubleAt(const unsigned char *bytes)
{
    uint64_t bits = 0;
    for (int i = 0; i < 8; i++) bits |= (uint64_t)bytes[i] << (8 * i);
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

uint32_t UInt32At(const unsigned char *bytes)
{
    // Each byte is widened before its shift; as a plain int, a top byte of 128 or more shifted by
    // 24 would not fit.
    return (uint32_t)bytes[0] | ((uint32_t)bytes[1] << 8) | ((uint32_t)bytes[2] << 16) |
           ((uint32_t)bytes[3] << 24);
}

// Walks the section: checks it, and with `intern` also makes its atoms
// into the arrays. A check walk leaves only the counts in the arrays.
bool WalkSection(struct binaryReader *reader, struct atomTableArrays *arrays, bool intern)
{
    *arrays = atomTableArrays{};
    uint32_t count, total;

    // The symbol table has two header fields, the number of texts and their total length with
    // terminators, because texts vary in length and the run has to be taken in one piece.
    if (!ReadBinaryUInt32(reader, &count) || !ReadBinaryUInt32(reader, &total)) return false;
    const unsigned char *texts = ReadBinaryRun(reader, total);
    if ((texts == nullptr) || !HoldsTexts(texts, total, count)) return false;
    arrays->symbolCount = count;
    if (intern) {
        arrays->symbols = NewAtomArray<SYMBOL_HN>(count);
        const char *text = (const char *)texts;
        // HoldsTexts has already matched the terminators to count, which is what keeps strlen
        // inside the run here.
        for (uint32_t i = 0; i < count; i++) {
            arrays->symbols[i] = Kept(InternSymbol(text), SYMBOL);
            text += std::strlen(text) + 1;
        }
    }

    if (!ReadBinaryUInt32(reader, &count)) return false;
    const unsigned char *floats = RecordRun(reader, count, 8);
    if (floats == nullptr) return false;
    arrays->floatCount = count;
    if (intern) {
        arrays->floats = NewAtomArray<FLOAT_HN>(count);
        for (uint32_t i = 0; i < count; i++) arrays->floats[i] = Kept(InternFloat(DoubleAt(floats + 8 * i)), FLOAT);
    }

    if (!ReadBinaryUInt32(reader, &count)) return false;
    const unsigned char *integers = RecordRun(reader, count, 4);
    if (integers == nullptr) return false;
    arrays->integerCount = count;
    if (intern) {
        // The stored 32 bits are taken as two's complement, so FF FF FF FF becomes -1.
        arrays->integers = NewAtomArray<INTEGER_HN>(count);
        for (uint32_t i = 0; i < count; i++)
            arrays->integers[i] = Kept(InternInteger((int32_t)UInt32At(integers + 4 * i)), INTEGER);
    }

    if (!ReadBinaryUInt32(reader, &count) || !ReadBinaryUInt32(reader, &total)) return false;
    const unsigned char *maps = ReadBinaryRun(reader, total);
    if ((maps == nullptr) || !HoldsBitMaps(maps, total, count)) return false;
    arrays->bitMapCount = count;
    if (intern) {
        arrays->bitMaps = NewAtomArray<BITMAP_HN>(count);
        const unsigned char *map = maps;
        // map[0] is the size byte and the contents start at map + 1, the same step HoldsBitMaps
        // took when it checked the run.
        for (uint32_t i = 0; i < count; i++) {
            arrays->bitMaps[i] = Kept(InternBitMap(map + 1, map[0]), BIT_MAP);
            map += 1 + map[0];
        }
    }

    if (!ReadBinaryUInt32(reader, &count)) return false;
    // Each fuzzy value takes at least its name index and point count.
    if ((uint64_t)count * 6 > BinaryBytesLeft(reader)) return false;
    arrays->fuzzyValueCount = count;
    if (intern) arrays->fuzzyValues = NewAtomArray<FUZZY_VALUE_HN>(count);
    for (uint32_t i = 0; i < count; i++) {
        uint32_t name;
        uint16_t points;
        if (!ReadBinaryUInt32(reader, &name) || !ReadBinaryUInt16(reader, &points)) return false;
        // The name is an index into this section's own symbols, which is why symbolCount is set in
        // a check walk too and why the symbols come first. NO_ATOM_INDEX stands for no name and is
        // exempt from the range test.
        if ((name != NO_ATOM_INDEX) && (name >= arrays->symbolCount)) return false;
        const unsigned char *xs = RecordRun(reader, points, 8);
        const unsigned char *ys = RecordRun(reader, points, 8);
        if ((xs == nullptr) || (ys == nullptr)) return false;
        // A check walk leaves only here, after both coordinate runs, so that the reader stands at
        // the next fuzzy value.
        if (!intern) continue;
        struct fuzzy_value *value = NewFuzzyValue(points);
        // The record borrows the symbol without counting it; the reference held by the symbols
        // array keeps it alive meanwhile.
        value->name = (name == NO_ATOM_INDEX) ? nullptr : arrays->symbols[name];
        value->n = points;
        for (uint16_t k = 0; k < points; k++) {
            value->x[k] = DoubleAt(xs + 8 * k);
            value->y[k] = DoubleAt(ys + 8 * k);
        }
        arrays->fuzzyValues[i] = Kept(InternFuzzyValue(value), FUZZY_VALUE);
        // The record was only working storage for the lookup. Releasing it frees its point arrays
        // but leaves the name's count alone.
        ReleaseFuzzyValue(value);
    }
    return true;
}

} // namespace

void ResetAtomNeededMarks(void)
{
    ClearNeededMarks(CurrentSymbolTable(), SYMBOL_HASH_SIZE);
    ClearNeededMarks(CurrentFloatTable(), FLOAT_HASH_SIZE);
    ClearNeededMarks(CurrentIntegerTable(), INTEGER_HASH_SIZE);
    ClearNeededMarks(CurrentBitMapTable(), BITMAP_HASH_SIZE);
    ClearNeededMarks(CurrentFuzzyValueTable(), FUZZY_VALUE_HASH_SIZE);
}

void MarkAtomNeeded(int type, void *value)
{
    // A null value has no node to mark. The type must match the node, because it alone decides the
    // cast.
    if (value == nullptr) return;
    if (IsSymbolType(type)) {
        ((SYMBOL_HN *)value)->neededAtom = 1;
    } else if (type == FLOAT) {
        ((FLOAT_HN *)value)->neededAtom = 1;
    } else if (type == INTEGER) {
        ((INTEGER_HN *)value)->neededAtom = 1;
    } else if (type == FUZZY_VALUE) {
        auto *atom = (FUZZY_VALUE_HN *)value;
        atom->neededAtom = 1;
        // The name's index is written inside the fuzzy value's record, so the name has to be in
        // the symbol table of the same section.
        if (atom->contents->name != nullptr) atom->contents->name->neededAtom = 1;
    } else if (HoldsBitMaps(type)) {
        ((BITMAP_HN *)value)->neededAtom = 1;
    }
}

// Call this after marking and before WriteAtomTables, which narrows both sizes by a cast: a bit
// map of 256 bytes would get a size byte of 0.
int NeededAtomsFitSection(void)
{
    bool fits = true;
    VisitNeeded(CurrentBitMapTable(), BITMAP_HASH_SIZE, [&](BITMAP_HN *atom) {
        if (atom->size > 255) fits = false;
    });
    VisitNeeded(CurrentFuzzyValueTable(), FUZZY_VALUE_HASH_SIZE, [&](FUZZY_VALUE_HN *atom) {
        if (atom->contents->n > 65535) fits = false;
    });
    return fits ? 1 : 0;
}

// The index is read from the node's bucket field, which holds it only between NumberAtomsForImage
// and RestoreAtomBuckets. Null and types without atoms give NO_ATOM_INDEX.
uint32_t AtomImageIndex(int type, void *value)
{
    if (value == nullptr) return NO_ATOM_INDEX;
    if (IsSymbolType(type)) return ((SYMBOL_HN *)value)->bucket;
    if (type == FLOAT) return ((FLOAT_HN *)value)->bucket;
    if (type == INTEGER) return ((INTEGER_HN *)value)->bucket;
    if (type == FUZZY_VALUE) return ((FUZZY_VALUE_HN *)value)->bucket;
    if (HoldsBitMaps(type)) return ((BITMAP_HN *)value)->bucket;
    return NO_ATOM_INDEX;
}

void WriteAtomTables(FILE *file)
{
    std::vector<SYMBOL_HN *> symbols;
    // The total precedes the texts in the file, so it is summed while gathering. It includes
    // terminators: "ab" and "" make 3 + 1 = 4.
    uint32_t total = 0;
    VisitNeeded(CurrentSymbolTable(), SYMBOL_HASH_SIZE, [&](SYMBOL_HN *atom) {
        symbols.push_back(atom);
        total += (uint32_t)std::strlen(atom->contents) + 1;
    });
    WriteBinaryUInt32(file, (uint32_t)symbols.size());
    WriteBinaryUInt32(file, total);
    for (SYMBOL_HN *atom : symbols) WriteBinaryBytes(file, atom->contents, std::strlen(atom->contents) + 1);

    std::vector<FLOAT_HN *> floats;
    VisitNeeded(CurrentFloatTable(), FLOAT_HASH_SIZE, [&](FLOAT_HN *atom) { floats.push_back(atom); });
    WriteBinaryUInt32(file, (uint32_t)floats.size());
    for (FLOAT_HN *atom : floats) WriteBinaryDouble(file, atom->contents);

    std::vector<INTEGER_HN *> integers;
    VisitNeeded(CurrentIntegerTable(), INTEGER_HASH_SIZE, [&](INTEGER_HN *atom) { integers.push_back(atom); });
    WriteBinaryUInt32(file, (uint32_t)integers.size());
    for (INTEGER_HN *atom : integers) WriteBinaryInt32(file, atom->contents);

    std::vector<BITMAP_HN *> maps;
    total = 0;
    VisitNeeded(CurrentBitMapTable(), BITMAP_HASH_SIZE, [&](BITMAP_HN *atom) {
        maps.push_back(atom);
        // The extra 1 is the size byte in front of each map.
        total += (uint32_t)atom->size + 1;
    });
    WriteBinaryUInt32(file, (uint32_t)maps.size());
    WriteBinaryUInt32(file, total);
    for (BITMAP_HN *atom : maps) {
        WriteBinaryUInt8(file, (uint8_t)atom->size);
        WriteBinaryBytes(file, atom->contents, atom->size);
    }

    std::vector<FUZZY_VALUE_HN *> fuzzyValues;
    VisitNeeded(CurrentFuzzyValueTable(), FUZZY_VALUE_HASH_SIZE,
                [&](FUZZY_VALUE_HN *atom) { fuzzyValues.push_back(atom); });
    WriteBinaryUInt32(file, (uint32_t)fuzzyValues.size());
    for (FUZZY_VALUE_HN *atom : fuzzyValues) {
        const struct fuzzy_value *value = atom->contents;
        // The bucket is the name's index here, so the atoms must already be numbered.
        WriteBinaryUInt32(file, (value->name == nullptr) ? NO_ATOM_INDEX : value->name->bucket);
        WriteBinaryUInt16(file, (uint16_t)value->n);
        for (int32_t k = 0; k < value->n; k++) WriteBinaryDouble(file, value->x[k]);
        for (int32_t k = 0; k < value->n; k++) WriteBinaryDouble(file, value->y[k]);
    }
}

int CheckAtomTables(struct binaryReader *reader, struct atomTableArrays *counts)
{
    // Walks with the caller's own reader, which ends up behind the section when the check
    // succeeds.
    return WalkSection(reader, counts, false) ? 1 : 0;
}

int ReadAtomTables(struct binaryReader *reader, struct atomTableArrays *arrays)
{
    // The copy shares the bytes but has its own position, so the check leaves the caller's reader
    // at the start of the section for the second walk.
    struct binaryReader check = *reader;
    if (!WalkSection(&check, arrays, false)) {
        *arrays = atomTableArrays{};
        // Marking the reader damaged makes later reads of fields fail too, so a caller may test
        // once at the end.
        reader->damaged = 1;
        return 0;
    }
    // The same bytes have just passed the same checks, so the result needs no test.
    WalkSection(reader, arrays, true);
    return 1;
}

void FreeAtomTableArrays(struct atomTableArrays *arrays)
{
    FreeAtomArray(arrays->symbols, arrays->symbolCount, SYMBOL);
    FreeAtomArray(arrays->floats, arrays->floatCount, FLOAT);
    FreeAtomArray(arrays->integers, arrays->integerCount, INTEGER);
    FreeAtomArray(arrays->bitMaps, arrays->bitMapCount, BIT_MAP);
    FreeAtomArray(arrays->fuzzyValues, arrays->fuzzyValueCount, FUZZY_VALUE);
}
