// prcdrfun.cpp: the control functions at run time. Their argument layouts are
// built by the parsers in prcdrpsr; return and break work through two flags
// that every loop and progn observes. Also the chain of variables bound at the
// top level: each value record's supplemental field holds the variable's name.
#include "prcdrfun.h"

#include <initializer_list>

#include "argacces.h"
#include "expressn.h"
#include "extnfunc.h"
#include "globldef.h"
#include "memalloc.h"
#include "multifld.h"
#include "prcdrpsr.h"
#include "utility.h"

short ReturnFlag = 0;
short BreakFlag = 0;

// The innermost running loop-for-count on top. The nodes live on the stack of
// the loops themselves, so running a loop allocates nothing.
static struct loopCounterNode *LoopCounterStack = nullptr;

static DATA_OBJECT *TopLevelBindings = nullptr;

static void SetFalseResult(DATA_OBJECT *result)
{
  result->type = SYMBOL;
  result->value = FalseAtom;
}

static void CopyValue(DATA_OBJECT *destination, const DATA_OBJECT *source)
{
  destination->type = source->type;
  destination->value = source->value;
  destination->begin = source->begin;
  destination->end = source->end;
}

static bool IsFalse(const DATA_OBJECT *value)
{
  return value->type == SYMBOL && value->value == FalseAtom;
}

void RegisterProceduralFunctions(void)
{
  RegisterFunction("if", 'u', NELKO_FN(IfFunction), "IfFunction");
  RegisterFunction("while", 'u', NELKO_FN(WhileFunction), "WhileFunction");
  RegisterFunction("loop-for-count", 'u', NELKO_FN(LoopForCountFunction), "LoopForCountFunction");
  RegisterFunction("(get-loop-count)", 'l', NELKO_FN(GetLoopCount), "GetLoopCount");
  RegisterFunction("bind", 'u', NELKO_FN(BindFunction), "BindFunction");
  RegisterFunction("progn", 'u', NELKO_FN(PrognFunction), "PrognFunction");
  RegisterFunction("return", 'u', NELKO_FN(ReturnFunction), "ReturnFunction");
  RegisterFunction("break", 'v', NELKO_FN(BreakFunction), "BreakFunction");
  RegisterFunction("switch", 'u', NELKO_FN(SwitchFunction), "SwitchFunction");
  ProceduralFunctionParsers();
  for (const char *name : {"progn", "if", "while", "loop-for-count", "return", "switch"})
    SetFunctionExpansionFlags(name, 0, 0);
}

void IfFunction(DATA_OBJECT *result)
{
  if (VerifyArgumentRange("if", 2, 3) == -1)
  {
    SetFalseResult(result);
    return;
  }
  EXPRESSION *condition = CurrentCallExpression->argList;
  ComputeExpressionValue(condition, result);
  if (ReturnFlag || BreakFlag) return;
  EXPRESSION *thenActions = condition->nextArg;
  if (!IsFalse(result)) ComputeExpressionValue(thenActions, result);
  else if (thenActions->nextArg != nullptr) ComputeExpressionValue(thenActions->nextArg, result);
  else SetFalseResult(result);
}

// After one turn of a loop at the loop's own depth: a value being returned is
// lowered to that depth first, so that the clean-up does not free it.
static void CleanUpAfterTurn(DATA_OBJECT *result)
{
  if (ReturnFlag) PropagateValueDepth(result);
  PeriodicCleanup(0, 1);
}

void WhileFunction(DATA_OBJECT *result)
{
  EXPRESSION *condition = CurrentCallExpression->argList;
  EXPRESSION *actions = condition->nextArg;
  EvaluationDepth++;
  ComputeExpressionValue(condition, result);
  while (!IsFalse(result) && !HaltFlag && !BreakFlag && !ReturnFlag)
  {
    ComputeExpressionValue(actions, result);
    EvaluationDepth--;
    CleanUpAfterTurn(result);
    EvaluationDepth++;
    if (BreakFlag || ReturnFlag) break;
    ComputeExpressionValue(condition, result);
  }
  EvaluationDepth--;
  BreakFlag = 0;
  if (!ReturnFlag) SetFalseResult(result);
}

void LoopForCountFunction(DATA_OBJECT *result)
{
  struct loopCounterNode counter = {0, LoopCounterStack};
  LoopCounterStack = &counter;

  DATA_OBJECT bound;
  if (!VerifyArgumentType("loop-for-count", 1, INTEGER, &bound))
  {
    LoopCounterStack = counter.next;
    SetFalseResult(result);
    return;
  }
  int32_t start = ValueToLong(bound.value);
  if (!VerifyArgumentType("loop-for-count", 2, INTEGER, &bound))
  {
    LoopCounterStack = counter.next;
    SetFalseResult(result);
    return;
  }
  int32_t end = ValueToLong(bound.value);
  EXPRESSION *actions = CurrentCallExpression->argList->nextArg->nextArg;

  counter.count = start;
  while (counter.count <= end && !HaltFlag && !BreakFlag && !ReturnFlag)
  {
    EvaluationDepth++;
    ComputeExpressionValue(actions, result);
    EvaluationDepth--;
    CleanUpAfterTurn(result);
    if (BreakFlag || ReturnFlag) break;
    // Stop before the counter could pass the end: at the largest integer it
    // would wrap around and the loop would never end.
    if (counter.count == end) break;
    counter.count++;
  }
  BreakFlag = 0;
  LoopCounterStack = counter.next;
  if (!ReturnFlag) SetFalseResult(result);
}

