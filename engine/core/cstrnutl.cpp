// cstrnutl.cpp: making constraint records and setting their type flags, the
// records of what an expression, a function result or an argument
// restriction letter can be, and the comparison of bounds.
#include "cstrnutl.h"

#include "evaluatn.h"
#include "expressn.h"
#include "extnfunc.h"
#include "memalloc.h"
#include "symbol.h"

// Builds, copies and adjusts the records that say which types and values a slot or expression may
// hold. A record has two layers: allow flags for the types, and restrict flags for the types
// limited to the values in its allowed list. In both layers one "any" flag can stand for all
// types, and the setters here convert between that short form and the single flags. The derived
// records start from one that allows nothing and switch on what an expression or letter code can
// yield.
CONSTRAINT_RECORD *NewConstraintRecord(void)
{
  CONSTRAINT_RECORD *record = NewPoolRecord(constraintRecord);
  // Any type is expressed by this flag alone; the single type flags stay 0. AllowTypeInConstraint
  // relies on that to report a first type as new.
  record->allowsAny = 1;
  record->allowsSymbols = 0;
  record->allowsStrings = 0;
  record->allowsFloats = 0;
  record->allowsIntegers = 0;
  record->allowsInstanceNames = 0;
  record->allowsInstanceAddresses = 0;
  record->allowsExternalAddresses = 0;
  record->allowsFactAddresses = 0;
  record->restrictsAny = 0;
  record->restrictsSymbols = 0;
  record->restrictsStrings = 0;
  record->restrictsFloats = 0;
  record->restrictsIntegers = 0;
  record->restrictsInstanceNames = 0;
  record->allowsMultifields = 0;
  record->allowsSingleFields = 1;
  record->imageIndex = 0;
  record->allowedValues = nullptr;
  // Open bounds are symbol atoms, which CompareBounds recognises by address, so these exact atoms
  // must be used.
  record->rangeMin = NewExpressionNode(SYMBOL, MinusInfinityAtom);
  record->rangeMax = NewExpressionNode(SYMBOL, PlusInfinityAtom);
  record->cardinalityMin = NewExpressionNode(INTEGER, ZeroAtom);
  record->cardinalityMax = NewExpressionNode(SYMBOL, PlusInfinityAtom);
  record->multifieldPart = nullptr;
  record->nextInBucket = nullptr;
  // Marks a record that sits in no bucket; CloneConstraintRecord resets a copy to the same state.
  record->bucket = -1;
  record->useCount = 0;
  return record;
}

// Copies the record deeply, including its multifield part, so the result can be changed or freed
// without touching the original. A null record gives null, which also ends the recursion.
CONSTRAINT_RECORD *CloneConstraintRecord(CONSTRAINT_RECORD *record)
{
  if (record == nullptr) return nullptr;
  CONSTRAINT_RECORD *copy = NewPoolRecord(constraintRecord);
  *copy = *record;
  // The plain assignment above has copied the pointers too; each tree is now duplicated, or both
  // records would free the same nodes.
  copy->allowedValues = DuplicateExpression(record->allowedValues);
  copy->rangeMin = DuplicateExpression(record->rangeMin);
  copy->rangeMax = DuplicateExpression(record->rangeMax);
  copy->cardinalityMin = DuplicateExpression(record->cardinalityMin);
  copy->cardinalityMax = DuplicateExpression(record->cardinalityMax);
  copy->multifieldPart = CloneConstraintRecord(record->multifieldPart);
  // The copy is not in the original's bucket chain and has no users yet, so these fields must not
  // carry over.
  copy->nextInBucket = nullptr;
  copy->bucket = -1;
  copy->useCount = 0;
  return copy;
}

// Frees the expression trees the record owns before the record itself. It does not take the record
// out of a bucket chain, so that has to be done first.
void FreeConstraintRecord(CONSTRAINT_RECORD *record)
{
  if (record == nullptr) return;
  FreeExpressionTree(record->allowedValues);
  FreeExpressionTree(record->rangeMin);
  FreeExpressionTree(record->rangeMax);
  FreeExpressionTree(record->cardinalityMin);
  FreeExpressionTree(record->cardinalityMax);
  ReleaseConstraintRecord(record->multifieldPart);
  FreePoolRecord(constraintRecord, record);
}

