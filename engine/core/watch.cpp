// watch.cpp: the list of watch items in descending priority, setting them by
// name (or all at once), the watch, unwatch and list-watch-items commands,
// and the trace-discard router used while a clear runs.
#include "watch.h"

#include <cstring>

#include "argacces.h"
#include "evaluatn.h"
#include "extnfunc.h"
#include "memalloc.h"
#include "router.h"

namespace {

// Keeps the named trace switches in one linked list, each pointing at a flag that belongs to the
// code that registered it. The watch and unwatch commands check the name and arguments, report
// what is wrong, and then set items through SetWatchItemByName, the same way the direct calls go.
// SetItem does the actual change and lets the item's access function take part. The direct calls
// tell of an unknown name only by their return value.
struct watchItem *WatchItems = nullptr;

struct watchItem *FindWatchItem(const char *name)
{
    for (struct watchItem *item = WatchItems; item != nullptr; item = item->next) {
        if (std::strcmp(item->name, name) == 0) return item;
    }
    return nullptr;
}

// Stores the state (without arguments) and tells the item's owner; false
// when the owner's access function failed.
bool SetItem(struct watchItem *item, int newState, EXPRESSION *arguments)
{
    // With arguments the item's own flag stays as it is, and the access function alone deals with
    // what they name.
    if (arguments == nullptr) *item->flag = (short)newState;
    // Runs after the flag is stored, so an access function can already read the new state. An item
    // without one succeeds.
    if ((item->access != nullptr) && (item->access(item->code, newState, arguments) == 0)) {
        FlagEvaluationError(1);
        return false;
    }
    return true;
}

void WriteItemState(const char *logicalName, const struct watchItem *item)
{
    WriteToLogicalName(logicalName, item->name);
    WriteToLogicalName(logicalName, *item->flag ? " = on\n" : " = off\n");
}

// The argument expressions after the item's name.
EXPRESSION *ItemArguments()
{
    if ((CurrentCallExpression == nullptr) || (CurrentCallExpression->argList == nullptr))
        return nullptr;
    // The first argument is the item's name, so the rest begins at the second; null means only the
    // name was given.
    return CurrentCallExpression->argList->nextArg;
}

void WatchOrUnwatch(const char *commandName, int newState)
{
    DATA_OBJECT argument;
    if (!VerifyArgumentType(commandName, 1, SYMBOL, &argument)) return;
    const char *name = ValueToString(argument.value);
    int recognised;
    struct watchItem *item = ValidWatchItem(name, &recognised);
    // A null item alone does not mean an error, since "all" gives null too; recognised tells the
    // two apart.
    if (!recognised) {
        FlagEvaluationError(1);
        ReportArgumentTypeError(commandName, 1, "watchable symbol");
        return;
    }
    EXPRESSION *arguments = ItemArguments();
    // Further arguments make sense only to an access function, so "all" and items without one
    // accept the name alone.
    if ((arguments != nullptr) && ((item == nullptr) || (item->access == nullptr))) {
        FlagEvaluationError(1);
        ReportArgumentCountError(commandName, EXACTLY, 1);
        return;
    }
    // The result can be ignored: the name and state are valid by now, and SetItem has flagged an
    // access failure itself.
    SetWatchItemByName(name, newState, arguments);
}

int QueryTraceDiscard(const char *logicalName) { return std::strcmp(logicalName, LN_WTRACE) == 0; }

// Reports the text as handled without writing it, which is how claimed trace output disappears.
int DiscardTrace(const char *, const char *) { return 1; }

} // namespace

int RegisterWatchItem(const char *name, int code, short *flag, int priority,
                      WATCH_ACCESS_FUNCTION access, WATCH_PRINT_FUNCTION print)
{
    // Names are unique: a second registration returns 0 and leaves the first item as it was.
    if (FindWatchItem(name) != nullptr) return 0;
    struct watchItem *item = NewPoolRecord(watchItem);
    // The name and the flag are kept as pointers, so both must live as long as the item.
    item->name = name;
    item->flag = flag;
    item->code = (short)code;
    item->priority = (short)priority;
    item->access = access;
    item->print = print;

    // Stops at the first item whose priority is not higher, so among equals the newest stands
    // first: a new 40 in a list of 50, 40, 10 goes right after 50.
    struct watchItem **link = &WatchItems;
    while ((*link != nullptr) && ((*link)->priority > item->priority)) link = &(*link)->next;
    item->next = *link;
    *link = item;
    return 1;
}

