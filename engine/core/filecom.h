/* filecom.h: the file commands: batch sources read through "stdin", the
   dribble transcript, and the load and save commands. */
#ifndef FILECOM_H
#define FILECOM_H

#ifdef __cplusplus
extern "C" {
#endif

void RegisterFileCommands(void);

/* Batch sources form a stack; the top one is read first. */
int BatchCommand(void);
int OpenBatchFile(const char *fileName, int atTail);
int OpenBatch(const char *fileName);
int OpenBatchString(const char *logicalName, const char *text, int atTail);
/* The next character of the batch input. At the end of every source,
   endMode 1 gives -1; endMode 0 reads the logical name through the routers
   below the batch router. */
int ReadBatchChar(const char *logicalName, int endMode);
int EndCurrentBatchSource(void);
int BatchActive(void);
int RemoveAllBatchSources(void);

/* The dribble transcript. */
typedef void (*DRIBBLE_STATUS_HOOK)(int on);
int DribbleOnCommand(void);
int DribbleOn(const char *fileName);
int DribbleOffCommand(void);
int DribbleOff(void);
int DribbleActive(void);
void SetDribbleStatusHook(DRIBBLE_STATUS_HOOK hook);

int LoadCommand(void);
int SaveCommand(void);

#ifdef __cplusplus
}
#endif

#endif
