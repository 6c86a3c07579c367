// reorder_test.cpp: the reordering of parsed left-hand sides into disjuncts of
// flat CE lists: ors distributed, nots turned into negated patterns and
// group depths, initial patterns inserted, CEs and patterns numbered.
#include <string>

#include "constraint_text.h"
#include "rule_lhs_harness.h"

using enginetest::FreeLhs;
using enginetest::LanguageTest;
using enginetest::NthCE;
using enginetest::ParsedLhs;
using enginetest::ParseLhs;
using enginetest::PatternIndexes;
using enginetest::TextOf;
using enginetest::TreeText;
using enginetest::Writes;
using enginetest::ParseOperands;

TEST_F(LanguageTest, ReorderingGivesDisjunctsOfFlatCEs)
{
    struct Case {
        const char *lhs;
        const char *tree;
        const char *indexes;
    };
    // In the tree text the first number is the depth at which a CE stands and the second the depth
    // after it: in (2-2 b) (2-1 c) the group opens at b and closes behind c. A prefix n marks a
    // negated pattern and l a logical one. Two ors of two branches give 2 * 2 = 4 disjuncts, while
    // a not around an or gives two negated patterns in one disjunct. The index column lists
    // patterns only, and a closed group counts as one pattern for those after it, so (d) behind
    // (b) (c) gets 3 again.
    Case cases[] = {
        {"=>", "(1-1 initial-fact)", "1"},
        {"(and (a) (or (b) (c)) (or (d) (e))) =>",
         "(1-1 a) (1-1 b) (1-1 d)\n(1-1 a) (1-1 b) (1-1 e)\n(1-1 a) (1-1 c) (1-1 d)\n(1-1 a) (1-1 c) (1-1 e)",
         "1 2 3 | 1 2 3 | 1 2 3 | 1 2 3"},
        {"(or (a) (or (b) (c))) =>", "(1-1 a)\n(1-1 b)\n(1-1 c)", "1 | 1 | 1"},
        {"(not (or (a) (b))) =>", "(1-1 initial-fact) (n1-1 a) (n1-1 b)", "1 2 3"},
        {"(not (not (a))) =>", "(1-1 initial-fact) (2-2 initial-fact) (n2-1 a)", "1 2 3"},
        {"(test (> 1 0)) =>", "(1-1 initial-fact) (test 1-1)", "1"},
        {"(a ?x) (test (> ?x 1)) =>", "(1-1 a) (test 1-1)", "1"},
        {"(a) (not (and (b) (c))) (d) =>", "(1-1 a) (2-2 b) (2-1 c) (1-1 d)", "1 2 3 3"},
        {"(a) (not (and (b) (not (c)))) =>", "(1-1 a) (2-2 b) (n2-1 c)", "1 2 3"},
        {"(exists (a) (b)) =>", "(1-1 initial-fact) (3-3 a) (3-1 b)", "1 2 3"},
        {"(forall (a) (b) (c)) =>", "(1-1 initial-fact) (2-2 a) (3-3 b) (3-1 c)", "1 2 3 4"},
        {"(a) (not (test (> 1 0))) =>", "(1-1 a) (2-2 initial-fact) (test 2-1)", "1 2"},
        {"(a) (not (b)) (test (> 1 0)) =>", "(1-1 a) (n1-1 b) (test 1-1)", "1 2"},
        {"(not (a)) (b) =>", "(1-1 initial-fact) (n1-1 a) (1-1 b)", "1 2 3"},
        {"(logical (a) (or (b) (c))) =>", "(l1-1 a) (l1-1 b)\n(l1-1 a) (l1-1 c)", "1 2 | 1 2"},
        {"(a) (or (b) (and (c) (d))) =>", "(1-1 a) (1-1 b)\n(1-1 a) (1-1 c) (1-1 d)", "1 2 | 1 2 3"},
    };
    for (const Case &c : cases) {
        ParsedLhs lhs = ParseLhs(c.lhs);
        // A null root means that the parse failed, and the captured messages are then shown with
        // the case.
        ASSERT_NE(lhs.root, nullptr) << c.lhs << lhs.errors;
        EXPECT_EQ(TreeText(lhs.root), c.tree) << c.lhs;
        EXPECT_EQ(PatternIndexes(lhs.root), c.indexes) << c.lhs;
        FreeLhs(&lhs);
    }
}

TEST_F(LanguageTest, InsertedInitialPatternsHaveNoCENumberAndNumbersRestartPerDisjunct)
{
    // The negated (b) opens the second disjunct, so an initial pattern is put in front of it; the
    // first disjunct starts with (a) and needs none.
    ParsedLhs lhs = ParseLhs("(or (a) (not (b))) (c) (test (> 1 0)) =>");
    ASSERT_NE(lhs.root, nullptr) << lhs.errors;
    EXPECT_EQ(TreeText(lhs.root), "(1-1 a) (1-1 c) (test 1-1)\n(1-1 initial-fact) (n1-1 b) (1-1 c) (test 1-1)");
    std::string numbers;
    // Disjuncts are linked through bottom. Within one, right leads to the first CE and bottom
    // again to the next.
    for (struct ruleLhsNode *disjunct = FirstDisjunct(lhs.root); disjunct != nullptr; disjunct = disjunct->bottom) {
        for (struct ruleLhsNode *ce = disjunct->right; ce != nullptr; ce = ce->bottom)
            numbers += std::to_string(ce->ceNumber) + " ";
        numbers += "| ";
    }
    // The inserted pattern has number 0, so the written CEs count 1 2 3 in both disjuncts,
    // including the test.
    EXPECT_EQ(numbers, "1 2 3 | 0 1 2 3 | ");
    FreeLhs(&lhs);
}

