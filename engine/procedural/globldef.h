/* globldef.h: defglobals: the construct's set-up and the evaluation of global
   variable references. */
#ifndef GLOBLDEF_H
#define GLOBLDEF_H

#ifdef __cplusplus
extern "C" {
#endif

void SetupDefglobalConstruct(void);

#ifdef __cplusplus
}
#endif

#endif
