/* exprnpsr.h: the expression parser: function calls and their arguments, the
   "$" sequence operator, the parse-time restriction check, action sequences and
   constant argument texts. */
#ifndef EXPRNPSR_H
#define EXPRNPSR_H

#include "expressn.h"
#include "extnfunc.h"
#include "scanner.h"

#ifdef __cplusplus
extern "C" {
#endif

/* While off, a multifield variable $?x given as an argument is taken as ?x. */
extern short SequenceOperatorRecognition;

/* Whether return and break may appear in the expression being parsed. */
extern short ReturnAllowed;
extern short BreakAllowed;

void PushReturnBreakContext(void);
void PopReturnBreakContext(void);
/* The flags saved by the innermost push: those of the expression that
   encloses the call being parsed (0 when nothing is pushed). */
short EnclosingReturnAllowed(void);
short EnclosingBreakAllowed(void);

EXPRESSION *ParseParenthesizedCall(const char *logicalName);
EXPRESSION *ParseCallAfterParen(const char *logicalName);
EXPRESSION *ParseNamedCall(const char *logicalName, const char *name);
EXPRESSION *GatherCallArguments(EXPRESSION *callNode, const char *logicalName);
EXPRESSION *ParseOneArgument(const char *logicalName, int *errorFlag);
EXPRESSION *ParseOperand(const char *logicalName, struct scanToken *token);
EXPRESSION *ParseActionSequence(const char *logicalName, struct scanToken *token, int scanFirst,
                                const char *endWord);
int ReplaceSequenceOperators(EXPRESSION *arguments, EXPRESSION *callNode,
                             struct FunctionDefinition *expansionCallFunction,
                             struct FunctionDefinition *expandFunction);
int CheckCallAgainstRestrictions(EXPRESSION *callNode, const char *restrictions, const char *name);
int ChangeSequenceOperatorRecognition(int value);
int GetSequenceOperatorRecognition(void);
EXPRESSION *ReadConstantArgumentList(const char *text, int *errorFlag);

#ifdef __cplusplus
}
#endif

#endif
