// msgfun.cpp: the handler arrays of classes: insertion in creation order
// with a second array ordered by the message name's symbol bucket for
// binary-search lookups, removal of marked handlers, deletion by name and
// type, and the checks and reports of message dispatch (errors MSGFUN).
#include "msgfun.h"

#include <cstring>

#include "bload.h"
#include "classcom.h"
#include "classfun.h"
#include "memalloc.h"
#include "msgpass.h"
#include "msgpsr.h"
#include "prccode.h"
#include "prntutil.h"
#include "router.h"

// Keeps the handlers of a class in two parallel arrays and answers questions about them.
// handlerArray holds the records in creation order, and handlerOrder holds indexes into it, sorted
// by name bucket with equal names side by side, which the binary search depends on. Insertion and
// removal build new arrays and replace both together, so handler pointers do not outlive either.
// Deletion first marks handlers and then compacts, and is refused while a handler of the class is
// busy. Functions that take an index count from 1 and use 0 for none, while the internal searches
// count from 0 and use -1.
short WatchMessageHandlers = 0;

// Indexed by handlerType, so the order must agree with the codes MAROUND to MAFTER.
// HandlerTypeCode searches the same table in reverse: "primary" stands at index 2 and gives code
// 2.
const char *const HandlerTypeNames[4] = {"around", "before", "primary", "after"};

namespace {

unsigned NameBucket(SYMBOL_HN *name) { return name->bucket; }

// Turns a place in the sorted order into the record. A position and an array index are different
// numbers and must not be mixed.
HANDLER *HandlerAtPosition(DEFCLASS *cls, int32_t position)
{
    return &cls->handlerArray[cls->handlerOrder[position]];
}

bool IsEveryMessage(SYMBOL_HN *name) { return std::strcmp(ValueToString(name), "*") == 0; }

// Index 0 is tested first, since index - 1 would wrap around for it.
HANDLER *HandlerOfIndex(DEFCLASS *cls, uint32_t index)
{
    if ((index == 0) || (index > cls->handlerCount)) return nullptr;
    return &cls->handlerArray[index - 1];
}

void ReturnText(char *text)
{
    // The pool needs the size back, which is the length of the text plus its terminator.
    if (text != nullptr) ReturnPoolBlockLong(text, std::strlen(text) + 1);
}

} // namespace

// Returns the new record, zeroed except for its type, trace state, name and class. The pointer
// holds until the next insertion or removal for the class, which moves the records. The reference
// to the name is not counted here; the caller has to do that.
HANDLER *InsertHandler(DEFCLASS *cls, SYMBOL_HN *messageName, int type)
{
    uint32_t count = cls->handlerCount;
    HANDLER *handlers = (HANDLER *)GetPoolBlockLong(sizeof(HANDLER) * (count + 1));
    uint32_t *order = (uint32_t *)GetPoolBlockLong(sizeof(uint32_t) * (count + 1));
    if (count != 0) std::memcpy(handlers, cls->handlerArray, sizeof(HANDLER) * count);

    unsigned bucket = NameBucket(messageName);
    uint32_t written = 0;
    bool placed = false;
    for (uint32_t i = 0; i < count; i++) {
        SYMBOL_HN *other = cls->handlerArray[cls->handlerOrder[i]].messageName;
        // Places the new handler before the first one with a larger bucket or the same name, which
        // keeps names grouped within a bucket. If the order is a, b, c with buckets 5, 5, 9,
        // another b goes between a and b, while a new name of bucket 5 goes before c. The newest
        // handler of a name thus stands first in its group.
        if (!placed && ((NameBucket(other) > bucket) || (other == messageName))) {
            order[written++] = count;
            placed = true;
        }
        order[written++] = cls->handlerOrder[i];
    }
    // No larger bucket and no equal name was met, or the class had no handlers, so the new index
    // goes last.
    if (!placed) order[written++] = count;

    HANDLER *handler = &handlers[count];
    std::memset(handler, 0, sizeof(HANDLER));
    handler->handlerType = (unsigned)type;
    handler->traceOn = (unsigned)(WatchMessageHandlers != 0);
    handler->messageName = messageName;
    handler->handlerClass = cls;

    // With a count of 0 there are no arrays to return. Otherwise the sizes must be those of the
    // old count, because the pool takes blocks back by size.
    if (count != 0) {
        ReturnPoolBlockLong(cls->handlerArray, sizeof(HANDLER) * count);
        ReturnPoolBlockLong(cls->handlerOrder, sizeof(uint32_t) * count);
    }
    cls->handlerArray = handlers;
    cls->handlerOrder = order;
    cls->handlerCount = count + 1;
    return handler;
}

