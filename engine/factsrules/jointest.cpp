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

struct joinTestPlan *PlanJoinTest(struct expr *test)
{
    if (test == nullptr) return nullptr;
    struct expr *conjunct = test;
    bool single = true;
    if (test->type == FUNCTION_CALL && test->value == FunctionRecordOfAnd) {
        conjunct = test->argList;
        single = false;
    }
    std::vector<struct factJoinComparison> comparisons;
    for (; conjunct != nullptr; conjunct = single ? nullptr : conjunct->nextArg) {
        struct factJoinComparison comparison;
        if (!DecodeFactJoinComparison(conjunct, &comparison)) break;
        comparisons.push_back(comparison);
    }
    if (comparisons.empty()) return nullptr;
    // Like the join indexes, plans live outside the engine's memory pools,
    // so the memory figures a program sees do not change with them.
    auto *plan = new joinTestPlan;
    plan->test = test;
    plan->rest = conjunct;
    plan->count = (uint32_t)comparisons.size();
    plan->comparisons = new factJoinComparison[comparisons.size()];
    std::copy(comparisons.begin(), comparisons.end(), plan->comparisons);
    return plan;
}

void ReleaseJoinTestPlan(struct joinTestPlan *plan)
{
    if (plan == nullptr) return;
    delete[] plan->comparisons;
    delete plan;
}
