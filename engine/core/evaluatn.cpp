// evaluatn.cpp: the evaluator's flags and depth, the per-type handler table,
// and counting values up and down by type.
#include "evaluatn.h"

#include <cstring>

#include "commline.h"
#include "dffnxfun.h"
#include "expressn.h"
#include "exprnpsr.h"
#include "extnfunc.h"
#include "factmngr.h"
#include "fuzzyval.h"
#include "genrcfun.h"
#include "memalloc.h"
#include "multifld.h"
#include "object.h"
#include "prcdrfun.h"
#include "prntutil.h"
#include "router.h"
#include "symbol.h"
#include "utility.h"

// Evaluates expression nodes into value records and manages how long the resulting values live.
// ComputeExpressionValue copies constants, calls functions through their return letter and sends
// other node types to the handler in this table, then lowers the depth of the result to the
// current evaluation depth. Retain and release calls count references by type, falling back on the
// same handlers, so types must be registered before they are evaluated. Errors are not returned as
// they occur but collect in shared flags, which callers clear before an evaluation and test after
// it.
struct primitiveTypeRecord *PrimitiveTypeTable[PRIMITIVE_TYPE_TABLE_SIZE] = {};

short EvaluationErrorFlag = 0;
short HaltFlag = 0;
// Values carry a depth of their own that is compared with this one; a value deeper than the
// current evaluation is liable to be freed by clean-up.
int32_t EvaluationDepth = 0;
// The node being called. Functions are invoked without C arguments, so this is how they can reach
// their argument nodes.
struct expr *CurrentCallExpression = nullptr;

// Stores the pointer and not a copy, so the record must stay alive as long as the table is used. A
// code out of range or already taken is an internal error, and the earlier entry stays.
void RegisterPrimitiveType(struct primitiveTypeRecord *record, int typeCode)
{
    if ((typeCode < 0) || (typeCode >= PRIMITIVE_TYPE_TABLE_SIZE) ||
        (PrimitiveTypeTable[typeCode] != nullptr)) {
        ReportInternalError("EVALUATN", 5);
        TerminateEngine(7);
        return;
    }
    PrimitiveTypeTable[typeCode] = record;
}

struct primitiveTypeRecord *PrimitiveTypeRecordOf(int typeCode)
{
    if ((typeCode < 0) || (typeCode >= PRIMITIVE_TYPE_TABLE_SIZE)) return nullptr;
    return PrimitiveTypeTable[typeCode];
}

// Raising the error with 1 also requests a halt, but clearing it with 0 leaves the halt flag
// standing; that one has to be cleared through SetHaltFlag.
void FlagEvaluationError(int value)
{
    EvaluationErrorFlag = (short)value;
    if (value == 1) HaltFlag = 1;
}

int EvaluationErrorRaised(void) { return EvaluationErrorFlag; }

void SetHaltFlag(int value) { HaltFlag = (short)value; }

int HaltRequested(void) { return HaltFlag; }

// Must stay the mirror image of ReleaseAtom: a type counted up here and not counted down there
// would never be freed, and the reverse would free it while still in use.
void RetainAtom(int type, void *value)
{
    switch (type) {
    case FLOAT:
        ((FLOAT_HN *)value)->count++;
        return;
    case INTEGER:
        ((INTEGER_HN *)value)->count++;
        return;
    case SYMBOL:
    case STRING:
    case INSTANCE_NAME:
    case GLOBAL_VARIABLE:
        ((SYMBOL_HN *)value)->count++;
        return;
    case BIT_MAP:
        ((BITMAP_HN *)value)->count++;
        return;
    case MULTIFIELD:
        // Takes the whole block, so the fields are counted along with it, whatever range a value
        // record selects.
        RetainMultifieldValues((struct multifieldBlock *)value);
        return;
    case RVOID:
        return;
    case FUZZY_VALUE:
        IncrementFuzzyValueCount((FUZZY_VALUE_HN *)value);
        return;
    default:
        break;
    }
    // Types without a case above depend on their handler. With no record, or a record without a
    // counting function, the call does nothing.
    struct primitiveTypeRecord *record = PrimitiveTypeRecordOf(type);
    if (record == nullptr) return;
    // The flag marks types whose value is a bitmap atom, which is counted directly and needs no
    // handler function.
    if (record->flags & BIT_MAP_VALUE_FLAG) {
        ((BITMAP_HN *)value)->count++;
    } else if (record->incrementBusyCount != nullptr) {
        record->incrementBusyCount(value);
    }
}

