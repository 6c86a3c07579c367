// globlcom.cpp: the defglobal commands, most of them the construct
// manager's shared bodies applied to the defglobal kind; the reset-globals
// switch; show-defglobals; watching, saving and resetting globals.
#include "globlcom.h"

#include <unordered_set>
#include <vector>

#include "argacces.h"
#include "bload.h"
#include "conscomp.h"
#include "constrct.h"
#include "cstrccom.h"
#include "extnfunc.h"
#include "globldef.h"
#include "moduldef.h"
#include "modulutl.h"
#include "prntutil.h"
#include "router.h"
#include "watch.h"

namespace
{
// The cast holds because the header is the first member of struct defglobal, so a pointer taken
// from a module's construct list and a pointer to the record are the same address.
struct defglobal *AsDefglobal(void *global)
{
  return static_cast<struct defglobal *>(global);
}

// One module's globals, indented under the module's name when all modules
// are shown; false once execution is halted.
bool ShowModuleValues(const char *logicalName, struct defmodule *module, const char *indent)
{
  struct defmoduleItemHeader *header = ModuleItemHeaderOf(module, DefglobalModuleItemIndex());
  for (struct constructBase *each = header->firstItem; each != nullptr; each = each->next)
  {
    // Tested before each global, so a halt leaves no half-written line; the false result also
    // keeps the caller from going on to the next module.
    if (HaltFlag) return false;
    WriteToLogicalName(logicalName, indent);
    WriteDefglobalBinding(logicalName, AsDefglobal(each));
    WriteToLogicalName(logicalName, "\n");
  }
  return true;
}
}  // namespace

// SetupDefglobalConstruct calls this before it has set the construct kind, so the bodies
// registered here ask DefglobalConstructKind() when they run; a kind fetched at this point would
// still be null.
void RegisterDefglobalCommands(void)
{
  RegisterSaveFunction("defglobal", SaveDefglobals, 40);
  RegisterResetFunction("defglobal", ResetDefglobals, 50);
  RegisterRestrictedFunction("get-defglobal-list", 'm', NELKO_FN(GetDefglobalListFunction),
                             "GetDefglobalListFunction", "01w");
  RegisterRestrictedFunction("undefglobal", 'v', NELKO_FN(UndefglobalCommand), "UndefglobalCommand", "11w");
  RegisterRestrictedFunction("defglobal-module", 'w', NELKO_FN(DefglobalModuleFunction), "DefglobalModuleFunction",
                             "11w");
  RegisterRestrictedFunction("list-defglobals", 'v', NELKO_FN(ListDefglobalsCommand), "ListDefglobalsCommand",
                             "01w");
  RegisterRestrictedFunction("ppdefglobal", 'v', NELKO_FN(PPDefglobalCommand), "PPDefglobalCommand", "11w");
  // WatchGlobals is what InstallDefglobal consults for a newly defined global, while the two
  // callbacks work on the watch bits that individual globals carry.
  RegisterWatchItem("globals", 0, &WatchGlobals, 0, ChangeDefglobalWatch, ShowDefglobalWatch);
  RegisterDefglobalBinaryItem();
  RegisterDefglobalCtoCItem();
}

void RegisterResetGlobalsCommands(void)
{
  RegisterRestrictedFunction("set-reset-globals", 'b', NELKO_FN(SetResetGlobalsCommand), "SetResetGlobalsCommand",
                             "11");
  RegisterRestrictedFunction("get-reset-globals", 'b', NELKO_FN(GetResetGlobalsCommand), "GetResetGlobalsCommand",
                             "00");
  // The digits agree with the counts the bodies verify: "11" with exactly 1, "00" with exactly 0,
  // "01" with no more than 1. Change both together.
  RegisterRestrictedFunction("show-defglobals", 'v', NELKO_FN(ShowDefglobalsCommand), "ShowDefglobalsCommand",
                             "01w");
}

