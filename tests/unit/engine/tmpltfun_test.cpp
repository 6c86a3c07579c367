// tmpltfun_test.cpp: the slot names of modify and duplicate calls in rule
// actions resolved against the template the fact variable's pattern names.
#include <string>

#include "rule_lhs_harness.h"

using enginetest::LanguageTest;
using enginetest::ParsedLhs;
using enginetest::RunCommand;

namespace {

// Parses a modify call from text, resolves its slot names against a parsed rule condition and
// compares the outcome with a table of cases. Resolve does this for one call and packs the return
// code, the error text and the resulting slot list into a Resolution. The test parses one
// left-hand side and shares it among the cases, so it is freed only after the last one.
struct Resolution {
    int result;
    std::string errors;
    std::string slots; // each slot change's value after resolution
};

Resolution Resolve(const std::string &call, struct ruleLhsNode *lhs)
{
    Resolution resolution;
    enginetest::Writes().clear();
    BeginStringInput("modify-call", call.c_str(), 0);
    EXPRESSION *parsed = ParseParenthesizedCall("modify-call");
    EndStringInput("modify-call");
    // A call that does not parse gives -1, which is neither of the results 0 and 1 that the cases
    // expect from resolving.
    if (parsed == nullptr) return {-1, enginetest::TextOf("werror"), ""};
    resolution.result = ResolveModifySlotNames(parsed, "modify", lhs);
    resolution.errors = enginetest::TextOf("werror");
    // The first argument is the fact variable, so the slot changes start at the second.
    for (EXPRESSION *slotChange = parsed->argList->nextArg; slotChange != nullptr;
         slotChange = slotChange->nextArg) {
        if (!resolution.slots.empty()) resolution.slots += " ";
        // A resolved slot has become an INTEGER holding its position; an unresolved one still
        // holds its name.
        resolution.slots += (slotChange->type == INTEGER) ? std::to_string(ValueToLong(slotChange->value))
                                                          : ValueToString(slotChange->value);
    }
    // The slot texts were copied into strings above, so the tree can go; clearing the flag keeps a
    // failed case from affecting the next.
    FreeExpressionTree(parsed);
    FlagEvaluationError(0);
    return resolution;
}

} // namespace

TEST_F(LanguageTest, ModifySlotNamesResolveThroughTheBoundPattern)
{
    RunCommand("(clear)");
    RunCommand("(deftemplate person (slot name) (slot age (type INTEGER)) (multislot kids))");
    // ?f and ?h name template patterns, ?h inside a logical group; ?g names a pattern without a
    // deftemplate, and ?n holds a slot value, not a fact.
    ParsedLhs lhs = enginetest::ParseLhs("?f <- (person (name ?n)) ?g <- (other ?n) (logical ?h <- (person)) =>");
    ASSERT_NE(lhs.root, nullptr) << lhs.errors;
    // Positions count from 0 in deftemplate order: name 0, age 1, kids 2. So changes to age, kids
    // and name give "1 2 0", whatever their order in the call. In the failing cases the result is
    // 0 and the slot keeps its name.
    const struct {
        const char *call;
        int result;
        const char *errors;
        const char *slots;
    } cases[] = {
        {"(modify ?f (age 3) (kids a b) (name x))", 1, "", "1 2 0"},
        {"(modify ?h (kids))", 1, "", "2"},
        {"(modify ?f (agee 3))", 0,
         "\n[TMPLTDEF1] Invalid slot agee not defined in corresponding deftemplate person.\n", "agee"},
        {"(modify ?f (name (create$ a b)))", 0,
         "\n[TMPLTDEF2] The single field slot name can only contain a single field value.\n", "name"},
        {"(modify ?f (name a b))", 0,
         "\n[TMPLTDEF2] The single field slot name can only contain a single field value.\n", "name"},
        {"(modify ?f (age x))", 0,
         "\n[CSTRNCHK1] A literal slot value found in the modify command\n"
         "does not match the allowed types for slot age.\n",
         "age"},
        // An ordered pattern, or a variable bound to no pattern: left to run time.
        {"(modify ?g (x 1))", 1, "", "x"},
        {"(modify ?n (x 1))", 1, "", "x"},
    };
    for (const auto &each : cases) {
        Resolution resolution = Resolve(each.call, lhs.root);
        EXPECT_EQ(resolution.result, each.result) << each.call;
        EXPECT_EQ(resolution.errors, each.errors) << each.call;
        EXPECT_EQ(resolution.slots, each.slots) << each.call;
    }
    enginetest::FreeLhs(&lhs);
}
