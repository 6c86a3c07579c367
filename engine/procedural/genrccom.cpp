// genrccom.cpp: the generic-function commands and watch items. Listings go
// to "wdisplay"; preview-generic tests the methods in a frame of its own
// without running any body.
#include "genrccom.h"

#include <cstring>
#include <string>

#include "argacces.h"
#include "constrct.h"
#include "cstrccom.h"
#include "extnfunc.h"
#include "genrcexe.h"
#include "inscom.h"
#include "multifld.h"
#include "prccode.h"
#include "prntutil.h"
#include "router.h"
#include "watch.h"

namespace
{
// The widths of method descriptions in listings and in the watch listing.
constexpr size_t DESCRIPTION_SIZE = 256;
constexpr size_t WATCH_DESCRIPTION_SIZE = 60;

struct constructKind *Kind()
{
  return DefgenericConstructKind();
}

// Shared by the method listings and preview-generic, so both show a method in the same form: the
// generic's name, " #", then the description. The description is built in a stack buffer whose
// size goes to DescribeMethod.
void WriteMethodLine(const char *logicalName, DEFGENERIC *generic, DEFMETHOD *method)
{
  char description[DESCRIPTION_SIZE];
  DescribeMethod(description, sizeof description, method);
  WriteToLogicalName(logicalName, NameOfConstruct(generic));
  WriteToLogicalName(logicalName, " #");
  WriteToLogicalName(logicalName, description);
  WriteToLogicalName(logicalName, "\n");
}

// Argument 1 as a symbol naming a generic; null after the type error or
// GENRCFUN 3.
DEFGENERIC *GenericArgument(const char *functionName)
{
  DATA_OBJECT name;
  if (!VerifyArgumentType(functionName, 1, SYMBOL, &name)) return nullptr;
  return RequireDefgeneric(functionName, ValueToString(name.value));
}

// Arguments 1 and 2 as a generic and the position of its method.
DEFGENERIC *MethodArguments(const char *functionName, int32_t *position)
{
  // Callers must test the returned generic before using the position: it stays unset when a type
  // check or the generic lookup fails, and is -1 when no method has the index.
  DATA_OBJECT name, index;
  if (!VerifyArgumentType(functionName, 1, SYMBOL, &name)) return nullptr;
  // The index is evaluated before the generic is looked up, so that evaluating it cannot delete a
  // generic already found.
  if (!VerifyArgumentType(functionName, 2, INTEGER, &index)) return nullptr;
  DEFGENERIC *generic = RequireDefgeneric(functionName, ValueToString(name.value));
  if (generic == nullptr) return nullptr;
  *position = RequireMethodIndex(functionName, generic, static_cast<unsigned>(ValueToLong(index.value)));
  return *position == -1 ? nullptr : generic;
}

// The position counts from 0 and must be below the field count the block was created with. Field
// numbers shown to the language count from 1, so a position stored as a value has to be raised by
// one first.
void SetMultifieldField(struct multifieldBlock *multifield, int32_t position, int type, void *value)
{
  multifield->fields[position].type = static_cast<unsigned short>(type);
  multifield->fields[position].value = value;
}

// Both bounds are inclusive and count from 0: four fields give 0 to 3, and a count of 0 gives an
// end of -1, an empty range.
void SetMultifieldResult(DATA_OBJECT *result, struct multifieldBlock *multifield, int32_t count)
{
  result->type = MULTIFIELD;
  result->value = multifield;
  result->begin = 0;
  result->end = count - 1;
}

int ChangeGenericWatch(int, int newState, EXPRESSION *arguments)
{
  return ChangeConstructWatchStates(Kind(), newState, arguments, DefgenericTraced, SetDefgenericTraced);
}

int ShowGenericWatch(const char *logicalName, int, EXPRESSION *arguments)
{
  return ShowConstructWatchStates(Kind(), logicalName, arguments, DefgenericTraced, SetDefgenericTraced);
}

// The new state also picks the command name used in error messages. Passing a setter and no
// printer makes the walk change states, and the null logical name is never written to on that
// path.
int ChangeMethodWatch(int, int newState, EXPRESSION *arguments)
{
  return WalkMethodWatch(newState ? "watch" : "unwatch", nullptr, newState, nullptr, SetMethodTraced, arguments);
}

// The reverse of ChangeMethodWatch: a printer without a setter, so the 0 given as the new state
// has no effect.
int ShowMethodWatch(const char *logicalName, int, EXPRESSION *arguments)
{
  return WalkMethodWatch("list-watch-items", logicalName, 0, ShowMethodTraceState, nullptr, arguments);
}

// One of the two callbacks does the work. A printer takes precedence, and the setter is called
// without a test, so it must be given whenever the printer is null.
void ApplyMethodWatch(const char *logicalName, int newState, METHOD_WATCH_PRINTER print, METHOD_WATCH_SETTER set,
                      DEFGENERIC *generic, unsigned index, const char *indent)
{
  if (print != nullptr)
  {
    WriteToLogicalName(logicalName, indent);
    print(logicalName, generic, index);
  }
  else
    set(generic, index, newState);
}

}  // namespace

