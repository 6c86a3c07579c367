// watch_test.cpp: the watch item list, setting items by name or all at once,
// and the trace-discard router that silences a clear.
#include <algorithm>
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
    // The engine's own items stand among them by their priorities.
    std::vector<std::string> names = ItemNames();
    auto at = [&names](const char *name) {
        return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
    };
    EXPECT_LT(at("high"), at("equal"));
    EXPECT_LT(at("equal"), at("compilations"));
    EXPECT_LT(at("compilations"), at("low"));
    EXPECT_LT(at("low"), static_cast<int>(names.size()));
    EXPECT_EQ(NthWatchItemState(at("compilations") + 1), 1);
    EXPECT_EQ(NthWatchItemState(static_cast<int>(names.size()) + 1), -1);
    EXPECT_EQ(NthWatchItemName(static_cast<int>(names.size()) + 1), nullptr);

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
