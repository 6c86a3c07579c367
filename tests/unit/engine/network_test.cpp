// network_test.cpp: the shape of the fact pattern network and the join
// network that rules build: shared nodes and joins, the nodes a pattern
// keeps, negated groups, what deleting a rule takes away, and the alpha
// matches multifield items give.
#include <string>
#include <vector>

#include "rule_lhs_harness.h"

extern "C" {
#include "factbld.h"
#include "factrete.h"
#include "rulebld.h"
#include "ruledef.h"
#include "engine.h"
#include "retract.h"
}

using enginetest::Cat;
using enginetest::LanguageTest;
using enginetest::RunCommand;
using enginetest::TestText;
using enginetest::TextOf;
using enginetest::Writes;

namespace {

struct defrule *Rule(const char *name) { return static_cast<struct defrule *>(LookupDefrule(name)); }

struct factPatternNode *Network(const char *templateName)
{
    auto *deftemplate = static_cast<struct deftemplate *>(LookupDeftemplate(templateName));
    return (deftemplate != nullptr) ? deftemplate->patternNetwork : nullptr;
}

// A template's tree: each node as "[position slot: test]" with "*" for a
// stop node, the levels below in braces, nodes of a level in order.
std::string TreeOf(struct factPatternNode *level)
{
    std::string text;
    for (struct factPatternNode *node = level; node != nullptr; node = node->nextOnLevel) {
        if (!text.empty()) text += " ";
        text += Cat({"[", node->header.testsFieldRange ? "$" : "", std::to_string(node->fieldPosition), " s",
                     std::to_string(node->slotPosition), node->test != nullptr ? ": " : "",
                     node->test != nullptr ? TestText(node->test) : "", node->header.endsPattern ? "]*" : "]"});
        if (node->firstBelow != nullptr) text += Cat({"{", TreeOf(node->firstBelow), "}"});
    }
    return text;
}

// An ordered fact from its text, asserted.
struct factRecord *Assert(const char *relation, const char *fields)
{
    struct deftemplate *deftemplate = static_cast<struct deftemplate *>(LookupDeftemplate(relation));
    if (deftemplate == nullptr) deftemplate = MakeImplicitDeftemplate(InternSymbol(relation), 1);
    struct factRecord *fact = NewTemplateFact(deftemplate);
    DATA_OBJECT value;
    value.type = MULTIFIELD;
    value.value = ParseTextIntoMultifield(fields);
    value.begin = 0;
    value.end = static_cast<struct multifieldBlock *>(value.value)->fieldCount - 1;
    StoreFactSlot(fact, nullptr, &value);
    return AssertFactRecord(fact);
}

std::string Agenda()
{
    Writes().clear();
    ListAgenda("wdisplay", QueryCurrentModule());
    std::string text = TextOf("wdisplay");
    Writes().clear();
    return text;
}

std::string Listed(const char *command)
{
    Writes().clear();
    RunCommand(command);
    std::string text = TextOf("wdisplay");
    Writes().clear();
    return text;
}

int CountJoins(struct defrule *rule)
{
    int count = 0;
    for (struct joinNode *join = rule->lastJoin; join != nullptr;
         join = join->rightIsJoin ? static_cast<struct joinNode *>(join->rightInput) : join->parent)
        count++;
    return count;
}

} // namespace

TEST_F(LanguageTest, PatternsBecomePathsThroughTheirTemplatesTree)
{
    struct Case {
        const char *pattern;
        const char *tree;
    };
    Case cases[] = {
        {"(a ?x)", "[1 s0: length(s0 == 1)]*"},
        {"(a $?x)", "[0 s0]*"},
        {"(a)", "[1 s0: length(s0 == 0)]*"},
        {"(a $?x b)", "[1 s0: length(s0 >= 1)]{[2 s0: const-fixed(s0 e0 =)[b]]*}"},
        {"(a b $?x c $?y)",
         "[1 s0: (and length(s0 >= 2) const-fixed(s0 b0 =)[b])]{[$2 s0]{[3 s0: (eq fetch(s0 f2) c)]{[$4 s0]*}}}"},
        {"(a ?x ?x)", "[1 s0: length(s0 == 2)]{[2 s0: (eq fixed(s0 b1) fixed(s0 b0))]*}"},
    };
    for (const Case &c : cases) {
        RunCommand("(clear)");
        std::string rule = Cat({"(defrule r ", c.pattern, " =>)"});
        ASSERT_EQ(RunCommand(rule), "") << rule;
        EXPECT_EQ(TreeOf(Network("a")), c.tree) << c.pattern;
    }
}

