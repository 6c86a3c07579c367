/* default.h: the default and default-dynamic attributes of slots, and the
   default derived from a slot's constraint record when none is given. */
#ifndef DEFAULT_H
#define DEFAULT_H

#include "constrnt.h"
#include "evaluatn.h"

#ifdef __cplusplus
extern "C" {
#endif

struct expr;

/* Reads the values up to ")" and returns them as a chain (evaluated now for
   a static default when asked); ?NONE and ?DERIVE set their flags and give
   no chain; an error sets the error flag and gives none. */
struct expr *ParseDefaultAttribute(const char *logicalName, int multifield, int dynamic, int evaluate,
                                   int *noneGiven, int *deriveGiven, int *error);
/* The value a slot takes when no default is given. */
void DefaultFromConstraint(CONSTRAINT_RECORD *record, DATA_OBJECT *value, int multifield);

#ifdef __cplusplus
}
#endif

#endif
