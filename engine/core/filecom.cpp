// filecom.cpp: the file commands: batch sources that feed "stdin" line by
// line with an echo of each line, the dribble transcript of everything that
// passes through the engine's logical names, and load and save.
#include "filecom.h"

#include <cstdio>
#include <cstring>

#include "argacces.h"
#include "bload.h"
#include "constrct.h"
#include "cstrcpsr.h"
#include "extnfunc.h"
#include "memalloc.h"
#include "router.h"
#include "sysdep.h"
#include "utility.h"

namespace {

// Puts two routers in front of ordinary input and output and adds the commands that use them. The
// batch router answers for "stdin" while sources remain: it reads the head source, gathers its
// characters into a line, echoes that line at its end and moves on when the source runs out. The
// dribble router records text on its way through, switching itself off around each call it passes
// on. BatchKind and BatchHandle mirror the head record, so they must change whenever BatchHead
// does. The batch router is registered with the first source and removed after the last.
constexpr short FILE_SOURCE = 0;
constexpr short STRING_SOURCE = 1;
constexpr size_t LINE_STEP = 120;

const char *BATCH_ROUTER = "batch";
const char *DRIBBLE_ROUTER = "dribble";

// For a file, source is the open FILE and text is null. For a string, source is the name of its
// string stream and text is the pool copy that the stream reads, which this record owns.
struct batchSource {
    short kind;
    void *source;
    char *text;
    struct batchSource *next;
};

struct batchSource *BatchHead = nullptr;
struct batchSource *BatchTail = nullptr;
short BatchKind = FILE_SOURCE;
void *BatchHandle = nullptr;

// The characters of the batch line read so far, echoed at its end.
char *BatchLine = nullptr;
// The length leaves out the terminating null. The size is what was allocated, and must be given
// back unchanged when the buffer is released.
size_t BatchLineLength = 0;
size_t BatchLineSize = 0;

FILE *DribbleFile = nullptr;
char *DribbleText = nullptr;
size_t DribbleLength = 0;
size_t DribbleSize = 0;
DRIBBLE_STATUS_HOOK DribbleStatusHook = nullptr;

// Takes the three variables by reference so that they are reset together; a stale size beside a
// null pointer would mislead the next append.
void FreeText(char *&text, size_t &length, size_t &size)
{
    if (text != nullptr) ReturnPoolBlock(text, size);
    text = nullptr;
    length = 0;
    size = 0;
}

void EmptyBatchLine()
{
    BatchLineLength = 0;
    if (BatchLine != nullptr) BatchLine[0] = '\0';
}

void EchoBatchLine()
{
    if (BatchLineLength > 0) WriteToLogicalName(LN_STDOUT, BatchLine);
    EmptyBatchLine();
}

void AppendToBatchLine(int character)
{
    // Growing may move the buffer, so the returned pointer replaces the old one; on null the old
    // buffer stays in use.
    char *grown = AppendCharToBuffer(character, BatchLine, &BatchLineLength, &BatchLineSize,
                                     GrownBufferSize(BatchLineSize, LINE_STEP));
    if (grown != nullptr) BatchLine = grown;
}

int ReadCurrentSource()
{
    if (BatchKind == FILE_SOURCE) {
        FILE *file = (FILE *)BatchHandle;
        int character = std::getc(file);
        if (character == '\r') {
            // A carriage return ends its line as a newline does, alone or
            // with the newline after it, so that the line is echoed before
            // its command runs, as a string source's line is.
            int next = std::getc(file);
            // Looks one character ahead and puts it back unless it belongs to this line end.
            // "a\r\nb" and "a\rb" both read as a, newline, b.
            if ((next != '\n') && (next != EOF)) std::ungetc(next, file);
            return '\n';
        }
        // The readers test for -1, while the C standard promises only that EOF is negative.
        return (character == EOF) ? -1 : character;
    }
    return ReadCharFromLogicalName((const char *)BatchHandle);
}

int QueryBatchRouter(const char *logicalName) { return std::strcmp(logicalName, LN_STDIN) == 0; }

// Mode 0 lets a read that finds the last source exhausted go on to the routers that remain, so the
// reader of "stdin" sees no end of input between batch and live text.
int GetBatchCharacter(const char *logicalName) { return ReadBatchChar(logicalName, 0); }

int UngetBatchCharacter(int character, const char *)
{
    // Takes the character off the pending echo as well, since reading it again will append it
    // again.
    if (BatchLineLength > 0) BatchLine[--BatchLineLength] = '\0';
    if (BatchHead == nullptr) return -1;
    if (BatchKind == FILE_SOURCE) return std::ungetc(character, (FILE *)BatchHandle);
    return UnreadCharToLogicalName(character, (const char *)BatchHandle);
}

int ExitBatchRouter(int) { return RemoveAllBatchSources(); }

void RegisterBatchRouter()
{
    RegisterRouter(BATCH_ROUTER, 20, QueryBatchRouter, nullptr, GetBatchCharacter,
                   UngetBatchCharacter, ExitBatchRouter);
}

void AddBatchSource(int atTail, void *source, short kind, char *text)
{
    struct batchSource *record = NewPoolRecord(batchSource);
    record->kind = kind;
    record->source = source;
    record->text = text;
    record->next = nullptr;
    // With A being read, adding B at the tail gives A, B and leaves A current. Adding C at the
    // head gives C, A, B: C is read at once and A goes on later from where it stopped. A tail
    // insert into an empty list takes the head path below, because it must also become current.
    if (atTail && (BatchHead != nullptr)) {
        BatchTail->next = record;
        BatchTail = record;
        return;
    }
    record->next = BatchHead;
    BatchHead = record;
    // The tail is null only while the list is empty, so this sets it for the first record alone.
    if (BatchTail == nullptr) BatchTail = record;
    BatchKind = kind;
    BatchHandle = source;
    EmptyBatchLine();
}

char *CopyText(const char *text)
{
    // The size is not stored anywhere. It is worked out again as strlen plus 1 when the copy is
    // released, so the copy's length must not change in between.
    size_t size = std::strlen(text) + 1;
    char *copy = (char *)GetPoolBlockLong(size);
    std::memcpy(copy, text, size);
    return copy;
}

void WritePendingDribble()
{
    if ((DribbleFile != nullptr) && (DribbleLength > 0)) std::fputs(DribbleText, DribbleFile);
    DribbleLength = 0;
    if (DribbleText != nullptr) DribbleText[0] = '\0';
}

// Records one character: held back while a command is being collected, so
// that backspaces and ungets correct it before it reaches the transcript.
void PutcDribbleBuffer(int character)
{
    if (DribbleFile == nullptr) return;
    // End of input is not a character to record; it pushes out whatever is still held back.
    if (character == -1) {
        WritePendingDribble();
        return;
    }
    // A negative count means no command is being collected. The held text goes out first so that
    // the transcript keeps the order in which things appeared.
    if (CommandInputCount < 0) {
        WritePendingDribble();
        std::fputc(character, DribbleFile);
        return;
    }
    char *grown = AppendCharToBuffer(character, DribbleText, &DribbleLength, &DribbleSize,
                                     GrownBufferSize(DribbleSize, LINE_STEP));
    if (grown != nullptr) DribbleText = grown;
}

int QueryDribbleRouter(const char *logicalName)
{
    // "stdin" is in the list so that what is typed is recorded beside the output. Text for other
    // names, such as a file a program has opened, stays out of the transcript.
    static const char *const names[] = {"stdout", "stdin",    "wnelko",   "wtrace",
                                        "werror", "wwarning", "wdisplay", "wdialog"};
    for (const char *name : names) {
        if (std::strcmp(name, logicalName) == 0) return 1;
    }
    return 0;
}

int PrintDribble(const char *logicalName, const char *text)
{
    // The cast matters for byte 0xFF: as a signed char it would be -1, which PutcDribbleBuffer
    // takes for the end of input, and the byte would be lost.
    for (const char *c = text; *c != '\0'; c++) PutcDribbleBuffer((unsigned char)*c);
    // While this router is enabled it answers for the name itself, so without switching it off the
    // forwarded write would come straight back here and recurse without end.
    DisableRouter(DRIBBLE_ROUTER);
    WriteToLogicalName(logicalName, text);
    EnableRouter(DRIBBLE_ROUTER);
    return 1;
}

int GetDribble(const char *logicalName)
{
    DisableRouter(DRIBBLE_ROUTER);
    int character = ReadCharFromLogicalName(logicalName);
    EnableRouter(DRIBBLE_ROUTER);
    PutcDribbleBuffer(character);
    return character;
}

int UngetDribble(int character, const char *logicalName)
{
    DisableRouter(DRIBBLE_ROUTER);
    // The character will be recorded again when it is read again, so it leaves the held text now.
    if (DribbleLength > 0) DribbleText[--DribbleLength] = '\0';
    int result = UnreadCharToLogicalName(character, logicalName);
    EnableRouter(DRIBBLE_ROUTER);
    return result;
}

// Clearing DribbleFile turns PutcDribbleBuffer into a no-op, so output that still arrives while
// the engine shuts down does not touch the closed file.
int ExitDribble(int)
{
    if (DribbleFile != nullptr) {
        WritePendingDribble();
        std::fclose(DribbleFile);
        DribbleFile = nullptr;
    }
    return 1;
}

} // namespace

