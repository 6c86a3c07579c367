/* textpro.h: the help facility: indexes of help-entries files (entry names,
   levels and text positions; the texts stay in the files), navigation
   through their menus, the interactive help on the logical name "whelp",
   and fetch, toss, print-region and help-path (errors TEXTPRO). */
#ifndef TEXTPRO_H
#define TEXTPRO_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "evaluatn.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The longest entry name and topic word kept. */
#define HELP_NAME_LIMIT 79

/* Navigation statuses. */
#define HELP_INFORMATION_FOUND 0
#define HELP_NO_FILE (-10)
#define HELP_NO_TOPIC (-25)
#define HELP_LEFT_TOP (-30)
#define HELP_MOVED_UP (-35)
#define HELP_MENU_FOUND (-40)

/* One entry of a help file; entries nest by level under menus. */
typedef struct helpEntry {
    int32_t level;
    char kind; /* 'M' menu, 'I' information */
    char name[HELP_NAME_LIMIT + 1];
    long textPosition;
    struct helpEntry *firstSubentry;
    struct helpEntry *parent;
    struct helpEntry *next;
} HELP_ENTRY;

/* One loaded help file, keyed by its name as given; the current menu (null
   at the top level) persists between calls. */
typedef struct helpFileRecord {
    char *name;
    HELP_ENTRY *first;
    HELP_ENTRY *current;
    struct helpFileRecord *next;
} HELP_FILE_RECORD;

/* One word of a topic path. Only the first node's end is used: the first
   node past the list (null: the list runs to its last node); a list whose
   end is its first node is empty. */
typedef struct helpTopic {
    char word[HELP_NAME_LIMIT + 1];
    struct helpTopic *end;
    struct helpTopic *next;
} HELP_TOPIC;

void RegisterHelpFunctions(void);

/* The number of entries indexed, or 0 (nothing stays loaded); an error
   message goes into the buffer when it holds 60 characters or more. */
int LoadHelpFile(const char *fileName, char *message, size_t size);
int UnloadHelpFile(const char *fileName);
long FindHelpEntry(const char *fileName, const char **menuName, const char *topic, int *status);
FILE *OpenHelpEntry(const char *fileName, const char **menuName, const char *topic, int *status);
FILE *ReopenCurrentHelpEntry(const char *fileName, int *status);
/* The next line of an entry's text, or null (the stream closed) at its end. */
char *ReadHelpLine(FILE *stream, char *buffer, size_t size);
FILE *FollowTopicPath(const char *fileName, HELP_TOPIC *topics, const char **menuName, int *status);

/* The language functions. */
void HelpFunction(void);
void HelpPathFunction(void);
void FetchCommand(DATA_OBJECT *result);
int TossCommand(void);
int PrintRegionCommand(void);

#ifdef __cplusplus
}
#endif

#endif
