/* insqypsr.h: the parser of the instance-set query functions: the member
   variables with their class restrictions, the query and the action, and
   the member variable references turned into reads of the query's
   instances (errors INSQYPSR). */
#ifndef INSQYPSR_H
#define INSQYPSR_H

#include "expressn.h"

#ifdef __cplusplus
extern "C" {
#endif

/* any-instancep, find-instance and find-all-instances. */
EXPRESSION *ParseQueryWithoutAction(EXPRESSION *call, const char *logicalName);
/* do-for-instance, do-for-all-instances and delayed-do-for-all-instances. */
EXPRESSION *ParseQueryWithAction(EXPRESSION *call, const char *logicalName);

#ifdef __cplusplus
}
#endif

#endif
