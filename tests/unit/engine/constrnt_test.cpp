// constrnt_test.cpp: constraint records: what expressions and letters allow,
// bounds, intersection and union with their interval lists, and sharing
// through the record table.
#include <functional>
#include <string>

#include "constraint_text.h"
#include "slot_harness.h"

using enginetest::DescribeConstraint;
using enginetest::LanguageTest;
using enginetest::RecordFrom;

namespace {

// A record of slot attributes, then changed by hand where attributes
// cannot say it (multifields allowed, single fields not).
CONSTRAINT_RECORD *Record(const std::string &attributes,
                          const std::function<void(CONSTRAINT_RECORD *)> &change = nullptr)
{
    // A null from RecordFrom is passed on unchanged, and the hook is skipped for it, so the caller
    // is the one to notice a record that could not be built.
    CONSTRAINT_RECORD *record = RecordFrom(attributes);
    if (record != nullptr && change) change(record);
    return record;
}

void MultifieldsOnly(CONSTRAINT_RECORD *record)
{
    // Both flags have to change. Attributes alone give a record that allows single fields, so
    // setting just the first flag would leave one that takes single fields and multifields alike.
    record->allowsMultifields = 1;
    record->allowsSingleFields = 0;
}

// The first two members are slot attributes for the two operands, the third is the
// DescribeConstraint text of the result. Operand order matters, because the order of the listed
// values depends on it.
struct Pair {
    const char *first;
    const char *second;
    const char *expected;
};

// Builds both operands, applies the operation and gives back the text of the result. The operation
// must return a record of its own: all three are released here, so handing back one of the
// operands would release it twice. The null checks are EXPECT and not ASSERT because a googletest
// ASSERT can only return from a void function.
std::string Combined(const Pair &pair, CONSTRAINT_RECORD *(*operation)(CONSTRAINT_RECORD *, CONSTRAINT_RECORD *))
{
    CONSTRAINT_RECORD *first = Record(pair.first);
    CONSTRAINT_RECORD *second = Record(pair.second);
    EXPECT_NE(first, nullptr) << pair.first;
    EXPECT_NE(second, nullptr) << pair.second;
    // The text of both operands is kept from before the call, so that an operation that edits an
    // operand in place is caught even when its result is right.
    std::string before = DescribeConstraint(first) + "|" + DescribeConstraint(second);
    CONSTRAINT_RECORD *result = operation(first, second);
    EXPECT_EQ(DescribeConstraint(first) + "|" + DescribeConstraint(second), before) << "inputs changed";
    // A bucket of -1 marks a record that is not in the shared table; a combined record stays
    // private until someone interns it.
    EXPECT_EQ(result->bucket, -1);
    std::string text = DescribeConstraint(result);
    ReleaseConstraintRecord(first);
    ReleaseConstraintRecord(second);
    ReleaseConstraintRecord(result);
    return text;
}

} // namespace

