// prccode_test.cpp: parameters, wildcard parameters and locals of procedure
// bodies, the frames of nested calls, and the PRCCODE messages, through the
// test procedures of the harness.
#include <string>

#include "constraint_text.h"
#include "procedure_harness.h"

using enginetest::DefineTestProcedure;
using enginetest::ProcedureTest;
using enginetest::RunCommand;
using enginetest::TestProcedureLocals;
using enginetest::TextOf;

// Plain parameters take one argument value each, while the wildcard joins the remaining values
// into one multifield. In (test-call rest 1 (create$ 2 3) 4), ?a takes 1 and ?rest becomes (2 3 4)
// because nested multifields are spliced in. A plain parameter does no splicing: first called with
// (create$ m n) gives back the whole (m n).
TEST_F(ProcedureTest, ParametersAndTheWildcardTakeTheArgumentsInOrder)
{
    ASSERT_TRUE(DefineTestProcedure("first", "(?a $?rest) ?a"));
    ASSERT_TRUE(DefineTestProcedure("rest", "(?a $?rest) ?rest"));
    ASSERT_TRUE(DefineTestProcedure("all", "($?all) ?all"));
    ASSERT_TRUE(DefineTestProcedure("pair", "(?a ?b) (create$ ?b ?a)"));
    struct Case {
        const char *call;
        const char *output;
    };
    // An absent wildcard part is an empty multifield, not an error, so rest with one argument and
    // all with none both print (). An empty (create$) among the arguments adds nothing to the
    // result.
    Case cases[] = {
        {"(test-call first 1 (create$ 2 3) 4)", "1\n"},
        {"(test-call rest 1 (create$ 2 3) 4)", "(2 3 4)\n"},
        {"(test-call rest 1)", "()\n"},
        {"(test-call all)", "()\n"},
        {"(test-call all (create$) a (create$ b c))", "(a b c)\n"},
        {"(test-call pair x y)", "(y x)\n"},
        {"(test-call first (create$ m n))", "(m n)\n"},
    };
    // test-call compares no argument count with the parameter list, so each case here supplies a
    // value for every plain parameter.
    for (const Case &c : cases) EXPECT_EQ(RunCommand(c.call), c.output) << c.call;
}

TEST_F(ProcedureTest, ALocalShadowsItsParameterOnlyOnceBound)
{
    // ?before is bound while ?a still reads the argument 1; after (bind ?a 5) the same name reads
    // the local, hence (1 5).
    ASSERT_TRUE(DefineTestProcedure("shadow", "(?a) (bind ?before ?a) (bind ?a 5) (create$ ?before ?a)"));
    // Both ?before and ?a count as locals: binding a parameter's name creates a separate local and
    // leaves the argument untouched, which is what lets an unbind bring it back.
    EXPECT_EQ(TestProcedureLocals("shadow"), 2);
    EXPECT_EQ(RunCommand("(test-call shadow 1)"), "(1 5)\n");
    // The wildcard follows the same rule: ?first keeps (a b), ?w then reads z, and create$
    // flattens the two into (a b z).
    ASSERT_TRUE(DefineTestProcedure("wild", "($?w) (bind ?first ?w) (bind ?w z) (create$ ?first ?w)"));
    EXPECT_EQ(RunCommand("(test-call wild a b)"), "(a b z)\n");
    // Unbinding the local makes the parameter visible again.
    ASSERT_TRUE(DefineTestProcedure("unshadow", "(?a) (bind ?a 5) (bind ?a) ?a"));
    EXPECT_EQ(RunCommand("(test-call unshadow 1)"), "1\n");
    // A bind with several values stores them as one flat multifield, so 1 and (2 3) become (1 2
    // 3).
    ASSERT_TRUE(DefineTestProcedure("several", "() (bind ?x 1 (create$ 2 3)) ?x"));
    EXPECT_EQ(RunCommand("(test-call several)"), "(1 2 3)\n");
}

