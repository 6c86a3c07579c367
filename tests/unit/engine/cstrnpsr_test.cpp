// cstrnpsr_test.cpp: the constraint attributes of slots read through the test
// slot parser: the records they make, the errors of each kind, conflicts and
// the overlay of inherited attributes.
#include <functional>
#include <string>

#include "constraint_text.h"
#include "slot_harness.h"

using enginetest::DescribeConstraint;
using enginetest::LanguageTest;
using enginetest::ParseTestSlot;
using enginetest::RecordFrom;
using enginetest::TestSlot;
using enginetest::TextOf;

// Each slot is parsed and its record turned into text, so one string comparison covers the types,
// restrictions, values, range and cardinality together.
TEST_F(LanguageTest, AttributesFillTheSlotsRecord)
{
    struct Case {
        const char *slot;
        // An empty string means that the slot must be refused, and no description is then
        // compared.
        const char *record;
    };
    // Group keywords expand into their members: INSTANCE allows names and addresses, and LEXEME
    // NUMBER allows four types. Typed value lists add up in one list, with a restriction noted for
    // each type, while allowed-values restricts any type. A list by itself leaves the allowed
    // types at any. ?VARIABLE leaves a range end open, but as a least cardinality it gives 0.
    // Range ends keep their own number types, as in 1..1.5.
    Case cases[] = {
        {"(slot s)", "any single range:-oo..+oo card:0..+oo"},
        {"(slot s (type INSTANCE))", "instance-name instance-address single range:-oo..+oo card:0..+oo"},
        {"(slot s (type LEXEME NUMBER))", "symbol string float integer single range:-oo..+oo card:0..+oo"},
        {"(slot s (type ?VARIABLE))", "any single range:-oo..+oo card:0..+oo"},
        {"(slot s (allowed-symbols ?VARIABLE))", "any single values:?VARIABLE range:-oo..+oo card:0..+oo"},
        {"(slot s (allowed-values red 3))", "any single restricts:any values:red 3 range:-oo..+oo card:0..+oo"},
        {"(slot s (allowed-symbols a) (allowed-strings \"b\") (allowed-symbols-not-read))", ""},
        {"(slot s (allowed-symbols a) (allowed-strings \"b\"))",
         "any single restricts:symbol,string values:a \"b\" range:-oo..+oo card:0..+oo"},
        {"(slot s (allowed-numbers 1 2.5) (allowed-instance-names [x]))",
         "any single restricts:float,integer,instance-name values:1 2.5 [x] range:-oo..+oo card:0..+oo"},
        {"(slot s (range 1 1.5))", "any single range:1..1.5 card:0..+oo"},
        {"(slot s (range ?VARIABLE 3) (type INTEGER))", "integer single range:-oo..3 card:0..+oo"},
        {"(multislot s (cardinality ?VARIABLE 4))", "any single range:-oo..+oo card:0..4"},
        {"(multislot s (cardinality 2 ?VARIABLE) (type SYMBOL))", "symbol single range:-oo..+oo card:2..+oo"},
    };
    for (const Case &c : cases) {
        TestSlot slot;
        bool parsed = ParseTestSlot(c.slot, &slot);
        EXPECT_EQ(parsed, c.record[0] != '\0') << c.slot << TextOf("werror");
        // A refused slot leaves nothing for this test to describe or free; only a successful parse
        // is followed by FreeTestSlot.
        if (!parsed) continue;
        EXPECT_EQ(DescribeConstraint(slot.record), c.record) << c.slot;
        enginetest::FreeTestSlot(&slot);
    }
}

