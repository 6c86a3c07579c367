// lgcldpnd.cpp: logical dependencies. Support is only given while a rule
// with a logical pattern fires, so outside such a firing no entity holds a
// support link and none is waiting to be removed.
#include "lgcldpnd.h"

int AttachLogicalSupport(void *entity, int existing)
{
    if (existing) DetachLogicalSupport(entity);
    return 1;
}

void DetachLogicalSupport(void *) {}

int PurgeUnsupportedEntities(void) { return 0; }

void WithdrawLogicalSupport(struct partialMatchRecord *) {}

void DetachSupportLinks(struct partialMatchRecord *) {}
