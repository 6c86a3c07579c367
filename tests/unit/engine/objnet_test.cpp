// objnet_test.cpp: the shape of the object pattern network: shared test
// steps and alpha nodes, the order of a group's nodes, what removing the
// rules leaves (nothing, and the classes' busy counts as they were), and
// matching across a wrap of the pass counter.
#include <cstdint>
#include <string>

#include "rule_lhs_harness.h"

extern "C" {
#include "classcom.h"
#include "objrtbld.h"
#include "objrtfnx.h"
#include "objrtmch.h"
#include "agenda.h"
#include "ruledef.h"
}

using enginetest::Cat;
using enginetest::LanguageTest;
using enginetest::RunCommand;

namespace {

const char *const Classes =
    "(defclass A (is-a USER) (role concrete) (pattern-match reactive) (slot x (create-accessor write))\n"
    "   (multislot m (create-accessor write)))\n"
    "(defclass B (is-a A) (role concrete) (pattern-match reactive))\n";

// Loads constructs from a text; true when every one loaded.
bool Load(const std::string &text)
{
    BeginStringInput("objnet", text.c_str(), 0);
    int loaded = LoadConstructsFromSource("objnet");
    EndStringInput("objnet");
    return loaded == 1;
}

std::string StepText(const OBJECT_PATTERN_NODE *node)
{
    std::string test;
    if (node->networkTest != nullptr) {
        const struct expr *e = node->networkTest;
        if (e->type == OBJ_PATTERN_CONSTANT) {
            struct objectConstantTest record;
            ReadObjectTestRecord(e->value, &record, OBJECT_TEST_WORDS(objectConstantTest));
            test = (record.flags & OBJ_PASS_IF_EQUAL) ? " =" : " !=";
        } else {
            test = " ?";
        }
    }
    unsigned alphas = 0;
    for (OBJECT_ALPHA_NODE *alpha = node->alphaNodes; alpha != nullptr; alpha = alpha->nextInGroup) alphas++;
    return Cat({"[", std::to_string(node->slotNameId), ".", std::to_string(node->whichField),
                node->multifieldNode ? "$" : "", test, alphas != 0 ? " *" + std::to_string(alphas) : "", "]"});
}

// Each node of a level in order, the level below it in braces.
std::string TreeOf(const OBJECT_PATTERN_NODE *level)
{
    std::string text;
    for (const OBJECT_PATTERN_NODE *node = level; node != nullptr; node = node->rightNode) {
        if (!text.empty()) text += " ";
        text += StepText(node);
        if (node->nextLevel != nullptr) text += Cat({"{", TreeOf(node->nextLevel), "}"});
    }
    return text;
}

unsigned AlphaCount()
{
    unsigned count = 0;
    for (OBJECT_ALPHA_NODE *alpha = GetObjectNetworkTerminalPointer(); alpha != nullptr; alpha = alpha->nextTerminal)
        count++;
    return count;
}

// The text a listing command writes to "wdisplay".
std::string Listing(const char *command)
{
    enginetest::Writes().clear();
    ExecuteCommandString(command);
    std::string text;
    for (const auto &write : enginetest::Writes())
        if (write.logicalName == "wdisplay") text += write.text;
    return text;
}

uint32_t BusyCount(const char *className) { return LookupVisibleDefclass(className)->busyCount; }

} // namespace

