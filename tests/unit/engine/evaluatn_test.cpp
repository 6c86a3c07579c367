// evaluatn_test.cpp: results by return letter, values turned back into
// expressions, printing of unknown types, calls by name, and gathering values.
#include <string>

#include "language_fixture.h"

using enginetest::LanguageTest;
using enginetest::RunCommand;
using enginetest::TextOf;

namespace {

// Checks how the evaluator converts between C results, typed values, expression trees and text.
// Small C functions are registered under several return letters and called from commands, while
// other tests build expression nodes by hand and inspect the type and value that come back.
// Printed results and errors are read from the captured writes, which are cleared wherever earlier
// text would mix with the text under test.
char LetterA(void) { return 'a'; }
int Zero(void) { return 0; }
float Half(void) { return 0.5f; }
void *StringAtom(void) { return InternSymbol("made"); }

} // namespace

TEST_F(LanguageTest, ReturnLettersTurnIntoValues)
{
    // The letter alone decides the value's type: Zero gives FALSE under b and 0 under i, and the
    // one atom from StringAtom prints quoted under s, bare under w and in brackets under o.
    RegisterFunction("letter-c", 'c', NELKO_FN(LetterA), "LetterA");
    RegisterFunction("letter-b", 'b', NELKO_FN(Zero), "Zero");
    RegisterFunction("letter-i", 'i', NELKO_FN(Zero), "Zero");
    RegisterFunction("letter-f", 'f', NELKO_FN(Half), "Half");
    RegisterFunction("letter-s", 's', NELKO_FN(StringAtom), "StringAtom");
    RegisterFunction("letter-w", 'w', NELKO_FN(StringAtom), "StringAtom");
    RegisterFunction("letter-o", 'o', NELKO_FN(StringAtom), "StringAtom");
    EXPECT_EQ(RunCommand("(letter-c)"), "a\n");
    EXPECT_EQ(RunCommand("(letter-b)"), "FALSE\n");
    EXPECT_EQ(RunCommand("(letter-i)"), "0\n");
    EXPECT_EQ(RunCommand("(letter-f)"), "0.5\n");
    EXPECT_EQ(RunCommand("(letter-s)"), "\"made\"\n");
    EXPECT_EQ(RunCommand("(letter-w)"), "made\n");
    EXPECT_EQ(RunCommand("(letter-o)"), "[made]\n");
    EXPECT_EQ(RunCommand("(symbolp (letter-c))"), "TRUE\n");

    DATA_OBJECT result;
    // Built by hand because the type and value are checked directly: a function without a result
    // gives type RVOID, yet its value still points to the FALSE atom.
    EXPRESSION *call = NewExpressionNode(FUNCTION_CALL, LookupFunction("system"));
    call->argList = NewExpressionNode(STRING, InternSymbol("true"));
    ComputeExpressionValue(call, &result);
    EXPECT_EQ(result.type, RVOID);
    EXPECT_EQ(result.value, FalseAtom);
    FreeExpressionTree(call);

    // A null expression is valid input and evaluates to the symbol FALSE.
    ComputeExpressionValue(nullptr, &result);
    EXPECT_EQ(result.type, SYMBOL);
    EXPECT_EQ(result.value, FalseAtom);
}

TEST_F(LanguageTest, ValuesBecomeExpressionsThatEvaluateToThem)
{
    DATA_OBJECT value;
    EXPRESSION *call = NewExpressionNode(FUNCTION_CALL, LookupFunction("create$"));
    call->argList = NewExpressionNode(SYMBOL, InternSymbol("a"));
    call->argList->nextArg = NewExpressionNode(SYMBOL, InternSymbol("b"));
    call->argList->nextArg->nextArg = NewExpressionNode(SYMBOL, InternSymbol("c"));
    ComputeExpressionValue(call, &value);
    // The multifield does not belong to the call tree, so value stays usable after the tree is
    // freed.
    FreeExpressionTree(call);

    // Both bounds are zero-based and inclusive. The end is still 2, so a begin of 1 selects fields
    // 1 and 2.
    value.begin = 1; // the range b c
    EXPRESSION *range = ExpressionFromValue(&value);
    enginetest::Writes().clear();
    WriteExpression("stdout", range);
    EXPECT_EQ(TextOf("stdout"), "b c");
    FreeExpressionTree(range);

    // An end one below begin marks an empty range: 0 - 1 + 1 = 0 fields. It becomes a create$ call
    // without arguments, since a chain of no nodes would be a null expression, which evaluates to
    // FALSE.
    value.begin = 1;
    value.end = 0;
    EXPRESSION *empty = ExpressionFromValue(&value);
    ASSERT_EQ(empty->type, FUNCTION_CALL);
    EXPECT_EQ(empty->value, LookupFunction("create$"));
    EXPECT_EQ(empty->argList, nullptr);
    FreeExpressionTree(empty);

    // A single value turns into one constant node that holds the same interned atom, so comparing
    // pointers is enough.
    DATA_OBJECT single = {nullptr, INTEGER, InternInteger(7), 0, 0, nullptr};
    EXPRESSION *constant = ExpressionFromValue(&single);
    EXPECT_EQ(constant->type, INTEGER);
    EXPECT_EQ(constant->value, single.value);
    FreeExpressionTree(constant);
}

