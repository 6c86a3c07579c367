// commline_test.cpp: the completeness test of command texts and the one-command
// evaluator, nested entries included.
#include <string>

#include "language_fixture.h"

using enginetest::LanguageTest;
using enginetest::RunCommand;

// Runs two text-driven parts of the command line and compares their answers with tables.
// CompleteCommand only judges whether a text is a finished command, while ExecuteCommandString
// evaluates one and sends its results to the recorded writes, from which the expected output is
// put together. The last test lets a command call back into the evaluator through NestedCommand,
// then checks that the outer evaluation flag and the pretty-print buffer come through unchanged.
TEST_F(LanguageTest, ACommandIsCompleteAtTheEndOfTheLineOfItsLastParenthesisOrAtom)
{
    struct Case {
        const char *text;
        int complete;
    };
    Case cases[] = {
        {"", 0},
        {"(+ 1 2)", 0},
        {"(+ 1 2)\n", 1},
        {"(+ 1\n", 0},
        {"(+ 1\n2)\n", 1},
        {"42\n", 1},
        {"42", 0},
        {"   \t\n", 0},
        {"; hello\n", 0},
        {"; hello\n(a)\n", 1},
        {"(a) ; note\n", 1},
        {"(a) ; note", 0},
        {")\n", -1},
        {") (+ 1 2)\n", -1},
        {"\"abc\"\n", 1},
        {"\"ab\nc\"\n", 1},
        {"\"a\\\"b\n", 0},
        {"(str \"(\" \")\")\n", 1},
        {"(a) (b\n", 1},
        {"(a (b)\n", 0},
    };
    // The line end decides: "(+ 1 2)" gives 0 and the same text with a newline gives 1. Once a
    // command is complete, an unfinished one behind it does not matter, so "(a) (b\n" gives 1.
    for (const Case &c : cases) EXPECT_EQ(CompleteCommand(c.text), c.complete) << '"' << c.text << '"';
}

TEST_F(LanguageTest, CommandsPrintConstantsAndCallResultsAndReturnWhetherTheyRan)
{
    EXPECT_EQ(ExecuteCommandString(nullptr), 0);
    struct Case {
        const char *text;
        int result;
        const char *output;
    };
    Case cases[] = {
        {"42", 1, "42\n"},
        {"\"two words\"", 1, "\"two words\"\n"},
        {"(+ 1 2)", 1, "3\n"},
        {"(system \"true\")", 1, ""},
        {"[x]", 0, "[COMMLINE1] Expected a '(', constant, or global variable\n"},
        {"(42)", 0, "[COMMLINE2] Expected a command.\n"},
        {"(nosuch)", 0, "\n[EXPRNPSR3] Missing function declaration for nosuch.\n"},
        {"(+ 1 ?x)", 1, "[EVALUATN1] Variable x is unbound\n"
                        "[ARGACCES5] Function + expected argument #2 to be of type integer or float\n1\n"},
    };
    // The result tells whether the command was run, not whether it went without errors: "(+ 1 ?x)"
    // reports an unbound variable and still gives 1.
    for (const Case &c : cases) {
        enginetest::Writes().clear();
        EXPECT_EQ(ExecuteCommandString(c.text), c.result) << c.text;
        std::string output;
        for (const auto &write : enginetest::Writes()) output += write.text;
        EXPECT_EQ(output, c.output) << c.text;
        // Both flags are global and an erring row may leave them set, so they are cleared before
        // the next row runs.
        SetHaltFlag(0);
        FlagEvaluationError(0);
    }
}

namespace {

// Starting at -1 makes the later checks for 1 fail if the callback is never called.
short SeenInside = -1;
short SeenAfterInner = -1;

// A callback in the middle of a command runs a command of its own.
void NestedCommand(DATA_OBJECT *result)
{
    SeenInside = EvaluatingTopLevelCommand;
    ExecuteCommandString("(+ 40 2)");
    SeenAfterInner = EvaluatingTopLevelCommand;
    result->type = SYMBOL;
    result->value = InternSymbol("outer-result");
}

} // namespace

TEST_F(LanguageTest, ANestedCommandLeavesTheOuterCommandsStateAsItWas)
{
    RegisterFunction("nested-command", 'u', NELKO_FN(NestedCommand), "NestedCommand");
    SetPrettyPrintSaving(1);
    ClearPrettyPrintText();
    AppendPrettyPrintText("(outer text");
    // The inner command prints its own 42 while the outer arguments are still being evaluated, so
    // that line comes before the outer result.
    EXPECT_EQ(RunCommand("(create$ (nested-command) x)"), "42\n(outer-result x)\n");
    EXPECT_EQ(SeenInside, 1);
    EXPECT_EQ(SeenAfterInner, 1);
    EXPECT_EQ(EvaluatingTopLevelCommand, 0);
    EXPECT_STREQ(GetPrettyPrintText(), "(outer text");
    EXPECT_EQ(GetPrettyPrintSaving(), 1);
    ClearPrettyPrintText();
    SetPrettyPrintSaving(0);
}
