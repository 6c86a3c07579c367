// Multifield values: storage, the ephemeral list and its statistics,
// holding and letting go, copies of ranges, printing and comparison.
#include <initializer_list>
#include <string>

#include "engine_fixture.h"

using enginetest::TextOf;

namespace {

class Multifields : public enginetest::EngineTest {};

// A multifield of symbols made at the current depth.
struct multifieldBlock *SymbolsMultifield(std::initializer_list<const char *> texts, bool ephemeral)
{
    // Only an ephemeral block goes on the clean-up list; a test that asks for the other kind must
    // free it or list it itself.
    struct multifieldBlock *multifield = ephemeral ? NewEphemeralMultifield((int32_t)texts.size())
                                                   : NewMultifield((int32_t)texts.size());
    int i = 0;
    for (const char *text : texts) {
        multifield->fields[i].type = SYMBOL;
        // Interning does not count the atom up. Its count stays 0 until the multifield is
        // retained.
        multifield->fields[i].value = InternSymbol(text);
        i++;
    }
    return multifield;
}

// Both bounds are inclusive and nothing is copied: the value points into the given block. An end
// one below begin, such as 0 and -1, selects no fields.
DATA_OBJECT Range(struct multifieldBlock *multifield, int32_t begin, int32_t end)
{
    DATA_OBJECT value = {};
    value.type = MULTIFIELD;
    value.value = multifield;
    value.begin = begin;
    value.end = end;
    return value;
}

} // namespace

TEST_F(Multifields, AMultifieldOfNoFieldsStillHasRoomForOne)
{
    EXPECT_EQ(MultifieldStorageSize(0), MultifieldStorageSize(1));
    EXPECT_EQ(MultifieldStorageSize(3),
              sizeof(struct multifieldBlock) + 3 * sizeof(struct fieldEntry));

    // Blocks freed to the pool still count as bytes in use, so the pool's free bytes are
    // subtracted to get what is really handed out.
    int64_t busy = MemoryBytesInUse() - PooledFreeBytes();
    struct multifieldBlock *empty = NewMultifield(0);
    EXPECT_EQ(MemoryBytesInUse() - PooledFreeBytes() - busy, (int64_t)MultifieldStorageSize(1));
    EXPECT_EQ(empty->fieldCount, 0);
    EXPECT_EQ(empty->busyCount, 0);
    empty->fields[0].type = SYMBOL; // the one field of room is there
    FreeMultifield(empty);
    EXPECT_EQ(MemoryBytesInUse() - PooledFreeBytes(), busy);
    FreeMultifield(nullptr);

    // A block too large for the pool comes from the heap and goes back to it.
    int64_t heap = MemoryBytesInUse();
    struct multifieldBlock *large = NewMultifield(5000);
    EXPECT_EQ(MemoryBytesInUse() - heap, (int64_t)MultifieldStorageSize(5000));
    FreeMultifield(large);
    EXPECT_EQ(MemoryBytesInUse(), heap);
}

