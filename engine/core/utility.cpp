// utility.cpp: the periodic clean-up of ephemeral atoms and multifields,
// priority-ordered call lists, and growing text buffers.
#include "utility.h"

#include <cstring>
#include <string>

#include "evaluatn.h"
#include "memalloc.h"
#include "multifld.h"
#include "symbol.h"

// Sweeps out ephemeral values once enough have piled up, and provides the callback lists and text
// buffers used along the way and by other code. PeriodicCleanup calls the periodic functions each
// time, but discards multifields, calls the clean-up functions and purges atoms only if a count
// has reached its threshold or the caller turns the heuristics off. Both callback lists go through
// the same insertion and removal functions. The append functions keep no state: the caller holds
// buffer, length and size and must pass them together.
uint32_t EphemeralItemCount = 0;
uint32_t EphemeralByteEstimate = 0;
uint32_t CleanupItemThreshold = CLEANUP_ITEM_STEP;
uint32_t CleanupByteThreshold = CLEANUP_BYTE_STEP;
// Starts at -1 so that the first call, at depth 0 or deeper, does not take itself for a return
// from a deeper clean-up.
int32_t LastCleanupDepth = -1;

namespace {

struct callListEntry *PeriodicFunctions = nullptr;
struct callListEntry *CleanupFunctions = nullptr;

// Calls every function of a list in order; an entry may remove itself.
void CallEveryFunction(struct callListEntry *list)
{
    while (list != nullptr) {
        // Read before the call, because a function that removes its own entry frees it. The entry
        // saved here must survive the call, so a function may not remove the one after its own.
        struct callListEntry *next = list->next;
        list->function();
        list = next;
    }
}

char *GrowBuffer(char *buffer, size_t *size, size_t newSize)
{
    char *grown = (char *)ResizePoolBlock(buffer, *size, newSize);
    // size is left untouched on failure; it changes only together with the block.
    if (grown == nullptr) return nullptr;
    // A newly made block starts as an empty text.
    if (buffer == nullptr) grown[0] = '\0';
    *size = newSize;
    return grown;
}

} // namespace

void PeriodicCleanup(int allDepths, int useHeuristics)
{
    CallEveryFunction(PeriodicFunctions);

    // Evaluation has come back above the depth of the last clean-up, so thresholds raised down
    // there are set back to 1000 items and 10240 bytes.
    if (LastCleanupDepth > EvaluationDepth) {
        LastCleanupDepth = EvaluationDepth;
        CleanupItemThreshold = CLEANUP_ITEM_STEP;
        CleanupByteThreshold = CLEANUP_BYTE_STEP;
    }

    if (useHeuristics && (EphemeralItemCount < CleanupItemThreshold) &&
        (EphemeralByteEstimate < CleanupByteThreshold))
        return;

    int32_t savedDepth = EvaluationDepth;
    // EvaluationDepth is global, so the three steps below see -1 in place of the real depth. It
    // must be restored before LastCleanupDepth is taken from it.
    if (allDepths) EvaluationDepth = -1;
    DiscardEphemeralMultifields();
    CallEveryFunction(CleanupFunctions);
    PurgeEphemeralAtoms();
    EvaluationDepth = savedDepth;

    // Leaves room for at least 1000 new items before the next sweep: with 300 left over, a
    // threshold of 1000 becomes 1300. Without this, a sweep that could free little would be
    // repeated on every call.
    if (CleanupItemThreshold < EphemeralItemCount + CLEANUP_ITEM_STEP)
        CleanupItemThreshold = EphemeralItemCount + CLEANUP_ITEM_STEP;
    if (CleanupByteThreshold < EphemeralByteEstimate + CLEANUP_BYTE_STEP)
        CleanupByteThreshold = EphemeralByteEstimate + CLEANUP_BYTE_STEP;

    LastCleanupDepth = EvaluationDepth;
}

int RegisterCleanupFunction(const char *name, void (*function)(void), int priority)
{
    return AddToCallList(name, function, priority, &CleanupFunctions);
}

int RegisterPeriodicFunction(const char *name, void (*function)(void), int priority)
{
    return AddToCallList(name, function, priority, &PeriodicFunctions);
}

int UnregisterCleanupFunction(const char *name)
{
    return DetachFromCallList(name, &CleanupFunctions);
}

int UnregisterPeriodicFunction(const char *name)
{
    return DetachFromCallList(name, &PeriodicFunctions);
}

