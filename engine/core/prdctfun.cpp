// prdctfun.cpp: eq and neq by atom identity, not/and/or with short-circuit, the
// type predicates and the numeric comparisons over several arguments.
#include "prdctfun.h"

#include "argacces.h"
#include "evaluatn.h"
#include "expressn.h"
#include "extnfunc.h"
#include "multifld.h"
#include "symbol.h"

// Implements the boolean, equality, type and numeric predicates that the rule language calls. Each
// reads its arguments from the call expression being evaluated and answers 0 or 1 as an int.
// Equality and the connectives walk the argument list and evaluate one node at a time, so later
// arguments stay unevaluated once the answer is known. The numeric comparisons share one walk,
// which takes a relation code, and the type tests share one helper. RegisterPredicateFunctions
// binds the language names to these functions and has to run before rules can call them.
static EXPRESSION *FirstArgument()
{
  // With no call in progress the result is null, the same as for a call without arguments. Each
  // walk reads this once at its start and then follows nextArg, so nested calls evaluated on the
  // way do not disturb it.
  return CurrentCallExpression != nullptr ? CurrentCallExpression->argList : nullptr;
}

// Only the symbol FalseAtom is false; the integer 0 and an empty string count as true. The type
// test matters because strings and symbols both use SYMBOL_HN atoms.
static bool IsFalse(const DATA_OBJECT &value)
{
  return value.type == SYMBOL && value.value == FalseAtom;
}

static bool SameValue(DATA_OBJECT &first, DATA_OBJECT &second)
{
  // Types must match first, so eq tells 3 from 3.0 although = finds them equal.
  if (first.type != second.type) return false;
  if (first.type == MULTIFIELD) return MultifieldValuesEqual(&first, &second) != 0;
  // Comparing pointers is enough only while equal atoms of one type share a single table entry.
  return first.value == second.value;
}

int EqFunction(void)
{
  EXPRESSION *argument = FirstArgument();
  if (argument == nullptr) return 0;
  DATA_OBJECT first, other;
  ComputeExpressionValue(argument, &first);
  for (argument = argument->nextArg; argument != nullptr; argument = argument->nextArg)
  {
    ComputeExpressionValue(argument, &other);
    if (!SameValue(first, other)) return 0;
  }
  return 1;
}

// Compares the later arguments with the first, not with one another: for a, b, b the result is 1,
// for a, b, a it is 0.
int NeqFunction(void)
{
  EXPRESSION *argument = FirstArgument();
  if (argument == nullptr) return 0;
  DATA_OBJECT first, other;
  ComputeExpressionValue(argument, &first);
  for (argument = argument->nextArg; argument != nullptr; argument = argument->nextArg)
  {
    ComputeExpressionValue(argument, &other);
    if (SameValue(first, other)) return 0;
  }
  return 1;
}

int NotFunction(void)
{
  EXPRESSION *argument = FirstArgument();
  if (argument == nullptr) return 0;
  DATA_OBJECT value;
  // A nonzero return from ComputeExpressionValue gives 0 before value is looked at.
  if (ComputeExpressionValue(argument, &value)) return 0;
  return IsFalse(value) ? 1 : 0;
}

int AndFunction(void)
{
  DATA_OBJECT value;
  for (EXPRESSION *argument = FirstArgument(); argument != nullptr; argument = argument->nextArg)
  {
    // This test must precede IsFalse, so that value is not judged after a nonzero return.
    if (ComputeExpressionValue(argument, &value)) return 0;
    if (IsFalse(value)) return 0;
  }
  // Reached when no argument was false, which includes an empty list; or gives 0 for an empty
  // list.
  return 1;
}

int OrFunction(void)
{
  DATA_OBJECT value;
  for (EXPRESSION *argument = FirstArgument(); argument != nullptr; argument = argument->nextArg)
  {
    // A nonzero return ends the walk with 0, even if a later argument would have been true.
    if (ComputeExpressionValue(argument, &value)) return 0;
    if (!IsFalse(value)) return 1;
  }
  return 0;
}

// The type predicates check their count at run time, then test one value's type.
static int ArgumentHasType(const char *name, int type, int otherType = -1)
{
  // The count is checked before the fetch, so argument 1 exists when RtnUnknown asks for it. The
  // default otherType of -1 stands for no second type.
  if (VerifyArgumentCount(name, EXACTLY, 1) == -1) return 0;
  DATA_OBJECT value;
  RtnUnknown(1, &value);
  return value.type == type || value.type == otherType;
}

