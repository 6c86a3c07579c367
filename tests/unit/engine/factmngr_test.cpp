// factmngr_test.cpp: the fact manager's inner machinery: the 1013-bucket
// fact hash, duplicates found through the private index, the refusals during
// pattern matching, garbage facts, and the slot-level building interface.
#include <cstring>
#include <string>

#include "language_fixture.h"

using enginetest::LanguageTest;
using enginetest::RunCommand;

namespace {

// Asserts facts from text or builds them slot by slot, then looks at the records behind them:
// their hash bucket, index, certainty, reference count and slot constraints. The fixture clears
// the engine before each test, so fact indices start at 0 and the expected numbers can be written
// out. Text assertions go through a helper that resets the evaluation error afterwards, so one
// refused assertion does not disturb the next step.
struct factRecord *AssertText(const char *text)
{
    struct factRecord *fact = AssertFromString(text);
    FlagEvaluationError(0);
    return fact;
}

// The bucket the fact hash gives an ordered fact of integers: the
// relation's text hash plus a weighted 16-bit sum of the fields.
int ExpectedOrderedBucket(const char *relation, std::initializer_list<int32_t> values)
{
    uint16_t sum = 0;
    int i = 0;
    // Field weights start at 29, and both the products and the sum wrap at 16 bits. For 1, 2 and
    // 70000 the last value is first cut to 4464; its product 31 * 4464 = 138384 wraps to 7312, and
    // the sum is 29 + 60 + 7312 = 7401.
    for (int32_t value : values) sum = (uint16_t)(sum + (uint16_t)((i++ + 29) * ((uint32_t)value & 0xFFFFu)));
    // The total is read as signed before the remainder is taken, so it can be negative. A total of
    // 40000 becomes -25536, whose remainder is -211, and the absolute value gives bucket 211.
    int16_t total = (int16_t)(uint16_t)(SymbolTextHash(relation, 1013) + sum);
    return std::abs(total % 1013);
}

class FactManagerTest : public LanguageTest {
  protected:
    // The base set-up has to run first, since the clear command needs a working engine.
    void SetUp() override
    {
        LanguageTest::SetUp();
        RunCommand("(clear)");
    }
};

} // namespace

TEST_F(FactManagerTest, TheHashIsTheRelationPlusTheWeightedFieldSum)
{
    struct factRecord *fact = AssertText("(hashed 1 2 70000)");
    ASSERT_NE(fact, nullptr);
    EXPECT_EQ(FactHashValue(fact), ExpectedOrderedBucket("hashed", {1, 2, 70000}));
    // The float term is the low 16 bits of the double: 0 for 1.0 and 2.5.
    struct factRecord *one = AssertText("(floats 1.0)");
    struct factRecord *other = AssertText("(floats 2.5)");
    struct factRecord *none = AssertText("(floats)");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(other, nullptr);
    // A term of 0 adds nothing whatever its weight, so both facts land in the bucket of the fact
    // without fields.
    EXPECT_EQ(FactHashValue(one), FactHashValue(none));
    EXPECT_EQ(FactHashValue(other), FactHashValue(none));
}

TEST_F(FactManagerTest, DuplicatesAreFoundAmongFactsOfOneBucket)
{
    // Facts that differ only in such floats share a bucket; each is still
    // its own fact, and an equal one is still caught.
    for (int i = 0; i < 200; i++) {
        // Small whole numbers have zero low bits as doubles, so all 200 facts pile up in one
        // bucket and the duplicate check has to compare their fields.
        std::string text = "(f " + std::to_string(i) + ".0)";
        ASSERT_NE(AssertText(text.c_str()), nullptr) << text;
    }
    EXPECT_EQ(NumberOfFacts(), 200);
    EXPECT_EQ(AssertText("(f 7.0)"), nullptr);
    // The 200 facts took indices 0 to 199. The duplicate refused just before used up none, so this
    // one gets 200.
    EXPECT_EQ(AssertText("(f 7.5)")->factIndex, 200);
    // With duplication allowed equal facts coexist; once it is off again a
    // duplicate raises the factor of the newest equal fact, as the bucket
    // walk from its head would find it.
    SetFactDuplicationAllowed(1);
    // This is a second (f 7.0), beside the one with index 7 and certainty 1.0.
    struct factRecord *second = AssertText("(f 7.0) CF 0.5");
    ASSERT_NE(second, nullptr);
    SetFactDuplicationAllowed(0);
    // A null result does not mean nothing happened: the newer equal fact goes from 0.5 to 0.7,
    // while the older one keeps its 1.0.
    EXPECT_EQ(AssertText("(f 7.0) CF 0.7"), nullptr);
    EXPECT_DOUBLE_EQ(second->certainty, 0.7);
    EXPECT_DOUBLE_EQ(FactWithIndex(7)->certainty, 1.0);
    // Retracting one of equal facts leaves the other findable.
    RetractFactRecord(second);
    EXPECT_EQ(AssertText("(f 7.0)"), nullptr);
    EXPECT_NE(AssertText("(f 1000.0)"), nullptr);
}

