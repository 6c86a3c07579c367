// scanner_test.cpp: the tokens read from texts: kinds, atoms, printed forms, the
// pretty-print text and one token of push-back.
#include <string>
#include <vector>

#include "language_fixture.h"

using enginetest::LanguageTest;

namespace {

// Feeds short texts to the scanner and compares the tokens that come back with hand-written lists.
// Scan opens a named string source, reads it to the end marker and copies each token, through
// ValueText, into a Token of plain values that ExpectTokens can compare. The push-back test calls
// the scanner directly instead, because it has to look at the pretty-print text between single
// reads.
struct Token {
    int type;
    std::string value; // the atom's text or number; empty for none
    std::string print;
};

// The token's type decides how the untyped value is read: the two number kinds go through their
// own converters and everything else is taken as text. Null is handled first, so no converter is
// given it.
std::string ValueText(const struct scanToken &token)
{
    if (token.value == nullptr) return "";
    switch (token.type) {
    case FLOAT: return FloatToText(ValueToDouble(token.value));
    case INTEGER: return IntegerToText(ValueToLong(token.value));
    default: return ValueToString(token.value);
    }
}

std::vector<Token> Scan(const char *text)
{
    std::vector<Token> tokens;
    BeginStringInput("scan-test", text, 0);
    for (;;) {
        struct scanToken token;
        ScanToken("scan-test", &token);
        tokens.push_back({token.type, ValueText(token), token.printForm});
        // The end marker is stored before the loop stops, so Scan returns one token more than the
        // text holds, and even an empty text gives one.
        if (token.type == END_OF_INPUT) break;
    }
    EndStringInput("scan-test");
    return tokens;
}

void ExpectTokens(const char *text, const std::vector<Token> &expected)
{
    std::vector<Token> got = Scan(text);
    // The extra one is the end marker. A wrong length leaves this function here, before the loop
    // could index past the end of the shorter list.
    ASSERT_EQ(got.size(), expected.size() + 1) << text;
    for (size_t i = 0; i < expected.size(); i++) {
        EXPECT_EQ(got[i].type, expected[i].type) << text << " token " << i;
        EXPECT_EQ(got[i].value, expected[i].value) << text << " token " << i;
        EXPECT_EQ(got[i].print, expected[i].print) << text << " token " << i;
    }
}

} // namespace

TEST_F(LanguageTest, VariablesWildcardsAndDollarForms)
{
    // "?*" with no name after it is a variable called "*", while "?1" splits into a wildcard and
    // the integer 1. A "$" without a following "?" just starts a symbol.
    ExpectTokens("?*x* ?* ?1 ?x $?y $?*z* $? $ $x ? ~ & | ( )",
                 {{GLOBAL_VARIABLE, "x", "?*x*"},
                  {SF_VARIABLE, "*", "?*"},
                  {SF_WILDCARD, "?", "?"},
                  {INTEGER, "1", "1"},
                  {SF_VARIABLE, "x", "?x"},
                  {MF_VARIABLE, "y", "$?y"},
                  {MF_GLOBAL_VARIABLE, "z", "$?*z*"},
                  {MF_WILDCARD, "$?", "$?"},
                  {SYMBOL, "$", "$"},
                  {SYMBOL, "$x", "$x"},
                  {SF_WILDCARD, "?", "?"},
                  {NOT_CONSTRAINT, "~", "~"},
                  {AND_CONSTRAINT, "&", "&"},
                  {OR_CONSTRAINT, "|", "|"},
                  {LEFT_PAREN, "(", "("},
                  {RIGHT_PAREN, ")", ")"}});
}

