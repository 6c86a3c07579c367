/* tmpltpsr.h: the deftemplate parser: the heading, the hand-over of a fuzzy
   template's body, slot definitions and slot attributes. */
#ifndef TMPLTPSR_H
#define TMPLTPSR_H

#include "scanner.h"
#include "tmpltdef.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Reads the rest of a deftemplate after "(deftemplate": 0 when a template
   was defined, 1 after an error. */
int ParseDeftemplateConstruct(const char *logicalName);

/* The slot definitions up to the template's ")": the list (null also for
   none), or null with the parse error flag set. */
struct templateSlot *ParseTemplateSlots(const char *logicalName, struct scanToken *token);
struct templateSlot *ParseTemplateSlot(const char *logicalName, struct scanToken *token,
                                       struct templateSlot *slotsSoFar);
struct templateSlot *ParseSlotAttributes(const char *logicalName, SYMBOL_HN *slotName,
                                         int multislot, struct scanToken *token);

/* Set when the deftemplate parser has reported an error. */
extern int DeftemplateParseError;

#ifdef __cplusplus
}
#endif

#endif
