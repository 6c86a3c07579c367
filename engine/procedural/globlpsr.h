/* globlpsr.h: the defglobal parser's messages used by other parsers. */
#ifndef GLOBLPSR_H
#define GLOBLPSR_H

#ifdef __cplusplus
extern "C" {
#endif

/* GLOBLPSR 1: a reference to a global variable that no defglobal defines. */
void PrintUndefinedGlobalError(const char *name);

#ifdef __cplusplus
}
#endif

#endif
