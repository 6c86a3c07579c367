// filertr.cpp: the file router "fileio": the engine's output names and
// "stdin" on the process's standard streams, and files opened under names.
#include "filertr.h"

#include <cstdio>
#include <cstring>

#include "memalloc.h"
#include "router.h"
#include "sysdep.h"

namespace {

// Carries text between logical names and C streams. FileOfLogicalName alone decides which stream a
// name stands for, trying the built-in names first and then the opened files in the order they
// were opened; the query, print, read and unget functions ask it afresh on each call, so closing a
// name takes effect at once. Each list entry owns its stream and its copy of the name, and is
// unlinked before both are released.
struct openFileEntry *OpenFiles = nullptr;

int QueryFileRouter(const char *logicalName) { return IsOpenLogicalName(logicalName); }

int PrintToFile(const char *logicalName, const char *text)
{
    FILE *stream = FileOfLogicalName(logicalName);
    if (stream == nullptr) return 1;
    // Printed through "%s" so that percent signs in the text come out as they are and are not read
    // as formats.
    std::fprintf(stream, "%s", text);
    // Flushed on every write so that prompts show before input is awaited and a file holds its
    // text even if the engine stops abruptly.
    std::fflush(stream);
    return 1;
}

int GetFileCharacter(const char *logicalName)
{
    FILE *stream = FileOfLogicalName(logicalName);
    if (stream == nullptr) return -1;
    int character = std::getc(stream);
    if (character == '\r') {
        // A CRLF line end reads as one line end, as in a file with LF ends.
        int next = std::getc(stream);
        if (next == '\n') return '\n';
        // A carriage return on its own is passed on unchanged: "a\rb" reads as a, \r, b. This
        // differs from the batch reader, which turns it into a newline.
        if (next != EOF) std::ungetc(next, stream);
        return character;
    }
    if (character == EOF) {
        // A later read of standard input tries again.
        if (stream == stdin) std::clearerr(stdin);
        return -1;
    }
    return character;
}

int UngetFileCharacter(int character, const char *logicalName)
{
    FILE *stream = FileOfLogicalName(logicalName);
    if (stream == nullptr) return -1;
    return std::ungetc(character, stream);
}

int ExitFileRouter(int)
{
    CloseEveryFile();
    return 1;
}

void FreeEntry(struct openFileEntry *entry)
{
    std::fclose(entry->stream);
    // The pool needs the size used at allocation, which is worked out again from the name, so the
    // stored name must not be edited.
    ReturnPoolBlock(entry->logicalName, std::strlen(entry->logicalName) + 1);
    FreePoolRecord(openFileEntry, entry);
}

} // namespace

void InitializeFileRouter(void)
{
    RegisterRouter("fileio", 0, QueryFileRouter, PrintToFile, GetFileCharacter, UngetFileCharacter,
                   ExitFileRouter);
}

int OpenFileUnderName(const char *fileName, const char *mode, const char *logicalName)
{
    // The file is opened before the entry is made, so a failure leaves nothing to undo and the
    // list unchanged.
    FILE *stream = SystemOpenFile(fileName, mode);
    if (stream == nullptr) return 0;

    struct openFileEntry *entry = NewPoolRecord(openFileEntry);
    size_t nameSize = std::strlen(logicalName) + 1;
    entry->logicalName = (char *)GetPoolBlock(nameSize);
    std::memcpy(entry->logicalName, logicalName, nameSize);
    entry->stream = stream;
    entry->next = nullptr;

    // Walking by the address of each link lets an empty list and a filled one be appended to
    // alike. A name already in use is not refused: lookups keep finding the earlier entry, and the
    // new one is reached once that is closed.
    struct openFileEntry **link = &OpenFiles;
    while (*link != nullptr)
        link = &(*link)->next;
    *link = entry;
    return 1;
}

int CloseFileUnderName(const char *logicalName)
{
    // Just opened files can be closed here. The process's own streams have no entry, so asking for
    // a name that only they serve gives 0.
    for (struct openFileEntry **link = &OpenFiles; *link != nullptr; link = &(*link)->next) {
        if (std::strcmp((*link)->logicalName, logicalName) == 0) {
            struct openFileEntry *entry = *link;
            *link = entry->next;
            FreeEntry(entry);
            return 1;
        }
    }
    return 0;
}

int CloseEveryFile(void)
{
    if (OpenFiles == nullptr) return 0;
    while (OpenFiles != nullptr) {
        struct openFileEntry *entry = OpenFiles;
        OpenFiles = entry->next;
        FreeEntry(entry);
    }
    return 1;
}

int IsOpenLogicalName(const char *logicalName) { return FileOfLogicalName(logicalName) != nullptr; }

FILE *FileOfLogicalName(const char *logicalName)
{
    if (std::strcmp(logicalName, LN_STDOUT) == 0) return stdout;
    if (std::strcmp(logicalName, LN_STDIN) == 0) return stdin;
    const char *outputNames[] = {LN_WTRACE,   LN_WDIALOG, LN_WNELKO,
                                 LN_WDISPLAY, LN_WERROR,  LN_WWARNING};
    // Errors, warnings and traces share standard output with ordinary text, so they appear in the
    // order they were written.
    for (const char *name : outputNames) {
        if (std::strcmp(logicalName, name) == 0) return stdout;
    }
    for (struct openFileEntry *entry = OpenFiles; entry != nullptr; entry = entry->next) {
        if (std::strcmp(entry->logicalName, logicalName) == 0) return entry->stream;
    }
    return nullptr;
}