TEST_F(Multifields, EphemeralMultifieldsAreFreedByTheFirstCleanupAtAShallowerDepth)
{
    // The counters are global and may not start at zero, so the checks that follow compare against
    // these readings.
    uint32_t items = EphemeralItemCount, bytes = EphemeralByteEstimate;
    EvaluationDepth = 1;
    struct multifieldBlock *loose = NewEphemeralMultifield(3);
    struct multifieldBlock *held = NewEphemeralMultifield(2);
    EXPECT_EQ(loose->depth, 1);
    EXPECT_EQ(EphemeralItemCount, items + 2);
    // The estimate is 16 for a multifield plus 6 for each field: 34 for three fields and 28 for
    // two, so it rises by 62. It is separate from the storage size checked further down.
    EXPECT_EQ(EphemeralByteEstimate, bytes + (16 + 6 * 3) + (16 + 6 * 2));
    held->fields[0] = {INTEGER, InternInteger(41)};
    held->fields[1] = {FLOAT, InternFloat(4.5)};
    RetainMultifieldValues(held); // a variable keeps it

    DiscardEphemeralMultifields(); // same depth: both stay
    // The two multifields are joined by the atoms 41 and 4.5, which were new and are ephemeral
    // items too.
    EXPECT_EQ(EphemeralItemCount, items + 2 + 2);
    EvaluationDepth = 0;
    int64_t busy = MemoryBytesInUse() - PooledFreeBytes();
    // Read again just before the discard, so that the difference below is due to the discard
    // alone.
    uint32_t listedBytes = EphemeralByteEstimate;
    DiscardEphemeralMultifields();
    // Only the loose block of three fields goes, although both were made at depth 1, which is
    // deeper than the present 0. The retained one keeps its storage.
    EXPECT_EQ(busy - (MemoryBytesInUse() - PooledFreeBytes()), (int64_t)MultifieldStorageSize(3));
    EXPECT_EQ(EphemeralByteEstimate, listedBytes - (16 + 6 * 3));

    // Every clean-up spares it while it is held; once let go the next one frees it.
    PeriodicCleanup(1, 0);
    // The multifield's hold also keeps its atoms, so the lookup still finds the very same atom for
    // 41.
    EXPECT_EQ(LookUpInteger(41), held->fields[0].value);
    ReleaseMultifieldValues(held);
    // This must be read before the next clean-up, which frees the block; held may not be used
    // after that.
    EXPECT_EQ(held->busyCount, 0);
    PeriodicCleanup(1, 0);
    EXPECT_EQ(LookUpInteger(41), nullptr);
    // Compared with zero and not with the first reading, because the periodic clean-up empties the
    // list of whatever was on it.
    EXPECT_EQ(EphemeralItemCount, 0u);
}

TEST_F(Multifields, AValueLetGoOfKeepsTheShallowestDepthItWasHandedOutAt)
{
    // A slot's value made by a put handler at depth 3 and handed to a caller
    // at depth 1, then replaced by another put at depth 3: the clean-up at
    // the end of that put (depth 2) must leave it to the caller.
    EvaluationDepth = 3;
    struct multifieldBlock *value = SymbolsMultifield({"a", "b"}, false);
    RetainMultifieldValues(value);
    EvaluationDepth = 1;
    DATA_OBJECT read = Range(value, 0, 1);
    // Handing the value out at depth 1 lowers the depth recorded in the block from 3 to 1.
    PropagateValueDepth(&read);
    EvaluationDepth = 3;
    ReleaseMultifieldValues(value);
    // Taken after the release, so that listing the block is the only addition: items + 1 while it
    // lives, items once it is freed.
    uint32_t items = EphemeralItemCount;
    AddToEphemeralMultifields(value);
    // Listing at depth 3 must not raise the recorded 1. With 3 the discard at depth 2 would free
    // the block while the caller still reads it; with 1 it survives until depth 0.
    EXPECT_EQ(value->depth, 1);
    EvaluationDepth = 2;
    DiscardEphemeralMultifields();
    EXPECT_EQ(EphemeralItemCount, items + 1);
    EvaluationDepth = 0;
    DiscardEphemeralMultifields();
    EXPECT_EQ(EphemeralItemCount, items);

    // A new ephemeral multifield still takes the depth it is made at.
    EvaluationDepth = 2;
    EXPECT_EQ(NewEphemeralMultifield(1)->depth, 2);
    EvaluationDepth = 0;
}