TEST_F(ProcedureTest, AnUnboundLocalIsReportedWithTheRunningProcedure)
{
    // The bind stands in a branch that is not taken. Its presence is enough for the parser to
    // accept ?x as a local, so the failure comes only at run time: first the read reports
    // PRCCODE5, then the halted body reports PRCCODE4, and the call yields FALSE.
    ASSERT_TRUE(DefineTestProcedure("unbound", "() (if FALSE then (bind ?x 1)) ?x"));
    EXPECT_EQ(RunCommand("(test-call unbound)"),
              "[PRCCODE5] Variable x unbound in deffunction unbound.\n"
              "[PRCCODE4] Execution halted during the actions of deffunction unbound.\n"
              "FALSE\n");
    // Unbinding is no error in itself and gives FALSE as its value; only the later read in reread
    // fails.
    ASSERT_TRUE(DefineTestProcedure("unbind", "() (bind ?x 1) (bind ?x)"));
    EXPECT_EQ(RunCommand("(test-call unbind)"), "FALSE\n");
    ASSERT_TRUE(DefineTestProcedure("reread", "() (bind ?x 1) (bind ?x) ?x"));
    EXPECT_EQ(RunCommand("(test-call reread)"),
              "[PRCCODE5] Variable x unbound in deffunction reread.\n"
              "[PRCCODE4] Execution halted during the actions of deffunction reread.\n"
              "FALSE\n");
}

TEST_F(ProcedureTest, AnArgumentWithoutValueOrWithAnErrorStopsTheCallBeforeItsBody)
{
    // The body would give ran, so its absence from the output shows that the body was not entered.
    // PRCCODE4 is missing for the same reason: test-call returns before ExecuteActionBody.
    ASSERT_TRUE(DefineTestProcedure("one", "(?a) ran"));
    EXPECT_EQ(RunCommand("(test-call one (test-void))"),
              "[PRCCODE2] Functions without a return value are illegal as deffunction arguments.\n"
              "[PRCCODE6] This error occurred while evaluating arguments for the deffunction one.\n"
              "FALSE\n");
    // ?v holds the symbol abc, so + fails while the argument is being evaluated. Its own message
    // comes first, and PRCCODE6 then names the procedure being called.
    EXPECT_EQ(RunCommand("(progn (bind ?v abc) (test-call one (+ 1 ?v)))"),
              "[ARGACCES5] Function + expected argument #2 to be of type integer or float\n"
              "[PRCCODE6] This error occurred while evaluating arguments for the deffunction one.\n"
              "FALSE\n");
    // The failed call left no frame behind: the enclosing procedure still sees
    // its own arguments.
    ASSERT_TRUE(DefineTestProcedure("outer", "(?a) (test-call one (test-void)) ?a"));
    // The error flag raised by the inner call also halts outer, so a third message names outer and
    // the result is FALSE instead of 7.
    EXPECT_EQ(RunCommand("(test-call outer 7)"),
              "[PRCCODE2] Functions without a return value are illegal as deffunction arguments.\n"
              "[PRCCODE6] This error occurred while evaluating arguments for the deffunction one.\n"
              "[PRCCODE4] Execution halted during the actions of deffunction outer.\n"
              "FALSE\n");
    // Here the inner call succeeds with its own ?a equal to 1, and caller must still read 7
    // afterwards.
    ASSERT_TRUE(DefineTestProcedure("caller", "(?a) (bind ?r (test-call one 1)) (create$ ?r ?a)"));
    EXPECT_EQ(RunCommand("(test-call caller 7)"), "(ran 7)\n");
}

