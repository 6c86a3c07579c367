/* dffnxfun.h: deffunctions: the construct's set-up, the lookup of a visible
   deffunction by name and the argument-count check of a call. */
#ifndef DFFNXFUN_H
#define DFFNXFUN_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct deffunctionStruct DEFFUNCTION;

void SetupDeffunctionConstruct(void);
DEFFUNCTION *LookupVisibleDeffunction(const char *name);
int CheckDeffunctionArgCount(DEFFUNCTION *deffunction, int count);

#ifdef __cplusplus
}
#endif

#endif