TEST_F(LanguageTest, ExpressionsAndLettersGiveTheRecordsOfWhatTheyCanBe)
{
    CONSTRAINT_RECORD *fresh = NewConstraintRecord();
    EXPECT_EQ(DescribeConstraint(fresh), "any single range:-oo..+oo card:0..+oo");
    ReleaseConstraintRecord(fresh);
    struct Case {
        const char *expression;
        const char *expected;
    };
    // A constant allows its own type and just its own value. A variable can hold anything, so
    // single fields and multifields are both allowed. A call is judged by what the function can
    // return: (+ 1 2) gives float or integer with no value list, although its result could be
    // worked out.
    Case expressions[] = {
        {"3", "integer single restricts:integer values:3 range:-oo..+oo card:0..+oo"},
        {"\"s\"", "string single restricts:string values:\"s\" range:-oo..+oo card:0..+oo"},
        {"[i]", "instance-name single restricts:instance-name values:[i] range:-oo..+oo card:0..+oo"},
        {"?x", "any single multi range:-oo..+oo card:0..+oo"},
        {"?*g*", "any single multi range:-oo..+oo card:0..+oo"},
        {"(+ 1 2)", "float integer single range:-oo..+oo card:0..+oo"},
        {"(create$)", "none multi range:-oo..+oo card:0..+oo"},
        {"(progn)", "any single multi range:-oo..+oo card:0..+oo"},
        {"(eq 1 1)", "symbol single range:-oo..+oo card:0..+oo"},
    };
    for (const Case &c : expressions) {
        // The string source is closed before the ASSERT, so a failed parse does not leave it open
        // when the test returns early. The ASSERT is needed because a null expression is valid
        // input for ConstraintFromExpression and would show up as a puzzling wrong record.
        BeginStringInput("constraint-expression", c.expression, 0);
        EXPRESSION *expression = ParseOperand("constraint-expression", nullptr);
        EndStringInput("constraint-expression");
        ASSERT_NE(expression, nullptr) << c.expression;
        CONSTRAINT_RECORD *record = ConstraintFromExpression(expression);
        EXPECT_EQ(DescribeConstraint(record), c.expected) << c.expression;
        ReleaseConstraintRecord(record);
        FreeExpressionTree(expression);
    }
    // No expression gives a real record that admits nothing, not a null pointer, so it has to be
    // released like the others.
    CONSTRAINT_RECORD *none = ConstraintFromExpression(nullptr);
    EXPECT_TRUE(ConstraintAdmitsNothing(none));
    ReleaseConstraintRecord(none);

    struct Letter {
        int letter;
        const char *expected;
    };
    // 'b' and 'm' differ just in single against multi and allow no type yet, while 'u' allows any
    // type in both forms. 'h' is 'z' plus the two instance types. '*' gives the same record as
    // 'b'.
    Letter letters[] = {
        {'q', "symbol string single multi range:-oo..+oo card:0..+oo"},
        {'b', "none single range:-oo..+oo card:0..+oo"},
        {'m', "none multi range:-oo..+oo card:0..+oo"},
        {'u', "any single multi range:-oo..+oo card:0..+oo"},
        {'h', "symbol integer instance-name instance-address fact-address single range:-oo..+oo card:0..+oo"},
        {'z', "symbol integer fact-address single range:-oo..+oo card:0..+oo"},
        {'*', "none single range:-oo..+oo card:0..+oo"},
    };
    for (const Letter &l : letters) {
        CONSTRAINT_RECORD *record = ConstraintFromRestrictionLetter(l.letter);
        // The cast makes a failure print the letter itself and not its character code.
        EXPECT_EQ(DescribeConstraint(record), l.expected) << static_cast<char>(l.letter);
        ReleaseConstraintRecord(record);
    }
}

TEST_F(LanguageTest, AllowingATypeTellsWhetherItWasAllowedAlready)
{
    // The letter 'b' gives a record without any type, so each answer below depends on nothing but
    // the steps before it.
    CONSTRAINT_RECORD *record = ConstraintFromRestrictionLetter('b');
    struct Step {
        int type;
        int already;
    };
    // The steps share one record and must run in this order. INTEGER is new and gives 0;
    // INTEGER_OR_FLOAT then gives 1, because its integer half is there already, yet float is still
    // added, as the description below shows. SYMBOL_OR_STRING adds both halves, so STRING gives 1.
    // Type 42 answers 1 and leaves no trace in the description.
    Step steps[] = {
        {INTEGER, 0}, {INTEGER_OR_FLOAT, 1}, {SYMBOL_OR_STRING, 0}, {STRING, 1}, {MULTIFIELD, 0},
        {INSTANCE_OR_INSTANCE_NAME, 0}, {FACT_ADDRESS, 0}, {42, 1}, {UNKNOWN_VALUE, 0}, {UNKNOWN_VALUE, 1},
    };
    for (const Step &step : steps) EXPECT_EQ(AllowTypeInConstraint(step.type, record), step.already) << step.type;
    EXPECT_EQ(DescribeConstraint(record), "any symbol string float integer instance-name instance-address "
                                          "fact-address single multi range:-oo..+oo card:0..+oo");
    // Taking "any" away spells it out as single types: external-address now appears although no
    // step had added it.
    SetAllowAnyType(record, 0);
    EXPECT_EQ(DescribeConstraint(record), "symbol string float integer instance-name instance-address "
                                          "external-address fact-address single multi range:-oo..+oo card:0..+oo");
    ReleaseConstraintRecord(record);
}

