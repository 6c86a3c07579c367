// cstrnchk_test.cpp: values, argument chains and expression trees checked
// against constraint records, and the texts of violations.
#include <string>

#include "constraint_text.h"
#include "slot_harness.h"

using enginetest::LanguageTest;
using enginetest::ParseOperands;
using enginetest::RecordFrom;
using enginetest::TextOf;
using enginetest::Writes;

namespace {

// The value of an expression text, evaluated at the top level.
DATA_OBJECT ValueOf(const char *text)
{
    // The text is opened as a named input source, and ParseOperand must be given that same name to
    // read from it. The source is closed once the expression is built, and evaluation then works
    // on the tree alone. The tree is freed here, so the caller receives only the value and has
    // nothing to release.
    BeginStringInput("checked-value", text, 0);
    EXPRESSION *expression = ParseOperand("checked-value", nullptr);
    EndStringInput("checked-value");
    DATA_OBJECT value;
    ComputeExpressionValue(expression, &value);
    FreeExpressionTree(expression);
    return value;
}

} // namespace

// Each violating row breaks exactly one rule, so its expected code does not depend on which check
// runs first. For example, 5.0 lies inside 1..10 but is not an integer, and (create$ a 2) has an
// acceptable count of two but holds a field of the wrong type.
TEST_F(LanguageTest, ValuesAreCheckedForCountThenTypeValueAndRange)
{
    struct Case {
        const char *attributes;
        // Passed on to RecordFrom. The rows with a cardinality need it true, because the slot
        // parser refuses that attribute on a single-field slot.
        bool multislot;
        const char *value;
        int violation;
    };
    // A typed list such as allowed-symbols binds only values of its own type: the string "blue"
    // passes where the symbol blue fails, and x passes a list of integers. The allowed-values list
    // binds every type, so 4 fails against red and 3. Range and cardinality ends are inclusive, as
    // 10 and the two-field row show. The last row passes two fields against a record with no
    // attributes, which is no violation.
    Case cases[] = {
        {"(type INTEGER) (range 1 10)", false, "5.0", TYPE_VIOLATION},
        {"(type INTEGER) (range 1 10)", false, "11", RANGE_VIOLATION},
        {"(type INTEGER) (range 1 10)", false, "10", NO_VIOLATION},
        {"(type NUMBER) (range 1 10)", false, "0.5", RANGE_VIOLATION},
        {"(type NUMBER) (range ?VARIABLE 10)", false, "-2147483648", NO_VIOLATION},
        {"(allowed-symbols red green)", false, "blue", ALLOWED_VALUES_VIOLATION},
        {"(allowed-symbols red green)", false, "\"blue\"", NO_VIOLATION},
        {"(allowed-symbols red green)", false, "green", NO_VIOLATION},
        {"(allowed-values red 3)", false, "4", ALLOWED_VALUES_VIOLATION},
        {"(allowed-values red 3)", false, "3", NO_VIOLATION},
        {"(allowed-integers 1 2) (type INTEGER SYMBOL)", false, "x", NO_VIOLATION},
        {"(cardinality 0 2)", true, "(create$ 1 2 3)", CARDINALITY_VIOLATION},
        {"(cardinality 0 2)", true, "(create$ 1 2)", NO_VIOLATION},
        {"(cardinality 2 ?VARIABLE)", true, "1", CARDINALITY_VIOLATION},
        {"(cardinality 1 3) (type SYMBOL)", true, "(create$ a 2)", TYPE_VIOLATION},
        {"(cardinality 1 3) (allowed-symbols a)", true, "(create$ a b)", ALLOWED_VALUES_VIOLATION},
        {"", false, "(create$ 1 2)", NO_VIOLATION},
    };
    for (const Case &c : cases) {
        CONSTRAINT_RECORD *record = RecordFrom(c.attributes, c.multislot);
        // A row whose attributes do not parse stops the test here, so a null record never reaches
        // the check below.
        ASSERT_NE(record, nullptr) << c.attributes;
        DATA_OBJECT value = ValueOf(c.value);
        EXPECT_EQ(CheckValueConstraints(&value, record), c.violation) << c.attributes << " / " << c.value;
        ReleaseConstraintRecord(record);
    }
    // Starting from an evaluated empty multifield gives the object's other members definite
    // contents before its type is overwritten.
    DATA_OBJECT nothing = ValueOf("(create$)");
    nothing.type = RVOID;
    // The void type is refused by the type check even with a null second argument, while the full
    // value check with a null record reports nothing.
    EXPECT_EQ(CheckAllowedType(RVOID, nullptr), 0);
    EXPECT_EQ(CheckValueConstraints(&nothing, nullptr), NO_VIOLATION);
    EXPECT_FALSE(ConstraintAdmitsNothing(nullptr));
}

