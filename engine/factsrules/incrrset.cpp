// incrrset.cpp: incremental reset: a rule defined while facts and instances
// exist is filled from the memories that already exist. Only the joins and
// pattern nodes created for the rule are marked, so the entities sent
// through the networks again reach nothing else.
#include "incrrset.h"

#include <vector>

#include "agenda.h"
#include "argacces.h"
#include "drive.h"
#include "factmngr.h"
#include "match.h"
#include "moduldef.h"
#include "pattern.h"
#include "prntutil.h"
#include "reteutil.h"
#include "router.h"
#include "rulebld.h"
#include "ruledef.h"

short IncrementalResetSetting = 1;
short IncrementalResetRunning = 0;

namespace {

struct joinNode *TowardsFirst(struct joinNode *join)
{
    return join->rightIsJoin ? static_cast<struct joinNode *>(join->rightInput) : join->parent;
}

void MarkPatternForReset(int parserIndex, struct patternNodeBase *node, int value)
{
    struct patternParserEntry *parser = PatternParserAt(parserIndex);
    if (parser == nullptr || parser->markForIncrementalReset == nullptr) return;
    parser->markForIncrementalReset(node, value);
}

void MarkRuleNetwork(struct defrule *rule, int value)
{
    for (struct defrule *disjunct = rule; disjunct != nullptr; disjunct = disjunct->nextDisjunct) {
        for (struct joinNode *join = disjunct->lastJoin; join != nullptr; join = TowardsFirst(join)) {
            if (!join->needsInitialize) continue;
            // A join that closes a negated group is cleared too: left marked,
            // it would pass for new when a later rule shares it, and the new
            // joins below it would not be filled from its memory.
            join->needsInitialize = (unsigned)(value & 1);
            if (join->rightIsJoin) continue;
            MarkPatternForReset((int)join->rightParserIndex, static_cast<struct patternNodeBase *>(join->rightInput),
                                value);
        }
    }
}

// Fills a new join from the memory it is entered from. A join shared by
// several disjuncts of the rule is met once per disjunct: only the first
// meeting fills it, since a filled join already passed its matches on.
void PrimeJoin(struct joinNode *join)
{
    if (join->betaMemory != nullptr) return;
    if (join->isFirst) {
        auto *node = static_cast<struct patternNodeBase *>(join->rightInput);
        for (struct partialMatchRecord *match = node->alphaFirst; match != nullptr; match = match->next)
            PropagateIntoJoin(match, join, ENTER_FROM_RIGHT);
        return;
    }
    for (struct partialMatchRecord *match = join->parent->betaMemory; match != nullptr; match = match->next)
        if (!match->isBlocked) PropagateIntoJoin(match, join, ENTER_FROM_LEFT);
}

void PrimeNewJoins(struct defrule *disjunct)
{
    // The joins are filled from the first towards the last: a join that
    // closes a negated group comes after the group's own joins (and an outer
    // group after an inner one), so it finds the group's matches already
    // there and does not let a match through only to block it again (an
    // auto-focus rule would push its module for an activation dropped at
    // once).
    std::vector<struct joinNode *> joins;
    for (struct joinNode *join = disjunct->lastJoin; join != nullptr; join = TowardsFirst(join)) joins.push_back(join);
    for (auto at = joins.rbegin(); at != joins.rend(); ++at) {
        struct joinNode *join = *at;
        if (join->needsInitialize) {
            bool existingInput =
                join->isFirst ? AlphaMemoryPredatesReset(static_cast<struct patternNodeBase *>(join->rightInput))
                              : !join->parent->needsInitialize;
            if (existingInput) PrimeJoin(join);
        } else if (join->activatedRule == disjunct) {
            for (struct partialMatchRecord *match = join->betaMemory; match != nullptr; match = match->next)
                if (!match->isBlocked) PostActivation(disjunct, match);
        }
    }
}

bool AnyModuleHasRules()
{
    bool found = false;
    PushCurrentModule();
    for (struct defmodule *module = GetNextDefmodule(nullptr); module != nullptr && !found;
         module = GetNextDefmodule(module)) {
        SetCurrentModule(module);
        found = NextDefrule(nullptr) != nullptr;
    }
    PopCurrentModule();
    return found;
}

} // namespace

void IncrementalReset(struct defrule *rule)
{
    if (!IncrementalResetSetting) return;
    MarkRuleNetwork(rule, 1);
    IncrementalResetRunning = 1;
    // The join tests met while priming may not assert or retract, as in
    // any drive; each pattern network guards its own drive below.
    short matching = PatternMatchingInProgress;
    PatternMatchingInProgress = 1;
    for (struct defrule *disjunct = rule; disjunct != nullptr; disjunct = disjunct->nextDisjunct)
        PrimeNewJoins(disjunct);
    PatternMatchingInProgress = matching;
    for (struct patternParserEntry *parser = FirstPatternParser(); parser != nullptr; parser = parser->next)
        if (parser->incrementalReset != nullptr) parser->incrementalReset();
    IncrementalResetRunning = 0;
    MarkRuleNetwork(rule, 0);
}

int GetIncrementalReset(void) { return IncrementalResetSetting; }

int SetIncrementalReset(int value)
{
    if (AnyModuleHasRules()) return -1;
    int old = IncrementalResetSetting;
    IncrementalResetSetting = value ? 1 : 0;
    return old;
}

int GetIncrementalResetCommand(void)
{
    VerifyArgumentCount("get-incremental-reset", EXACTLY, 0);
    return GetIncrementalReset();
}

int SetIncrementalResetCommand(void)
{
    int old = GetIncrementalReset();
    if (VerifyArgumentCount("set-incremental-reset", EXACTLY, 1) == -1) return old;
    if (AnyModuleHasRules()) {
        WriteErrorHeader("INCRRSET", 1, 0);
        WriteToLogicalName(LN_WERROR, "The incremental reset behavior cannot be changed with rules loaded.\n");
        FlagEvaluationError(1);
        return old;
    }
    int on = SwitchArgument(1);
    if (on >= 0) SetIncrementalReset(on);
    return old;
}