const int ConstraintTypes[CONSTRAINT_TYPE_COUNT] = {SYMBOL, STRING, FLOAT, INTEGER, INSTANCE_NAME,
                                                     INSTANCE_ADDRESS, EXTERNAL_ADDRESS, FACT_ADDRESS};
// The types whose constants can be written in an allowed list. Addresses have no such constants
// and so no restrict flag.
const int RestrictableTypes[RESTRICTABLE_TYPE_COUNT] = {SYMBOL, STRING, FLOAT, INTEGER, INSTANCE_NAME};

// Reads only the type's own flag. A new record gives 0 here for every type although it allows them
// all, so allowsAny has to be tested as well.
int TypeAllowedFlag(CONSTRAINT_RECORD *record, int type)
{
  switch (type)
  {
    case SYMBOL: return record->allowsSymbols;
    case STRING: return record->allowsStrings;
    case FLOAT: return record->allowsFloats;
    case INTEGER: return record->allowsIntegers;
    case INSTANCE_NAME: return record->allowsInstanceNames;
    case INSTANCE_ADDRESS: return record->allowsInstanceAddresses;
    case EXTERNAL_ADDRESS: return record->allowsExternalAddresses;
    case FACT_ADDRESS: return record->allowsFactAddresses;
    default: return 0;
  }
}

// Leaves allowsAny as it is. A combined code such as INTEGER_OR_FLOAT matches no case and changes
// nothing, so callers must split it first.
void SetTypeAllowedFlag(CONSTRAINT_RECORD *record, int type, int flag)
{
  // Any nonzero flag is stored as 1, so a flag of 2 does not reach the field as it is.
  unsigned bit = flag ? 1 : 0;
  switch (type)
  {
    case SYMBOL: record->allowsSymbols = bit; break;
    case STRING: record->allowsStrings = bit; break;
    case FLOAT: record->allowsFloats = bit; break;
    case INTEGER: record->allowsIntegers = bit; break;
    case INSTANCE_NAME: record->allowsInstanceNames = bit; break;
    case INSTANCE_ADDRESS: record->allowsInstanceAddresses = bit; break;
    case EXTERNAL_ADDRESS: record->allowsExternalAddresses = bit; break;
    case FACT_ADDRESS: record->allowsFactAddresses = bit; break;
    default: break;
  }
}

int TypeRestrictedFlag(CONSTRAINT_RECORD *record, int type)
{
  switch (type)
  {
    case SYMBOL: return record->restrictsSymbols;
    case STRING: return record->restrictsStrings;
    case FLOAT: return record->restrictsFloats;
    case INTEGER: return record->restrictsIntegers;
    case INSTANCE_NAME: return record->restrictsInstanceNames;
    // Address types end up here and count as unrestricted.
    default: return 0;
  }
}

void SetTypeRestrictedFlag(CONSTRAINT_RECORD *record, int type, int flag)
{
  unsigned bit = flag ? 1 : 0;
  switch (type)
  {
    case SYMBOL: record->restrictsSymbols = bit; break;
    case STRING: record->restrictsStrings = bit; break;
    case FLOAT: record->restrictsFloats = bit; break;
    case INTEGER: record->restrictsIntegers = bit; break;
    case INSTANCE_NAME: record->restrictsInstanceNames = bit; break;
    default: break;
  }
}

// The single flags get the opposite of the any flag. Passing 0 therefore does not forbid
// everything: it allows the same eight types one by one, so that a caller can then remove some.
void SetAllowAnyType(CONSTRAINT_RECORD *record, int flag)
{
  record->allowsAny = flag ? 1 : 0;
  for (int type : ConstraintTypes) SetTypeAllowedFlag(record, type, !flag);
}

