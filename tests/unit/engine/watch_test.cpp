// watch_test.cpp: the watch item list, setting items by name or all at once,
// and the trace-discard router that silences a clear.
#include <string>
#include <vector>

#include "language_fixture.h"

using enginetest::LanguageTest;

namespace {

short High = 0, Equal = 0, Low = 0, Refusing = 0;
std::vector<std::string> Calls;

int RecordAccess(int code, int newState, EXPRESSION *arguments)
{
    Calls.push_back(std::to_string(code) + ":" + std::to_string(newState) + ":" +
                    std::to_string(ArgumentChainLength(arguments)));
    return 1;
}

int RefuseAccess(int, int, EXPRESSION *) { return 0; }

std::vector<std::string> ItemNames()
{
    std::vector<std::string> names;
    for (int n = 1; NthWatchItemName(n) != nullptr; n++) names.push_back(NthWatchItemName(n));
    return names;
}

} // namespace

TEST_F(LanguageTest, WatchItemsStandInDescendingPriority)
{
    EXPECT_EQ(RegisterWatchItem("low", 0, &Low, 0, nullptr, nullptr), 1);
    EXPECT_EQ(RegisterWatchItem("high", 7, &High, 80, RecordAccess, nullptr), 1);
    EXPECT_EQ(RegisterWatchItem("equal", 0, &Equal, 30, nullptr, nullptr), 1);
    // A second item of a name is refused and the first one kept.
    EXPECT_EQ(RegisterWatchItem("equal", 0, &High, 90, nullptr, nullptr), 0);
    EXPECT_EQ(ItemNames(), (std::vector<std::string>{"high", "equal", "compilations", "low"}));
    EXPECT_EQ(NthWatchItemState(3), 1);
    EXPECT_EQ(NthWatchItemState(5), -1);
    EXPECT_EQ(NthWatchItemName(5), nullptr);

    EXPECT_EQ(enginetest::RunCommand("(watch all)"), "");
    EXPECT_EQ(High + Equal + Low, 3);
    EXPECT_EQ(Calls, (std::vector<std::string>{"7:1:0"}));
    EXPECT_EQ(enginetest::RunCommand("(unwatch high)"), "");
    EXPECT_EQ(High, 0);
    EXPECT_EQ(EnableWatchItem("high"), 1);
    EXPECT_EQ(High, 1);
    // With arguments only the access function acts; the item's flag stays.
    Calls.clear();
    enginetest::RunCommand("(unwatch high a b)");
    EXPECT_EQ(High, 1);
    EXPECT_EQ(Calls, (std::vector<std::string>{"7:0:2"}));

    EXPECT_EQ(SetWatchItemByName("high", 2, nullptr), 0);
    EXPECT_EQ(SetWatchItemByName("nosuch", 1, nullptr), 0);
    EXPECT_EQ(WatchItemState("nosuch"), -1);
    EXPECT_EQ(WatchItemState("low"), 1);
    int recognised = 0;
    EXPECT_EQ(ValidWatchItem("all", &recognised), nullptr);
    EXPECT_EQ(recognised, 1);
    EXPECT_EQ(ValidWatchItem("nosuch", &recognised), nullptr);
    EXPECT_EQ(recognised, 0);
}

TEST_F(LanguageTest, AllStopsAtTheFirstRefusingItem)
{
    RegisterWatchItem("first", 0, &High, 90, nullptr, nullptr);
    RegisterWatchItem("refusing", 0, &Refusing, 80, RefuseAccess, nullptr);
    RegisterWatchItem("after", 0, &Low, 70, nullptr, nullptr);
    EXPECT_EQ(SetWatchItemByName("all", 1, nullptr), 0);
    EXPECT_EQ(EvaluationErrorFlag, 1);
    // The earlier items and the refusing one's flag were set; the rest not.
    EXPECT_EQ(High, 1);
    EXPECT_EQ(Refusing, 1);
    EXPECT_EQ(Low, 0);
    EXPECT_EQ(WatchItemState("compilations"), 1);
}

TEST_F(LanguageTest, AClearLeavesNoTraceOutput)
{
    RegisterClearFunction("tracer", [] { WriteToLogicalName(LN_WTRACE, "traced during clear\n"); }, 0);
    Clear();
    EXPECT_EQ(enginetest::TextOf("wtrace"), "");
    WriteToLogicalName(LN_WTRACE, "traced afterwards\n");
    EXPECT_EQ(enginetest::TextOf("wtrace"), "traced afterwards\n");
}
