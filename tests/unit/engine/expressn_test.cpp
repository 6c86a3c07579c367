// expressn_test.cpp: interning, packing, conjoining, comparing and printing
// expression trees, and the parse-time restriction check.
#include <string>

#include "language_fixture.h"

using enginetest::LanguageTest;
using enginetest::TextOf;

namespace {

// Exercises expression trees as data, without running them: nodes are put together by hand, then
// interned, packed, joined, compared, printed or checked against argument restrictions. The
// helpers build constants and calls, and turn a tree back into source text so that its shape can
// be compared as a string. Ownership matters throughout, because some operations copy a tree while
// others take over the nodes they are given.
struct FunctionDefinition *Function(const char *name)
{
    struct FunctionDefinition *function = LookupFunction(name);
    EXPECT_NE(function, nullptr) << name;
    return function;
}

EXPRESSION *Integer(int32_t n) { return NewExpressionNode(INTEGER, InternInteger(n)); }

EXPRESSION *Symbol(const char *text) { return NewExpressionNode(SYMBOL, InternSymbol(text)); }

// (f a1 a2 ...) built node by node.
EXPRESSION *Call(const char *name, std::initializer_list<EXPRESSION *> arguments)
{
    // The argument nodes are linked in, not copied, so they are freed with the call and a node
    // must not be passed to two calls.
    EXPRESSION *call = NewExpressionNode(FUNCTION_CALL, Function(name));
    EXPRESSION *last = nullptr;
    for (EXPRESSION *argument : arguments) {
        if (last == nullptr) call->argList = argument;
        else last->nextArg = argument;
        last = argument;
    }
    return call;
}

std::string Printed(EXPRESSION *expression)
{
    // Drops everything captured so far, so the result holds this expression alone.
    enginetest::Writes().clear();
    WriteExpression("stdout", expression);
    return TextOf("stdout");
}

} // namespace

TEST_F(LanguageTest, EqualTreesShareOneInternedCopyUntilTheLastRelease)
{
    EXPRESSION *first = Call("+", {Integer(1), Call("*", {Integer(2), Symbol("x")})});
    EXPRESSION *second = Call("+", {Integer(1), Call("*", {Integer(2), Symbol("x")})});
    EXPRESSION *other = Call("+", {Integer(1), Integer(2)});

    EXPECT_EQ(InternedExpressionNumber(first), -1);
    // Interning stores a copy, so the caller still owns first and frees it at the end. The second,
    // equal tree finds that same copy and adds another use of it.
    EXPRESSION *shared = InternExpression(first);
    EXPECT_EQ(InternExpression(second), shared);
    EXPECT_NE(shared, first);
    // Lookup goes by structure, not address, so either tree finds entry 0; -1 means that no equal
    // tree is interned.
    EXPECT_EQ(InternedExpressionNumber(second), 0);

    ReleaseInternedExpression(other); // never interned: nothing changes
    EXPECT_EQ(InternedExpressionNumber(first), 0);

    // Two interns need two releases: after the first the entry is still found, and after the
    // second it is gone.
    ReleaseInternedExpression(first);
    EXPECT_EQ(InternedExpressionNumber(first), 0);
    ReleaseInternedExpression(second);
    EXPECT_EQ(InternedExpressionNumber(first), -1);

    FreeExpressionTree(first);
    FreeExpressionTree(second);
    FreeExpressionTree(other);
}

TEST_F(LanguageTest, APackedTreeIsOneArrayInPreorderWithLinksInsideIt)
{
    // (+ 1 (* 2 x) 3): five nodes
    EXPRESSION *tree = Call("+", {Integer(1), Call("*", {Integer(2), Symbol("x")}), Integer(3)});
    // Preorder gives + at 0, 1 at 1, * at 2, 2 at 3, x at 4 and 3 at 5.
    EXPRESSION *packed = FlattenExpression(tree);
    ASSERT_EQ(CountExpressionNodes(tree), 6);
    EXPECT_EQ(packed[0].argList, &packed[1]);
    EXPECT_EQ(packed[1].nextArg, &packed[2]);
    EXPECT_EQ(packed[2].argList, &packed[3]);
    EXPECT_EQ(packed[3].nextArg, &packed[4]);
    EXPECT_EQ(packed[4].nextArg, nullptr);
    // The sibling link jumps over the subtree of *, from index 2 to index 5.
    EXPECT_EQ(packed[2].nextArg, &packed[5]);
    EXPECT_EQ(packed[5].nextArg, nullptr);
    EXPECT_EQ(packed[0].nextArg, nullptr);
    EXPECT_TRUE(ExpressionsEqual(tree, packed));
    EXPECT_EQ(Printed(packed), "(+ 1 (* 2 x) 3)");
    // The packed form is a single array and has its own release function; the tree is freed node
    // by node.
    FreePackedExpression(packed);
    FreeExpressionTree(tree);
}

