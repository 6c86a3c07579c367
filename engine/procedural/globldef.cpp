// globldef.cpp: defglobals. A global lives in its module's list and is
// visible through imports; a reference parsed into a construct becomes a
// direct reference that counts the global busy, while top-level commands
// look globals up by name when they run. A redefinition keeps the record,
// so direct references stay valid.
#include "globldef.h"

#include "bload.h"
#include "commline.h"
#include "conscomp.h"
#include "cstrccom.h"
#include "cstrcpsr.h"
#include "expressn.h"
#include "globlcom.h"
#include "globlpsr.h"
#include "memalloc.h"
#include "modulpsr.h"
#include "modulutl.h"
#include "multifld.h"
#include "pprint.h"
#include "prntutil.h"
#include "router.h"
#include "utility.h"

short WatchGlobals = 0;

namespace
{
struct constructKind *Kind = nullptr;
int ItemIndex = -1;
short ResetGlobals = 1;
short Changed = 0;
// Set while reset walks the globals: a value that deleted a global, or
// cleared, would free the global or the module the walk takes next.
short ResettingGlobals = 0;
struct primitiveTypeRecord VariableRecord, MultifieldVariableRecord, ReferenceRecord;

// The module whose globals the visible walk is in, and the module-change
// count at the last scope refresh (none yet).
struct defmodule *WalkModule = nullptr;
int64_t ScopeChangeCount = -1;

struct defglobal *AsDefglobal(void *global)
{
  return static_cast<struct defglobal *>(global);
}

void SetFalse(DATA_OBJECT *result)
{
  result->type = SYMBOL;
  result->value = FalseAtom;
}

// The global's own value: a multifield is copied into a block of its own.
void StoreValue(struct defglobal *global, DATA_OBJECT *value)
{
  global->current.supplementalInfo = nullptr;
  global->current.next = nullptr;
  if (value->type == MULTIFIELD) CloneMultifieldValue(&global->current, value);
  else
  {
    global->current.type = value->type;
    global->current.value = value->value;
    global->current.begin = value->begin;
    global->current.end = value->end;
  }
  RetainValue(&global->current);
}

void DiscardValue(DATA_OBJECT *value)
{
  ReleaseValue(value);
  if (value->type == MULTIFIELD) FreeMultifield(static_cast<struct multifieldBlock *>(value->value));
}

// $?*name* where no sequence expansion applies reads the global like
// ?*name*; its name is counted like that of any atom an expression holds.
void RetainVariableName(void *name)
{
  RetainAtom(SYMBOL, name);
}

void ReleaseVariableName(void *name)
{
  ReleaseAtom(SYMBOL, name);
}

int EvaluateDefglobalReference(void *global, DATA_OBJECT *result)
{
  return CopyDefglobalValue(AsDefglobal(global), result);
}

struct defmoduleItemHeader *AllocateDefglobalModule()
{
  return &NewPoolRecord(defglobalModule)->header;
}

void FreeDefglobalModule(struct defmoduleItemHeader *header)
{
  DiscardModuleConstructs(header, ReleaseDefglobal);
  FreePoolRecord(defglobalModule, header);
}

// The global of that name visible from the current module; the count tells
// how many modules supply it.
struct defglobal *VisibleDefglobal(const char *name, int *count)
{
  return AsDefglobal(LocateImportedConstruct("defglobal", nullptr, name, count, 1, nullptr));
}

int DefglobalsClearReady(void)
{
  return !ResettingGlobals;
}

void EvaluateInitialValue(struct defglobal *global, DATA_OBJECT *value)
{
  // The global and its expression are held while the expression runs, since
  // a value that deleted or redefined the global would free them.
  struct expr *initial = InternExpression(global->initial);
  global->busyCount++;
  if (ComputeExpressionValue(initial, value)) SetFalse(value);
  global->busyCount--;
  ReleaseInternedExpression(initial);
}
}  // namespace