TEST_F(LanguageTest, BoundsCompareAsNumbersWithTheInfiniteEndsOutside)
{
    struct Case {
        int type1;
        void *value1;
        int type2;
        void *value2;
        int expected;
    };
    // Infinite ends are symbols, so the type has to be looked at before the value; an ordinary
    // symbol such as a cannot be compared. The smallest integer is written as -2147483647 - 1
    // because 2147483648 does not fit a 32-bit int. Comparing it with the largest by 32-bit
    // subtraction would wrap round to 1 and call it the greater.
    Case cases[] = {
        {INTEGER, InternInteger(5), FLOAT, InternFloat(5.0), BOUND_EQUAL},
        {FLOAT, InternFloat(2.5), INTEGER, InternInteger(2), BOUND_GREATER},
        {INTEGER, InternInteger(-2147483647 - 1), INTEGER, InternInteger(2147483647), BOUND_LESS},
        {SYMBOL, PlusInfinityAtom, INTEGER, InternInteger(3), BOUND_GREATER},
        {SYMBOL, MinusInfinityAtom, SYMBOL, MinusInfinityAtom, BOUND_EQUAL},
        {SYMBOL, MinusInfinityAtom, SYMBOL, PlusInfinityAtom, BOUND_LESS},
        {INTEGER, InternInteger(3), SYMBOL, PlusInfinityAtom, BOUND_LESS},
        {FLOAT, InternFloat(-1e300), SYMBOL, MinusInfinityAtom, BOUND_GREATER},
        {SYMBOL, InternSymbol("a"), INTEGER, InternInteger(3), BOUND_NOT_COMPARABLE},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CompareBounds(c.type1, c.value1, c.type2, c.value2), c.expected) << c.type1 << " " << c.type2;
}

