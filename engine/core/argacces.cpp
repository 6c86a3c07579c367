// argacces.cpp: access to the arguments of the current call, evaluated lazily,
// and the ARGACCES messages for misuse.
#include "argacces.h"

#include <climits>
#include <cstring>

#include "extnfunc.h"
#include "moduldef.h"
#include "prntutil.h"
#include "router.h"
#include "symbol.h"

// The language name of the call being evaluated, for messages.
static const char *CurrentFunctionName()
{
  // The cast below holds only for a FUNCTION_CALL node, so the type is tested first. With no call
  // under evaluation, or a node of another type, the name is the empty text and messages are still
  // printed, just without a name.
  EXPRESSION *call = CurrentCallExpression;
  if (call != nullptr && call->type == FUNCTION_CALL)
    return FunctionNameText(static_cast<struct FunctionDefinition *>(call->value));
  return "";
}

// Finds an argument's expression without evaluating it, by following nextArg links from the head
// of the list. Positions count from 1; one past the end of the list gives null, as does the lack
// of a current call.
static EXPRESSION *ArgumentExpression(int position)
{
  if (CurrentCallExpression == nullptr) return nullptr;
  if (position <= 0) position = 1;
  EXPRESSION *argument = CurrentCallExpression->argList;
  // Position 1 follows no link and position 3 follows two. The null test stops the walk when the
  // list is shorter than the position asked for.
  for (int i = 1; i < position && argument != nullptr; i++) argument = argument->nextArg;
  return argument;
}

// Counts the arguments without evaluating them, so a count check can run before any side effect of
// an argument. Outside a call the count is 0.
int CallArgumentCount(void)
{
  if (CurrentCallExpression == nullptr) return 0;
  return ArgumentChainLength(CurrentCallExpression->argList);
}

static void WriteNumber(long number)
{
  WriteInteger(LN_WERROR, static_cast<int32_t>(number));
}

// The common start of ARGACCES 3 and 6: a request of an accessor.
static void WriteAccessorRequest(int number, const char *accessorName, const char *functionName, int position)
{
  WriteErrorHeader("ARGACCES", number, 0);
  WriteToLogicalName(LN_WERROR, "Function ");
  WriteToLogicalName(LN_WERROR, accessorName);
  WriteToLogicalName(LN_WERROR, " received a request from function ");
  WriteToLogicalName(LN_WERROR, functionName);
  WriteToLogicalName(LN_WERROR, " for argument #");
  WriteNumber(position);
}

// Only prints. Raising the evaluation error is left to the caller, as FetchArgument does right
// after this.
void ReportMissingArgument(const char *accessorName, const char *functionName, int position)
{
  WriteAccessorRequest(3, accessorName, functionName, position);
  WriteToLogicalName(LN_WERROR, " which is non-existent\n");
}

void ReportWrongArgumentRequest(const char *accessorName, const char *functionName, int position,
                                const char *typeText)
{
  WriteAccessorRequest(6, accessorName, functionName, position);
  WriteToLogicalName(LN_WERROR, " which is not of type ");
  WriteToLogicalName(LN_WERROR, typeText);
  WriteToLogicalName(LN_WERROR, "\n");
}

// Evaluates argument `position` for the accessor `accessor`; false after the
// missing-argument message.
static bool FetchArgument(const char *accessor, int position, DATA_OBJECT *result)
{
  // ArgumentExpression applies the same clamp, but it is needed here too, so that the message
  // names the argument really looked up: a request for position 0 is reported as argument #1.
  if (position <= 0) position = 1;
  EXPRESSION *argument = ArgumentExpression(position);
  if (argument == nullptr)
  {
    ReportMissingArgument(accessor, CurrentFunctionName(), position);
    FlagEvaluationError(1);
    return false;
  }
  // True means only that the argument exists. An error raised during its evaluation does not
  // change the return value, so callers that care test EvaluationErrorFlag as well.
  ComputeExpressionValue(argument, result);
  return true;
}

// Accepts a value of any type. Null means the argument is missing, with the message printed and
// the error raised. Each call evaluates the expression again, so asking twice for one argument
// repeats its side effects.
DATA_OBJECT *RtnUnknown(int position, DATA_OBJECT *result)
{
  if (!FetchArgument("RtnUnknown", position, result)) return nullptr;
  return result;
}

// Returns the text of the evaluated value, or null after an error. Numbers are refused here,
// whereas LogicalNameArgument turns them into text.
const char *RtnLexeme(int position)
{
  DATA_OBJECT value;
  if (!FetchArgument("RtnLexeme", position, &value)) return nullptr;
  if (value.type == SYMBOL || value.type == STRING || value.type == INSTANCE_NAME)
    return ValueToString(value.value);
  // FetchArgument clamped only its own copy of the position, so the clamp is repeated to make this
  // message agree with the argument that was read.
  ReportWrongArgumentRequest("RtnLexeme", CurrentFunctionName(), position <= 0 ? 1 : position,
                             "symbol, string, or instance name");
  FlagEvaluationError(1);
  return nullptr;
}