int SetWatchItemByName(const char *name, int newState, EXPRESSION *arguments)
{
    if ((newState != 0) && (newState != 1)) return 0;
    if (std::strcmp(name, "all") == 0) {
        // Goes in list order and stops at the first failure; items before it keep the new state
        // and those after it are not touched.
        for (struct watchItem *item = WatchItems; item != nullptr; item = item->next) {
            if (!SetItem(item, newState, arguments)) return 0;
        }
        return 1;
    }
    struct watchItem *item = FindWatchItem(name);
    if (item == nullptr) return 0;
    return SetItem(item, newState, arguments) ? 1 : 0;
}

int EnableWatchItem(const char *name) { return SetWatchItemByName(name, 1, nullptr); }

int DisableWatchItem(const char *name) { return SetWatchItemByName(name, 0, nullptr); }

// An unknown name gives -1, which also counts as true in a plain test, so callers should compare
// with 0 or 1.
int WatchItemState(const char *name)
{
    struct watchItem *item = FindWatchItem(name);
    return (item == nullptr) ? -1 : *item->flag;
}

// Null with recognised set to 1 stands for "all"; null with 0 means there is no such item.
struct watchItem *ValidWatchItem(const char *name, int *recognised)
{
    *recognised = 1;
    if (std::strcmp(name, "all") == 0) return nullptr;
    struct watchItem *item = FindWatchItem(name);
    if (item == nullptr) *recognised = 0;
    return item;
}

// Positions count from 1 in list order, so a caller can go 1, 2, 3 and so on until null. Zero and
// negative positions give null too.
const char *NthWatchItemName(int n)
{
    int position = 1;
    for (struct watchItem *item = WatchItems; item != nullptr; item = item->next, position++) {
        if (position == n) return item->name;
    }
    return nullptr;
}

int NthWatchItemState(int n)
{
    int position = 1;
    for (struct watchItem *item = WatchItems; item != nullptr; item = item->next, position++) {
        if (position == n) return *item->flag;
    }
    return -1;
}

void WatchCommand(void) { WatchOrUnwatch("watch", 1); }

void UnwatchCommand(void) { WatchOrUnwatch("unwatch", 0); }

void ListWatchItemsCommand(void)
{
    if (CallArgumentCount() == 0) {
        for (struct watchItem *item = WatchItems; item != nullptr; item = item->next)
            WriteItemState(LN_WDISPLAY, item);
        return;
    }

    DATA_OBJECT argument;
    if (!VerifyArgumentType("list-watch-items", 1, SYMBOL, &argument)) return;
    const char *name = ValueToString(argument.value);
    int recognised;
    struct watchItem *item = ValidWatchItem(name, &recognised);
    // Tests the item rather than recognised, so "all" is refused here, unlike in watch and
    // unwatch.
    if (item == nullptr) {
        FlagEvaluationError(1);
        ReportArgumentTypeError("list-watch-items", 1, "watchable symbol");
        return;
    }
    EXPRESSION *arguments = ItemArguments();
    if ((arguments != nullptr) && (item->print == nullptr)) {
        FlagEvaluationError(1);
        ReportArgumentCountError("list-watch-items", EXACTLY, 1);
        return;
    }
    WriteItemState(LN_WDISPLAY, item);
    // The print function is also called when no further arguments were given, so it must accept
    // null for them.
    if ((item->print != nullptr) && (item->print(LN_WDISPLAY, item->code, arguments) == 0))
        FlagEvaluationError(1);
}

void RegisterWatchCommands(void)
{
    RegisterRestrictedFunction("watch", 'v', NELKO_FN(WatchCommand), "WatchCommand", "1**w");
    RegisterRestrictedFunction("unwatch", 'v', NELKO_FN(UnwatchCommand), "UnwatchCommand", "1**w");
    RegisterRestrictedFunction("list-watch-items", 'v', NELKO_FN(ListWatchItemsCommand),
                               "ListWatchItemsCommand", "0**w");
    RegisterRouter(LN_WTRACE, 1000, QueryTraceDiscard, DiscardTrace, nullptr, nullptr, nullptr);
    // Switched off at once, as it would otherwise swallow ordinary trace output from the start.
    DisableRouter(LN_WTRACE);
}
