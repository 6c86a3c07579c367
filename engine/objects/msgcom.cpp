// msgcom.cpp: the set-up of message handling with the system handlers of
// USER, the handler commands (undefmessage-handler, ppdefmessage-handler,
// list-defmessage-handlers, preview-send), the "message-handlers" watch
// item and deletion by index (errors MSGCOM).
#include "msgcom.h"

#include <cstring>

#include "argacces.h"
#include "bload.h"
#include "classcom.h"
#include "classfun.h"
#include "classinf.h"
#include "classini.h"
#include "constrct.h"
#include "extnfunc.h"
#include "moduldef.h"
#include "msgfun.h"
#include "msgpass.h"
#include "msgpsr.h"
#include "prntutil.h"
#include "router.h"
#include "watch.h"

// Sets up message handling and carries out the commands that inspect or delete handlers.
// SetupHandlerSupport makes the registrations once, while the system handlers of USER are
// installed later through a clear function. A command checks its arguments first, then resolves
// the class, and leaves the search or the change to the handler-array functions of msgfun. The
// previews take a gathered chain of links and print it nested. Watch requests to set and to list
// share one walk, which picks its action by which callback is null. Handler indexes passed between
// functions are 1-based, so handlerArray is read at index - 1.
SYMBOL_HN *InitMessageAtom = nullptr;
SYMBOL_HN *DeleteMessageAtom = nullptr;
SYMBOL_HN *SelfAtom = nullptr;

