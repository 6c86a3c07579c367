// default_test.cpp: the default attributes of slots and the defaults derived
// from their constraint records, through the test slot parser.
#include <string>

#include "constraint_text.h"
#include "slot_harness.h"

using enginetest::ChainText;
using enginetest::LanguageTest;
using enginetest::ParseTestSlot;
using enginetest::TestSlot;
using enginetest::TextOf;
using enginetest::Writes;

// A default comes back either as an expression chain or as one of two keyword flags, and all three
// results are compared in each row so that none is set by mistake.
TEST_F(LanguageTest, DefaultAttributesGiveTheirValuesOrTheirKeywords)
{
    struct Case {
        const char *slot;
        const char *chain;
        int none;
        int derive;
    };
    // A static default is evaluated while the slot is parsed, so (+ 1 2) is stored as 3, while
    // default-dynamic keeps the call. In a multislot the fields of several operands are joined,
    // giving a b c. An evaluated empty multifield is held as a create$ call, unlike (default),
    // which gives no expression at all.
    Case cases[] = {
        {"(slot s (default 1))", "1", 0, 0},
        {"(slot s (default (+ 1 2)))", "3", 0, 0},
        {"(slot s (default-dynamic (+ 1 2)))", "(+ 1 2)", 0, 0},
        {"(multislot s (default (create$ a b) c))", "a b c", 0, 0},
        {"(multislot s (default (create$)))", "(create$)", 0, 0},
        {"(multislot s (default))", "", 0, 0},
        {"(slot s (default ?NONE))", "", 1, 0},
        {"(slot s (default ?DERIVE))", "", 0, 1},
        {"(multislot s (default ?NONE))", "", 1, 0},
    };
    for (const Case &c : cases) {
        TestSlot slot;
        ASSERT_TRUE(ParseTestSlot(c.slot, &slot)) << c.slot << TextOf("werror");
        std::string chain;
        // A function call is printed as an expression to show its arguments; plain values go
        // through ChainText. The null test comes first because (default) and the keyword rows have
        // no expression to look into.
        if (slot.defaults != nullptr && slot.defaults->type == FUNCTION_CALL) {
            Writes().clear();
            WriteExpression("stdout", slot.defaults);
            chain = TextOf("stdout");
        } else {
            chain = ChainText(slot.defaults);
        }
        EXPECT_EQ(chain, c.chain) << c.slot;
        EXPECT_EQ(slot.noneGiven, c.none) << c.slot;
        EXPECT_EQ(slot.deriveGiven, c.derive) << c.slot;
        enginetest::FreeTestSlot(&slot);
    }

    const std::string syntax = "\n[PRNTUTIL2] Syntax Error:  Check appropriate syntax for ";
    const std::string notSingle = "\n[DEFAULT1] The default value for a single field slot must be a single field value\n";
    struct Refused {
        const char *slot;
        std::string message;
    };
    // A call that returns a multifield is refused for a single-field slot even if it would give
    // exactly one field, as with (create$ a), and this holds for static and dynamic defaults
    // alike. ?NONE and ?DERIVE must stand alone and belong to default only. Local variables are
    // refused even inside a call.
    Refused refused[] = {
        {"(slot s (default))", notSingle},
        {"(slot s (default 1 2))", notSingle},
        {"(slot s (default (create$ a)))", notSingle},
        {"(slot s (default-dynamic (create$ a)))", notSingle},
        {"(slot s (default-dynamic ?DERIVE))", syntax + "default-dynamic attribute.\n"},
        {"(slot s (default-dynamic ?NONE))", syntax + "default-dynamic attribute.\n"},
        {"(slot s (default ?DERIVE 1))", syntax + "default attribute.\n"},
        {"(slot s (default 1 ?NONE))", syntax + "default attribute.\n"},
        {"(slot s (default ?x))", syntax + "default attribute.\n"},
        {"(slot s (default $?NONE))", syntax + "default attribute.\n"},
        {"(slot s (default (+ ?x 1)))", syntax + "default attribute.\n"},
        {"(slot s (default ?))", "\n[EXPRNPSR2] Expected a constant, variable, or expression.\n"},
    };
    for (const Refused &r : refused) {
        TestSlot slot;
        EXPECT_FALSE(ParseTestSlot(r.slot, &slot)) << r.slot;
        EXPECT_EQ(TextOf("werror"), r.message) << r.slot;
    }
    // An evaluation error of a static default refuses the slot.
    TestSlot slot;
    // The global has no value, so evaluation reports it as unbound, and + then reports its second
    // argument. Both messages must appear in that order, with no syntax error after them.
    EXPECT_FALSE(ParseTestSlot("(slot s (default (+ 1 ?*g*)))", &slot));
    EXPECT_EQ(TextOf("werror"),
              "[GLOBLDEF1] Global variable ?*g* is unbound.\n"
              "[ARGACCES5] Function + expected argument #2 to be of type integer or float\n");
}