int WordpFunction(void)
{
  return ArgumentHasType("symbolp", SYMBOL);
}

int StringpFunction(void)
{
  return ArgumentHasType("stringp", STRING);
}

int LexemepFunction(void)
{
  return ArgumentHasType("lexemep", SYMBOL, STRING);
}

int NumberpFunction(void)
{
  return ArgumentHasType("numberp", INTEGER, FLOAT);
}

int IntegerpFunction(void)
{
  return ArgumentHasType("integerp", INTEGER);
}

int FloatpFunction(void)
{
  return ArgumentHasType("floatp", FLOAT);
}

int MultifieldpFunction(void)
{
  return ArgumentHasType("multifieldp", MULTIFIELD);
}

int PointerpFunction(void)
{
  return ArgumentHasType("pointerp", EXTERNAL_ADDRESS);
}

// Writes *number only when it returns true, so callers must test the result before they use the
// number.
static bool IntegerArgument(const char *name, int32_t *number)
{
  DATA_OBJECT value;
  if (VerifyArgumentCount(name, EXACTLY, 1) == -1) return false;
  if (!VerifyArgumentType(name, 1, INTEGER, &value)) return false;
  *number = ValueToLong(value.value);
  return true;
}

int OddpFunction(void)
{
  int32_t number;
  if (!IntegerArgument("oddp", &number)) return 0;
  // Division truncates toward zero, so negative numbers work too: -3 / 2 is -1, doubled is -2,
  // which differs from -3. A test for a remainder of 1 would miss them.
  return (number / 2) * 2 != number;
}

int EvenpFunction(void)
{
  int32_t number;
  if (!IntegerArgument("evenp", &number)) return 0;
  return (number / 2) * 2 == number;
}

// A new relation needs a case in Holds, and a place in the againstFirst test of NumericComparison
// if it compares with the first argument.
enum class Relation
{
  LessOrEqual,
  GreaterOrEqual,
  Less,
  Greater,
  Equal,
  NotEqual
};

template <typename T> static bool Holds(Relation relation, T a, T b)
{
  switch (relation)
  {
    case Relation::LessOrEqual: return a <= b;
    case Relation::GreaterOrEqual: return a >= b;
    case Relation::Less: return a < b;
    case Relation::Greater: return a > b;
    case Relation::Equal: return a == b;
    case Relation::NotEqual: return !(a == b);
  }
  // Reached only for a value outside the enumeration.
  return false;
}

// Whether the relation holds between two numbers: integers compare as
// integers, anything else as doubles, with the operators themselves so that
// a NaN satisfies no relation but "differs".
static bool NumbersHold(Relation relation, const DATA_OBJECT &first, const DATA_OBJECT &second)
{
  if (first.type == INTEGER && second.type == INTEGER)
    return Holds<int32_t>(relation, ValueToLong(first.value), ValueToLong(second.value));
  // A 32-bit integer converts to double without loss, so a mixed pair such as 3 and 3.0 compares
  // exactly.
  double a = (first.type == INTEGER) ? ValueToLong(first.value) : ValueToDouble(first.value);
  double b = (second.type == INTEGER) ? ValueToLong(second.value) : ValueToDouble(second.value);
  return Holds<double>(relation, a, b);
}

// The ordering relations hold between neighbours; = and != compare every
// argument with the first. The first pair that fails ends the walk.
static int NumericComparison(const char *name, Relation relation)
{
  EXPRESSION *argument = FirstArgument();
  // No arguments means no pair can fail, so the result is 1. A single argument must still evaluate
  // to a number, and then also gives 1.
  if (argument == nullptr) return 1;
  DATA_OBJECT first, previous, current;
  if (!EvaluateNumericArgument(argument, name, &first, 0, 1)) return 0;
  previous = first;
  int position = 2;
  // For 1, 3, 2 the relation < tests 1 < 3, then 3 < 2, and fails. For 1, 2, 2 the relation !=
  // tests 1 against 2 twice and holds, though the last two are equal.
  bool againstFirst = (relation == Relation::Equal || relation == Relation::NotEqual);
  for (argument = argument->nextArg; argument != nullptr; argument = argument->nextArg, position++)
  {
    // A failed evaluation makes the whole comparison 0, whatever the earlier pairs gave.
    if (!EvaluateNumericArgument(argument, name, &current, 0, position)) return 0;
    if (!NumbersHold(relation, againstFirst ? first : previous, current)) return 0;
    previous = current;
  }
  return 1;
}