// Every row must fail, and the error text is compared whole, so an additional message would fail
// the row as much as a wrong one.
TEST_F(LanguageTest, AttributesAreRefusedWithTheErrorOfTheirKind)
{
    // The shared start of the syntax errors; each row appends the name of the attribute being
    // read.
    const std::string syntax = "\n[PRNTUTIL2] Syntax Error:  Check appropriate syntax for ";
    struct Case {
        const char *slot;
        std::string message;
    };
    // Repeats are found after group keywords are expanded, so LEXEME STRING counts as giving
    // STRING twice. ?VARIABLE must stand alone, whether it comes first or last. A conflict message
    // names the later attribute first, and when two earlier attributes clash with it only one is
    // named: allowed-strings, not allowed-floats, in the allowed-values row. Both range ends must
    // suit the type, so FLOAT with 1.5 and 10 fails on the integer 10. A cardinality of 0 to -2 is
    // reported as a minimum above its maximum.
    Case cases[] = {
        {"(slot s (type))", syntax + "type attribute.\n"},
        {"(slot s (type SYMBOL SYMBOL))", syntax + "type attribute.\n"},
        {"(slot s (type LEXEME STRING))", syntax + "type attribute.\n"},
        {"(slot s (type NUMBER INTEGER))", syntax + "type attribute.\n"},
        {"(slot s (type INTEGR))", syntax + "type attribute.\n"},
        {"(slot s (type symbol))", syntax + "type attribute.\n"},
        {"(slot s (type ?VARIABLE SYMBOL))", syntax + "type attribute.\n"},
        {"(slot s (type SYMBOL ?VARIABLE))", syntax + "type attribute.\n"},
        {"(slot s (type ?VARIABLE ?VARIABLE))", syntax + "type attribute.\n"},
        {"(slot s (type ?x))", syntax + "type attribute.\n"},
        {"(slot s (type 1))", syntax + "type attribute.\n"},
        {"(slot s (allowed-symbols))", syntax + "allowed-symbols attribute.\n"},
        {"(slot s (allowed-symbols red ?VARIABLE))", syntax + "allowed-symbols attribute.\n"},
        {"(slot s (allowed-symbols ?VARIABLE red))", syntax + "allowed-symbols attribute.\n"},
        {"(slot s (allowed-values ?x))", syntax + "allowed-values attribute.\n"},
        {"(slot s (allowed-values $?x))", syntax + "allowed-values attribute.\n"},
        {"(slot s (allowed-values (a)))", syntax + "allowed-values attribute.\n"},
        {"(slot s (allowed-integers 1.5))",
         "\n[CSTRNPSR4] Value does not match the expected type for the allowed-integers attribute\n"},
        {"(slot s (allowed-lexemes a 1))",
         "\n[CSTRNPSR4] Value does not match the expected type for the allowed-lexemes attribute\n"},
        {"(slot s (allowed-instance-names x))",
         "\n[CSTRNPSR4] Value does not match the expected type for the allowed-instance-names attribute\n"},
        {"(slot s (allowed-values red 3) (allowed-symbols blue))",
         "\n[CSTRNPSR3] The allowed-symbols attribute cannot be used\n"
         "in conjunction with the allowed-values attribute.\n"},
        {"(slot s (allowed-strings \"a\") (allowed-floats 1.0) (allowed-values 1))",
         "\n[CSTRNPSR3] The allowed-values attribute cannot be used\n"
         "in conjunction with the allowed-strings attribute.\n"},
        {"(slot s (allowed-numbers 3) (allowed-integers 1 2))",
         "\n[CSTRNPSR3] The allowed-integers attribute cannot be used\n"
         "in conjunction with the allowed-number attribute.\n"},
        {"(slot s (allowed-integers 1 2) (allowed-numbers 3))",
         "\n[CSTRNPSR3] The allowed-numbers attribute cannot be used\n"
         "in conjunction with the allowed-integers attribute.\n"},
        {"(slot s (allowed-floats 1.0) (allowed-integers 1) (allowed-numbers 3))",
         "\n[CSTRNPSR3] The allowed-numbers attribute cannot be used\n"
         "in conjunction with the allowed-floats attribute.\n"},
        {"(slot s (allowed-strings \"a\") (allowed-lexemes b))",
         "\n[CSTRNPSR3] The allowed-lexemes attribute cannot be used\n"
         "in conjunction with the allowed-strings attribute.\n"},
        {"(slot s (allowed-lexemes b) (allowed-symbols a))",
         "\n[CSTRNPSR3] The allowed-symbols attribute cannot be used\n"
         "in conjunction with the allowed-lexemes attribute.\n"},
        {"(slot s (range 1 5) (allowed-integers 1))",
         "\n[CSTRNPSR3] The allowed-integers attribute cannot be used\nin conjunction with the range attribute.\n"},
        {"(slot s (allowed-values 1) (range 1 5))",
         "\n[CSTRNPSR3] The range attribute cannot be used\nin conjunction with the allowed-values attribute.\n"},
        {"(slot s (allowed-numbers 1) (range 1 5))",
         "\n[CSTRNPSR3] The range attribute cannot be used\nin conjunction with the allowed-numbers attribute.\n"},
        {"(slot s (allowed-instance-names [a]) (allowed-instance-names [b]))",
         "\n[PRNTUTIL5] The allowed-instance-names attribute has already been parsed.\n"},
        {"(slot s (type SYMBOL) (type STRING))", "\n[PRNTUTIL5] The type attribute has already been parsed.\n"},
        {"(slot s (range 10 1))",
         "\n[CSTRNPSR2] Minimum range value must be less than\nor equal to the maximum range value\n"},
        {"(slot s (range 1 a))", syntax + "range attribute.\n"},
        {"(slot s (range 1 2 3))", syntax + "range attribute.\n"},
        {"(slot s (cardinality 1 2))", "\n[CSTRNPSR5] The cardinality attribute can only be used with multifield slots.\n"},
        {"(multislot s (cardinality 1.5 3))", syntax + "cardinality attribute.\n"},
        {"(multislot s (cardinality 0 -2))",
         "\n[CSTRNPSR2] Minimum cardinality value must be less than\nor equal to the maximum cardinality value\n"},
        {"(multislot s (cardinality 3 1))",
         "\n[CSTRNPSR2] Minimum cardinality value must be less than\nor equal to the maximum cardinality value\n"},
        {"(slot s (type INTEGER) (range 1.5 10))", "\n[CSTRNPSR1] The type attribute conflicts with the range attribute.\n"},
        {"(slot s (type FLOAT) (range 1.5 10))", "\n[CSTRNPSR1] The type attribute conflicts with the range attribute.\n"},
        {"(slot s (type INTEGER) (allowed-symbols a))",
         "\n[CSTRNPSR1] The type attribute conflicts with the allowed-symbols attribute.\n"},
        {"(slot s (type SYMBOL) (allowed-strings \"a\"))",
         "\n[CSTRNPSR1] The type attribute conflicts with the allowed-strings attribute.\n"},
        {"(slot s (type SYMBOL) (allowed-numbers 1))",
         "\n[CSTRNPSR1] The type attribute conflicts with the allowed-integers/numbers attribute.\n"},
        {"(slot s (type INTEGER) (allowed-floats 1.5))",
         "\n[CSTRNPSR1] The type attribute conflicts with the allowed-floats/numbers attribute.\n"},
    };
    for (const Case &c : cases) {
        TestSlot slot;
        EXPECT_FALSE(ParseTestSlot(c.slot, &slot)) << c.slot;
        EXPECT_EQ(TextOf("werror"), c.message) << c.slot;
    }
    // Accepted: a type conflicting with no bound, and a range without type.
    for (const char *slot : {"(slot s (type INTEGER) (range ?VARIABLE 10))", "(slot s (range 1.5 2.5) (type FLOAT))",
                             "(slot s (type SYMBOL) (allowed-symbols ?VARIABLE))"}) {
        // RecordFrom takes attributes without the slot around them. The first 8 characters, "(slot
        // s ", are skipped, and the length is reduced by 9 to drop the closing parenthesis as
        // well. A text of 21 characters such as "(slot s (range 1 10))" would leave the 12
        // characters "(range 1 10)". A slot name of another length would need other numbers.
        CONSTRAINT_RECORD *record = RecordFrom(std::string(slot).substr(8, std::string(slot).size() - 9));
        EXPECT_NE(record, nullptr) << slot << TextOf("werror");
        ReleaseConstraintRecord(record);
    }
    // The default attribute is not a constraint attribute and has its own parser,
    // ParseDefaultAttribute. Names are matched with case, so "Type" is not recognised.
    EXPECT_FALSE(IsConstraintAttributeName("default"));
    EXPECT_FALSE(IsConstraintAttributeName("Type"));
    EXPECT_TRUE(IsConstraintAttributeName("allowed-instance-names"));
}

