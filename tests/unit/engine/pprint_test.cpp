// Pretty-print buffer: appends while saving, growth without a size limit,
// indented newlines, the two-level take-back, clearing and copies.
#include <cstring>
#include <string>

#include "engine_fixture.h"

namespace {

// The buffer, its indentation and the saving switch are shared by the whole engine, so every test
// starts from no buffer, indentation 0 and saving on.
class PrettyPrint : public enginetest::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        DiscardPrettyPrintBuffer();
        SetPrettyPrintIndent(0);
        SetPrettyPrintSaving(1);
    }
};

std::string Text() { return GetPrettyPrintText() ? GetPrettyPrintText() : "<none>"; }

} // namespace

TEST_F(PrettyPrint, TextIsGatheredOnlyWhileSavingIsOn)
{
    EXPECT_EQ(GetPrettyPrintText(), nullptr);
    // The result says whether there was a buffer to clear: 0 here, 1 once text has been appended.
    EXPECT_EQ(ClearPrettyPrintText(), 0);
    AppendPrettyPrintText("(defrule");
    SetPrettyPrintSaving(0);
    EXPECT_EQ(GetPrettyPrintSaving(), 0);
    AppendPrettyPrintText(" ignored");
    UndoPrettyPrintAppend(); // no take-back while saving is off
    SetPrettyPrintSaving(1);
    AppendPrettyPrintText(" r1");
    EXPECT_EQ(Text(), "(defrule r1");

    EXPECT_EQ(ClearPrettyPrintText(), 1);
    EXPECT_EQ(Text(), "");
    UndoPrettyPrintAppend(); // the take-back positions were reset
    EXPECT_EQ(Text(), "");
}

TEST_F(PrettyPrint, TwoTakeBacksUndoTheLastTwoAppendsAndNoMore)
{
    AppendPrettyPrintText("(foo");
    AppendPrettyPrintText(" ");
    // The two kept positions are now 5 and 4, so the first take-back leaves "(foo " and the second
    // "(foo". A third finds no earlier position and changes nothing.
    AppendPrettyPrintText(")");
    UndoPrettyPrintAppend();
    EXPECT_EQ(Text(), "(foo ");
    UndoPrettyPrintAppend();
    EXPECT_EQ(Text(), "(foo");
    UndoPrettyPrintAppend();
    EXPECT_EQ(Text(), "(foo");
    AppendPrettyPrintText(")");
    EXPECT_EQ(Text(), "(foo)");
}

TEST_F(PrettyPrint, NewLinesCarryTheIndentation)
{
    AppendPrettyPrintText("(a");
    SetPrettyPrintIndent(3);
    PrettyPrintNewLine();
    AppendPrettyPrintText("b");
    RaisePrettyPrintIndent(2);
    PrettyPrintNewLine();
    // The indentation stands at 3+2=5; lowering it by 10 stops at 0, so the last newline carries
    // no blanks.
    LowerPrettyPrintIndent(10);
    PrettyPrintNewLine();
    EXPECT_EQ(Text(), "(a\n   b\n     \n");

    ClearPrettyPrintText();
    SetPrettyPrintIndent(200); // deep nesting is indented in full
    PrettyPrintNewLine();
    EXPECT_EQ(Text(), "\n" + std::string(200, ' '));
}

TEST_F(PrettyPrint, TheBufferKeepsTextsBeyondThirtyTwoThousandCharacters)
{
    std::string piece(100, 'p');
    std::string expected;
    for (int i = 0; i < 400; i++) {
        // A changing first letter makes a lost or misplaced piece show up in the comparison.
        piece[0] = (char)('a' + i % 26);
        AppendPrettyPrintText(piece.c_str());
        expected += piece;
    }
    std::string big(5000, 'q');
    AppendPrettyPrintText(big.c_str()); // one append larger than a growth step
    expected += big;
    EXPECT_EQ(Text().size(), 45000u);
    EXPECT_EQ(Text(), expected);
    // A take-back drops the whole last append whatever its size: 45000-5000=40000.
    UndoPrettyPrintAppend();
    EXPECT_EQ(Text().size(), 40000u);
}

TEST_F(PrettyPrint, CopiesBelongToTheCallerAndDiscardFreesTheStorage)
{
    AppendPrettyPrintText("(deffacts start)");
    char *copy = DuplicatePrettyPrintText();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, GetPrettyPrintText());
    EXPECT_STREQ(copy, "(deffacts start)");
    ClearPrettyPrintText();
    EXPECT_STREQ(copy, "(deffacts start)");
    // The block goes back with its full size, terminator included.
    ReturnPoolBlock(copy, std::strlen(copy) + 1);

    // Subtracting the pooled free bytes counts only blocks really held, so the difference shows
    // the buffer's storage even if the freed block stays in the pool.
    int64_t busy = MemoryBytesInUse() - PooledFreeBytes();
    DiscardPrettyPrintBuffer();
    EXPECT_EQ(GetPrettyPrintText(), nullptr);
    EXPECT_EQ(DuplicatePrettyPrintText(), nullptr);
    EXPECT_EQ(busy - (MemoryBytesInUse() - PooledFreeBytes()), 512);
    // Appending after a discard makes a new buffer without further set-up.
    AppendPrettyPrintText("again");
    EXPECT_EQ(Text(), "again");
}
