// genrcexe.cpp: generic dispatch. A call evaluates its arguments into a
// procedure frame and runs the first method of the array, which is in
// precedence order, whose restrictions the arguments pass; call-next-method
// and its sisters continue along the array from the running method. The
// busy counts raised here keep the generic and its method array unchanged
// while a method is tested or runs.
#include "genrcexe.h"

#include "argacces.h"
#include "classfun.h"
#include "classini.h"
#include "constrct.h"
#include "expressn.h"
#include "insfun.h"
#include "object.h"
#include "prccode.h"
#include "prcdrfun.h"
#include "prntutil.h"
#include "router.h"
#include "utility.h"

// Runs generic calls and answers what a running method asks about the methods after it.
// DispatchGenericCall saves the active generic, method and owner, builds the argument frame, picks
// a method, passes it to RunMethod and restores what it saved, so calls can nest. CallNextMethod
// stays in the current frame and swaps only ActiveMethod, while OverrideNextMethod and
// CallSpecificMethod go through DispatchGenericCall with new arguments. Choosing a method raises
// its busy count and RunMethod lowers it; whoever chooses one without running it must lower the
// count itself.
DEFGENERIC *ActiveGeneric = nullptr;
// Null while no method is running, which is how the functions that continue along the array know
// there is nothing to continue from.
DEFMETHOD *ActiveMethod = nullptr;