void ReleaseAtom(int type, void *value)
{
    switch (type) {
    case FLOAT:
        DropFloatReference((FLOAT_HN *)value);
        return;
    case INTEGER:
        DropIntegerReference((INTEGER_HN *)value);
        return;
    case SYMBOL:
    case STRING:
    case INSTANCE_NAME:
    case GLOBAL_VARIABLE:
        DropSymbolReference((SYMBOL_HN *)value);
        return;
    case BIT_MAP:
        DropBitMapReference((BITMAP_HN *)value);
        return;
    case MULTIFIELD:
        ReleaseMultifieldValues((struct multifieldBlock *)value);
        return;
    case RVOID:
        return;
    case FUZZY_VALUE:
        DecrementFuzzyValueCount((FUZZY_VALUE_HN *)value);
        return;
    default:
        break;
    }
    struct primitiveTypeRecord *record = PrimitiveTypeRecordOf(type);
    if (record == nullptr) return;
    if (record->flags & BIT_MAP_VALUE_FLAG) {
        DropBitMapReference((BITMAP_HN *)value);
    } else if (record->decrementBusyCount != nullptr) {
        record->decrementBusyCount(value);
    }
}

typedef int (*IntFunction)(void);
typedef char (*CharFunction)(void);
typedef double (*DoubleFunction)(void);
typedef float (*FloatFunction)(void);
typedef int32_t (*LongFunction)(void);
typedef void *(*PointerFunction)(void);
typedef void (*VoidFunction)(void);
typedef void (*ValueFunction)(DATA_OBJECT *);

// The return letter selects both the C signature used for the call and the type given to the
// result. It must match the real function, because calling through the wrong pointer type is
// undefined behaviour.
static void EvaluateFunctionCall(struct FunctionDefinition *function, DATA_OBJECT *result)
{
  NelkoFunction call = function->functionPointer;
  switch (function->returnValueType)
  {
    case 'a':
      result->type = EXTERNAL_ADDRESS;
      result->value = reinterpret_cast<PointerFunction>(call)();
      break;
    case 'b':
      result->type = SYMBOL;
      result->value = reinterpret_cast<IntFunction>(call)() ? TrueAtom : FalseAtom;
      break;
    case 'c':
    {
      // A single character becomes a symbol, so it is first made into a terminated string that can
      // be interned.
      char text[2] = {reinterpret_cast<CharFunction>(call)(), '\0'};
      result->type = SYMBOL;
      result->value = InternSymbol(text);
      break;
    }
    case 'd':
      result->type = FLOAT;
      result->value = InternFloat(reinterpret_cast<DoubleFunction>(call)());
      break;
    case 'f':
      result->type = FLOAT;
      result->value = InternFloat(static_cast<double>(reinterpret_cast<FloatFunction>(call)()));
      break;
    case 'i':
      result->type = INTEGER;
      result->value = InternInteger(static_cast<int32_t>(reinterpret_cast<IntFunction>(call)()));
      break;
    case 'l':
      result->type = INTEGER;
      result->value = InternInteger(reinterpret_cast<LongFunction>(call)());
      break;
    case 'o':
      result->type = INSTANCE_NAME;
      // For the letters o, s and w the returned pointer is stored as it is, so the function must
      // return an interned atom and not plain text. Numbers and characters, in contrast, are
      // interned here.
      result->value = reinterpret_cast<PointerFunction>(call)();
      break;
    case 's':
      result->type = STRING;
      result->value = reinterpret_cast<PointerFunction>(call)();
      break;
    case 'w':
      result->type = SYMBOL;
      result->value = reinterpret_cast<PointerFunction>(call)();
      break;
    case 'x':
      result->type = INSTANCE_ADDRESS;
      result->value = reinterpret_cast<PointerFunction>(call)();
      break;
    case 'v':
      reinterpret_cast<VoidFunction>(call)();
      result->type = RVOID;
      result->value = FalseAtom;
      break;
    case 'j':
    case 'k':
    case 'm':
    case 'n':
    case 'u':
      // These functions fill in the record themselves, including its type and, for a multifield,
      // begin and end.
      reinterpret_cast<ValueFunction>(call)(result);
      break;
    default:
      ReportInternalError("EVALUATN", 2);
      TerminateEngine(5);
      result->type = SYMBOL;
      result->value = FalseAtom;
      break;
  }
}