void SetupDefglobalConstruct(void)
{
  VariableRecord = {};
  VariableRecord.flags = GLOBAL_VARIABLE;
  VariableRecord.evaluate = EvaluateGlobalVariableByName;
  RegisterPrimitiveType(&VariableRecord, GLOBAL_VARIABLE);
  MultifieldVariableRecord = {};
  MultifieldVariableRecord.flags = MF_GLOBAL_VARIABLE;
  MultifieldVariableRecord.evaluate = EvaluateGlobalVariableByName;
  MultifieldVariableRecord.decrementBusyCount = ReleaseVariableName;
  MultifieldVariableRecord.incrementBusyCount = RetainVariableName;
  RegisterPrimitiveType(&MultifieldVariableRecord, MF_GLOBAL_VARIABLE);
  ReferenceRecord = {};
  ReferenceRecord.flags = DEFGLOBAL_PTR;
  ReferenceRecord.evaluate = EvaluateDefglobalReference;
  ReferenceRecord.decrementBusyCount = LowerDefglobalBusyCount;
  ReferenceRecord.incrementBusyCount = RaiseDefglobalBusyCount;
  RegisterPrimitiveType(&ReferenceRecord, DEFGLOBAL_PTR);

  RegisterDefglobalModuleItem();
  RegisterDefglobalCommands();
  RegisterResetGlobalsCommands();
  RegisterClearReadyFunction("defglobal", DefglobalsClearReady, 0);
  Kind = RegisterConstructKind("defglobal", "defglobals", ParseDefglobalConstruct, LookupDefglobal,
                               ConstructNameSymbol, ConstructPrettyForm, ConstructModuleItemHeader, NextDefglobal,
                               LinkNextConstruct, DefglobalDeletable, DeleteDefglobal, ReleaseDefglobal);
}

void RegisterDefglobalModuleItem(void)
{
  ItemIndex = AddModuleItemKind("defglobal", AllocateDefglobalModule, FreeDefglobalModule, nullptr, nullptr,
                                LookupDefglobal);
  DeclarePortableConstruct("defglobal", SYMBOL);
}

struct constructKind *DefglobalConstructKind(void)
{
  return Kind;
}

int DefglobalModuleItemIndex(void)
{
  return ItemIndex;
}

struct defglobalModule *DefglobalModuleHeader(struct defmodule *module)
{
  return reinterpret_cast<struct defglobalModule *>(ItemHeaderOfModuleOrCurrent(module, ItemIndex));
}

void *LookupDefglobal(const char *name)
{
  return LookupConstructByName(name, Kind);
}

void *NextDefglobal(void *global)
{
  return NextConstructInModule(global, ItemIndex);
}

// Found through the construct name index, so that defining many globals
// in one module does not walk its list for each; the list is walked only
// while the index cannot answer.
struct defglobal *FindDefglobalInCurrentModule(SYMBOL_HN *name)
{
  struct defglobalModule *module = DefglobalModuleHeader(nullptr);
  int known = 0;
  struct constructBase *indexed = (module == nullptr) ? nullptr : IndexedConstruct(&module->header, name, &known);
  if (known) return AsDefglobal(indexed);
  for (void *each = NextDefglobal(nullptr); each != nullptr; each = NextDefglobal(each))
    if (AsDefglobal(each)->header.name == name) return AsDefglobal(each);
  return nullptr;
}

int DefglobalDeletable(void *global)
{
  return !BinaryImageLoaded() && !ResettingGlobals && AsDefglobal(global)->busyCount == 0;
}

void ReleaseDefglobal(void *global)
{
  if (global == nullptr) return;
  struct defglobal *record = AsDefglobal(global);
  DiscardValue(&record->current);
  ReleaseInternedExpression(record->initial);
  ReleaseConstructHeader(&record->header);
  FreePoolRecord(defglobal, record);
  Changed = 1;
}

