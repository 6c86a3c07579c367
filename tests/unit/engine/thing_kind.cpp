// thing_kind.cpp: the test-only construct kind "defthing".
#include "thing_kind.h"

#include <cstring>

namespace enginetest {

namespace {

// Supplies the callbacks of a complete construct kind and hands them to the engine's shared
// construct machinery. RegisterThingKind fills Kind and ItemIndex, which the small wrappers pass
// back to the general functions, so it has to run before the others are used. ParseDefthing turns
// text into a pool record linked into a module, and FreeThing takes such a record apart again.
// Transcript and LoadText run engine input and return what it wrote, leaving the halt and error
// flags cleared.
struct constructKind *Kind = nullptr;
// Stays -1 until registration gives the kind its place among the module items; NextThing depends
// on it.
int ItemIndex = -1;
short ThingsWatched = 0;

void *FindThing(const char *name) { return LookupConstructByName(name, Kind); }

void *NextThing(void *construct) { return NextConstructInModule(construct, ItemIndex); }

int ThingDeletable(void *construct)
{
    // Only the first four characters count: "busy" and "busy-1" give 0 and refuse deletion, "bus"
    // gives 1.
    return std::strncmp(NameOfConstruct(construct), "busy", 4) != 0;
}

int DeleteThing(void *construct) { return DeleteConstructOfKind(construct, Kind); }

void FreeThing(void *construct)
{
    // The header lies inside the record, so what it holds is released while the record is still
    // allocated.
    ReleaseConstructHeader((struct constructBase *)construct);
    FreePoolRecord(thing, construct);
}

SYMBOL_HN *ThingName(void *construct)
{
    SYMBOL_HN *name = ConstructNameSymbol(construct);
    // The name is still returned after the flag is set, so a caller gets a usable symbol while the
    // halt is pending.
    if (std::strcmp(ValueToString(name), "halt") == 0) SetHaltFlag(1);
    return name;
}

struct defmoduleItemHeader *AllocateThingHeader()
{
    return (struct defmoduleItemHeader *)GetPoolBlock(sizeof(struct defmoduleItemHeader));
}

void FreeThingHeader(struct defmoduleItemHeader *header)
{
    // The constructs hang from this header, so they go first; the block size must match the one in
    // AllocateThingHeader.
    DiscardModuleConstructs(header, FreeThing);
    ReturnPoolBlock(header, sizeof(struct defmoduleItemHeader));
}

// Returns 1 on a syntax error and 0 once the thing is in its module. The record is allocated only
// after the whole body has been read, so the error returns have no half-built thing to give back.
int ParseDefthing(const char *logicalName)
{
    SetPrettyPrintSaving(1);
    ClearPrettyPrintText();
    AppendPrettyPrintText("(defthing ");
    struct scanToken token;
    SYMBOL_HN *name = ParseConstructHeading(logicalName, &token, "defthing", FindThing, DeleteThing,
                                            "t", 1, 1, 1);
    if (name == nullptr) return 1;
    // The heading parser leaves its last token here: a right parenthesis means an empty body, and
    // the loop is skipped.
    while (token.type != RIGHT_PAREN) {
        if ((token.type == END_OF_INPUT) ||
            ((token.type == SYMBOL) && (std::strcmp(ValueToString(token.value), "bad") == 0))) {
            ReportSyntaxError("defthing");
            return 1;
        }
        AppendPrettyPrintText(" ");
        ScanToken(logicalName, &token);
        if (token.type == RIGHT_PAREN) {
            // Takes back the closing parenthesis and the space before it, so that "(defthing a b
            // )" is kept as "(defthing a b)".
            UndoPrettyPrintAppend();
            UndoPrettyPrintAppend();
            AppendPrettyPrintText(")");
        }
    }
    auto *record = NewPoolRecord(thing);
    PrepareConstructHeader("defthing", &record->header, name);
    // The record holds the name symbol from now on, which the count has to show, or a clean-up
    // could free it.
    name->count++;
    record->watched = 0;
    // A copy is needed because the next defthing parsed clears the shared text.
    record->header.prettyForm = DuplicatePrettyPrintText();
    // Linked last, so the module list receives only a finished record.
    AppendConstructToModule(&record->header);
    return 0;
}

void SaveThings(const char *logicalName) { SaveConstructsOfKind(logicalName, Kind); }

int ThingWatched(void *construct) { return ((struct thing *)construct)->watched; }

void SetThingWatched(int state, void *construct) { ((struct thing *)construct)->watched = (short)state; }

int AccessThings(int, int newState, EXPRESSION *arguments)
{
    // The two accessors let the general function read and set the flag of single things without
    // knowing their layout.
    return ChangeConstructWatchStates(Kind, newState, arguments, ThingWatched, SetThingWatched);
}

int PrintThings(const char *logicalName, int, EXPRESSION *arguments)
{
    return ShowConstructWatchStates(Kind, logicalName, arguments, ThingWatched, SetThingWatched);
}

void UndefthingCommand() { CommonUndefCommand("undefthing", Kind); }
void PPDefthingCommand() { CommonPPCommand("ppdefthing", Kind); }
void *DefthingModuleFunction() { return CommonModuleCommand("defthing-module", Kind); }
void ListDefthingsCommand() { CommonListCommand("list-defthings", Kind); }
void GetDefthingListFunction(DATA_OBJECT *result)
{
    CommonGetListCommand("get-defthing-list", result, Kind);
}

} // namespace

void RegisterThingKind()
{
    // ThingTest calls this before each test; a second registration would replace Kind and
    // ItemIndex, so later calls do nothing.
    if (Kind != nullptr) return;
    Kind = RegisterConstructKind("defthing", "defthings", ParseDefthing, FindThing, ThingName,
                                 ConstructPrettyForm, ConstructModuleItemHeader, NextThing,
                                 LinkNextConstruct, ThingDeletable, DeleteThing, FreeThing);
    ItemIndex = AddModuleItemKind("defthing", AllocateThingHeader, FreeThingHeader, nullptr, nullptr,
                                  FindThing);
    DeclarePortableConstruct("defthing", SYMBOL);
    DeclarePortableConstruct("defgadget", SYMBOL);
    RegisterSaveFunction("defthing", SaveThings, 10);
    RegisterWatchItem("things", 0, &ThingsWatched, 50, AccessThings, PrintThings);
    RegisterRestrictedFunction("undefthing", 'v', NELKO_FN(UndefthingCommand), "UndefthingCommand",
                               "11w");
    RegisterRestrictedFunction("ppdefthing", 'v', NELKO_FN(PPDefthingCommand), "PPDefthingCommand",
                               "11w");
    RegisterRestrictedFunction("defthing-module", 'w', NELKO_FN(DefthingModuleFunction),
                               "DefthingModuleFunction", "11w");
    RegisterRestrictedFunction("list-defthings", 'v', NELKO_FN(ListDefthingsCommand),
                               "ListDefthingsCommand", "01w");
    RegisterRestrictedFunction("get-defthing-list", 'm', NELKO_FN(GetDefthingListFunction),
                               "GetDefthingListFunction", "01w");
}

struct constructKind *ThingKind() { return Kind; }

struct thing *NewThingRecord(const char *name)
{
    auto *record = NewPoolRecord(thing);
    SYMBOL_HN *atom = InternSymbol(name);
    // Counted as in ParseDefthing, so the same release works for records made either way.
    atom->count++;
    PrepareConstructHeader("defthing", &record->header, atom);
    record->watched = 0;
    return record;
}

int ThingItemIndex() { return ItemIndex; }

namespace {

std::string JoinedOutput()
{
    static const char *const names[] = {"stdout", "werror", "wdisplay", "wdialog", "wtrace"};
    std::string text;
    // Going through the writes in the outer loop keeps their order across the different names;
    // writes to other names are left out.
    for (const Write &write : Writes()) {
        for (const char *name : names) {
            if (write.logicalName == name) text += write.text;
        }
    }
    return text;
}

} // namespace

std::string Transcript(const std::string &command)
{
    Writes().clear();
    ExecuteCommandString(command.c_str());
    // A command may leave either flag set, as reading the name "halt" does; clearing them keeps
    // one command from stopping the next.
    SetHaltFlag(0);
    FlagEvaluationError(0);
    return JoinedOutput();
}

std::string LoadText(const std::string &text, int *result)
{
    Writes().clear();
    BeginStringInput("load-text", text.c_str(), 0);
    // The echo is on for this load only, and the string source is closed before the output is
    // collected.
    SetEchoWhileLoading(1);
    int loaded = LoadConstructsFromSource("load-text");
    SetEchoWhileLoading(0);
    EndStringInput("load-text");
    if (result != nullptr) *result = loaded;
    SetHaltFlag(0);
    FlagEvaluationError(0);
    return JoinedOutput();
}

} // namespace enginetest