// Works like SetAllowAnyType: passing 0 marks each of the five restrictable types as restricted in
// place of the single flag.
void SetRestrictAnyType(CONSTRAINT_RECORD *record, int flag)
{
  record->restrictsAny = flag ? 1 : 0;
  for (int type : RestrictableTypes) SetTypeRestrictedFlag(record, type, !flag);
}

// Allows one type and tells whether it was allowed before.
static int AllowOneType(CONSTRAINT_RECORD *record, int type)
{
  int before = TypeAllowedFlag(record, type);
  SetTypeAllowedFlag(record, type, 1);
  return before;
}

// Allows a type, splitting combined codes, and returns nonzero if it or either half had its own
// flag set before. A record that allows any type still gives 0 for its first type, and from then
// on allows only what is named.
int AllowTypeInConstraint(int type, CONSTRAINT_RECORD *record)
{
  int before;
  switch (type)
  {
    case MULTIFIELD:
      before = record->allowsMultifields;
      record->allowsMultifields = 1;
      break;
    case UNKNOWN_VALUE:
      before = record->allowsAny;
      record->allowsAny = 1;
      // Returns at once because the common ending clears allowsAny, which would undo the line
      // above.
      return before;
    case INTEGER_OR_FLOAT:
      // The single | is deliberate in effect: || would skip FLOAT whenever INTEGER was already
      // allowed. After INTEGER, this gives 1 | 0 = 1 and both types are allowed.
      before = AllowOneType(record, INTEGER) | AllowOneType(record, FLOAT);
      break;
    case SYMBOL_OR_STRING:
      before = AllowOneType(record, SYMBOL) | AllowOneType(record, STRING);
      break;
    case INSTANCE_OR_INSTANCE_NAME:
      before = AllowOneType(record, INSTANCE_NAME) | AllowOneType(record, INSTANCE_ADDRESS);
      break;
    case FLOAT:
    case INTEGER:
    case SYMBOL:
    case STRING:
    case EXTERNAL_ADDRESS:
    case FACT_ADDRESS:
    case INSTANCE_ADDRESS:
    case INSTANCE_NAME:
      before = AllowOneType(record, type);
      break;
    default:
      // An unsupported code is reported like a repeat, which ParseTypeList turns into a syntax
      // error.
      before = 1;
      break;
  }
  record->allowsAny = 0;
  return before;
}

// A record that allows no type at all: the start of most derived records.
static CONSTRAINT_RECORD *NoTypeRecord()
{
  CONSTRAINT_RECORD *record = NewConstraintRecord();
  record->allowsAny = 0;
  return record;
}

// Derives what an expression can evaluate to. Each path returns a new record that the caller must
// release.
CONSTRAINT_RECORD *ConstraintFromExpression(struct expr *expression)
{
  if (expression == nullptr) return NoTypeRecord();
  CONSTRAINT_RECORD *record;
  switch (expression->type)
  {
    case SF_VARIABLE:
    case MF_VARIABLE:
    case GLOBAL_VARIABLE:
    case MF_GLOBAL_VARIABLE:
    case GENERIC_CALL:
    case DEFFUNCTION_CALL:
      // The value is known only at run time, so any type is possible, multifields included.
      record = NewConstraintRecord();
      record->allowsMultifields = 1;
      return record;
    case FUNCTION_CALL:
      return ConstraintFromFunctionResult(static_cast<struct FunctionDefinition *>(expression->value));
    case FLOAT:
    case INTEGER:
    case SYMBOL:
    case STRING:
    case INSTANCE_NAME:
      record = NoTypeRecord();
      SetTypeAllowedFlag(record, expression->type, 1);
      // A constant is limited to itself: the integer 3 gives a record that allows integers,
      // restricts them and lists 3 as the only value.
      SetTypeRestrictedFlag(record, expression->type, 1);
      record->allowedValues = NewExpressionNode(expression->type, expression->value);
      return record;
    case INSTANCE_ADDRESS:
      record = NoTypeRecord();
      record->allowsInstanceAddresses = 1;
      return record;
    default:
      return NoTypeRecord();
  }
}

