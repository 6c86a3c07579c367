// router.cpp: the router registry and dispatch by logical name, the direct
// files, the end of the process, and the string router.
#include "router.h"

#include <cstdio>
#include <cstring>

#include "argacces.h"
#include "extnfunc.h"
#include "filertr.h"
#include "memalloc.h"
#include "prntutil.h"
#include "sysdep.h"

// Carries text between the engine and the outside by logical name. A print, read or unread first
// compares the name's address with the current direct file, then walks a priority-ordered list and
// hands the work to the first active router whose query accepts the name and which has the
// callback needed. Open string streams form a second list, served by one ordinary router, so a
// stream must be opened under its name before that name is used. Ending the process runs the
// routers' exit functions, which can cancel it.
const char *LN_STDIN = "stdin";
const char *LN_STDOUT = "stdout";
const char *LN_WNELKO = "wnelko";
const char *LN_WDIALOG = "wdialog";
const char *LN_WDISPLAY = "wdisplay";
const char *LN_WERROR = "werror";
const char *LN_WWARNING = "wwarning";
const char *LN_WTRACE = "wtrace";

int32_t CommandInputCount = -1;

namespace {

struct ioRouter *Routers = nullptr;
FILE *DirectLoadFile = nullptr;
FILE *DirectSaveFile = nullptr;
// Cleared when a termination starts and looked at once the exit functions have run, so a cancel
// requested before that start has no effect.
bool TerminationCancelled = false;
struct stringStream *StringStreams = nullptr;

struct ioRouter *FindRouter(const char *name)
{
    for (struct ioRouter *router = Routers; router != nullptr; router = router->next) {
        if (std::strcmp(router->name, name) == 0) return router;
    }
    return nullptr;
}

int SetRouterActive(const char *name, short active)
{
    struct ioRouter *router = FindRouter(name);
    if (router == nullptr) return 0;
    router->active = active;
    return 1;
}

bool IsDirectFile(const char *logicalName, FILE *file)
{
    // Compares addresses only. The name may really be a FILE pointer cast to const char *, whose
    // bytes are no text, so the dispatch functions make this test before any router query sees it.
    return (file != nullptr) && ((const void *)logicalName == (const void *)file);
}

int Normalise(int character) { return (character == '\r') ? '\n' : character; }

// The string router serves exactly the names of open string streams.
struct stringStream *StreamOrInternalError(const char *name, int number)
{
    struct stringStream *stream = FindStringStream(name);
    if (stream == nullptr) {
        ReportInternalError("ROUTER", number);
        // This call comes back when an exit function cancels the termination, so the callers still
        // test the stream for null.
        TerminateEngine(5);
    }
    return stream;
}

int QueryStringRouter(const char *logicalName) { return FindStringStream(logicalName) != nullptr; }

int GetStringCharacter(const char *logicalName)
{
    struct stringStream *stream = StreamOrInternalError(logicalName, 1);
    if ((stream == nullptr) || (stream->mode == 1)) return -1;
    if (stream->position < stream->limit) {
        // The cast keeps bytes above 127 positive; a signed char of 0xFF would look like the -1
        // that means end of text.
        return (unsigned char)stream->text[stream->position++];
    }
    // The position moves past the end too, so that an unread after the end undoes just that read.
    // With the text a, the reads give a and -1 and leave position 2; an unread makes it 1, and the
    // next read gives -1 again instead of a second a.
    stream->position++;
    return -1;
}

int UngetStringCharacter(int, const char *logicalName)
{
    struct stringStream *stream = StreamOrInternalError(logicalName, 2);
    if ((stream == nullptr) || (stream->mode == 1)) return 0;
    if (stream->position > 0) stream->position--;
    return 1;
}

int PrintToString(const char *logicalName, const char *text)
{
    struct stringStream *stream = StreamOrInternalError(logicalName, 3);
    if ((stream == nullptr) || (stream->mode != 1)) return 1;
    // The position can lie beyond the limit, because it counts what was asked for and not what
    // fitted. In a buffer of 10, printing 11 characters stores 9 and sets the position to 11, so
    // later prints stop here.
    if (stream->position >= stream->limit - 1) return 1;
    size_t room = (size_t)(stream->limit - 1 - stream->position);
    // strncpy fills the rest of the room with zeros when the text is shorter, so the buffer is a
    // terminated string after each print.
    std::strncpy(stream->text + stream->position, text, room);
    size_t length = std::strlen(text);
    stream->position = (length > (size_t)(INT32_MAX - stream->position))
                           ? INT32_MAX
                           : stream->position + (int32_t)length;
    return 1;
}

bool OpenStringStream(const char *name, char *text, int32_t start, int32_t limit, short mode)
{
    if (FindStringStream(name) != nullptr) return false;
    struct stringStream *stream = NewPoolRecord(stringStream);
    size_t nameSize = std::strlen(name) + 1;
    // The name is copied, but the text or buffer is only pointed to and must stay in place until
    // the stream is closed.
    stream->name = (char *)GetPoolBlock(nameSize);
    std::memcpy(stream->name, name, nameSize);
    stream->text = text;
    stream->position = start;
    stream->limit = limit;
    stream->mode = mode;
    stream->next = StringStreams;
    StringStreams = stream;
    return true;
}

int CloseStringStream(const char *name)
{
    for (struct stringStream **link = &StringStreams; *link != nullptr; link = &(*link)->next) {
        struct stringStream *stream = *link;
        if (std::strcmp(stream->name, name) == 0) {
            *link = stream->next;
            ReturnPoolBlock(stream->name, std::strlen(stream->name) + 1);
            FreePoolRecord(stringStream, stream);
            return 1;
        }
    }
    return 0;
}

} // namespace

