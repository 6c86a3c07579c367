// dffnxfun.cpp: deffunctions: the construct kind and its module lists, the
// record installed in place on every (re)definition so that calls parsed
// against it stay valid, calls run in a procedure frame with the watch
// trace, deletion that empties what others still call, saving with forward
// declarations first, and the commands.
#include "dffnxfun.h"

#include "argacces.h"
#include "bload.h"
#include "commline.h"
#include "conscomp.h"
#include "cstrccom.h"
#include "cstrcpsr.h"
#include "dffnxpsr.h"
#include "expressn.h"
#include "extnfunc.h"
#include "memalloc.h"
#include "modulpsr.h"
#include "pprint.h"
#include "prccode.h"
#include "prcdrfun.h"
#include "prntutil.h"
#include "router.h"
#include "utility.h"
#include "watch.h"

// Setup hands callbacks to the primitive type, module item and construct kind tables, and control
// comes back through them: evaluating a call expression reaches the call handler, which passes its
// arguments to RunDeffunction. Installing, running and deleting share two counts in the record,
// one for references from outside and one for calls in progress, and CanDeleteDeffunction wants
// both at zero. ActiveDeffunction is saved and restored around a call, so nested calls unwind
// correctly; error messages name it and a clear is refused while it is set. Setup must run first,
// because lookups, walks and commands pass on the kind or the item index it stores.
DEFFUNCTION *ActiveDeffunction = nullptr;
short DeffunctionsWatched = 0;