void SetupGenericFunctionCommands(void)
{
  RegisterRestrictedFunction("undefgeneric", 'v', NELKO_FN(UndefgenericCommand), "UndefgenericCommand", "11w");
  RegisterRestrictedFunction("undefmethod", 'v', NELKO_FN(UndefmethodCommand), "UndefmethodCommand", "22*wg");
  RegisterRestrictedFunction("call-next-method", 'u', NELKO_FN(CallNextMethod), "CallNextMethod", "00");
  SetFunctionExpansionFlags("call-next-method", 1, 0);
  RegisterRestrictedFunction("call-specific-method", 'u', NELKO_FN(CallSpecificMethod), "CallSpecificMethod",
                             "2**wi");
  SetFunctionExpansionFlags("call-specific-method", 1, 0);
  RegisterRestrictedFunction("override-next-method", 'u', NELKO_FN(OverrideNextMethod), "OverrideNextMethod",
                             nullptr);
  SetFunctionExpansionFlags("override-next-method", 1, 0);
  RegisterRestrictedFunction("next-methodp", 'b', NELKO_FN(NextMethodP), "NextMethodP", "00");
  SetFunctionExpansionFlags("next-methodp", 1, 0);
  // GetGenericCurrentArgument hands back the argument that a method's restriction query is
  // testing, and gives FALSE when no query is being evaluated.
  RegisterRestrictedFunction("(gnrc-current-arg)", 'u', NELKO_FN(GetGenericCurrentArgument),
                             "GetGenericCurrentArgument", nullptr);
  RegisterRestrictedFunction("ppdefgeneric", 'v', NELKO_FN(PPDefgenericCommand), "PPDefgenericCommand", "11w");
  RegisterRestrictedFunction("list-defgenerics", 'v', NELKO_FN(ListDefgenericsCommand), "ListDefgenericsCommand",
                             "01");
  RegisterRestrictedFunction("ppdefmethod", 'v', NELKO_FN(PPDefmethodCommand), "PPDefmethodCommand", "22*wi");
  RegisterRestrictedFunction("list-defmethods", 'v', NELKO_FN(ListDefmethodsCommand), "ListDefmethodsCommand",
                             "01w");
  RegisterRestrictedFunction("preview-generic", 'v', NELKO_FN(PreviewGeneric), "PreviewGeneric", "1**w");
  RegisterRestrictedFunction("get-defgeneric-list", 'm', NELKO_FN(GetDefgenericListFunction),
                             "GetDefgenericListFunction", "01");
  RegisterRestrictedFunction("get-defmethod-list", 'm', NELKO_FN(GetDefmethodListCommand),
                             "GetDefmethodListCommand", "01w");
  RegisterRestrictedFunction("get-method-restrictions", 'm', NELKO_FN(GetMethodRestrictionsCommand),
                             "GetMethodRestrictionsCommand", "22iw");
  RegisterRestrictedFunction("defgeneric-module", 'w', NELKO_FN(GetDefgenericModuleCommand),
                             "GetDefgenericModuleCommand", "11w");
  // The class of a value, the object system's class function under a
  // second name.
  RegisterRestrictedFunction("type", 'u', NELKO_FN(ClassCommand), "ClassCommand", "11");

  // Each watch item has one callback that changes states and one that shows them. Generics go
  // through the shared construct walkers, while methods need WalkMethodWatch because a method is
  // named by a generic and an index.
  RegisterWatchItem("generic-functions", 0, &GenericsWatched, 34, ChangeGenericWatch, ShowGenericWatch);
  RegisterWatchItem("methods", 0, &MethodsWatched, 33, ChangeMethodWatch, ShowMethodWatch);
}