void InstallDefglobal(SYMBOL_HN *name, DATA_OBJECT *value, struct expr *initial)
{
  struct defglobal *global = FindDefglobalInCurrentModule(name);
  bool redefined = global != nullptr;
  bool watched = false;
  if (redefined)
  {
    ReleaseConstructHeader(&global->header);
    watched = (global->flags & DEFGLOBAL_WATCH_FLAG) != 0;
    DiscardValue(&global->current);
    ReleaseInternedExpression(global->initial);
  }
  else
  {
    global = NewPoolRecord(defglobal);
    PrepareConstructHeader("defglobal", &global->header, name);
    global->busyCount = 0;
  }

  StoreValue(global, value);
  global->initial = InternExpression(initial);
  FreeExpressionTree(initial);
  Changed = 1;

  global->flags = (watched || WatchGlobals) ? DEFGLOBAL_WATCH_FLAG : 0;
  global->header.name = name;
  RetainAtom(SYMBOL, name);
  AppendPrettyPrintText("\n");
  global->header.prettyForm = GetMemoryConservation() ? nullptr : DuplicatePrettyPrintText();
  global->flags |= DEFGLOBAL_IN_SCOPE_FLAG;
  if (!redefined) AppendConstructToModule(&global->header);
}

void AssignDefglobalValue(struct defglobal *global, DATA_OBJECT *value)
{
  if (value->value == nullptr) EvaluateInitialValue(global, value);
  if (global->flags & DEFGLOBAL_WATCH_FLAG)
  {
    WriteToLogicalName(LN_WTRACE, ":== ?*");
    WriteToLogicalName(LN_WTRACE, NameOfConstruct(global));
    WriteToLogicalName(LN_WTRACE, "* ==> ");
    WriteValue(LN_WTRACE, value);
    WriteToLogicalName(LN_WTRACE, " <== ");
    WriteValue(LN_WTRACE, &global->current);
    WriteToLogicalName(LN_WTRACE, "\n");
  }
  // The new value is counted up before the old one is counted down, so a
  // global given its own value again never leaves it unreferenced.
  DATA_OBJECT old = global->current;
  StoreValue(global, value);
  DiscardValue(&old);
  Changed = 1;
  if (EvaluationDepth == 0 && !EvaluatingTopLevelCommand) PeriodicCleanup(1, 0);
}

int CopyDefglobalValue(struct defglobal *global, DATA_OBJECT *result)
{
  result->type = global->current.type;
  result->value = global->current.value;
  result->begin = global->current.begin;
  result->end = global->current.end;
  if (result->type == MULTIFIELD)
  {
    auto *source = static_cast<struct multifieldBlock *>(global->current.value);
    int32_t count = global->current.end + 1;
    struct multifieldBlock *copy = NewEphemeralMultifield(count);
    for (int32_t i = 0; i < count; i++) copy->fields[i] = source->fields[global->current.begin + i];
    result->value = copy;
  }
  return 1;
}

int EvaluateGlobalVariableByName(void *name, DATA_OBJECT *result)
{
  int count;
  const char *text = ValueToString(name);
  struct defglobal *global = VisibleDefglobal(text, &count);
  if (global == nullptr || count > 1)
  {
    if (global == nullptr)
    {
      WriteErrorHeader("GLOBLDEF", 1, 0);
      WriteToLogicalName(LN_WERROR, "Global variable ?*");
      WriteToLogicalName(LN_WERROR, text);
      WriteToLogicalName(LN_WERROR, "* is unbound.\n");
    }
    else
      ReportAmbiguousReference("defglobal", text);
    SetFalse(result);
    FlagEvaluationError(1);
    return 0;
  }
  return CopyDefglobalValue(global, result);
}

int DefglobalValueByName(const char *name, DATA_OBJECT *result)
{
  void *global = LookupDefglobal(name);
  if (global == nullptr) return 0;
  return CopyDefglobalValue(AsDefglobal(global), result);
}

int AssignDefglobalValueByName(const char *name, DATA_OBJECT *value)
{
  struct defglobal *global = FindDefglobalInCurrentModule(InternSymbol(name));
  if (global == nullptr) return 0;
  AssignDefglobalValue(global, value);
  return 1;
}

