// analysis_test.cpp: the variable analysis of rule conditions: its errors
// (ANALYSIS, RULECSTR, CSTRNCHK) with their exact texts, the narrowing of
// records, and the pattern-network and join-network tests it generates.
#include <string>

#include "constraint_text.h"
#include "rule_lhs_harness.h"
#include "rulecstr.h"

using enginetest::AnalyzeLhs;
using enginetest::DescribeConstraint;
using enginetest::FreeLhs;
using enginetest::GeneratedTests;
using enginetest::LanguageTest;
using enginetest::NthCE;
using enginetest::ParsedLhs;
using enginetest::ParseLhs;
using enginetest::RunCommand;
using enginetest::TextOf;
using enginetest::Writes;

namespace {

// The analysis errors of a text's first disjunct ("" when it passes).
std::string AnalysisErrors(const std::string &text, bool *failed)
{
    // The helper owns the tree that ParseLhs hands back. The one early return is taken when there
    // is no tree, and the normal path releases it through FreeLhs.
    ParsedLhs lhs = ParseLhs(text);
    // EXPECT is used because an ASSERT macro returns nothing and would not compile in a function
    // that returns a string. It lets the code run on, so the null check after it is what keeps
    // AnalyzeLhs from getting an empty tree.
    EXPECT_NE(lhs.root, nullptr) << text << lhs.errors;
    if (lhs.root == nullptr) return lhs.errors;
    // The text is kept in a string of its own, so it outlives the tree freed on the next line.
    std::string errors = AnalyzeLhs(lhs.root, failed);
    FreeLhs(&lhs);
    return errors;
}

} // namespace