TEST_F(LanguageTest, PatternsShareTheNodesOfTheirCommonBeginning)
{
    ASSERT_EQ(RunCommand("(defrule r1 (a ?x) =>)"), "");
    ASSERT_EQ(RunCommand("(defrule r2 (a ?y) =>)"), "");
    EXPECT_EQ(TreeOf(Network("a")), "[1 s0: length(s0 == 1)]*");
    ASSERT_EQ(RunCommand("(defrule r3 (a $?x b c) =>)"), "");
    ASSERT_EQ(RunCommand("(defrule r4 (a $?x b d) =>)"), "");
    // New nodes go in front of their level.
    EXPECT_EQ(TreeOf(Network("a")), "[1 s0: length(s0 >= 2)]{[2 s0: const-fixed(s0 e1 =)[b]]{[3 s0: "
                                     "const-fixed(s0 e0 =)[d]]* [3 s0: const-fixed(s0 e0 =)[c]]*}} "
                                     "[1 s0: length(s0 == 1)]*");
    RunCommand("(undefrule r4)");
    EXPECT_EQ(TreeOf(Network("a")), "[1 s0: length(s0 >= 2)]{[2 s0: const-fixed(s0 e1 =)[b]]{[3 s0: "
                                     "const-fixed(s0 e0 =)[c]]*}} [1 s0: length(s0 == 1)]*");
    RunCommand("(undefrule r1)");
    EXPECT_EQ(TreeOf(Network("a")), "[1 s0: length(s0 >= 2)]{[2 s0: const-fixed(s0 e1 =)[b]]{[3 s0: "
                                     "const-fixed(s0 e0 =)[c]]*}} [1 s0: length(s0 == 1)]*");
    RunCommand("(undefrule r3)");
    RunCommand("(undefrule r2)");
    EXPECT_EQ(Network("a"), nullptr);
    // With no pattern left the template may be deleted again.
    EXPECT_EQ(RunCommand("(undeftemplate a)"), "");
    EXPECT_EQ(LookupDeftemplate("a"), nullptr);
}

TEST_F(LanguageTest, AStopNodeWithLongerPatternsBelowStaysWhenItsRuleGoes)
{
    RunCommand("(deftemplate p (slot x) (slot y))");
    ASSERT_EQ(RunCommand("(defrule short (p (x 1)) =>)"), "");
    ASSERT_EQ(RunCommand("(defrule long (p (x 1) (y 2)) =>)"), "");
    EXPECT_EQ(TreeOf(Network("p")), "[0 s0: const-slot(s0 =)[1]]*{[0 s1: const-slot(s1 =)[2]]*}");
    RunCommand("(undefrule short)");
    EXPECT_EQ(TreeOf(Network("p")), "[0 s0: const-slot(s0 =)[1]]{[0 s1: const-slot(s1 =)[2]]*}");
}

TEST_F(LanguageTest, RulesShareJoinsUntilTheirFirstDifference)
{
    ASSERT_EQ(RunCommand("(defrule r1 (a ?x) (b ?x) (c ?x) =>)"), "");
    ASSERT_EQ(RunCommand("(defrule r2 (a ?x) (b ?x) (d ?x) =>)"), "");
    ASSERT_EQ(RunCommand("(defrule r3 (a ?x) (e) (c ?x) =>)"), "");
    struct defrule *r1 = Rule("r1");
    struct defrule *r2 = Rule("r2");
    struct defrule *r3 = Rule("r3");
    EXPECT_EQ(r1->lastJoin->parent, r2->lastJoin->parent);
    EXPECT_NE(r1->lastJoin, r2->lastJoin);
    EXPECT_EQ(r1->lastJoin->parent->parent, r3->lastJoin->parent->parent);
    EXPECT_NE(r1->lastJoin->parent, r3->lastJoin->parent);
    // A rule whose every CE matches an existing one still gets a last join
    // of its own.
    ASSERT_EQ(RunCommand("(defrule r4 (a ?x) (b ?x) (c ?x) =>)"), "");
    EXPECT_NE(Rule("r4")->lastJoin, r1->lastJoin);
    EXPECT_EQ(Rule("r4")->lastJoin->parent, r1->lastJoin->parent);
    // Deleting a rule removes only the joins below the point where it parts.
    RunCommand("(undefrule r2)");
    EXPECT_EQ(r1->lastJoin->parent->firstChild, Rule("r4")->lastJoin);
    EXPECT_EQ(Rule("r4")->lastJoin->nextSibling, r1->lastJoin);
    EXPECT_EQ(r1->lastJoin->nextSibling, nullptr);
}

