// constrct_test.cpp: the construct kind registry and the clear, reset and
// clear-ready lists as clear and reset run them.
#include <string>

#include "language_fixture.h"

using enginetest::LanguageTest;

namespace {

// Registers small callbacks with the engine's lists and reads from the order of words in Log which
// of them ran, and when. Permission is the answer of one clear-ready callback, changed between
// clears to refuse or allow them. The callbacks are lambdas that capture nothing, so what they
// share with a test has to live in globals or static locals. The tests also look at the current
// module and at module A to see whether a clear or reset really took effect.
std::string Log;
int Permission = 1;

} // namespace

TEST_F(LanguageTest, ConstructKindsAreFoundNewestFirst)
{
    struct constructKind *first = RegisterConstructKind("defsample", "defsamples", nullptr, nullptr, nullptr,
                                                        nullptr, nullptr, nullptr, nullptr, nullptr,
                                                        nullptr, nullptr);
    // The second kind has the same name as the first and hides it without replacing it.
    // Unregistering by name takes off the newest, which brings the first back into view.
    struct constructKind *second = RegisterConstructKind("defsample", "defsamples", nullptr, nullptr, nullptr,
                                                         nullptr, nullptr, nullptr, nullptr, nullptr,
                                                         nullptr, nullptr);
    EXPECT_EQ(LookupConstructKind("defsample"), second);
    EXPECT_EQ(LookupConstructKind("DEFSAMPLE"), nullptr);
    EXPECT_EQ(UnregisterConstructKind("defsample"), 1);
    EXPECT_EQ(LookupConstructKind("defsample"), first);
    EXPECT_EQ(UnregisterConstructKind("defsample"), 1);
    EXPECT_EQ(UnregisterConstructKind("defsample"), 0);
    // The engine's own kind is still registered after the test kinds are gone.
    EXPECT_NE(LookupConstructKind("defmodule"), nullptr);
}

TEST_F(LanguageTest, ARefusedClearChangesNothing)
{
    // Each function is asked first without doing its work, then called for the clear.
    static int secondPermission = 1;
    // Priority 10 puts this function ahead of "second" at 0, both when they are asked and when
    // they do their work.
    RegisterClearReadyFunction("first", [] {
        Log += ClearReadinessOnlyAsked() ? "ask-first " : "first ";
        return Permission;
    }, 10);
    RegisterClearReadyFunction("second", [] {
        Log += ClearReadinessOnlyAsked() ? "ask-second " : "second ";
        return secondPermission;
    }, 0);
    RegisterClearFunction("cleaner", [] { Log += "clear "; }, 0);
    enginetest::RunCommand("(defmodule A)");

    Permission = 0;
    EXPECT_EQ(enginetest::RunCommand("(clear)"),
              "[CONSTRCT1] Some constructs are still in use. Clear cannot continue.\n");
    // The first refusal ends the asking, so "second" does not appear, and neither does any working
    // call.
    EXPECT_EQ(Log, "ask-first ");
    EXPECT_NE(LookupDefmodule("A"), nullptr);

    // A refusal by a later function comes before the earlier one did its work.
    Permission = 1;
    secondPermission = 0;
    Log.clear();
    EXPECT_EQ(enginetest::RunCommand("(clear)"),
              "[CONSTRCT1] Some constructs are still in use. Clear cannot continue.\n");
    EXPECT_EQ(Log, "ask-first ask-second ");
    EXPECT_NE(LookupDefmodule("A"), nullptr);

    secondPermission = 1;
    Log.clear();
    EXPECT_EQ(enginetest::RunCommand("(clear)"), "");
    // A granted clear goes through the ready list twice, first asking and then working, and only
    // after that runs the clear functions.
    EXPECT_EQ(Log, "ask-first ask-second first second clear ");
    EXPECT_EQ(LookupDefmodule("A"), nullptr);
}

TEST_F(LanguageTest, ClearFunctionsRunInPriorityOrder)
{
    static short seenInProgress = 0;
    RegisterClearFunction("late", [] { Log += "late "; }, -50);
    RegisterClearFunction("early", [] { Log += "early "; seenInProgress = ClearInProgress; }, 3000);
    RegisterClearFunction("tied", [] { Log += "tied "; }, 2000);
    // "tied" came after the modules' entry of the same priority, so it runs first.
    RegisterClearFunction("modules-done", [] { Log += LookupDefmodule("A") ? "A " : "fresh "; }, 1999);
    enginetest::RunCommand("(defmodule A)");
    Clear();
    EXPECT_EQ(Log, "early tied fresh late ");
    // The flag was copied from inside "early", as it is back to 0 once Clear returns.
    EXPECT_EQ(seenInProgress, 1);
    EXPECT_EQ(ClearInProgress, 0);
    EXPECT_EQ(UnregisterClearFunction("late"), 1);
    EXPECT_EQ(UnregisterClearFunction("late"), 0);
}

TEST_F(LanguageTest, ResetRunsItsListUntilAHalt)
{
    RegisterResetFunction("one", [] { Log += "one "; }, 10);
    RegisterResetFunction("halting", [] { Log += "halting "; SetHaltFlag(1); }, 5);
    RegisterResetFunction("never", [] { Log += "never "; }, 0);
    // Priority 20 makes this the first entry. Its inner reset returns without running the list
    // again, otherwise "nested" would be logged more than once.
    RegisterResetFunction("nested", [] { Log += "nested "; ResetEnvironment(); }, 20);
    enginetest::RunCommand("(defmodule A)");
    ResetEnvironment();
    EXPECT_EQ(Log, "nested one halting ");
    // MAIN is current again even though the halt cut the list short.
    EXPECT_STREQ(NameOfDefmodule(QueryCurrentModule()), "MAIN");
    EXPECT_EQ(ResetInProgress, 0);
    // The halt flag outlives the reset that was stopped, so it is cleared before the next part.
    SetHaltFlag(0);

    // A before-reset hook that answers 0 abandons the reset.
    UnregisterResetFunction("halting");
    Log.clear();
    EXPECT_EQ(SetBeforeResetHook([] { return 0; }), nullptr);
    // Making A current shows that an abandoned reset leaves the current module alone too, not just
    // the list.
    enginetest::RunCommand("(set-current-module A)");
    ResetEnvironment();
    EXPECT_EQ(Log, "");
    EXPECT_STREQ(NameOfDefmodule(QueryCurrentModule()), "A");
    SetBeforeResetHook(nullptr);
    EXPECT_EQ(enginetest::RunCommand("(reset)"), "");
    // With "halting" unregistered and the hook removed, the list now runs through to its entry at
    // priority 0.
    EXPECT_EQ(Log, "nested one never ");
}
