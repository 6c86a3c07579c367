// retract.cpp: retraction in the join network. Without rule patterns no
// entity holds pattern-match links and no partial match is waiting, so there
// is nothing to remove or free.
#include "retract.h"

void RetractEntityMatches(struct patternMatchLink *) {}