// The overlay is driven by the parse flags: what the attributes gave stays in the record, and the
// rest is taken from the source.
TEST_F(LanguageTest, InheritedAttributesFillInWhatASlotDidNotGive)
{
    // The source gives every kind of attribute used below, so each row shows which parts were
    // taken over. It is read as a multifield slot because it has a cardinality.
    CONSTRAINT_RECORD *source =
        RecordFrom("(type INTEGER SYMBOL) (range 1 10) (allowed-symbols a b) (cardinality 1 3)", true);
    ASSERT_NE(source, nullptr);
    struct Case {
        const char *attributes;
        const char *record;
    };
    // With no attributes everything is inherited. The integer list does not block the inherited
    // symbols, and the expected order "b a 5" is what results from placing a and then b in front
    // of 5. A type or cardinality that was given replaces the inherited one, while the range still
    // comes through. Giving allowed-values x keeps the inherited symbols out altogether.
    Case cases[] = {
        {"", "symbol integer single restricts:symbol values:a b range:1..10 card:1..3"},
        {"(allowed-integers 5)", "symbol integer single restricts:symbol,integer values:b a 5 range:1..10 card:1..3"},
        {"(type SYMBOL) (cardinality 0 1)", "symbol single restricts:symbol values:a b range:1..10 card:0..1"},
        {"(allowed-values x)", "symbol integer single restricts:any values:x range:1..10 card:1..3"},
    };
    for (const Case &c : cases) {
        // The outer parentheses give the loop below a closing parenthesis to stop on, even when
        // the row has no attributes and the text is "()".
        std::string text = std::string("(") + c.attributes + ")";
        BeginStringInput("overlay", text.c_str(), 0);
        struct scanToken token;
        // This takes the outer opening parenthesis, so the loop starts at the first attribute or
        // at the closing parenthesis.
        ScanToken("overlay", &token);
        CONSTRAINT_RECORD *record = NewConstraintRecord();
        struct attributeParseFlags flags;
        // The flags are an uninitialised local until this call. One set serves all attributes of
        // the row, since the overlay needs to know everything that was given.
        ResetConstraintParseFlags(&flags);
        // Each pass begins on an attribute's opening parenthesis and reads its name.
        // ParseConstraintAttribute must consume the attribute up to and including its closing
        // parenthesis, or the next scan would not land on the following attribute or the end.
        for (ScanToken("overlay", &token); token.type == LEFT_PAREN; ScanToken("overlay", &token)) {
            ScanToken("overlay", &token);
            ASSERT_TRUE(ParseConstraintAttribute("overlay", ValueToString(token.value), record, &flags, 1));
        }
        EndStringInput("overlay");
        // Only the row's own record is filled in. The source is shared by all rows and must stay
        // unchanged, so it is released after the loop.
        ApplyConstraintOverlay(&flags, record, source);
        EXPECT_EQ(DescribeConstraint(record), c.record) << c.attributes;
        ReleaseConstraintRecord(record);
    }
    ReleaseConstraintRecord(source);
}