// Runs one table of conditions through parser and analysis and compares the whole error text, so
// the leading newline, the CE, field or slot position and the quoted expression all count.
TEST_F(LanguageTest, AnalysisErrorsHaveTheirTexts)
{
    // Slot n supplies a type to violate and slot m a length. Six single variables in m are one too
    // many for 2 to 5, a lone ?a is one too few, and ?a $?b ?c needs at least two fields and
    // passes.
    RunCommand("(deftemplate t (slot n (type INTEGER)) (multislot m (cardinality 2 5)))");
    struct Case {
        const char *lhs;
        // An empty string marks a condition that must pass; the loop derives the expected failure
        // flag from the first character.
        const char *errors;
    };
    // CE numbers count patterns and tests, not the not and and around them: in (a) (not (and (b
    // ?x) (c))) (test ...) the patterns take 1 to 3 and the test is CE #4. Several rows expect two
    // messages, so analysis goes on after a first error: binding ?f three times reports CE #2 and
    // CE #3. A variable bound inside a not counts as undefined after it, and an undefined global
    // is reported without its asterisks.
    Case cases[] = {
        {"?f <- (a) ?f <- (b) =>", "\n[ANALYSIS1] Duplicate pattern-address ?f found in CE #2.\n"},
        {"?f <- (a) ?f <- (b) ?f <- (c) =>",
         "\n[ANALYSIS1] Duplicate pattern-address ?f found in CE #2.\n"
         "\n[ANALYSIS1] Duplicate pattern-address ?f found in CE #3.\n"},
        {"(a ?f) ?f <- (b) =>",
         "\n[ANALYSIS2] Pattern-address ?f used in CE #2 was previously bound within a pattern CE.\n"},
        {"(a ?x) (b $?x) =>",
         "\n[ANALYSIS3] Variable ?x is used as both a single and multifield variable in the LHS\n"},
        {"(a $?x ?x) =>",
         "\n[ANALYSIS3] Variable ?x is used as both a single and multifield variable in the LHS\n"},
        {"?f <- (a) (b $?f) =>",
         "\n[ANALYSIS3] Variable ?f is used as both a single and multifield variable in the LHS\n"},
        {"(a ?x&:(> ?y 1)) =>",
         "\n[ANALYSIS4] Variable ?y found in the expression (> ?y 1)\n"
         "was referenced in CE #1 field #1 before being defined.\n"},
        {"(a ?x) (b ?x red&?z) =>",
         "\n[ANALYSIS4] Variable ?z was referenced in CE #2 field #2 before being defined.\n"},
        {"(t (n ?x&:(> (+ ?x ?w) 1))) =>",
         "\n[ANALYSIS4] Variable ?w found in the expression (+ ?x ?w)\n"
         "was referenced in CE #1 slot n before being defined.\n"},
        {"(test (> ?z 1)) =>",
         "\n[ANALYSIS4] Variable ?z found in the expression (> ?z 1)\nwas referenced in CE #1 before being defined.\n"},
        {"(test (> ?a 1)) (test (> ?b 1)) =>",
         "\n[ANALYSIS4] Variable ?a found in the expression (> ?a 1)\nwas referenced in CE #1 before being defined.\n"
         "\n[ANALYSIS4] Variable ?b found in the expression (> ?b 1)\nwas referenced in CE #2 before being defined.\n"},
        {"(not (a ?x)) (test (> ?x 1)) =>",
         "\n[ANALYSIS4] Variable ?x found in the expression (> ?x 1)\nwas referenced in CE #2 before being defined.\n"},
        {"(a) (not (and (b ?x) (c))) (test (> ?x 1)) =>",
         "\n[ANALYSIS4] Variable ?x found in the expression (> ?x 1)\nwas referenced in CE #4 before being defined.\n"},
        {"(a ?x&:(> ?x 1)) (b ?x&abc) =>",
         "\n[RULECSTR1] Variable ?x in CE #2 field #1\nhas constraint conflicts which make the pattern unmatchable.\n"},
        {"(t (n ?x)) (t (n ?y&?x&:(eq ?y abc))) =>", ""},
        {"(a ?x&abc) (b ?y&:(> ?x 1)) =>",
         "\n[RULECSTR2] Previous variable bindings of ?x caused the type restrictions\n"
         "for argument #1 of the expression (> ?x 1)\nfound in CE #2 field #1 to be violated.\n"},
        {"(t (n abc)) =>",
         "\n[CSTRNCHK1] A literal restriction value found in CE #1\ndoes not match the allowed types for slot n.\n"},
        {"(t (n ~abc)) =>",
         "\n[CSTRNCHK1] A literal restriction value found in CE #1\ndoes not match the allowed types for slot n.\n"},
        {"(t (m ?a ?b ?c ?d ?e ?f)) =>",
         "\n[CSTRNCHK1] The group of restrictions found in CE #1\n"
         "does not satisfy the cardinality restrictions for slot m.\n"},
        {"(t (m ?a)) =>",
         "\n[CSTRNCHK1] The group of restrictions found in CE #1\n"
         "does not satisfy the cardinality restrictions for slot m.\n"},
        {"(a ?x) (test (> $?x 1)) =>", ""},
        {"(not (a ?x)) (b ?x) =>", ""},
        {"(t (m ?a $?b ?c)) =>", ""},
        {"(test (> ?*nowhere* 1)) =>",
         "\n[ANALYSIS4] Variable ?nowhere found in the expression (> ?nowhere 1)\n"
         "was referenced in CE #1 before being defined.\n"},
    };
    // Each row parses and frees its own tree, so no variable binding passes from one row to the
    // next; only the template is shared.
    for (const Case &c : cases) {
        bool failed;
        EXPECT_EQ(AnalysisErrors(c.lhs, &failed), c.errors) << c.lhs;
        // Flag and text must agree both ways: a message without a failure breaks the row, and so
        // does a failure without a message.
        EXPECT_EQ(failed, c.errors[0] != '\0') << c.lhs;
    }
}