TEST_F(LanguageTest, NegatedGroupsCloseIntoAJoinOfTheirOwn)
{
    ASSERT_EQ(RunCommand("(defrule r (p) (not (and (a) (b))) (q) =>)"), "");
    struct joinNode *q = Rule("r")->lastJoin;
    struct joinNode *closer = q->parent;
    ASSERT_TRUE(closer->rightIsJoin);
    struct joinNode *b = static_cast<struct joinNode *>(closer->rightInput);
    struct joinNode *a = b->parent;
    struct joinNode *p = a->parent;
    EXPECT_EQ(closer->parent, p);
    EXPECT_EQ(b->firstChild, closer);
    EXPECT_TRUE(p->isFirst);
    EXPECT_EQ(p->depth, 1u);
    EXPECT_EQ(a->depth, 2u);
    EXPECT_EQ(b->depth, 3u);
    EXPECT_EQ(closer->depth, 2u);
    EXPECT_EQ(q->depth, 3u);
    // The closing join stands first among the children of the group start.
    EXPECT_EQ(p->firstChild, closer);
    EXPECT_EQ(closer->nextSibling, a);
    EXPECT_EQ(CountPatternJoins(q), 4);
}

TEST_F(LanguageTest, TestsFoldIntoThePositivePatternBeforeThem)
{
    ASSERT_EQ(RunCommand("(defrule r (a ?x) (not (b)) (test (> ?x 1)) =>)"), "");
    struct joinNode *last = Rule("r")->lastJoin;
    ASSERT_TRUE(last->isNegated);
    EXPECT_EQ(last->joinTest, nullptr);
    ASSERT_NE(last->parent->joinTest, nullptr);
    EXPECT_EQ(TestText(last->parent->joinTest), "(> join-fixed(p1 s0 b0) 1)");
    EXPECT_EQ(CountJoins(Rule("r")), 2);
    // (test (and ...)) counts its two calls towards the complexity.
    ASSERT_EQ(RunCommand("(defrule c (a ?x) (test (and (> ?x 1) (< ?x 5))) =>)"), "");
    EXPECT_EQ(Rule("c")->complexity, 1u + 2u);
}

TEST_F(LanguageTest, DisjunctsAreRecordsOfOneRule)
{
    ASSERT_EQ(RunCommand("(defrule r (a) (or (b) (c)) => (printout t x crlf))"), "");
    struct defrule *rule = Rule("r");
    ASSERT_NE(rule->nextDisjunct, nullptr);
    EXPECT_EQ(rule->nextDisjunct->nextDisjunct, nullptr);
    EXPECT_EQ(rule->nextDisjunct->header.prettyForm, nullptr);
    EXPECT_EQ(rule->nextDisjunct->header.name, rule->header.name);
    ASSERT_EQ(RunCommand("(defrule s (d) =>)"), "");
    EXPECT_EQ(rule->nextDisjunct->header.next, &Rule("s")->header);
    EXPECT_EQ(Listed("(list-defrules)"), "r\ns\nFor a total of 2 defrules.\n");
    RunCommand("(undefrule r)");
    EXPECT_EQ(Network("b"), nullptr);
    EXPECT_EQ(Network("c"), nullptr);
    EXPECT_EQ(Listed("(list-defrules)"), "s\nFor a total of 1 defrule.\n");
}

TEST_F(LanguageTest, MultifieldItemsTryEveryLengthLongestFirst)
{
    ASSERT_EQ(RunCommand("(defrule r (a $?x ?y $?z) =>)"), "");
    Assert("a", "1 2 3");
    struct patternNodeBase *stop = Rule("r")->lastJoin->rightInput == nullptr
                                       ? nullptr
                                       : static_cast<struct patternNodeBase *>(Rule("r")->lastJoin->rightInput);
    ASSERT_NE(stop, nullptr);
    std::vector<std::string> matches;
    for (struct partialMatchRecord *match = stop->alphaFirst; match != nullptr; match = match->next) {
        std::string ranges;
        for (struct fieldRangeMarker *marker = match->bindings[0].alpha->markers; marker != nullptr;
             marker = marker->next)
            ranges += Cat({std::to_string(marker->itemIndex), ":", std::to_string(marker->rangeStart), "-",
                           std::to_string(marker->rangeEnd), " "});
        int32_t extent = -1;
        int32_t y = AdjustedFieldIndex(match->bindings[0].alpha->markers, 1, 0, &extent);
        matches.push_back(Cat({ranges, "y@", std::to_string(y)}));
    }
    EXPECT_EQ(matches, (std::vector<std::string>{"0:0-1 2:3-2 y@2", "0:0-0 2:2-2 y@1", "0:0--1 2:1-2 y@0"}));
    EXPECT_EQ(Agenda(), "0      r: f-0\n0      r: f-0\n0      r: f-0\nFor a total of 3 activations.\n");
}

TEST_F(LanguageTest, AJoinOnSlot130ComparesSlot130)
{
    std::string slots;
    for (int i = 1; i <= 140; i++) slots += Cat({" (slot s", std::to_string(i), ")"});
    ASSERT_EQ(RunCommand(Cat({"(deftemplate wide", slots, ")"})), "");
    ASSERT_EQ(RunCommand("(defrule r (wide (s130 ?v)) (wide (s2 ?v)) =>)"), "");
    RunCommand("(assert (wide (s130 x) (s2 y)))");
    EXPECT_EQ(Agenda(), "");
    RunCommand("(assert (wide (s2 x) (s3 z)))");
    EXPECT_EQ(Agenda(), "0      r: f-0,f-1\nFor a total of 1 activation.\n");
}