namespace
{
// Null until SetupDeffunctionConstruct has run; the two reference lookups test for that and then
// find nothing.
struct constructKind *Kind = nullptr;
int ItemIndex = -1;
struct primitiveTypeRecord CallRecord;

DEFFUNCTION *AsDeffunction(void *construct)
{
  return static_cast<DEFFUNCTION *>(construct);
}

void SetFalse(DATA_OBJECT *result)
{
  result->type = SYMBOL;
  result->value = FalseAtom;
}

// A body may call its own deffunction; counting the body's atoms up or down
// leaves the deffunction's own busy count alone, which counts only callers.
void RetainBody(DEFFUNCTION *deffunction, struct expr *body)
{
  // The count is saved and put back because a self call in the body raises it through
  // RaiseDeffunctionBusyCount. With busy at 3 and two self calls in the body it climbs to 5 here
  // and returns to 3.
  int32_t busy = deffunction->busy;
  RetainExpressionAtoms(body);
  deffunction->busy = busy;
}

// Empties the record but keeps it, so calls that point at it stay valid. The atoms are released
// before the expression is freed, since releasing has to walk it. Calling it on a forward
// declaration or an already emptied record does nothing.
void DiscardBody(DEFFUNCTION *deffunction)
{
  if (deffunction->code == nullptr) return;
  int32_t busy = deffunction->busy;
  ReleaseExpressionAtoms(deffunction->code);
  deffunction->busy = busy;
  FreePackedExpression(deffunction->code);
  // The null marks the record as having no actions, and keeps a later ReleaseDeffunctionRecord
  // from freeing the same body twice.
  deffunction->code = nullptr;
}

// The evaluator's entry for a DEFFUNCTION_CALL node. The arguments are not passed in but taken
// from the call expression being evaluated. The return value is 0 only when the result is the
// symbol FALSE, which is also what a refused or failed call leaves behind.
int DeffunctionCallHandler(void *value, DATA_OBJECT *result)
{
  RunDeffunction(AsDeffunction(value), CurrentCallExpression->argList, result);
  return !(result->type == SYMBOL && result->value == FalseAtom);
}

struct defmoduleItemHeader *NewDeffunctionModuleHeader()
{
  return static_cast<struct defmoduleItemHeader *>(GetPoolBlock(sizeof(DEFFUNCTION_MODULE)));
}

// The constructs go first, because their list hangs from the header that is then returned to the
// pool.
void DiscardDeffunctionModuleHeader(struct defmoduleItemHeader *header)
{
  DiscardModuleConstructs(header, ReleaseDeffunctionRecord);
  ReturnPoolBlock(header, sizeof(DEFFUNCTION_MODULE));
}

// A clear would free the body that is being run, so it has to wait until no deffunction is active.
int DeffunctionClearAllowed()
{
  return ActiveDeffunction == nullptr;
}

// Handed to the procedure frame and the body execution as a callback, which completes an error
// message with the place of the error. It relies on RunDeffunction having set ActiveDeffunction
// before either of them is called.
void WriteDeffunctionCallPlace()
{
  WriteToLogicalName(LN_WERROR, "deffunction ");
  if (ActiveDeffunction != nullptr) WriteToLogicalName(LN_WERROR, NameOfConstruct(ActiveDeffunction));
  WriteToLogicalName(LN_WERROR, ".\n");
}

// Writes one trace line, such as "DFN >> A::f ED:1" followed by the arguments, for f of module A
// called while another module is current. The arguments come from the current procedure frame, so
// both trace calls must lie between entering and leaving it.
void TraceDeffunctionCall(DEFFUNCTION *deffunction, const char *marker)
{
  WriteToLogicalName(LN_WTRACE, "DFN ");
  WriteToLogicalName(LN_WTRACE, marker);
  struct defmodule *module = deffunction->header.moduleItem->theModule;
  if (module != QueryCurrentModule())
  {
    WriteToLogicalName(LN_WTRACE, NameOfDefmodule(module));
    WriteToLogicalName(LN_WTRACE, "::");
  }
  WriteToLogicalName(LN_WTRACE, NameOfConstruct(deffunction));
  WriteToLogicalName(LN_WTRACE, " ED:");
  WriteInteger(LN_WTRACE, EvaluationDepth);
  PrintProcedureArguments(LN_WTRACE);
}

// The forward declarations written before everything else, so that the
// full definitions (and methods) may call any deffunction when read back.
// Where several modules exist the name is qualified: the declarations come
// after the defmodules, which leave the last module current.
void WriteDeffunctionHeaders(const char *logicalName)
{
  bool qualify = DefmoduleCount() > 1;
  // The walk below changes the current module, because NextDeffunction lists the current module's
  // deffunctions; the push and the final pop give the caller its own module back.
  PushCurrentModule();
  for (struct defmodule *module = NextModuleInSaveOrder(nullptr); module != nullptr;
       module = NextModuleInSaveOrder(module))
  {
    SetCurrentModule(module);
    for (void *each = NextDeffunction(nullptr); each != nullptr; each = NextDeffunction(each))
    {
      DEFFUNCTION *deffunction = AsDeffunction(each);
      // No text is kept for a bare declaration, a partly deleted deffunction or one defined under
      // memory conservation, so no header is written for them.
      if (deffunction->header.prettyForm == nullptr) continue;
      WriteToLogicalName(logicalName, "(deffunction ");
      if (qualify)
      {
        WriteToLogicalName(logicalName, NameOfDefmodule(module));
        WriteToLogicalName(logicalName, "::");
      }
      WriteToLogicalName(logicalName, NameOfConstruct(deffunction));
      WriteToLogicalName(logicalName, " (");
      // The parameters get made-up names, as only their number matters to a forward declaration. A
      // minimum of 2 with a wildcard gives "(?p0 ?p1 $?wildargs)", and no parameters at all gives
      // "()".
      for (int32_t i = 0; i < deffunction->minNumberOfParameters; i++)
      {
        if (i > 0) WriteToLogicalName(logicalName, " ");
        WriteToLogicalName(logicalName, "?p");
        WriteInteger(logicalName, i);
      }
      if (deffunction->maxNumberOfParameters == -1)
      {
        if (deffunction->minNumberOfParameters > 0) WriteToLogicalName(logicalName, " ");
        WriteToLogicalName(logicalName, "$?wildargs))\n\n");
      }
      else
        WriteToLogicalName(logicalName, "))\n\n");
    }
  }
  PopCurrentModule();
}

void WriteDeffunctions(const char *logicalName)
{
  SaveConstructsOfKind(logicalName, Kind);
}

int ChangeDeffunctionWatch(int, int newState, EXPRESSION *arguments)
{
  return ChangeConstructWatchStates(Kind, newState, arguments, DeffunctionTraced, SetDeffunctionTraced);
}

int ShowDeffunctionWatch(const char *logicalName, int, EXPRESSION *arguments)
{
  return ShowConstructWatchStates(Kind, logicalName, arguments, DeffunctionTraced, SetDeffunctionTraced);
}

// True only outside any evaluation and any top-level command; DeleteAllDeffunctions then collects
// garbage itself.
bool CleanupAllowedHere()
{
  return EvaluationDepth == 0 && !EvaluatingTopLevelCommand;
}

}  // namespace

// While a clear runs the records go away in any order, so counts are left.
void LowerDeffunctionBusyCount(void *deffunction)
{
  if (!ClearInProgress) AsDeffunction(deffunction)->busy--;
}