// Sets the type flags named by the letters of a text.
static void AllowTypes(CONSTRAINT_RECORD *record, const char *types)
{
  // Letters add to the flags already set, and case matters: f is a float, F a fact address. These
  // letters are a private code, different from the ones the callers switch on; n means an instance
  // name here but a number in both callers.
  for (; *types != '\0'; types++)
  {
    switch (*types)
    {
      case 'a': record->allowsExternalAddresses = 1; break;
      case 'f': record->allowsFloats = 1; break;
      case 'i': record->allowsIntegers = 1; break;
      case 'y': record->allowsSymbols = 1; break;
      case 's': record->allowsStrings = 1; break;
      case 'n': record->allowsInstanceNames = 1; break;
      case 'x': record->allowsInstanceAddresses = 1; break;
      case 'F': record->allowsFactAddresses = 1; break;
      default: break;
    }
  }
}

// Translates a function's return code into the types it can yield. A null function, or a code with
// no case, gives a record that allows nothing.
CONSTRAINT_RECORD *ConstraintFromFunctionResult(struct FunctionDefinition *function)
{
  CONSTRAINT_RECORD *record = NoTypeRecord();
  if (function == nullptr) return record;
  switch (function->returnValueType)
  {
    case 'a': AllowTypes(record, "a"); break;
    case 'b':
    case 'c':
    case 'w': AllowTypes(record, "y"); break;
    case 'd':
    case 'f': AllowTypes(record, "f"); break;
    case 'i':
    case 'l': AllowTypes(record, "i"); break;
    case 'j': AllowTypes(record, "ysn"); break;
    case 'k': AllowTypes(record, "ys"); break;
    case 'm':
      record->allowsMultifields = 1;
      // New records allow single fields, so this has to be cleared for a result that is always a
      // multifield.
      record->allowsSingleFields = 0;
      break;
    case 'n': AllowTypes(record, "if"); break;
    case 'o': AllowTypes(record, "n"); break;
    case 's': AllowTypes(record, "s"); break;
    case 'u':
      record->allowsAny = 1;
      record->allowsMultifields = 1;
      break;
    case 'x': AllowTypes(record, "x"); break;
    default: break;
  }
  return record;
}

// Similar to the return codes but not the same set: b and c have no case here, and y stands for a
// fact address. The two switches cannot be merged.
CONSTRAINT_RECORD *ConstraintFromRestrictionLetter(int letter)
{
  CONSTRAINT_RECORD *record = NoTypeRecord();
  switch (letter)
  {
    case 'a': AllowTypes(record, "a"); break;
    case 'd':
    case 'f': AllowTypes(record, "f"); break;
    case 'e': AllowTypes(record, "ynx"); break;
    case 'g': AllowTypes(record, "ify"); break;
    case 'h': AllowTypes(record, "Fiynx"); break;
    case 'i':
    case 'l': AllowTypes(record, "i"); break;
    case 'j': AllowTypes(record, "ysn"); break;
    case 'k': AllowTypes(record, "ys"); break;
    case 'm':
      record->allowsMultifields = 1;
      record->allowsSingleFields = 0;
      break;
    case 'n': AllowTypes(record, "fi"); break;
    case 'o': AllowTypes(record, "n"); break;
    case 'p': AllowTypes(record, "ny"); break;
    // Single fields stay allowed, so both a lone symbol or string and a multifield pass.
    case 'q':
      AllowTypes(record, "ys");
      record->allowsMultifields = 1;
      break;
    case 's': AllowTypes(record, "s"); break;
    case 'u':
      record->allowsAny = 1;
      record->allowsMultifields = 1;
      break;
    case 'w': AllowTypes(record, "y"); break;
    case 'x': AllowTypes(record, "x"); break;
    case 'y': AllowTypes(record, "F"); break;
    case 'z': AllowTypes(record, "yFi"); break;
    default: break;
  }
  return record;
}