namespace {

// Returns the printed form of the derived default and also leaves the value in the caller's
// object, so that its type and bounds can be checked. The last two arguments are in the opposite
// order to those of DefaultFromConstraint.
std::string Derived(CONSTRAINT_RECORD *record, int multifield, DATA_OBJECT *value)
{
    DefaultFromConstraint(record, value, multifield);
    Writes().clear();
    WriteValue("stdout", value);
    return TextOf("stdout");
}

} // namespace

TEST_F(LanguageTest, ASlotWithoutDefaultDerivesOneFromItsConstraints)
{
    struct Case {
        const char *slot;
        const char *value;
    };
    // A multislot gets as many copies as its least cardinality: 2 with INTEGER gives (0 0), and no
    // minimum gives (). The first listed value is used, hence (b b). A number takes the lower
    // range end, then the upper if the lower is open, then zero. NUMBER derives an integer, so
    // -2.7 is cut to -2, which is still in range. When both STRING and SYMBOL are allowed, the
    // symbol is chosen and the string list does not apply.
    Case cases[] = {
        {"(slot s)", "nil"},
        {"(multislot s)", "()"},
        {"(multislot s (cardinality 2 5) (type INTEGER))", "(0 0)"},
        {"(multislot s (allowed-symbols b a) (cardinality 2 ?VARIABLE))", "(b b)"},
        {"(multislot s (allowed-symbols b a))", "()"},
        {"(slot s (type FLOAT) (range 2.5 10.0))", "2.5"},
        {"(slot s (type FLOAT) (range ?VARIABLE 4.5))", "4.5"},
        {"(slot s (type FLOAT))", "0.0"},
        {"(slot s (type NUMBER) (range -2.7 5))", "-2"},
        {"(slot s (type INTEGER) (range ?VARIABLE 7))", "7"},
        {"(slot s (type INTEGER) (allowed-integers 4 5))", "4"},
        {"(slot s (type NUMBER) (allowed-floats 1.5))", "0"},
        {"(slot s (allowed-values 1 2 3))", "nil"},
        {"(slot s (allowed-symbols ?VARIABLE))", "nil"},
        {"(slot s (type STRING))", "\"\""},
        {"(slot s (type STRING SYMBOL) (allowed-strings \"x\" \"y\"))", "nil"},
        {"(slot s (type STRING) (allowed-strings \"x\" \"y\"))", "\"x\""},
        {"(slot s (type INSTANCE-NAME))", "[nil]"},
        {"(slot s (type INSTANCE-NAME) (allowed-instance-names [i]))", "[i]"},
    };
    for (const Case &c : cases) {
        TestSlot slot;
        ASSERT_TRUE(ParseTestSlot(c.slot, &slot)) << c.slot << TextOf("werror");
        DATA_OBJECT value;
        EXPECT_EQ(Derived(slot.record, slot.multifield, &value), c.value) << c.slot;
        if (value.type == MULTIFIELD) {
            EXPECT_EQ(value.begin, 0) << c.slot;
        }
        enginetest::FreeTestSlot(&slot);
    }

    struct Address {
        const char *slot;
        int type;
        void *value;
    };
    // These defaults are compared by type and pointer, not by printed text. Interning the same
    // text gives the same pointer, so the symbol nil can be compared directly. INSTANCE allows
    // both names and addresses, and the name is chosen.
    Address addresses[] = {
        {"(slot s (type INSTANCE-ADDRESS))", INSTANCE_ADDRESS, &DummyInstance},
        {"(slot s (type INSTANCE))", INSTANCE_NAME, InternSymbol("nil")},
        {"(slot s (type FACT-ADDRESS))", FACT_ADDRESS, &DummyFact},
        {"(slot s (type EXTERNAL-ADDRESS))", EXTERNAL_ADDRESS, nullptr},
    };
    for (const Address &a : addresses) {
        TestSlot slot;
        ASSERT_TRUE(ParseTestSlot(a.slot, &slot)) << a.slot;
        DATA_OBJECT value;
        DefaultFromConstraint(slot.record, &value, 0);
        EXPECT_EQ(value.type, a.type) << a.slot;
        EXPECT_EQ(value.value, a.value) << a.slot;
        enginetest::FreeTestSlot(&slot);
    }

    DATA_OBJECT value;
    // A null record behaves as one without constraints, giving nil for a single field and no
    // fields for a multifield.
    EXPECT_EQ(Derived(nullptr, 0, &value), "nil");
    EXPECT_EQ(Derived(nullptr, 1, &value), "()");
    // Bounds are inclusive, so with a begin of 0 an end of -1 means zero fields.
    EXPECT_EQ(value.end, -1);
    // A least field count below zero, as no parsed slot can have it, asks
    // for no fields.
    CONSTRAINT_RECORD *record = NewConstraintRecord();
    // The count is written straight into the record, bypassing the parser. Used as it stands, -3
    // fields starting at 0 would put the end at -4; the expected end of -1 shows that the count is
    // treated as zero.
    record->cardinalityMin->value = InternInteger(-3);
    EXPECT_EQ(Derived(record, 1, &value), "()");
    EXPECT_EQ(value.end, -1);
    ReleaseConstraintRecord(record);
}