// Takes one condition for each of CSTRNCHK1, RULECSTR1 and RULECSTR2. With checking on, the table
// above expects all of them to fail; here they must give neither text nor failure.
TEST_F(LanguageTest, ConflictsAreReportedOnlyWhileStaticCheckingIsOn)
{
    RunCommand("(deftemplate t (slot n (type INTEGER)))");
    // The switch belongs to no single tree, so it is set before the first analysis and holds for
    // the whole loop.
    SetStaticChecking(0);
    for (const char *text : {"(t (n abc)) =>", "(a ?x&:(> ?x 1)) (b ?x&abc) =>", "(a ?x&abc) (b ?y&:(> ?x 1)) =>"}) {
        bool failed;
        EXPECT_EQ(AnalysisErrors(text, &failed), "") << text;
        EXPECT_FALSE(failed) << text;
    }
    // A failed EXPECT does not leave the loop, so this line is reached after failing rows too and
    // the off state does not pass to a later test.
    SetStaticChecking(1);
}

// A defined global in a condition becomes a reference to its defglobal; an
// undefined one fails the rule (in the table of errors above).
TEST_F(LanguageTest, GlobalsInConditionsAreResolved)
{
    // Defining the global first is the whole difference from the ?*nowhere* row, which expects
    // ANALYSIS4 for the same kind of condition.
    RunCommand("(defglobal ?*limit* = 1)");
    // The variable ?x is bound in this same pattern and the global belongs to no pattern, so the
    // comparison can be made as a field test and no join line may appear.
    EXPECT_EQ(GeneratedTests("(a ?x&:(> ?x ?*limit*)) =>"),
              "CE 1\nfield: const-slot(s0 =)[a]\nfield: (> fixed(s0 b0) <60>)\n");
}

// Checks the card part of the slot's record, which is a sum over the items: a single-field item
// adds one to both ends, a multifield item adds nothing to the minimum and removes the upper
// limit. So ?a $?b ?c gives 2..+oo and three single variables give 3..3.
TEST_F(LanguageTest, MultifieldSlotsGetTheFieldCountsTheirItemsAddUpTo)
{
    struct Case {
        const char *lhs;
        // Null marks a relation without fields, where there is no item to add up.
        const char *record;
    };
    Case cases[] = {
        {"(a ?a $?b ?c) =>", "any single range:-oo..+oo card:2..+oo"},
        {"(a ?a ?b ?c) =>", "any single range:-oo..+oo card:3..3"},
        {"(a) =>", nullptr},
    };
    for (const Case &c : cases) {
        ParsedLhs lhs = ParseLhs(c.lhs);
        bool failed;
        // The sum is worked out during analysis, so this has to run before the record is read. The
        // verdict is not checked here, only the record.
        AnalyzeLhs(lhs.root, &failed);
        // The second step to the right from the CE reaches the slot that holds the fields of an
        // ordered pattern; the fields themselves hang from its bottom link.
        struct ruleLhsNode *slot = NthCE(lhs.root, 1)->right->right;
        // A null record cannot be compared as text, so that row checks instead that no field hangs
        // below the slot.
        if (c.record == nullptr) EXPECT_EQ(slot->bottom, nullptr) << c.lhs;
        else EXPECT_EQ(DescribeConstraint(slot->constraints), c.record) << c.lhs;
        FreeLhs(&lhs);
    }
}

// Checks that bindings form a chain: an occurrence points to the nearest earlier one, not to the
// first, so the ?x of CE 3 leads to CE 2 and from there to CE 1.
TEST_F(LanguageTest, LaterOccurrencesAreBoundToTheOccurrenceBeforeThem)
{
    ParsedLhs lhs = ParseLhs("(a ?x) (b ?x) (c ?x) (not (d ?y)) (e ?y) =>");
    bool failed;
    AnalyzeLhs(lhs.root, &failed);
    // The links are worth comparing only after an analysis without errors, so a failure ends the
    // test here.
    ASSERT_FALSE(failed);
    // Reaches the first field of the nth CE. It follows the links without null checks, so it suits
    // only ordered patterns with at least one field, and only while the tree exists.
    auto firstField = [&](int n) { return NthCE(lhs.root, n)->right->right->bottom; };
    // The first occurrence has nothing before it to point to; a null link is what marks a binding
    // occurrence.
    EXPECT_EQ(firstField(1)->bindingNode, nullptr);
    EXPECT_EQ(firstField(2)->bindingNode, firstField(1));
    EXPECT_EQ(firstField(3)->bindingNode, firstField(2));
    // A variable bound in a negated pattern reaches no later CE.
    EXPECT_EQ(firstField(5)->bindingNode, nullptr);
    // The nodes compared above live inside the tree, so it is freed last.
    FreeLhs(&lhs);
}

