// Periodic clean-up: depths, thresholds that rise and fall back, the
// periodic and clean-up lists; call-list order; growing text buffers.
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace {

// Checks when periodic clean-up frees symbols, how its thresholds move, and how call lists and
// text buffers behave at their edges. The tests intern symbols at a chosen evaluation depth, call
// PeriodicCleanup and then read the engine's global counters. Because those globals outlive a
// test, this fixture first frees the leftovers and then puts depth and thresholds back to their
// starting values. Registered spy functions note their calls in Calls, which tests clear before
// relying on it.
class Cleanup : public enginetest::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        PeriodicCleanup(1, 0); // only the permanent atoms remain
        EvaluationDepth = 0;
        LastCleanupDepth = -1;
        CleanupItemThreshold = CLEANUP_ITEM_STEP;
        CleanupByteThreshold = CLEANUP_BYTE_STEP;
    }
};

// Interns count fresh symbols at the given depth.
void MakeSymbols(const char *prefix, int count, short depth)
{
    int32_t saved = EvaluationDepth;
    // A symbol is charged to the depth in force when it is interned. Clean-up at a lower depth may
    // free it, so the caller's depth is put back after the loop.
    EvaluationDepth = depth;
    for (int i = 0; i < count; i++)
        InternSymbol((prefix + std::to_string(i)).c_str());
    EvaluationDepth = saved;
}

std::vector<std::string> Calls;
uint32_t ThresholdSeen = 0;
void Periodic() { Calls.push_back("periodic"); }
// Notes the item threshold while the clean-up is still running, since the value after the call may
// have been worked out anew.
void CleanupSpy()
{
    Calls.push_back("cleanup");
    ThresholdSeen = CleanupItemThreshold;
}

// Lists the names from the head on, so a comparison checks order as well as content; a null list
// gives an empty vector.
std::vector<std::string> Names(const struct callListEntry *list)
{
    std::vector<std::string> names;
    for (; list != nullptr; list = list->next)
        names.push_back(list->name);
    return names;
}

// Fills the function slot of entries whose place in the list is all that is tested.
void Nothing() {}

class CallLists : public enginetest::EngineTest {};

} // namespace

TEST_F(Cleanup, WithHeuristicsNothingIsFreedUntilAThresholdIsReached)
{
    // Atoms charge more than 10 bytes each, so the byte threshold is moved
    // out of the way to see the item threshold at work.
    CleanupByteThreshold = 1000000;
    EvaluationDepth = 1; // inside a loop
    MakeSymbols("loop-item-", 999, 2);
    PeriodicCleanup(0, 1);
    EXPECT_EQ(EphemeralItemCount, 999u);
    EXPECT_NE(LookUpSymbol("loop-item-0"), nullptr);

    // The first 999 names exist already, so only loop-item-999 is new. The count then equals the
    // threshold of 1000, which is enough to start the clean-up.
    MakeSymbols("loop-item-", 1000, 2); // adds the 1000th item
    PeriodicCleanup(0, 1);
    EXPECT_EQ(EphemeralItemCount, 0u);
    EXPECT_EQ(LookUpSymbol("loop-item-0"), nullptr);
}

TEST_F(Cleanup, TheByteEstimateAloneCanTriggerACleanup)
{
    EvaluationDepth = 1;
    // Each symbol is charged 32 bytes whatever the length of its name: 319 give 10208, just below
    // the step, and one more gives 10240. The item count stays far below 1000, so only the bytes
    // can be the trigger.
    int symbols = (int)(CLEANUP_BYTE_STEP / (14 + 10 + 8)); // 320 symbols reach 10240 bytes
    MakeSymbols("byte-item-", symbols - 1, 2);
    PeriodicCleanup(0, 1);
    EXPECT_EQ(EphemeralItemCount, (uint32_t)symbols - 1);
    MakeSymbols("last-byte-item-", 1, 2);
    ASSERT_EQ(EphemeralByteEstimate, CLEANUP_BYTE_STEP);
    PeriodicCleanup(0, 1);
    EXPECT_EQ(EphemeralItemCount, 0u);
}