// Gives the position in handlerOrder of the first handler with that name, or -1. Different names
// can share a bucket, so a bucket hit still needs a scan for the symbol itself.
int32_t FindHandlerNamePosition(DEFCLASS *cls, SYMBOL_HN *messageName)
{
    if (cls->handlerCount == 0) return -1;
    unsigned bucket = NameBucket(messageName);
    int32_t low = 0;
    // Signed, since high can drop to -1 when the bucket is smaller than the first one.
    int32_t high = (int32_t)cls->handlerCount - 1;
    while (high >= low) {
        int32_t middle = (low + high) / 2;
        unsigned found = NameBucket(HandlerAtPosition(cls, middle)->messageName);
        if (bucket == found) {
            // The name's group lies within the run of this bucket.
            int32_t first = -1;
            // Goes on after a match to reach the start of the group. With names p, a, b, b, q in
            // buckets 2, 5, 5, 5, 9, a search for b hits position 2, passes a, stops at p and
            // returns 2.
            for (int32_t position = middle; position >= low; position--) {
                SYMBOL_HN *name = HandlerAtPosition(cls, position)->messageName;
                if (name == messageName) first = position;
                if (NameBucket(name) != bucket) break;
            }
            if (first != -1) return first;
            // Nothing at or before the middle matched, so the first match to the right is the
            // start of the group.
            for (int32_t position = middle + 1; position <= high; position++) {
                SYMBOL_HN *name = HandlerAtPosition(cls, position)->messageName;
                if (name == messageName) return position;
                if (NameBucket(name) != bucket) return -1;
            }
            return -1;
        }
        if (bucket < found) high = middle - 1;
        else low = middle + 1;
    }
    return -1;
}

// The result is an index into handlerArray, not a position in the order. Handlers of one name
// stand together, so the walk can end at the first other name.
int32_t FindHandlerIndexByType(DEFCLASS *cls, SYMBOL_HN *messageName, int type)
{
    int32_t position = FindHandlerNamePosition(cls, messageName);
    if (position == -1) return -1;
    for (; (uint32_t)position < cls->handlerCount; position++) {
        HANDLER *handler = HandlerAtPosition(cls, position);
        if (handler->messageName != messageName) return -1;
        if ((int)handler->handlerType == type) return (int32_t)cls->handlerOrder[position];
    }
    return -1;
}

HANDLER *FindHandlerByType(DEFCLASS *cls, SYMBOL_HN *messageName, int type)
{
    int32_t index = FindHandlerIndexByType(cls, messageName, type);
    return (index == -1) ? nullptr : &cls->handlerArray[index];
}

int AnyHandlerBusy(DEFCLASS *cls)
{
    // Looks at the whole class, because removal rebuilds the arrays for all its handlers and a
    // running one must not move.
    for (uint32_t i = 0; i < cls->handlerCount; i++) {
        if (cls->handlerArray[i].busyCount != 0) return 1;
    }
    return 0;
}