namespace
{
// The generic function whose array holds ActiveMethod. While a call's
// arguments are evaluated and its methods tested, ActiveGeneric is already
// the called generic but the running method is still the caller's: what
// continues after the running method goes through its own generic.
DEFGENERIC *MethodOwner = nullptr;

// The argument the restriction query now evaluated tests.
DATA_OBJECT *QueryArgument = nullptr;

void SetFalse(DATA_OBJECT *result)
{
  result->type = SYMBOL;
  result->value = FalseAtom;
}

// Comparing pointers is enough because symbols are interned: there is one FalseAtom.
bool IsFalse(const DATA_OBJECT *value)
{
  return value->type == SYMBOL && value->value == FalseAtom;
}

void WriteModulePrefix(const char *logicalName, DEFGENERIC *generic)
{
  struct defmodule *module = generic->header.moduleItem->theModule;
  if (module == QueryCurrentModule()) return;
  WriteToLogicalName(logicalName, NameOfDefmodule(module));
  WriteToLogicalName(logicalName, "::");
}

void TraceGeneric(DEFGENERIC *generic, const char *marker)
{
  WriteToLogicalName(LN_WTRACE, "GNC ");
  WriteToLogicalName(LN_WTRACE, marker);
  WriteToLogicalName(LN_WTRACE, " ");
  WriteModulePrefix(LN_WTRACE, generic);
  WriteToLogicalName(LN_WTRACE, NameOfConstruct(generic));
  WriteToLogicalName(LN_WTRACE, "  ED:");
  WriteInteger(LN_WTRACE, EvaluationDepth);
  PrintProcedureArguments(LN_WTRACE);
}

void TraceMethod(DEFGENERIC *generic, DEFMETHOD *method, const char *marker)
{
  WriteToLogicalName(LN_WTRACE, "MTH ");
  WriteToLogicalName(LN_WTRACE, marker);
  WriteToLogicalName(LN_WTRACE, " ");
  WriteModulePrefix(LN_WTRACE, generic);
  WriteToLogicalName(LN_WTRACE, NameOfConstruct(generic));
  WriteToLogicalName(LN_WTRACE, ":#");
  if (method->system) WriteToLogicalName(LN_WTRACE, "SYS");
  WriteInteger(LN_WTRACE, method->index);
  WriteToLogicalName(LN_WTRACE, "  ED:");
  WriteInteger(LN_WTRACE, EvaluationDepth);
  PrintProcedureArguments(LN_WTRACE);
}

// Runs a chosen method, whose busy count its choice raised, and lowers it.
// A system method calls its function with the arguments of the frame.
void RunMethod(DEFGENERIC *generic, DEFMETHOD *method, DATA_OBJECT *result, bool traceGeneric)
{
  // The generic's trace is left out for call-next-method, which continues inside a call whose
  // start has already been traced.
  if (traceGeneric && generic->trace) TraceGeneric(generic, ">>");
  if (method->trace) TraceMethod(generic, method, ">>");
  if (method->system)
  {
    // This call expression lives on the stack just for the evaluation below; its argument list
    // reads the values back from the frame.
    struct expr call;
    call.type = FUNCTION_CALL;
    call.value = method->actions->value;
    call.argList = GetProcArgumentExpressions();
    call.nextArg = nullptr;
    ComputeExpressionValue(&call, result);
  }
  else
    ExecuteActionBody(generic->header.moduleItem->theModule, method->actions, method->localVarCount, result,
                      WriteGenericCallPlace);
  // The exit traces still read the method after its count is lowered. That works because the
  // dispatch that entered the frame holds the generic's own busy count until this returns.
  method->busy--;
  if (method->trace) TraceMethod(generic, method, "<<");
  if (traceGeneric && generic->trace) TraceGeneric(generic, "<<");
}

// INSTANCE, the class that both kinds of instance values belong to.
DEFCLASS *InstanceClass()
{
  DEFCLASS *instanceName = PrimitiveTypeClasses[INSTANCE_NAME];
  return instanceName->directSuperclassList.classArray[0];
}

// The classes of a restriction are alternatives, so one match is enough. For an instance, cls is
// the class of the instance itself, so restrictions to the instance name, instance address or
// general instance class are matched by the value's type instead.
bool ClassAccepts(RESTRICTION *restriction, DEFCLASS *cls, int type)
{
  for (uint32_t i = 0; i < restriction->classCount; i++)
  {
    DEFCLASS *accepted = restriction->classes[i];
    if (accepted == cls || InheritsFromClass(cls, accepted)) return true;
    if (type == INSTANCE_ADDRESS && accepted == PrimitiveTypeClasses[INSTANCE_ADDRESS]) return true;
    if (type == INSTANCE_NAME && accepted == PrimitiveTypeClasses[INSTANCE_NAME]) return true;
    if ((type == INSTANCE_ADDRESS || type == INSTANCE_NAME) && accepted == InstanceClass()) return true;
  }
  return false;
}

// Only writes the message; the caller sets the error flag. ReportNoShadowedMethod, by contrast,
// sets it itself.
void ReportNoApplicableMethod(DEFGENERIC *generic, DEFMETHOD *given)
{
  if (given != nullptr)
  {
    WriteErrorHeader("GENRCEXE", 4, 0);
    WriteToLogicalName(LN_WERROR, "Generic function ");
    WriteToLogicalName(LN_WERROR, NameOfConstruct(generic));
    WriteToLogicalName(LN_WERROR, " method #");
    WriteInteger(LN_WERROR, given->index);
    WriteToLogicalName(LN_WERROR, " is not applicable to the given arguments.\n");
    return;
  }
  WriteErrorHeader("GENRCEXE", 1, 0);
  WriteToLogicalName(LN_WERROR, "No applicable methods for ");
  WriteToLogicalName(LN_WERROR, NameOfConstruct(generic));
  WriteToLogicalName(LN_WERROR, ".\n");
}

void ReportNoShadowedMethod()
{
  WriteErrorHeader("GENRCEXE", 2, 0);
  WriteToLogicalName(LN_WERROR, "Shadowed methods not applicable in current context.\n");
  FlagEvaluationError(1);
}

}  // namespace

