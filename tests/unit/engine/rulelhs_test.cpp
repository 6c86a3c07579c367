// rulelhs_test.cpp: reading a rule's conditions: the syntax errors of every
// kind of CE with their exact texts, the declare statement, the rewrites of
// exists and forall, logical marks, and the pretty-print layout.
#include <string>

#include "rule_lhs_harness.h"

using enginetest::FreeLhs;
using enginetest::LanguageTest;
using enginetest::ParsedLhs;
using enginetest::ParseLhs;
using enginetest::RunCommand;
using enginetest::TreeText;

namespace {

const std::string Syntax = "\n[PRNTUTIL2] Syntax Error:  Check appropriate syntax for ";

struct ErrorCase {
    const char *lhs;
    std::string message;
};

// Compares the whole werror text, so a second message after the expected one fails the case too.
// FreeLhs matters for a case that parses against expectation.
void ExpectErrors(const ErrorCase *cases, size_t count)
{
    for (size_t i = 0; i < count; i++) {
        ParsedLhs lhs = ParseLhs(cases[i].lhs);
        EXPECT_EQ(lhs.root, nullptr) << cases[i].lhs;
        EXPECT_EQ(lhs.errors, cases[i].message) << cases[i].lhs;
        FreeLhs(&lhs);
    }
}

} // namespace

TEST_F(LanguageTest, ConditionalElementErrorsHaveTheirTexts)
{
    // Some cases differ in one detail that counts. The forall case with not and and shows that the
    // ban on logical reaches down through nested CEs. In the PATTERN2 group the mix is found from
    // what a function returns as well as from the variables: create$ gives a multifield next to
    // ?x, and + a single value next to $?x.
    const ErrorCase cases[] = {
        {"(not (a) (b)) =>", Syntax + "the not conditional element.\n"},
        {"(not) =>", Syntax + "the not conditional element.\n"},
        {"(forall (a)) =>", Syntax + "the forall conditional element.\n"},
        {"(and) =>", Syntax + "the and conditional element.\n"},
        {"(or) =>", Syntax + "the or conditional element.\n"},
        {"(exists) =>", Syntax + "the exists conditional element.\n"},
        {"(logical) =>", Syntax + "the logical conditional element.\n"},
        {"(a) (not (logical (b))) =>",
         "\n[RULELHS1] The logical CE cannot be used within a not/exists/forall CE.\n"},
        {"(exists (logical (a))) =>",
         "\n[RULELHS1] The logical CE cannot be used within a not/exists/forall CE.\n"},
        {"(forall (a) (not (and (b) (logical (c))))) =>",
         "\n[RULELHS1] The logical CE cannot be used within a not/exists/forall CE.\n"},
        {"(a) (not ?f <- (b)) =>",
         "\n[RULELHS2] A pattern CE cannot be bound to a pattern-address within a not CE\n"},
        {"(= a) =>", Syntax + "the field field of a pattern.\n"},
        {"(: a) =>", Syntax + "the field field of a pattern.\n"},
        {"(3 a) =>", Syntax + "the first field of a pattern.\n"},
        {"(a & b) =>", Syntax + "the first field of a pattern.\n"},
        {"(a | b) =>", Syntax + "the first field of a pattern.\n"},
        {"(test (> 1 0) x) =>", Syntax + "test conditional element.\n"},
        {"?f (a) =>", Syntax + "binding patterns.\n"},
        {"?f <- a =>", Syntax + "binding patterns.\n"},
        {"a =>", Syntax + "defrule.\n"},
        {"(a) b =>", Syntax + "defrule.\n"},
        {"(a ?x&~) =>", Syntax + "defrule.\n"},
        {"(a ?*g*) =>", Syntax + "defrule.\n"},
        {"(a ?x&$?y) =>",
         "\n[PATTERN2] Single and multifield constraints cannot be mixed in a field constraint\n"},
        {"(a red&$?y) =>",
         "\n[PATTERN2] Single and multifield constraints cannot be mixed in a field constraint\n"},
        {"(a ?x&=(create$ a b)) =>",
         "\n[PATTERN2] Single and multifield constraints cannot be mixed in a field constraint\n"},
        {"(a $?x&=(+ 1 2)) =>",
         "\n[PATTERN2] Single and multifield constraints cannot be mixed in a field constraint\n"},
        {"(m::a b) =>", "\n[MODULDEF1] Illegal use of the module specifier.\n"},
        {"(a ?x&:(nonesuch ?x)) =>", "\n[EXPRNPSR3] Missing function declaration for nonesuch.\n"},
    };
    ExpectErrors(cases, std::size(cases));
}