void PrintMethodList(const char *logicalName, DEFGENERIC *generic)
{
  int32_t count = 0;
  if (generic != nullptr)
    count = PrintMethodsOfGeneric(logicalName, generic);
  else
    for (void *each = NextDefgeneric(nullptr); each != nullptr; each = NextDefgeneric(each))
    {
      // A blank line goes before every generic except the first, which is recognised by comparing
      // it with the start of the chain.
      if (each != NextDefgeneric(nullptr)) WriteToLogicalName(logicalName, "\n");
      count += PrintMethodsOfGeneric(logicalName, static_cast<DEFGENERIC *>(each));
    }
  // The total is written even when it is zero, so a listing without methods still gives an answer.
  WriteItemTotal(logicalName, count, "method", "methods");
}

// The methods come out in array order, which is the order in which a call tries them. The count is
// returned so that PrintMethodList can add up several generics.
int32_t PrintMethodsOfGeneric(const char *logicalName, DEFGENERIC *generic)
{
  for (uint32_t i = 0; i < generic->methodCount; i++) WriteMethodLine(logicalName, generic, &generic->methods[i]);
  return static_cast<int32_t>(generic->methodCount);
}

// Works in two passes, since the multifield's size has to be known when it is created: the first
// counts methods, the second fills in the pairs. Both passes must visit the same generics, so a
// change to one loop needs the same change in the other.
void CollectMethodPairs(DEFGENERIC *generic, DATA_OBJECT *result)
{
  int32_t count = 0;
  if (generic != nullptr)
    count = static_cast<int32_t>(generic->methodCount);
  else
    for (void *each = NextDefgeneric(nullptr); each != nullptr; each = NextDefgeneric(each))
      count += static_cast<int32_t>(static_cast<DEFGENERIC *>(each)->methodCount);

  // Each method takes two fields: generics with 2 and 1 methods give 3 pairs, hence 6 fields at
  // positions 0 to 5.
  struct multifieldBlock *multifield = NewEphemeralMultifield(count * 2);
  int32_t next = 0;
  auto collect = [&](DEFGENERIC *each) {
    for (uint32_t i = 0; i < each->methodCount; i++)
    {
      SetMultifieldField(multifield, next++, SYMBOL, each->header.name);
      // The method's own index is stored, not its place in the array. The two can differ, and the
      // commands look methods up by index.
      SetMultifieldField(multifield, next++, INTEGER, InternInteger(each->methods[i].index));
    }
  };
  if (generic != nullptr) collect(generic);
  else
    for (void *each = NextDefgeneric(nullptr); each != nullptr; each = NextDefgeneric(each))
      collect(static_cast<DEFGENERIC *>(each));
  SetMultifieldResult(result, multifield, count * 2);
}

