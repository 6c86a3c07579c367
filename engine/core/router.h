/* router.h: I/O routers and logical names, the direct load and save files,
   the end of the engine's process, and string sources and destinations. */
#ifndef ROUTER_H
#define ROUTER_H

#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The engine's logical names. */
extern const char *LN_STDIN;
extern const char *LN_STDOUT;
extern const char *LN_WNELKO;
extern const char *LN_WDIALOG;
extern const char *LN_WDISPLAY;
extern const char *LN_WERROR;
extern const char *LN_WWARNING;
extern const char *LN_WTRACE;

typedef int (*ROUTER_QUERY)(const char *logicalName);
typedef int (*ROUTER_PRINT)(const char *logicalName, const char *text);
typedef int (*ROUTER_EXIT)(int exitCode);
typedef int (*ROUTER_GET)(const char *logicalName);
typedef int (*ROUTER_UNGET)(int character, const char *logicalName);

struct ioRouter {
    const char *name;
    short active;
    int priority;
    ROUTER_QUERY query;
    ROUTER_PRINT print;
    ROUTER_EXIT exitFunction;
    ROUTER_GET getCharacter;
    ROUTER_UNGET ungetCharacter;
    struct ioRouter *next;
};

/* Characters of the command text being collected; -1 while none is. */
extern int32_t CommandInputCount;

int RegisterRouter(const char *name, int priority, ROUTER_QUERY query, ROUTER_PRINT print,
                   ROUTER_GET getCharacter, ROUTER_UNGET ungetCharacter, ROUTER_EXIT exitFunction);
int UnregisterRouter(const char *name);
int DisableRouter(const char *name);
int EnableRouter(const char *name);
int RouterAccepts(const char *logicalName, const struct ioRouter *router);
int LogicalNameRecognized(const char *logicalName);
struct ioRouter *FirstRouter(void);

int WriteToLogicalName(const char *logicalName, const char *text);
int ReadCharFromLogicalName(const char *logicalName);
int UnreadCharToLogicalName(int character, const char *logicalName);
void ReportUnknownLogicalName(const char *logicalName);

/* A direct file's stream is passed in place of a logical name (cast to
   const char *) and is recognised by identity before any router. */
void SetDirectLoadFile(FILE *stream);
FILE *GetDirectLoadFile(void);
void SetDirectSaveFile(FILE *stream);
FILE *GetDirectSaveFile(void);

void TerminateEngine(int exitCode);
void CancelTermination(void);

void ExitCommand(void);
void InitializeRouters(void);
void InitializeStringRouter(void);

/* String sources (mode 0) and destinations (mode 1). */
struct stringStream {
    char *name;
    char *text;
    int32_t position;
    int32_t limit;
    short mode;
    struct stringStream *next;
};

int BeginStringInput(const char *name, const char *text, int32_t start);
int BeginStringInputRange(const char *name, const char *text, int32_t start, int32_t limit);
int CreateStringInputRecord(const char *name, const char *text, int32_t start, int32_t limit);
int BeginStringOutput(const char *name, char *buffer, int32_t size);
int EndStringInput(const char *name);
int EndStringOutput(const char *name);
struct stringStream *FindStringStream(const char *name);

#ifdef __cplusplus
}
#endif

#endif
