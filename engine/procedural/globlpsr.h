/* globlpsr.h: the defglobal parser: one construct defines one or more
   globals, each with a pretty form of its own (errors GLOBLPSR). */
#ifndef GLOBLPSR_H
#define GLOBLPSR_H

#ifdef __cplusplus
extern "C" {
#endif

struct scanToken;

/* The construct kind's parse operation: 0 when every global was installed,
   1 after an error (the globals defined before it stay). */
int ParseDefglobalConstruct(const char *logicalName);
/* One "?*name* = expression": 1 after installing it, 0 at the construct's
   end or after an error (then *error is 1). With tokenRead the token
   record already holds the variable. */
int ParseGlobalDefinition(const char *logicalName, int *error, int tokenRead, struct scanToken *token);

/* GLOBLPSR 1: a reference to a global variable that no defglobal defines. */
void PrintUndefinedGlobalError(const char *name);

#ifdef __cplusplus
}
#endif

#endif
