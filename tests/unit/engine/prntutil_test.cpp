// Printing: long texts in pieces, numbers, atoms by type, item totals,
// message headers, the standard messages and the system-error block.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine_fixture.h"

using enginetest::ExitCodes;
using enginetest::TextOf;
using enginetest::Writes;

namespace {

class Printing : public enginetest::EngineTest {
  protected:
    // Both flags are globals switched on inside tests, so they are reset here even when a test
    // stops early at a failed assertion.
    void TearDown() override
    {
        EscapeStringsOnPrint = 0;
        QuoteAddressesOnPrint = 0;
    }
};

// Earlier captured output is cleared first, so the returned text is that of this one atom.
std::string Printed(int type, void *value)
{
    Writes().clear();
    WriteAtom("stdout", type, value);
    return TextOf("stdout");
}

void LongPrintWidget(const char *logicalName, void *)
{
    WriteToLogicalName(logicalName, "<widget>");
}

} // namespace

TEST_F(Printing, LongTextsReachTheRoutersInPiecesOfFiveHundred)
{
    // 1201 characters split into 500 + 500 + 201. The a at index 499 ends the first piece and the
    // b at index 500 starts the second, so a character lost or repeated at the seam changes the
    // joined text compared below.
    std::string text(1201, 'x');
    text[499] = 'a';
    text[500] = 'b';
    WriteLongText("stdout", text.c_str());
    ASSERT_EQ(Writes().size(), 3u);
    EXPECT_EQ(Writes()[0].text.size(), 500u);
    EXPECT_EQ(Writes()[1].text.size(), 500u);
    EXPECT_EQ(Writes()[2].text.size(), 201u);
    EXPECT_EQ(TextOf("stdout"), text);

    Writes().clear();
    // A null or empty text causes no write at all, not even an empty one.
    WriteLongText("stdout", nullptr);
    WriteLongText("stdout", "");
    EXPECT_TRUE(Writes().empty());
}