TEST_F(ProcedureTest, NestedCallsEachSeeTheirOwnArgumentsAndLocals)
{
    // Both procedures use the names ?a, ?w and ?x on purpose. outer calls inner with 1 + 1 = 2 and
    // q, which gives (2 q inner); outer then appends its own 1, (r s) and outer, so a mix-up
    // between the two frames would show in the printed list.
    ASSERT_TRUE(DefineTestProcedure("inner", "(?a $?w) (bind ?x inner) (create$ ?a ?w ?x)"));
    ASSERT_TRUE(DefineTestProcedure(
        "outer", "(?a $?w) (bind ?x outer) (bind ?in (test-call inner (+ ?a 1) q)) (create$ ?in ?a ?w ?x)"));
    EXPECT_EQ(RunCommand("(test-call outer 1 r s)"), "(2 q inner 1 r s outer)\n");
    // Counting from 50 down to 0 keeps 51 frames open at the deepest point, each with its own ?n.
    ASSERT_TRUE(DefineTestProcedure("count-down", "(?n) (if (<= ?n 0) then done else (test-call count-down (- ?n 1)))"));
    EXPECT_EQ(RunCommand("(test-call count-down 50)"), "done\n");
}

TEST_F(ProcedureTest, ReturnLeavesTheBodyAndItsLoops)
{
    // The first read of ?n takes the parameter, and later reads take the local made by the bind.
    // From 1 the loop reaches 4, the first value above 3, and the return skips both the rest of
    // the loop and never.
    ASSERT_TRUE(DefineTestProcedure("find",
                                    "(?n) (while TRUE (if (> ?n 3) then (return ?n)) (bind ?n (+ ?n 1))) never"));
    EXPECT_EQ(RunCommand("(test-call find 1)"), "4\n");
    // No ?j up to 5 makes 6 with ?i = 1, so the first hit is 2 * 3. The return has to leave both
    // loops at once and skip none.
    ASSERT_TRUE(DefineTestProcedure("nested", "() (loop-for-count (?i 1 5) (loop-for-count (?j 1 5) "
                                              "(if (= (* ?i ?j) 6) then (return (create$ ?i ?j))))) none"));
    EXPECT_EQ(RunCommand("(test-call nested)"), "(2 3)\n");
    // A return without a value leaves the call without one, so the command prints nothing, and the
    // action behind it does not run.
    ASSERT_TRUE(DefineTestProcedure("bare", "() (return) after"));
    EXPECT_EQ(RunCommand("(test-call bare)"), "");
    // The return flag ends with the body that saw it.
    ASSERT_TRUE(DefineTestProcedure("after", "() (bind ?r (test-call find 5)) (create$ ?r next)"));
    EXPECT_EQ(RunCommand("(test-call after)"), "(5 next)\n");
    // Unlike return, break ends only the loop: the body goes on to its last action and gives ?n,
    // which is 3.
    ASSERT_TRUE(DefineTestProcedure("break-loop", "() (bind ?n 0) (while TRUE (bind ?n (+ ?n 1)) "
                                                  "(if (= ?n 3) then (break))) ?n"));
    EXPECT_EQ(RunCommand("(test-call break-loop)"), "3\n");
}

TEST_F(ProcedureTest, BodiesAndParameterListsAreRefusedWithTheirMessages)
{
    struct Case {
        const char *text;
        const char *message;
    };
    // The first six texts fail in the parameter list, so their body is not parsed; the others fail
    // in the body. For ($?a ?a) the duplicate name is reported rather than the parameter behind a
    // wildcard, which fixes the order of the two checks.
    Case cases[] = {
        {"(?a ?a) 1", "[PRCCODE7] Duplicate parameter names not allowed.\n"},
        {"($?a ?a) 1", "[PRCCODE7] Duplicate parameter names not allowed.\n"},
        {"($?a ?b) 1", "[PRCCODE8] No parameters allowed after wildcard parameter.\n"},
        {"($?a $?b) 1", "[PRCCODE8] No parameters allowed after wildcard parameter.\n"},
        {"(a) 1", "\n[PRNTUTIL2] Syntax Error:  Check appropriate syntax for parameter list.\n"},
        {"?a 1", "\n[PRNTUTIL2] Syntax Error:  Check appropriate syntax for parameter list.\n"},
        {"(?a) ?b", "\n[PRCCODE3] Undefined variable b referenced in deffunction.\n"},
        {"(?a) (+ ?a (* 2 ?c))", "\n[PRCCODE3] Undefined variable c referenced in deffunction.\n"},
        {"() (+ 1 (return 2))", "\n[PRCDRPSR2] The return function is not valid in this context.\n"},
        {"() (break)", "\n[PRCDRPSR2] The break function not valid in this context.\n"},
        {"() (bind ?*g* 1)", "\n[GLOBLPSR1] \nGlobal variable ?*g* was referenced, but is not defined.\n"},
        {"() ?*g*", "\n[GLOBLPSR1] \nGlobal variable ?*g* was referenced, but is not defined.\n"},
    };
    for (const Case &c : cases) {
        // DefineTestProcedure clears the captured output before it parses, so werror holds the
        // messages of this case alone.
        EXPECT_FALSE(DefineTestProcedure("bad", c.text)) << c.text;
        EXPECT_EQ(TextOf("werror"), c.message) << c.text;
    }
}