// The result is a flat multifield: minimum, maximum and number of restrictions, then a table with
// the field number where each restriction's block starts, then the blocks. A block holds the query
// flag, the class count and the class names. An index that no method has gives an empty
// multifield.
void DescribeMethodRestrictions(DEFGENERIC *generic, unsigned index, DATA_OBJECT *result)
{
  int32_t position = MethodPositionOfIndex(generic, index);
  if (position == -1)
  {
    SetEmptyMultifieldResult(result);
    return;
  }
  DEFMETHOD *method = &generic->methods[position];
  int32_t count = method->restrictionCount;
  // Three leading fields, then for each restriction one table entry, one query flag, one class
  // count and its classes. Two restrictions with 2 classes and none need 3 + 5 + 3 = 11 fields.
  int32_t fields = 3;
  for (int32_t i = 0; i < count; i++) fields += static_cast<int32_t>(method->restrictions[i].classCount) + 3;

  struct multifieldBlock *multifield = NewEphemeralMultifield(fields);
  SetMultifieldField(multifield, 0, INTEGER, InternInteger(method->minRestrictions));
  // A maximum of -1 means that the method takes any number of further arguments, as
  // MethodAppliesToArguments reads it.
  SetMultifieldField(multifield, 1, INTEGER, InternInteger(method->maxRestrictions));
  SetMultifieldField(multifield, 2, INTEGER, InternInteger(count));
  // Field numbers count from 1; the blocks follow the table of their starts.
  int32_t block = count + 3;
  // With two restrictions of 2 and 0 classes, the first block starts at position 5 and its table
  // entry reads 6. That block fills positions 5 to 8, so the second starts at 9 and its entry
  // reads 10. The block position ends at 11, the size reserved above.
  for (int32_t i = 0; i < count; i++)
  {
    RESTRICTION *restriction = &method->restrictions[i];
    SetMultifieldField(multifield, 3 + i, INTEGER, InternInteger(block + 1));
    // Only whether there is a query is reported, not its expression.
    SetMultifieldField(multifield, block++, SYMBOL, restriction->query != nullptr ? TrueAtom : FalseAtom);
    SetMultifieldField(multifield, block++, INTEGER, InternInteger(static_cast<int32_t>(restriction->classCount)));
    for (uint32_t j = 0; j < restriction->classCount; j++)
      SetMultifieldField(multifield, block++, SYMBOL, ConstructNameSymbol(restriction->classes[j]));
  }
  SetMultifieldResult(result, multifield, fields);
}

// Needs the arguments to be in the current procedure frame, as PreviewGeneric arranges. The search
// does not stop at the first match: each applicable method is listed in precedence order, so the
// first line is the method that a call would try to run.
void ShowApplicableMethods(DEFGENERIC *generic)
{
  bool any = false;
  for (uint32_t i = 0; i < generic->methodCount; i++)
  {
    DEFMETHOD *method = &generic->methods[i];
    // Testing a method may evaluate its restriction queries, which can run other code, so the
    // method is held as busy for the length of the test.
    method->busy++;
    bool applies = MethodAppliesToArguments(method);
    method->busy--;
    if (!applies) continue;
    WriteMethodLine(LN_WDISPLAY, generic, method);
    any = true;
  }
  if (any) return;
  WriteToLogicalName(LN_WDISPLAY, "No applicable methods for ");
  WriteToLogicalName(LN_WDISPLAY, NameOfConstruct(generic));
  WriteToLogicalName(LN_WDISPLAY, ".\n");
}

// Returns 1 when every argument was handled and 0 at the first bad one. Methods named before the
// bad argument have been changed or printed by then and stay so.
int WalkMethodWatch(const char *commandText, const char *logicalName, int newState, METHOD_WATCH_PRINTER print,
                    METHOD_WATCH_SETTER set, EXPRESSION *arguments)
{
  if (arguments == nullptr)
  {
    // The walk over generics follows the current module, so the loop has to switch modules; the
    // push and pop give the caller's module back afterwards.
    PushCurrentModule();
    for (struct defmodule *module = GetNextDefmodule(nullptr); module != nullptr;
         module = GetNextDefmodule(module))
    {
      SetCurrentModule(module);
      if (print != nullptr)
      {
        WriteToLogicalName(logicalName, NameOfDefmodule(module));
        WriteToLogicalName(logicalName, ":\n");
      }
      for (void *each = NextDefgeneric(nullptr); each != nullptr; each = NextDefgeneric(each))
      {
        auto *generic = static_cast<DEFGENERIC *>(each);
        for (uint32_t i = 0; i < generic->methodCount; i++)
          ApplyMethodWatch(logicalName, newState, print, set, generic, generic->methods[i].index, "   ");
      }
    }
    PopCurrentModule();
    return 1;
  }

  // Positions are those of the whole command, whose first argument comes before this list, so that
  // error messages number the arguments as the user typed them.
  int position = 2;
  for (EXPRESSION *argument = arguments; argument != nullptr; argument = argument->nextArg, position++)
  {
    DATA_OBJECT value;
    if (ComputeExpressionValue(argument, &value)) return 0;
    // A value that is not a symbol is treated like an unknown name, and both end in the same type
    // error.
    DEFGENERIC *generic = value.type == SYMBOL ? ResolveDefgenericName(ValueToString(value.value)) : nullptr;
    if (generic == nullptr)
    {
      ReportArgumentTypeError(commandText, position, "generic function name");
      return 0;
    }
    // Only the last name can stand without an index, and it then covers all the generic's methods.
    // After any earlier name the next argument is taken as an index: "a 1 b" means method 1 of a
    // and every method of b.
    if (argument->nextArg == nullptr)
    {
      for (uint32_t i = 0; i < generic->methodCount; i++)
        ApplyMethodWatch(logicalName, newState, print, set, generic, generic->methods[i].index, "");
      break;
    }
    // Evaluating the index may delete the generic or clear the environment,
    // so the name is looked up again afterwards.
    std::string name = ValueToString(value.value);
    // The index is consumed inside the loop body, so the loop's own step then moves on to the next
    // name, and the position is advanced to match.
    argument = argument->nextArg;
    position++;
    if (ComputeExpressionValue(argument, &value)) return 0;
    generic = ResolveDefgenericName(name.c_str());
    if (generic == nullptr)
    {
      // The position already points at the index here, so the name's own place is one less.
      ReportArgumentTypeError(commandText, position - 1, "generic function name");
      return 0;
    }
    int16_t index = value.type == INTEGER ? static_cast<int16_t>(ValueToLong(value.value)) : 0;
    // A value that is not an integer was turned into 0 above, so wrong types, zero, negative
    // numbers and unused indices all get the same error.
    if (index <= 0 || MethodPositionOfIndex(generic, static_cast<unsigned>(index)) == -1)
    {
      ReportArgumentTypeError(commandText, position, "method index");
      return 0;
    }
    ApplyMethodWatch(logicalName, newState, print, set, generic, static_cast<unsigned>(index), "");
  }
  return 1;
}