// Marks what matches and then removes it in one step. A type of -1 means the four types. A report
// of 0 is used for the sweep over all classes, where a class without handlers counts as success.
int DeleteHandlersOfClass(DEFCLASS *cls, SYMBOL_HN *messageName, int type, int report)
{
    if (cls->handlerCount == 0) {
        if (!report) return 1;
        ReportHandlerDeleteFailure(ValueToString(cls->header.name));
        return 0;
    }
    // Tested before anything is marked, so a refusal leaves the class unchanged.
    if (AnyHandlerBusy(cls)) {
        ReportHandlerDeleteFailure(ValueToString(cls->header.name));
        return 0;
    }

    int result = 1;
    bool everyMessage = IsEveryMessage(messageName);
    if (type == -1) {
        bool found = false;
        for (int code = MAROUND; code <= MAFTER; code++) {
            // One handler per name and type is assumed, so a single lookup for each type is
            // enough.
            HANDLER *handler = FindHandlerByType(cls, messageName, code);
            if (handler == nullptr) continue;
            found = true;
            if (handler->systemHandler) {
                ReportSystemHandlerChange();
                result = 0;
            } else {
                handler->deletionMark = 1;
            }
        }
        // "*" is tried as an ordinary name first and works as a wildcard when no handler bears it.
        // The wildcard passes over system handlers without failing: on USER it removes the added
        // handlers, keeps init and the others, and still gives 1.
        if (!found && everyMessage) {
            for (uint32_t i = 0; i < cls->handlerCount; i++) {
                if (!cls->handlerArray[i].systemHandler) cls->handlerArray[i].deletionMark = 1;
            }
        }
    } else {
        HANDLER *handler = FindHandlerByType(cls, messageName, type);
        if (handler != nullptr) {
            if (handler->systemHandler) {
                if (report) ReportSystemHandlerChange();
                result = 0;
            } else {
                handler->deletionMark = 1;
            }
        } else if (everyMessage) {
            for (uint32_t i = 0; i < cls->handlerCount; i++) {
                HANDLER *each = &cls->handlerArray[i];
                if (((int)each->handlerType == type) && !each->systemHandler) each->deletionMark = 1;
            }
        } else {
            if (report) ReportHandlerDeleteFailure(ValueToString(cls->header.name));
            result = 0;
        }
    }
    // Runs even when the result is 0, so that no mark is left behind. If init has a system primary
    // and an added after handler on USER, deleting init for all types removes the after handler,
    // refuses the primary and returns 0.
    RemoveMarkedHandlers(cls);
    return result;
}

