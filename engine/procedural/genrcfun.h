/* genrcfun.h: generic functions: the construct's set-up and the lookup of a
   visible generic function by name. */
#ifndef GENRCFUN_H
#define GENRCFUN_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct defgenericStruct DEFGENERIC;

void SetupDefgenericConstruct(void);
DEFGENERIC *LookupVisibleDefgeneric(const char *name);

#ifdef __cplusplus
}
#endif

#endif