void ShowMethodTraceState(const char *logicalName, DEFGENERIC *generic, unsigned index)
{
  char description[WATCH_DESCRIPTION_SIZE];
  DescribeMethodByIndex(description, sizeof description, generic, index);
  WriteToLogicalName(logicalName, NameOfConstruct(generic));
  WriteToLogicalName(logicalName, " ");
  WriteToLogicalName(logicalName, description);
  WriteToLogicalName(logicalName, MethodTraced(generic, index) ? " = on\n" : " = off\n");
}

void UndefgenericCommand(void)
{
  CommonUndefCommand("undefgeneric", Kind());
}

void UndefmethodCommand(void)
{
  DATA_OBJECT name;
  if (!VerifyArgumentType("undefmethod", 1, SYMBOL, &name)) return;
  // Both arguments are evaluated before the generic is looked up, so that
  // evaluating the index cannot delete the generic found.
  DATA_OBJECT index;
  RtnUnknown(2, &index);
  // A failed index names no method: the 1 a failed div leaves is no index.
  if (EvaluationErrorFlag) return;
  const char *text = ValueToString(name.value);
  DEFGENERIC *generic = ResolveDefgenericName(text);
  // The name "*" may go on without a generic: the null pointer then stands for all generics when
  // it reaches DeleteMethodByIndex. A generic that is really called "*" is found first and used
  // instead.
  if (generic == nullptr && std::strcmp(text, "*") != 0)
  {
    WriteErrorHeader("GENRCCOM", 1, 0);
    WriteToLogicalName(LN_WERROR, "No such generic function ");
    WriteToLogicalName(LN_WERROR, text);
    WriteToLogicalName(LN_WERROR, " in function undefmethod.\n");
    return;
  }
  // The number 0 stands for every method and can be reached only by giving the symbol "*". A
  // literal 0 fails the check below, as does any other symbol or a float.
  unsigned number = 0;
  if (index.type == INTEGER)
    number = static_cast<unsigned short>(ValueToLong(index.value));
  if (!(index.type == SYMBOL && std::strcmp(ValueToString(index.value), "*") == 0) && number == 0)
  {
    WriteErrorHeader("GENRCCOM", 2, 0);
    WriteToLogicalName(LN_WERROR, "Expected a valid method index in function undefmethod.\n");
    return;
  }
  DeleteMethodByIndex(generic, number);
}

void PPDefgenericCommand(void)
{
  CommonPPCommand("ppdefgeneric", Kind());
}