// Returns the shared error flag without clearing it first, so an error left from earlier is
// reported too. Callers that want only this evaluation's outcome must clear the flag beforehand.
int ComputeExpressionValue(struct expr *node, DATA_OBJECT *result)
{
  // An absent expression counts as FALSE and raises no error.
  if (node == nullptr)
  {
    result->type = SYMBOL;
    result->value = FalseAtom;
    return EvaluationErrorFlag;
  }

  switch (node->type)
  {
    case FLOAT:
    case INTEGER:
    case SYMBOL:
    case STRING:
    case EXTERNAL_ADDRESS:
    case INSTANCE_ADDRESS:
    case INSTANCE_NAME:
    case FUZZY_VALUE:
      result->type = node->type;
      result->value = node->value;
      break;

    case MULTIFIELD:
    {
      // The value of a multifield node is a whole value record, not a block, since the range is
      // needed too. The block is shared with the constant and not copied.
      auto *constant = static_cast<DATA_OBJECT *>(node->value);
      result->type = MULTIFIELD;
      result->value = constant->value;
      result->begin = constant->begin;
      result->end = constant->end;
      break;
    }

    case FUNCTION_CALL:
    {
      // Saved and restored because a function may evaluate its own arguments, which sets this
      // pointer to the inner calls. Without the restore, the outer function would go on with the
      // wrong node.
      struct expr *saved = CurrentCallExpression;
      CurrentCallExpression = node;
      EvaluateFunctionCall(static_cast<struct FunctionDefinition *>(node->value), result);
      CurrentCallExpression = saved;
      break;
    }

    case FUZZY_SET_EXPRESSION:
    case S_FUNCTION:
    case Z_FUNCTION:
    case PI_FUNCTION:
    {
      // A fresh set is built from the node, interned, and the fresh copy freed.
      int error = 0;
      struct fuzzy_value *built = BuildFuzzyValueFromExpression(node, &error);
      // Only the flag reports the failure: the result still has the fuzzy type, with a null value
      // when nothing was built.
      if (error) FlagEvaluationError(1);
      result->type = FUZZY_VALUE;
      result->value = (built != nullptr) ? InternFuzzyValue(built) : nullptr;
      ReleaseFuzzyValue(built);
      break;
    }

    case SF_VARIABLE:
    case MF_VARIABLE:
      if (!GetTopLevelBinding(result, static_cast<SYMBOL_HN *>(node->value)))
      {
        WriteErrorHeader("EVALUATN", 1, 0);
        WriteToLogicalName(LN_WERROR, "Variable ");
        WriteToLogicalName(LN_WERROR, ValueToString(node->value));
        WriteToLogicalName(LN_WERROR, " is unbound\n");
        result->type = SYMBOL;
        result->value = FalseAtom;
        // Raised after the result is set to FALSE, so a caller that ignores the flag still finds a
        // valid value in the record.
        FlagEvaluationError(1);
      }
      break;

    default:
    {
      // The bound is checked before indexing, since node types are not limited to the size of the
      // table.
      struct primitiveTypeRecord *record =
          (node->type < PRIMITIVE_TYPE_TABLE_SIZE) ? PrimitiveTypeTable[node->type] : nullptr;
      if (record == nullptr)
      {
        ReportInternalError("EVALUATN", 3);
        TerminateEngine(5);
        result->type = SYMBOL;
        result->value = FalseAtom;
        return EvaluationErrorFlag;
      }
      // A self-evaluating type is its own result, as constants are, so it needs no evaluate
      // function.
      if (record->flags & SELF_EVALUATING_FLAG)
      {
        result->type = node->type;
        result->value = node->value;
        break;
      }
      if (record->evaluate == nullptr)
      {
        ReportInternalError("EVALUATN", 4);
        TerminateEngine(5);
        result->type = SYMBOL;
        result->value = FalseAtom;
        return EvaluationErrorFlag;
      }
      struct expr *saved = CurrentCallExpression;
      CurrentCallExpression = node;
      // The handler receives just the node's value. Its arguments hang on the node, which it can
      // find through CurrentCallExpression.
      record->evaluate(node->value, result);
      CurrentCallExpression = saved;
      break;
    }
  }

  // Comes last so that a value made at a deeper level, such as the result of a nested call, is
  // kept for the level that now receives it.
  PropagateValueDepth(result);
  return EvaluationErrorFlag;
}