TEST_F(FactManagerTest, NothingIsAssertedOrRetractedDuringPatternMatching)
{
    struct factRecord *fact = AssertText("(kept)");
    ASSERT_NE(fact, nullptr);
    enginetest::Writes().clear();
    // The flag is set by hand to imitate a running match. It has to go back to 0 before the test
    // ends, or later assertions and retractions would be refused as well.
    PatternMatchingInProgress = 1;
    EXPECT_EQ(AssertFromString("(refused)"), nullptr);
    EXPECT_EQ(RetractFactRecord(fact), 0);
    // Retracting every fact reports the refusal once.
    RetractEveryFact();
    PatternMatchingInProgress = 0;
    EXPECT_EQ(enginetest::TextOf("werror"),
              "\n[FACTMNGR2] Facts may not be asserted during pattern-matching\n"
              "\n[FACTMNGR1] Facts may not be retracted during pattern-matching\n"
              "\n[FACTMNGR1] Facts may not be retracted during pattern-matching\n");
    EXPECT_EQ(NextFact(nullptr), fact);
    EXPECT_EQ(NumberOfFacts(), 1);
}

TEST_F(FactManagerTest, ARetractedFactLivesWhileItIsReferenced)
{
    struct factRecord *fact = AssertText("(held 1 2 3)");
    ASSERT_NE(fact, nullptr);
    // The count stands for an outside holder of the pointer, and it is what makes reading the
    // record after the retraction valid.
    IncrementFactBusyCount(fact);
    EXPECT_EQ(RetractFactRecord(fact), 1);
    // A fact that is already garbage cannot be retracted again, so the second call returns 0.
    EXPECT_EQ(RetractFactRecord(fact), 0);
    PeriodicCleanup(1, 0);
    // Still readable: the record waits on the garbage list.
    EXPECT_EQ(fact->garbage, 1u);
    EXPECT_EQ(NextFact(fact), nullptr);
    EXPECT_EQ(fact->factIndex, 0);
    // The free bytes are read while the record is still held. Once the count is dropped, the next
    // cleanup returns the record to the pool and the figure grows.
    int64_t idle = PooledFreeBytes();
    DecrementFactBusyCount(fact);
    PeriodicCleanup(1, 0);
    EXPECT_GT(PooledFreeBytes(), idle);
}

TEST_F(FactManagerTest, TemplateFactsAreBuiltSlotBySlot)
{
    // Each slot takes a different route to its value: a fixed default, an expression evaluated
    // when the defaults are filled, a multifield, a value derived from the type, and no default at
    // all.
    RunCommand("(deftemplate p (slot a (default 1)) (slot b (default-dynamic (+ 2 3))) (multislot c "
               "(default x y)) (slot d (type INTEGER)) (slot e (default ?NONE)))");
    struct deftemplate *deftemplate = LookupDeftemplate("p");
    ASSERT_NE(deftemplate, nullptr);
    struct factRecord *fact = NewTemplateFact(deftemplate);
    DATA_OBJECT value;
    // A new template fact has no slot values yet, so fetching one fails until it is stored or
    // filled in.
    EXPECT_EQ(FetchFactSlot(fact, "a", &value), 0);
    // Filling fails because slot e has no default and no value. Once e is stored below, the same
    // call succeeds.
    EXPECT_EQ(FillFactSlotDefaults(fact), 0);
    value.type = SYMBOL;
    value.value = InternSymbol("given");
    EXPECT_EQ(StoreFactSlot(fact, "e", &value), 1);
    EXPECT_EQ(StoreFactSlot(fact, "nosuch", &value), 0);
    // The value is a single symbol, which a multislot refuses; it takes a multifield.
    EXPECT_EQ(StoreFactSlot(fact, "c", &value), 0);
    // A null slot name is accepted for ordered facts, as shown further down, but not for a fact
    // with named slots.
    EXPECT_EQ(StoreFactSlot(fact, nullptr, &value), 0);
    EXPECT_EQ(FillFactSlotDefaults(fact), 1);
    ASSERT_EQ(FetchFactSlot(fact, "b", &value), 1);
    EXPECT_EQ(value.type, INTEGER);
    EXPECT_EQ(ValueToLong(value.value), 5);
    ASSERT_EQ(FetchFactSlot(fact, "c", &value), 1);
    EXPECT_EQ(value.type, MULTIFIELD);
    // The bounds are inclusive, so the length is end - begin + 1, here x and y.
    EXPECT_EQ(value.end - value.begin + 1, 2);
    ASSERT_EQ(FetchFactSlot(fact, "d", &value), 1);
    EXPECT_EQ(ValueToLong(value.value), 0);
    fact = AssertFactRecord(fact);
    ASSERT_NE(fact, nullptr);
    char text[120];
    FactPPForm(text, sizeof(text), fact);
    EXPECT_STREQ(text, "f-0     (p (a 1) (b 5) (c x y) (d 0) (e given)) CF 1.00 ");

    // An ordered fact takes its values as one multifield.
    struct factRecord *ordered = NewTemplateFact(MakeImplicitDeftemplate(InternSymbol("ordered"), 1));
    value.type = MULTIFIELD;
    value.value = ParseTextIntoMultifield("u v w");
    // Positions count from 0, so 1 to 2 picks v and w out of "u v w" and leaves u behind.
    value.begin = 1;
    value.end = 2;
    EXPECT_EQ(StoreFactSlot(ordered, nullptr, &value), 1);
    EXPECT_EQ(StoreFactSlot(ordered, "a", &value), 0);
    FactPPForm(text, sizeof(text), AssertFactRecord(ordered));
    EXPECT_STREQ(text, "f-1     (ordered v w) CF 1.00 ");
}