void PrintDefglobalsList(const char *logicalName, struct defmodule *module)
{
  PrintConstructNames(DefglobalConstructKind(), logicalName, module);
}

void CollectDefglobalNames(DATA_OBJECT *result, struct defmodule *module)
{
  CollectConstructNames(result, DefglobalConstructKind(), module);
}

int PrintDefglobalPrettyForm(const char *name, const char *logicalName)
{
  return PrintConstructPrettyForm(name, logicalName, DefglobalConstructKind());
}

int DeleteDefglobal(void *global)
{
  return DeleteConstructOfKind(global, DefglobalConstructKind());
}

namespace
{
// The globals that an initial expression reads, as the current module sees
// them.
void CollectReadGlobals(struct expr *node, std::vector<struct defglobal *> &read)
{
  // The loop follows the siblings and the recursion goes down into arguments, so a global nested
  // inside calls is found too.
  for (; node != nullptr; node = node->nextArg)
  {
    if (node->type == GLOBAL_VARIABLE)
    {
      // A name that is not visible, or that several modules supply, is passed over and puts no
      // constraint on the order. The lookup depends on the current module, which the caller must
      // set first.
      int count = 0;
      void *found = LocateImportedConstruct("defglobal", nullptr, ValueToString(node->value), &count, 1, nullptr);
      if ((found != nullptr) && (count == 1)) read.push_back(AsDefglobal(found));
    }
    else if (node->type == DEFGLOBAL_PTR)
      read.push_back(AsDefglobal(node->value));
    CollectReadGlobals(node->argList, read);
  }
}

// Writes a global after the globals its initial value reads. A redefinition
// keeps a global's place in its module, so it may read a global defined
// after it; written in list order, its definition would fail on loading.
void SaveGlobalAfterWhatItReads(const char *logicalName, struct defglobal *global,
                                std::unordered_set<struct defglobal *> &visited)
{
  // Marking the global before following its reads ends the recursion when two globals read each
  // other, and keeps each from being written twice. With a listed before b and a reading b, b is
  // written first, then a; when the list reaches b, the insertion fails and nothing is repeated.
  if (!visited.insert(global).second) return;
  std::vector<struct defglobal *> read;
  PushCurrentModule();
  // Names are resolved in the global's own module, because the recursion may have arrived from a
  // global of another module. The pop restores the module on which the caller's list walk depends.
  SetCurrentModule(global->header.moduleItem->theModule);
  CollectReadGlobals(global->initial, read);
  PopCurrentModule();
  for (struct defglobal *each : read) SaveGlobalAfterWhatItReads(logicalName, each, visited);
  // A global installed under memory conservation has no text to write, but the globals it reads
  // have been handled by now.
  if (global->header.prettyForm == nullptr) return;
  WriteLongText(logicalName, global->header.prettyForm);
  WriteToLogicalName(logicalName, "\n");
}
}  // namespace

void SaveDefglobals(const char *logicalName)
{
  // One set serves all modules, so a global written early for a reader in another module is
  // skipped when its own module's turn comes.
  std::unordered_set<struct defglobal *> visited;
  PushCurrentModule();
  for (struct defmodule *module = NextModuleInSaveOrder(nullptr); module != nullptr;
       module = NextModuleInSaveOrder(module))
  {
    // The walk below names no module and starts from the current module's list.
    SetCurrentModule(module);
    for (void *global = NextDefglobal(nullptr); global != nullptr; global = NextDefglobal(global))
      SaveGlobalAfterWhatItReads(logicalName, AsDefglobal(global), visited);
  }
  PopCurrentModule();
}

int DefglobalWatchFlag(void *global)
{
  return AsDefglobal(global)->flags & DEFGLOBAL_WATCH_FLAG;
}

