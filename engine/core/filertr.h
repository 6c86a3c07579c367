/* filertr.h: the file router "fileio": files opened under logical names and
   the process's standard streams. */
#ifndef FILERTR_H
#define FILERTR_H

#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One file opened under a logical name; new entries go to the end. */
struct openFileEntry {
    char *logicalName;
    FILE *stream;
    struct openFileEntry *next;
};

void InitializeFileRouter(void);
int OpenFileUnderName(const char *fileName, const char *mode, const char *logicalName);
int CloseFileUnderName(const char *logicalName);
int CloseEveryFile(void);
int IsOpenLogicalName(const char *logicalName);
FILE *FileOfLogicalName(const char *logicalName);

#ifdef __cplusplus
}
#endif

#endif