TEST_F(LanguageTest, TemplatePatternErrorsHaveTheirTexts)
{
    // The template has to exist first; without it person would be the relation of an ordered
    // pattern, and the "(" of a slot a syntax error.
    RunCommand("(deftemplate person (slot name) (multislot tags))");
    // A single-field slot needs a value, so (name) alone is refused, with the general defrule
    // text, while the multislot (tags) may stand empty in the list further down.
    const ErrorCase cases[] = {
        {"(person (name ?x) (name ?y)) =>", "\n[PRNTUTIL5] The slot name has already been parsed.\n"},
        {"(person (name a b)) =>", Syntax + "deftemplate patterns.\n"},
        {"(person (name $?x)) =>",
         "\n[TMPLTDEF2] The single field slot name can only contain a single field value.\n"},
        {"(person (age 1)) =>", "\n[TMPLTDEF1] Invalid slot age not defined in corresponding deftemplate person.\n"},
        {"(person name) =>", Syntax + "deftemplate patterns.\n"},
        {"(person (1 2)) =>", Syntax + "deftemplate patterns.\n"},
        {"(person & x) =>", Syntax + "deftemplate patterns.\n"},
        {"(person (name)) =>", Syntax + "defrule.\n"},
    };
    ExpectErrors(cases, std::size(cases));
    // Not refused by the pattern parser.
    for (const char *accepted : {"(person (name $?)) =>", "(person (name ~$?x)) =>", "(person (tags)) =>"}) {
        ParsedLhs lhs = ParseLhs(accepted);
        // The bare $? and the negated ~$?x pass in the single-field slot name, where a plain $?x
        // is refused above.
        EXPECT_NE(lhs.root, nullptr) << accepted << lhs.errors;
        FreeLhs(&lhs);
    }
}

TEST_F(LanguageTest, DeclareErrorsHaveTheirTexts)
{
    // 10001 and -10001 stand one past the limits. 65537 is 65536 + 1 and would shrink to 1 in 16
    // bits, so it shows that the range is checked on the full value. cf and CF are two spellings
    // of one declaration, hence the duplicate error. A failing salience expression gives two
    // messages: the function's own, which has no leading newline, then AGENDA3 with the rule name
    // r that ParseLhs passes in.
    const ErrorCase cases[] = {
        {"(declare (salience 10) (salience 20)) =>", "\n[PRNTUTIL5] The salience declaration has already been parsed.\n"},
        {"(declare (auto-focus TRUE) (auto-focus FALSE)) =>",
         "\n[PRNTUTIL5] The auto-focus declaration has already been parsed.\n"},
        {"(declare (cf 0.5) (CF 0.7)) =>",
         "\n[PRNTUTIL5] The certainty factor declaration has already been parsed.\n"},
        {"(declare (salience 10001)) =>", "\n[AGENDA2] Salience value out of range -10000 to 10000.\n"},
        {"(declare (salience -10001)) =>", "\n[AGENDA2] Salience value out of range -10000 to 10000.\n"},
        {"(declare (salience 65537)) =>", "\n[AGENDA2] Salience value out of range -10000 to 10000.\n"},
        {"(declare (salience 1.5)) =>", "\n[AGENDA1] Salience value must be an integer value.\n"},
        {"(declare (salience (/ 1 0))) =>",
         "[PRNTUTIL7] Attempt to divide by zero in / function.\n"
         "\n[AGENDA3] This error occurred while evaluating the salience for rule r.\n"},
        {"(declare (auto-focus yes)) =>", Syntax + "auto-focus statement.\n"},
        {"(declare (priority 1)) =>", Syntax + "declare statement.\n"},
        {"(declare (salience 1) x) =>", Syntax + "declare statement.\n"},
        {"(declare (salience 1 2)) =>", Syntax + "declare statement.\n"},
        {"(declare salience) =>", Syntax + "declare statement.\n"},
        {"(declare (cf 2)) =>", "[Certainty Factors 902] Expected Value in Range 0.0 to 1.0.\n"},
        {"(declare (cf abc)) =>", "[Certainty Factors 903] Expected Integer or Float Value.\n"},
    };
    ExpectErrors(cases, std::size(cases));
}

