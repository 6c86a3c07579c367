// default.cpp: the default and default-dynamic attributes of slots, and the
// default a slot takes from its constraint record when none is given.
#include "default.h"

#include <cstring>
#include <initializer_list>

#include "cstrcpsr.h"
#include "cstrnchk.h"
#include "cstrnutl.h"
#include "expressn.h"
#include "exprnpsr.h"
#include "factmngr.h"
#include "insfun.h"
#include "multifld.h"
#include "pprint.h"
#include "prntutil.h"
#include "router.h"
#include "scanner.h"
#include "symbol.h"

namespace
{

// Turns a slot's default attribute into expressions or values. ParseDefaultAttribute scans
// operands up to the closing parenthesis into a chain, checks them, and either returns the chain
// unevaluated or passes it through EvaluateDefaults, which runs each operand and rebuilds the
// results as constant expressions. DefaultFromConstraint serves the case without a given default:
// SingleDefault picks one field from the constraint record, which is then repeated to fill a
// multifield. Failures are printed where they are found and reach the caller through the error
// flag, with partial chains freed on the way.
void ReportDefaultSyntax(int dynamic)
{
  ReportSyntaxError(dynamic ? "default-dynamic attribute" : "default attribute");
}

void ReportNotSingleField()
{
  WriteErrorHeader("DEFAULT", 1, 1);
  WriteToLogicalName(LN_WERROR, "The default value for a single field slot must be a single field value\n");
}

// Whether an operand can yield one field.
bool CanBeSingleField(EXPRESSION *operand)
{
  // The record is a scratch one, so its multifield permission can be cleared here. An operand that
  // can yield nothing but a multifield then admits nothing and is refused.
  CONSTRAINT_RECORD *possible = ConstraintFromExpression(operand);
  possible->allowsMultifields = 0;
  bool single = !ConstraintAdmitsNothing(possible);
  ReleaseConstraintRecord(possible);
  return single;
}

// The chain of the operands' values, each turned back into an expression;
// null with the error flag set after an error.
EXPRESSION *EvaluateDefaults(EXPRESSION *chain, int multifield, int *error)
{
  EXPRESSION *head = nullptr;
  for (EXPRESSION *operand = chain; operand != nullptr; operand = operand->nextArg)
  {
    // Cleared before each operand, so that the test below sees only an error raised by this one.
    FlagEvaluationError(0);
    DATA_OBJECT value;
    EXPRESSION *next = operand->nextArg;
    // The operand is unlinked while it is evaluated, then linked again so that the caller can
    // still walk and free the whole chain.
    operand->nextArg = nullptr;
    ComputeConstructValue(operand, &value);
    operand->nextArg = next;
    bool failed = EvaluationErrorFlag != 0;
    if (!failed && !multifield && value.type == MULTIFIELD)
    {
      ReportNotSingleField();
      failed = true;
    }
    if (failed)
    {
      FreeExpressionTree(head);
      *error = 1;
      return nullptr;
    }
    // A multifield result is spliced in as one node per field: the operands (create$ a b) and c
    // give the chain a b c.
    head = JoinExpressionChains(head, ExpressionFromValue(&value));
  }
  return head;
}

// The first allowed value of the type, or null.
EXPRESSION *FirstValueOfType(CONSTRAINT_RECORD *record, int type)
{
  for (EXPRESSION *node = record->allowedValues; node != nullptr; node = node->nextArg)
    if (node->type == type) return node;
  return nullptr;
}

// The first lower bound that is a number, else the first upper one.
EXPRESSION *FirstNumericBound(CONSTRAINT_RECORD *record)
{
  // Infinite bounds are symbols and are passed over: "-oo" to 10 gives 10, 3 to 10 gives 3, and
  // "-oo" to "+oo" gives null.
  for (EXPRESSION *bound : {record->rangeMin, record->rangeMax})
    if (bound != nullptr && (bound->type == INTEGER || bound->type == FLOAT)) return bound;
  return nullptr;
}

// Leaves begin and end alone; a caller storing a multifield must set them itself.
void SetValue(DATA_OBJECT *value, int type, void *atom)
{
  value->type = static_cast<unsigned short>(type);
  value->value = atom;
}

// The order of the branches is the order of preference when several types are allowed, so symbols
// win over strings, strings over numbers, and integers over floats. Within a type, the first
// allowed value comes before the built-in one.
void SingleDefault(CONSTRAINT_RECORD *record, DATA_OBJECT *value)
{
  if (record->allowsAny || record->allowsSymbols)
  {
    EXPRESSION *first = FirstValueOfType(record, SYMBOL);
    SetValue(value, SYMBOL, first != nullptr ? first->value : InternSymbol("nil"));
  }
  else if (record->allowsStrings)
  {
    EXPRESSION *first = FirstValueOfType(record, STRING);
    SetValue(value, STRING, first != nullptr ? first->value : InternSymbol(""));
  }
  else if (record->allowsIntegers)
  {
    EXPRESSION *first = FirstValueOfType(record, INTEGER);
    EXPRESSION *bound = FirstNumericBound(record);
    int32_t number = 0;
    // An allowed value outranks the range, and 0 remains only when there is neither an allowed
    // integer nor a numeric bound.
    if (first != nullptr) number = ValueToLong(first->value);
    else if (bound != nullptr && bound->type == INTEGER) number = ValueToLong(bound->value);
    else if (bound != nullptr) number = FloatToInteger(ValueToDouble(bound->value));
    SetValue(value, INTEGER, first != nullptr ? first->value : InternInteger(number));
  }
  else if (record->allowsFloats)
  {
    EXPRESSION *first = FirstValueOfType(record, FLOAT);
    EXPRESSION *bound = FirstNumericBound(record);
    double number = 0.0;
    if (first != nullptr) number = ValueToDouble(first->value);
    else if (bound != nullptr && bound->type == INTEGER) number = static_cast<double>(ValueToLong(bound->value));
    else if (bound != nullptr) number = ValueToDouble(bound->value);
    SetValue(value, FLOAT, first != nullptr ? first->value : InternFloat(number));
  }
  else if (record->allowsInstanceNames)
  {
    EXPRESSION *first = FirstValueOfType(record, INSTANCE_NAME);
    SetValue(value, INSTANCE_NAME, first != nullptr ? first->value : InternSymbol("nil"));
  }
  else if (record->allowsInstanceAddresses)
    SetValue(value, INSTANCE_ADDRESS, &DummyInstance);
  else if (record->allowsFactAddresses)
    SetValue(value, FACT_ADDRESS, &DummyFact);
  else if (record->allowsExternalAddresses)
    SetValue(value, EXTERNAL_ADDRESS, nullptr);
  else
    SetValue(value, SYMBOL, InternSymbol("nil"));
}

}  // namespace