int RegisterRouter(const char *name, int priority, ROUTER_QUERY query, ROUTER_PRINT print,
                   ROUTER_GET getCharacter, ROUTER_UNGET ungetCharacter, ROUTER_EXIT exitFunction)
{
    struct ioRouter *router = NewPoolRecord(ioRouter);
    // Only the pointer is kept, so the name must outlive the registration.
    router->name = name;
    router->active = 1;
    router->priority = priority;
    router->query = query;
    router->print = print;
    router->exitFunction = exitFunction;
    router->getCharacter = getCharacter;
    router->ungetCharacter = ungetCharacter;

    // Stops at the first router whose priority is not higher than the new one, so among equals the
    // latest registered is asked first: adding 20 to 40, 20, 0 puts it right after 40.
    struct ioRouter **link = &Routers;
    while ((*link != nullptr) && (priority < (*link)->priority))
        link = &(*link)->next;
    router->next = *link;
    *link = router;
    return 1;
}

int UnregisterRouter(const char *name)
{
    for (struct ioRouter **link = &Routers; *link != nullptr; link = &(*link)->next) {
        if (std::strcmp((*link)->name, name) == 0) {
            struct ioRouter *router = *link;
            *link = router->next;
            FreePoolRecord(ioRouter, router);
            return 1;
        }
    }
    return 0;
}

int DisableRouter(const char *name) { return SetRouterActive(name, 0); }
int EnableRouter(const char *name) { return SetRouterActive(name, 1); }

int RouterAccepts(const char *logicalName, const struct ioRouter *router)
{
    // An inactive router is not even queried, and a query must return exactly 1; another nonzero
    // value counts as a refusal.
    return router->active && (router->query != nullptr) && (router->query(logicalName) == 1);
}

int LogicalNameRecognized(const char *logicalName)
{
    for (struct ioRouter *router = Routers; router != nullptr; router = router->next) {
        if (RouterAccepts(logicalName, router)) return 1;
    }
    return 0;
}

struct ioRouter *FirstRouter(void) { return Routers; }

// Returns 2 for the direct file, 1 for a router and 0 when nothing took the text. A router's own
// print result is dropped.
int WriteToLogicalName(const char *logicalName, const char *text)
{
    if (IsDirectFile(logicalName, DirectSaveFile)) {
        std::fputs(text, DirectSaveFile);
        return 2;
    }
    for (struct ioRouter *router = Routers; router != nullptr; router = router->next) {
        if ((router->print != nullptr) && RouterAccepts(logicalName, router)) {
            router->print(logicalName, text);
            return 1;
        }
    }
    // The report is itself written to werror. With no router for werror, reporting that too would
    // call back here without end.
    if (std::strcmp(logicalName, LN_WERROR) != 0) ReportUnknownLogicalName(logicalName);
    return 0;
}

int ReadCharFromLogicalName(const char *logicalName)
{
    if (IsDirectFile(logicalName, DirectLoadFile)) {
        int character = std::getc(DirectLoadFile);
        if (character == '\r') {
            // A CRLF pair is one line end, as the file router and batch read
            // it, so a string spanning lines of a file with CRLF ends loads
            // with the line ends the file holds, not twice as many.
            int next = std::getc(DirectLoadFile);
            if ((next != '\n') && (next != EOF)) std::ungetc(next, DirectLoadFile);
        }
        return Normalise((character == EOF) ? -1 : character);
    }
    for (struct ioRouter *router = Routers; router != nullptr; router = router->next) {
        if ((router->getCharacter != nullptr) && RouterAccepts(logicalName, router)) {
            return Normalise(router->getCharacter(logicalName));
        }
    }
    ReportUnknownLogicalName(logicalName);
    return -1;
}