void SetDefglobalWatchFlag(int newState, void *global)
{
  struct defglobal *record = AsDefglobal(global);
  // Only the lowest bit of the new state counts, so 3 switches watching on and 2 switches it off.
  // The scope bit is kept: flags 0x3 become 0x2 when watching is switched off.
  if (newState & 1) record->flags |= DEFGLOBAL_WATCH_FLAG;
  else record->flags &= static_cast<unsigned short>(~DEFGLOBAL_WATCH_FLAG);
}

int ChangeDefglobalWatch(int, int newState, EXPRESSION *arguments)
{
  return ChangeConstructWatchStates(DefglobalConstructKind(), newState, arguments, DefglobalWatchFlag,
                                    SetDefglobalWatchFlag);
}

int ShowDefglobalWatch(const char *logicalName, int, EXPRESSION *arguments)
{
  return ShowConstructWatchStates(DefglobalConstructKind(), logicalName, arguments, DefglobalWatchFlag,
                                  SetDefglobalWatchFlag);
}

void ShowDefglobalValues(const char *logicalName, struct defmodule *module)
{
  // A given module is shown without heading or indentation; null shows every module under its
  // name, even one with no globals.
  if (module != nullptr)
  {
    ShowModuleValues(logicalName, module, "");
    return;
  }
  for (struct defmodule *each = GetNextDefmodule(nullptr); each != nullptr; each = GetNextDefmodule(each))
  {
    // Tested before the heading, so no module name is written once execution is halted.
    if (HaltFlag) return;
    WriteToLogicalName(logicalName, NameOfDefmodule(each));
    WriteToLogicalName(logicalName, ":\n");
    if (!ShowModuleValues(logicalName, each, "   ")) return;
  }
}

void WriteDefglobalBinding(const char *logicalName, struct defglobal *global)
{
  // Shows the stored value, without evaluating the initial expression. GlobalValueForm builds the
  // same form in a buffer, so the two should change together.
  WriteToLogicalName(logicalName, "?*");
  WriteToLogicalName(logicalName, NameOfConstruct(global));
  WriteToLogicalName(logicalName, "* = ");
  WriteValue(logicalName, &global->current);
}

void GetDefglobalListFunction(DATA_OBJECT *result)
{
  CommonGetListCommand("get-defglobal-list", result, DefglobalConstructKind());
}

void UndefglobalCommand(void)
{
  CommonUndefCommand("undefglobal", DefglobalConstructKind());
}

void *DefglobalModuleFunction(void)
{
  return CommonModuleCommand("defglobal-module", DefglobalConstructKind());
}

void ListDefglobalsCommand(void)
{
  CommonListCommand("list-defglobals", DefglobalConstructKind());
}

void PPDefglobalCommand(void)
{
  CommonPPCommand("ppdefglobal", DefglobalConstructKind());
}

int SetResetGlobalsCommand(void)
{
  // Read before anything changes, so the result is the old setting whether or not the switch is
  // then set.
  int previous = ResetGlobalsSwitch();
  if (VerifyArgumentCount("set-reset-globals", EXACTLY, 1) == -1) return previous;
  int on = SwitchArgument(1);
  // A negative result leaves the switch as it was. While it is off, ResetDefglobals returns
  // without touching any global.
  if (on >= 0) SetResetGlobalsSwitch(on);
  return previous;
}

int GetResetGlobalsCommand(void)
{
  VerifyArgumentCount("get-reset-globals", EXACTLY, 0);
  return ResetGlobalsSwitch();
}

void ShowDefglobalsCommand(void)
{
  int count = VerifyArgumentCount("show-defglobals", NO_MORE_THAN, 1);
  if (count == -1) return;
  struct defmodule *module = QueryCurrentModule();
  if (count == 1)
  {
    int error = 0;
    module = ModuleNameArgument("show-defglobals", 1, &error);
    // The error flag is tested rather than the module, since a null module passed on means every
    // module.
    if (error) return;
  }
  ShowDefglobalValues(LN_WDISPLAY, module);
}