TEST_F(LanguageTest, DeclareSetsTheRulesDeclarations)
{
    struct Case {
        const char *lhs;
        int salience;
        // Tells whether an expression is kept: the constant 10 leaves none, while (+ 5 5) gives
        // salience 10 and keeps its expression.
        bool salienceExpression;
        int autoFocus;
        double certainty;
    };
    // The first case has no conditions and gives the defaults: salience 0, no auto-focus,
    // certainty 1.0. The last case follows one with salience 3 and auto-focus on and expects 0 for
    // both, so it also shows that a parse starts from the defaults again.
    Case cases[] = {
        {"=>", 0, false, 0, 1.0},
        {"(declare (salience 10)) =>", 10, false, 0, 1.0},
        {"(declare (salience -10000)) =>", -10000, false, 0, 1.0},
        {"(declare (salience (+ 5 5))) =>", 10, true, 0, 1.0},
        {"(declare (auto-focus TRUE) (CF 0.25) (salience 3)) (a) =>", 3, false, 1, 0.25},
        {"(declare (cf (+ 0.25 0.25))) =>", 0, false, 0, 0.5},
    };
    for (const Case &c : cases) {
        ParsedLhs lhs = ParseLhs(c.lhs);
        ASSERT_NE(lhs.root, nullptr) << c.lhs << lhs.errors;
        // The declarations live in state shared by the parses, not in the parsed tree, so they
        // have to be read before the next ParseLhs.
        struct ruleDeclarations *declared = RuleDeclareState();
        EXPECT_EQ(declared->salience, c.salience) << c.lhs;
        EXPECT_EQ(declared->salienceExpression != nullptr, c.salienceExpression) << c.lhs;
        EXPECT_EQ(declared->autoFocus, c.autoFocus) << c.lhs;
        EXPECT_EQ(declared->certaintyFactor, c.certainty) << c.lhs;
        // A certainty keeps its expression even when it is a constant, as the 0.25 case shows,
        // unlike the salience. A value other than 1.0 stands for "declared" here, so a case that
        // declares 1.0 would need a field of its own.
        EXPECT_EQ(declared->certaintyFactorExpression != nullptr, c.certainty != 1.0) << c.lhs;
        // FreeLhs frees the tree alone, so the test frees the two expressions itself. Either may
        // be null, as in the cases without that declaration.
        FreePackedExpression(declared->salienceExpression);
        FreePackedExpression(declared->certaintyFactorExpression);
        FreeLhs(&lhs);
    }
}

// After the first CE, declare is the relation of a pattern, whose "(" field
// is a syntax error.
TEST_F(LanguageTest, DeclareStandsOnlyFirst)
{
    ParsedLhs lhs = ParseLhs("(a) (declare (salience 10)) =>");
    EXPECT_EQ(lhs.root, nullptr);
    EXPECT_EQ(lhs.errors, Syntax + "defrule.\n");
    // The failed parse left a null root, so lhs can be assigned again without a free. Here
    // salience is a plain field of an ordered pattern.
    lhs = ParseLhs("(a) (declare salience) =>");
    ASSERT_NE(lhs.root, nullptr) << lhs.errors;
    EXPECT_EQ(TreeText(lhs.root), "(1-1 a) (1-1 declare)");
    FreeLhs(&lhs);
}

TEST_F(LanguageTest, PatternAddressesInOrAndLogicalAreAccepted)
{
    // The counterpart of the RULELHS2 case: binding an address is refused inside not, but passes
    // in or, even though the branch (b) leaves ?f unbound.
    for (const char *text : {"(or ?f <- (a) (b)) =>", "(logical ?f <- (a)) (b) =>"}) {
        ParsedLhs lhs = ParseLhs(text);
        EXPECT_NE(lhs.root, nullptr) << text << lhs.errors;
        FreeLhs(&lhs);
    }
}

TEST_F(LanguageTest, ConditionsArePrettyPrintedAsTheyNest)
{
    ParsedLhs lhs = ParseLhs("(declare (salience 5)(auto-focus TRUE))  ?g <-   (a ?x $?y&:(neq ?y abc))\n"
                             "(or (b) (and (c) (d))) (not (e)) (exists (f) (g)) (test (> ?x 1)) (logical (h)) =>");
    ASSERT_NE(lhs.root, nullptr) << lhs.errors;
    // Nested CEs line up below the first inner one: the two blanks after or bring (b) to column 8,
    // where the and CE starts too, and the five characters of "(and " put (d) at column 13 below
    // (c). not keeps its CE on the same line, while exists and logical move theirs to a new line.
    EXPECT_EQ(lhs.pretty, "(defrule r\n"
                          "   (declare (salience 5) (auto-focus TRUE))\n"
                          "   ?g <- (a ?x $?y&:(neq ?y abc))\n"
                          "   (or  (b)\n"
                          "        (and (c)\n"
                          "             (d)))\n"
                          "   (not (e))\n"
                          "   (exists\n"
                          "        (f)\n"
                          "        (g))\n"
                          "   (test (> ?x 1))\n"
                          "   (logical\n"
                          "        (h))\n"
                          "   =>");
    FreePackedExpression(RuleDeclareState()->salienceExpression);
    FreeLhs(&lhs);
}

TEST_F(LanguageTest, EmptyPatternsAndSlotsPrintWithoutInnerBlank)
{
    RunCommand("(deftemplate person (slot name) (multislot tags))");
    // No deftemplate is given here for point, while person has one, so ordered and template
    // patterns are both covered. The two blanks between a and b come out as one.
    ParsedLhs lhs = ParseLhs("(point) (person) (person (tags)) (person (tags a  b) (name ?n)) =>");
    ASSERT_NE(lhs.root, nullptr) << lhs.errors;
    EXPECT_EQ(lhs.pretty, "(defrule r\n   (point)\n   (person)\n   (person (tags))\n"
                          "   (person (tags a b) (name ?n))\n   =>");
    FreeLhs(&lhs);
}
