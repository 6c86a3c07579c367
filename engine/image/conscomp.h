/* conscomp.h: constructs-to-C code generation. */
#ifndef CONSCOMP_H
#define CONSCOMP_H

#ifdef __cplusplus
extern "C" {
#endif

void SetupConstructsToCCommand(void);

/* The constructs-to-C items of the construct kinds, registered by their
   set-ups. */
void RegisterDefmoduleCtoCItem(void);
void RegisterDefgenericCtoCItem(void);
void RegisterDeffunctionCtoCItem(void);
void RegisterDefglobalCtoCItem(void);

#ifdef __cplusplus
}
#endif

#endif