TEST_F(LanguageTest, AnIntersectionAllowsWhatBothAllow)
{
    // Ranges limit numbers alone: 1..10 and 20..30 do not meet, so float and integer drop out, the
    // other types stay and the range is reset. Where ranges meet, the higher low end and the lower
    // high end win, giving 5..10. With equal ends each keeps its written form, hence 5.0..5.
    // Disjoint allowed-symbols lists cost just the symbol type, but disjoint allowed-values lists
    // leave no type at all.
    Pair cases[] = {
        {"(range 1 10)", "(range 20 30)",
         "symbol string instance-name instance-address external-address fact-address single range:-oo..+oo "
         "card:0..+oo"},
        {"(range 1 10)", "(range 5 ?VARIABLE)", "any single range:5..10 card:0..+oo"},
        {"(range 1 5)", "(range 5.0 6)", "any single range:5.0..5 card:0..+oo"},
        {"(type SYMBOL) (allowed-symbols red green blue)", "(type SYMBOL) (allowed-symbols blue red)",
         "symbol single restricts:symbol values:blue red range:-oo..+oo card:0..+oo"},
        {"(type SYMBOL) (allowed-symbols red green blue)", "(type INTEGER)",
         "none single restricts:symbol values:blue green red range:-oo..+oo card:0..+oo"},
        {"(allowed-symbols red green blue)", "(type INTEGER)",
         "integer single restricts:symbol values:blue green red range:-oo..+oo card:0..+oo"},
        {"(type INTEGER) (allowed-integers 1 2)", "(allowed-values 2 x)",
         "integer single restricts:any values:x 2 range:-oo..+oo card:0..+oo"},
        {"(allowed-values a)", "(allowed-values b)", "none single restricts:any range:-oo..+oo card:0..+oo"},
        {"(allowed-symbols a)", "(allowed-symbols b)",
         "string float integer instance-name instance-address external-address fact-address single "
         "restricts:symbol range:-oo..+oo card:0..+oo"},
    };
    // Values that survive come out in reverse order of writing: red green blue met with INTEGER is
    // listed as blue green red. The list stays even when the symbol type itself is gone.
    for (const Pair &pair : cases)
        EXPECT_EQ(Combined(pair, ConstraintIntersection), pair.expected) << pair.first << " & " << pair.second;

    // Both records allow any type, but one takes multifields alone and the other single fields
    // alone, so neither form is left in common.
    CONSTRAINT_RECORD *multi = Record("", MultifieldsOnly);
    CONSTRAINT_RECORD *single = Record("");
    CONSTRAINT_RECORD *both = ConstraintIntersection(multi, single);
    EXPECT_TRUE(ConstraintAdmitsNothing(both));
    ReleaseConstraintRecord(both);

    // Multifields allowed on both sides: the fields inside meet too.
    CONSTRAINT_RECORD *symbols = Record("", MultifieldsOnly);
    // The record in multifieldPart describes the fields inside a multifield. From here on the
    // parts hang on their outer records, and the test releases just the outer ones.
    symbols->multifieldPart = Record("(type SYMBOL)");
    multi->multifieldPart = Record("(type INTEGER)");
    // Fields that can never meet allow no multifield; the part says why.
    both = ConstraintIntersection(multi, symbols);
    // The integer part and the symbol part share no type, so the inner record says none and the
    // outer one loses multi. The outer type list still says any, so the types alone do not tell
    // whether a record admits something.
    EXPECT_EQ(DescribeConstraint(both),
              "any range:-oo..+oo card:0..+oo [none single range:-oo..+oo card:0..+oo]");
    ReleaseConstraintRecord(both);
    // Now multi's part allows integer and symbol, symbols' part symbol alone; they meet in symbol
    // and the outer record keeps multi.
    multi->multifieldPart->allowsSymbols = 1;
    both = ConstraintIntersection(multi, symbols);
    EXPECT_EQ(DescribeConstraint(both),
              "any multi range:-oo..+oo card:0..+oo [symbol single range:-oo..+oo card:0..+oo]");
    ReleaseConstraintRecord(both);
    // A null operand sets no limit. The result is released separately from symbols, so it must not
    // be taken as a borrowed pointer.
    both = ConstraintIntersection(nullptr, symbols);
    EXPECT_EQ(DescribeConstraint(both), DescribeConstraint(symbols));
    ReleaseConstraintRecord(both);
    ReleaseConstraintRecord(multi);
    ReleaseConstraintRecord(single);
    ReleaseConstraintRecord(symbols);
}