TEST_F(LanguageTest, NumbersAndTheSymbolsThatLookLikeThem)
{
    // One character that does not fit turns the whole run into a symbol, as in "12abc" or "1.2.3".
    // For real numbers the printed form is rebuilt from the value, so "007" prints as 7 and "1.e5"
    // as 100000.0.
    ExpectTokens("5. .5 . 1.e5 1e+ 1e5 +5 007 -7 + - +. 1e 12abc 1.2.3 +-3 1-2 3?x 1e5x 2e3",
                 {{FLOAT, "5.0", "5.0"},
                  {FLOAT, "0.5", "0.5"},
                  {SYMBOL, ".", "."},
                  {FLOAT, "100000.0", "100000.0"},
                  {SYMBOL, "1e+", "1e+"},
                  {FLOAT, "100000.0", "100000.0"},
                  {INTEGER, "5", "5"},
                  {INTEGER, "7", "7"},
                  {INTEGER, "-7", "-7"},
                  {SYMBOL, "+", "+"},
                  {SYMBOL, "-", "-"},
                  {SYMBOL, "+.", "+."},
                  {SYMBOL, "1e", "1e"},
                  {SYMBOL, "12abc", "12abc"},
                  {SYMBOL, "1.2.3", "1.2.3"},
                  {SYMBOL, "+-3", "+-3"},
                  {SYMBOL, "1-2", "1-2"},
                  {SYMBOL, "3?x", "3?x"},
                  {SYMBOL, "1e5x", "1e5x"},
                  {FLOAT, "2000.0", "2000.0"}});
}

TEST_F(LanguageTest, SymbolsStringsInstanceNamesAndDelimiters)
{
    // Inside a string a backslash only protects the next character: "\n" in the scanned text
    // becomes a plain n, not a line break. The printed form puts the backslashes back before
    // quotes and backslashes. An instance name loses its brackets in both value and printed form.
    ExpectTokens("a<b << <= [] [a [abc] \"q\\\"u\\\\o\\nt\" x;comment\ny",
                 {{SYMBOL, "a", "a"},
                  {SYMBOL, "<b", "<b"},
                  {SYMBOL, "<", "<"},
                  {SYMBOL, "<", "<"},
                  {SYMBOL, "<=", "<="},
                  {SYMBOL, "[]", "[]"},
                  {SYMBOL, "[a", "[a"},
                  {INSTANCE_NAME, "abc", "abc"},
                  {STRING, "q\"u\\ont", "\"q\\\"u\\\\ont\""},
                  {SYMBOL, "x", "x"},
                  {SYMBOL, "y", "y"}});
    ExpectTokens("\x01", {{UNKNOWN_VALUE, "", "<<<unprintable character>>>"}});
    // A comment that meets the end of input without a line break yields no token of its own.
    ExpectTokens("a ; a comment up to the end", {{SYMBOL, "a", "a"}});
}

TEST_F(LanguageTest, AStringCutByTheEndOfInputIsReportedAndKept)
{
    enginetest::Writes().clear();
    // The printed form gets a closing quote even though the input has none.
    ExpectTokens("\"unfinished", {{STRING, "unfinished", "\"unfinished\""}});
    EXPECT_EQ(enginetest::TextOf("werror"), "\nEncountered End-Of-File while scanning a string\n");
}

TEST_F(LanguageTest, APushedBackTokenStandsOnceInThePrettyPrintText)
{
    SetPrettyPrintSaving(1);
    ClearPrettyPrintText();
    BeginStringInput("scan-test", "(f [i] x)", 0);
    struct scanToken token;
    ScanToken("scan-test", &token);
    ScanToken("scan-test", &token);
    ScanToken("scan-test", &token);
    EXPECT_EQ(token.type, INSTANCE_NAME);
    // Tokens are appended without the blanks of the input, and the instance name goes in with its
    // brackets.
    EXPECT_STREQ(GetPrettyPrintText(), "(f[i]");
    // Push-back has to take off the three characters of "[i]", although the token's printed form
    // is only "i".
    PushBackToken(&token);
    EXPECT_STREQ(GetPrettyPrintText(), "(f");
    ScanToken("scan-test", &token);
    EXPECT_EQ(token.type, INSTANCE_NAME);
    EXPECT_STREQ(GetPrettyPrintText(), "(f[i]");
    ScanToken("scan-test", &token);
    EXPECT_STREQ(GetPrettyPrintText(), "(f[i]x");
    EndStringInput("scan-test");
    // The saved text and the saving switch outlive this input, so both are reset for the tests
    // that follow.
    ClearPrettyPrintText();
    SetPrettyPrintSaving(0);
}