TEST_F(Cleanup, ThresholdsRiseAboveWhatIsLeftAndFallBackAtAShallowerDepth)
{
    EvaluationDepth = 2;
    MakeSymbols("left-behind-", 1500, 2); // not deeper: they stay listed
    PeriodicCleanup(0, 0);
    EXPECT_EQ(EphemeralItemCount, 1500u);
    // What is left plus one step: 1500 + 1000 items, and 48000 + 10240 = 58240 bytes.
    EXPECT_EQ(CleanupItemThreshold, 2500u);
    EXPECT_EQ(CleanupByteThreshold, 1500u * 32 + CLEANUP_BYTE_STEP);
    EXPECT_EQ(LastCleanupDepth, 2);

    // A later clean-up at the same depth never lowers them.
    MakeSymbols("more-", 10, 3);
    PeriodicCleanup(0, 0);
    EXPECT_EQ(CleanupItemThreshold, 2500u);

    // Back at a shallower depth the next call starts from 1000 and 10240 again.
    Calls.clear();
    RegisterCleanupFunction("spy", CleanupSpy, 0);
    // The symbols made at depth 2 are now deeper than the current depth and can be freed.
    EvaluationDepth = 1;
    PeriodicCleanup(0, 0);
    // The spy saw 1000 and not 2500, so the thresholds fall back before the clean-up functions
    // run.
    EXPECT_EQ(ThresholdSeen, (uint32_t)CLEANUP_ITEM_STEP);
    EXPECT_EQ(EphemeralItemCount, 0u);
    EXPECT_EQ(CleanupItemThreshold, (uint32_t)CLEANUP_ITEM_STEP);
    EXPECT_EQ(CleanupByteThreshold, (uint32_t)CLEANUP_BYTE_STEP);
    EXPECT_EQ(LastCleanupDepth, 1);
    UnregisterCleanupFunction("spy");
}

TEST_F(Cleanup, AllDepthsFreesWhatTheCurrentDepthKeeps)
{
    // Made at depth 0 and cleaned at depth 0, the symbol is not deeper than the current depth;
    // only the all-depths call frees it.
    MakeSymbols("top-level-", 1, 0);
    PeriodicCleanup(0, 0);
    EXPECT_NE(LookUpSymbol("top-level-0"), nullptr);
    EXPECT_EQ(EvaluationDepth, 0);
    PeriodicCleanup(1, 0);
    EXPECT_EQ(LookUpSymbol("top-level-0"), nullptr);
    EXPECT_EQ(EvaluationDepth, 0); // the depth is restored
}

TEST_F(Cleanup, PeriodicFunctionsRunOnEveryCallCleanupFunctionsOnlyWhenItWorks)
{
    Calls.clear();
    RegisterPeriodicFunction("periodic", Periodic, 0);
    RegisterCleanupFunction("spy", CleanupSpy, 0);
    EvaluationDepth = 1;
    PeriodicCleanup(0, 1); // below both thresholds
    EXPECT_EQ(Calls, std::vector<std::string>{"periodic"});
    // Without heuristics the thresholds are not consulted, so the clean-up function runs although
    // hardly anything is waiting.
    PeriodicCleanup(0, 0);
    EXPECT_EQ(Calls, (std::vector<std::string>{"periodic", "periodic", "cleanup"}));

    EXPECT_EQ(UnregisterPeriodicFunction("periodic"), 1);
    // The entry is already gone, which the second call reports with 0.
    EXPECT_EQ(UnregisterPeriodicFunction("periodic"), 0);
    EXPECT_EQ(UnregisterCleanupFunction("spy"), 1);
    Calls.clear();
    PeriodicCleanup(1, 0);
    EXPECT_TRUE(Calls.empty());
}

