/* utility.h: the periodic clean-up of ephemeral values, priority-ordered
   call lists, and growing text buffers. */
#ifndef UTILITY_H
#define UTILITY_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Clean-up statistics: raised when garbage is listed, lowered when it is
   freed or taken off its list. */
extern uint32_t EphemeralItemCount;
extern uint32_t EphemeralByteEstimate;
extern uint32_t CleanupItemThreshold;
extern uint32_t CleanupByteThreshold;
extern int32_t LastCleanupDepth;

#define CLEANUP_ITEM_STEP 1000
#define CLEANUP_BYTE_STEP 10240

/* The function of an entry; each list calls it with its own signature. */
typedef void (*CALL_LIST_FUNCTION)(void);

/* One entry of a call list; lists stand in descending priority, a new entry
   before older entries of equal priority. */
struct callListEntry {
    const char *name;
    CALL_LIST_FUNCTION function;
    int priority;
    struct callListEntry *next;
};

void PeriodicCleanup(int allDepths, int useHeuristics);
int RegisterCleanupFunction(const char *name, void (*function)(void), int priority);
int RegisterPeriodicFunction(const char *name, void (*function)(void), int priority);
int UnregisterCleanupFunction(const char *name);
int UnregisterPeriodicFunction(const char *name);

int AddToCallList(const char *name, CALL_LIST_FUNCTION function, int priority,
                  struct callListEntry **list);
int DetachFromCallList(const char *name, struct callListEntry **list);
struct callListEntry *InsertIntoCallList(const char *name, int priority,
                                         CALL_LIST_FUNCTION function, struct callListEntry *list);
struct callListEntry *RemoveFromCallList(const char *name, struct callListEntry *list, int *found);

/* Growing text buffers: pool blocks of a recorded size holding a
   zero-terminated text of a recorded length. Each returns the buffer,
   possibly moved, or null when it could not grow. */
char *AppendTextToBuffer(const char *text, char *buffer, size_t *length, size_t *size);
char *AppendCharsToBuffer(const char *text, char *buffer, size_t count, size_t *length,
                          size_t *size);
char *AppendCharToBuffer(int character, char *buffer, size_t *length, size_t *size, size_t newSize);
/* The next size of a buffer that grows a character or a piece at a time:
   the step, or half the present size once that is more, so that building a
   long text stays linear in its length. */
size_t GrownBufferSize(size_t size, size_t step);

const char *QuotedStringText(const char *text);
const char *ConcatenateToSymbolText(const char *first, const char *second);

#ifdef __cplusplus
}
#endif

#endif