TEST_F(Printing, FloatsHaveSixteenSignificantDigitsAndAlwaysLookLikeFloats)
{
    struct Case {
        double value;
        const char *text;
    };
    // The text is the %.16g form, with .0 added when it has neither a point nor an exponent: 12
    // becomes 12.0, while 1e+20 stays as it is. 1e15 still fits into 16 digits and prints in full;
    // 1e16 needs 17 and switches to an exponent.
    const Case cases[] = {
        {12.0, "12.0"},
        {1.5, "1.5"},
        {3.0, "3.0"},
        {100000.0, "100000.0"},
        {0.1, "0.1"},
        {-0.0, "-0.0"},
        {1e20, "1e+20"},
        {2.5e-7, "2.5e-07"},
        {1.0 / 3.0, "0.3333333333333333"},
        {123456789012345678.0, "1.234567890123457e+17"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e+16"},
        {999999999999999.0, "999999999999999.0"},
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(FloatToText(c.value), c.text) << c.value;
        char expected[64];
        std::snprintf(expected, sizeof(expected), "%.16g", c.value);
        // rfind with start 0 returns 0 only when the text begins with the %.16g form, so nothing
        // but a suffix may have been added.
        EXPECT_EQ(std::string(FloatToText(c.value)).rfind(expected, 0), 0u) << c.value;
    }
    // The text is an interned symbol's.
    EXPECT_EQ(LookUpSymbol("12.0")->contents, FloatToText(12.0));

    WriteFloat("stdout", 7.0);
    EXPECT_EQ(TextOf("stdout"), "7.0");
}

TEST_F(Printing, IntegersPrintInDecimal)
{
    EXPECT_STREQ(IntegerToText(0), "0");
    EXPECT_STREQ(IntegerToText(-42), "-42");
    // The smallest integer has no positive counterpart in 32 bits, so it is the case that a
    // conversion by negating first would get wrong.
    EXPECT_STREQ(IntegerToText(INT32_MIN), "-2147483648");
    EXPECT_EQ(LookUpSymbol("-42")->contents, IntegerToText(-42));
    WriteInteger("stdout", INT32_MAX);
    EXPECT_EQ(TextOf("stdout"), "2147483647");
}

TEST_F(Printing, AtomsPrintByTheirType)
{
    // The contents are say "hi\" with a real backslash before the last quote, so both characters
    // that need escaping occur.
    SYMBOL_HN *quoted = InternSymbol("say \"hi\\\"");
    EXPECT_EQ(Printed(SYMBOL, InternSymbol("plain")), "plain");
    EXPECT_EQ(Printed(STRING, quoted), "\"say \"hi\\\"\"");
    // With the flag on, each inner quote and each backslash gets a backslash in front; without it
    // the string is only wrapped in quotes.
    EscapeStringsOnPrint = 1;
    EXPECT_EQ(Printed(STRING, quoted), "\"say \\\"hi\\\\\\\"\"");
    EXPECT_EQ(Printed(SYMBOL, quoted), "say \"hi\\\""); // symbols are never escaped
    EXPECT_EQ(Printed(INSTANCE_NAME, InternSymbol("gizmo-1")), "[gizmo-1]");
    EXPECT_EQ(Printed(FLOAT, InternFloat(2.0)), "2.0");
    EXPECT_EQ(Printed(INTEGER, InternInteger(-3)), "-3");
    EXPECT_EQ(Printed(RVOID, FalseAtom), "");
    EXPECT_EQ(Printed(FUZZY_VALUE, nullptr), "");

    int place = 0;
    char address[64];
    // The form of %p depends on the platform, so the expected text is made with the same
    // conversion instead of being written out.
    std::snprintf(address, sizeof(address), "<Pointer-%p>", (void *)&place);
    EXPECT_EQ(Printed(EXTERNAL_ADDRESS, &place), address);
    QuoteAddressesOnPrint = 1;
    EXPECT_EQ(Printed(EXTERNAL_ADDRESS, &place), std::string("\"") + address + "\"");

    // Other types print through their handler record, if any.
    EXPECT_EQ(Printed(44, &place), "");
    // The records are static because the registry keeps their addresses beyond the end of this
    // test.
    static struct primitiveTypeRecord silent = {44,      nullptr, nullptr, nullptr, nullptr,
                                                nullptr, nullptr, nullptr, {}};
    static struct primitiveTypeRecord widget = {45,      nullptr, LongPrintWidget, nullptr, nullptr,
                                                nullptr, nullptr, nullptr,         {}};
    RegisterPrimitiveType(&silent, 44);
    RegisterPrimitiveType(&widget, 45);
    EXPECT_EQ(Printed(44, &place), "<unknown atom type>");
    EXPECT_EQ(Printed(45, &place), "<widget>");
}

TEST_F(Printing, ItemTotalsUseTheSingularForOne)
{
    // A total of zero writes nothing, so the next check needs no clearing in between.
    WriteItemTotal("wdisplay", 0, "rule", "rules");
    EXPECT_EQ(TextOf("wdisplay"), "");
    WriteItemTotal("wdisplay", 1, "rule", "rules");
    EXPECT_EQ(TextOf("wdisplay"), "For a total of 1 rule.\n");
    Writes().clear();
    WriteItemTotal("wdisplay", 2, "rule", "rules");
    EXPECT_EQ(TextOf("wdisplay"), "For a total of 2 rules.\n");
}

TEST_F(Printing, HeadersNameTheModuleAndNumber)
{
    WriteErrorHeader("FACTMNGR", 2, 0);
    EXPECT_EQ(TextOf("werror"), "[FACTMNGR2] ");
    Writes().clear();
    // A nonzero last argument puts a line break before the header.
    WriteErrorHeader("EXPRNPSR", 13, 1);
    EXPECT_EQ(TextOf("werror"), "\n[EXPRNPSR13] ");
    Writes().clear();
    WriteWarningHeader("CSTRNBIN", 1, 0);
    EXPECT_EQ(TextOf("wwarning"), "[CSTRNBIN1] WARNING: ");
    Writes().clear();
    WriteWarningHeader("Certainty Factors ", 901, 1);
    // The number follows the module name directly, so the space before 901 is part of the name
    // passed in.
    EXPECT_EQ(TextOf("wwarning"), "\n[Certainty Factors 901] WARNING: ");
    EXPECT_EQ(TextOf("werror"), "");
}

TEST_F(Printing, StandardMessagesAreBuiltFromTheirFragments)
{
    // Captureless lambdas convert to plain function pointers, which lets reports with different
    // parameters share one table.
    struct Case {
        void (*report)();
        const char *text;
    };
    // ReportAlreadyParsed joins its two texts without adding a space and skips a null one. That is
    // why "slot " ends in a space, and why " attribute" alone leaves two spaces after The.
    const Case cases[] = {
        {[] { ReportCannotFind("deftemplate", "point"); },
         "[PRNTUTIL1] Unable to find deftemplate point.\n"},
        {[] { ReportCannotDelete("defrule", "r1"); }, "[PRNTUTIL4] Unable to delete defrule r1.\n"},
        {[] { ReportAlreadyParsed("slot ", "x"); },
         "\n[PRNTUTIL5] The slot x has already been parsed.\n"},
        {[] { ReportAlreadyParsed("salience declaration", nullptr); },
         "\n[PRNTUTIL5] The salience declaration has already been parsed.\n"},
        {[] { ReportAlreadyParsed(nullptr, " attribute"); },
         "\n[PRNTUTIL5] The  attribute has already been parsed.\n"},
        {[] { ReportLocalVariableAccess("a defglobal"); },
         "\n[PRNTUTIL6] Local variables cannot be accessed by a defglobal.\n"},
        {[] { ReportDivideByZero("/"); }, "[PRNTUTIL7] Attempt to divide by zero in / function.\n"},
    };
    for (const Case &c : cases) {
        Writes().clear();
        c.report();
        EXPECT_EQ(TextOf("werror"), c.text);
    }
    // These reports only write their text; raising the error and halt flags is left to the caller,
    // unlike the syntax error in the next test.
    EXPECT_EQ(EvaluationErrorFlag, 0);
    EXPECT_EQ(HaltFlag, 0);
}

TEST_F(Printing, ASyntaxErrorSetsTheErrorAndHaltFlags)
{
    ReportSyntaxError("deffacts");
    EXPECT_EQ(TextOf("werror"),
              "\n[PRNTUTIL2] Syntax Error:  Check appropriate syntax for deffacts.\n");
    EXPECT_EQ(EvaluationErrorFlag, 1);
    EXPECT_EQ(HaltFlag, 1);

    Writes().clear();
    // With no construct named, the advice about the syntax is dropped and only the bare message
    // remains.
    ReportSyntaxError(nullptr);
    EXPECT_EQ(TextOf("werror"), "\n[PRNTUTIL2] Syntax Error.\n");
}

TEST_F(Printing, TheSystemErrorBlockIsFollowedByTheCallersExitCode)
{
    ReportInternalError("EXPRNPSR", 3);
    EXPECT_EQ(TextOf("werror"), "\n[PRNTUTIL3] \n*** NELKO SYSTEM ERROR ***\n"
                                "ID = EXPRNPSR3\n"
                                "NELKO data structures are in an inconsistent or corrupted state.\n"
                                "This error may have occurred from errors in user defined code.\n"
                                "**************************\n");
    EXPECT_TRUE(ExitCodes().empty()); // reporting alone ends nothing

    // A type code registered twice: the block, then exit code 7.
    static struct primitiveTypeRecord first = {}, second = {};
    RegisterPrimitiveType(&first, 50);
    Writes().clear();
    RegisterPrimitiveType(&second, 50);
    EXPECT_NE(TextOf("werror").find("ID = EVALUATN5\n"), std::string::npos);
    // The exit request is recorded instead of ending the process, so the test can go on and see
    // that the first record stayed in place.
    EXPECT_EQ(ExitCodes(), std::vector<int>{7});
    EXPECT_EQ(PrimitiveTypeRecordOf(50), &first);
}