int BatchCommand(void)
{
    if (VerifyArgumentCount("batch", EXACTLY, 1) == -1) return 0;
    const char *fileName = FileNameArgument("batch", 1);
    if (fileName == nullptr) return 0;
    return OpenBatch(fileName);
}

int OpenBatchFile(const char *fileName, int atTail)
{
    FILE *file = SystemOpenFile(fileName, "r");
    if (file == nullptr) {
        ReportFileOpenFailure("batch", fileName);
        return 0;
    }
    // Tested before AddBatchSource changes the head, so the router is registered once for a whole
    // run of sources, and not at all when the file cannot be opened.
    if (BatchHead == nullptr) RegisterBatchRouter();
    AddBatchSource(atTail, file, FILE_SOURCE, nullptr);
    return 1;
}

int OpenBatch(const char *fileName) { return OpenBatchFile(fileName, 0); }

int OpenBatchString(const char *logicalName, const char *text, int atTail)
{
    // The stream reads from this copy until the source ends, so the caller may release or change
    // its own text as soon as this returns.
    char *copy = CopyText(text);
    if (!BeginStringInput(logicalName, copy, 0)) {
        ReturnPoolBlockLong(copy, std::strlen(copy) + 1);
        return 0;
    }
    if (BatchHead == nullptr) RegisterBatchRouter();
    // The string stream keeps its own copy of the name for as long as it is open.
    AddBatchSource(atTail, FindStringStream(logicalName)->name, STRING_SOURCE, copy);
    return 1;
}

