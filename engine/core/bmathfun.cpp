// bmathfun.cpp: + - * / div with 32-bit wrapping integer arithmetic that turns
// to floats at the first float argument, the conversions, abs, min and max.
#include "bmathfun.h"

#include <cstdint>

#include "argacces.h"
#include "expressn.h"
#include "extnfunc.h"
#include "prntutil.h"
#include "symbol.h"

// Carries out the arithmetic functions of the language on the arguments of the current call. The
// operators walk the argument list themselves through EvaluateNumericArgument, carrying an integer
// and a float total and a flag that tells which one counts; the conversions, abs, min and max
// fetch by position through VerifyArgumentType. Results are interned as atoms in a DATA_OBJECT or
// returned as plain C numbers. This switch is the state shared between calls: while it is on, /
// works in floats from its first argument. RegisterBasicMathFunctions ties the functions to their
// language names.
static short AutoFloatDividend = 1;

int GetAutoFloatDividend(void)
{
  return AutoFloatDividend;
}

// Any nonzero value is stored as 1. The previous setting is returned so that a caller can put it
// back later.
int SetAutoFloatDividend(int value)
{
  int previous = AutoFloatDividend;
  AutoFloatDividend = static_cast<short>(value ? 1 : 0);
  return previous;
}

// Integer arithmetic wraps in 32 bits.
static int32_t WrapAdd(int32_t a, int32_t b)
{
  // The sum is formed unsigned because signed overflow is undefined in C++. Thus 2147483647 + 1
  // gives -2147483648.
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

static int32_t WrapSubtract(int32_t a, int32_t b)
{
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

static int32_t WrapMultiply(int32_t a, int32_t b)
{
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// Truncating division; the one overflowing case, -2147483648 by -1, gives
// -2147483648.
static int32_t WrapDivide(int32_t a, int32_t b)
{
  // Unsigned negation gives the quotient for -1 without the signed overflow: 5 gives -5, and the
  // minimum stays itself. The divisor must not be 0, which both callers rule out first.
  if (b == -1) return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
  return a / b;
}

// Outside a call this is null, which the loops treat like an empty argument list.
static EXPRESSION *FirstArgument()
{
  return CurrentCallExpression != nullptr ? CurrentCallExpression->argList : nullptr;
}

// The value must already be known to be a number, since anything that is not FLOAT is read as an
// integer.
static double AsDouble(const DATA_OBJECT &value)
{
  return (value.type == FLOAT) ? ValueToDouble(value.value) : static_cast<double>(ValueToLong(value.value));
}

// Stores only the total that useFloat selects; the other one may be out of date and is ignored.
static void SetNumber(DATA_OBJECT *result, bool useFloat, double floatValue, int32_t integerValue)
{
  if (useFloat)
  {
    result->type = FLOAT;
    result->value = InternFloat(floatValue);
  }
  else
  {
    result->type = INTEGER;
    result->value = InternInteger(integerValue);
  }
}

enum class Operation
{
  Add,
  Multiply,
  Subtract
};

// + and * start from their identity, - from its first argument. A failed
// argument counts as the integer 0 and ends the walk.
static void Accumulate(DATA_OBJECT *result, const char *name, Operation operation)
{
  bool useFloat = false;
  // Without arguments these starting values are the result: 0 for + and -, 1 for *.
  int32_t integerTotal = (operation == Operation::Multiply) ? 1 : 0;
  double floatTotal = 0.0;
  int position = 1;
  for (EXPRESSION *argument = FirstArgument(); argument != nullptr; argument = argument->nextArg, position++)
  {
    DATA_OBJECT value;
    // Once the total is a float, later integers are asked for as floats. A failed argument still
    // comes back as an integer 0, which is why the float branch below reads it through AsDouble.
    bool ok = EvaluateNumericArgument(argument, name, &value, useFloat ? 1 : 0, position) != 0;
    // The first argument of - is taken as the total instead of being subtracted from 0, so (- 10 3
    // 2) gives 5.
    if (position == 1 && operation == Operation::Subtract)
    {
      if (value.type == FLOAT)
      {
        useFloat = true;
        floatTotal = ValueToDouble(value.value);
      }
      else
        integerTotal = ValueToLong(value.value);
    }
    else if (useFloat)
    {
      double number = AsDouble(value);
      floatTotal = (operation == Operation::Add)        ? floatTotal + number
                   : (operation == Operation::Multiply) ? floatTotal * number
                                                        : floatTotal - number;
    }
    else if (value.type == FLOAT)
    {
      // The switch to floats happens once and carries over the integer total so far: (+ 1 2 0.5 3)
      // goes 1, 3, 3.5, 6.5. Any wrapping before this point stays in the total, so (+ 2147483647 1
      // 0.5) gives -2147483647.5.
      useFloat = true;
      double number = ValueToDouble(value.value), sofar = integerTotal;
      floatTotal = (operation == Operation::Add)        ? sofar + number
                   : (operation == Operation::Multiply) ? sofar * number
                                                        : sofar - number;
    }
    else
    {
      int32_t number = ValueToLong(value.value);
      integerTotal = (operation == Operation::Add)        ? WrapAdd(integerTotal, number)
                     : (operation == Operation::Multiply) ? WrapMultiply(integerTotal, number)
                                                          : WrapSubtract(integerTotal, number);
    }
    // Tested after the step, so the 0 of a failed argument has already been applied: it leaves a
    // sum unchanged but turns a product into 0.
    if (!ok) break;
  }
  SetNumber(result, useFloat, floatTotal, integerTotal);
}

void AdditionFunction(DATA_OBJECT *result)
{
  Accumulate(result, "+", Operation::Add);
}

void MultiplicationFunction(DATA_OBJECT *result)
{
  Accumulate(result, "*", Operation::Multiply);
}

void SubtractionFunction(DATA_OBJECT *result)
{
  Accumulate(result, "-", Operation::Subtract);
}

// Compares the value in its own type. A float -0.0 equals 0.0 and so counts as zero too.
static bool IsZero(const DATA_OBJECT &value)
{
  return (value.type == INTEGER) ? ValueToLong(value.value) == 0 : ValueToDouble(value.value) == 0.0;
}

static void ReportZeroDivisor(const char *name)
{
  ReportDivideByZero(name);
  // The halt flag is set along with the evaluation error, so a zero divisor asks for more than
  // this one function to stop.
  SetHaltFlag(1);
  FlagEvaluationError(1);
}

// Divides the first argument by each later one in turn. With the switch on, (/ 7 2) gives 3.5;
// with it off, integers truncate to 3 until a float appears, so (/ 7 2 2.0) gives 3 / 2.0 = 1.5.
void DivisionFunction(DATA_OBJECT *result)
{
  bool useFloat = AutoFloatDividend != 0;
  int32_t integerTotal = 1;
  double floatTotal = 1.0;
  EXPRESSION *argument = FirstArgument();
  int position = 1;
  // The first argument is the dividend, so it is taken before the loop and is not tested for zero.
  if (argument != nullptr)
  {
    DATA_OBJECT value;
    bool ok = EvaluateNumericArgument(argument, "/", &value, useFloat ? 1 : 0, position) != 0;
    if (value.type == FLOAT)
    {
      useFloat = true;
      floatTotal = ValueToDouble(value.value);
    }
    else
    {
      integerTotal = ValueToLong(value.value);
      // Needed when useFloat is already on but the argument failed and came back as an integer 0:
      // the float total must then be 0.0 and not its starting 1.0.
      floatTotal = integerTotal;
    }
    argument = ok ? argument->nextArg : nullptr;
    position++;
  }
  for (; argument != nullptr; position++)
  {
    DATA_OBJECT value;
    bool ok = EvaluateNumericArgument(argument, "/", &value, useFloat ? 1 : 0, position) != 0;
    argument = ok ? argument->nextArg : nullptr;
    // The test comes before either kind of division. On a zero the partial quotient is dropped and
    // the result is the float 1.0, even if all arguments were integers.
    if (IsZero(value))
    {
      ReportZeroDivisor("/");
      result->type = FLOAT;
      result->value = InternFloat(1.0);
      return;
    }
    if (useFloat)
      floatTotal /= AsDouble(value);
    else if (value.type == INTEGER)
      integerTotal = WrapDivide(integerTotal, ValueToLong(value.value));
    else
    {
      // The integer quotient so far, already truncated, becomes the dividend of the first float
      // division.
      useFloat = true;
      floatTotal = static_cast<double>(integerTotal) / ValueToDouble(value.value);
    }
  }
  SetNumber(result, useFloat, floatTotal, integerTotal);
}

static int32_t AsInteger(const DATA_OBJECT &value)
{
  return (value.type == FLOAT) ? FloatToInteger(ValueToDouble(value.value)) : ValueToLong(value.value);
}

// Converts each argument to an integer before dividing, so the work is integer throughout and the
// auto-float switch plays no part: (div 100 7 2) goes 100, 14, 7. Without arguments it gives 1.
int32_t DivFunction(void)
{
  int32_t total = 1;
  EXPRESSION *argument = FirstArgument();
  int position = 1;
  if (argument != nullptr)
  {
    DATA_OBJECT value;
    bool ok = EvaluateNumericArgument(argument, "div", &value, 0, position) != 0;
    total = AsInteger(value);
    argument = ok ? argument->nextArg : nullptr;
    position++;
  }
  for (; argument != nullptr; position++)
  {
    DATA_OBJECT value;
    bool ok = EvaluateNumericArgument(argument, "div", &value, 0, position) != 0;
    argument = ok ? argument->nextArg : nullptr;
    int32_t divisor = AsInteger(value);
    // Tested after the conversion, so a float that converts to 0 is refused as well, before
    // WrapDivide could divide by it.
    if (divisor == 0)
    {
      ReportZeroDivisor("div");
      return 1;
    }
    total = WrapDivide(total, divisor);
  }
  return total;
}

int SetAutoFloatDividendCommand(void)
{
  // Read before anything can change it, as the old setting is returned in every case, a wrong
  // argument count included.
  int previous = AutoFloatDividend;
  if (VerifyArgumentCount("set-auto-float-dividend", EXACTLY, 1) == -1) return previous;
  int on = SwitchArgument(1);
  // A negative value means that the argument could not be evaluated, and the setting is then kept.
  if (on >= 0) AutoFloatDividend = on;
  return previous;
}

int GetAutoFloatDividendCommand(void)
{
  VerifyArgumentCount("get-auto-float-dividend", EXACTLY, 0);
  return AutoFloatDividend;
}

int32_t IntegerFunction(void)
{
  DATA_OBJECT value;
  if (VerifyArgumentCount("integer", EXACTLY, 1) == -1) return 0;
  if (!VerifyArgumentType("integer", 1, INTEGER, &value)) return 0;
  // VerifyArgumentType has already turned a float into an integer atom, so no type test is needed
  // here. FloatFunction relies on the same conversion in the other direction.
  return ValueToLong(value.value);
}

double FloatFunction(void)
{
  DATA_OBJECT value;
  if (VerifyArgumentCount("float", EXACTLY, 1) == -1) return 0.0;
  if (!VerifyArgumentType("float", 1, FLOAT, &value)) return 0.0;
  return ValueToDouble(value.value);
}

// The common result of abs, min and max when the count is wrong or their first argument fails.
static void SetIntegerZero(DATA_OBJECT *result)
{
  result->type = INTEGER;
  result->value = ZeroAtom;
}

void AbsFunction(DATA_OBJECT *result)
{
  if (VerifyArgumentCount("abs", EXACTLY, 1) == -1 || !VerifyArgumentType("abs", 1, INTEGER_OR_FLOAT, result))
  {
    SetIntegerZero(result);
    return;
  }
  if (result->type == INTEGER)
  {
    int32_t number = ValueToLong(result->value);
    // Negation wraps, so the absolute value of -2147483648 is -2147483648 again. Numbers that are
    // not negative keep the atom they came with.
    if (number < 0) result->value = InternInteger(WrapSubtract(0, number));
  }
  else if (ValueToDouble(result->value) < 0.0)
    result->value = InternFloat(-ValueToDouble(result->value));
}

// min and max keep the earlier argument on ties, with its type.
static void Extremum(DATA_OBJECT *result, const char *name, bool wantLess)
{
  int count = VerifyArgumentCount(name, AT_LEAST, 1);
  if (count == -1 || !VerifyArgumentType(name, 1, INTEGER_OR_FLOAT, result))
  {
    SetIntegerZero(result);
    return;
  }
  for (int position = 2; position <= count; position++)
  {
    DATA_OBJECT value;
    // A later argument that fails ends the search at once and leaves the best value found so far
    // in result, not 0.
    if (!VerifyArgumentType(name, position, INTEGER_OR_FLOAT, &value)) return;
    bool replace;
    if (value.type == INTEGER && result->type == INTEGER)
      replace = wantLess ? ValueToLong(value.value) < ValueToLong(result->value)
                         : ValueToLong(value.value) > ValueToLong(result->value);
    else
      replace = wantLess ? AsDouble(value) < AsDouble(*result) : AsDouble(value) > AsDouble(*result);
    if (replace)
    {
      // The winner's type goes with its value, so the result can change type on the way: (min 2
      // 1.5 1) holds 2, then 1.5, then the integer 1.
      result->type = value.type;
      result->value = value.value;
    }
  }
}

void MinFunction(DATA_OBJECT *result)
{
  Extremum(result, "min", true);
}

void MaxFunction(DATA_OBJECT *result)
{
  Extremum(result, "max", false);
}

void RegisterBasicMathFunctions(void)
{
  // The letter after each name goes with the C signature: 'n' functions fill a DATA_OBJECT, 'l'
  // ones return int32_t, 'd' a double and 'b' an int. Change the letter and the signature
  // together. The last text, in the form CheckRestrictionCount reads, starts with the minimum and
  // maximum count, so + needs at least two arguments.
  RegisterRestrictedFunction("+", 'n', NELKO_FN(AdditionFunction), "AdditionFunction", "2*n");
  RegisterRestrictedFunction("*", 'n', NELKO_FN(MultiplicationFunction), "MultiplicationFunction", "2*n");
  RegisterRestrictedFunction("-", 'n', NELKO_FN(SubtractionFunction), "SubtractionFunction", "2*n");
  RegisterRestrictedFunction("/", 'n', NELKO_FN(DivisionFunction), "DivisionFunction", "2*n");
  RegisterRestrictedFunction("div", 'l', NELKO_FN(DivFunction), "DivFunction", "2*n");
  RegisterRestrictedFunction("set-auto-float-dividend", 'b', NELKO_FN(SetAutoFloatDividendCommand),
                             "SetAutoFloatDividendCommand", "11");
  RegisterRestrictedFunction("get-auto-float-dividend", 'b', NELKO_FN(GetAutoFloatDividendCommand),
                             "GetAutoFloatDividendCommand", "00");
  RegisterRestrictedFunction("integer", 'l', NELKO_FN(IntegerFunction), "IntegerFunction", "11n");
  RegisterRestrictedFunction("float", 'd', NELKO_FN(FloatFunction), "FloatFunction", "11n");
  RegisterRestrictedFunction("abs", 'n', NELKO_FN(AbsFunction), "AbsFunction", "11n");
  RegisterRestrictedFunction("min", 'n', NELKO_FN(MinFunction), "MinFunction", "2*n");
  RegisterRestrictedFunction("max", 'n', NELKO_FN(MaxFunction), "MaxFunction", "2*n");
}