int LessThanOrEqualFunction(void)
{
  return NumericComparison("<=", Relation::LessOrEqual);
}

int GreaterThanOrEqualFunction(void)
{
  return NumericComparison(">=", Relation::GreaterOrEqual);
}

int LessThanFunction(void)
{
  return NumericComparison("<", Relation::Less);
}

int GreaterThanFunction(void)
{
  return NumericComparison(">", Relation::Greater);
}

int NumericEqualFunction(void)
{
  return NumericComparison("=", Relation::Equal);
}

int NumericNotEqualFunction(void)
{
  const char *name = "!=";
  // != and <> share this function, so the name handed on is taken from the call itself. The type
  // test guards the cast, since value is a FunctionDefinition only in a FUNCTION_CALL node.
  if (CurrentCallExpression != nullptr && CurrentCallExpression->type == FUNCTION_CALL)
    name = FunctionNameText(static_cast<struct FunctionDefinition *>(CurrentCallExpression->value));
  return NumericComparison(name, Relation::NotEqual);
}

// Several names lead to one function: != and <>, wordp and symbolp, multifieldp and sequencep. A
// change to such a function changes both names.
void RegisterPredicateFunctions(void)
{
  RegisterRestrictedFunction("not", 'b', NELKO_FN(NotFunction), "NotFunction", "11");
  RegisterRestrictedFunction("and", 'b', NELKO_FN(AndFunction), "AndFunction", "2*");
  RegisterRestrictedFunction("or", 'b', NELKO_FN(OrFunction), "OrFunction", "2*");
  RegisterRestrictedFunction("eq", 'b', NELKO_FN(EqFunction), "EqFunction", "2*");
  RegisterRestrictedFunction("neq", 'b', NELKO_FN(NeqFunction), "NeqFunction", "2*");
  RegisterRestrictedFunction("<=", 'b', NELKO_FN(LessThanOrEqualFunction), "LessThanOrEqualFunction", "2*n");
  RegisterRestrictedFunction(">=", 'b', NELKO_FN(GreaterThanOrEqualFunction), "GreaterThanOrEqualFunction",
                             "2*n");
  RegisterRestrictedFunction("<", 'b', NELKO_FN(LessThanFunction), "LessThanFunction", "2*n");
  RegisterRestrictedFunction(">", 'b', NELKO_FN(GreaterThanFunction), "GreaterThanFunction", "2*n");
  RegisterRestrictedFunction("=", 'b', NELKO_FN(NumericEqualFunction), "NumericEqualFunction", "2*n");
  RegisterRestrictedFunction("!=", 'b', NELKO_FN(NumericNotEqualFunction), "NumericNotEqualFunction", "2*n");
  RegisterRestrictedFunction("<>", 'b', NELKO_FN(NumericNotEqualFunction), "NumericNotEqualFunction", "2*n");
  RegisterRestrictedFunction("wordp", 'b', NELKO_FN(WordpFunction), "WordpFunction", "11");
  RegisterRestrictedFunction("symbolp", 'b', NELKO_FN(WordpFunction), "WordpFunction", "11");
  RegisterRestrictedFunction("stringp", 'b', NELKO_FN(StringpFunction), "StringpFunction", "11");
  RegisterRestrictedFunction("lexemep", 'b', NELKO_FN(LexemepFunction), "LexemepFunction", "11");
  RegisterRestrictedFunction("numberp", 'b', NELKO_FN(NumberpFunction), "NumberpFunction", "11");
  RegisterRestrictedFunction("integerp", 'b', NELKO_FN(IntegerpFunction), "IntegerpFunction", "11");
  RegisterRestrictedFunction("floatp", 'b', NELKO_FN(FloatpFunction), "FloatpFunction", "11");
  RegisterRestrictedFunction("oddp", 'b', NELKO_FN(OddpFunction), "OddpFunction", "11i");
  RegisterRestrictedFunction("evenp", 'b', NELKO_FN(EvenpFunction), "EvenpFunction", "11i");
  RegisterRestrictedFunction("multifieldp", 'b', NELKO_FN(MultifieldpFunction), "MultifieldpFunction", "11");
  RegisterRestrictedFunction("sequencep", 'b', NELKO_FN(MultifieldpFunction), "MultifieldpFunction", "11");
  RegisterRestrictedFunction("pointerp", 'b', NELKO_FN(PointerpFunction), "PointerpFunction", "11");
}