// With a given method only that one is tested; otherwise the search starts after the previous
// method, or at the front of the array when that is null. The result is set to FALSE first, so
// every early exit leaves a valid value.
void DispatchGenericCall(DEFGENERIC *generic, DEFMETHOD *previous, DEFMETHOD *given, struct expr *arguments,
                         DATA_OBJECT *result)
{
  SetFalse(result);
  FlagEvaluationError(0);
  if (HaltFlag) return;

  int outerInside = InsideConstructExecution();
  SetInsideConstructExecution(1);
  DEFGENERIC *outerGeneric = ActiveGeneric;
  DEFMETHOD *outerMethod = ActiveMethod;
  DEFGENERIC *outerOwner = MethodOwner;
  ActiveGeneric = generic;
  EvaluationDepth++;
  generic->busy++;

  EnterProcedureFrame(arguments, ArgumentChainLength(arguments), NameOfConstruct(generic), "generic function",
                      WriteGenericCallPlace);
  // ActiveMethod and MethodOwner have not been changed yet and there is no frame to leave, so this
  // path undoes less than the one below.
  if (EvaluationErrorFlag)
  {
    generic->busy--;
    ActiveGeneric = outerGeneric;
    EvaluationDepth--;
  }
  else
  {
    DEFMETHOD *method = nullptr;
    if (given == nullptr)
      method = NextApplicableMethodAfter(generic, previous);
    else if (MethodAppliesToArguments(given))
    {
      // Matches the count that NextApplicableMethodAfter leaves raised, since RunMethod lowers it
      // in either case.
      given->busy++;
      method = given;
    }
    else
    {
      // Setting the flag here also keeps the branch for a null method below from reporting a
      // second error.
      FlagEvaluationError(1);
      ReportNoApplicableMethod(generic, given);
    }
    // Set only after the tests, so that restriction queries evaluated by them still see the
    // caller's method as the running one.
    ActiveMethod = method;
    MethodOwner = generic;
    if (method != nullptr)
      RunMethod(generic, method, result, true);
    else if (!EvaluationErrorFlag)
    {
      ReportNoApplicableMethod(generic, nullptr);
      FlagEvaluationError(1);
    }
    generic->busy--;
    // A return statement ends only this method; a flag left set would end the caller's actions
    // too.
    ReturnFlag = 0;
    LeaveProcedureFrame();
    ActiveGeneric = outerGeneric;
    ActiveMethod = outerMethod;
    MethodOwner = outerOwner;
    EvaluationDepth--;
    // Comes after the depth is lowered, so that it works at the caller's depth, and before the
    // periodic cleanup.
    PropagateValueDepth(result);
  }
  PeriodicCleanup(0, 1);
  SetInsideConstructExecution(outerInside);
}

// The method must belong to this generic's array, since its position comes from pointer
// subtraction: after position 2 the search starts at 3. A method that is returned has its busy
// count raised, and the caller must see that it is lowered.
DEFMETHOD *NextApplicableMethodAfter(DEFGENERIC *generic, DEFMETHOD *method)
{
  uint32_t start = method == nullptr ? 0 : static_cast<uint32_t>(method - generic->methods) + 1;
  for (uint32_t i = start; i < generic->methodCount; i++)
  {
    DEFMETHOD *candidate = &generic->methods[i];
    candidate->busy++;
    if (MethodAppliesToArguments(candidate)) return candidate;
    candidate->busy--;
  }
  return nullptr;
}

int MethodAppliesToArguments(DEFMETHOD *method)
{
  int32_t count = ProcArgumentCount;
  if (count < method->minRestrictions) return 0;
  // With a minimum of 2, a maximum of -1 accepts two or more arguments, while any other maximum
  // accepts exactly two.
  if (count > method->minRestrictions && method->maxRestrictions != -1) return 0;
  int32_t last = method->restrictionCount - 1;
  // The restriction position stops at the last one, which then covers all further arguments: four
  // arguments against two restrictions use positions 0, 1, 1, 1.
  for (int32_t i = 0, r = 0; i < count; i++, r = r < last ? r + 1 : last)
  {
    RESTRICTION *restriction = &method->restrictions[r];
    DATA_OBJECT *argument = &ProcArguments[i];
    if (restriction->classCount > 0)
    {
      DEFCLASS *cls = ClassOfArgument(argument);
      if (cls == nullptr || !ClassAccepts(restriction, cls, argument->type)) return 0;
    }
    if (restriction->query != nullptr)
    {
      // A query may call generic functions whose own queries set the
      // argument under test; this one's is put back afterwards.
      DATA_OBJECT *outer = QueryArgument;
      QueryArgument = argument;
      DATA_OBJECT answer;
      ComputeExpressionValue(restriction->query, &answer);
      QueryArgument = outer;
      // Only the symbol FALSE rejects the argument; any other answer, the number 0 included,
      // passes.
      if (IsFalse(&answer)) return 0;
    }
  }
  return 1;
}

// An instance name is looked up first, so a name without a living instance has no class and ends
// in the error below, just as a type beyond the primitive table does. The error flag is set before
// null is returned.
struct defclass *ClassOfArgument(DATA_OBJECT *value)
{
  DEFCLASS *cls = nullptr;
  if (value->type == INSTANCE_NAME)
  {
    INSTANCE_REC *instance = LookupInstanceNamed(static_cast<SYMBOL_HN *>(value->value));
    if (instance != nullptr) cls = ClassOfInstance(instance);
  }
  else if (value->type == INSTANCE_ADDRESS)
    cls = ClassOfInstance(static_cast<INSTANCE_REC *>(value->value));
  else if (value->type <= FACT_ADDRESS)
    cls = PrimitiveTypeClasses[value->type];
  if (cls != nullptr) return cls;