TEST_F(LanguageTest, AUnionAllowsWhatEitherAllowsWithItsIntervalsMerged)
{
    // A restriction lasts only where both sides have it: (allowed-symbols a b) joined with plain
    // SYMBOL loses its list, and x vanishes beside (allowed-integers 2) because that side takes
    // any symbol. Intervals are kept sorted whatever the operand order. Those sharing an end fuse,
    // 1..2 and 2.0..3 into 1..3, but 1..2 and 3..4 stay apart, since 2.5 lies between them.
    Pair cases[] = {
        {"(type SYMBOL) (allowed-symbols a b)", "(type SYMBOL)", "symbol single range:-oo..+oo card:0..+oo"},
        {"(allowed-symbols a b)", "(allowed-symbols c a)",
         "any single restricts:symbol values:c b a range:-oo..+oo card:0..+oo"},
        {"(allowed-values 1 x)", "(allowed-integers 2)",
         "any single restricts:integer values:2 1 range:-oo..+oo card:0..+oo"},
        {"(type INTEGER)", "(type SYMBOL STRING)", "symbol string integer single range:-oo..+oo card:0..+oo"},
        {"(range 1 2)", "(range 5 10)", "any single range:1..2,5..10 card:0..+oo"},
        {"(range 5 10)", "(range 1 2)", "any single range:1..2,5..10 card:0..+oo"},
        {"(range 1 3)", "(range 2 10)", "any single range:1..10 card:0..+oo"},
        {"(range 1 2)", "(range 2.0 3)", "any single range:1..3 card:0..+oo"},
        {"(range 1 2)", "(range 3 4)", "any single range:1..2,3..4 card:0..+oo"},
        {"(range 1 2)", "(range ?VARIABLE 0)", "any single range:-oo..0,1..2 card:0..+oo"},
    };
    for (const Pair &pair : cases)
        EXPECT_EQ(Combined(pair, ConstraintUnion), pair.expected) << pair.first << " | " << pair.second;

    // An interval that bridges two of a record's intervals fuses all three.
    CONSTRAINT_RECORD *low = Record("(range 1 2)"), *high = Record("(range 5 10)");
    // The union holds its own intervals, 1..2 and 5..10, so both operands can be released before
    // it is used again.
    CONSTRAINT_RECORD *twoIntervals = ConstraintUnion(low, high);
    ReleaseConstraintRecord(low);
    ReleaseConstraintRecord(high);
    CONSTRAINT_RECORD *bridge = Record("(range 2 5)");
    // 2..5 touches the first interval at 2 and the second at 5. Fusing it with the first alone
    // would leave 1..5 next to 5..10.
    CONSTRAINT_RECORD *merged = ConstraintUnion(twoIntervals, bridge);
    EXPECT_EQ(DescribeConstraint(merged), "any single range:1..10 card:0..+oo");
    ReleaseConstraintRecord(merged);
    ReleaseConstraintRecord(bridge);
    ReleaseConstraintRecord(twoIntervals);
}

TEST_F(LanguageTest, EqualRecordsAreSharedThroughTheTableWithTheirUseCounts)
{
    // Interning takes over the record passed in, so the test keeps no pointer to it and works with
    // the returned one. For an equal record that is the entry already in the table, with its use
    // count raised.
    CONSTRAINT_RECORD *first = InternConstraintRecord(Record("(type SYMBOL) (allowed-symbols red green)"));
    CONSTRAINT_RECORD *second = InternConstraintRecord(Record("(type SYMBOL) (allowed-symbols red green)"));
    ASSERT_EQ(first, second);
    EXPECT_EQ(first->useCount, 2);
    EXPECT_EQ(first->bucket, HashConstraintRecord(first) % CONSTRAINT_HASH_SIZE);
    EXPECT_EQ(CurrentConstraintTable()[first->bucket], first);
    EXPECT_EQ(InternConstraintRecord(nullptr), nullptr);

    // The order of the values counts in the comparison: green red allows the same symbols as red
    // green but is a record of its own.
    CONSTRAINT_RECORD *order = InternConstraintRecord(Record("(type SYMBOL) (allowed-symbols green red)"));
    EXPECT_NE(order, first);

    // Differing only in single fields: another record, in the same bucket,
    // ahead of the first.
    CONSTRAINT_RECORD *noSingle = Record("(type SYMBOL) (allowed-symbols red green)");
    // The flag is changed before interning, because an interned record is shared and a change to
    // it would reach its other users.
    noSingle->allowsSingleFields = 0;
    noSingle = InternConstraintRecord(noSingle);
    EXPECT_NE(noSingle, first);
    EXPECT_EQ(noSingle->bucket, first->bucket);
    EXPECT_EQ(noSingle->nextInBucket, first);

    // The bucket number is saved while the record is surely alive; after the last release it may
    // not be read any more.
    short bucket = first->bucket;
    ReleaseConstraintRecord(first);
    EXPECT_EQ(second->useCount, 1);
    ReleaseConstraintRecord(noSingle);
    // Releasing noSingle took it off the head of the chain, which brings the shared record to the
    // front again.
    EXPECT_EQ(CurrentConstraintTable()[bucket], second);
    ReleaseConstraintRecord(second);
    ReleaseConstraintRecord(order);
    // After its last release second is just an address to compare with; it must not be followed.
    for (CONSTRAINT_RECORD *entry = CurrentConstraintTable()[bucket]; entry != nullptr; entry = entry->nextInBucket)
        EXPECT_NE(entry, second);
    ReleaseConstraintRecord(nullptr);
}

