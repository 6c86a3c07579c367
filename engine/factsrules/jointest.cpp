// jointest.cpp: the plans of join tests. A test is a single conjunct or a
// call of "and"; its conjuncts are evaluated in order and the first false
// one decides, so a leading run of comparisons that cannot fail with an
// error may be evaluated on its own before the rest, with the same result
// and the same errors at the same moment.
#include "jointest.h"

#include <algorithm>
#include <vector>

#include "evaluatn.h"
#include "expressn.h"

namespace {

// The leading run of comparisons of one kind that a decoder accepts.
template <typename Comparison, typename Decoder>
std::vector<Comparison> LeadingComparisons(struct expr **conjunct, bool single, Decoder decode)
{
    std::vector<Comparison> comparisons;
    for (; *conjunct != nullptr; *conjunct = single ? nullptr : (*conjunct)->nextArg) {
        Comparison comparison;
        if (!decode(*conjunct, &comparison)) break;
        comparisons.push_back(comparison);
    }
    return comparisons;
}

template <typename Comparison> Comparison *CopyOf(const std::vector<Comparison> &comparisons)
{
    if (comparisons.empty()) return nullptr;
    auto *copy = new Comparison[comparisons.size()];
    std::copy(comparisons.begin(), comparisons.end(), copy);
    return copy;
}

} // namespace

struct joinTestPlan *PlanJoinTest(struct expr *test)
{
    if (test == nullptr) return nullptr;
    struct expr *conjunct = test;
    bool single = true;
    if (test->type == FUNCTION_CALL && test->value == FunctionRecordOfAnd) {
        conjunct = test->argList;
        single = false;
    }
    // A join's tests come from its own pattern's parser, so its comparisons
    // are all of facts or all of instances.
    auto facts = LeadingComparisons<struct factJoinComparison>(&conjunct, single, DecodeFactJoinComparison);
    std::vector<struct objectJoinComparison> objects;
    if (facts.empty())
        objects = LeadingComparisons<struct objectJoinComparison>(&conjunct, single, DecodeObjectJoinComparison);
    if (facts.empty() && objects.empty()) return nullptr;
    // Like the join indexes, plans live outside the engine's memory pools,
    // so the memory figures a program sees do not change with them.
    auto *plan = new joinTestPlan;
    plan->test = test;
    plan->rest = conjunct;
    plan->count = (uint32_t)(facts.size() + objects.size());
    plan->comparisons = CopyOf(facts);
    plan->objectComparisons = CopyOf(objects);
    return plan;
}

void ReleaseJoinTestPlan(struct joinTestPlan *plan)
{
    if (plan == nullptr) return;
    delete[] plan->comparisons;
    delete[] plan->objectComparisons;
    delete plan;
}

void PrepareEnteringJoinTest(struct enteringJoinTest *test, struct joinNode *join, struct partialMatchRecord *match,
                             int direction)
{
    test->plan = nullptr;
    test->complete = 0;
    const struct joinTestPlan *plan = join->testPlan;
    // A closing join's right matches are partial matches of its group, and
    // a plan made for another test than the join's own is not used.
    if (plan == nullptr || plan->test != join->joinTest || join->rightIsJoin) return;
    bool fromRight = direction != 0;
    uint32_t visible = 0;
    if (!fromRight) visible = join->isNegated ? match->bindCount - 1 : match->bindCount;
    bool read = plan->comparisons != nullptr
                    ? ReadFactJoinEnteringSide(plan->comparisons, plan->count, match, visible, fromRight, join,
                                               &test->side.facts)
                    : ReadObjectJoinEnteringSide(plan->objectComparisons, plan->count, match, visible, fromRight,
                                                 join, &test->side.objects);
    if (!read) return;
    if (plan->comparisons != nullptr) ResetFirstComparisonOutcome(plan->comparisons, &test->side.facts);
    test->plan = plan;
    test->complete = plan->rest == nullptr;
}