  FlagEvaluationError(1);
  WriteErrorHeader("GENRCEXE", 3, 0);
  WriteToLogicalName(LN_WERROR, "Unable to determine class of ");
  WriteValue(LN_WERROR, value);
  WriteToLogicalName(LN_WERROR, " in generic function ");
  if (ActiveGeneric != nullptr) WriteToLogicalName(LN_WERROR, NameOfConstruct(ActiveGeneric));
  WriteToLogicalName(LN_WERROR, ".\n");
  return nullptr;
}

void WriteGenericCallPlace(void)
{
  // While the arguments of a nested call are evaluated, ActiveGeneric is already the called
  // generic, so a running method is named together with its owner.
  DEFGENERIC *generic = ActiveMethod != nullptr ? MethodOwner : ActiveGeneric;
  WriteToLogicalName(LN_WERROR, "generic function ");
  if (generic != nullptr) WriteToLogicalName(LN_WERROR, NameOfConstruct(generic));
  if (ActiveMethod != nullptr)
  {
    WriteToLogicalName(LN_WERROR, " method #");
    WriteInteger(LN_WERROR, ActiveMethod->index);
  }
  WriteToLogicalName(LN_WERROR, ".\n");
}

// Runs the next applicable method on the arguments already in the frame, without a new frame or a
// deeper evaluation depth. ActiveMethod moves along for the call, so the next method can itself
// call further ones, and is put back afterwards.
void CallNextMethod(DATA_OBJECT *result)
{
  SetFalse(result);
  if (HaltFlag) return;
  DEFMETHOD *running = ActiveMethod;
  DEFMETHOD *next = running != nullptr ? NextApplicableMethodAfter(MethodOwner, running) : nullptr;
  if (next == nullptr)
  {
    ReportNoShadowedMethod();
    return;
  }
  ActiveMethod = next;
  RunMethod(MethodOwner, next, result, false);
  ActiveMethod = running;
  ReturnFlag = 0;
}

void OverrideNextMethod(DATA_OBJECT *result)
{
  SetFalse(result);
  if (HaltFlag) return;
  if (ActiveMethod == nullptr)
  {
    ReportNoShadowedMethod();
    return;
  }
  // Takes the arguments written in this call, builds a new frame for them and searches only the
  // methods after the running one.
  DispatchGenericCall(MethodOwner, ActiveMethod, nullptr, CurrentCallExpression->argList, result);
}

void CallSpecificMethod(DATA_OBJECT *result)
{
  SetFalse(result);
  // Both arguments are evaluated before the generic is looked up, so that
  // evaluating the index cannot delete the generic found.
  DATA_OBJECT name, index;
  if (!VerifyArgumentType("call-specific-method", 1, SYMBOL, &name)) return;
  if (!VerifyArgumentType("call-specific-method", 2, INTEGER, &index)) return;
  DEFGENERIC *generic = RequireDefgeneric("call-specific-method", ValueToString(name.value));
  if (generic == nullptr) return;
  int32_t position =
      RequireMethodIndex("call-specific-method", generic, static_cast<unsigned>(ValueToLong(index.value)));
  if (position == -1) return;
  DEFMETHOD *method = &generic->methods[position];
  // The dispatch evaluates the remaining arguments before it raises the method's count itself, so
  // the method is held from here on.
  method->busy++;
  DispatchGenericCall(generic, nullptr, method, CurrentCallExpression->argList->nextArg->nextArg, result);
  method->busy--;
}

int NextMethodP(void)
{
  if (ActiveMethod == nullptr) return 0;
  DEFMETHOD *next = NextApplicableMethodAfter(MethodOwner, ActiveMethod);
  if (next == nullptr) return 0;
  // The search left the method's count raised for a run that will not happen here.
  next->busy--;
  return 1;
}

void GetGenericCurrentArgument(DATA_OBJECT *result)
{
  if (QueryArgument == nullptr)
  {
    SetFalse(result);
    return;
  }
  // The fields are copied one by one, so a multifield argument shares its block with the frame and
  // keeps its own bounds.
  result->type = QueryArgument->type;
  result->value = QueryArgument->value;
  result->begin = QueryArgument->begin;
  result->end = QueryArgument->end;
}