int AddToCallList(const char *name, CALL_LIST_FUNCTION function, int priority,
                  struct callListEntry **list)
{
    *list = InsertIntoCallList(name, priority, function, *list);
    return 1;
}

int DetachFromCallList(const char *name, struct callListEntry **list)
{
    int found;
    *list = RemoveFromCallList(name, *list, &found);
    return found;
}

struct callListEntry *InsertIntoCallList(const char *name, int priority,
                                         CALL_LIST_FUNCTION function, struct callListEntry *list)
{
    struct callListEntry *entry = NewPoolRecord(callListEntry);
    // Only the pointer is kept, so the name must outlive the entry.
    entry->name = name;
    entry->function = function;
    entry->priority = priority;

    // link addresses the pointer that leads to the next entry, at first the local head, so
    // inserting in front needs no special case. The head may change, which is why it is returned.
    struct callListEntry **link = &list;
    while ((*link != nullptr) && ((*link)->priority > priority))
        link = &(*link)->next;
    entry->next = *link;
    *link = entry;
    return list;
}

struct callListEntry *RemoveFromCallList(const char *name, struct callListEntry *list, int *found)
{
    *found = 0;
    for (struct callListEntry **link = &list; *link != nullptr; link = &(*link)->next) {
        if (std::strcmp((*link)->name, name) == 0) {
            struct callListEntry *entry = *link;
            *link = entry->next;
            FreePoolRecord(callListEntry, entry);
            *found = 1;
            // Only the first entry of that name goes; a later one with the same name stays.
            break;
        }
    }
    return list;
}

char *AppendTextToBuffer(const char *text, char *buffer, size_t *length, size_t *size)
{
    size_t textLength = std::strlen(text);
    // A length of 5 and a text of 3 need 9 bytes with the terminator. The text must not lie inside
    // the buffer, which may move when it grows.
    size_t needed = *length + textLength + 1;
    if ((buffer == nullptr) || (*size < needed)) {
        buffer = GrowBuffer(buffer, size, (*size < needed) ? needed : *size);
        if (buffer == nullptr) return nullptr;
    }
    std::memcpy(buffer + *length, text, textLength + 1);
    *length += textLength;
    return buffer;
}

char *AppendCharsToBuffer(const char *text, char *buffer, size_t count, size_t *length,
                          size_t *size)
{
    // A text shorter than count contributes only its own characters.
    size_t copied = strnlen(text, count);
    size_t room = copied + 1;
    if ((buffer == nullptr) || (*length + room > *size)) {
        buffer = GrowBuffer(buffer, size, (*length + room > *size) ? *length + room : *size);
        if (buffer == nullptr) return nullptr;
    }
    std::memcpy(buffer + *length, text, copied);
    *length += copied;
    buffer[*length] = '\0';
    return buffer;
}

char *AppendCharToBuffer(int character, char *buffer, size_t *length, size_t *size, size_t newSize)
{
    // The character and the terminator both need room: with size 10, a length of 8 still fits and
    // 9 grows.
    if ((buffer == nullptr) || (*length + 1 >= *size)) {
        // A requested size that is too small is raised to the least that works.
        if (newSize < *length + 2) newSize = *length + 2;
        buffer = GrowBuffer(buffer, size, newSize);
        if (buffer == nullptr) return nullptr;
    }
    // A zero byte would end the text where it stands and hide whatever comes
    // after it (a command buffer holding one could never complete), so it is
    // not stored.
    if (character == '\b') {
        // A backspace takes back the last byte, and does nothing to an empty text.
        if (*length > 0) (*length)--;
    } else if (character != '\0') {
        buffer[(*length)++] = (char)character;
    }
    buffer[*length] = '\0';
    return buffer;
}

size_t GrownBufferSize(size_t size, size_t step)
{
    // With a step of 80, size 100 grows to 180 and size 1000 to 1500.
    return size + ((size / 2 > step) ? size / 2 : step);
}

const char *QuotedStringText(const char *text)
{
    std::string quoted = "\"";
    for (const char *c = text; *c != '\0'; c++) {
        if ((*c == '"') || (*c == '\\')) quoted += '\\';
        quoted += *c;
    }
    quoted += '"';
    // The local string ends with this call, so the interned symbol's text is returned instead. For
    // a"b that text is "a\"b" with its outer quotes.
    return InternSymbol(quoted.c_str())->contents;
}

const char *ConcatenateToSymbolText(const char *first, const char *second)
{
    std::string joined = std::string(first) + second;
    return InternSymbol(joined.c_str())->contents;
}
