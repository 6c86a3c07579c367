/* genrcfun.h: generic functions: the construct's set-up with its module item
   kind, and the lookups of a generic function by name. */
#ifndef GENRCFUN_H
#define GENRCFUN_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct defgenericStruct DEFGENERIC;

void SetupDefgenericConstruct(void);
void *LookupDefgeneric(const char *name);
DEFGENERIC *LookupVisibleDefgeneric(const char *name);

#ifdef __cplusplus
}
#endif

#endif