TEST_F(Multifields, HoldingAMultifieldCountsEveryFieldsAtom)
{
    struct multifieldBlock *multifield = SymbolsMultifield({"red", "green", "red"}, false);
    SYMBOL_HN *red = (SYMBOL_HN *)multifield->fields[0].value;
    RetainMultifieldValues(multifield);
    RetainMultifieldValues(multifield);
    EXPECT_EQ(multifield->busyCount, 2);
    // Two holds times two fields with "red" make 4, so a repeated atom is counted once per field
    // and hold.
    EXPECT_EQ(red->count, 4);
    ReleaseMultifieldValues(multifield);
    ReleaseMultifieldValues(multifield);
    EXPECT_EQ(red->count, 0);
    // An atom whose count falls to 0 is not freed at once but marked ephemeral, which is why red
    // can still be read here.
    EXPECT_EQ(red->ephemeral, 1u);
    RetainMultifieldValues(nullptr);
    ReleaseMultifieldValues(nullptr);
    FreeMultifield(multifield);
}

TEST_F(Multifields, CopiesTakeTheSelectedRangeAndAreNotEphemeral)
{
    struct multifieldBlock *source = SymbolsMultifield({"a", "b", "c", "d"}, false);
    DATA_OBJECT range = Range(source, 1, 2);
    uint32_t items = EphemeralItemCount;

    struct multifieldBlock *copy = MultifieldFromValue(&range);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->fieldCount, 2);
    // The copy has its own fields but shares the atoms, so comparing pointers is enough.
    EXPECT_EQ(copy->fields[0].value, source->fields[1].value);
    EXPECT_EQ(copy->fields[1].value, source->fields[2].value);

    DATA_OBJECT clone = {};
    CloneMultifieldValue(&clone, &range);
    EXPECT_EQ(clone.type, MULTIFIELD);
    // The clone holds only the selected fields and numbers them from 0: the range 1..2 of the
    // source becomes 0..1. Equality below therefore cannot depend on the positions.
    EXPECT_EQ(clone.begin, 0);
    EXPECT_EQ(clone.end, 1);
    EXPECT_NE(clone.value, (void *)source);
    EXPECT_EQ(MultifieldValuesEqual(&clone, &range), 1);

    struct multifieldBlock *whole = CloneMultifield(source);
    EXPECT_EQ(whole->fieldCount, 4);
    EXPECT_EQ(MultifieldsIdentical(whole, source), 1);
    // None of the three copies went on the ephemeral list, so each belongs to its caller, who has
    // to free it.
    EXPECT_EQ(EphemeralItemCount, items);
    EXPECT_EQ(((SYMBOL_HN *)source->fields[0].value)->count, 0); // copies count nothing up

    DATA_OBJECT symbol = {};
    symbol.type = SYMBOL;
    symbol.value = InternSymbol("a");
    // A value that is not a multifield gives null, whereas the empty range below gives a real
    // block of no fields, which must be freed as well.
    EXPECT_EQ(MultifieldFromValue(&symbol), nullptr);

    DATA_OBJECT empty = Range(source, 0, -1);
    struct multifieldBlock *none = MultifieldFromValue(&empty);
    EXPECT_EQ(none->fieldCount, 0);

    for (struct multifieldBlock *m :
         {copy, (struct multifieldBlock *)clone.value, whole, none, source})
        FreeMultifield(m);
}

TEST_F(Multifields, TheEmptyMultifieldResultIsEphemeralWithBeginOneEndZero)
{
    uint32_t items = EphemeralItemCount;
    DATA_OBJECT result = {};
    SetEmptyMultifieldResult(&result);
    EXPECT_EQ(result.type, MULTIFIELD);
    EXPECT_EQ(result.begin, 1);
    EXPECT_EQ(result.end, 0);
    EXPECT_EQ(((struct multifieldBlock *)result.value)->fieldCount, 0);
    // The block is on the ephemeral list and left to the clean-up. Freeing it here would leave the
    // list pointing at released memory.
    EXPECT_EQ(EphemeralItemCount, items + 1);
}