TEST_F(ProcedureTest, AHaltInsideTheBodyIsReportedWithTheProcedure)
{
    // The symbol x is a valid argument, so the frame is entered and + fails inside the body. The
    // call therefore ends with PRCCODE4, not with the PRCCODE6 of a failed argument.
    ASSERT_TRUE(DefineTestProcedure("add", "(?a) (+ ?a 1)"));
    EXPECT_EQ(RunCommand("(test-call add x)"),
              "[ARGACCES5] Function + expected argument #1 to be of type integer or float\n"
              "[PRCCODE4] Execution halted during the actions of deffunction add.\n"
              "FALSE\n");
}

TEST_F(ProcedureTest, TheWildcardMultifieldIsBuiltOncePerCallAndOutlivesItsFrame)
{
    // test-same-block compares the addresses of the two multifields, so TRUE means that both reads
    // of ?w gave the same block.
    ASSERT_TRUE(DefineTestProcedure("same", "($?w) (test-same-block ?w ?w)"));
    EXPECT_EQ(RunCommand("(test-call same 1 2)"), "TRUE\n");
    // create$ builds a new multifield with equal contents, which shows that the check is about
    // identity and not about equality.
    ASSERT_TRUE(DefineTestProcedure("other", "(?a $?w) (test-same-block ?w (create$ ?w))"));
    EXPECT_EQ(RunCommand("(test-call other 1 2)"), "FALSE\n");

    // Returned from a deeper call and kept through a clean-up at the
    // caller's depth, the multifield still holds the arguments.
    ASSERT_TRUE(DefineTestProcedure("give", "($?w) ?w"));
    // The call is parsed and evaluated by hand instead of through RunCommand, so that the test
    // sets the depth and the moment of the clean-up itself.
    BeginStringInput("wildcard-call", "(test-call give a (create$ b c) d)", 0);
    EXPRESSION *call = ParseParenthesizedCall("wildcard-call");
    EndStringInput("wildcard-call");
    ASSERT_NE(call, nullptr);
    // Depth 1 plays the part of an enclosing evaluation. test-call raises it to 2 for the frame
    // and cleans up after returning to 1, so the result has to survive that clean-up as well as
    // the one below.
    EvaluationDepth = 1;
    DATA_OBJECT result;
    ComputeExpressionValue(call, &result);
    EvaluationDepth = 0;
    // The value is passed on after the depth is back at 0 and before the clean-up, so that the
    // clean-up finds it belonging to the current depth.
    PropagateValueDepth(&result);
    FreeExpressionTree(call);
    PeriodicCleanup(0, 0);
    ASSERT_EQ(result.type, MULTIFIELD);
    // begin and end are both inclusive, so four fields give end - begin + 1 = 4, and the loop
    // below counts from begin.
    ASSERT_EQ(result.end - result.begin + 1, 4);
    auto *fields = static_cast<struct multifieldBlock *>(result.value)->fields;
    const char *expected[] = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; i++) EXPECT_STREQ(ValueToString(fields[result.begin + i].value), expected[i]);
}

