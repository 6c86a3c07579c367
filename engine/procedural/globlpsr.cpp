// globlpsr.cpp: the defglobal parser. Each initial expression is evaluated
// as it is read, so a global may use the ones defined before it.
#include "globlpsr.h"

#include <cstring>
#include <string>

#include "bload.h"
#include "constrct.h"
#include "cstrcpsr.h"
#include "evaluatn.h"
#include "expressn.h"
#include "exprnpsr.h"
#include "globldef.h"
#include "moduldef.h"
#include "modulpsr.h"
#include "pprint.h"
#include "prntutil.h"
#include "router.h"
#include "scanner.h"
#include "watch.h"

namespace
{
// Restarts the pretty text for the next global of the same construct. With current module MAIN it
// becomes "(defglobal MAIN ", ready for the variable that the next scan reads.
void StartPrettyForm()
{
  ClearPrettyPrintText();
  AppendPrettyPrintText("(defglobal ");
  AppendPrettyPrintText(NameOfDefmodule(QueryCurrentModule()));
  AppendPrettyPrintText(" ");
}
}  // namespace

int ParseDefglobalConstruct(const char *logicalName)
{
  SetPrettyPrintSaving(1);
  ClearPrettyPrintText();
  SetPrettyPrintIndent(3);
  AppendPrettyPrintText("(defglobal ");
  if (BinaryImageLoaded())
  {
    PrintBinaryLoadInEffectError("defglobal");
    return 1;
  }

  struct scanToken token;
  ScanToken(logicalName, &token);
  int tokenRead = 1;
  // The module name is optional, so the token after "(defglobal" decides: a symbol names the
  // module, anything else is kept as the first definition's token.
  if (token.type == SYMBOL)
  {
    const char *moduleName = ValueToString(token.value);
    if (std::strstr(moduleName, "::") != nullptr)
    {
      ReportSyntaxError("defglobal");
      return 1;
    }
    struct defmodule *module = LookupDefmodule(moduleName);
    if (module == nullptr)
    {
      ReportCannotFind("defmodule", moduleName);
      return 1;
    }
    AppendPrettyPrintText(" ");
    // Must precede the loop, since the conflict check and the pretty form of each global ask for
    // the current module.
    SetCurrentModule(module);
    // The symbol is used up, so the first definition has to scan its own variable.
    tokenRead = 0;
  }
  else
  {
    // The scanned token is already in the pretty text; it is taken out and appended again so that
    // the module name stands before it.
    UndoPrettyPrintAppend();
    AppendPrettyPrintText(NameOfDefmodule(QueryCurrentModule()));
    AppendPrettyPrintText(" ");
    AppendPrettyPrintText(token.printForm);
  }

  int error = 0;
  // A 0 ends the loop both at the closing parenthesis and after a failure; only error tells them
  // apart.
  while (ParseGlobalDefinition(logicalName, &error, tokenRead, &token))
  {
    tokenRead = 0;
    StartPrettyForm();
  }
  return error;
}

int ParseGlobalDefinition(const char *logicalName, int *error, int tokenRead, struct scanToken *token)
{
  if (!tokenRead) ScanToken(logicalName, token);
  // Also accepts a construct without definitions, such as "(defglobal MAIN)", with error left at
  // 0.
  if (token->type == RIGHT_PAREN) return 0;
  // A global whose name holds "::" could never be read or bound: every
  // reference reads the part before it as a module.
  if ((token->type != GLOBAL_VARIABLE) || (std::strstr(ValueToString(token->value), "::") != nullptr))
  {
    ReportSyntaxError("defglobal");
    *error = 1;
    return 0;
  }
  // Taken now because the scan for "=" below overwrites the token record.
  auto *name = static_cast<SYMBOL_HN *>(token->value);
  AppendPrettyPrintText(" ");

  if (EchoWhileLoading())
  {
    if (WatchItemState("compilations") == 1)
    {
      // Nothing is installed yet, so a global found here is an earlier definition.
      if (FindDefglobalInCurrentModule(name) != nullptr) WriteToLogicalName(LN_WDIALOG, "Redefining defglobal: ?");
      else WriteToLogicalName(LN_WDIALOG, "Defining defglobal: ");
      WriteToLogicalName(LN_WDIALOG, ValueToString(name));
      WriteToLogicalName(LN_WDIALOG, "\n");
    }
    else
      WriteToLogicalName(LN_WDIALOG, ":");
  }

  if (DetectImportExportConflict("defglobal", QueryCurrentModule(), ValueToString(name)))
  {
    ReportImportExportConflict("defglobal", ValueToString(name), nullptr, nullptr);
    *error = 1;
    return 0;
  }

  ScanToken(logicalName, token);
  if (std::strcmp(token->printForm, "=") != 0)
  {
    ReportSyntaxError("defglobal");
    *error = 1;
    return 0;
  }
  AppendPrettyPrintText(" ");
  struct expr *initial = ParseOperand(logicalName, nullptr);
  if (initial == nullptr)
  {
    *error = 1;
    return 0;
  }

  FlagEvaluationError(0);
  DATA_OBJECT value;
  if (ComputeConstructValue(initial, &value))
  {
    // The tree has not been handed to InstallDefglobal on this path, so it is freed here.
    FreeExpressionTree(initial);
    *error = 1;
    return 0;
  }
  // Closes this global's own form before it is installed; the construct's real parenthesis may
  // come only after further globals.
  AppendPrettyPrintText(")");
  InstallDefglobal(name, &value, initial);
  return 1;
}

// Takes the bare name: "x" is shown as "?*x*".
void PrintUndefinedGlobalError(const char *name)
{
  WriteErrorHeader("GLOBLPSR", 1, 1);
  WriteToLogicalName(LN_WERROR, "\nGlobal variable ?*");
  WriteToLogicalName(LN_WERROR, name);
  WriteToLogicalName(LN_WERROR, "* was referenced, but is not defined.\n");
}