// The busy counts are all 0 here (removal is refused while one is not), so
// the field holds, while the arrays are rebuilt, how many marked handlers
// stand before each kept one.
void RemoveMarkedHandlers(DEFCLASS *cls)
{
    uint32_t count = cls->handlerCount;
    uint32_t marked = 0;
    for (uint32_t i = 0; i < count; i++) {
        HANDLER *handler = &cls->handlerArray[i];
        if (handler->deletionMark) {
            marked++;
            DropSymbolReference(handler->messageName);
            if (handler->actionBody != nullptr) {
                // The atoms are released first, as they are reached through the expression that is
                // freed next.
                ReleaseExpressionAtoms(handler->actionBody);
                FreePackedExpression(handler->actionBody);
                handler->actionBody = nullptr;
            }
            ReturnText(handler->prettyForm);
            handler->prettyForm = nullptr;
        } else {
            // Example: with handlers 0 to 3 and handler 1 marked, handlers 0, 2 and 3 store 0, 1
            // and 1.
            handler->busyCount = marked;
        }
    }
    // With nothing marked, the loop stored 0 in each busy count, the value it already had, so the
    // arrays can stay as they are.
    if (marked == 0) return;
    // Handled apart because there would be nothing to allocate. The null arrays and count of 0 are
    // the empty state that InsertHandler expects.
    if (marked == count) {
        ReturnPoolBlockLong(cls->handlerArray, sizeof(HANDLER) * count);
        ReturnPoolBlockLong(cls->handlerOrder, sizeof(uint32_t) * count);
        cls->handlerArray = nullptr;
        cls->handlerOrder = nullptr;
        cls->handlerCount = 0;
        return;
    }

    uint32_t kept = count - marked;
    HANDLER *handlers = (HANDLER *)GetPoolBlockLong(sizeof(HANDLER) * kept);
    uint32_t *order = (uint32_t *)GetPoolBlockLong(sizeof(uint32_t) * kept);
    uint32_t written = 0;
    for (uint32_t i = 0; (i < count) && (written < kept); i++) {
        HANDLER *handler = &cls->handlerArray[cls->handlerOrder[i]];
        // Subtracting the stored number turns an old index into its new one. With handler 1 of 4
        // removed, the order 3, 1, 0, 2 becomes 2, 0, 1, and the sorting by bucket is preserved.
        if (!handler->deletionMark) order[written++] = cls->handlerOrder[i] - handler->busyCount;
    }
    written = 0;
    for (uint32_t i = 0; i < count; i++) {
        if (cls->handlerArray[i].deletionMark) continue;
        // The copy takes over the action body and text pointers, so the old array is returned
        // below without freeing them. The temporary number is then cleared, or the handler would
        // look busy.
        handlers[written] = cls->handlerArray[i];
        handlers[written].busyCount = 0;
        written++;
    }
    ReturnPoolBlockLong(cls->handlerArray, sizeof(HANDLER) * count);
    ReturnPoolBlockLong(cls->handlerOrder, sizeof(uint32_t) * count);
    cls->handlerArray = handlers;
    cls->handlerOrder = order;
    cls->handlerCount = kept;
}

// A null type means the four types, a null message the wildcard "*", and a null class the classes
// of the current module. The type is checked before a class is touched, so a misspelled one
// deletes nothing.
int DeleteHandlers(DEFCLASS *cls, SYMBOL_HN *messageName, const char *typeName)
{
    int type = -1;
    if (typeName != nullptr) {
        type = HandlerTypeCode("undefmessage-handler", typeName);
        if (type == MERROR) return 0;
    }
    if (messageName == nullptr) messageName = InternSymbol("*");
    if (cls != nullptr) return DeleteHandlersOfClass(cls, messageName, type, 1);
    int result = 1;
    for (DEFCLASS *each = NextDefclass(nullptr); each != nullptr; each = NextDefclass(each)) {
        // A failure in one class is remembered, but the sweep goes on to the others.
        if (!DeleteHandlersOfClass(each, messageName, type, 0)) result = 0;
    }
    return result;
}

// Writes the error for an unknown type but does not set the evaluation error; callers that need
// it, such as ppdefmessage-handler, set it themselves.
int HandlerTypeCode(const char *functionName, const char *typeName)
{
    for (int code = MAROUND; code <= MAFTER; code++) {
        if (std::strcmp(typeName, HandlerTypeNames[code]) == 0) return code;
    }
    WriteErrorHeader("MSGFUN", 7, 0);
    WriteToLogicalName(LN_WERROR, "Unrecognized message-handler type in ");
    WriteToLogicalName(LN_WERROR, functionName);
    WriteToLogicalName(LN_WERROR, ".\n");
    return MERROR;
}

// Gives text such as "init primary in class USER", with the line end left to the newline argument.
void PrintHandlerDescription(const char *logicalName, HANDLER *handler, int newline)
{
    WriteToLogicalName(logicalName, ValueToString(handler->messageName));
    WriteToLogicalName(logicalName, " ");
    WriteToLogicalName(logicalName, HandlerTypeNames[handler->handlerType]);
    WriteToLogicalName(logicalName, " in class ");
    PrintClassName(logicalName, handler->handlerClass, newline);
}

void ReportHandlerDeleteFailure(const char *className)
{
    WriteErrorHeader("MSGFUN", 8, 0);
    WriteToLogicalName(LN_WERROR, "Unable to delete message-handler(s) from class ");
    WriteToLogicalName(LN_WERROR, className);
    WriteToLogicalName(LN_WERROR, ".\n");
}