// Returns 1.0 after a missing argument or a wrong type. Since 1.0 can also be a real value, only
// the evaluation error tells the two apart.
double RtnDouble(int position)
{
  DATA_OBJECT value;
  if (!FetchArgument("RtnDouble", position, &value)) return 1.0;
  if (value.type == FLOAT) return ValueToDouble(value.value);
  if (value.type == INTEGER) return static_cast<double>(ValueToLong(value.value));
  ReportWrongArgumentRequest("RtnDouble", CurrentFunctionName(), position <= 0 ? 1 : position, "number");
  FlagEvaluationError(1);
  return 1.0;
}

// The integer counterpart of RtnDouble: a float argument goes through FloatToInteger, and 1 is the
// value returned after an error.
int32_t RtnLong(int position)
{
  DATA_OBJECT value;
  if (!FetchArgument("RtnLong", position, &value)) return 1;
  if (value.type == INTEGER) return ValueToLong(value.value);
  if (value.type == FLOAT) return FloatToInteger(ValueToDouble(value.value));
  ReportWrongArgumentRequest("RtnLong", CurrentFunctionName(), position <= 0 ? 1 : position, "number");
  FlagEvaluationError(1);
  return 1;
}

void ReportArgumentCountError(const char *functionName, int relation, int count)
{
  WriteErrorHeader("ARGACCES", 4, 0);
  WriteToLogicalName(LN_WERROR, "Function ");
  WriteToLogicalName(LN_WERROR, functionName);
  // A relation outside the three defined ones gets its own wording, which matches
  // VerifyArgumentCount, where such a relation fails whatever the count is.
  if (relation == EXACTLY) WriteToLogicalName(LN_WERROR, " expected exactly ");
  else if (relation == AT_LEAST) WriteToLogicalName(LN_WERROR, " expected at least ");
  else if (relation == NO_MORE_THAN) WriteToLogicalName(LN_WERROR, " expected no more than ");
  else WriteToLogicalName(LN_WERROR, " generated an illegal argument check for ");
  WriteNumber(count);
  WriteToLogicalName(LN_WERROR, " argument(s)\n");
}

// Returns the actual count on success, so callers can use it as a loop bound: AT_LEAST 1 with
// three arguments gives 3. Since 0 is a valid count, failure must be tested as -1, not as false.
int VerifyArgumentCount(const char *functionName, int relation, int count)
{
  int actual = CallArgumentCount();
  bool ok;
  switch (relation)
  {
    case EXACTLY: ok = (actual == count); break;
    case AT_LEAST: ok = (actual >= count); break;
    case NO_MORE_THAN: ok = (actual <= count); break;
    default: ok = false; break;
  }
  if (ok) return actual;
  ReportArgumentCountError(functionName, relation, count);
  FlagEvaluationError(1);
  return -1;
}

// Both bounds are inclusive: with 1 and 3, counts 1, 2 and 3 are returned as they are, while 0 and
// 4 print the message, raise the error and give -1.
int VerifyArgumentRange(const char *functionName, int minimum, int maximum)
{
  int actual = CallArgumentCount();
  if (actual >= minimum && actual <= maximum) return actual;
  WriteErrorHeader("ARGACCES", 1, 0);
  WriteToLogicalName(LN_WERROR, "Function ");
  WriteToLogicalName(LN_WERROR, functionName);
  WriteToLogicalName(LN_WERROR, " expected at least ");
  WriteNumber(minimum);
  WriteToLogicalName(LN_WERROR, " and no more than ");
  WriteNumber(maximum);
  WriteToLogicalName(LN_WERROR, " arguments.\n");
  FlagEvaluationError(1);
  return -1;
}

// Prints the position as it was passed in, with no clamp, and raises no error itself; callers that
// want evaluation to stop call FlagEvaluationError after it.
void ReportArgumentTypeError(const char *functionName, int position, const char *typeText)
{
  WriteErrorHeader("ARGACCES", 5, 0);
  WriteToLogicalName(LN_WERROR, "Function ");
  WriteToLogicalName(LN_WERROR, functionName);
  WriteToLogicalName(LN_WERROR, " expected argument #");
  WriteNumber(position);
  WriteToLogicalName(LN_WERROR, " to be of type ");
  WriteToLogicalName(LN_WERROR, typeText);
  WriteToLogicalName(LN_WERROR, "\n");
}

// Derives the expected type from the function's registered restrictions instead of taking it from
// the caller. A name that LookupFunction does not find prints nothing.
void ReportRestrictionTypeError(const char *functionName, int position)
{
  struct FunctionDefinition *function = LookupFunction(functionName);
  if (function == nullptr) return;
  ReportArgumentTypeError(functionName, position,
                          RestrictionLetterText(RestrictionLetterForArgument(function, position)));
}

