/* argacces.h: access to the arguments of the function being called, and the
   argument count and type checks with their messages. */
#ifndef ARGACCES_H
#define ARGACCES_H

#include "evaluatn.h"
#include "expressn.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Relations of the count checks. */
#define EXACTLY 0
#define AT_LEAST 1
#define NO_MORE_THAN 2

int CallArgumentCount(void);
DATA_OBJECT *RtnUnknown(int position, DATA_OBJECT *result);
const char *RtnLexeme(int position);
double RtnDouble(int position);
int32_t RtnLong(int position);
int VerifyArgumentCount(const char *functionName, int relation, int count);
int VerifyArgumentRange(const char *functionName, int minimum, int maximum);
int VerifyArgumentType(const char *functionName, int position, int type, DATA_OBJECT *result);
int EvaluateNumericArgument(EXPRESSION *argument, const char *functionName, DATA_OBJECT *result,
                            int toFloat, int position);
const char *LogicalNameArgument(int position, const char *defaultName);
const char *FileNameArgument(const char *functionName, int position);
/* The setting an argument gives an on/off switch: 0 for the symbol FALSE,
   1 for any other value, and -1 when its evaluation failed (the switch then
   stays as it was). */
int SwitchArgument(int position);
const char *ConstructNameArgument(const char *functionName, const char *typeText);
struct defmodule;

/* The module a symbol argument names; null for "*" (error 0) and after the
   type error (error 1). */
struct defmodule *ModuleNameArgument(const char *functionName, int position, int *error);
int CheckRestrictionCount(const char *functionName, const char *restrictions, int count);
void ReportFileOpenFailure(const char *functionName, const char *fileName);
void ReportArgumentTypeError(const char *functionName, int position, const char *typeText);
void ReportRestrictionTypeError(const char *functionName, int position);
void ReportArgumentCountError(const char *functionName, int relation, int count);
void ReportMissingArgument(const char *accessorName, const char *functionName, int position);
void ReportWrongArgumentRequest(const char *accessorName, const char *functionName, int position,
                                const char *typeText);

#ifdef __cplusplus
}
#endif

#endif
