/* conscomp.h: constructs-to-C code generation. */
#ifndef CONSCOMP_H
#define CONSCOMP_H

#ifdef __cplusplus
extern "C" {
#endif

void SetupConstructsToCCommand(void);

/* The constructs-to-C item of modules, registered by the module set-up. */
void RegisterDefmoduleCtoCItem(void);

#ifdef __cplusplus
}
#endif

#endif