TEST_F(LanguageTest, ARecordSharedByVeryManyUsersLivesUntilTheLastLetsGo)
{
    // More users than a 16-bit counter can hold: 70000 would wrap to 4464 there, and the record
    // would be freed while still in use.
    const int users = 70000;
    CONSTRAINT_RECORD *shared = nullptr;
    for (int i = 0; i < users; i++) shared = InternConstraintRecord(Record("(type INTEGER) (range 3 4)"));
    EXPECT_EQ(shared->useCount, users);
    short bucket = shared->bucket;
    // Counting from 1 makes 69999 releases, which leaves exactly one user.
    for (int i = 1; i < users; i++) ReleaseConstraintRecord(shared);
    EXPECT_EQ(CurrentConstraintTable()[bucket], shared);
    EXPECT_EQ(shared->useCount, 1);
    ReleaseConstraintRecord(shared);
    EXPECT_NE(CurrentConstraintTable()[bucket], shared);
}

TEST_F(LanguageTest, ClonesAndDroppedValuesLeaveTheOriginalAsItWas)
{
    CONSTRAINT_RECORD *original = Record("(type SYMBOL STRING) (allowed-symbols red) (allowed-strings \"x\")");
    CONSTRAINT_RECORD *copy = CloneConstraintRecord(original);
    EXPECT_TRUE(SameConstraintRecords(original, copy));
    // The copy needs a value list of its own, or dropping red from it would change the original
    // too.
    EXPECT_NE(copy->allowedValues, original->allowedValues);
    // red was the last symbol allowed, so the symbol type goes with it. The record still restricts
    // symbols, and the string "x" is untouched.
    DropValueFromConstraint(SYMBOL, InternSymbol("red"), copy);
    EXPECT_EQ(DescribeConstraint(copy),
              "string single restricts:symbol,string values:\"x\" range:-oo..+oo card:0..+oo");
    EXPECT_EQ(DescribeConstraint(original),
              "symbol string single restricts:symbol,string values:red \"x\" range:-oo..+oo card:0..+oo");
    EXPECT_FALSE(SameConstraintRecords(original, copy));
    DropValueFromConstraint(SYMBOL, InternSymbol("red"), nullptr);
    EXPECT_EQ(CloneConstraintRecord(nullptr), nullptr);
    ReleaseConstraintRecord(copy);
    ReleaseConstraintRecord(original);
}

TEST_F(LanguageTest, ANameBoundTwiceInABodyKeepsTheUnionOfItsValues)
{
    // The bind names are one list outside the fixture's tests, so it is emptied first to make the
    // numbering start at 1.
    FlushBindNameList();
    SYMBOL_HN *x = InternSymbol("x"), *y = InternSymbol("y");
    CONSTRAINT_RECORD *one = Record("(type INTEGER) (allowed-integers 1)");
    EXPECT_EQ(AddBindName(x, one), 1);
    EXPECT_EQ(AddBindName(y, nullptr), 2);
    // The second x keeps index 1 and joins its record to the first. Integers were restricted on
    // one side alone and symbols on the other alone, so neither value list survives the union.
    EXPECT_EQ(AddBindName(x, Record("(type SYMBOL) (allowed-symbols a)")), 1);
    EXPECT_EQ(DescribeConstraint(LookupBindNameConstraints(x)), "symbol integer single range:-oo..+oo card:0..+oo");
    EXPECT_EQ(LookupBindNameConstraints(y), nullptr);
    EXPECT_EQ(CountBindNames(), 2);
    RemoveBindName(x);
    // Removing x moves y from 2 to 1, so an index is good only until the next removal. Counting
    // from 1 leaves 0 free to mean that a name is not in the list.
    EXPECT_EQ(BindNameIndex(y), 1);
    EXPECT_EQ(BindNameIndex(x), 0);
    FlushBindNameList();
    EXPECT_TRUE(BindNameListEmpty());
}