// Depth is only ever lowered: at evaluation depth 2, an atom of depth 5 becomes 2 and one of depth
// 1 stays at 1. Types without a case are left alone.
void PropagateAtomDepth(int type, void *value)
{
  switch (type)
  {
    case FLOAT:
    {
      auto *atom = static_cast<FLOAT_HN *>(value);
      if (atom->depth > EvaluationDepth) atom->depth = EvaluationDepth;
      break;
    }
    case INTEGER:
    {
      auto *atom = static_cast<INTEGER_HN *>(value);
      if (atom->depth > EvaluationDepth) atom->depth = EvaluationDepth;
      break;
    }
    case SYMBOL:
    case STRING:
    case INSTANCE_NAME:
    {
      auto *atom = static_cast<SYMBOL_HN *>(value);
      if (atom->depth > EvaluationDepth) atom->depth = EvaluationDepth;
      break;
    }
    case FACT_ADDRESS:
    {
      // A retracted fact handed to a shallower evaluation must outlive its clean-up.
      auto *fact = static_cast<struct factRecord *>(value);
      if (fact->depth > EvaluationDepth) fact->depth = EvaluationDepth;
      break;
    }
    case INSTANCE_ADDRESS:
    {
      // So does a deleted instance: the clean-up frees only the deeper ones.
      auto *instance = static_cast<INSTANCE_REC *>(value);
      if (instance->depth > EvaluationDepth) instance->depth = EvaluationDepth;
      break;
    }
    default:
      break;
  }
}

void PropagateValueDepth(DATA_OBJECT *value)
{
  if (value->type != MULTIFIELD)
  {
    PropagateAtomDepth(value->type, value->value);
    return;
  }
  auto *multifield = static_cast<struct multifieldBlock *>(value->value);
  if (multifield == nullptr) return;
  // A multifield handed to a shallower evaluation takes all its fields with
  // it, not only those of the range: holding it later counts every field up,
  // so a field left at its deeper depth would be freed while the block
  // survives (the range of rest$ or subseq$ returned from a deffunction).
  int32_t begin = value->begin, end = value->end;
  // If the block is already shallow enough, only the fields in the selected range are looked at.
  if (multifield->depth > EvaluationDepth)
  {
    multifield->depth = EvaluationDepth;
    begin = 0;
    end = multifield->fieldCount - 1;
  }
  for (int32_t i = begin; i <= end; i++)
    PropagateAtomDepth(multifield->fields[i].type, multifield->fields[i].value);
}