int32_t GetLoopCount(void)
{
  EXPRESSION *argument = CurrentCallExpression->argList;
  int32_t levels = (argument != nullptr && argument->type == INTEGER) ? ValueToLong(argument->value) : 0;
  struct loopCounterNode *counter = LoopCounterStack;
  while (levels-- > 0 && counter != nullptr) counter = counter->next;
  return counter != nullptr ? counter->count : 0;
}

void PrognFunction(DATA_OBJECT *result)
{
  EXPRESSION *argument = CurrentCallExpression->argList;
  SetFalseResult(result);
  for (; argument != nullptr; argument = argument->nextArg)
  {
    if (HaltFlag) break;
    ComputeExpressionValue(argument, result);
    if (BreakFlag || ReturnFlag) break;
  }
  if (HaltFlag) SetFalseResult(result);
}

void ReturnFunction(DATA_OBJECT *result)
{
  EXPRESSION *argument = CurrentCallExpression->argList;
  if (argument != nullptr) ComputeExpressionValue(argument, result);
  else
  {
    result->type = RVOID;
    result->value = FalseAtom;
  }
  ReturnFlag = 1;
}

void BreakFunction(void)
{
  BreakFlag = 1;
}

static bool SameValue(const DATA_OBJECT *first, const DATA_OBJECT *second)
{
  if (first->type != second->type) return false;
  if (first->type == MULTIFIELD) return MultifieldValuesEqual(first, second) != 0;
  return first->value == second->value;
}

void SwitchFunction(DATA_OBJECT *result)
{
  SetFalseResult(result);
  EXPRESSION *test = CurrentCallExpression->argList;
  DATA_OBJECT tested;
  if (ComputeExpressionValue(test, &tested)) return;
  for (EXPRESSION *clause = test->nextArg; clause != nullptr && clause->nextArg != nullptr;
       clause = clause->nextArg->nextArg)
  {
    if (clause->type != RVOID)
    {
      DATA_OBJECT caseValue;
      if (ComputeExpressionValue(clause, &caseValue)) return;
      if (!SameValue(&tested, &caseValue)) continue;
    }
    ComputeExpressionValue(clause->nextArg, result);
    return;
  }
}

static void FreeTopLevelBinding(DATA_OBJECT *binding)
{
  ReleaseValue(binding);
  ReleaseAtom(SYMBOL, binding->supplementalInfo);
  FreePoolRecord(dataObject, binding);
}

// bind runs as this function only outside procedural bodies; inside them the
// procedure code turns its calls into writes of local variables.
void BindFunction(DATA_OBJECT *result)
{
  EXPRESSION *target = CurrentCallExpression->argList;
  EXPRESSION *values = target->nextArg;

  DATA_OBJECT value;
  bool hasValue = values != nullptr;
  if (values == nullptr)
  {
    value.type = SYMBOL;
    value.value = nullptr;
  }
  else if (values->nextArg == nullptr) ComputeExpressionValue(values, &value);
  else EvaluateIntoMultifield(&value, values, 1);

  if (target->type == DEFGLOBAL_PTR)
  {
    // A value whose evaluation failed is not stored: the global keeps the
    // value it had, as it outlives the command the error stops.
    if (hasValue && EvaluationErrorFlag)
    {
      CopyValue(result, &value);
      return;
    }
    AssignDefglobalValue(static_cast<struct defglobal *>(target->value), &value);
    if (value.value == nullptr) SetFalseResult(result);
    else CopyValue(result, &value);
    return;
  }

  DATA_OBJECT name;
  ComputeExpressionValue(target, &name);
  DATA_OBJECT **link = &TopLevelBindings;
  while (*link != nullptr && (*link)->supplementalInfo != name.value) link = &(*link)->next;
  DATA_OBJECT *binding = *link;

  if (!hasValue)
  {
    if (binding != nullptr)
    {
      *link = binding->next;
      FreeTopLevelBinding(binding);
    }
    SetFalseResult(result);
    return;
  }
  if (binding != nullptr)
  {
    // The new value is counted up before the old one is counted down, so a
    // value bound again to its own variable is never left unreferenced.
    DATA_OBJECT old;
    CopyValue(&old, binding);
    CopyValue(binding, &value);
    RetainValue(binding);
    ReleaseValue(&old);
  }
  else
  {
    binding = NewPoolRecord(dataObject);
    binding->supplementalInfo = name.value;
    RetainAtom(SYMBOL, name.value);
    binding->next = nullptr;
    *link = binding;
    CopyValue(binding, &value);
    RetainValue(binding);
  }
  CopyValue(result, &value);
}

int GetTopLevelBinding(DATA_OBJECT *result, SYMBOL_HN *name)
{
  for (DATA_OBJECT *binding = TopLevelBindings; binding != nullptr; binding = binding->next)
  {
    if (binding->supplementalInfo != name) continue;
    CopyValue(result, binding);
    return 1;
  }
  return 0;
}

void DiscardTopLevelBindings(void)
{
  while (TopLevelBindings != nullptr)
  {
    DATA_OBJECT *next = TopLevelBindings->next;
    FreeTopLevelBinding(TopLevelBindings);
    TopLevelBindings = next;
  }
}
