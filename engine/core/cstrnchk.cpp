// cstrnchk.cpp: checks of values, expressions and argument chains against
// constraint records, and the message that reports a violation. The callers
// decide, by the checking switches, when to check.
#include "cstrnchk.h"

#include <cmath>

#include "cstrnutl.h"
#include "expressn.h"
#include "extnfunc.h"
#include "multifld.h"
#include "prntutil.h"
#include "router.h"
#include "symbol.h"

// Tests build up from single properties to whole expressions: type, allowed value, range and
// return letter meet in CheckAtomConstraints, which the value, argument chain and expression tree
// checks apply to one field or node at a time. Those three stop at the first failure and hand back
// its violation code, which ReportConstraintViolation turns into text. A type outside
// ConstraintTypes passes the type test, since the record has no flag to hold it against. RVOID is
// refused there before the record is looked at, so that test fails it even for a null record.
int CheckAllowedType(int type, CONSTRAINT_RECORD *record)
{
  if (type == RVOID) return 0;
  if (record == nullptr || record->allowsAny) return 1;
  for (int constrained : ConstraintTypes)
    if (type == constrained) return TypeAllowedFlag(record, type);
  return 1;
}

// The list binds only types that are restrictable and that the record restricts; a value of
// another type passes without a look at the list. Values are compared by pointer, so two equal
// values match only when they share one node.
int CheckAllowedValue(int type, void *value, CONSTRAINT_RECORD *record)
{
  if (record == nullptr) return 1;
  bool restrictable = false;
  for (int candidate : RestrictableTypes) restrictable = restrictable || candidate == type;
  if (!restrictable || !TypeIsRestricted(type, record)) return 1;
  for (EXPRESSION *node = record->allowedValues; node != nullptr; node = node->nextArg)
    if (node->type == type && node->value == value) return 1;
  return 0;
}

// Passes when one interval holds the value, both ends included. The two bound lists run in
// parallel, the nth minimum belonging to the nth maximum, so they must be changed together. With
// 1..3 and 7..9, the value 5 is above 3, then below 7, and fails.
int CheckInRange(int type, void *value, CONSTRAINT_RECORD *record)
{
  if (record == nullptr || (type != INTEGER && type != FLOAT)) return 1;
  // A float that is not a number compares neither below nor above any bound,
  // yet lies in no interval that has a finite end: only the unbounded
  // interval holds it.
  bool notANumber = type == FLOAT && std::isnan(ValueToDouble(value));
  EXPRESSION *min = record->rangeMin, *max = record->rangeMax;
  for (; min != nullptr && max != nullptr; min = min->nextArg, max = max->nextArg)
  {
    if (notANumber)
    {
      if (min->value == MinusInfinityAtom && max->value == PlusInfinityAtom) return 1;
      continue;
    }
    if (CompareBounds(type, value, min->type, min->value) == BOUND_LESS) continue;
    if (CompareBounds(type, value, max->type, max->value) == BOUND_GREATER) continue;
    return 1;
  }
  return 0;
}

// A bound that is not an INTEGER, such as an infinity symbol, sets no limit on its side.
int CheckFieldCount(int32_t count, CONSTRAINT_RECORD *record)
{
  if (record == nullptr) return 1;
  EXPRESSION *min = record->cardinalityMin, *max = record->cardinalityMax;
  if (min != nullptr && min->type == INTEGER && ValueToLong(min->value) > count) return 0;
  if (max != nullptr && max->type == INTEGER && ValueToLong(max->value) < count) return 0;
  return 1;
}

// Fails only when no count from least to most can fit, because the real count may be unknown until
// evaluation. A most of -1 means no upper limit, so the minimum cannot be missed then. With bounds
// 3 to 5, a least of 1 and a most of -1 pass, while a least of 6 fails.
int CheckFieldCountRange(int32_t least, int32_t most, CONSTRAINT_RECORD *record)
{
  if (record == nullptr) return 1;
  EXPRESSION *min = record->cardinalityMin, *max = record->cardinalityMax;
  if (max != nullptr && max->type == INTEGER && ValueToLong(max->value) < least) return 0;
  if (most != -1 && min != nullptr && min->type == INTEGER && ValueToLong(min->value) > most) return 0;
  return 1;
}