TEST_F(FactManagerTest, ReservedWordsCannotNameTemplatesOrRelations)
{
    ReservePatternKeyword("reservedword", nullptr);
    // The second argument names the one construct kind that may still use the word. Asking with
    // another kind, or with null, finds it reserved.
    ReservePatternKeyword("kindword", "deftemplate");
    EXPECT_EQ(IsReservedPatternKeyword("reservedword", "deftemplate"), 1);
    EXPECT_EQ(IsReservedPatternKeyword("kindword", "deftemplate"), 0);
    EXPECT_EQ(IsReservedPatternKeyword("kindword", nullptr), 1);
    EXPECT_EQ(IsReservedPatternKeyword("kindword", "defrule"), 1);
    EXPECT_EQ(IsReservedPatternKeyword("free", nullptr), 0);
    EXPECT_EQ(RunCommand("(assert (reservedword 1))"),
              "\n[PATTERN1] The symbol reservedword has special meaning\n"
              "and may not be used as a relation name.\n");
    // The captured output is emptied so that the comparison below sees just the messages of the
    // load.
    enginetest::Writes().clear();
    BeginStringInput("tmplt", "(deftemplate reservedword (slot x))", 0);
    LoadConstructsFromSource("tmplt");
    EndStringInput("tmplt");
    EXPECT_EQ(enginetest::TextOf("werror"),
              "\n[PATTERN1] The symbol reservedword has special meaning\n"
              "and may not be used as a deftemplate name.\n"
              "\nERROR:\n(deftemplate MAIN::reservedword\n   (\n");
    // The refusal comes before the template is installed, so no half-built one can be looked up.
    EXPECT_EQ(LookupDeftemplate("reservedword"), nullptr);
    EXPECT_EQ(RunCommand("(deftemplate kindword)"), "");
    EXPECT_NE(LookupDeftemplate("kindword"), nullptr);
}

TEST_F(FactManagerTest, SlotsShareConstraintRecordsAndGiveThemBack)
{
    // This template stays defined throughout and holds one use of the constraint record. That
    // keeps the pointer valid after the other template is removed.
    RunCommand("(deftemplate probe (slot x (type INTEGER) (range 1 7)))");
    CONSTRAINT_RECORD *shared = FindTemplateSlot(LookupDeftemplate("probe"), InternSymbol("x"), nullptr)->constraints;
    int32_t before = shared->useCount;
    RunCommand("(deftemplate pair (slot first (type INTEGER) (range 1 7)) (slot second (type INTEGER) (range 1 7)))");
    struct deftemplate *pair = LookupDeftemplate("pair");
    int position;
    struct templateSlot *first = FindTemplateSlot(pair, InternSymbol("first"), &position);
    // Slot positions count from 1, and a name that is not found sets the position to -1 along with
    // the null result.
    EXPECT_EQ(position, 1);
    struct templateSlot *second = FindTemplateSlot(pair, InternSymbol("second"), &position);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(FindTemplateSlot(pair, InternSymbol("third"), &position), nullptr);
    EXPECT_EQ(position, -1);
    EXPECT_EQ(first->constraints, shared);
    EXPECT_EQ(second->constraints, shared);
    // Each of the two slots takes its own use of the one record, and removing the template has to
    // give both back.
    EXPECT_EQ(shared->useCount, before + 2);
    RunCommand("(undeftemplate pair)");
    EXPECT_EQ(shared->useCount, before);
}
