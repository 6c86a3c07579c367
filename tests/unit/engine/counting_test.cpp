// Counting values up and down by type, and the error and halt flags.
#include <vector>

#include "engine_fixture.h"

namespace {

class Values : public enginetest::EngineTest {};

// The callbacks ignore the pointer they get and count in this one variable, so it has to be back
// at 0 after matching calls.
int BusyCount = 0;
void BusyUp(void *) { BusyCount++; }
void BusyDown(void *) { BusyCount--; }

} // namespace

TEST_F(Values, RetainAndReleaseCountEachKindOfValue)
{
    SYMBOL_HN *symbol = InternSymbol("counted");
    FLOAT_HN *number = InternFloat(9.25);
    INTEGER_HN *integer = InternInteger(925);
    BITMAP_HN *bits = InternBitMap("\x05\x06", 2);
    // These four types share the symbol atom, so one atom collects four counts.
    for (int type : {SYMBOL, STRING, INSTANCE_NAME, GLOBAL_VARIABLE})
        RetainAtom(type, symbol);
    RetainAtom(FLOAT, number);
    RetainAtom(INTEGER, integer);
    RetainAtom(BIT_MAP, bits);
    // RVOID holds nothing: the count of 1 seen below does not come from this call, and it is still
    // 1 after the matching release.
    RetainAtom(RVOID, FalseAtom);
    EXPECT_EQ(symbol->count, 4);
    EXPECT_EQ(number->count, 1);
    EXPECT_EQ(integer->count, 1);
    EXPECT_EQ(bits->count, 1);
    EXPECT_EQ(FalseAtom->count, 1);

    // Network access nodes hold bit maps; entities count their busy counts.
    static struct primitiveTypeRecord access = {
        BIT_MAP_VALUE_FLAG | 20, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, {}};
    // The decrementing callback stands before the incrementing one; swapped, retaining would count
    // down.
    static struct primitiveTypeRecord entity = {6,       nullptr,  nullptr, nullptr, nullptr,
                                                nullptr, BusyDown, BusyUp,  {}};
    RegisterPrimitiveType(&access, 20);
    RegisterPrimitiveType(&entity, 6);
    // Type 20 carries the bit map flag, so this counts on the same atom as BIT_MAP did and raises
    // it from 1 to 2.
    RetainAtom(20, bits);
    RetainAtom(FACT_ADDRESS, &BusyCount);
    RetainAtom(FACT_ADDRESS, &BusyCount);
    RetainAtom(99, nullptr); // no record: nothing
    EXPECT_EQ(bits->count, 2);
    EXPECT_EQ(BusyCount, 2);

    for (int type : {SYMBOL, STRING, INSTANCE_NAME, GLOBAL_VARIABLE})
        ReleaseAtom(type, symbol);
    ReleaseAtom(FLOAT, number);
    ReleaseAtom(INTEGER, integer);
    ReleaseAtom(BIT_MAP, bits);
    // The second release goes through type 20, matching the way the second count was made.
    ReleaseAtom(20, bits);
    ReleaseAtom(FACT_ADDRESS, &BusyCount);
    ReleaseAtom(FACT_ADDRESS, &BusyCount);
    ReleaseAtom(99, nullptr);
    ReleaseAtom(RVOID, FalseAtom);
    EXPECT_EQ(symbol->count, 0);
    EXPECT_EQ(bits->count, 0);
    EXPECT_EQ(BusyCount, 0);
    EXPECT_EQ(FalseAtom->count, 1);
    EXPECT_TRUE(enginetest::ExitCodes().empty());

    // Released atoms are garbage again.
    PeriodicCleanup(1, 0);
    EXPECT_EQ(LookUpSymbol("counted"), nullptr);
    EXPECT_EQ(LookUpInteger(925), nullptr);
}

TEST_F(Values, RetainingAMultifieldHoldsItAndItsFields)
{
    struct multifieldBlock *multifield = NewEphemeralMultifield(1);
    multifield->fields[0] = {SYMBOL, InternSymbol("inside")};
    RetainAtom(MULTIFIELD, multifield);
    // Retaining counts twice over: once on the block and once on the atom in its field.
    EXPECT_EQ(multifield->busyCount, 1);
    EXPECT_EQ(((SYMBOL_HN *)multifield->fields[0].value)->count, 1);
    ReleaseAtom(MULTIFIELD, multifield);
    EXPECT_EQ(multifield->busyCount, 0);
}

TEST_F(Values, AnEvaluationErrorAlsoRequestsAHalt)
{
    FlagEvaluationError(1);
    EXPECT_EQ(EvaluationErrorRaised(), 1);
    EXPECT_EQ(HaltRequested(), 1);
    FlagEvaluationError(0);
    EXPECT_EQ(EvaluationErrorRaised(), 0);
    EXPECT_EQ(HaltRequested(), 1); // clearing the error leaves the halt
    // The halt has to be cleared on its own, since clearing the error does not touch it.
    SetHaltFlag(0);
    EXPECT_EQ(HaltRequested(), 0);
}
