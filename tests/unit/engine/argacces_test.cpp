// argacces_test.cpp: the argument accessors and checks as functions see them,
// through small test functions called from commands.
#include <string>

#include "language_fixture.h"

using enginetest::LanguageTest;
using enginetest::RunCommand;

namespace {

// Like the functions after it, this exposes one accessor to commands. The argument position is
// fixed in the C code, so a command tests a missing argument simply by passing too few.
int32_t LongOfFirst(void) { return RtnLong(1); }
double DoubleOfSecond(void) { return RtnDouble(2); }
void *LexemeOfFirst(void)
{
    // RtnLexeme gives null when it refuses an argument. That is turned into a visible symbol, so
    // the printed result shows the refusal.
    const char *text = RtnLexeme(1);
    return InternSymbol(text != nullptr ? text : "<null>");
}
void UnknownOfThird(DATA_OBJECT *result)
{
    // The result is returned through the pointer, so it needs a type and a value on the failing
    // path too.
    if (RtnUnknown(3, result) == nullptr) {
        result->type = SYMBOL;
        result->value = InternSymbol("<null>");
    }
}
void FloatOfFirst(DATA_OBJECT *result)
{
    // Asking for FLOAT also converts: the integer 3 arrives in result as 3.0. Only what cannot
    // become a float is refused.
    if (!VerifyArgumentType("float-of", 1, FLOAT, result)) {
        result->type = SYMBOL;
        result->value = InternSymbol("refused");
    }
}
void NumberOfFirst(DATA_OBJECT *result)
{
    // Either number type is accepted as it stands, so 3 stays 3 and 3.0 stays 3.0; the string "3"
    // is not read as a number.
    if (!VerifyArgumentType("number-of", 1, INTEGER_OR_FLOAT, result)) {
        result->type = SYMBOL;
        result->value = InternSymbol("refused");
    }
}
// Gives the argument count when it lies within 2 to 4 and -1 otherwise.
int32_t RangeCount(void) { return VerifyArgumentRange("two-to-four", 2, 4); }
void *LogicalNameOfFirst(void)
{
    // The second argument is the name used for t or T. Numbers are accepted and turned into text,
    // while an empty multifield gives null.
    const char *name = LogicalNameArgument(1, "stdout");
    return InternSymbol(name != nullptr ? name : "<null>");
}
// The restriction has one character for the minimum and one for the maximum; * means no upper
// limit, so twelve arguments pass and none fails.
int CountCheck(void) { return CheckRestrictionCount("counted", "1*", CallArgumentCount()); }
// At least two and at most three arguments.
int TwoOrThree(void) { return CheckRestrictionCount("two-or-three", "23", CallArgumentCount()); }

struct Registered {
    Registered()
    {
        // The letter tells the engine what the C function returns, so it must match the signature:
        // l for int32_t, d for double, w for a symbol, b for a truth value, u for a result filled
        // in through the pointer.
        RegisterFunction("long-of", 'l', NELKO_FN(LongOfFirst), "LongOfFirst");
        RegisterFunction("double-of", 'd', NELKO_FN(DoubleOfSecond), "DoubleOfSecond");
        RegisterFunction("lexeme-of", 'w', NELKO_FN(LexemeOfFirst), "LexemeOfFirst");
        RegisterFunction("unknown-of", 'u', NELKO_FN(UnknownOfThird), "UnknownOfThird");
        RegisterFunction("float-of", 'u', NELKO_FN(FloatOfFirst), "FloatOfFirst");
        RegisterFunction("number-of", 'u', NELKO_FN(NumberOfFirst), "NumberOfFirst");
        RegisterFunction("two-to-four", 'l', NELKO_FN(RangeCount), "RangeCount");
        RegisterFunction("name-of", 'w', NELKO_FN(LogicalNameOfFirst), "LogicalNameOfFirst");
        RegisterFunction("counted", 'b', NELKO_FN(CountCheck), "CountCheck");
        RegisterFunction("two-or-three", 'b', NELKO_FN(TwoOrThree), "TwoOrThree");
    }
};

void Register()
{
    // A static local is constructed on the first call only, so both tests can call Register, run
    // alone or together, without registering a name twice.
    static Registered once;
}

} // namespace