void RetainValue(DATA_OBJECT *value)
{
  if (value->type == MULTIFIELD) RetainMultifieldValues(static_cast<struct multifieldBlock *>(value->value));
  else RetainAtom(value->type, value->value);
}

void ReleaseValue(DATA_OBJECT *value)
{
  if (value->type == MULTIFIELD) ReleaseMultifieldValues(static_cast<struct multifieldBlock *>(value->value));
  else ReleaseAtom(value->type, value->value);
}

void FreeValueChain(DATA_OBJECT *first)
{
  while (first != nullptr)
  {
    // The link is read before the record goes back to the pool. Records in the chain must have
    // come from that pool with this same size, and each holds one reference to its value, which is
    // dropped here.
    DATA_OBJECT *next = first->next;
    ReleaseValue(first);
    ReturnPoolBlock(first, sizeof(DATA_OBJECT));
    first = next;
  }
}

void WriteValue(const char *logicalName, DATA_OBJECT *value)
{
  switch (value->type)
  {
    case FLOAT:
    case INTEGER:
    case SYMBOL:
    case STRING:
    case EXTERNAL_ADDRESS:
    case FACT_ADDRESS:
    case INSTANCE_ADDRESS:
    case INSTANCE_NAME:
    case RVOID:
    case FUZZY_VALUE:
      WriteAtom(logicalName, value->type, value->value);
      break;
    case MULTIFIELD:
      WriteMultifield(logicalName, static_cast<struct multifieldBlock *>(value->value), value->begin,
                      value->end, 1);
      break;
    default:
      // An unknown type is printed with its code to make it recognisable, and also raises an
      // evaluation error.
      WriteToLogicalName(logicalName, "<<<???UnknownPrintType");
      WriteInteger(logicalName, value->type);
      WriteToLogicalName(logicalName, "?}>>");
      FlagEvaluationError(1);
      break;
  }
}

// A multifield is cloned and the clone is listed as ephemeral, so clean-up can reclaim it if
// nobody retains it. Other values are shared by pointer, without a change to their count.
void TransferValue(DATA_OBJECT *destination, DATA_OBJECT *source)
{
  if (source->type == MULTIFIELD)
  {
    CloneMultifieldValue(destination, source);
    AddToEphemeralMultifields(static_cast<struct multifieldBlock *>(destination->value));
    return;
  }
  destination->type = source->type;
  destination->value = source->value;
}

// A multifield becomes a chain of its fields, linked through nextArg, so the caller may get
// several nodes back. For the range 1 to 2 of (a b c) the chain is b c.
struct expr *ExpressionFromValue(DATA_OBJECT *value)
{
  if (value->type != MULTIFIELD) return NewExpressionNode(value->type, value->value);
  // An empty range has no field to make a node from, and null would look like no expression at
  // all, so it becomes a call of create$ without arguments.
  if (value->end < value->begin) return NewExpressionNode(FUNCTION_CALL, LookupFunction("create$"));
  auto *multifield = static_cast<struct multifieldBlock *>(value->value);
  struct expr *head = nullptr, *last = nullptr;
  for (int32_t i = value->begin; i <= value->end; i++)
  {
    struct expr *node = NewExpressionNode(multifield->fields[i].type, multifield->fields[i].value);
    if (last == nullptr) head = node;
    else last->nextArg = node;
    last = node;
  }
  return head;
}

