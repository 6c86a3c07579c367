/* sysdep.h: the engine's system-dependent layer: the end of the process. */
#ifndef SYSDEP_H
#define SYSDEP_H

#ifdef __cplusplus
extern "C" {
#endif

/* Ends the process with the code through the installed exit function. */
void SystemExit(int exitCode);

/* Replaces the process exit (null puts back the standard one). A
   replacement that returns lets SystemExit return to its caller, so tests
   can observe the exit code. */
typedef void (*SYSTEM_EXIT_FUNCTION)(int exitCode);
SYSTEM_EXIT_FUNCTION InstallSystemExit(SYSTEM_EXIT_FUNCTION function);

#ifdef __cplusplus
}
#endif

#endif
