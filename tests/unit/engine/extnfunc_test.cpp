// extnfunc_test.cpp: registration, shadowing and restriction letters of the
// function registry.
#include <cstring>

#include "language_fixture.h"

using enginetest::LanguageTest;

namespace {

// Registers two tiny C functions under made-up names and checks what the function registry keeps
// for each: the return letters it refuses, the restriction strings it drops, the way a later entry
// hides an earlier one, and the parsers and flags attached afterwards. The two functions return
// different integers, so running a registered name as a command shows which entry the call
// reached.
int First(void) { return 1; }
int Second(void) { return 2; }

} // namespace

TEST_F(LanguageTest, RegistrationRefusesUnknownReturnLettersAndDropsMalformedRestrictions)
{
    // Each letter gets a name of its own, so the null lookup proves that a refused registration
    // left no entry behind.
    for (char letter : std::string("eghpqrtyzA*")) {
        std::string name = std::string("refused-") + letter;
        EXPECT_EQ(RegisterFunction(name.c_str(), letter, NELKO_FN(First), "First"), 0) << letter;
        EXPECT_EQ(LookupFunction(name.c_str()), nullptr) << letter;
    }
    // The first two characters carry the argument counts, each a digit or '*'. "1" and "" are too
    // short, "a1" fails on its first character and "1a" on its second. The function is still
    // registered; just its restrictions become null.
    const char *dropped[] = {"1", "", "a1", "1a"};
    for (const char *restrictions : dropped) {
        std::string name = std::string("dropped-") + restrictions;
        ASSERT_EQ(RegisterRestrictedFunction(name.c_str(), 'b', NELKO_FN(First), "First", restrictions), 1);
        EXPECT_EQ(LookupFunction(name.c_str())->restrictions, nullptr) << restrictions;
    }
    ASSERT_EQ(RegisterRestrictedFunction("kept", 'b', NELKO_FN(First), "First", "*2"), 1);
    EXPECT_STREQ(LookupFunction("kept")->restrictions, "*2");
    EXPECT_EQ(LookupFunction("never-interned-name"), nullptr);
}

TEST_F(LanguageTest, ALaterRegistrationShadowsAnEarlierOneAndBothStayListed)
{
    ASSERT_EQ(RegisterFunction("shadowed", 'l', NELKO_FN(First), "First"), 1);
    struct FunctionDefinition *first = LookupFunction("shadowed");
    ASSERT_EQ(RegisterFunction("shadowed", 'l', NELKO_FN(Second), "Second"), 1);
    struct FunctionDefinition *second = LookupFunction("shadowed");
    EXPECT_NE(first, second);
    EXPECT_STREQ(second->actualFunctionName, "Second");
    // New entries go in at the head of the list, and a lookup returns the newest. The older entry
    // stays reachable through next.
    EXPECT_EQ(FunctionRegistryHead(), second);
    EXPECT_EQ(second->next, first);
    EXPECT_EQ(enginetest::RunCommand("(shadowed)"), "2\n");
}

TEST_F(LanguageTest, RestrictionLettersFollowTheStringWithItsDefault)
{
    RegisterRestrictedFunction("r-2n", 'b', NELKO_FN(First), "First", "2*n");
    RegisterRestrictedFunction("r-11w", 'b', NELKO_FN(First), "First", "11w");
    RegisterRestrictedFunction("r-00", 'b', NELKO_FN(First), "First", "00");
    RegisterRestrictedFunction("r-4iu", 'b', NELKO_FN(First), "First", "*4iu");
    RegisterRestrictedFunction("r-any", 'b', NELKO_FN(First), "First", "*4*w*");
    struct Case {
        const char *name;
        int position;
        char letter;
    };
    // After the two counts comes the default letter, then one letter per argument. In "*4iu" the
    // default is i and argument 1 has its own u, so argument 2 falls back to i. In "*4*w*" the
    // default is '*', which reads as u; argument 1 is w, argument 2 is '*' and argument 3 lies
    // past the end, so both give u.
    Case cases[] = {{"r-2n", 1, 'n'}, {"r-2n", 7, 'n'}, {"r-11w", 1, 'w'}, {"r-11w", 5, 'w'},
                    {"r-00", 1, 'u'}, {"r-4iu", 1, 'u'}, {"r-4iu", 2, 'i'}, {"r-any", 1, 'w'},
                    {"r-any", 2, 'u'}, {"r-any", 3, 'u'}};
    for (const Case &c : cases)
        EXPECT_EQ(RestrictionLetterForArgument(LookupFunction(c.name), c.position), c.letter)
            << c.name << " #" << c.position;
    EXPECT_EQ(RestrictionLetterForArgument(nullptr, 1), 'u');
    EXPECT_STREQ(RestrictionLetterText('u'), "non-void return value");
    EXPECT_STREQ(RestrictionLetterText('y'), "fact-address");
    EXPECT_STREQ(RestrictionLetterText('b'), "unknown argument type");
}

TEST_F(LanguageTest, ParsersAndFlagsAttachOnlyToExistingFunctions)
{
    EXPECT_EQ(AttachFunctionParser("no-such-function", nullptr), 0);
    EXPECT_EQ(RemoveFunctionParser("no-such-function"), 0);
    EXPECT_EQ(SetFunctionExpansionFlags("no-such-function", 0, 0), 0);
    EXPECT_EQ(enginetest::TextOf("werror"),
              "Function parsers can only be added for existing functions.\n"
              "Function parsers can only be removed from existing functions.\n"
              "Only existing functions can be marked as using sequence expansion arguments/overloadable or not.\n");

    RegisterRestrictedFunction("with-parser", 'b', NELKO_FN(First), "First", "11");
    // Flags are stored as 0 or 1: the 5 passed here reads back as 1.
    EXPECT_EQ(SetFunctionExpansionFlags("with-parser", 0, 5), 1);
    EXPECT_EQ(LookupFunction("with-parser")->sequenceuseok, 0);
    EXPECT_EQ(LookupFunction("with-parser")->overloadable, 1);
    // Attaching a parser, even a null one, clears the restrictions and the overloadable flag, so
    // flags have to be set after the parser.
    EXPECT_EQ(AttachFunctionParser("with-parser", nullptr), 1);
    EXPECT_EQ(LookupFunction("with-parser")->restrictions, nullptr);
    EXPECT_EQ(LookupFunction("with-parser")->overloadable, 0);
}