void ReportNoPrimaryHandler(const char *messageName)
{
    WriteErrorHeader("MSGFUN", 1, 0);
    WriteToLogicalName(LN_WERROR, "No applicable primary message-handlers found for ");
    WriteToLogicalName(LN_WERROR, messageName);
    WriteToLogicalName(LN_WERROR, ".\n");
}

// Compares counts that both include the active instance. A maxArgCount of -1 marks a wildcard
// parameter, which turns the exact match into a lower limit.
int CheckHandlerArgumentCount(void)
{
    HANDLER *handler = RunningHandler();
    bool wildcard = handler->maxArgCount == -1;
    if (wildcard ? (ProcArgumentCount >= handler->minArgCount)
                 : (ProcArgumentCount == handler->minArgCount))
        return 1;
    FlagEvaluationError(1);
    WriteErrorHeader("MSGFUN", 2, 0);
    WriteToLogicalName(LN_WERROR, "Message-handler ");
    WriteToLogicalName(LN_WERROR, ValueToString(handler->messageName));
    WriteToLogicalName(LN_WERROR, " ");
    WriteToLogicalName(LN_WERROR, HandlerTypeNames[handler->handlerType]);
    WriteToLogicalName(LN_WERROR, " in class ");
    WriteToLogicalName(LN_WERROR, ValueToString(handler->handlerClass->header.name));
    WriteToLogicalName(LN_WERROR, wildcard ? " expected at least " : " expected exactly ");
    // The active instance is left out of the number shown: a minArgCount of 3 is reported as 2
    // arguments.
    WriteInteger(LN_WERROR, handler->minArgCount - 1);
    WriteToLogicalName(LN_WERROR, " argument(s).\n");
    return 0;
}

// instanceForm tells what the untyped pointer is, an instance when non-zero and a class when 0. It
// must match what is passed, as the pointer is cast on its word alone.
void ReportSlotWriteDenied(const char *slotName, int instanceForm, void *instanceOrClass)
{
    WriteErrorHeader("MSGFUN", 3, 0);
    WriteToLogicalName(LN_WERROR, slotName);
    WriteToLogicalName(LN_WERROR, " slot in ");
    if (instanceForm) {
        WriteInstanceHeading(LN_WERROR, (INSTANCE_REC *)instanceOrClass, 0);
    } else {
        WriteToLogicalName(LN_WERROR, "class ");
        PrintClassName(LN_WERROR, (DEFCLASS *)instanceOrClass, 0);
    }
    WriteToLogicalName(LN_WERROR, ": write access denied.\n");
}

void ReportOutsideHandler(const char *functionName)
{
    WriteErrorHeader("MSGFUN", 4, 0);
    WriteToLogicalName(LN_WERROR, functionName);
    WriteToLogicalName(LN_WERROR, " may only be called from within message-handlers.\n");
    FlagEvaluationError(1);
}

int CheckInsideHandler(const char *functionName, int instanceRequired)
{
    // While a send evaluates its own arguments no handler of it runs: the
    // current frame then has no active instance to offer.
    if ((CurrentMessageName == nullptr) || (CurrentHandlerLink == nullptr) || (ProcArgumentCount == 0)) {
        ReportOutsideHandler(functionName);
        return 0;
    }
    DATA_OBJECT *self = &ProcArguments[0];
    if (self->type != INSTANCE_ADDRESS) {
        // Messages can also go to values that are not instances, and callers that can work with
        // those pass 0 for instanceRequired.
        if (!instanceRequired) return 1;
        WriteErrorHeader("MSGFUN", 5, 0);
        WriteToLogicalName(LN_WERROR, functionName);
        WriteToLogicalName(LN_WERROR, " operates only on instances.\n");
        FlagEvaluationError(1);
        return 0;
    }
    // The instance may have been deleted while its handler is still running. This is checked
    // whatever instanceRequired says.
    if (((INSTANCE_REC *)self->value)->garbage) {
        ReportInvalidInstanceAddress(functionName);
        FlagEvaluationError(1);
        return 0;
    }
    return 1;
}