TEST_F(ProcedureTest, AWildcardPassedToAnInnerCallIsReleasedWithItsCaller)
{
    // The wildcard's multifield is first built while the inner call's
    // arguments are evaluated; it still belongs to the outer frame.
    ASSERT_TRUE(DefineTestProcedure("inner", "(?x) ?x"));
    // outer ends with done, so no result keeps the wildcard alive once the frame is gone.
    ASSERT_TRUE(DefineTestProcedure("outer", "($?w) (test-call inner ?w) done"));
    EXPECT_EQ(RunCommand("(test-call outer only-passed-on)"), "done\n");
    PeriodicCleanup(1, 0);
    // The symbol occurs only in the argument, so its disappearance shows that neither the inner
    // nor the outer frame still holds the multifield.
    EXPECT_EQ(LookUpSymbol("only-passed-on"), nullptr);
}

TEST_F(ProcedureTest, TheFrameGivesItsArgumentsAsExpressionsAndPrintsThem)
{
    EXPRESSION *arguments = enginetest::ParseOperands("1 (create$ a b) \"s\"");
    // The frame is entered directly, without a body. The three operands are evaluated into
    // ProcArguments, the create$ call becoming the multifield (a b).
    EnterProcedureFrame(arguments, 3, "p", "deffunction", nullptr);
    ASSERT_EQ(EvaluationErrorFlag, 0);
    enginetest::Writes().clear();
    PrintProcedureArguments("stdout");
    EXPECT_EQ(TextOf("stdout"), " (1 (a b) \"s\")\n");
    EXPRESSION *chain = GetProcArgumentExpressions();
    // A second request returns the same chain instead of building another one.
    EXPECT_EQ(GetProcArgumentExpressions(), chain);
    ASSERT_EQ(ArgumentChainLength(chain), 3);
    EXPECT_EQ(chain->type, INTEGER);
    EXPECT_EQ(chain->nextArg->type, MULTIFIELD);
    // The multifield node points at the frame's own argument record instead of a copy, so the
    // chain is usable only while the frame is open.
    EXPECT_EQ(chain->nextArg->value, &ProcArguments[1]);
    EXPECT_EQ(chain->nextArg->nextArg->type, STRING);
    LeaveProcedureFrame();
    // No other frame was open before this one, so leaving it brings back the empty state.
    EXPECT_EQ(ProcArgumentCount, 0);
    EXPECT_EQ(ProcArguments, nullptr);
    FreeExpressionTree(arguments);
}

namespace {

// Resolves ?self as the symbol me; a read of the local ?z falls back to the
// symbol fallback; refuses ?forbidden.
int TestResolver(EXPRESSION *node, void *)
{
    // 0 leaves the node to the normal handling, 1 says that it has been rewritten in place, and -1
    // makes the parse of the body fail.
    if (node->type != SF_VARIABLE) return 0;
    std::string name = ValueToString(node->value);
    if (name == "self") {
        node->type = SYMBOL;
        node->value = InternSymbol("me");
        return 1;
    }
    if (name == "forbidden") return -1;
    if (name == "z") {
        node->type = SYMBOL;
        node->value = InternSymbol("fallback");
        return 1;
    }
    return 0;
}

// Slot names (beginning with "slot-") are not locals; binding ?never fails.
int TestBindCheck(EXPRESSION *bindCall, void *)
{
    std::string name = ValueToString(bindCall->argList->value);
    // 1 claims the name for the caller, so it gets no local; 0 lets the bind make one.
    if (name == "never") return -1;
    return name.rfind("slot-", 0) == 0 ? 1 : 0;
}

} // namespace