// Follows types from one use of a variable to another: ?x carries the slot's types from the
// template into CE 2, and ?y carries the needs of a call in CE 3 into CE 4.
TEST_F(LanguageTest, VariablesTakeTheRecordsOfTheirUses)
{
    // Two allowed types make the carried record easy to tell from an unrestricted one and from a
    // single type.
    RunCommand("(deftemplate t (slot n (type INTEGER SYMBOL)))");
    ParsedLhs lhs = ParseLhs("(t (n ?x)) (a ?x&~red) (b ?y&:(> ?y 1)) (c ?y) =>");
    bool failed;
    AnalyzeLhs(lhs.root, &failed);
    ASSERT_FALSE(failed);
    // For a single-field template slot the record is read from the slot node itself; the ordered
    // patterns below need one more step, through bottom, to the field.
    EXPECT_EQ(DescribeConstraint(NthCE(lhs.root, 1)->right->right->constraints),
              "symbol integer single range:-oo..+oo card:0..+oo");
    // By itself this field would allow any type. Symbol and integer come from the ?x of CE 1, and
    // ~red shuts out one value, which removes no type.
    EXPECT_EQ(DescribeConstraint(NthCE(lhs.root, 2)->right->right->bottom->constraints),
              "symbol integer single range:-oo..+oo card:0..+oo");
    // The call narrows the later occurrences, not the binding one.
    EXPECT_EQ(DescribeConstraint(NthCE(lhs.root, 3)->right->right->bottom->constraints),
              "any single range:-oo..+oo card:-oo..+oo");
    // The > of CE 3 accepts only numbers, so the "any" of ?y has shrunk to float and integer by
    // the time CE 4 uses it.
    EXPECT_EQ(DescribeConstraint(NthCE(lhs.root, 4)->right->right->bottom->constraints),
              "float integer single range:-oo..+oo card:0..+oo");
    FreeLhs(&lhs);
}

// Checks actions against the types left over from the conditions. Each row is analysed first,
// because CheckRhsArgumentTypes compares with the records that the analysis leaves in the tree.
TEST_F(LanguageTest, ActionsMayNotAskForTypesTheLhsExcludes)
{
    struct Case {
        const char *lhs;
        const char *actions;
        const char *errors;
    };
    // With ?x&abc only a symbol is left for ?x, while + wants a number. In the nested row the
    // message names the innermost call, (+ 3 ?x), and counts ?x as its argument #2; the harmless
    // (+ 1 2) adds nothing. A variable that the conditions never bind is no type conflict, so
    // ?nowhere gives no message here.
    Case cases[] = {
        {"(a ?x) =>", "(+ ?x 1)", ""},
        {"(a ?x&abc) =>", "(+ ?x 1)",
         "\n[RULECSTR3] Previous variable bindings of ?x caused the type restrictions\n"
         "for argument #1 of the expression (+ ?x 1)\nfound in the rule's RHS to be violated.\n"},
        {"(a ?x&abc) =>", "(progn (* 2 (+ 3 ?x)) (+ 1 2))",
         "\n[RULECSTR3] Previous variable bindings of ?x caused the type restrictions\n"
         "for argument #2 of the expression (+ 3 ?x)\nfound in the rule's RHS to be violated.\n"},
        {"(a) =>", "(+ ?nowhere 1)", ""},
    };
    for (const Case &c : cases) {
        ParsedLhs lhs = ParseLhs(c.lhs);
        bool failed;
        AnalyzeLhs(lhs.root, &failed);
        struct expr *actions = enginetest::ParseOperands(c.actions);
        // Drops what parsing and analysis may have written, so werror holds the text of the check
        // alone.
        Writes().clear();
        int conflict = CheckRhsArgumentTypes(actions, NthCE(lhs.root, 1));
        EXPECT_EQ(TextOf("werror"), c.errors) << c.lhs << " " << c.actions;
        // The return value must tell the same story as the text: nonzero exactly when a message is
        // expected.
        EXPECT_EQ(conflict != 0, c.errors[0] != '\0');
        // The same actions are checked again with static checking off and must then pass, even in
        // the rows that conflict. Checking goes back on before the next row, which relies on it.
        SetStaticChecking(0);
        EXPECT_EQ(CheckRhsArgumentTypes(actions, NthCE(lhs.root, 1)), 0);
        SetStaticChecking(1);
        // The actions were parsed apart from the conditions, so they need a release of their own.
        FreeExpressionTree(actions);
        FreeLhs(&lhs);
    }
}