TEST_F(LanguageTest, AValueOfATypeWithoutPrinterPrintsTheUnknownTypeTextAndRaisesBothFlags)
{
    DATA_OBJECT odd = {nullptr, 44, nullptr, 0, 0, nullptr};
    WriteValue("stdout", &odd);
    EXPECT_EQ(TextOf("stdout"), "<<<???UnknownPrintType44?}>>");
    EXPECT_EQ(EvaluationErrorFlag, 1);
    EXPECT_EQ(HaltFlag, 1);
}

TEST_F(LanguageTest, AFuzzySetExpressionThatBuildsNoSetGivesANullFuzzyValue)
{
    // Fuzzy-set expression nodes have no handler record: they evaluate through
    // the fuzzy code, never as an unknown node type. Feet in the wrong order
    // build no set.
    auto number = [](double value) { return NewExpressionNode(FLOAT, InternFloat(value)); };
    for (int type : {S_FUNCTION, Z_FUNCTION}) {
        // The previous round leaves the error flag at 1 and its message in the capture; without
        // both resets the second type could pass on old state or see the message twice.
        FlagEvaluationError(0);
        enginetest::Writes().clear();
        DATA_OBJECT result;
        EXPRESSION *node = NewExpressionNode(type, nullptr);
        node->argList = number(0);
        node->argList->nextArg = number(100);
        // The pair 50, 20 falls, which the message reports; 0 and 100 before it are in rising
        // order.
        node->argList->nextArg->nextArg = number(50);
        node->argList->nextArg->nextArg->nextArg = number(20);
        ComputeExpressionValue(node, &result);
        FreeExpressionTree(node);
        EXPECT_EQ(result.type, FUZZY_VALUE) << type;
        EXPECT_EQ(result.value, nullptr) << type;
        EXPECT_EQ(EvaluationErrorFlag, 1) << type;
        EXPECT_EQ(TextOf("werror"), "S or Z function 2nd parameter must be > 1st parameter\n");
    }
    EXPECT_TRUE(enginetest::ExitCodes().empty());
}

TEST_F(LanguageTest, FunctionsAreCalledByNameWithConstantArguments)
{
    DATA_OBJECT result;
    // The return value is 0 on success and 1 on failure. One float among the arguments makes the
    // sum a float: 1 + 2 + 3.5 = 6.5.
    EXPECT_EQ(CallFunctionByName("+", "1 2 3.5", &result), 0);
    EXPECT_EQ(result.type, FLOAT);
    EXPECT_EQ(ValueToDouble(result.value), 6.5);

    EXPECT_EQ(CallFunctionByName("nosuch", "1", &result), 1);
    EXPECT_EQ(result.value, FalseAtom);
    // Neither a variable nor a nested call is a constant, so both texts are refused with the same
    // message; the capture below therefore holds three errors in call order.
    EXPECT_EQ(CallFunctionByName("+", "1 ?x", &result), 1);
    EXPECT_EQ(CallFunctionByName("+", "(1)", &result), 1);
    EXPECT_EQ(TextOf("werror"),
              "[EVALUATN2] No function, generic function or deffunction of name nosuch exists for external call.\n"
              "[EXPRNPSR7] Only constant arguments allowed for external NELKO function call.\n"
              "[EXPRNPSR7] Only constant arguments allowed for external NELKO function call.\n");

    EXPECT_EQ(CallFunctionByName("create$", "a \"b\" [c] 4", &result), 0);
    enginetest::Writes().clear();
    WriteValue("stdout", &result);
    EXPECT_EQ(TextOf("stdout"), "(a \"b\" [c] 4)");
    // Null argument text means no arguments, which gives an empty multifield with end one below
    // begin.
    EXPECT_EQ(CallFunctionByName("create$", nullptr, &result), 0);
    EXPECT_EQ(result.end - result.begin + 1, 0);
}

TEST_F(LanguageTest, GatheringValuesSplicesMultifieldsAndStopsAtAnError)
{
    // The system call yields no value and the empty create$ yields no fields, so both add nothing,
    // while b and c are spliced in place: four fields remain.
    EXPECT_EQ(RunCommand("(create$ a (system \"true\") (create$) (create$ b c) d)"), "(a b c d)\n");
    // The error in the second argument leaves the third unevaluated.
    EXPECT_EQ(RunCommand("(create$ a ?unbound (system \"echo\" \"not run\"))"),
              "[EVALUATN1] Variable unbound is unbound\n()\n");
}

TEST_F(LanguageTest, TextsAreScannedIntoMultifieldsOfTokens)
{
    struct multifieldBlock *fields = ParseTextIntoMultifield("sym (inner) ?var 1.5 \"s\" [i] 7");
    ASSERT_EQ(fields->fieldCount, 9);
    // Parentheses and the variable come back as strings holding their source text. A null in texts
    // marks a number, whose value has no string to compare.
    int types[] = {SYMBOL, STRING, SYMBOL, STRING, STRING, FLOAT, STRING, INSTANCE_NAME, INTEGER};
    const char *texts[] = {"sym", "(", "inner", ")", "?var", nullptr, "s", "i", nullptr};
    for (int i = 0; i < 9; i++) {
        EXPECT_EQ(fields->fields[i].type, types[i]) << i;
        if (texts[i] != nullptr) {
            EXPECT_STREQ(ValueToString(fields->fields[i].value), texts[i]) << i;
        }
    }
    EXPECT_EQ(ParseTextIntoMultifield("")->fieldCount, 0);
}
