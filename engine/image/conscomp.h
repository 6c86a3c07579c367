/* conscomp.h: constructs-to-C code generation. */
#ifndef CONSCOMP_H
#define CONSCOMP_H

#ifdef __cplusplus
extern "C" {
#endif

void SetupConstructsToCCommand(void);

#ifdef __cplusplus
}
#endif

#endif
