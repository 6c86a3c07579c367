// objrtmch.cpp: the entry of changes to the object pattern network and the
// match delay. No rule matches objects yet, so there is no network to drive:
// a change marks the pass (so that reactive instances cannot change while it
// runs) and ends by removing what lost its logical support.
#include "objrtmch.h"

#include "factmngr.h"
#include "lgcldpnd.h"

namespace {

short ActionInProgress = 0;
short MatchDelayed = 0;

} // namespace

int NotifyObjectNetwork(int action, INSTANCE_REC *instance, int32_t slotId)
{
    (void)action;
    (void)instance;
    (void)slotId;
    if (PatternMatchingInProgress) return 0;
    PatternMatchingInProgress = 1;
    ActionInProgress = 1;
    ActionInProgress = 0;
    PatternMatchingInProgress = 0;
    return PurgeUnsupportedEntities();
}

int ObjectNetworkActionInProgress(void) { return ActionInProgress; }

int SwitchObjectMatchDelay(int on)
{
    int previous = MatchDelayed;
    MatchDelayed = (short)(on != 0);
    if (!MatchDelayed) NotifyObjectNetwork(0, nullptr, -1);
    return previous;
}

int ObjectMatchDelayActive(void) { return MatchDelayed; }