void RaiseDeffunctionBusyCount(void *deffunction)
{
  AsDeffunction(deffunction)->busy++;
}

void SetupDeffunctionConstruct(void)
{
  CallRecord = {};
  CallRecord.flags = DEFFUNCTION_CALL | COMPLEXITY_FLAG;
  CallRecord.evaluate = DeffunctionCallHandler;
  CallRecord.decrementBusyCount = LowerDeffunctionBusyCount;
  CallRecord.incrementBusyCount = RaiseDeffunctionBusyCount;
  RegisterPrimitiveType(&CallRecord, DEFFUNCTION_CALL);

  // The returned index finds this kind's list within a module, so NextDeffunction depends on it.
  ItemIndex = AddModuleItemKind("deffunction", NewDeffunctionModuleHeader, DiscardDeffunctionModuleHeader, nullptr,
                                nullptr, LookupDeffunction);
  Kind = RegisterConstructKind("deffunction", "deffunctions", ReadDeffunctionConstruct, LookupDeffunction,
                               ConstructNameSymbol, ConstructPrettyForm, ConstructModuleItemHeader, NextDeffunction,
                               LinkNextConstruct, CanDeleteDeffunction, DeleteDeffunctionConstruct,
                               ReleaseDeffunctionRecord);
  RegisterClearReadyFunction("deffunction", DeffunctionClearAllowed, 0);
  DeclarePortableConstruct("deffunction", SYMBOL);
  // The headers carry 1000 and the full definitions 0, which puts the declarations ahead in the
  // saved file.
  RegisterSaveFunction("deffunction-headers", WriteDeffunctionHeaders, 1000);
  RegisterSaveFunction("deffunctions", WriteDeffunctions, 0);

  RegisterRestrictedFunction("undeffunction", 'v', NELKO_FN(UndeffunctionCommand), "UndeffunctionCommand", "11w");
  RegisterRestrictedFunction("list-deffunctions", 'v', NELKO_FN(ListDeffunctionsCommand), "ListDeffunctionsCommand",
                             "01");
  RegisterRestrictedFunction("ppdeffunction", 'v', NELKO_FN(PPDeffunctionCommand), "PPDeffunctionCommand", "11w");
  RegisterRestrictedFunction("get-deffunction-list", 'm', NELKO_FN(GetDeffunctionListFunction),
                             "GetDeffunctionListFunction", "01");
  RegisterRestrictedFunction("deffunction-module", 'w', NELKO_FN(GetDeffunctionModuleCommand),
                             "GetDeffunctionModuleCommand", "11w");

  RegisterDeffunctionBinaryItem();
  RegisterDeffunctionCtoCItem();
  // The address of DeffunctionsWatched is registered so that the watch item and InstallDeffunction
  // share one setting.
  RegisterWatchItem("deffunctions", 0, &DeffunctionsWatched, 32, ChangeDeffunctionWatch, ShowDeffunctionWatch);
}

struct constructKind *DeffunctionConstructKind(void)
{
  return Kind;
}

int DeffunctionModuleItemIndex(void)
{
  return ItemIndex;
}

void *LookupDeffunction(const char *name)
{
  return LookupConstructByName(name, Kind);
}

DEFFUNCTION *LookupVisibleDeffunction(const char *name)
{
  if (Kind == nullptr) return nullptr;
  return AsDeffunction(ResolveConstructReference(Kind, name, 0));
}

// Differs from LookupVisibleDeffunction only in the last argument given to
// ResolveConstructReference.
DEFFUNCTION *ResolveDeffunctionName(const char *name)
{
  if (Kind == nullptr) return nullptr;
  return AsDeffunction(ResolveConstructReference(Kind, name, 1));
}

// Null starts the walk at the first deffunction, and null comes back after the last one.
void *NextDeffunction(void *deffunction)
{
  return NextConstructInModule(deffunction, ItemIndex);
}

// Without a wildcard the count must equal the minimum; the maximum is looked at only for the value
// -1. With a minimum of 2, three arguments fit a wildcard deffunction but otherwise give "exactly
// 2", and one argument gives "at least 2" or "exactly 2" accordingly.
int CheckDeffunctionArgCount(DEFFUNCTION *deffunction, int count)
{
  if (deffunction == nullptr) return 0;
  int32_t minimum = deffunction->minNumberOfParameters;
  bool wildcard = deffunction->maxNumberOfParameters == -1;
  if (count == minimum || (count > minimum && wildcard)) return 1;
  ReportArgumentCountError(NameOfConstruct(deffunction), (count < minimum && wildcard) ? AT_LEAST : EXACTLY,
                           minimum);
  return 0;
}

