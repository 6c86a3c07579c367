/* inscrpsr.h: the parser of the instance-creation and modification calls
   (make-instance, initialize-instance, modify-instance, duplicate-instance
   and their active and message forms) with their slot-overrides, and of
   the constant form instance files store instances in. */
#ifndef INSCRPSR_H
#define INSCRPSR_H

#include "expressn.h"
#include "scanner.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The function parser of the creation calls; a call node of type
   UNKNOWN_VALUE is one whose "(" was read by the caller (an entry of a
   definstances). Null after a syntax error, the node freed. */
EXPRESSION *ParseInstanceCreationCall(EXPRESSION *call, const char *logicalName);
/* The overrides from the current token on: per override the slot-name
   expression and a node whose arguments are the values. The token that
   ended the list is left in the token record. */
EXPRESSION *ParseOverrideList(const char *logicalName, struct scanToken *token, int *error);
/* ([name] of class (slot value...)...) after its "(": constants only. */
EXPRESSION *ParseInstanceFileForm(EXPRESSION *call, const char *logicalName);
/* Turns a constant class name into a class reference; 0 after a report. */
int ResolveConstantClassName(EXPRESSION *node);

#ifdef __cplusplus
}
#endif

#endif