TEST_F(Multifields, WritingARangePrintsItsFieldsSeparatedByBlanks)
{
    struct multifieldBlock *letters = SymbolsMultifield({"a", "b", "c"}, false);
    // The bounds are inclusive indexes from 0, and the last argument asks for the parentheses.
    WriteMultifield("stdout", letters, 1, 2, 1);
    EXPECT_EQ(TextOf("stdout"), "(b c)");

    enginetest::Writes().clear();
    struct multifieldBlock *mixed = NewMultifield(4);
    mixed->fields[0] = {FLOAT, InternFloat(3.0)};
    mixed->fields[1] = {STRING, InternSymbol("two words")};
    mixed->fields[2] = {INTEGER, InternInteger(-7)};
    mixed->fields[3] = {MULTIFIELD, letters}; // nested fields are not expanded
    // The range 0..2 ends before the nested multifield. The type of a field decides its form: the
    // string is quoted although its atom comes from InternSymbol, and the float keeps its ".0".
    WriteMultifield("stdout", mixed, 0, 2, 0);
    EXPECT_EQ(TextOf("stdout"), "3.0 \"two words\" -7");

    enginetest::Writes().clear();
    WriteMultifield("stdout", letters, 0, -1, 1);
    EXPECT_EQ(TextOf("stdout"), "()");
    FreeMultifield(mixed);
    FreeMultifield(letters);
}

TEST_F(Multifields, RangesCompareByLengthTypesAndAtoms)
{
    struct multifieldBlock *first = SymbolsMultifield({"x", "a", "b"}, false);
    struct multifieldBlock *second = SymbolsMultifield({"a", "b"}, false);
    // Equal content at different offsets: fields 1..2 of one block against 0..1 of the other.
    DATA_OBJECT tail = Range(first, 1, 2), whole = Range(second, 0, 1);
    EXPECT_EQ(MultifieldValuesEqual(&tail, &whole), 1);

    DATA_OBJECT longer = Range(first, 0, 2);
    EXPECT_EQ(MultifieldValuesEqual(&longer, &whole), 0);
    // Both ranges have length 0, -1 - 0 + 1 and 0 - 1 + 1, and compare equal even though their
    // blocks and bounds differ.
    DATA_OBJECT none1 = Range(first, 0, -1), none2 = Range(second, 1, 0);
    EXPECT_EQ(MultifieldValuesEqual(&none1, &none2), 1);

    // A string and a symbol of one text share the atom but are not equal fields.
    second->fields[1].type = STRING;
    // The range reads its block directly, so the changed type shows without building the value
    // again.
    EXPECT_EQ(MultifieldValuesEqual(&tail, &whole), 0);
    FreeMultifield(first);
    FreeMultifield(second);
}

TEST_F(Multifields, IdenticalMultifieldsCompareNestedMultifieldsByContent)
{
    // The first two inner blocks are separate but hold the same atoms, so a and b can be identical
    // only if nested blocks are compared field by field and not by address.
    struct multifieldBlock *innerA = SymbolsMultifield({"p", "q"}, false);
    struct multifieldBlock *innerB = SymbolsMultifield({"p", "q"}, false);
    struct multifieldBlock *innerC = SymbolsMultifield({"p", "r"}, false);
    struct multifieldBlock *a = NewMultifield(2), *b = NewMultifield(2), *c = NewMultifield(2);
    for (auto [outer, inner] : {std::pair{a, innerA}, std::pair{b, innerB}, std::pair{c, innerC}}) {
        outer->fields[0] = {SYMBOL, InternSymbol("head")};
        outer->fields[1] = {MULTIFIELD, inner};
    }
    EXPECT_EQ(MultifieldsIdentical(a, b), 1);
    EXPECT_EQ(MultifieldsIdentical(a, c), 0);
    // Both have two fields, so the difference lies in the fields themselves and not in the length.
    EXPECT_EQ(MultifieldsIdentical(a, innerA), 0);
    // Freeing an outer block does not free the one nested in it, so all six are freed one by one.
    for (struct multifieldBlock *m : {a, b, c, innerA, innerB, innerC})
        FreeMultifield(m);
}