// Covers the single types and the combined codes that VerifyArgumentType accepts. Null for any
// other code lets that caller leave the message out.
static const char *TypeCodeText(int type)
{
  switch (type)
  {
    case FLOAT: return "float";
    case INTEGER: return "integer";
    case SYMBOL: return "symbol";
    case STRING: return "string";
    case MULTIFIELD: return "multifield";
    case INSTANCE_ADDRESS: return "instance address";
    case INSTANCE_NAME: return "instance name";
    case INTEGER_OR_FLOAT: return "integer or float";
    case SYMBOL_OR_STRING: return "symbol or string";
    case INSTANCE_OR_INSTANCE_NAME: return "instance address or instance name";
    default: return nullptr;
  }
}

// Evaluates the argument into result and checks it against one type or a combined code. It returns
// 1 when the value fits, perhaps after a conversion between integer and float, and 0 after an
// error.
int VerifyArgumentType(const char *functionName, int position, int type, DATA_OBJECT *result)
{
  RtnUnknown(position, result);
  // The null that RtnUnknown gives for a missing argument is not tested, because the error raised
  // with it is caught here. This must come before result->type is read, since a missing argument
  // leaves result unfilled.
  if (EvaluationErrorFlag) return 0;
  int got = result->type;
  if (got == type) return 1;
  // For the combined codes the value keeps its own type, so the caller must still look at
  // result->type to know which one it received.
  if (type == INTEGER_OR_FLOAT && (got == INTEGER || got == FLOAT)) return 1;
  if (type == SYMBOL_OR_STRING && (got == SYMBOL || got == STRING)) return 1;
  // An instance name passes where a symbol is wanted, and the next test lets a symbol pass as an
  // instance name. Neither is converted, so result->type may differ from the type asked for.
  if ((type == SYMBOL_OR_STRING || type == SYMBOL) && got == INSTANCE_NAME) return 1;
  if (type == INSTANCE_NAME && (got == SYMBOL || got == INSTANCE_NAME)) return 1;
  if (type == INSTANCE_OR_INSTANCE_NAME && (got == INSTANCE_ADDRESS || got == INSTANCE_NAME || got == SYMBOL))
    return 1;
  // Only a request for exactly FLOAT or INTEGER converts. Type and value are replaced together, so
  // a caller that asked for FLOAT and passed 3 can read 3.0 with ValueToDouble without testing the
  // type.
  if (type == FLOAT && got == INTEGER)
  {
    result->type = FLOAT;
    result->value = InternFloat(static_cast<double>(ValueToLong(result->value)));
    return 1;
  }
  if (type == INTEGER && got == FLOAT)
  {
    result->type = INTEGER;
    result->value = InternInteger(FloatToInteger(ValueToDouble(result->value)));
    return 1;
  }
  const char *text = TypeCodeText(type);
  // A type code without a text still fails and raises the error, but without a message.
  if (text != nullptr) ReportArgumentTypeError(functionName, position, text);
  FlagEvaluationError(1);
  return 0;
}

// Takes the expression itself rather than a position, so a caller looping over the arguments moves
// along nextArg and does not search from the head each time. The position serves only the message.
// Success depends on the type of the value alone; EvaluationErrorFlag is not consulted.
int EvaluateNumericArgument(EXPRESSION *argument, const char *functionName, DATA_OBJECT *result,
                            int toFloat, int position)
{
  ComputeExpressionValue(argument, result);
  if (result->type == FLOAT) return 1;
  if (result->type == INTEGER)
  {
    if (toFloat)
    {
      result->type = FLOAT;
      result->value = InternFloat(static_cast<double>(ValueToLong(result->value)));
    }
    return 1;
  }
  ReportArgumentTypeError(functionName, position, "integer or float");
  FlagEvaluationError(1);
  // Leaves a readable number behind, so callers may use result even after a failure. It is an
  // integer also when toFloat was set, so they must not assume FLOAT in that case.
  result->type = INTEGER;
  result->value = ZeroAtom;
  return 0;
}

// An argument whose evaluation raised an error names no logical name or
// file: the value it left (such as the nil of a failed sym-cat) would
// otherwise be opened, read, written or removed after the error.
const char *LogicalNameArgument(int position, const char *defaultName)
{
  DATA_OBJECT value;
  if (RtnUnknown(position, &value) == nullptr || EvaluationErrorFlag) return nullptr;
  switch (value.type)
  {
    case SYMBOL:
    case STRING:
    case INSTANCE_NAME:
    {
      const char *text = ValueToString(value.value);
      // t or T, as a symbol, string or instance name, stands for the caller's default, which is
      // returned just as it was passed in.
      if (std::strcmp(text, "t") == 0 || std::strcmp(text, "T") == 0) return defaultName;
      return text;
    }
    // A number can serve as a logical name: it is turned into text, and that text is the name.
    case INTEGER: return IntegerToText(ValueToLong(value.value));
    case FLOAT: return FloatToText(ValueToDouble(value.value));
    default: return nullptr;
  }
}