TEST_F(LanguageTest, ObjectPatternsShareStepsAndAlphaNodes)
{
    RunCommand("(clear)");
    ASSERT_TRUE(Load(Classes));
    uint32_t slotX = (uint32_t)SlotIdOfName(InternSymbol("x"));
    ASSERT_TRUE(Load("(defrule one (object (is-a A) (x 1)) =>)\n"
                     "(defrule same (object (is-a A) (x 1)) =>)\n"
                     "(defrule two (object (is-a A) (x 2)) =>)\n"
                     "(defrule test (object (is-a A) (x ?v&:(> ?v 0))) =>)\n"
                     "(defrule subclass (object (is-a B) (x 1)) =>)\n"
                     "(defrule tail (object (m $? a)) =>)\n"));
    std::string x = std::to_string(slotX);
    uint32_t slotM = (uint32_t)SlotIdOfName(InternSymbol("m"));
    std::string m = std::to_string(slotM);
    // Positive constant tests of a field stand after its other tests; equal
    // paths with equal class sets share one alpha node, another class set
    // ends at the same step with an alpha node of its own. A lone multifield
    // item becomes one step holding the slot's length test.
    EXPECT_EQ(TreeOf(GetObjectNetworkPointer()),
              Cat({"[", m, ".1 ?]{[", m, ".2 = *1]} [", x, ".1 ? *1] [", x, ".1 = *1] [", x, ".1 = *2]"}));
    EXPECT_EQ(AlphaCount(), 5u);
}

TEST_F(LanguageTest, RemovingObjectPatternsLeavesTheNetworkAsItWas)
{
    RunCommand("(clear)");
    ASSERT_TRUE(Load(Classes));
    uint32_t busyA = BusyCount("A"), busyB = BusyCount("B");
    ASSERT_TRUE(Load("(defrule r1 (object (is-a A) (x 1) (m $? b $?)) =>)\n"
                     "(defrule r2 (object (is-a B)) (object (x ?x)) =>)\n"));
    EXPECT_NE(GetObjectNetworkPointer(), nullptr);
    EXPECT_GT(BusyCount("A"), busyA);
    EXPECT_GT(BusyCount("B"), busyB);
    RunCommand("(make-instance [i] of B (x 1) (m a b))");
    RunCommand("(undefrule r1)");
    EXPECT_NE(GetObjectNetworkPointer(), nullptr);
    RunCommand("(undefrule r2)");
    EXPECT_EQ(GetObjectNetworkPointer(), nullptr);
    EXPECT_EQ(GetObjectNetworkTerminalPointer(), nullptr);
    // The instance no longer holds matches of the removed patterns.
    auto *instance = static_cast<INSTANCE_REC *>(LookupInstanceNamed(InternSymbol("i")));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->patternMatches, nullptr);
    EXPECT_EQ(instance->busyCount, 0u);
    RunCommand("(unmake-instance [i])");
    EXPECT_EQ(BusyCount("A"), busyA);
    EXPECT_EQ(BusyCount("B"), busyB);
    EXPECT_EQ(RunCommand("(undefclass B)"), "");
}

TEST_F(LanguageTest, MatchingGoesOnAcrossAWrapOfThePassCounter)
{
    RunCommand("(clear)");
    ASSERT_TRUE(Load(Classes));
    // No instance of C is made: a pass that took the marks its alpha node
    // kept from before the wrap for marks of its own would reach it.
    ASSERT_TRUE(Load("(defclass C (is-a USER) (role concrete) (pattern-match reactive))\n"
                     "(defrule one (object (is-a A) (x 1)) =>)\n"
                     "(defrule any (object (is-a B)) =>)\n"
                     "(defrule c-only (object (is-a C)) =>)\n"));
    EXPECT_EQ(RunCommand("(make-instance [before] of A (x 1))"), "[before]\n");
    CurrentObjectPass = UINT32_MAX - 1;
    RunCommand("(make-instance [last] of A (x 1))");
    EXPECT_EQ(CurrentObjectPass, UINT32_MAX);
    RunCommand("(make-instance [wrapped] of B (x 1))");
    EXPECT_EQ(CurrentObjectPass, 1u);
    RunCommand("(make-instance [after] of A (x 1))");
    EXPECT_EQ(Listing("(agenda)"), "0      one: [after]\n"
                                      "0      one: [wrapped]\n"
                                      "0      any: [wrapped]\n"
                                      "0      one: [last]\n"
                                      "0      one: [before]\n"
                                      "For a total of 5 activations.\n");
}