// Letters that stand for several possible types pass when at least one of them is allowed, so 'n'
// passes a record that allows floats but no integers. A pass therefore does not prove that the
// returned value will fit. Letters without a case are let through.
int CheckReturnLetter(int letter, CONSTRAINT_RECORD *record)
{
  if (record == nullptr || record->allowsAny) return 1;
  switch (letter)
  {
    case 'a': return record->allowsExternalAddresses;
    case 'b':
    case 'c':
    case 'w': return record->allowsSymbols;
    case 'd':
    case 'f': return record->allowsFloats;
    case 'i':
    case 'l': return record->allowsIntegers;
    case 'j': return record->allowsSymbols || record->allowsStrings || record->allowsInstanceNames;
    case 'k': return record->allowsSymbols || record->allowsStrings;
    case 'm': return record->allowsMultifields;
    case 'n': return record->allowsIntegers || record->allowsFloats;
    case 'o': return record->allowsInstanceNames;
    case 's': return record->allowsStrings;
    case 'x': return record->allowsInstanceAddresses;
    case 'v': return 0;
    default: return 1;
  }
}

// The order decides which code is reported when several tests fail: a value of a wrong type that
// is also out of range gives TYPE_VIOLATION.
int CheckAtomConstraints(int type, void *value, CONSTRAINT_RECORD *record)
{
  if (!CheckAllowedType(type, record)) return TYPE_VIOLATION;
  if (!CheckAllowedValue(type, value, record)) return ALLOWED_VALUES_VIOLATION;
  if (!CheckInRange(type, value, record)) return RANGE_VIOLATION;
  // The type must be tested first, since only for a FUNCTION_CALL does value point to a
  // FunctionDefinition.
  if (type == FUNCTION_CALL &&
      !CheckReturnLetter(static_cast<struct FunctionDefinition *>(value)->returnValueType, record))
    return FUNCTION_RETURN_TYPE_VIOLATION;
  return NO_VIOLATION;
}

int CheckValueConstraints(DATA_OBJECT *value, CONSTRAINT_RECORD *record)
{
  if (record == nullptr) return NO_VIOLATION;
  // Anything but a multifield counts as one field, so a record that demands at least two fields
  // refuses it before its type is looked at.
  if (value->type != MULTIFIELD)
  {
    if (!CheckFieldCount(1, record)) return CARDINALITY_VIOLATION;
    return CheckAtomConstraints(value->type, value->value, record);
  }
  // Both ends are inclusive: begin 2 and end 4 give 3 fields. An empty span has end one below
  // begin, which gives 0 and skips the loop below.
  if (!CheckFieldCount(value->end - value->begin + 1, record)) return CARDINALITY_VIOLATION;
  auto *multifield = static_cast<struct multifieldBlock *>(value->value);
  for (int32_t i = value->begin; i <= value->end; i++)
  {
    int violation = CheckAtomConstraints(multifield->fields[i].type, multifield->fields[i].value, record);
    if (violation != NO_VIOLATION) return violation;
  }
  return NO_VIOLATION;
}

// The node must be a FUNCTION_CALL, or the cast reads the wrong kind of object; the caller tests
// that first. A function with letter 'm' or 'u' is not counted on to give exactly one field.
static bool ReturnsOneField(const EXPRESSION *node)
{
  char letter = static_cast<struct FunctionDefinition *>(node->value)->returnValueType;
  return letter != 'm' && letter != 'u';
}

// Counts first, then tests each node of the chain itself without going into its arguments. Nodes
// sure to give one field raise the least count, and any other node leaves the upper end open. Two
// constants and a variable give a least of 2 and no most, so a maximum of 1 fails but a minimum of
// 5 passes.
int CheckArgumentChainConstraints(struct expr *chain, CONSTRAINT_RECORD *record)
{
  int32_t fields = 0;
  bool open = false;
  for (EXPRESSION *node = chain; node != nullptr; node = node->nextArg)
  {
    if (TypeIsConstant(node->type) || (node->type == FUNCTION_CALL && ReturnsOneField(node))) fields++;
    else open = true;
  }
  if (!CheckFieldCountRange(fields, open ? -1 : fields, record)) return CARDINALITY_VIOLATION;
  for (EXPRESSION *node = chain; node != nullptr; node = node->nextArg)
  {
    int violation = CheckAtomConstraints(node->type, node->value, record);
    if (violation != NO_VIOLATION) return violation;
  }
  return NO_VIOLATION;
}