// Narrower than LogicalNameArgument: only strings and symbols are taken, and t has no special
// meaning. Null tells the caller not to go on.
const char *FileNameArgument(const char *functionName, int position)
{
  DATA_OBJECT value;
  if (RtnUnknown(position, &value) == nullptr || EvaluationErrorFlag) return nullptr;
  if (value.type == STRING || value.type == SYMBOL) return ValueToString(value.value);
  ReportArgumentTypeError(functionName, position, "file name");
  return nullptr;
}

int SwitchArgument(int position)
{
  DATA_OBJECT value;
  if (RtnUnknown(position, &value) == nullptr || EvaluationErrorFlag) return -1;
  // The symbol is recognised by comparing with the one FalseAtom, so the string "FALSE" counts as
  // on, like the number 0.
  return (value.type == SYMBOL && value.value == FalseAtom) ? 0 : 1;
}

const char *ConstructNameArgument(const char *functionName, const char *typeText)
{
  // The count is checked before the argument is evaluated, so a call with two arguments is refused
  // without running either.
  if (CallArgumentCount() != 1)
  {
    ReportArgumentCountError(functionName, EXACTLY, 1);
    return nullptr;
  }
  // As for file names: a failed argument names no construct, so the nil a
  // failed sym-cat leaves deletes no construct called nil.
  DATA_OBJECT value;
  if (RtnUnknown(1, &value) == nullptr || EvaluationErrorFlag) return nullptr;
  if (value.type == SYMBOL) return ValueToString(value.value);
  ReportArgumentTypeError(functionName, 1, typeText);
  return nullptr;
}

struct defmodule *ModuleNameArgument(const char *functionName, int position, int *error)
{
  *error = 0;
  DATA_OBJECT value;
  if (RtnUnknown(position, &value) == nullptr || EvaluationErrorFlag)
  {
    *error = 1;
    return nullptr;
  }
  if (value.type == SYMBOL)
  {
    const char *name = ValueToString(value.value);
    // Null is a valid answer here, with error still 0, so callers must look at error and not at
    // the pointer to detect failure.
    if (std::strcmp(name, "*") == 0) return nullptr;
    struct defmodule *module = LookupDefmodule(name);
    // A symbol that names no module falls through to the same type error as a value that is not a
    // symbol.
    if (module != nullptr) return module;
  }
  ReportArgumentTypeError(functionName, position, "defmodule name");
  *error = 1;
  return nullptr;
}

// Checks a count against the first two characters of a restriction text, the minimum and the
// maximum. "11n" demands exactly 1, "2*n" at least 2 with no upper bound, and "00" none at all. A
// null text accepts any count.
int CheckRestrictionCount(const char *functionName, const char *restrictions, int count)
{
  if (restrictions == nullptr) return 1;
  // A minimum that is not a digit becomes -1, which no count falls below, so the lower test never
  // fails.
  int minimum = (restrictions[0] >= '0' && restrictions[0] <= '9') ? restrictions[0] - '0' : -1;
  // A maximum that is not a digit sets no bound: spliced multifields can pass
  // any number of arguments to a function that takes any number.
  int maximum = (restrictions[1] >= '0' && restrictions[1] <= '9') ? restrictions[1] - '0' : INT_MAX;
  // Equal bounds are handled apart so that the message says "exactly" instead of naming just one
  // side of the range.
  if (minimum == maximum)
  {
    if (count != minimum)
    {
      ReportArgumentCountError(functionName, EXACTLY, minimum);
      FlagEvaluationError(1);
      return 0;
    }
    return 1;
  }
  if (count < minimum)
  {
    ReportArgumentCountError(functionName, AT_LEAST, minimum);
    FlagEvaluationError(1);
    return 0;
  }
  if (count > maximum)
  {
    ReportArgumentCountError(functionName, NO_MORE_THAN, maximum);
    FlagEvaluationError(1);
    return 0;
  }
  return 1;
}

// Only prints the message; what the calling function returns after the failed open is its own
// matter.
void ReportFileOpenFailure(const char *functionName, const char *fileName)
{
  WriteErrorHeader("ARGACCES", 2, 0);
  WriteToLogicalName(LN_WERROR, "Function ");
  WriteToLogicalName(LN_WERROR, functionName);
  WriteToLogicalName(LN_WERROR, " was unable to open file ");
  WriteToLogicalName(LN_WERROR, fileName);
  WriteToLogicalName(LN_WERROR, ".\n");
}