namespace {

// Fits the two output callbacks in the records below, so a slot reference node passed to them
// produces no text.
void WriteNothing(const char *, void *) {}

// The type code is combined with the flags in the first field, and must be the same code the
// record is registered under in SetupHandlerSupport. The evaluation callback does the actual slot
// read.
struct primitiveTypeRecord SlotReadType = {
    (unsigned short)(HANDLER_GET | BIT_MAP_VALUE_FLAG | COMPLEXITY_FLAG),
    WriteNothing,
    WriteNothing,
    nullptr,
    EvaluateSlotReadReference,
    nullptr,
    nullptr,
    nullptr,
    {nullptr, nullptr, nullptr, nullptr}};

struct primitiveTypeRecord SlotWriteType = {
    (unsigned short)(HANDLER_PUT | BIT_MAP_VALUE_FLAG | COMPLEXITY_FLAG),
    WriteNothing,
    WriteNothing,
    nullptr,
    EvaluateSlotWriteReference,
    nullptr,
    nullptr,
    nullptr,
    {nullptr, nullptr, nullptr, nullptr}};

// A primary system handler whose body is one call of the function, which
// reads the handler's extra arguments from the frame.
void AddSystemHandler(const char *className, const char *message, const char *functionName,
                      int extraArguments)
{
    // USER has to exist by now, since the class found here is used at once.
    DEFCLASS *cls = LookupVisibleDefclass(className);
    SYMBOL_HN *name = InternSymbol(message);
    HANDLER *handler = InsertHandler(cls, name, MPRIMARY);
    // InsertHandler stores the name without counting the reference. The count is raised here to
    // match the DropSymbolReference made when a handler is removed.
    name->count++;
    handler->systemHandler = 1;
    // The counts include the active instance, which is argument 0 of the frame. With
    // extraArguments 2, as for direct-duplicate, both become 3; equal limits also keep the handler
    // from being taken as a wildcard one, which is marked by a maxArgCount of -1.
    handler->minArgCount = (short)(extraArguments + 1);
    handler->maxArgCount = (short)(extraArguments + 1);
    handler->localCount = 0;
    EXPRESSION *call = NewExpressionNode(FUNCTION_CALL, LookupFunction(functionName));
    // The handler keeps the packed copy, which RemoveMarkedHandlers knows how to free as one
    // block. The node built above is then no longer needed and is freed separately.
    handler->actionBody = FlattenExpression(call);
    FreeExpressionTree(call);
}

bool SymbolArgument(const char *functionName, int position, DATA_OBJECT *value)
{
    return VerifyArgumentType(functionName, position, SYMBOL, value) != 0;
}

// Depth 2 with the marker ">>" gives "| | >> " followed by the description. The final 1 asks for
// the newline that ends the line.
void DisplayHandlerLine(const char *logicalName, HANDLER_LINK *link, int depth, const char *marker)
{
    for (int i = 0; i < depth; i++) WriteToLogicalName(logicalName, "| ");
    WriteToLogicalName(logicalName, marker);
    WriteToLogicalName(logicalName, " ");
    PrintHandlerDescription(logicalName, link->handler, 1);
}

void DisplayBoth(const char *logicalName, HANDLER_LINK *link, int depth)
{
    DisplayHandlerLine(logicalName, link, depth, ">>");
    DisplayHandlerLine(logicalName, link, depth, "<<");
}

// The first primary enclosing its shadowed primaries one level deeper each;
// the link after the run of primaries.
HANDLER_LINK *DisplayPrimaryHandlers(const char *logicalName, HANDLER_LINK *link, int depth)
{
    DisplayHandlerLine(logicalName, link, depth, ">>");
    HANDLER_LINK *after;
    // The recursion prints the inner primaries between this link's two lines and hands back the
    // link where the run stopped. For primaries P1 and P2 followed by an after handler A, the call
    // for P2 returns A and the call for P1 passes it on, so the caller resumes at A.
    if ((link->next != nullptr) && (link->next->handler->handlerType == MPRIMARY))
        after = DisplayPrimaryHandlers(logicalName, link->next, depth + 1);
    else
        after = link->next;
    DisplayHandlerLine(logicalName, link, depth, "<<");
    return after;
}

// Relies on the chain being ordered around, before, primary, after. An around handler encloses the
// rest of the chain, so the function recurses one level deeper and returns. For one handler of
// each type the lines open and close as: around opens, before opens and closes, primary opens and
// closes, after opens and closes, around closes, with the middle three at depth 1.
void DisplayHandlerChain(const char *logicalName, HANDLER_LINK *link, int depth)
{
    if (link->handler->handlerType == MAROUND) {
        DisplayHandlerLine(logicalName, link, depth, ">>");
        if (link->next != nullptr) DisplayHandlerChain(logicalName, link->next, depth + 1);
        DisplayHandlerLine(logicalName, link, depth, "<<");
        return;
    }
    // Before and after handlers enclose nothing, so both their lines come together. The null tests
    // are needed from here on because a chain may end after any of the groups.
    for (; (link != nullptr) && (link->handler->handlerType == MBEFORE); link = link->next)
        DisplayBoth(logicalName, link, depth);
    if ((link != nullptr) && (link->handler->handlerType == MPRIMARY))
        link = DisplayPrimaryHandlers(logicalName, link, depth);
    for (; (link != nullptr) && (link->handler->handlerType == MAFTER); link = link->next)
        DisplayBoth(logicalName, link, depth);
}

typedef void (*HANDLER_WATCH_PRINTER)(const char *logicalName, DEFCLASS *cls, uint32_t index);
typedef void (*HANDLER_WATCH_SETTER)(int state, DEFCLASS *cls, uint32_t index);

// Writes a line such as "USER init primary = off". The index must be valid, because HandlerName
// and HandlerTypeName give null for one out of range.
void PrintHandlerWatchState(const char *logicalName, DEFCLASS *cls, uint32_t index)
{
    WriteToLogicalName(logicalName, NameOfConstruct(cls));
    WriteToLogicalName(logicalName, " ");
    WriteToLogicalName(logicalName, HandlerName(cls, index));
    WriteToLogicalName(logicalName, " ");
    WriteToLogicalName(logicalName, HandlerTypeName(cls, index));
    WriteToLogicalName(logicalName, HandlerWatchState(cls, index) ? " = on\n" : " = off\n");
}

// Sets or lists the trace states of the class's handlers of that name (any
// for null) and type (any for -1); false when a named handler of a given
// type matched none.
bool ApplyToClassHandlers(DEFCLASS *cls, const char *name, int type, const char *logicalName, int state,
                          bool indent, HANDLER_WATCH_PRINTER print, HANDLER_WATCH_SETTER set)
{
    // Stays false when nothing passes both filters, and matters to the result only if a name and a
    // type were both given.
    bool found = false;
    for (uint32_t i = NextHandlerIndex(cls, 0); i != 0; i = NextHandlerIndex(cls, i)) {
        if ((type != -1) && ((int)cls->handlerArray[i - 1].handlerType != type)) continue;
        if ((name != nullptr) && (std::strcmp(name, HandlerName(cls, i)) != 0)) continue;
        found = true;
        // A non-null set callback selects changing over listing, and print may then be null, as
        // ChangeHandlerWatchItem passes it.
        if (set != nullptr) {
            set(state, cls, i);
        } else {
            if (indent) WriteToLogicalName(logicalName, "   ");
            print(logicalName, cls, i);
        }
    }
    // A class without handlers is therefore no error when the name or the type was left open. With
    // the name "print" and type -1 a miss still gives true; with "print" and the code of "after"
    // it gives false.
    return (name == nullptr) || (type == -1) || found;
}

// The symbol an argument gives; false after an evaluation error or, for any
// other value, after the argument type error naming what was expected.
bool WatchSymbolArgument(EXPRESSION *argument, const char *functionName, int position,
                         const char *expected, const char **text)
{
    DATA_OBJECT value;
    // The error has been raised by the evaluation itself, so no second message is written here.
    if (ComputeExpressionValue(argument, &value)) return false;
    if (value.type != SYMBOL) {
        ReportArgumentTypeError(functionName, position, expected);
        return false;
    }
    *text = ValueToString(value.value);
    // The text is that of the symbol, not of the local value, so it stays usable after this
    // function returns.
    return true;
}

// The handler name and type that may follow a class in the watch item's
// arguments, each read when present; false after an error.
bool WatchHandlerArguments(EXPRESSION **arguments, const char *functionName, int *position,
                           const char **handlerName, int *type)
{
    // Success with nothing read: handlerName and type keep the caller's defaults of null and -1,
    // which match everything. The pointer stays on the argument last consumed, and the caller
    // steps past it.
    if ((*arguments)->nextArg == nullptr) return true;
    *arguments = (*arguments)->nextArg;
    (*position)++;
    // Whatever follows a class is read as a handler name. In the arguments A B, B is thus a
    // handler of A; a second class can only come after a class, a name and a type.
    if (!WatchSymbolArgument(*arguments, functionName, *position, "handler name", handlerName)) return false;
    if ((*arguments)->nextArg == nullptr) return true;
    *arguments = (*arguments)->nextArg;
    (*position)++;
    const char *typeName;
    if (!WatchSymbolArgument(*arguments, functionName, *position, "handler type", &typeName)) return false;
    *type = HandlerTypeCode(functionName, typeName);
    // HandlerTypeCode has already written the message for an unknown type, so the caller just
    // stops on false.
    return *type != MERROR;
}

// Exactly one of print and set is expected to be non-null. Gives 1 on success and 0 once an error
// was reported. Classes handled before the failing argument keep the states already set for them.
int HandlerWatchSupport(const char *functionName, const char *logicalName, int state,
                        HANDLER_WATCH_PRINTER print, HANDLER_WATCH_SETTER set, EXPRESSION *arguments)
{
    // Without arguments the request covers the classes of all modules. NextDefclass walks the
    // current module, so each module is made current in turn, and the push and pop bring back the
    // module that was current before.
    if (arguments == nullptr) {
        PushCurrentModule();
        for (struct defmodule *module = GetNextDefmodule(nullptr); module != nullptr;
             module = GetNextDefmodule(module)) {
            SetCurrentModule(module);
            if (set == nullptr) {
                WriteToLogicalName(logicalName, NameOfDefmodule(module));
                WriteToLogicalName(logicalName, ":\n");
            }
            // The result can be ignored, as a null name makes it true.
            for (DEFCLASS *cls = NextDefclass(nullptr); cls != nullptr; cls = NextDefclass(cls))
                ApplyToClassHandlers(cls, nullptr, -1, logicalName, state, true, print, set);
        }
        PopCurrentModule();
        return 1;
    }
    // Used for error reports, in which the first class counts as argument 2. For the arguments A
    // print primary B, the positions are 2, 3, 4 and 5.
    int position = 2;
    while (arguments != nullptr) {
        const char *className;
        if (!WatchSymbolArgument(arguments, functionName, position, "class name", &className)) return 0;
        DEFCLASS *cls = LookupDefclass(className);
        if (cls == nullptr) {
            ReportArgumentTypeError(functionName, position, "class name");
            return 0;
        }
        const char *handlerName = nullptr;
        int type = -1;
        // The handler name and type may run code that would delete the class.
        HoldDefclass(cls);
        // The result is kept in a variable so that the hold on the class is released on the error
        // path too.
        bool read = WatchHandlerArguments(&arguments, functionName, &position, &handlerName, &type);
        ReleaseDefclass(cls);
        if (!read) return 0;
        if (!ApplyToClassHandlers(cls, handlerName, type, logicalName, state, false, print, set)) {
            ReportArgumentTypeError(functionName, position, "handler");
            return 0;
        }
        // Steps past the last argument consumed, be it the class, the handler name or the type, to
        // the next class.
        arguments = arguments->nextArg;
        position++;
    }
    return 1;
}

// Ties the function names to their code. Several names share an entry point: get and dynamic-get,
// put and dynamic-put, call-next-handler and override-next-handler.
void RegisterHandlerFunctions()
{
    RegisterRestrictedFunction("undefmessage-handler", 'v', NELKO_FN(UndefmessageHandlerCommand),
                               "UndefmessageHandlerCommand", "23w");
    RegisterRestrictedFunction("send", 'u', NELKO_FN(SendCommand), "SendCommand", "2*uuw");
    RegisterRestrictedFunction("preview-send", 'v', NELKO_FN(PreviewSendCommand), "PreviewSendCommand",
                               "22w");
    RegisterRestrictedFunction("ppdefmessage-handler", 'v', NELKO_FN(PPDefmessageHandlerCommand),
                               "PPDefmessageHandlerCommand", "23w");
    RegisterRestrictedFunction("list-defmessage-handlers", 'v', NELKO_FN(ListDefmessageHandlersCommand),
                               "ListDefmessageHandlersCommand", "02w");
    RegisterRestrictedFunction("next-handlerp", 'b', NELKO_FN(NextHandlerAvailable),
                               "NextHandlerAvailable", "00");
    SetFunctionExpansionFlags("next-handlerp", 1, 0);
    RegisterRestrictedFunction("call-next-handler", 'u', NELKO_FN(CallNextHandler), "CallNextHandler",
                               "00");
    SetFunctionExpansionFlags("call-next-handler", 1, 0);
    // Runs the same code as call-next-handler but is registered without an argument restriction,
    // since it takes replacement arguments for the next handler.
    RegisterRestrictedFunction("override-next-handler", 'u', NELKO_FN(CallNextHandler),
                               "CallNextHandler", nullptr);
    SetFunctionExpansionFlags("override-next-handler", 1, 0);
    RegisterRestrictedFunction("dynamic-get", 'u', NELKO_FN(DynamicHandlerGetSlot),
                               "DynamicHandlerGetSlot", "11w");
    RegisterRestrictedFunction("dynamic-put", 'u', NELKO_FN(DynamicHandlerPutSlot),
                               "DynamicHandlerPutSlot", "1**w");
    RegisterRestrictedFunction("get", 'u', NELKO_FN(DynamicHandlerGetSlot), "DynamicHandlerGetSlot",
                               "11w");
    RegisterRestrictedFunction("put", 'u', NELKO_FN(DynamicHandlerPutSlot), "DynamicHandlerPutSlot",
                               "1**w");
}

} // namespace