TEST_F(LanguageTest, ComparingAChainWithALongerChainOfTheSameStartFails)
{
    EXPRESSION *shorter = Integer(1);
    shorter->nextArg = Integer(2);
    // The duplicate covers the whole sibling chain, so adding a third node to it leaves shorter at
    // two.
    EXPRESSION *longer = DuplicateExpression(shorter);
    longer->nextArg->nextArg = Integer(3);
    // Both orders are compared because the chain that ends first may be on either side.
    EXPECT_FALSE(ExpressionsEqual(shorter, longer));
    EXPECT_FALSE(ExpressionsEqual(longer, shorter));
    EXPECT_TRUE(ExpressionsEqual(nullptr, nullptr));
    EXPECT_EQ(ArgumentChainLength(longer), 3);
    FreeExpressionTree(shorter);
    FreeExpressionTree(longer);
}

TEST_F(LanguageTest, ConjoiningMergesAndCallsIntoOne)
{
    EXPRESSION *test = Symbol("t");
    // With one side null the other comes back as the same pointer, not a copy, so test is freed
    // just once.
    EXPECT_EQ(ConjoinExpressions(test, nullptr), test);
    EXPECT_EQ(ConjoinExpressions(nullptr, test), test);

    EXPRESSION *two = ConjoinExpressions(Symbol("a"), Symbol("b"));
    EXPECT_EQ(Printed(two), "(and a b)");

    EXPRESSION *three = Call("and", {Symbol("c"), Symbol("d"), Symbol("e")});
    // The arguments of the second and are appended to the first, whose node is the one returned.
    // Both inputs are used up, so only the final results are freed below.
    EXPRESSION *five = ConjoinExpressions(two, three);
    EXPECT_EQ(five, two);
    EXPECT_EQ(Printed(five), "(and a b c d e)");

    // A lone test joined before an existing and becomes its first argument instead of nesting the
    // two calls.
    EXPRESSION *front = ConjoinExpressions(Symbol("z"), five);
    EXPECT_EQ(Printed(front), "(and z a b c d e)");
    EXPRESSION *back = ConjoinExpressions(front, Symbol("y"));
    EXPECT_EQ(Printed(back), "(and z a b c d e y)");

    // An and without arguments adds nothing, so the other test is returned without a wrapper.
    EXPRESSION *empty = Call("and", {});
    EXPRESSION *alone = ConjoinExpressions(empty, Symbol("q"));
    EXPECT_EQ(Printed(alone), "q");
    FreeExpressionTree(back);
    FreeExpressionTree(alone);
    FreeExpressionTree(test);
}

TEST_F(LanguageTest, ExpressionsPrintInSourceForm)
{
    // Variable nodes hold the bare name; the printer adds ? or $? according to the node type.
    EXPRESSION *call = Call("+", {NewExpressionNode(SF_VARIABLE, InternSymbol("x")), Integer(3)});
    EXPECT_EQ(Printed(call), "(+ ?x 3)");
    EXPRESSION *mixed = Call("create$", {NewExpressionNode(MF_VARIABLE, InternSymbol("rest")),
                                         NewExpressionNode(GLOBAL_VARIABLE, InternSymbol("g")),
                                         NewExpressionNode(STRING, InternSymbol("s t")),
                                         NewExpressionNode(FLOAT, InternFloat(2.0)), Call("time", {})});
    EXPECT_EQ(Printed(mixed), "(create$ $?rest ?g \"s t\" 2.0 (time))");
    FreeExpressionTree(call);
    FreeExpressionTree(mixed);
}

TEST_F(LanguageTest, ARestrictionIsViolatedOnlyWhenNoProducibleValueFitsTheLetter)
{
    struct Case {
        EXPRESSION *argument;
        char letter;
        int violates;
    };
    // A call is judged by its declared return type: + may give an integer or a float, so i can fit
    // but w cannot. A variable has no known type at parse time and passes.
    Case cases[] = {
        {Integer(1), 'n', 0},
        {Integer(1), 'd', 1},
        {Symbol("a"), 'n', 1},
        {Symbol("a"), 'k', 0},
        {Symbol("a"), 'u', 0},
        {NewExpressionNode(STRING, InternSymbol("s")), 'w', 1},
        {NewExpressionNode(INSTANCE_NAME, InternSymbol("i")), 'j', 0},
        {NewExpressionNode(SF_VARIABLE, InternSymbol("x")), 'i', 0},
        {Call("+", {Integer(1), Integer(2)}), 'i', 0},  // n: integer or float
        {Call("+", {Integer(1), Integer(2)}), 'w', 1},
        {Call("eq", {Symbol("a"), Symbol("a")}), 'w', 0}, // b: a symbol
        {Call("create$", {}), 'm', 0},
        {Call("create$", {}), 'q', 0},
        {Call("create$", {}), 'k', 1},
        {Integer(1), 'm', 1},
        {Call("system", {Symbol("x")}), 'u', 1}, // v: no value at all
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ArgumentViolatesRestriction(c.argument, c.letter), c.violates)
            << Printed(c.argument) << " against " << c.letter;
        // Each row owns its tree, so it is freed only after the check and any failure text that
        // prints it.
        FreeExpressionTree(c.argument);
    }
}