TEST_F(ProcedureTest, TheCallersResolverAndBindCheckTakePartInTheBody)
{
    ASSERT_TRUE(DefineTestProcedure("self", "() ?self", TestResolver));
    EXPECT_EQ(RunCommand("(test-call self)"), "me\n");
    // ?z is a local here, yet the resolver is asked about it too. Its substitute counts only while
    // the local has no value: this branch never binds it, whereas bound below gives 1.
    ASSERT_TRUE(DefineTestProcedure("fallback", "() (if FALSE then (bind ?z 1)) ?z", TestResolver));
    EXPECT_EQ(RunCommand("(test-call fallback)"), "fallback\n");
    ASSERT_TRUE(DefineTestProcedure("bound", "() (bind ?z 1) ?z", TestResolver));
    EXPECT_EQ(RunCommand("(test-call bound)"), "1\n");
    // The second form binds the name first, which does not spare it the refusal.
    EXPECT_FALSE(DefineTestProcedure("refused", "() ?forbidden", TestResolver));
    EXPECT_FALSE(DefineTestProcedure("refused", "() (bind ?forbidden 1) ?forbidden", TestResolver));

    ASSERT_TRUE(DefineTestProcedure("slots", "() (bind ?slot-a 1) (bind ?b 2) (bind ?c 3) ?b", nullptr,
                                    TestBindCheck));
    // ?slot-a is claimed by the check, which leaves ?b and ?c.
    EXPECT_EQ(TestProcedureLocals("slots"), 2);
    EXPECT_FALSE(DefineTestProcedure("never", "() (bind ?never 1)", nullptr, TestBindCheck));
}

TEST_F(ProcedureTest, ControlFunctionsKeepTheirTextInStandardForm)
{
    struct Case {
        const char *text;
        const char *pretty;
    };
    // Extra spaces disappear and line breaks follow the form of the call, while the optional do is
    // kept only where it was written. The then of an if gets its own line, but the then of a case
    // stays beside its value.
    Case cases[] = {
        {"(if (> ?x 1)  then (create$) else (create$ a))",
         "(if (> ?x 1)\n   then\n   (create$)\n   else\n   (create$ a))"},
        {"(if ?x then)", "(if ?x\n   then)"},
        {"(while (< ?i 3) do (create$))", "(while (< ?i 3) do\n   (create$))"},
        {"(while (< ?i 3) (create$) ?i)", "(while (< ?i 3)\n   (create$)\n   ?i)"},
        {"(loop-for-count (?i 1 3) do (create$ ?i))", "(loop-for-count (?i 1 3) do\n   (create$ ?i))"},
        {"(loop-for-count (?i   3) (create$))", "(loop-for-count (?i 3)\n   (create$))"},
        {"(loop-for-count 3 do)", "(loop-for-count 3 do)"},
        {"(progn (create$) 1)", "(progn\n   (create$)\n   1)"},
        {"(progn)", "(progn)"},
        {"(switch ?x (case 1 then (create$)) (case 2 then) (default 3))",
         "(switch ?x\n   (case 1 then\n      (create$))\n   (case 2 then)\n   (default\n      3))"},
        {"(bind ?x 1 2)", "(bind ?x 1 2)"},
        {"(bind ?x)", "(bind ?x)"},
        {"(return ?x)", "(return ?x)"},
        {"(return)", "(return)"},
        {"(while TRUE (break))", "(while TRUE\n   (break))"},
    };
    for (const Case &c : cases) {
        // Saving must be on and the buffer empty before the parse, because the text is gathered
        // while tokens are read.
        SetPrettyPrintSaving(1);
        ClearPrettyPrintText();
        // The return cases would otherwise be refused as outside a valid context.
        ReturnAllowed = 1;
        BeginStringInput("pretty", c.text, 0);
        EXPRESSION *call = ParseParenthesizedCall("pretty");
        EndStringInput("pretty");
        ReturnAllowed = 0;
        EXPECT_NE(call, nullptr) << c.text;
        EXPECT_STREQ(GetPrettyPrintText(), c.pretty) << c.text;
        FreeExpressionTree(call);
        ClearPrettyPrintText();
        SetPrettyPrintSaving(0);
        // The bind cases leave their names in the parser's list; flushing it keeps one case from
        // affecting the next.
        FlushBindNameList();
    }
}
