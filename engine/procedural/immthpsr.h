/* immthpsr.h: the implicit methods of a generic function named after a
   system function: methods built from the function's argument restrictions
   that call the function itself. */
#ifndef IMMTHPSR_H
#define IMMTHPSR_H

#include "genrcfun.h"

#ifdef __cplusplus
extern "C" {
#endif

struct expr;

/* Gives a new generic function the implicit methods of the system function
   of its name; nothing when there is none. */
void AttachSystemMethods(DEFGENERIC *generic);
/* The methods of a restriction string (null: any arguments), each with a
   copy of the call node as its actions. */
void BuildSystemMethods(DEFGENERIC *generic, const char *restrictions, struct expr *callNode);
/* A temporary restriction with the classes of a restriction letter, no
   query; FreeParameterRestrictions frees it. */
RESTRICTION RestrictionFromLetter(int letter);

#ifdef __cplusplus
}
#endif

#endif
