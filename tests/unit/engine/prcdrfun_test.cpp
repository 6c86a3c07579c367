// prcdrfun_test.cpp: bindings made at the top level last from command to
// command, through clean-ups, until they are discarded.
#include "language_fixture.h"

using enginetest::LanguageTest;
using enginetest::RunCommand;

TEST_F(LanguageTest, TopLevelBindingsLastUntilDiscarded)
{
    // Bindings are shared state, so the test starts by dropping those of earlier commands.
    DiscardTopLevelBindings();
    EXPECT_EQ(RunCommand("(bind ?s (str-cat a b))"), "\"ab\"\n");
    EXPECT_EQ(RunCommand("(bind ?m (create$ (str-cat c d) e))"), "(\"cd\" e)\n");
    // No expression refers to the strings any more, so only the bindings keep them through this
    // clean-up.
    PeriodicCleanup(1, 0);
    EXPECT_NE(LookUpSymbol("ab"), nullptr);
    EXPECT_NE(LookUpSymbol("cd"), nullptr);
    EXPECT_EQ(RunCommand("(create$ ?s ?m)"), "(\"ab\" \"cd\" e)\n");
    // Binding a variable to its own value must not release that value on the way.
    EXPECT_EQ(RunCommand("(bind ?s ?s)"), "\"ab\"\n");
    PeriodicCleanup(1, 0);
    EXPECT_EQ(RunCommand("(create$ ?s)"), "(\"ab\")\n");
    EXPECT_EQ(RunCommand("(bind ?s)"), "FALSE\n");
    EXPECT_EQ(RunCommand("(eq ?s 1)"), "[EVALUATN1] Variable s is unbound\nFALSE\n");
    // Discarding also covers ?m, which was never unbound singly.
    DiscardTopLevelBindings();
    PeriodicCleanup(1, 0);
    EXPECT_EQ(LookUpSymbol("ab"), nullptr);
    EXPECT_EQ(LookUpSymbol("cd"), nullptr);
    EXPECT_EQ(RunCommand("(create$ ?m)"), "[EVALUATN1] Variable m is unbound\n()\n");
}
