// engine.cpp: the run engine's state, the watch items of runs, and rule
// breakpoints.
#include "engine.h"

#include "ruledef.h"
#include "watch.h"

struct defrule *ExecutingRule = nullptr;
short StatisticsWatchFlag = 0;
short FocusWatchFlag = 0;

void SetupRunEngine(void)
{
    RegisterWatchItem("statistics", 0, &StatisticsWatchFlag, 20, nullptr, nullptr);
    RegisterWatchItem("focus", 0, &FocusWatchFlag, 0, nullptr, nullptr);
}

void SetRuleBreakpoint(struct defrule *rule)
{
    for (; rule != nullptr; rule = rule->nextDisjunct) rule->breakpoint = 1;
}

int ClearRuleBreakpoint(struct defrule *rule)
{
    int had = 0;
    for (; rule != nullptr; rule = rule->nextDisjunct) {
        if (rule->breakpoint) had = 1;
        rule->breakpoint = 0;
    }
    return had;
}

int RuleHasBreakpoint(struct defrule *rule) { return rule->breakpoint; }