// The chains are parsed but not evaluated by the test, so the check has to judge how many fields
// each argument could yield and not how many it does yield.
TEST_F(LanguageTest, ArgumentChainsAreCheckedForTheFieldsTheyCanHold)
{
    struct Case {
        const char *attributes;
        const char *chain;
        int violation;
    };
    // A variable or a create$ call may stand for several fields: "1 2 ?x" can still reach a
    // minimum of 4, whereas "1 2" cannot. Literals count as one each, so "1 2 3 ?x" is over a
    // maximum of 2 whatever ?x holds. A call to + yields exactly one field, which makes "1 (+ 1
    // 2)" two fields against a maximum of 1. A wrong literal and a wrong function result have
    // separate violation codes.
    Case cases[] = {
        {"(cardinality 0 2)", "1 2 3 ?x", CARDINALITY_VIOLATION},
        {"(cardinality 4 ?VARIABLE)", "1 2 ?x", NO_VIOLATION},
        {"(cardinality 4 ?VARIABLE)", "1 2", CARDINALITY_VIOLATION},
        {"(cardinality 4 ?VARIABLE)", "1 (create$ 2)", NO_VIOLATION},
        {"(cardinality 0 1)", "1 (+ 1 2)", CARDINALITY_VIOLATION},
        {"(cardinality 0 3) (type INTEGER)", "1 a", TYPE_VIOLATION},
        {"(cardinality 0 3) (type SYMBOL)", "a (+ 1 2)", FUNCTION_RETURN_TYPE_VIOLATION},
        {"(cardinality 0 3) (type SYMBOL)", "a ?x", NO_VIOLATION},
        {"(cardinality 0 3) (range 1 5)", "6", RANGE_VIOLATION},
    };
    for (const Case &c : cases) {
        CONSTRAINT_RECORD *record = RecordFrom(c.attributes, true);
        ASSERT_NE(record, nullptr) << c.attributes;
        EXPRESSION *chain = ParseOperands(c.chain);
        EXPECT_EQ(CheckArgumentChainConstraints(chain, record), c.violation) << c.attributes << " / " << c.chain;
        FreeExpressionTree(chain);
        ReleaseConstraintRecord(record);
    }

    CONSTRAINT_RECORD *integers = RecordFrom("(type INTEGER) (range 1 10)");
    // Every literal here lies in 1..10, both inside the nested calls and in the second operand, 4.
    // In the next tree the literal 30 sits two calls deep, so finding it requires descending
    // through the arguments.
    EXPRESSION *tree = ParseOperands("(+ 1 (* 2 3)) 4");
    EXPECT_EQ(CheckExpressionTreeConstraints(tree, integers), NO_VIOLATION);
    FreeExpressionTree(tree);
    tree = ParseOperands("(+ 1 (* 2 30))");
    EXPECT_EQ(CheckExpressionTreeConstraints(tree, integers), RANGE_VIOLATION);
    // The same tree that has just failed passes with a null record, so it must not be freed before
    // this line.
    EXPECT_EQ(CheckExpressionTreeConstraints(tree, nullptr), NO_VIOLATION);
    FreeExpressionTree(tree);
    ReleaseConstraintRecord(integers);

    // The answer depends on the record as well as the letter: 'v' is refused under (type SYMBOL)
    // but accepted by a record without attributes.
    struct Letter {
        int letter;
        const char *attributes;
        int passes;
    };
    Letter letters[] = {
        {'v', "(type SYMBOL)", 0}, {'u', "(type SYMBOL)", 1}, {'j', "(type INSTANCE-NAME)", 1},
        {'n', "(type SYMBOL)", 0}, {'b', "(type SYMBOL)", 1}, {'v', "", 1},
    };
    for (const Letter &l : letters) {
        CONSTRAINT_RECORD *record = RecordFrom(l.attributes);
        // The cast makes a failure message show the letter and not its character code.
        EXPECT_EQ(CheckReturnLetter(l.letter, record), l.passes) << static_cast<char>(l.letter) << l.attributes;
        ReleaseConstraintRecord(record);
    }
}