TEST_F(CallLists, DescendingPriorityWithANewEntryBeforeItsEquals)
{
    // A null pointer is the empty list; AddToCallList moves the head through the pointer, while
    // InsertIntoCallList returns the new head.
    struct callListEntry *list = nullptr;
    AddToCallList("first-10", Nothing, 10, &list);
    AddToCallList("zero", Nothing, 0, &list);
    AddToCallList("second-10", Nothing, 10, &list);
    AddToCallList("minus", Nothing, -100, &list);
    list = InsertIntoCallList("top", 10000, Nothing, list);
    EXPECT_EQ(Names(list),
              (std::vector<std::string>{"top", "second-10", "first-10", "zero", "minus"}));

    int found = 1;
    // A name that is not found sets found to 0 and leaves the five entries in place.
    list = RemoveFromCallList("absent", list, &found);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(Names(list).size(), 5u);

    // Names are compared by text; only the first entry of a name goes.
    AddToCallList("zero", Nothing, 0, &list);
    // The string has its own storage, so a comparison of addresses would not find the entry.
    std::string name = "zero";
    EXPECT_EQ(DetachFromCallList(name.c_str(), &list), 1);
    EXPECT_EQ(Names(list),
              (std::vector<std::string>{"top", "second-10", "first-10", "zero", "minus"}));
    // Removing the head must move the list pointer on; removing "minus" covers the tail.
    EXPECT_EQ(DetachFromCallList("top", &list), 1);
    EXPECT_EQ(DetachFromCallList("minus", &list), 1);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"second-10", "first-10", "zero"}));
}

TEST_F(Cleanup, TextBuffersGrowAndStayTerminated)
{
    char *buffer = nullptr;
    size_t length = 0, size = 0;
    buffer = AppendTextToBuffer("abc", buffer, &length, &size);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(size, 4u); // grown to exactly what is needed
    // 3 characters held, 4 added and the terminator make 8.
    buffer = AppendTextToBuffer("defg", buffer, &length, &size);
    EXPECT_STREQ(buffer, "abcdefg");
    EXPECT_EQ(size, 8u);

    // The count caps what is taken: 2 of the 5 characters, so the length goes from 7 to 9.
    buffer = AppendCharsToBuffer("hijkl", buffer, 2, &length, &size);
    EXPECT_STREQ(buffer, "abcdefghi");
    EXPECT_EQ(length, 9u);
    buffer = AppendCharsToBuffer("z", buffer, 4, &length, &size); // shorter than the count
    EXPECT_STREQ(buffer, "abcdefghiz");
    EXPECT_EQ(length, 10u);

    // The buffer is full at 10 characters plus terminator, so it grows to the size passed in, 11 +
    // 80 = 91.
    buffer = AppendCharToBuffer('!', buffer, &length, &size, size + 80);
    EXPECT_STREQ(buffer, "abcdefghiz!");
    EXPECT_EQ(size, 11u + 80);
    // A backspace removes the last character instead of being stored; the two take away "!" and
    // "z".
    buffer = AppendCharToBuffer('\b', buffer, &length, &size, size + 80);
    buffer = AppendCharToBuffer('\b', buffer, &length, &size, size + 80);
    EXPECT_STREQ(buffer, "abcdefghi");
    EXPECT_EQ(length, 9u);
    // The pool needs the allocated size here, not the length of the text.
    ReturnPoolBlock(buffer, size);

    char *empty = nullptr;
    length = size = 0;
    // A backspace with nothing to remove still yields a terminated buffer, and the length stays at
    // 0 instead of wrapping round.
    empty = AppendCharToBuffer('\b', empty, &length, &size, 80);
    EXPECT_STREQ(empty, "");
    EXPECT_EQ(length, 0u);
    empty = AppendCharToBuffer('x', empty, &length, &size, 80);
    EXPECT_STREQ(empty, "x");
    EXPECT_EQ(size, 80u);
    ReturnPoolBlock(empty, size);
}

TEST_F(Cleanup, QuotedAndJoinedTextsAreInterned)
{
    const char *quoted = QuotedStringText("say \"hi\" to C:\\dir");
    // Quotes and backslashes inside the text each gain a backslash, and the whole is put between
    // quotes.
    EXPECT_STREQ(quoted, "\"say \\\"hi\\\" to C:\\\\dir\"");
    // Compares addresses: the returned text is the symbol's own contents, so the caller has no
    // separate copy to free.
    EXPECT_EQ(LookUpSymbol(quoted)->contents, quoted);
    EXPECT_STREQ(QuotedStringText(""), "\"\"");

    const char *joined = ConcatenateToSymbolText("?", "name");
    EXPECT_STREQ(joined, "?name");
    EXPECT_EQ(LookUpSymbol("?name")->contents, joined);
}
