/* sysdep.h: the engine's system-dependent layer: the end of the process. */
#ifndef SYSDEP_H
#define SYSDEP_H

#include <stdio.h>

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

/* The language functions time and system. */
double gentime(void);
void gensystem(void);

/* Hooks of the system function: before the program starts, after it with the
   flag 1, and after. */
typedef void (*SYSTEM_HOOK)(void);
typedef void (*SYSTEM_FLAG_HOOK)(int flag);
void SetBeforeSystemHook(SYSTEM_HOOK hook);
void SetAfterSystemFlagHook(SYSTEM_FLAG_HOOK hook);
void SetAfterSystemHook(SYSTEM_HOOK hook);

/* Starts the program a command line names; the environment installs its own.
   The standard one runs the program directly (no command interpreter) and
   waits for it. Null puts back the standard one. */
typedef int (*PROGRAM_START_FUNCTION)(const char *commandLine);
PROGRAM_START_FUNCTION InstallProgramStart(PROGRAM_START_FUNCTION function);

int SystemRandom(void);
void SystemSeedRandom(int seed);
int SystemRemoveFile(const char *path);
int SystemRenameFile(const char *oldName, const char *newName);

/* fopen that also fails, with EISDIR, on a directory: the C library here
   opens one for reading, and every read of it then meets end of file. */
FILE *SystemOpenFile(const char *path, const char *mode);

/* The -f option: each "-f" names a batch file, run in the order given. */
void ProcessCommandLineBatchOption(int argumentCount, char *arguments[]);

/* The one binary input file shared by the binary loaders. A read gives
   the number of bytes it could read, fewer at the end of the file. */
int OpenBinaryInput(const char *functionName, const char *fileName);
unsigned long ReadBinaryInput(void *destination, unsigned long count);
void SkipBinaryInput(unsigned long count);
void CloseBinaryInput(void);

#ifdef __cplusplus
}
#endif

#endif