// Gives one character a call. The loop goes round again only when a source ended with no text
// pending and another source follows it.
int ReadBatchChar(const char *logicalName, int endMode)
{
    for (;;) {
        int character = (BatchHead == nullptr) ? -1 : ReadCurrentSource();
        if (character == -1) {
            // A last line without a newline is echoed as it stands when its
            // source ends; the reader still gets a newline, so that the line
            // never runs together with what the next source holds.
            bool unfinished = BatchLineLength > 0;
            if (unfinished) EchoBatchLine();
            bool sourceLeft = (BatchHead != nullptr) && EndCurrentBatchSource();
            // The router must be gone before the read of the logical name below, or a read of
            // "stdin" would be sent back to this function.
            if (!sourceLeft) UnregisterRouter(BATCH_ROUTER);
            // By now the finished source is closed and the next one is current. With sources "(x"
            // and "(y)" the reader gets '(', 'x', newline and then '(' from the second source.
            if (unfinished) return '\n';
            if (sourceLeft) continue;
            if (endMode == 1) return -1;
            return ReadCharFromLogicalName(logicalName);
        }
        AppendToBatchLine(character);
        if (character != '\n') return character;
        EchoBatchLine();
        // An ordinary line keeps its buffer for the next one; a buffer that grew beyond LINE_STEP
        // is given back, so one long line does not hold memory for the rest of the batch.
        if (BatchLineSize > LINE_STEP) FreeText(BatchLine, BatchLineLength, BatchLineSize);
        return '\n';
    }
}

// Closes the head source and makes the next one current. The result is 1 only when another source
// is left, so ending the last source and having none at all both give 0.
int EndCurrentBatchSource(void)
{
    struct batchSource *current = BatchHead;
    if (current == nullptr) return 0;
    if (current->kind == STRING_SOURCE) {
        // The stream is closed before its text is released, because it reads from that text. The
        // name passed here belongs to the stream and must not be used afterwards.
        EndStringInput((const char *)current->source);
        ReturnPoolBlockLong(current->text, std::strlen(current->text) + 1);
    } else {
        std::fclose((FILE *)current->source);
    }
    BatchHead = current->next;
    FreePoolRecord(batchSource, current);
    EmptyBatchLine();
    if (BatchHead != nullptr) {
        BatchKind = BatchHead->kind;
        BatchHandle = BatchHead->source;
        return 1;
    }
    BatchTail = nullptr;
    FreeText(BatchLine, BatchLineLength, BatchLineSize);
    return 0;
}

int BatchActive(void) { return BatchHead != nullptr; }

int RemoveAllBatchSources(void)
{
    // The unfinished line is echoed first, since ending a source throws the pending line away. The
    // loop below stops at the first 0, which comes once the last source has been closed.
    EchoBatchLine();
    FreeText(BatchLine, BatchLineLength, BatchLineSize);
    UnregisterRouter(BATCH_ROUTER);
    while (EndCurrentBatchSource()) {
    }
    return 1;
}