// Returns nonzero on failure. The result is preset to FALSE, so it is valid even when the
// arguments cannot be read or the name is unknown.
int CallFunctionByName(const char *name, const char *argumentText, DATA_OBJECT *result)
{
  // Only an outermost call clears the halt flag; a call made during an evaluation must not cancel
  // a halt already requested.
  if (EvaluationDepth == 0) SetHaltFlag(0);
  FlagEvaluationError(0);
  result->type = SYMBOL;
  result->value = FalseAtom;

  int error = 0;
  struct expr *arguments = ReadConstantArgumentList(argumentText, &error);
  if (error) return 1;

  struct expr *call;
  void *target;
  // The order decides which one runs when a name is shared: a deffunction first, then a generic
  // function, then a built-in function.
  if ((target = LookupVisibleDeffunction(name)) != nullptr)
    call = NewExpressionNode(DEFFUNCTION_CALL, target);
  else if ((target = LookupVisibleDefgeneric(name)) != nullptr)
    call = NewExpressionNode(GENERIC_CALL, target);
  else if ((target = LookupFunction(name)) != nullptr)
    call = NewExpressionNode(FUNCTION_CALL, target);
  else
  {
    // The arguments are not yet attached to a call node here, so they have to be freed on their
    // own.
    FreeExpressionTree(arguments);
    WriteErrorHeader("EVALUATN", 2, 0);
    WriteToLogicalName(LN_WERROR, "No function, generic function or deffunction of name ");
    WriteToLogicalName(LN_WERROR, name);
    WriteToLogicalName(LN_WERROR, " exists for external call.\n");
    return 1;
  }
  // From here the call node owns the arguments, and freeing the call frees both.
  call->argList = arguments;
  ComputeExpressionValue(call, result);
  FreeExpressionTree(call);
  // Clean-up is left out inside a running evaluation or top-level command, where values of the
  // outer levels may still be in use without being retained.
  if (EvaluationDepth == 0 && !EvaluatingTopLevelCommand)
  {
    // The clean-up at every depth would free the result handed to the caller:
    // hold it across, so that it lives until the next clean-up.
    RetainValue(result);
    PeriodicCleanup(1, 0);
    ReleaseValue(result);
  }
  return EvaluationErrorFlag;
}

// Equal values at the same position hash alike. Passing a negative position leaves the position
// out of the hash.
unsigned short AtomHashValue(int type, void *value, int position)
{
  unsigned tally;
  switch (type)
  {
    case FLOAT:
    {
      double number = ValueToDouble(value);
      unsigned char bytes[sizeof(double)];
      // The bytes are copied out instead of read through a cast pointer, and the first two in
      // memory order make up the hash.
      std::memcpy(bytes, &number, sizeof(double));
      tally = static_cast<unsigned>(bytes[0]) | (static_cast<unsigned>(bytes[1]) << 8);
      break;
    }
    case INTEGER:
      tally = static_cast<uint32_t>(ValueToLong(value)) & 0xFFFFu;
      break;
    case SYMBOL:
    case STRING:
    case INSTANCE_NAME:
      tally = static_cast<SYMBOL_HN *>(value)->bucket;
      break;
    case FACT_ADDRESS:
    case INSTANCE_ADDRESS:
    case EXTERNAL_ADDRESS:
      // Addresses are hashed by identity, from the low 16 bits of the pointer, so the hash holds
      // only while the object stays where it is.
      tally = static_cast<unsigned>(reinterpret_cast<uintptr_t>(value) & 0xFFFFu);
      break;
    default:
      tally = static_cast<unsigned>(type);
      break;
  }
  // The position is mixed in so that the same values in another order hash differently: integer 5
  // gives 5 * 29 = 145 at position 0 and 5 * 31 = 155 at position 2. The unsigned product may
  // exceed 16 bits and is cut down on return.
  if (position >= 0) tally *= static_cast<unsigned>(position + 29);
  return static_cast<unsigned short>(tally);
}

int32_t FloatToInteger(double number)
{
  // NaN is the one value unequal to itself. It must be caught first, since it would pass both
  // range tests and reach the cast.
  if (number != number) return 0;
  // Casting a double outside the integer range is undefined, so the bounds are tested first: 3e9
  // gives 2147483647, while 2.9 gives 2 and -2.9 gives -2 through the cast.
  if (number >= 2147483647.0) return INT32_MAX;
  if (number <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(number);
}