void ListDefgenericsCommand(void)
{
  CommonListCommand("list-defgenerics", Kind());
}

void PPDefmethodCommand(void)
{
  int32_t position;
  DEFGENERIC *generic = MethodArguments("ppdefmethod", &position);
  if (generic == nullptr) return;
  const char *prettyForm = generic->methods[position].prettyForm;
  // A method without a stored text form prints nothing, and no error is raised.
  if (prettyForm != nullptr) WriteLongText(LN_WDISPLAY, prettyForm);
}

void ListDefmethodsCommand(void)
{
  if (CallArgumentCount() == 0)
  {
    PrintMethodList(LN_WDISPLAY, nullptr);
    return;
  }
  DEFGENERIC *generic = GenericArgument("list-defmethods");
  // The test for null matters: PrintMethodList takes null to mean every generic, so a mistyped
  // name would print the whole module after its error message.
  if (generic != nullptr) PrintMethodList(LN_WDISPLAY, generic);
}

// Sets up the same surroundings as DispatchGenericCall (active generic, depth, busy count and
// frame) but lists the matching methods instead of running one. The argument expressions are still
// evaluated, and so are restriction queries, with whatever effects they have.
void PreviewGeneric(void)
{
  // An error flag left over from earlier would make the test after EnterProcedureFrame skip the
  // listing.
  FlagEvaluationError(0);
  DATA_OBJECT name;
  if (!VerifyArgumentType("preview-generic", 1, SYMBOL, &name)) return;
  DEFGENERIC *generic = ResolveDefgenericName(ValueToString(name.value));
  if (generic == nullptr)
  {
    WriteErrorHeader("GENRCFUN", 3, 0);
    WriteToLogicalName(LN_WERROR, "Unable to find generic function ");
    WriteToLogicalName(LN_WERROR, ValueToString(name.value));
    WriteToLogicalName(LN_WERROR, " in function preview-generic.\n");
    return;
  }

  int outerInside = InsideConstructExecution();
  SetInsideConstructExecution(1);
  DEFGENERIC *outer = ActiveGeneric;
  // Errors raised while arguments are classified take the generic's name from here.
  ActiveGeneric = generic;
  EvaluationDepth++;
  // The generic is held while the arguments are evaluated too, since they
  // may try to delete it.
  generic->busy++;
  // The first argument is the name of the generic; those after it are the arguments of the
  // previewed call.
  EXPRESSION *arguments = CurrentCallExpression->argList->nextArg;
  EnterProcedureFrame(arguments, ArgumentChainLength(arguments), NameOfConstruct(generic), "generic function",
                      WriteGenericCallPlace);
  // The frame is left only if entering it succeeded, while the state saved above is restored on
  // both paths.
  if (!EvaluationErrorFlag)
  {
    ShowApplicableMethods(generic);
    LeaveProcedureFrame();
  }
  generic->busy--;
  ActiveGeneric = outer;
  EvaluationDepth--;
  SetInsideConstructExecution(outerInside);
}

void GetDefgenericListFunction(DATA_OBJECT *result)
{
  CommonGetListCommand("get-defgeneric-list", result, Kind());
}

void GetDefmethodListCommand(DATA_OBJECT *result)
{
  if (CallArgumentCount() == 0)
  {
    CollectMethodPairs(nullptr, result);
    return;
  }
  DEFGENERIC *generic = GenericArgument("get-defmethod-list");
  // As in list-defmethods, null would mean every generic to CollectMethodPairs, so a failed lookup
  // gives an empty multifield instead.
  if (generic == nullptr) SetEmptyMultifieldResult(result);
  else CollectMethodPairs(generic, result);
}

void GetMethodRestrictionsCommand(DATA_OBJECT *result)
{
  int32_t position;
  DEFGENERIC *generic = MethodArguments("get-method-restrictions", &position);
  // DescribeMethodRestrictions takes an index and not an array position, so the position found is
  // turned back into the method's index.
  if (generic == nullptr) SetEmptyMultifieldResult(result);
  else DescribeMethodRestrictions(generic, generic->methods[position].index, result);
}

void *GetDefgenericModuleCommand(void)
{
  return CommonModuleCommand("defgeneric-module", Kind());
}
