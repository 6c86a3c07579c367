/* factrhs.h: facts written literally (in assert calls, deffacts, assert
   strings and fact files) parsed into the expressions that assert them,
   and facts built straight from a string. */
#ifndef FACTRHS_H
#define FACTRHS_H

#include "expressn.h"
#include "scanner.h"

#ifdef __cplusplus
extern "C" {
#endif

struct factRecord;

/* A run of facts up to ")" (left in the token): one assert call, or a progn
   of one per fact; null with *error clear for an allowed empty run. */
EXPRESSION *ParseAssertList(const char *logicalName, struct scanToken *token, int *error,
                            int atLeastOne, int readFirstParenthesis, const char *where);
/* One fact as a template node (its certainty factor as its argument, its
   value expressions after it), or null. */
EXPRESSION *ParseRhsFact(const char *logicalName, struct scanToken *token, int *error,
                         int constantsOnly, int readFirstParenthesis, int checkFirstParenthesis,
                         int endType);
/* One value of a fact: null at the end token (error clear) or after an
   error; *printError tells whether the caller still has to report it. */
EXPRESSION *ParseAssertArgument(const char *logicalName, struct scanToken *token, int *error,
                                int endType, int constantsOnly, int *printError);
/* An unasserted fact from the first fact written in the text, or null. */
struct factRecord *ParseFactFromString(const char *text);
/* FACTRHS 1. */
void ReportTemplateMissingForAssert(const char *name);

#ifdef __cplusplus
}
#endif

#endif
