/* watch.h: watch items, the named trace switches of the engine, with the
   watch, unwatch and list-watch-items commands and the trace-discard router
   that swallows trace output while a clear runs. */
#ifndef WATCH_H
#define WATCH_H

#include "expressn.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Called when the item is set (nonzero: success) and, for items given
   further arguments, by list-watch-items. */
typedef int (*WATCH_ACCESS_FUNCTION)(int code, int newState, EXPRESSION *arguments);
typedef int (*WATCH_PRINT_FUNCTION)(const char *logicalName, int code, EXPRESSION *arguments);

struct watchItem {
    const char *name;
    short *flag;
    short code;
    short priority;
    WATCH_ACCESS_FUNCTION access;
    WATCH_PRINT_FUNCTION print;
    struct watchItem *next;
};

int RegisterWatchItem(const char *name, int code, short *flag, int priority,
                      WATCH_ACCESS_FUNCTION access, WATCH_PRINT_FUNCTION print);
int SetWatchItemByName(const char *name, int newState, EXPRESSION *arguments);
int EnableWatchItem(const char *name);
int DisableWatchItem(const char *name);
int WatchItemState(const char *name);
struct watchItem *ValidWatchItem(const char *name, int *recognised);
const char *NthWatchItemName(int n);
int NthWatchItemState(int n);

void RegisterWatchCommands(void);
void WatchCommand(void);
void UnwatchCommand(void);
void ListWatchItemsCommand(void);

#ifdef __cplusplus
}
#endif

#endif