TEST_F(LanguageTest, TestsTakeTheParserOfThePatternBeforeThem)
{
    ParsedLhs lhs = ParseLhs("(a ?x) (test (> ?x 1)) =>");
    ASSERT_NE(lhs.root, nullptr);
    struct ruleLhsNode *test = NthCE(lhs.root, 2);
    ASSERT_EQ(test->kind, TEST_CE);
    // A test has no pattern of its own, so it takes over the facts parser from (a ?x), the CE
    // before it.
    EXPECT_EQ(test->patternParser, FindPatternParser("facts"));
    EXPECT_EQ(NthCE(lhs.root, 1)->patternParser, FindPatternParser("facts"));
    FreeLhs(&lhs);
}

TEST_F(LanguageTest, FieldsCarryTheirPatternsLocation)
{
    ParsedLhs lhs = ParseLhs("(a) (not (and (b ?x) (c))) (d ?y red) =>");
    ASSERT_NE(lhs.root, nullptr);
    struct ruleLhsNode *b = NthCE(lhs.root, 2);
    // The bottom of this node is the first field, and right leads from one field to the next, as
    // the step from ?y to red below shows.
    struct ruleLhsNode *field = b->right->right->bottom;
    EXPECT_EQ(field->patternIndex, 2);
    EXPECT_EQ(field->fieldIndex, 1);
    EXPECT_EQ(field->slotIndex, 1);
    struct ruleLhsNode *d = NthCE(lhs.root, 4);
    struct ruleLhsNode *red = d->right->right->bottom->right;
    // (d) is the fourth CE but has pattern index 3, because the group of (b) and (c) counts as one
    // pattern after (a).
    EXPECT_EQ(red->patternIndex, 3);
    EXPECT_EQ(red->fieldIndex, 2);
    // The node below the field, which holds its constraint, carries the same location as the field
    // itself.
    EXPECT_EQ(red->bottom->patternIndex, 3);
    EXPECT_EQ(red->bottom->fieldIndex, 2);
    FreeLhs(&lhs);
}

TEST_F(LanguageTest, CopiesOfLhsTreesAreDeepAndIndependent)
{
    ParsedLhs lhs = ParseLhs("(a ?x&:(> ?x 1)|red) (b) =>");
    ASSERT_NE(lhs.root, nullptr);
    struct ruleLhsNode *copy = CopyLhsNodes(lhs.root);
    EXPECT_EQ(TreeText(copy), TreeText(lhs.root));
    struct ruleLhsNode *field = NthCE(lhs.root, 1)->right->right->bottom;
    struct ruleLhsNode *copiedField = NthCE(copy, 1)->right->right->bottom;
    EXPECT_NE(copiedField, field);
    ASSERT_NE(copiedField->bottom, nullptr);
    // The expression nodes are duplicated, but both copies point at the same atom, as the next
    // check shows.
    EXPECT_NE(copiedField->bottom->expression, field->bottom->expression);
    EXPECT_EQ(copiedField->bottom->expression->value, field->bottom->expression->value);
    // The original is freed first on purpose: a node still shared with it would no longer be valid
    // when the copy is printed.
    FreeLhs(&lhs);
    EXPECT_EQ(TreeText(copy), "(1-1 a) (1-1 b)");
    FreeLhsParseNodes(copy);
}

TEST_F(LanguageTest, CallsConvertBetweenExpressionsAndLhsNodes)
{
    struct expr *call = ParseOperands("(+ ?x (* 2 ?y) 3)");
    ASSERT_NE(call, nullptr) << TextOf("werror");
    // The call becomes a node whose arguments hang from bottom, so nodes->bottom stands for ?x.
    struct ruleLhsNode *nodes = ExpressionToLhsNodes(call);
    ASSERT_NE(nodes->bottom, nullptr);
    // A variable argument of a registered function carries the argument's
    // restriction: + takes numbers.
    ASSERT_NE(nodes->bottom->constraints, nullptr);
    EXPECT_EQ(enginetest::DescribeConstraint(nodes->bottom->constraints),
              "float integer single range:-oo..+oo card:0..+oo");
    // The operands cover a variable, a nested call and a constant, so the printed text shows that
    // each kind survives the way there and back.
    struct expr *back = LhsNodesToExpression(nodes);
    Writes().clear();
    WriteExpression("stdout", back);
    EXPECT_EQ(TextOf("stdout"), "(+ ?x (* 2 ?y) 3)");
    // The three structures are independent of one another, so each is freed by itself.
    FreeExpressionTree(back);
    FreeLhsParseNodes(nodes);
    FreeExpressionTree(call);
}
