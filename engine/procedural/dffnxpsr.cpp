// dffnxpsr.cpp: the deffunction parser. The deffunction is declared from its
// parameter list before its body is read, so the body may call it and its
// argument counts are checked; a body that fails to parse takes the
// declaration (and an older definition) with it unless others call it.
#include "dffnxpsr.h"

#include "bload.h"
#include "cstrccom.h"
#include "cstrcpsr.h"
#include "dffnxfun.h"
#include "expressn.h"
#include "exprnpsr.h"
#include "extnfunc.h"
#include "genrcfun.h"
#include "moduldef.h"
#include "modulpsr.h"
#include "pprint.h"
#include "prccode.h"
#include "prntutil.h"
#include "router.h"
#include "scanner.h"

namespace
{
void ReportNameRefusal(const char *moduleId, int number, const char *text)
{
  WriteErrorHeader(moduleId, number, 0);
  WriteToLogicalName(LN_WERROR, text);
}
}  // namespace

int CheckDeffunctionName(const char *name)
{
  if (LookupConstructKind(name) != nullptr)
  {
    ReportNameRefusal("DFFNXPSR", 1, "Deffunctions are not allowed to replace constructs.\n");
    return 0;
  }
  if (LookupFunction(name) != nullptr)
  {
    ReportNameRefusal("DFFNXPSR", 2, "Deffunctions are not allowed to replace external functions.\n");
    return 0;
  }
  DEFGENERIC *generic = LookupVisibleDefgeneric(name);
  if (generic != nullptr)
  {
    struct defmodule *module = reinterpret_cast<struct constructBase *>(generic)->moduleItem->theModule;
    if (module == QueryCurrentModule())
      ReportNameRefusal("DFFNXPSR", 3, "Deffunctions are not allowed to replace generic functions.\n");
    else
    {
      WriteErrorHeader("DFFNXPSR", 5, 0);
      WriteToLogicalName(LN_WERROR, "Defgeneric ");
      WriteToLogicalName(LN_WERROR, name);
      WriteToLogicalName(LN_WERROR, " imported from module ");
      WriteToLogicalName(LN_WERROR, NameOfDefmodule(module));
      WriteToLogicalName(LN_WERROR, " conflicts with this deffunction.\n");
    }
    return 0;
  }
  auto *existing = static_cast<DEFFUNCTION *>(LookupDeffunction(name));
  if (existing != nullptr && existing->executing > 0)
  {
    WriteErrorHeader("DFNXPSR", 4, 0);
    WriteToLogicalName(LN_WERROR, "Deffunction ");
    WriteToLogicalName(LN_WERROR, name);
    WriteToLogicalName(LN_WERROR, " may not be redefined while it is executing.\n");
    return 0;
  }
  return 1;
}

int ReadDeffunctionConstruct(const char *logicalName)
{
  SetPrettyPrintSaving(1);
  ClearPrettyPrintText();
  SetPrettyPrintIndent(3);
  AppendPrettyPrintText("(deffunction ");
  if (BinaryImageLoaded())
  {
    PrintBinaryLoadInEffectError("deffunctions");
    return 1;
  }

  struct scanToken token;
  SYMBOL_HN *name =
      ParseConstructHeading(logicalName, &token, "deffunction", LookupDeffunction, nullptr, "!", 1, 1, 1);
  if (name == nullptr || !CheckDeffunctionName(ValueToString(name))) return 1;
  // A new deffunction must not be seen from a module that holds a generic
  // function of its name: that module's generic could not be read back.
  bool created = LookupDeffunction(ValueToString(name)) == nullptr;
  if (created &&
      DetectCrossKindConflict("deffunction", QueryCurrentModule(), ValueToString(name), "defgeneric"))
  {
    ReportImportExportConflict("deffunction", ValueToString(name), nullptr, nullptr);
    return 1;
  }

  SYMBOL_HN *wildcard;
  int minimum, maximum, error;
  struct expr *parameters =
      ParseParameterList(logicalName, &token, nullptr, &wildcard, &minimum, &maximum, &error, nullptr);
  if (error) return 1;

  DEFFUNCTION *deffunction = InstallDeffunction(name, nullptr, minimum, maximum, 0, 1);
  PrettyPrintNewLine();
  ReturnAllowed = 1;
  int localCount = 0;
  struct expr *actions = ParseProcedureBody("deffunction", logicalName, &token, parameters, wildcard, nullptr,
                                            nullptr, &localCount, nullptr);
  ReturnAllowed = 0;
  if (actions != nullptr && token.type != RIGHT_PAREN)
  {
    ReportSyntaxError("deffunction");
    FreePackedExpression(actions);
    actions = nullptr;
  }
  if (actions == nullptr)
  {
    FreeExpressionTree(parameters);
    // One this parse made goes again even while deletion is held: nothing
    // read before the hold can name it.
    if (deffunction->busy == 0 && (created || !ConstructDeletionHeld())) RemoveDeffunction(deffunction);
    return 1;
  }

  UndoPrettyPrintAppend();
  UndoPrettyPrintAppend();
  AppendPrettyPrintText(token.printForm);
  AppendPrettyPrintText("\n");
  InstallDeffunction(name, actions, minimum, maximum, localCount, 0);
  FreeExpressionTree(parameters);
  return 0;
}