// Writes the message and sets no evaluation error, unlike ReportOutsideHandler.
void ReportPrivateSlotAccess(SLOT_DESC *slot, DEFCLASS *handlerClass)
{
    WriteErrorHeader("MSGFUN", 6, 0);
    WriteToLogicalName(LN_WERROR, "Private slot ");
    WriteToLogicalName(LN_WERROR, ValueToString(slot->slotName->name));
    WriteToLogicalName(LN_WERROR, " of class ");
    WriteToLogicalName(LN_WERROR, ValueToString(slot->ownerClass->header.name));
    WriteToLogicalName(LN_WERROR, " cannot be accessed directly\n   by handlers attached to class ");
    WriteToLogicalName(LN_WERROR, ValueToString(handlerClass->header.name));
    WriteToLogicalName(LN_WERROR, "\n");
}

// Index 0 both starts and ends the walk: with two handlers the calls give 1, 2 and then 0.
// Deleting during a walk shifts the later indexes down.
uint32_t NextHandlerIndex(DEFCLASS *cls, uint32_t index)
{
    if (index == 0) return (cls->handlerCount != 0) ? 1 : 0;
    if (index >= cls->handlerCount) return 0;
    return index + 1;
}

const char *HandlerName(DEFCLASS *cls, uint32_t index)
{
    HANDLER *handler = HandlerOfIndex(cls, index);
    return (handler == nullptr) ? nullptr : ValueToString(handler->messageName);
}

const char *HandlerTypeName(DEFCLASS *cls, uint32_t index)
{
    HANDLER *handler = HandlerOfIndex(cls, index);
    return (handler == nullptr) ? nullptr : HandlerTypeNames[handler->handlerType];
}

// Null can mean an index out of range or a handler without stored text. The text belongs to the
// handler and goes away with it.
const char *HandlerPrettyForm(DEFCLASS *cls, uint32_t index)
{
    HANDLER *handler = HandlerOfIndex(cls, index);
    return (handler == nullptr) ? nullptr : handler->prettyForm;
}

int HandlerWatchState(DEFCLASS *cls, uint32_t index)
{
    HANDLER *handler = HandlerOfIndex(cls, index);
    return (handler == nullptr) ? 0 : handler->traceOn;
}

void SetHandlerWatchState(int state, DEFCLASS *cls, uint32_t index)
{
    HANDLER *handler = HandlerOfIndex(cls, index);
    // Keeps the lowest bit alone, so 1 switches tracing on and 2 would switch it off. An index out
    // of range is ignored.
    if (handler != nullptr) handler->traceOn = (unsigned)(state & 1);
}

uint32_t FindHandlerIndex(DEFCLASS *cls, const char *messageName, const char *typeName)
{
    int type = HandlerTypeCode("handler-lookup", typeName);
    if (type == MERROR) return 0;
    SYMBOL_HN *name = LookUpSymbol(messageName);
    if (name == nullptr) return 0;
    int32_t index = FindHandlerIndexByType(cls, name, type);
    // Changes the 0-based result into the 1-based index used by callers, with 0 for not found.
    return (index == -1) ? 0 : (uint32_t)index + 1;
}

// Tests the same conditions under which DeleteHandlerByIndex removes a single handler. Index 0
// gives 0 here, although deletion accepts it as a request for the whole class.
int HandlerDeletable(DEFCLASS *cls, uint32_t index)
{
    if (BinaryImageLoaded()) return 0;
    HANDLER *handler = HandlerOfIndex(cls, index);
    if ((handler == nullptr) || handler->systemHandler) return 0;
    return !AnyHandlerBusy(cls);
}