void GlobalValueForm(char *buffer, int32_t size, struct defglobal *global)
{
  static const char *const DestinationName = "GlobalValueForm";
  if (!BeginStringOutput(DestinationName, buffer, size)) return;
  WriteToLogicalName(DestinationName, "?*");
  WriteToLogicalName(DestinationName, NameOfConstruct(global));
  WriteToLogicalName(DestinationName, "* = ");
  WriteValue(DestinationName, &global->current);
  EndStringOutput(DestinationName);
}

int DefglobalsChanged(void)
{
  return Changed;
}

void SetDefglobalsChanged(int flag)
{
  Changed = static_cast<short>(flag);
}

int ResolveGlobalVariableNode(struct expr *node)
{
  if (node->type != GLOBAL_VARIABLE) return 1;
  int count;
  const char *name = ValueToString(node->value);
  struct defglobal *global = VisibleDefglobal(name, &count);
  if (global == nullptr)
  {
    PrintUndefinedGlobalError(name);
    return 0;
  }
  if (count > 1)
  {
    ReportAmbiguousReference("defglobal", name);
    return 0;
  }
  node->type = DEFGLOBAL_PTR;
  node->value = global;
  return 1;
}

void RaiseDefglobalBusyCount(void *global)
{
  AsDefglobal(global)->busyCount++;
}

// While a clear runs the records go away in any order, so counts are left.
void LowerDefglobalBusyCount(void *global)
{
  if (!ClearInProgress) AsDefglobal(global)->busyCount--;
}

void RefreshDefglobalScope(void)
{
  for (struct defmodule *module = GetNextDefmodule(nullptr); module != nullptr; module = GetNextDefmodule(module))
  {
    struct defmoduleItemHeader *header = ModuleItemHeaderOf(module, ItemIndex);
    for (struct constructBase *each = header->firstItem; each != nullptr; each = each->next)
    {
      struct defglobal *global = AsDefglobal(each);
      int count;
      bool visible =
          LocateImportedConstruct("defglobal", module, NameOfConstruct(global), &count, 1, nullptr) != nullptr;
      if (visible) global->flags |= DEFGLOBAL_IN_SCOPE_FLAG;
      else global->flags &= static_cast<unsigned short>(~DEFGLOBAL_IN_SCOPE_FLAG);
    }
  }
}

struct defglobal *NextVisibleDefglobal(struct defglobal *global)
{
  struct constructBase *next;
  if (global == nullptr)
  {
    if (ScopeChangeCount != static_cast<int64_t>(ModuleChangeCount()))
    {
      RefreshDefglobalScope();
      ScopeChangeCount = ModuleChangeCount();
    }
    WalkModule = GetNextDefmodule(nullptr);
    if (WalkModule == nullptr) return nullptr;
    next = ModuleItemHeaderOf(WalkModule, ItemIndex)->firstItem;
  }
  else
  {
    WalkModule = global->header.moduleItem->theModule;
    next = global->header.next;
  }
  for (;;)
  {
    for (; next != nullptr; next = next->next)
      if (AsDefglobal(next)->flags & DEFGLOBAL_IN_SCOPE_FLAG) return AsDefglobal(next);
    WalkModule = GetNextDefmodule(WalkModule);
    if (WalkModule == nullptr) return nullptr;
    next = ModuleItemHeaderOf(WalkModule, ItemIndex)->firstItem;
  }
}

void ResetDefglobals(void)
{
  if (!ResetGlobals) return;
  ResettingGlobals++;
  ApplyToAllConstructs(ResetOneDefglobal, ItemIndex, 1, nullptr);
  ResettingGlobals--;
}

void ResetOneDefglobal(void *global, void *)
{
  struct defglobal *record = AsDefglobal(global);
  DATA_OBJECT value;
  EvaluateInitialValue(record, &value);
  AssignDefglobalValue(record, &value);
}

int ResetGlobalsSwitch(void)
{
  return ResetGlobals;
}

int SetResetGlobalsSwitch(int value)
{
  int previous = ResetGlobals;
  ResetGlobals = static_cast<short>(value ? 1 : 0);
  return previous;
}