void RunDeffunction(DEFFUNCTION *deffunction, struct expr *arguments, DATA_OBJECT *result)
{
  // Set before anything can fail, so that each early return leaves FALSE as the result.
  SetFalse(result);
  // An error left from before must be cleared, since the test after EnterProcedureFrame takes the
  // flag as a sign that entering failed.
  FlagEvaluationError(0);
  if (HaltFlag) return;

  // A call parsed against an earlier definition may no longer fit: refuse it
  // rather than let the body read arguments that are not there.
  int count = ArgumentChainLength(arguments);
  if (!CheckDeffunctionArgCount(deffunction, count))
  {
    FlagEvaluationError(1);
    return;
  }

  int outerInside = InsideConstructExecution();
  SetInsideConstructExecution(1);
  DEFFUNCTION *outer = ActiveDeffunction;
  ActiveDeffunction = deffunction;
  EvaluationDepth++;
  // While this is above zero the parser refuses a redefinition and deletion leaves the body alone,
  // so the code being run cannot be freed. It is a count rather than a flag because of recursion.
  deffunction->executing++;

  EnterProcedureFrame(arguments, count, NameOfConstruct(deffunction), "deffunction", WriteDeffunctionCallPlace);
  // Here LeaveProcedureFrame is not called; only the counts and the active pointer are undone, and
  // the result stays FALSE.
  if (EvaluationErrorFlag)
  {
    deffunction->executing--;
    ActiveDeffunction = outer;
    EvaluationDepth--;
  }
  else
  {
    if (deffunction->trace) TraceDeffunctionCall(deffunction, ">> ");
    // The body runs with the deffunction's own module, whichever module the call came from.
    ExecuteActionBody(deffunction->header.moduleItem->theModule, deffunction->code,
                      deffunction->numberOfLocalVars, result, WriteDeffunctionCallPlace);
    if (deffunction->trace) TraceDeffunctionCall(deffunction, "<< ");
    // A return ends only this deffunction; left set, the flag would also stop the body that made
    // the call.
    ReturnFlag = 0;
    deffunction->executing--;
    LeaveProcedureFrame();
    ActiveDeffunction = outer;
    EvaluationDepth--;
    // Comes after the depth has been lowered, so the result is handed to the caller's depth, and
    // before the cleanup below, which could otherwise collect it.
    PropagateValueDepth(result);
  }
  PeriodicCleanup(0, 1);
  SetInsideConstructExecution(outerInside);
}

// The parser calls this twice: first with null actions and headerOnly set, so that the body can
// refer to the record, then with the parsed body. The actions become the record's property and
// must be a packed expression, as DiscardBody frees them that way.
DEFFUNCTION *InstallDeffunction(SYMBOL_HN *name, struct expr *actions, int minimum, int maximum, int localCount,
                                int headerOnly)
{
  DEFFUNCTION *deffunction = AsDeffunction(LookupDeffunction(ValueToString(name)));
  short traced = 0;
  // A redefined deffunction moves to the end of its module's list. The one
  // the parser has just declared is there already, so the list is not
  // walked again for it: defining many deffunctions stays linear.
  bool atEnd = false;
  if (deffunction != nullptr)
  {
    // Kept across a redefinition, so a deffunction that was being watched on its own is still
    // watched.
    traced = deffunction->trace;
    DiscardBody(deffunction);
    ReplaceConstructPrettyForm(&deffunction->header, nullptr);
    atEnd = deffunction->header.moduleItem->lastItem == &deffunction->header;
    if (!atEnd) UnlinkConstructFromModule(&deffunction->header);
  }
  else
  {
    deffunction = NewPoolRecord(deffunctionStruct);
    PrepareConstructHeader("deffunction", &deffunction->header, name);
    // Only a new record takes a hold on its name; a redefined one has it already.
    RetainAtom(SYMBOL, name);
    deffunction->code = nullptr;
    deffunction->busy = 0;
    deffunction->executing = 0;
  }
  deffunction->minNumberOfParameters = minimum;
  deffunction->maxNumberOfParameters = maximum;
  deffunction->numberOfLocalVars = localCount;
  if (!atEnd) AppendConstructToModule(&deffunction->header);

  if (actions != nullptr)
  {
    RetainBody(deffunction, actions);
    deffunction->code = actions;
  }
  // A deffunction that was not traced, old or new, takes the present setting of the watch item.
  deffunction->trace = traced ? 1 : DeffunctionsWatched;
  // The first of the parser's two calls stores no text, because the definition has not been read
  // to its end yet.
  if (!GetMemoryConservation() && !headerOnly)
    ReplaceConstructPrettyForm(&deffunction->header, DuplicatePrettyPrintText());
  return deffunction;
}