// Shows which network gets each test. A test that needs one pattern only runs in the pattern
// network ("field"); one that needs values of an earlier pattern, or belongs to a test CE, runs in
// the join network ("join").
TEST_F(LanguageTest, FieldTestsGoToThePatternOrTheJoinNetwork)
{
    // The expected texts number slots from 0 in this order: name is s0, age s1 and tags s2.
    RunCommand("(deftemplate p (slot name) (slot age) (multislot tags))");
    struct Case {
        const char *lhs;
        const char *tests;
    };
    // Positions count from 0, b from the beginning and e from the end. In (a $?x 3) the 3 is e0,
    // since $?x may take any number of fields. In (a b $?x c $?y) the c has a multifield on both
    // sides, so neither end fixes its place and it is fetched as item f2, after b (0) and $?x (1).
    // A whole multifield such as $?x alone shows both ends, b0 e0.
    Case cases[] = {
        // Variables across patterns compare in the join network, within one
        // pattern in the pattern network.
        {"(a ?x) (b ?x) =>",
         "CE 1\nfield: const-slot(s0 =)[a]\nCE 2\nfield: const-slot(s0 =)[b]\n"
         "join: join-compare-fixed(s0 b0 = p1 s0 b0)\n"},
        {"(a ?x ?x) =>", "CE 1\nfield: const-slot(s0 =)[a]\nfield: (eq fixed(s0 b1) fixed(s0 b0))\n"},
        {"(p (name ?n) (age ?n)) =>", "CE 1\nfield: const-slot(s0 =)[p]\nfield: compare(s1 = s0)\n"},
        {"(p (name ?n)) (p (age ~?n)) =>",
         "CE 1\nfield: const-slot(s0 =)[p]\nCE 2\nfield: const-slot(s0 =)[p]\njoin: join-compare(s1 != p1 s0)\n"},
        {"(p (name ?n)) (p (tags $? ?n)) =>",
         "CE 1\nfield: const-slot(s0 =)[p]\nCE 2\nfield: const-slot(s0 =)[p]\n"
         "join: join-compare-fixed(s2 e0 = p1 s0 b0)\n"},
        // Alternatives that use another pattern's variable go to the join
        // network together, under one "or".
        {"(b ?y) (a red|?y) =>",
         "CE 1\nfield: const-slot(s0 =)[b]\nCE 2\nfield: const-slot(s0 =)[a]\n"
         "join: (or (eq join-fixed(p2 s0 b0) red) join-compare-fixed(s0 b0 = p1 s0 b0))\n"},
        {"(a red|blue) =>",
         "CE 1\nfield: const-slot(s0 =)[a]\nfield: (or const-fixed(s0 b0 =)[red] const-fixed(s0 b0 =)[blue])\n"},
        // Constants at fixed positions are tested directly, elsewhere through
        // the general fetch.
        {"(a $?x 3) =>", "CE 1\nfield: const-slot(s0 =)[a]\nfield: const-fixed(s0 e0 =)[3]\n"},
        {"(a b $?x c $?y) =>",
         "CE 1\nfield: const-slot(s0 =)[a]\nfield: const-fixed(s0 b0 =)[b]\nfield: (eq fetch(s0 f2) c)\n"},
        {"(a ~red ?) =>", "CE 1\nfield: const-slot(s0 =)[a]\nfield: const-fixed(s0 b0 !=)[red]\n"},
        {"(p (name bob) (tags a $?)) =>",
         "CE 1\nfield: const-slot(s0 =)[p]\nfield: const-slot(s0 =)[bob]\nfield: const-fixed(s2 b0 =)[a]\n"},
        // Predicate and return-value calls go where their variables are.
        {"(a ?x&:(> ?x 1)) =>", "CE 1\nfield: const-slot(s0 =)[a]\nfield: (> fixed(s0 b0) 1)\n"},
        {"(a ?x&~:(> ?x 1)) =>", "CE 1\nfield: const-slot(s0 =)[a]\nfield: (not (> fixed(s0 b0) 1))\n"},
        {"(a $?x&:(> 3 1) ?y) =>", "CE 1\nfield: const-slot(s0 =)[a]\nfield: (> 3 1)\n"},
        {"(a ?x) (b ?y&:(> ?y ?x)) =>",
         "CE 1\nfield: const-slot(s0 =)[a]\nCE 2\nfield: const-slot(s0 =)[b]\n"
         "join: (> join-fixed(p2 s0 b0) join-fixed(p1 s0 b0))\n"},
        {"(a ?x) (b =(+ ?x 1)) =>",
         "CE 1\nfield: const-slot(s0 =)[a]\nCE 2\nfield: const-slot(s0 =)[b]\n"
         "join: (eq join-fixed(p2 s0 b0) (+ join-fixed(p1 s0 b0) 1))\n"},
        {"(a $?x) (b ?y&:(member$ ?y $?x)) =>",
         "CE 1\nfield: const-slot(s0 =)[a]\nCE 2\nfield: const-slot(s0 =)[b]\n"
         "join: (member$ join-fixed(p2 s0 b0) join-fixed(p1 s0 b0 e0))\n"},
        {"(a ?x $?m ?y $?n) (b =(+ ?y 1)) =>",
         "CE 1\nfield: const-slot(s0 =)[a]\nCE 2\nfield: const-slot(s0 =)[b]\n"
         "join: (eq join-fixed(p2 s0 b0) (+ join-fetch(p1 s0 f2) 1))\n"},
        // Tests and pattern addresses.
        {"(a ?x) (test (> ?x 1)) =>",
         "CE 1\nfield: const-slot(s0 =)[a]\nCE 2\njoin: (> join-fixed(p1 s0 b0) 1)\n"},
        {"?f <- (a) (test (eq ?f ?f)) =>",
         "CE 1\nfield: const-slot(s0 =)[a]\nCE 2\njoin: (eq join-fetch(p1 fact) join-fetch(p1 fact))\n"},
        {"?f <- (a ?x&:(neq ?f ?x)) =>", "CE 1\nfield: const-slot(s0 =)[a]\nfield: (neq fetch(fact) fixed(s0 b0))\n"},
        {"(p (name ?n)) (test (eq ?n x)) =>",
         "CE 1\nfield: const-slot(s0 =)[p]\nCE 2\njoin: (eq join-slot(p1 s0) x)\n"},
    };
    // The complete text is compared, so a test that is missing, doubled, out of order or in the
    // wrong network fails its row.
    for (const Case &c : cases) EXPECT_EQ(GeneratedTests(c.lhs), c.tests) << c.lhs;
}

