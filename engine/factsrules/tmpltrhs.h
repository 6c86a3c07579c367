/* tmpltrhs.h: the slots of a template fact written literally: slot values in
   template order, defaults of omitted slots, and the check of literal
   values against the slots' constraints. */
#ifndef TMPLTRHS_H
#define TMPLTRHS_H

#include "expressn.h"
#include "scanner.h"
#include "tmpltdef.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Reads the slot clauses through the fact's ")" and returns one
   expression per slot in template order (a gathering call for a
   multislot), or null with *error set. */
EXPRESSION *ParseTemplateFactSlots(const char *logicalName, struct scanToken *token, int *error,
                                   int endType, int constantsOnly, struct deftemplate *deftemplate);
/* The values of a multislot clause through its ")"; null with
   *error set after the syntax message. */
EXPRESSION *ParseSlotValueList(const char *logicalName, struct scanToken *token, int constantsOnly,
                               int *error);
/* Whether a value written for a slot is a multifield variable or a call of
   a function returning a multifield. */
int ValueYieldsMultifield(EXPRESSION *value);
/* 1, or 0 after printing the violation of the slot's constraints. */
int CheckLiteralSlotValues(EXPRESSION *values, struct templateSlot *slot, const char *functionName);

#ifdef __cplusplus
}
#endif

#endif
