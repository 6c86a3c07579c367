/* genrcexe.h: generic dispatch: running the first applicable method of a
   call, the applicability test with the class of each argument, the
   functions that continue with other methods, the watch traces, and the
   argument a restriction query tests (errors GENRCEXE). */
#ifndef GENRCEXE_H
#define GENRCEXE_H

#include "evaluatn.h"
#include "genrcfun.h"

#ifdef __cplusplus
extern "C" {
#endif

struct expr;
struct defclass;

/* The generic function of the innermost call, and the method now running
   (none at the top level and when a call found no method). */
extern DEFGENERIC *ActiveGeneric;
extern DEFMETHOD *ActiveMethod;

/* Runs a call: a new frame with the evaluated arguments, then the given
   method or the first applicable one after the previous method. */
void DispatchGenericCall(DEFGENERIC *generic, DEFMETHOD *previous, DEFMETHOD *given, struct expr *arguments,
                         DATA_OBJECT *result);
/* The first applicable method after the given one (from the first for
   none), its busy count left raised by one. */
DEFMETHOD *NextApplicableMethodAfter(DEFGENERIC *generic, DEFMETHOD *method);
/* Tests the method against the arguments of the current frame. */
int MethodAppliesToArguments(DEFMETHOD *method);
/* The class of a value, as restrictions see it; none (after GENRCEXE 3)
   for values of no class. */
struct defclass *ClassOfArgument(DATA_OBJECT *value);

/* "generic function g method #n.\n" on "werror", after the texts of errors
   raised while a method runs. */
void WriteGenericCallPlace(void);

/* The language functions. */
void CallNextMethod(DATA_OBJECT *result);
void OverrideNextMethod(DATA_OBJECT *result);
void CallSpecificMethod(DATA_OBJECT *result);
int NextMethodP(void);
void GetGenericCurrentArgument(DATA_OBJECT *result);

#ifdef __cplusplus
}
#endif

#endif