// A rule deleted while a run fires it keeps its record until the run has
// moved on, and is freed then.
TEST_F(LanguageTest, ARuleDeletedWhileFiringIsReclaimedAfterwards)
{
    ASSERT_EQ(RunCommand("(defrule r (a) (or (b) (c)) => (printout t x crlf))"), "");
    struct defrule *rule = Rule("r");
    struct defrule *second = rule->nextDisjunct;
    SYMBOL_HN *name = rule->header.name;
    int32_t held = name->count;
    ExecutingRule = second;
    RunCommand("(undefrule r)");
    EXPECT_EQ(LookupDefrule("r"), nullptr);
    // The executing disjunct is still readable.
    EXPECT_STREQ(ValueToString(second->header.name), "r");
    EXPECT_NE(second->actions, nullptr);
    FlushGarbageMatches();
    EXPECT_STREQ(ValueToString(second->header.name), "r");
    // The first disjunct's count of the name is gone, the running one's not.
    EXPECT_EQ(name->count, held - 1);
    ExecutingRule = nullptr;
    FlushGarbageMatches();
    EXPECT_EQ(name->count, held - 2);
}

// A rule defined after its facts is filled from the memories that exist;
// the stop node of an existing pattern on the way keeps its one match.
TEST_F(LanguageTest, ARuleDefinedAfterItsFactsIsFilledOnce)
{
    RunCommand("(deftemplate p (slot name) (slot age))");
    ASSERT_EQ(RunCommand("(defrule old (p (name bob)) =>)"), "");
    RunCommand("(assert (p (name bob) (age 3)))");
    ASSERT_EQ(RunCommand("(defrule new (p (name bob) (age 3)) =>)"), "");
    auto *oldStop = static_cast<struct patternNodeBase *>(Rule("old")->lastJoin->rightInput);
    int alphaMatches = 0;
    for (struct partialMatchRecord *match = oldStop->alphaFirst; match != nullptr; match = match->next)
        alphaMatches++;
    EXPECT_EQ(alphaMatches, 1);
    int links = 0;
    for (struct patternMatchLink *link = NextFact(nullptr)->patternMatches; link != nullptr; link = link->next)
        links++;
    EXPECT_EQ(links, 2);
    EXPECT_EQ(Agenda(), "0      new: f-0\n0      old: f-0\nFor a total of 2 activations.\n");
    // The marks of the new rule's network are gone afterwards.
    EXPECT_FALSE(Rule("new")->lastJoin->needsInitialize);
    EXPECT_FALSE(static_cast<struct patternNodeBase *>(Rule("new")->lastJoin->rightInput)->initialize);
}

// The logical join is the join at the depth of the number of logical CEs;
// its partial matches carry a slot for the entities they support.
TEST_F(LanguageTest, TheLogicalJoinIsFoundByItsDepth)
{
    ASSERT_EQ(RunCommand("(defrule r (logical (a ?x) (not (and (b ?x) (c ?x)))) (d ?x) =>)"), "");
    struct defrule *rule = Rule("r");
    ASSERT_NE(rule->logicalJoin, nullptr);
    EXPECT_EQ(rule->logicalJoin->depth, 2u);
    EXPECT_TRUE(rule->logicalJoin->rightIsJoin);
    EXPECT_TRUE(rule->logicalJoin->isLogical);
    RunCommand("(assert (a 1))");
    ASSERT_NE(rule->logicalJoin->betaMemory, nullptr);
    EXPECT_TRUE(rule->logicalJoin->betaMemory->hasDependentsSlot);
    // A second rule may share the logical join only while it is logical
    // or empty: this one shares it, being logical already.
    ASSERT_EQ(RunCommand("(defrule s (logical (a ?x) (not (and (b ?x) (c ?x)))) (e ?x) =>)"), "");
    EXPECT_EQ(Rule("s")->logicalJoin, rule->logicalJoin);
    // A rule whose logical CE would share a non-logical join holding matches
    // gets joins of its own from there on.
    ASSERT_EQ(RunCommand("(defrule plain (f ?x) (g ?x) (h) =>)"), "");
    RunCommand("(assert (f 1) (g 1))");
    ASSERT_EQ(RunCommand("(defrule lgc (logical (f ?x) (g ?x)) (i) =>)"), "");
    EXPECT_NE(Rule("lgc")->logicalJoin, Rule("plain")->lastJoin->parent);
    EXPECT_EQ(Rule("lgc")->logicalJoin->parent, Rule("plain")->lastJoin->parent->parent);
}