void SetupHandlerSupport(void)
{
    RegisterPrimitiveType(&SlotReadType, HANDLER_GET);
    RegisterPrimitiveType(&SlotWriteType, HANDLER_PUT);
    InitMessageAtom = PermanentSymbol("init");
    DeleteMessageAtom = PermanentSymbol("delete");
    // This only registers the installer; USER has no system handlers until the clear functions
    // run, by which time the class must exist.
    RegisterClearFunction("defclass", InstallSystemHandlers, -100);
    SelfAtom = PermanentSymbol("self");
    RegisterConstructKind("defmessage-handler", "defmessage-handlers", ParseHandlerConstruct, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    RegisterHandlerFunctions();
    RegisterWatchItem("messages", 0, &WatchMessages, 36, nullptr, nullptr);
    // Watching handlers needs callbacks because the state is held per handler in traceOn.
    // WatchMessageHandlers itself serves as the starting state of handlers created later, as
    // InsertHandler shows. The item "messages" has one global flag and needs none.
    RegisterWatchItem("message-handlers", 0, &WatchMessageHandlers, 35, ChangeHandlerWatchItem,
                      ShowHandlerWatchItem);
}

// The last number counts the arguments beyond the active instance. Functions whose names contain
// parentheses are looked up with the parentheses as part of the name.
void InstallSystemHandlers(void)
{
    AddSystemHandler("USER", "init", "init-slots", 0);
    AddSystemHandler("USER", "delete", "delete-instance", 0);
    AddSystemHandler("USER", "print", "ppinstance", 0);
    AddSystemHandler("USER", "direct-modify", "(direct-modify)", 1);
    AddSystemHandler("USER", "message-modify", "(message-modify)", 1);
    AddSystemHandler("USER", "direct-duplicate", "(direct-duplicate)", 2);
    AddSystemHandler("USER", "message-duplicate", "(message-duplicate)", 2);
}

void UndefmessageHandlerCommand(void)
{
    // Tested before the arguments are evaluated, so a refused command does not run their code.
    if (BinaryImageLoaded()) {
        WriteErrorHeader("MSGCOM", 3, 0);
        WriteToLogicalName(LN_WERROR, "Unable to delete message-handlers.\n");
        return;
    }
    DATA_OBJECT argument;
    if (!SymbolArgument("undefmessage-handler", 1, &argument)) return;
    const char *className = ValueToString(argument.value);
    DEFCLASS *cls = LookupDefclass(className);
    // The class is looked up first, and "*" is accepted when no class was found. cls is then null,
    // which DeleteHandlers takes as the classes of the current module.
    if ((cls == nullptr) && (std::strcmp(className, "*") != 0)) {
        ReportClassNotFound("undefmessage-handler", className);
        return;
    }
    // Evaluating the argument may run code that deletes classes, so cls is held meanwhile.
    if (!VerifyArgumentTypeHolding(cls, "undefmessage-handler", 2, SYMBOL, &argument)) return;
    auto *message = (SYMBOL_HN *)argument.value;
    // With two arguments just primary handlers are concerned: class A and message "*" leave its
    // around, before and after handlers in place.
    const char *typeName = "primary";
    if (CallArgumentCount() == 3) {
        if (!VerifyArgumentTypeHolding(cls, "undefmessage-handler", 3, SYMBOL, &argument)) return;
        typeName = ValueToString(argument.value);
        // A null type stands for all four types in DeleteHandlers. A "*" given as the message is
        // passed on as a symbol and interpreted there.
        if (std::strcmp(typeName, "*") == 0) typeName = nullptr;
    }
    DeleteHandlers(cls, message, typeName);
}

void PPDefmessageHandlerCommand(void)
{
    DATA_OBJECT argument;
    if (!SymbolArgument("ppdefmessage-handler", 1, &argument)) return;
    const char *className = ValueToString(argument.value);
    if (!SymbolArgument("ppdefmessage-handler", 2, &argument)) return;
    auto *message = (SYMBOL_HN *)argument.value;
    const char *typeName = "primary";
    if (CallArgumentCount() == 3) {
        if (!SymbolArgument("ppdefmessage-handler", 3, &argument)) return;
        typeName = ValueToString(argument.value);
    }
    // Unlike undefmessage-handler, "*" is no wildcard here and is rejected as an unknown type.
    // HandlerTypeCode writes the message but leaves the evaluation error to its caller.
    int type = HandlerTypeCode("ppdefmessage-handler", typeName);
    if (type == MERROR) {
        FlagEvaluationError(1);
        return;
    }
    // Looked up after the last argument was evaluated, so argument code cannot delete the class in
    // between and no hold is needed. The search covers the class's own handlers, not inherited
    // ones.
    DEFCLASS *cls = LookupDefclass(className);
    HANDLER *handler = (cls == nullptr) ? nullptr : FindHandlerByType(cls, message, type);
    if (handler == nullptr) {
        WriteErrorHeader("MSGCOM", 2, 0);
        WriteToLogicalName(LN_WERROR, "Unable to find message-handler ");
        WriteToLogicalName(LN_WERROR, ValueToString(message));
        WriteToLogicalName(LN_WERROR, " ");
        WriteToLogicalName(LN_WERROR, typeName);
        WriteToLogicalName(LN_WERROR, " for class ");
        WriteToLogicalName(LN_WERROR, className);
        WriteToLogicalName(LN_WERROR, " in function ppdefmessage-handler.\n");
        FlagEvaluationError(1);
        return;
    }
    // A handler without stored text, such as a system handler, prints nothing and is no error.
    if (handler->prettyForm != nullptr) WriteLongText(LN_WDISPLAY, handler->prettyForm);
}

void ListDefmessageHandlersCommand(void)
{
    if (CallArgumentCount() == 0) {
        ListHandlers(LN_WDISPLAY, nullptr, 0);
        return;
    }
    int inherit;
    DEFCLASS *cls = ClassInfoArguments("list-defmessage-handlers", &inherit);
    // A null class here means the arguments were refused. It must not reach ListHandlers, where
    // null would list the handlers of all classes in the module.
    if (cls != nullptr) ListHandlers(LN_WDISPLAY, cls, inherit);
}

void PreviewSendCommand(void)
{
    DATA_OBJECT argument;
    if (!SymbolArgument("preview-send", 1, &argument)) return;
    DEFCLASS *cls = LookupDefclass(ValueToString(argument.value));
    if (cls == nullptr) {
        ReportClassNotFound("preview-send", ValueToString(argument.value));
        return;
    }
    // The class was looked up before this argument is evaluated, so it is held while the
    // argument's code runs.
    if (!VerifyArgumentTypeHolding(cls, "preview-send", 2, SYMBOL, &argument)) return;
    ShowPreviewSend(LN_WDISPLAY, cls, ValueToString(argument.value));
}

void ListHandlers(const char *logicalName, DEFCLASS *cls, int inherit)
{
    uint32_t total = 0;
    if (cls != nullptr) {
        // Wraps the single class as a list of one, so that the listing with and without
        // superclasses uses the same printing function. The array points at the local variable and
        // is valid for this call only.
        CLASS_LINK_ARRAY one = {1, &cls};
        total = PrintHandlersOfClassList(logicalName, inherit ? &cls->precedenceList : &one, 0);
    } else {
        for (DEFCLASS *each = NextDefclass(nullptr); each != nullptr; each = NextDefclass(each)) {
            CLASS_LINK_ARRAY one = {1, &each};
            total += PrintHandlersOfClassList(logicalName, &one, 0);
        }
    }
    WriteItemTotal(logicalName, (int32_t)total, "message-handler", "message-handlers");
}

uint32_t PrintHandlersOfClassList(const char *logicalName, CLASS_LINK_ARRAY *classes,
                                  uint32_t start)
{
    uint32_t count = 0;
    // Counting k down to start + 1 and reading k - 1 avoids an unsigned wrap below 0. With three
    // classes and start 1, positions 2 and 1 are printed and position 0 is left out; a start at or
    // past the count prints nothing.
    for (uint32_t k = classes->classCount; k > start; k--) {
        DEFCLASS *cls = classes->classArray[k - 1];
        for (uint32_t i = 0; i < cls->handlerCount; i++) {
            PrintHandlerDescription(logicalName, &cls->handlerArray[i], 1);
            count++;
        }
    }
    return count;
}

void ShowPreviewSend(const char *logicalName, DEFCLASS *cls, const char *message)
{
    // A text that is no known symbol cannot be the name of a handler, so there is nothing to show.
    SYMBOL_HN *atom = LookUpSymbol(message);
    if (atom == nullptr) return;
    HANDLER_LINK *list = GatherApplicableHandlers(cls, atom);
    if (list == nullptr) return;
    DisplayHandlerChain(logicalName, list, 0);
    // The links were gathered for this display and are given back here; the handlers they point to
    // belong to their classes.
    ReleaseHandlerLinks(list);
}

int DeleteHandlerByIndex(DEFCLASS *cls, uint32_t index)
{
    if (BinaryImageLoaded()) {
        WriteErrorHeader("MSGCOM", 3, 0);
        WriteToLogicalName(LN_WERROR, "Unable to delete message-handlers.\n");
        return 0;
    }
    if (cls == nullptr) {
        // A null class goes with index 0 alone, as an index has no meaning without the class whose
        // array it counts in.
        if (index != 0) {
            WriteErrorHeader("MSGCOM", 1, 0);
            WriteToLogicalName(LN_WERROR, "A message-handler index for deletion needs its class.\n");
            return 0;
        }
        return DeleteHandlers(nullptr, nullptr, nullptr);
    }
    if (index == 0) return DeleteHandlers(cls, nullptr, nullptr);
    // Index 0 was dealt with above, so index - 1 cannot wrap. The busy test covers the whole
    // class, not just this handler, because removal moves the others to a new array and reuses
    // their busy counts.
    if ((index > cls->handlerCount) || AnyHandlerBusy(cls)) {
        ReportHandlerDeleteFailure(ValueToString(cls->header.name));
        return 0;
    }
    if (cls->handlerArray[index - 1].systemHandler) {
        ReportSystemHandlerChange();
        return 0;
    }
    // Marking and compacting are separate steps. Later handlers move down by one: after index 2 of
    // 4 is deleted, the former 3 and 4 are 2 and 3, so indexes saved by a caller are out of date.
    cls->handlerArray[index - 1].deletionMark = 1;
    RemoveMarkedHandlers(cls);
    return 1;
}

// Passing null for print and a setter selects changing. No logical name is needed, as that path
// lists nothing.
int ChangeHandlerWatchItem(int code, int newState, EXPRESSION *arguments)
{
    (void)code;
    return HandlerWatchSupport(newState ? "watch" : "unwatch", nullptr, newState, nullptr,
                               SetHandlerWatchState, arguments);
}

// The null setter selects listing, and the state -1 is then not used.
int ShowHandlerWatchItem(const char *logicalName, int code, EXPRESSION *arguments)
{
    (void)code;
    return HandlerWatchSupport("list-watch-items", logicalName, -1, PrintHandlerWatchState, nullptr,
                               arguments);
}