// A body's self calls are not in the busy count, so a recursive deffunction can still be deleted.
int CanDeleteDeffunction(void *deffunction)
{
  DEFFUNCTION *record = AsDeffunction(deffunction);
  return !BinaryImageLoaded() && record->busy == 0 && record->executing == 0;
}

int DeleteDeffunctionConstruct(void *deffunction)
{
  if (BinaryImageLoaded()) return 0;
  if (deffunction == nullptr) return DeleteAllDeffunctions();
  return DeleteConstructOfKind(deffunction, Kind);
}

// Deletes in two passes over the list. If a and b call each other, each has a busy count of 1; the
// first pass drops both bodies and brings both counts to 0, and the second then removes both
// records. The answer is 0 if even one had to stay.
int DeleteAllDeffunctions(void)
{
  if (BinaryImageLoaded()) return 0;
  int result = 1;
  // Every body goes first, so deffunctions that only call each other are no
  // longer busy when the records are removed.
  for (void *each = NextDeffunction(nullptr); each != nullptr; each = NextDeffunction(each))
  {
    DEFFUNCTION *deffunction = AsDeffunction(each);
    if (deffunction->executing > 0)
    {
      ReportCannotDelete("deffunction", NameOfConstruct(deffunction));
      result = 0;
    }
    else
      DiscardBody(deffunction);
  }
  void *each = NextDeffunction(nullptr);
  while (each != nullptr)
  {
    DEFFUNCTION *deffunction = AsDeffunction(each);
    // The successor is fetched first, because the record may be freed further down.
    each = NextDeffunction(each);
    if (deffunction->executing > 0) continue;
    // What still holds it is outside the emptied bodies, for instance a body kept because it is
    // executing. The record stays, without actions or text, so those references remain valid.
    if (deffunction->busy > 0)
    {
      WriteWarningHeader("DFFNXFUN", 1, 0);
      WriteToLogicalName(LN_WWARNING, "Deffunction ");
      WriteToLogicalName(LN_WWARNING, NameOfConstruct(deffunction));
      WriteToLogicalName(LN_WWARNING, " only partially deleted due to usage by other constructs.\n");
      ReplaceConstructPrettyForm(&deffunction->header, nullptr);
      result = 0;
    }
    else
      RemoveDeffunction(deffunction);
  }
  if (CleanupAllowedHere()) PeriodicCleanup(1, 0);
  return result;
}

// Unlinking comes first, as the list must not keep a pointer to a freed record.
void RemoveDeffunction(DEFFUNCTION *deffunction)
{
  UnlinkConstructFromModule(&deffunction->header);
  ReleaseDeffunctionRecord(deffunction);
}

// Checks no counts and does not unlink; the caller must have settled both. Null is accepted and
// ignored.
void ReleaseDeffunctionRecord(void *deffunction)
{
  if (deffunction == nullptr) return;
  DEFFUNCTION *record = AsDeffunction(deffunction);
  DiscardBody(record);
  ReleaseConstructHeader(&record->header);
  FreePoolRecord(deffunctionStruct, record);
}

int DeffunctionTraced(void *deffunction)
{
  return AsDeffunction(deffunction)->trace;
}

void SetDeffunctionTraced(int newState, void *deffunction)
{
  // Any nonzero state is stored as 1.
  AsDeffunction(deffunction)->trace = static_cast<short>(newState ? 1 : 0);
}

void PrintDeffunctionNames(const char *logicalName, struct defmodule *module)
{
  PrintConstructNames(Kind, logicalName, module);
}

void CollectDeffunctionNames(DATA_OBJECT *result, struct defmodule *module)
{
  CollectConstructNames(result, Kind, module);
}

void UndeffunctionCommand(void)
{
  CommonUndefCommand("undeffunction", Kind);
}

void ListDeffunctionsCommand(void)
{
  CommonListCommand("list-deffunctions", Kind);
}

void PPDeffunctionCommand(void)
{
  CommonPPCommand("ppdeffunction", Kind);
}

void GetDeffunctionListFunction(DATA_OBJECT *result)
{
  CommonGetListCommand("get-deffunction-list", result, Kind);
}

void *GetDeffunctionModuleCommand(void)
{
  return CommonModuleCommand("deffunction-module", Kind);
}
