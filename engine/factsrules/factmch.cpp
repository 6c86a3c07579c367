// factmch.cpp: matching facts against the fact pattern network. A template's
// network is empty until rule patterns use it, so an asserted fact stops at
// its template.
#include "factmch.h"

#include "expressn.h"
#include "factmngr.h"
#include "multifld.h"

void DriveFactThroughNetwork(struct factRecord *, struct factPatternNode *, int,
                             struct fieldRangeMarker *, struct fieldRangeMarker *)
{
}

int EvaluateFactStoreMultifield(void *, DATA_OBJECT *result)
{
    EvaluateIntoMultifield(result, CurrentCallExpression->argList, 0);
    return 1;
}