int CompareBounds(int type1, void *value1, int type2, void *value2)
{
  // Also settles an infinity against itself, so the tests below need not consider two equal ones.
  if (value1 == value2) return BOUND_EQUAL;
  // Infinities are tested before the types because they are symbols, and would otherwise count as
  // not comparable.
  if (value1 == PlusInfinityAtom) return BOUND_GREATER;
  if (value1 == MinusInfinityAtom) return BOUND_LESS;
  if (value2 == PlusInfinityAtom) return BOUND_LESS;
  if (value2 == MinusInfinityAtom) return BOUND_GREATER;
  if (type1 == INTEGER && type2 == INTEGER)
  {
    int32_t first = ValueToLong(value1), second = ValueToLong(value2);
    return first < second ? BOUND_LESS : (first > second ? BOUND_GREATER : BOUND_EQUAL);
  }
  bool numbers = (type1 == INTEGER || type1 == FLOAT) && (type2 == INTEGER || type2 == FLOAT);
  // Reached with a symbol that is not an infinity, or another type without an order. Callers must
  // not read this result as less or greater.
  if (!numbers) return BOUND_NOT_COMPARABLE;
  // Mixed types are compared as doubles, so integer 3 and float 3.0 are equal although their atoms
  // differ.
  double first = type1 == INTEGER ? static_cast<double>(ValueToLong(value1)) : ValueToDouble(value1);
  double second = type2 == INTEGER ? static_cast<double>(ValueToLong(value2)) : ValueToDouble(value2);
  if (first < second) return BOUND_LESS;
  if (first > second) return BOUND_GREATER;
  return BOUND_EQUAL;
}

// Says whether the allowed list applies to the type, not whether the type is allowed.
int TypeIsRestricted(int type, CONSTRAINT_RECORD *record)
{
  return record->restrictsAny || TypeRestrictedFlag(record, type);
}

static bool HoldsValueOfType(const EXPRESSION *chain, int type)
{
  for (; chain != nullptr; chain = chain->nextArg)
    if (chain->type == type) return true;
  return false;
}

// A restricted type that has no allowed value left is no longer allowed.
// While every type is allowed, disallowing one first spells the others out.
void RefreshRestrictionFlags(CONSTRAINT_RECORD *record)
{
  // An empty list under restrictsAny means no value fits, so no type may remain. The single flags
  // are all cleared after allowsAny has been switched off.
  if (record->restrictsAny && record->allowedValues == nullptr)
  {
    SetAllowAnyType(record, 0);
    for (int type : ConstraintTypes) SetTypeAllowedFlag(record, type, 0);
    return;
  }
  for (int type : RestrictableTypes)
  {
    if (!TypeRestrictedFlag(record, type)) continue;
    // A type that is already disallowed needs no further change.
    if (!(record->allowsAny || TypeAllowedFlag(record, type))) continue;
    if (HoldsValueOfType(record->allowedValues, type)) continue;
    // Without this step, clearing one type's flag would have no effect under allowsAny. If symbols
    // have no value left, all eight types are switched on and symbols then off, leaving seven. It
    // happens at most once per call.
    if (record->allowsAny) SetAllowAnyType(record, 0);
    SetTypeAllowedFlag(record, type, 0);
  }
}

// Removes every occurrence of a value, matched by type and address, then withdraws types that have
// lost their last value.
void DropValueFromConstraint(int type, void *value, CONSTRAINT_RECORD *record)
{
  if (record == nullptr) return;
  // Walking by the address of the link lets the first node be removed in the same way as a later
  // one.
  EXPRESSION **link = &record->allowedValues;
  while (*link != nullptr)
  {
    EXPRESSION *node = *link;
    if (node->type == type && node->value == value)
    {
      *link = node->nextArg;
      // The node is cut off from its successors first, or freeing it would take the rest of the
      // list along.
      node->nextArg = nullptr;
      FreeExpressionTree(node);
    }
    else
      link = &node->nextArg;
  }
  RefreshRestrictionFlags(record);
}