// The message is assembled from optional pieces, so the rows vary which pieces are given and
// compare the whole text, line breaks included.
TEST_F(LanguageTest, AViolationIsReportedWithWhereItWasFound)
{
    struct Case {
        const char *what;
        const char *where;
        int command;
        int pattern;
        const char *slot;
        int field;
        int violation;
        const char *attributes;
        int prelude;
        const char *text;
    };
    // A function return violation supplies its own subject, so that row passes no description.
    // With neither a description nor that violation the text starts at "found in". A nonzero
    // command wraps the place as "the assert command", and a pattern number gives "CE #3". The
    // ending names a slot, a field number or neither. With prelude 0 the description, place,
    // command and pattern are all left out, as the row of "ignored" arguments shows.
    Case cases[] = {
        {"A literal slot value", nullptr, 0, 0, "color", 0, ALLOWED_VALUES_VIOLATION, "(allowed-symbols red)", 1,
         "\n[CSTRNCHK1] A literal slot value \ndoes not match the allowed values for slot color.\n"},
        {nullptr, "assert", 1, 0, nullptr, 2, FUNCTION_RETURN_TYPE_VIOLATION, "(type SYMBOL)", 1,
         "\n[CSTRNCHK1] The function return value found in the assert command\n"
         "does not match the allowed types for field #2.\n"},
        {"A literal restriction value", nullptr, 0, 3, nullptr, 1, TYPE_VIOLATION, "(type SYMBOL)", 1,
         "\n[CSTRNCHK1] A literal restriction value found in CE #3\ndoes not match the allowed types for field #1.\n"},
        {nullptr, "defrule", 0, 0, nullptr, 0, CARDINALITY_VIOLATION, "", 1,
         "found in defrule\ndoes not satisfy the cardinality restrictions.\n"},
        {"ignored", "ignored", 1, 2, "s", 0, RANGE_VIOLATION, "(range 1 10)", 0,
         "\ndoes not fall in the allowed range 1 to 10 for slot s.\n"},
        {nullptr, nullptr, 0, 0, nullptr, 0, RANGE_VIOLATION, "(range ?VARIABLE 2.5)", 0,
         "\ndoes not fall in the allowed range -oo to 2.5.\n"},
    };
    for (const Case &c : cases) {
        CONSTRAINT_RECORD *record = RecordFrom(c.attributes);
        // The written text accumulates between rows, so it is cleared to leave only the report
        // made below.
        Writes().clear();
        ReportConstraintViolation(c.what, c.where, c.command, c.pattern, c.slot, c.field, c.violation, record,
                                  c.prelude);
        EXPECT_EQ(TextOf("werror"), c.text) << c.attributes;
        ReleaseConstraintRecord(record);
    }

    // A record whose range has two intervals names all of each end.
    CONSTRAINT_RECORD *low = RecordFrom("(range 1 2)"), *high = RecordFrom("(range 5 ?VARIABLE)");
    // The intervals 1..2 and 5..+oo do not touch, so the union keeps both. The report lists the
    // lower ends 1 and 5 and then the upper ends 2 and +oo, so the expected text does not read as
    // pairs. The union is a separate record and is released along with its two sources.
    CONSTRAINT_RECORD *both = ConstraintUnion(low, high);
    Writes().clear();
    ReportConstraintViolation(nullptr, nullptr, 0, 0, nullptr, 0, RANGE_VIOLATION, both, 0);
    EXPECT_EQ(TextOf("werror"), "\ndoes not fall in the allowed range 1 5 to 2 +oo.\n");
    ReleaseConstraintRecord(both);
    ReleaseConstraintRecord(low);
    ReleaseConstraintRecord(high);
}