// Uses a template of 300 slots, so that slot numbers go beyond what one byte can hold: an index of
// 299 cut to eight bits would come out as 43.
TEST_F(LanguageTest, WideTemplatesAreTestedAtTheirTrueSlots)
{
    std::string slots;
    // Names start at 1 and indexes at 0, so a slot's index is one less than the number in its
    // name: s300 is tested at s299, s130 at s129 and s290 at s289.
    for (int i = 1; i <= 300; i++) slots += " (slot s" + std::to_string(i) + ")";
    RunCommand("(deftemplate wide" + slots + ")");
    // CE 2 shows only its relation test, because ?v is bound there for the first time; the
    // comparison appears at CE 3, the second use.
    EXPECT_EQ(GeneratedTests("(wide (s300 x)) (wide (s130 ?v)) (wide (s290 ?v)) =>"),
              "CE 1\nfield: const-slot(s0 =)[wide]\nfield: const-slot(s299 =)[x]\n"
              "CE 2\nfield: const-slot(s0 =)[wide]\n"
              "CE 3\nfield: const-slot(s0 =)[wide]\njoin: join-compare(s289 = p2 s129)\n");
}

// Checks two stages: the parser's fuzzy node for the pattern, then the kind that analysis gives
// the whole LHS. One pattern with a fuzzy term is enough to make the LHS fuzzy, even after a crisp
// one.
TEST_F(LanguageTest, PatternsOnFuzzyTemplatesMakeTheLhsFuzzy)
{
    // An empty reply means the template was accepted. The rows depend on its terms hot and cold,
    // so the test stops if it was not.
    ASSERT_EQ(RunCommand("(deftemplate temperature 0 100 ((cold (0 1) (50 0)) (hot (50 0) (100 1))))"), "");
    struct Case {
        const char *lhs;
        int kind;
        // Null for a pattern that names no term; the LHS then stays crisp although its template is
        // fuzzy.
        const char *value;
    };
    Case cases[] = {
        {"(temperature hot) =>", FUZZY_LHS, "hot"},
        {"(temperature ?) =>", CRISP_LHS, nullptr},
        {"(a) (temperature cold) =>", FUZZY_LHS, "cold"},
    };
    for (const Case &c : cases) {
        ParsedLhs lhs = ParseLhs(c.lhs);
        ASSERT_NE(lhs.root, nullptr) << c.lhs << lhs.errors;
        struct ruleLhsNode *fuzzy = nullptr;
        // Walks the CEs of the first disjunct along their bottom links and keeps the last fuzzy
        // node it meets; the rows have one fuzzy pattern each, so that is the one wanted.
        for (struct ruleLhsNode *ce = FirstDisjunct(lhs.root)->right; ce != nullptr; ce = ce->bottom)
            if (ce->right->right != nullptr && ce->right->right->kind == FUZZY_VALUE) fuzzy = ce->right->right;
        // The node must be there for (temperature ?) as well: it keeps the kind FUZZY_VALUE and
        // only its value is null.
        ASSERT_NE(fuzzy, nullptr) << c.lhs;
        if (c.value == nullptr) {
            EXPECT_EQ(fuzzy->value, nullptr) << c.lhs;
        } else {
            // Stops the test before the next line would follow a null pointer.
            ASSERT_NE(fuzzy->value, nullptr) << c.lhs;
            // The loop above picked this node by its kind FUZZY_VALUE, which is what makes the
            // cast valid.
            EXPECT_STREQ(ValueToString(static_cast<FUZZY_VALUE_HN *>(fuzzy->value)->contents->name), c.value);
        }
        bool failed;
        int kind = 0;
        // The optional third argument receives the kind of the LHS; the other tests leave it out.
        AnalyzeLhs(lhs.root, &failed, &kind);
        EXPECT_FALSE(failed) << c.lhs;
        EXPECT_EQ(kind, c.kind) << c.lhs;
        FreeLhs(&lhs);
    }
}