namespace {

// Reads "(" and the attribute name of a text with pretty-printing on, runs
// the attribute's parse and returns the pretty-printed text.
std::string PrettyAttribute(const char *text, const std::function<void(const char *name)> &parse)
{
    // Saving is a global setting and has to be on before the first scan, or the opening
    // parenthesis and the name would be missing from the text. Clearing the buffer next removes
    // anything saved earlier.
    SetPrettyPrintSaving(1);
    ClearPrettyPrintText();
    BeginStringInput("attribute-text", text, 0);
    struct scanToken token;
    ScanToken("attribute-text", &token);
    // The second scan replaces the parenthesis with the attribute name, which the callback
    // receives. The callback must then read the rest of the attribute, because the saved text
    // grows only as tokens are read.
    ScanToken("attribute-text", &token);
    parse(ValueToString(token.value));
    EndStringInput("attribute-text");
    // The text is copied into a string before the shared buffer is cleared, so the returned value
    // does not depend on that buffer.
    std::string pretty = GetPrettyPrintText();
    ClearPrettyPrintText();
    // Saving is switched off again so that parsing in later tests does not collect text.
    SetPrettyPrintSaving(0);
    return pretty;
}

} // namespace

// Runs of blanks become one space, and a blank before the closing parenthesis disappears, while
// the quotes around strings are kept.
TEST_F(LanguageTest, AttributesKeepTheirTextInStandardForm)
{
    const char *texts[][2] = {
        {"(type SYMBOL    STRING )", "(type SYMBOL STRING)"},
        {"(allowed-values  a \"b\" 3)", "(allowed-values a \"b\" 3)"},
        {"(range 1   ?VARIABLE)", "(range 1 ?VARIABLE)"},
        {"(cardinality 0 4 )", "(cardinality 0 4)"},
    };
    for (const auto &text : texts) {
        // Each row needs a fresh record and fresh flags. With shared flags the range row would be
        // refused, because allowed-values was read in an earlier row and the two attributes cannot
        // be combined.
        CONSTRAINT_RECORD *record = NewConstraintRecord();
        struct attributeParseFlags flags;
        ResetConstraintParseFlags(&flags);
        // The callback captures the record and flags by reference. That works because
        // PrettyAttribute runs it before returning, while both locals are still alive.
        EXPECT_EQ(PrettyAttribute(text[0],
                                  [&](const char *name) {
                                      EXPECT_TRUE(ParseConstraintAttribute("attribute-text", name, record, &flags, 1));
                                  }),
                  text[1]);
        ReleaseConstraintRecord(record);
    }
    // The saved text keeps the source form of a default: "(+ 1 2)" stays a call here, even though
    // a static default is evaluated to 3 when its slot is parsed.
    const char *defaults[][2] = {
        {"(default ?NONE)", "(default ?NONE)"},
        {"(default  1 (+ 1 2))", "(default 1 (+ 1 2))"},
        {"(default)", "(default)"},
    };
    for (const auto &text : defaults) {
        EXPECT_EQ(PrettyAttribute(text[0],
                                  [](const char *) {
                                      int none, derive, error;
                                      // The attribute name has already been scanned and is not
                                      // needed, since this parser handles one attribute only. The
                                      // returned expression is freed at once because only the
                                      // error flag and the saved text are checked.
                                      FreeExpressionTree(ParseDefaultAttribute("attribute-text", 1, 0, 0, &none,
                                                                               &derive, &error));
                                      EXPECT_EQ(error, 0);
                                  }),
                  text[1]);
    }
}