int UnreadCharToLogicalName(int character, const char *logicalName)
{
    if (IsDirectFile(logicalName, DirectLoadFile)) {
        return std::ungetc(character, DirectLoadFile);
    }
    for (struct ioRouter *router = Routers; router != nullptr; router = router->next) {
        if ((router->ungetCharacter != nullptr) && RouterAccepts(logicalName, router)) {
            return router->ungetCharacter(character, logicalName);
        }
    }
    ReportUnknownLogicalName(logicalName);
    return -1;
}

void ReportUnknownLogicalName(const char *logicalName)
{
    WriteErrorHeader("ROUTER", 1, 0);
    WriteToLogicalName(LN_WERROR, "Logical name ");
    WriteToLogicalName(LN_WERROR, logicalName);
    WriteToLogicalName(LN_WERROR, " was not recognized by any routers\n");
}

void SetDirectLoadFile(FILE *stream) { DirectLoadFile = stream; }
FILE *GetDirectLoadFile(void) { return DirectLoadFile; }
void SetDirectSaveFile(FILE *stream) { DirectSaveFile = stream; }
FILE *GetDirectSaveFile(void) { return DirectSaveFile; }

void TerminateEngine(int exitCode)
{
    TerminationCancelled = false;
    struct ioRouter *router = Routers;
    while (router != nullptr) {
        // Fetched before the exit function runs, since that function may unregister its own router
        // and free the record.
        struct ioRouter *next = router->next;
        if ((router->active == 1) && (router->exitFunction != nullptr)) {
            router->exitFunction(exitCode);
        }
        router = next;
    }
    if (TerminationCancelled) return;
    SystemExit(exitCode);
}

void CancelTermination(void) { TerminationCancelled = true; }

// The language function exit: with no arguments it ends the engine through
// the routers' exit functions; a wrong count leaves the check's message.
void ExitCommand(void)
{
    if (VerifyArgumentCount("exit", EXACTLY, 0) == -1) return;
    TerminateEngine(-1);
}

void InitializeRouters(void)
{
    RegisterRestrictedFunction("exit", 'v', NELKO_FN(ExitCommand), "ExitCommand", "00");
    InitializeFileRouter();
    InitializeStringRouter();
}

void InitializeStringRouter(void)
{
    RegisterRouter("string", 0, QueryStringRouter, PrintToString, GetStringCharacter,
                   UngetStringCharacter, nullptr);
}

int BeginStringInput(const char *name, const char *text, int32_t start)
{
    if (text == nullptr) return CreateStringInputRecord(name, nullptr, 0, 0);
    size_t length = std::strlen(text);
    int32_t limit = (length > (size_t)INT32_MAX) ? INT32_MAX : (int32_t)length;
    return CreateStringInputRecord(name, text, start, limit);
}

int BeginStringInputRange(const char *name, const char *text, int32_t start, int32_t limit)
{
    // The limit is an index into the text, not a count from start: start 2 and limit 5 read the
    // characters at 2, 3 and 4.
    if (text == nullptr) return CreateStringInputRecord(name, nullptr, 0, 0);
    return CreateStringInputRecord(name, text, start, limit);
}

int CreateStringInputRecord(const char *name, const char *text, int32_t start, int32_t limit)
{
    if (text == nullptr) start = limit = 0;
    // A source only reads its text; the record's text field serves both modes.
    return OpenStringStream(name, const_cast<char *>(text), start, limit, 0);
}

int BeginStringOutput(const char *name, char *buffer, int32_t size)
{
    // The buffer is touched only after the open succeeds, so a refused name leaves it as it was.
    // With size 0 the stream opens but each print is discarded, because position 0 is not below
    // limit - 1.
    if (!OpenStringStream(name, buffer, 0, size, 1)) return 0;
    // The last byte is never written, so the text stays terminated.
    if (size > 0) {
        buffer[0] = '\0';
        buffer[size - 1] = '\0';
    }
    return 1;
}

int EndStringInput(const char *name) { return CloseStringStream(name); }
int EndStringOutput(const char *name) { return CloseStringStream(name); }

struct stringStream *FindStringStream(const char *name)
{
    for (struct stringStream *stream = StringStreams; stream != nullptr; stream = stream->next) {
        if (std::strcmp(stream->name, name) == 0) return stream;
    }
    return nullptr;
}