// Walks siblings by the loop and nested arguments by recursion, holding every node to the same
// record. A node is tested before its arguments, so the outermost failure on a branch is the one
// returned. An empty argument list ends the recursion with NO_VIOLATION.
int CheckExpressionTreeConstraints(struct expr *chain, CONSTRAINT_RECORD *record)
{
  if (record == nullptr) return NO_VIOLATION;
  for (EXPRESSION *node = chain; node != nullptr; node = node->nextArg)
  {
    int violation = CheckAtomConstraints(node->type, node->value, record);
    if (violation != NO_VIOLATION) return violation;
    violation = CheckExpressionTreeConstraints(node->argList, record);
    if (violation != NO_VIOLATION) return violation;
  }
  return NO_VIOLATION;
}

// ConstraintIntersection relies on this to see that the fields of a multifield have no type left
// in common.
int ConstraintAdmitsNothing(CONSTRAINT_RECORD *record)
{
  if (record == nullptr) return 0;
  return !(record->allowsAny || record->allowsSymbols || record->allowsStrings || record->allowsFloats ||
           record->allowsIntegers || record->allowsInstanceNames || record->allowsInstanceAddresses ||
           record->allowsExternalAddresses || record->allowsFactAddresses || record->allowsMultifields);
}

// One end of the range as written: the infinite bound alone, else the chain
// of bounds in source form.
static void WriteRangeEnd(EXPRESSION *bounds, SYMBOL_HN *infinity)
{
  if (bounds != nullptr && bounds->value == infinity) WriteToLogicalName(LN_WERROR, ValueToString(infinity));
  else WriteExpression(LN_WERROR, bounds);
}

// Builds one sentence from optional parts, so the order of the writes is the order of the words.
// With prelude 0 the caller has to supply the subject, as the text then starts at the line break
// before "does not". The record is read only for a range violation and may be null.
void ReportConstraintViolation(const char *what, const char *where, int commandFlag, int patternNumber,
                               const char *slotName, int fieldNumber, int violation,
                               CONSTRAINT_RECORD *record, int prelude)
{
  if (prelude)
  {
    // This violation brings its own subject, which takes the place of what. In other cases a null
    // what leaves out the error header as well.
    if (violation == FUNCTION_RETURN_TYPE_VIOLATION)
    {
      WriteErrorHeader("CSTRNCHK", 1, 1);
      WriteToLogicalName(LN_WERROR, "The function return value ");
    }
    else if (what != nullptr)
    {
      WriteErrorHeader("CSTRNCHK", 1, 1);
      WriteToLogicalName(LN_WERROR, what);
      WriteToLogicalName(LN_WERROR, " ");
    }
    if (where != nullptr)
    {
      WriteToLogicalName(LN_WERROR, "found in ");
      if (commandFlag) WriteToLogicalName(LN_WERROR, "the ");
      WriteToLogicalName(LN_WERROR, where);
      if (commandFlag) WriteToLogicalName(LN_WERROR, " command");
    }
    if (patternNumber > 0)
    {
      WriteToLogicalName(LN_WERROR, "found in CE #");
      WriteInteger(LN_WERROR, patternNumber);
    }
  }

  switch (violation)
  {
    case TYPE_VIOLATION:
    case FUNCTION_RETURN_TYPE_VIOLATION:
      WriteToLogicalName(LN_WERROR, "\ndoes not match the allowed types");
      break;
    case RANGE_VIOLATION:
      WriteToLogicalName(LN_WERROR, "\ndoes not fall in the allowed range ");
      WriteRangeEnd(record != nullptr ? record->rangeMin : nullptr, MinusInfinityAtom);
      WriteToLogicalName(LN_WERROR, " to ");
      WriteRangeEnd(record != nullptr ? record->rangeMax : nullptr, PlusInfinityAtom);
      break;
    case ALLOWED_VALUES_VIOLATION:
      WriteToLogicalName(LN_WERROR, "\ndoes not match the allowed values");
      break;
    case CARDINALITY_VIOLATION:
      WriteToLogicalName(LN_WERROR, "\ndoes not satisfy the cardinality restrictions");
      break;
    default:
      break;
  }

  // A slot name takes precedence; the field number is used only without one, and only when above
  // 0.
  if (slotName != nullptr)
  {
    WriteToLogicalName(LN_WERROR, " for slot ");
    WriteToLogicalName(LN_WERROR, slotName);
  }
  else if (fieldNumber > 0)
  {
    WriteToLogicalName(LN_WERROR, " for field #");
    WriteInteger(LN_WERROR, fieldNumber);
  }
  WriteToLogicalName(LN_WERROR, ".\n");
}