TEST_F(LanguageTest, AccessorsConvertNumbersAndReportWrongAndMissingArguments)
{
    Register();
    struct Case {
        const char *command;
        const char *output;
    };
    // Conversion to long cuts toward zero, 2.7 to 2 and -2.7 to -2, and stops at the limit of the
    // type, 1e30 to 2147483647. After an error the accessor still returns a value, 1 or 1.0 for
    // numbers, which is why those rows show a result after the message.
    Case cases[] = {
        {"(long-of 2.7)", "2\n"},
        {"(long-of -2.7)", "-2\n"},
        {"(long-of 5)", "5\n"},
        {"(long-of 1e30)", "2147483647\n"},
        {"(long-of abc)",
         "[ARGACCES6] Function RtnLong received a request from function long-of for argument #1 which is not of "
         "type number\n1\n"},
        {"(long-of)",
         "[ARGACCES3] Function RtnLong received a request from function long-of for argument #1 which is "
         "non-existent\n1\n"},
        {"(double-of 1 2)", "2.0\n"},
        {"(double-of 1 \"x\")",
         "[ARGACCES6] Function RtnDouble received a request from function double-of for argument #2 which is not "
         "of type number\n1.0\n"},
        {"(lexeme-of \"text\")", "text\n"},
        {"(lexeme-of 12)",
         "[ARGACCES6] Function RtnLexeme received a request from function lexeme-of for argument #1 which is not "
         "of type symbol, string, or instance name\n<null>\n"},
        {"(unknown-of 1 2 (create$ a b))", "(a b)\n"},
        {"(unknown-of 1)",
         "[ARGACCES3] Function RtnUnknown received a request from function unknown-of for argument #3 which is "
         "non-existent\n<null>\n"},
        {"(float-of 3)", "3.0\n"},
        {"(float-of a)", "[ARGACCES5] Function float-of expected argument #1 to be of type float\nrefused\n"},
        {"(number-of 3)", "3\n"},
        {"(number-of 3.0)", "3.0\n"},
        {"(number-of \"3\")",
         "[ARGACCES5] Function number-of expected argument #1 to be of type integer or float\nrefused\n"},
        {"(two-to-four 1 2 3)", "3\n"},
        {"(two-to-four 1)", "[ARGACCES1] Function two-to-four expected at least 2 and no more than 4 arguments.\n-1\n"},
        {"(name-of t)", "stdout\n"},
        {"(name-of T)", "stdout\n"},
        {"(name-of 7)", "7\n"},
        {"(name-of 2.5)", "2.5\n"},
        {"(name-of \"mine\")", "mine\n"},
        {"(name-of (create$))", "<null>\n"},
        {"(counted 1 2 3 4 5 6 7 8 9 10 11 12)", "TRUE\n"},
        {"(counted)", "[ARGACCES4] Function counted expected at least 1 argument(s)\nFALSE\n"},
        {"(two-or-three 1 2 3 4)", "[ARGACCES4] Function two-or-three expected no more than 3 argument(s)\nFALSE\n"},
    };
    for (const Case &c : cases) EXPECT_EQ(RunCommand(c.command), c.output) << c.command;
}

// A bad argument must do more than print: it marks the evaluation as failed and halts execution.
TEST_F(LanguageTest, AccessorErrorsRaiseBothFlags)
{
    Register();
    enginetest::Writes().clear();
    // The flags are read straight after the command, before another one could change them.
    ExecuteCommandString("(long-of abc)");
    EXPECT_EQ(EvaluationErrorFlag, 1);
    EXPECT_EQ(HaltFlag, 1);
}
