/* globldef.h: defglobals: the construct's set-up, the evaluation of global
   variable references, their resolution to defglobals and assignment. */
#ifndef GLOBLDEF_H
#define GLOBLDEF_H

#include "evaluatn.h"

#ifdef __cplusplus
extern "C" {
#endif

struct expr;
struct defglobal;

/* The expression type of a reference to a defglobal (value: the defglobal). */
#define DEFGLOBAL_PTR 60

void SetupDefglobalConstruct(void);

/* Turns a global-variable node into a reference to the visible defglobal of
   its name: 1 when found, else 0 after the error is printed. */
int ResolveGlobalVariableNode(struct expr *node);
/* Gives the defglobal the value in the record; a null value pointer means
   its initial value. */
void AssignDefglobalValue(struct defglobal *global, DATA_OBJECT *value);

#ifdef __cplusplus
}
#endif

#endif