int DribbleOnCommand(void)
{
    if (VerifyArgumentCount("dribble-on", EXACTLY, 1) == -1) return 0;
    const char *fileName = FileNameArgument("dribble-on", 1);
    if (fileName == nullptr) return 0;
    return DribbleOn(fileName);
}

int DribbleOn(const char *fileName)
{
    // Only one transcript is open at a time. The earlier one is closed before the new file is
    // opened, so it stays closed even if that open fails.
    if (DribbleFile != nullptr) DribbleOff();
    FILE *file = SystemOpenFile(fileName, "w");
    if (file == nullptr) {
        ReportFileOpenFailure("dribble-on", fileName);
        return 0;
    }
    DribbleFile = file;
    RegisterRouter(DRIBBLE_ROUTER, 40, QueryDribbleRouter, PrintDribble, GetDribble, UngetDribble,
                   ExitDribble);
    DribbleLength = 0;
    if (DribbleText != nullptr) DribbleText[0] = '\0';
    if (DribbleStatusHook != nullptr) DribbleStatusHook(1);
    return 1;
}

int DribbleOffCommand(void)
{
    if (VerifyArgumentCount("dribble-off", EXACTLY, 0) == -1) return 0;
    return DribbleOff();
}

int DribbleOff(void)
{
    // The hook hears of the switch-off even when no transcript was open.
    if (DribbleStatusHook != nullptr) DribbleStatusHook(0);
    int result = 1;
    if (DribbleFile != nullptr) {
        WritePendingDribble();
        UnregisterRouter(DRIBBLE_ROUTER);
        // fclose writes out what the C library still buffers, so a full disk may show up only
        // here; that is why its result becomes the answer.
        result = (std::fclose(DribbleFile) == 0) ? 1 : 0;
        DribbleFile = nullptr;
    }
    FreeText(DribbleText, DribbleLength, DribbleSize);
    return result;
}

int DribbleActive(void) { return DribbleFile != nullptr; }

void SetDribbleStatusHook(DRIBBLE_STATUS_HOOK hook) { DribbleStatusHook = hook; }

int LoadCommand(void)
{
    if (VerifyArgumentCount("load", EXACTLY, 1) == -1) return 0;
    const char *fileName = FileNameArgument("load", 1);
    if (fileName == nullptr) return 0;
    // The previous echo setting is restored afterwards, so a load started from within another load
    // does not change how the outer one goes on.
    int echo = EchoWhileLoading();
    SetEchoWhileLoading(1);
    // A construct with an error leaves the error flag set while its parse
    // gives the halt flag back; the caller of a load inside an expression
    // goes on, so the flag goes back too, or its later actions would quietly
    // do nothing.
    int errorBefore = EvaluationErrorFlag;
    int result = LoadConstructFile(fileName);
    FlagEvaluationError(errorBefore);
    SetEchoWhileLoading(echo);
    if (result == 0) {
        ReportFileOpenFailure("load", fileName);
        return 0;
    }
    // A result of 0 was reported above as a file that would not open. Anything else but 1 is
    // turned into 0 here without a further message.
    return (result == 1) ? 1 : 0;
}

int SaveCommand(void)
{
    if (VerifyArgumentCount("save", EXACTLY, 1) == -1) return 0;
    const char *fileName = FileNameArgument("save", 1);
    if (fileName == nullptr) return 0;
    if (SaveConstructsToFile(fileName)) return 1;
    ReportFileOpenFailure("save", fileName);
    return 0;
}

void RegisterFileCommands(void)
{
    // The strings agree with the checks in the commands: "11k" goes with EXACTLY 1 and asks for a
    // symbol or string, and "00" with EXACTLY 0. LoadCommand and its kin still check for
    // themselves, as they can be reached without the parser's test.
    RegisterRestrictedFunction("batch", 'b', NELKO_FN(BatchCommand), "BatchCommand", "11k");
    RegisterRestrictedFunction("dribble-on", 'b', NELKO_FN(DribbleOnCommand), "DribbleOnCommand",
                               "11k");
    RegisterRestrictedFunction("dribble-off", 'b', NELKO_FN(DribbleOffCommand),
                               "DribbleOffCommand", "00");
    RegisterRestrictedFunction("save", 'b', NELKO_FN(SaveCommand), "SaveCommand", "11k");
    RegisterRestrictedFunction("load", 'b', NELKO_FN(LoadCommand), "LoadCommand", "11k");
    RegisterRestrictedFunction("bsave", 'b', NELKO_FN(BsaveCommand), "BsaveCommand", "11k");
    RegisterRestrictedFunction("bload", 'b', NELKO_FN(BloadCommand), "BloadCommand", "11k");
}