// A null result with the error flag at 0 means either a keyword, told by the two flags, or an
// empty list for a multifield slot. The caller owns a returned chain.
struct expr *ParseDefaultAttribute(const char *logicalName, int multifield, int dynamic, int evaluate,
                                   int *noneGiven, int *deriveGiven, int *error)
{
  *noneGiven = 0;
  *deriveGiven = 0;
  *error = 0;
  EXPRESSION *chain = nullptr;
  // Frees what has been joined so far. An operand not yet in the chain must be freed before this
  // is called.
  auto fail = [&]() -> EXPRESSION * {
    FreeExpressionTree(chain);
    *error = 1;
    return nullptr;
  };

  int count = 0;
  for (;;)
  {
    AppendPrettyPrintText(" ");
    struct scanToken token;
    ScanToken(logicalName, &token);
    if (token.type == RIGHT_PAREN)
    {
      // The two undo steps take back the parenthesis and the blank before it, so the text shown
      // ends in "a)" and not "a )".
      UndoPrettyPrintAppend();
      UndoPrettyPrintAppend();
      AppendPrettyPrintText(")");
      break;
    }
    EXPRESSION *operand = ParseOperand(logicalName, &token);
    if (operand == nullptr) return fail();

    if (operand->type == SF_VARIABLE || operand->type == MF_VARIABLE)
    {
      const char *name = ValueToString(operand->value);
      // Both comparisons are made before the operand that leads to the name is freed.
      bool none = std::strcmp(name, "NONE") == 0, derive = std::strcmp(name, "DERIVE") == 0;
      bool keyword = operand->type == SF_VARIABLE && (none || derive);
      FreeExpressionTree(operand);
      // A keyword must be the first operand of a static default. The multifield form $?NONE, other
      // variables and any keyword after a value are errors.
      if (!keyword || count > 0 || dynamic)
      {
        ReportDefaultSyntax(dynamic);
        return fail();
      }
      if (none) *noneGiven = 1;
      else *deriveGiven = 1;
      ScanToken(logicalName, &token);
      if (token.type != RIGHT_PAREN)
      {
        // The stray value stands one blank after the keyword in the text shown.
        UndoPrettyPrintAppend();
        AppendPrettyPrintText(" ");
        AppendPrettyPrintText(token.printForm);
        ReportDefaultSyntax(dynamic);
        *error = 1;
      }
      return nullptr;
    }
    // Finds variables nested inside a call, such as (+ ?x 1), which the test above cannot see
    // because it looks only at the operand itself.
    if (ExpressionUsesVariables(operand, 0))
    {
      FreeExpressionTree(operand);
      ReportDefaultSyntax(dynamic);
      return fail();
    }
    chain = JoinExpressionChains(chain, operand);
    count++;
  }

  // A single field slot needs exactly one operand, so both an empty list and "a b" fail here,
  // before anything is evaluated.
  if (!multifield && (count != 1 || !CanBeSingleField(chain)))
  {
    ReportNotSingleField();
    return fail();
  }
  if (dynamic || !evaluate || chain == nullptr) return chain;

  // The values are built from new nodes, so the parsed chain is freed whether or not the
  // evaluation succeeded.
  EXPRESSION *values = EvaluateDefaults(chain, multifield, error);
  FreeExpressionTree(chain);
  return values;
}

void DefaultFromConstraint(CONSTRAINT_RECORD *record, DATA_OBJECT *value, int multifield)
{
  if (record == nullptr)
  {
    if (!multifield)
    {
      SetValue(value, SYMBOL, InternSymbol("nil"));
      return;
    }
    SetValue(value, MULTIFIELD, NewEphemeralMultifield(0));
    value->begin = 0;
    // The range is inclusive, so an end one below begin means no fields.
    value->end = -1;
    return;
  }

  DATA_OBJECT single;
  SingleDefault(record, &single);
  if (!multifield)
  {
    SetValue(value, single.type, single.value);
    return;
  }
  // As many copies as the cardinality's least field count; a negative or
  // missing minimum asks for none.
  int32_t count = 0;
  // The type is checked first because a bound can also be a symbol for infinity, which has no
  // integer to read.
  if (record->cardinalityMin != nullptr && record->cardinalityMin->type == INTEGER)
    count = ValueToLong(record->cardinalityMin->value);
  if (count < 0) count = 0;
  struct multifieldBlock *copies = NewEphemeralMultifield(count);
  for (int32_t i = 0; i < count; i++)
  {
    copies->fields[i].type = single.type;
    copies->fields[i].value = single.value;
  }
  SetValue(value, MULTIFIELD, copies);
  value->begin = 0;
  // A count of 3 gives the range 0 to 2, and a count of 0 gives 0 to -1, the empty range.
  value->end = count - 1;
}
