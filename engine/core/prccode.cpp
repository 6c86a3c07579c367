// prccode.cpp: what deffunctions, methods, message handlers and rule actions
// share: parameter lists, bodies whose variable references are resolved into
// parameter and local-variable nodes, the frames of running calls, the locals
// of running bodies, and the evaluation of the four node types.
#include "prccode.h"

#include <cstring>

#include "exprnpsr.h"
#include "expressn.h"
#include "extnfunc.h"
#include "globldef.h"
#include "memalloc.h"
#include "moduldef.h"
#include "multifld.h"
#include "pprint.h"
#include "prcdrpsr.h"
#include "prntutil.h"
#include "router.h"
#include "scanner.h"

// Turns parsed bodies into nodes that read arguments and locals by number, and runs them. While
// parsing, ParseParameterList builds the parameter chain, and ParseProcedureBody uses it, with the
// list of bound names, to rewrite variable references and bind calls. At run time
// EnterProcedureFrame evaluates the arguments and makes them current, ExecuteActionBody adds the
// locals and evaluates the body, and LeaveProcedureFrame brings the caller's state back. The
// evaluators registered by RegisterProcedureAccessTypes find their data through the globals here,
// which describe the innermost running frame.
DATA_OBJECT *ProcArguments = nullptr;
int32_t ProcArgumentCount = 0;
// Set by ExecuteActionBody rather than with the arguments; a null value in an entry means that the
// local is unbound.
DATA_OBJECT *ProcLocals = nullptr;

static struct expr *ProcArgumentExpressions = nullptr;
static struct procedureWildcard *ProcWildcard = nullptr;
static PROCEDURE_PRINTER ProcPrinter = nullptr;
static struct procedureFrame *FrameStack = nullptr;

namespace
{

void SetFalse(DATA_OBJECT *result)
{
  result->type = SYMBOL;
  result->value = FalseAtom;
}

// Leaves supplementalInfo and next alone and moves no counts; a caller that keeps the copy retains
// it itself.
void CopyValue(DATA_OBJECT *destination, const DATA_OBJECT *source)
{
  destination->type = source->type;
  destination->value = source->value;
  destination->begin = source->begin;
  destination->end = source->end;
}

uint16_t Word(void *bitMap, int index)
{
  uint16_t word;
  std::memcpy(&word, static_cast<BITMAP_HN *>(bitMap)->contents + index * sizeof(uint16_t), sizeof word);
  return word;
}

// With a count of 1 the second word is dropped, so only index 0 of such a bit map may be read.
BITMAP_HN *Words(uint16_t first, uint16_t second, int count)
{
  uint16_t words[2] = {first, second};
  return InternBitMap(words, static_cast<unsigned short>(count * sizeof(uint16_t)));
}

// The wildcard's multifield stays counted up while the record holds it; let
// go of it, it goes to the ephemeral list like any other new multifield.
void ReleaseWildcardMultifield(struct procedureWildcard *wildcard)
{
  auto *multifield = static_cast<struct multifieldBlock *>(wildcard->value.value);
  ReleaseMultifieldValues(multifield);
  AddToEphemeralMultifields(multifield);
}

void FreeWildcard(struct procedureWildcard *wildcard)
{
  ReleaseWildcardMultifield(wildcard);
  FreePoolRecord(procedureWildcard, wildcard);
}

// The multifield of every argument from `index` on, built once per frame.
void WildcardValue(int32_t index, DATA_OBJECT *result)
{
  result->type = MULTIFIELD;
  result->begin = 0;
  // Reading the wildcard again in the same frame gives the same block, which ExecuteActionBody
  // relies on to recognise it in the result.
  if (ProcWildcard != nullptr && ProcWildcard->index == index)
  {
    result->value = ProcWildcard->value.value;
    result->end = ProcWildcard->value.end;
    return;
  }
  if (ProcWildcard != nullptr) ReleaseWildcardMultifield(ProcWildcard);
  else ProcWildcard = NewPoolRecord(procedureWildcard);

  int32_t fields = 0;
  // index counts from 1. With index 2 and the arguments a, (b c) and d, the loop starts at (b c)
  // and finds 3 fields, range 0 to 2; with no argument left the range is 0 to -1.
  for (int32_t i = index - 1; i < ProcArgumentCount; i++)
    fields += ProcArguments[i].type == MULTIFIELD ? ProcArguments[i].end - ProcArguments[i].begin + 1 : 1;
  struct multifieldBlock *multifield = NewMultifield(fields);
  int32_t next = 0;
  for (int32_t i = index - 1; i < ProcArgumentCount; i++)
  {
    DATA_OBJECT *argument = &ProcArguments[i];
    if (argument->type != MULTIFIELD)
    {
      multifield->fields[next].type = argument->type;
      multifield->fields[next++].value = argument->value;
      continue;
    }
    auto *source = static_cast<struct multifieldBlock *>(argument->value);
    for (int32_t j = argument->begin; j <= argument->end; j++) multifield->fields[next++] = source->fields[j];
  }
  // Counting up walks all the fields, so it waits until they are filled.
  RetainMultifieldValues(multifield);
  ProcWildcard->index = index;
  ProcWildcard->value.type = MULTIFIELD;
  ProcWildcard->value.value = multifield;
  ProcWildcard->value.begin = 0;
  ProcWildcard->value.end = fields - 1;
  result->value = multifield;
  result->end = fields - 1;
}

int EvaluateParameter(void *value, DATA_OBJECT *result)
{
  // The stored position counts from 1 and is not checked against ProcArgumentCount: the frame must
  // hold at least that many arguments.
  CopyValue(result, &ProcArguments[Word(value, 0) - 1]);
  return 1;
}

int EvaluateWildcardParameter(void *value, DATA_OBJECT *result)
{
  WildcardValue(Word(value, 0), result);
  return 1;
}

// Tries the local, then the fallback expression, then the parameter of the same name, and reports
// the variable as unbound only when none of them is there.
int EvaluateLocalRead(void *value, DATA_OBJECT *result)
{
  // Word 0 holds twice the local's number, so 6 is the third local, at offset 2.
  DATA_OBJECT *local = &ProcLocals[Word(value, 0) / 2 - 1];
  if (local->value != nullptr)
  {
    CopyValue(result, local);
    return 1;
  }
  // The first argument is the name, kept for the message; a second is the fallback that
  // ResolveVariable attached.
  struct expr *name = CurrentCallExpression->argList;
  if (name->nextArg != nullptr)
  {
    ComputeExpressionValue(name->nextArg, result);
    return 1;
  }
  uint16_t parameter = Word(value, 1);
  // Word 1 is twice the parameter's position, plus 1 for a wildcard: 0 means no parameter, 4 the
  // second parameter, 5 a wildcard at position 2.
  if (parameter <= 1)
  {
    WriteErrorHeader("PRCCODE", 5, 0);
    WriteToLogicalName(LN_WERROR, "Variable ");
    WriteToLogicalName(LN_WERROR, ValueToString(name->value));
    if (ProcPrinter != nullptr)
    {
      WriteToLogicalName(LN_WERROR, " unbound in ");
      ProcPrinter();
    }
    else
      WriteToLogicalName(LN_WERROR, " unbound.\n");
    FlagEvaluationError(1);
    SetFalse(result);
    return 1;
  }
  if (parameter & 1) WildcardValue(parameter / 2, result);
  else CopyValue(result, &ProcArguments[parameter / 2 - 1]);
  return 1;
}

int EvaluateLocalWrite(void *value, DATA_OBJECT *result)
{
  // Here word 0 is the plain number, not doubled as in EvaluateLocalRead.
  DATA_OBJECT *local = &ProcLocals[Word(value, 0) - 1];
  struct expr *values = CurrentCallExpression->argList;
  DATA_OBJECT old;
  CopyValue(&old, local);
  if (values == nullptr)
  {
    // Binding no value unbinds the local, so a later read goes on to its fallback or to the
    // parameter of that name.
    local->value = nullptr;
    SetFalse(result);
  }
  else
  {
    if (values->nextArg == nullptr) ComputeExpressionValue(values, result);
    else EvaluateIntoMultifield(result, values, 1);
    CopyValue(local, result);
    RetainValue(local);
  }
  // The old value is counted down only now, so a value bound again to its
  // own variable is never left unreferenced in between.
  if (old.value != nullptr) ReleaseValue(&old);
  return 1;
}

struct primitiveTypeRecord ParameterRecord, WildcardParameterRecord, LocalReadRecord, LocalWriteRecord;

void RegisterAccessType(struct primitiveTypeRecord *record, int type, int (*evaluate)(void *, DATA_OBJECT *))
{
  *record = {};
  record->flags = static_cast<unsigned short>(type | BIT_MAP_VALUE_FLAG);
  record->evaluate = evaluate;
  RegisterPrimitiveType(record, type);
}

// The 1-based position of a name among the regular parameters; the number of
// regular parameters + 1 for the wildcard's name; else 0.
int ParameterPosition(SYMBOL_HN *name, struct expr *parameters, SYMBOL_HN *wildcard, bool *isWildcard)
{
  // For ?a ?b $?rest the answers are 1, 2 and 3, the last with isWildcard set.
  int position = 1;
  *isWildcard = false;
  for (struct expr *parameter = parameters; parameter != nullptr; parameter = parameter->nextArg)
  {
    if (parameter->type == MF_VARIABLE) continue;
    if (parameter->value == name) return position;
    position++;
  }
  if (wildcard != nullptr && wildcard == name)
  {
    *isWildcard = true;
    return position;
  }
  return 0;
}

// Goes through nested calls too. An answer of -1 stops the whole walk, 1 takes the name off the
// bind list, and any other leaves it a local.
void WalkBindCalls(struct expr *chain, struct FunctionDefinition *bind, BIND_CHECK check, void *data, bool *failed)
{
  for (struct expr *node = chain; node != nullptr && !*failed; node = node->nextArg)
  {
    if (node->type == FUNCTION_CALL && node->value == bind && node->argList != nullptr &&
        node->argList->type == SYMBOL)
    {
      // The check may rebuild the call, taking the name's node away.
      auto *name = static_cast<SYMBOL_HN *>(node->argList->value);
      int answer = check(node, data);
      if (answer == -1)
      {
        *failed = true;
        return;
      }
      if (answer == 1) RemoveBindName(name);
    }
    WalkBindCalls(node->argList, bind, check, data, failed);
  }
}

// One variable reference of a body; false after an error.
bool ResolveVariable(const char *kindText, struct expr *node, struct expr *parameters, SYMBOL_HN *wildcard,
                     VARIABLE_RESOLVER resolver, void *data)
{
  auto *name = static_cast<SYMBOL_HN *>(node->value);
  bool isWildcard;
  int position = ParameterPosition(name, parameters, wildcard, &isWildcard);
  int local = BindNameIndex(name);

  if (position == 0 && local == 0)
  {
    int answer = (resolver != nullptr) ? resolver(node, data) : 0;
    if (answer == 1) return true;
    // The resolver has reported its own error.
    if (answer == -1) return false;
    WriteErrorHeader("PRCCODE", 3, 1);
    WriteToLogicalName(LN_WERROR, "Undefined variable ");
    WriteToLogicalName(LN_WERROR, ValueToString(name));
    WriteToLogicalName(LN_WERROR, " referenced in ");
    WriteToLogicalName(LN_WERROR, kindText);
    WriteToLogicalName(LN_WERROR, ".\n");
    return false;
  }

  // A name that is both bound and a parameter becomes a local read that also carries the
  // parameter's position, so reads before the first bind still see the argument.
  if (local != 0)
  {
    struct expr *fallback = nullptr;
    if (resolver != nullptr)
    {
      // The resolver may rewrite the node it is given, so it gets a copy; this node itself turns
      // into the local read.
      struct expr *copy = NewExpressionNode(node->type, node->value);
      int answer = resolver(copy, data);
      if (answer == 1) fallback = copy;
      else FreeExpressionTree(copy);
      if (answer == -1) return false;
    }
    struct expr *nameNode = NewExpressionNode(SYMBOL, name);
    nameNode->nextArg = fallback;
    node->type = PROC_GET_BIND;
    // Local 2 with a wildcard at position 3 packs as 4 and 7.
    node->value = Words(static_cast<uint16_t>(local * 2),
                        static_cast<uint16_t>(position * 2 + (isWildcard ? 1 : 0)), 2);
    node->argList = nameNode;
    return true;
  }

  node->type = isWildcard ? PROC_WILD_PARAM : PROC_PARAM;
  node->value = Words(static_cast<uint16_t>(position), 0, 1);
  return true;
}

int ResolveChain(const char *kindText, struct expr *chain, struct expr *parameters, SYMBOL_HN *wildcard,
                 VARIABLE_RESOLVER resolver, void *data, struct FunctionDefinition *bind)
{
  for (struct expr *node = chain; node != nullptr; node = node->nextArg)
  {
    if (node->type == SF_VARIABLE)
    {
      if (!ResolveVariable(kindText, node, parameters, wildcard, resolver, data)) return 1;
    }
    else if (node->type == GLOBAL_VARIABLE)
    {
      if (!ResolveGlobalVariableNode(node)) return 1;
    }
    if (resolver != nullptr && resolver(node, data) == -1) return 1;
    if (ResolveChain(kindText, node->argList, parameters, wildcard, resolver, data, bind)) return 1;

    // A bind of a local becomes a PROC_BIND node: the number replaces the name, and the value
    // arguments stay as its list.
    if (node->type == FUNCTION_CALL && bind != nullptr && node->value == bind && node->argList != nullptr &&
        node->argList->type == SYMBOL)
    {
      int local = BindNameIndex(static_cast<SYMBOL_HN *>(node->argList->value));
      // A name the bind check took off the list is no local: its caller has
      // resolved the call itself.
      if (local == 0) continue;
      struct expr *nameNode = node->argList;
      node->argList = nameNode->nextArg;
      // Cut off first, since freeing the name would otherwise take the values along.
      nameNode->nextArg = nullptr;
      FreeExpressionTree(nameNode);
      node->type = PROC_BIND;
      node->value = Words(static_cast<uint16_t>(local), 0, 1);
    }
  }
  return 0;
}

}  // namespace

// Must run before any resolved body is evaluated, as it ties the four node types to their
// evaluators.
void RegisterProcedureAccessTypes(void)
{
  RegisterAccessType(&ParameterRecord, PROC_PARAM, EvaluateParameter);
  RegisterAccessType(&WildcardParameterRecord, PROC_WILD_PARAM, EvaluateWildcardParameter);
  RegisterAccessType(&LocalReadRecord, PROC_GET_BIND, EvaluateLocalRead);
  RegisterAccessType(&LocalWriteRecord, PROC_BIND, EvaluateLocalWrite);
}

// The token must already be the opening parenthesis. The chain passed in is taken over: new names
// are added behind it, and it is freed on an error. An empty list also returns null, so the caller
// has to look at error.
struct expr *ParseParameterList(const char *logicalName, struct scanToken *token, struct expr *parameters,
                                SYMBOL_HN **wildcard, int *minimum, int *maximum, int *error,
                                PARAMETER_NAME_CHECK nameCheck)
{
  *minimum = ArgumentChainLength(parameters);
  *wildcard = nullptr;
  *error = 1;
  struct expr *last = parameters;
  while (last != nullptr && last->nextArg != nullptr) last = last->nextArg;

  auto fail = [&]() -> struct expr * {
    FreeExpressionTree(parameters);
    return nullptr;
  };

  if (token->type != LEFT_PAREN)
  {
    ReportSyntaxError("parameter list");
    return fail();
  }
  bool anyRead = false;
  for (ScanToken(logicalName, token); token->type != RIGHT_PAREN; ScanToken(logicalName, token))
  {
    if (token->type != SF_VARIABLE && token->type != MF_VARIABLE)
    {
      ReportSyntaxError("parameter list");
      return fail();
    }
    auto *name = static_cast<SYMBOL_HN *>(token->value);
    for (struct expr *parameter = parameters; parameter != nullptr; parameter = parameter->nextArg)
    {
      if (parameter->value != name) continue;
      WriteErrorHeader("PRCCODE", 7, 0);
      WriteToLogicalName(LN_WERROR, "Duplicate parameter names not allowed.\n");
      return fail();
    }
    // ParameterPosition gives the wildcard the number after the last regular parameter, which fits
    // only while the wildcard comes last.
    if (*wildcard != nullptr)
    {
      WriteErrorHeader("PRCCODE", 8, 0);
      WriteToLogicalName(LN_WERROR, "No parameters allowed after wildcard parameter.\n");
      return fail();
    }
    if (nameCheck != nullptr && nameCheck(name)) return fail();

    struct expr *node = NewExpressionNode(token->type, name);
    if (last == nullptr) parameters = node;
    else last->nextArg = node;
    last = node;
    // Starting from an empty chain, ?a ?b $?rest ends with a minimum of 2 and a maximum of -1;
    // without the wildcard both are 2.
    if (token->type == MF_VARIABLE) *wildcard = name;
    else ++*minimum;
    AppendPrettyPrintText(" ");
    anyRead = true;
  }
  if (anyRead)
  {
    // The last two appends are the space after the final parameter and the closing parenthesis.
    // Both are taken back and the parenthesis is put again, which closes the gap before it.
    UndoPrettyPrintAppend();
    UndoPrettyPrintAppend();
    AppendPrettyPrintText(")");
  }
  *error = 0;
  *maximum = *wildcard != nullptr ? -1 : *minimum;
  return parameters;
}

// Returns a packed expression that the caller owns, or null on an error. The parameter chain is
// only read and stays the caller's.
struct expr *ParseProcedureBody(const char *kindText, const char *logicalName, struct scanToken *token,
                                struct expr *parameters, SYMBOL_HN *wildcard, VARIABLE_RESOLVER resolver,
                                BIND_CHECK bindCheck, int *localCount, void *resolverData)
{
  // Names left by another body would shift the numbers and the count of the locals.
  FlushBindNameList();
  struct expr *actions = ParseActionSequence(logicalName, token, 1, nullptr);
  if (actions == nullptr)
  {
    FlushBindNameList();
    return nullptr;
  }
  auto fail = [&]() -> struct expr * {
    FlushBindNameList();
    FreeExpressionTree(actions);
    return nullptr;
  };

  if (bindCheck != nullptr)
  {
    bool failed = false;
    // The check comes before the count because it can take names off the list, and the count sizes
    // the array of locals.
    WalkBindCalls(actions, LookupFunction("bind"), bindCheck, resolverData, &failed);
    if (failed) return fail();
  }
  *localCount = CountBindNames();
  if (ResolveBodyVariables(kindText, actions, parameters, wildcard, resolver, resolverData)) return fail();

  // A progn of one action is that action; of none, the constant FALSE.
  struct expr *body = actions;
  if (actions->argList == nullptr)
  {
    FreeExpressionTree(actions);
    body = NewExpressionNode(SYMBOL, FalseAtom);
  }
  else if (actions->argList->nextArg == nullptr)
  {
    body = actions->argList;
    actions->argList = nullptr;
    FreeExpressionTree(actions);
  }
  struct expr *packed = FlattenExpression(body);
  FreeExpressionTree(body);
  FlushBindNameList();
  return packed;
}

// The bind name list must still be that of the expression, as the locals' numbers come from it.
// Nonzero means an error.
int ResolveBodyVariables(const char *kindText, struct expr *expression, struct expr *parameters,
                         SYMBOL_HN *wildcard, VARIABLE_RESOLVER resolver, void *resolverData)
{
  return ResolveChain(kindText, expression, parameters, wildcard, resolver, resolverData, LookupFunction("bind"));
}

// index counts from 1, so 1 gathers all the arguments.
struct expr *NewWildcardArgumentExpression(int index)
{
  return NewExpressionNode(PROC_WILD_PARAM, Words(static_cast<uint16_t>(index), 0, 1));
}

// On an error the caller's state stays in force and no frame is left behind. LeaveProcedureFrame
// must therefore follow only a successful entry; after a failed one it would end the caller's
// frame.
void EnterProcedureFrame(struct expr *arguments, int count, const char *procedureName, const char *kindText,
                         PROCEDURE_PRINTER printer)
{
  struct procedureFrame *frame = NewPoolRecord(procedureFrame);
  frame->arguments = ProcArguments;
  frame->argumentCount = ProcArgumentCount;
  frame->printer = ProcPrinter;
  frame->previous = FrameStack;
  FrameStack = frame;

  int available = ArgumentChainLength(arguments);
  if (count > available) count = available;
  if (count < 0) count = 0;
  size_t bytes = sizeof(DATA_OBJECT) * static_cast<size_t>(count);
  auto *values = count > 0 ? static_cast<DATA_OBJECT *>(GetPoolBlock(bytes)) : nullptr;
  int i = 0;
  for (struct expr *argument = arguments; i < count; argument = argument->nextArg, i++)
  {
    ComputeExpressionValue(argument, &values[i]);
    bool noValue = values[i].type == RVOID;
    if (!noValue && !EvaluationErrorFlag)
    {
      // Held until LeaveProcedureFrame, so evaluating the later arguments cannot leave it
      // unreferenced.
      RetainValue(&values[i]);
      continue;
    }
    if (noValue)
    {
      WriteErrorHeader("PRCCODE", 2, 0);
      WriteToLogicalName(LN_WERROR, "Functions without a return value are illegal as ");
      WriteToLogicalName(LN_WERROR, kindText);
      WriteToLogicalName(LN_WERROR, " arguments.\n");
      FlagEvaluationError(1);
    }
    WriteErrorHeader("PRCCODE", 6, 0);
    WriteToLogicalName(LN_WERROR, "This error occurred while evaluating arguments ");
    WriteToLogicalName(LN_WERROR, "for the ");
    WriteToLogicalName(LN_WERROR, kindText);
    WriteToLogicalName(LN_WERROR, " ");
    WriteToLogicalName(LN_WERROR, procedureName);
    WriteToLogicalName(LN_WERROR, ".\n");
    // Only the values before i were counted up; the one that failed was not.
    for (int j = 0; j < i; j++) ReleaseValue(&values[j]);
    ReturnPoolBlock(values, bytes);
    FrameStack = frame->previous;
    FreePoolRecord(procedureFrame, frame);
    return;
  }

  // Evaluating the arguments may have built the caller's wildcard value or
  // argument expressions; they are the caller's to keep.
  frame->argumentExpressions = ProcArgumentExpressions;
  frame->wildcard = ProcWildcard;
  // Switched only after the last argument, because the argument expressions read the caller's own
  // parameters.
  ProcArguments = values;
  ProcArgumentCount = count;
  ProcArgumentExpressions = nullptr;
  ProcWildcard = nullptr;
  ProcPrinter = printer;
}

void LeaveProcedureFrame(void)
{
  struct procedureFrame *frame = FrameStack;
  if (frame == nullptr) return;
  for (int32_t i = 0; i < ProcArgumentCount; i++) ReleaseValue(&ProcArguments[i]);
  if (ProcArguments != nullptr) ReturnPoolBlock(ProcArguments, sizeof(DATA_OBJECT) * ProcArgumentCount);
  FreeExpressionTree(ProcArgumentExpressions);
  ProcArguments = frame->arguments;
  ProcArgumentCount = frame->argumentCount;
  ProcArgumentExpressions = frame->argumentExpressions;
  // The wildcard's multifield goes to the ephemeral list instead of being freed at once, as values
  // read from it may still share the block.
  if (ProcWildcard != nullptr) FreeWildcard(ProcWildcard);
  ProcWildcard = frame->wildcard;
  ProcPrinter = frame->printer;
  FrameStack = frame->previous;
  FreePoolRecord(procedureFrame, frame);
}

void ExecuteActionBody(struct defmodule *module, struct expr *body, int localCount, DATA_OBJECT *result,
                       PROCEDURE_PRINTER printer)
{
  DATA_OBJECT *savedLocals = ProcLocals;
  size_t bytes = sizeof(DATA_OBJECT) * static_cast<size_t>(localCount > 0 ? localCount : 0);
  DATA_OBJECT *locals = localCount > 0 ? static_cast<DATA_OBJECT *>(GetPoolBlock(bytes)) : nullptr;
  for (int i = 0; i < localCount; i++)
  {
    locals[i].supplementalInfo = nullptr;
    locals[i].type = SYMBOL;
    // Null marks the local as unbound for EvaluateLocalRead, and tells the clean-up below to skip
    // it.
    locals[i].value = nullptr;
    locals[i].next = nullptr;
  }
  ProcLocals = locals;

  struct defmodule *before = QueryCurrentModule();
  if (module != nullptr && module != before) SetCurrentModule(module);
  ComputeExpressionValue(body, result);
  if (EvaluationErrorFlag) SetFalse(result);
  // Compares the current module rather than the argument, so a module change made by the body is
  // undone as well.
  if (QueryCurrentModule() != before) SetCurrentModule(before);

  if (printer != nullptr && HaltFlag)
  {
    WriteErrorHeader("PRCCODE", 4, 0);
    WriteToLogicalName(LN_WERROR, "Execution halted during the actions of ");
    printer();
  }

  // The body returns the wildcard's own multifield: hand it over to the
  // ephemeral list so that it outlives the frame.
  if (ProcWildcard != nullptr && result->type == MULTIFIELD && result->value == ProcWildcard->value.value)
  {
    FreeWildcard(ProcWildcard);
    // Cleared so that LeaveProcedureFrame does not free the record a second time.
    ProcWildcard = nullptr;
  }

  for (int i = 0; i < localCount; i++)
    if (locals[i].value != nullptr) ReleaseValue(&locals[i]);
  if (locals != nullptr) ReturnPoolBlock(locals, bytes);
  ProcLocals = savedLocals;
}

// The chain is built once per frame and freed by LeaveProcedureFrame, so callers must not free it.
// Its multifield nodes point into ProcArguments and are of no use once the frame ends.
struct expr *GetProcArgumentExpressions(void)
{
  if (ProcArgumentCount == 0 || ProcArgumentExpressions != nullptr) return ProcArgumentExpressions;
  struct expr *last = nullptr;
  for (int32_t i = 0; i < ProcArgumentCount; i++)
  {
    DATA_OBJECT *argument = &ProcArguments[i];
    // A multifield argument travels as its value record, range included.
    void *value = argument->type == MULTIFIELD ? static_cast<void *>(argument) : argument->value;
    struct expr *node = NewExpressionNode(argument->type, value);
    if (last == nullptr) ProcArgumentExpressions = node;
    else last->nextArg = node;
    last = node;
  }
  return ProcArgumentExpressions;
}

// Writes for example (a b), with a space before and a newline after; without arguments the
// parentheses are empty.
void PrintProcedureArguments(const char *logicalName)
{
  WriteToLogicalName(logicalName, " (");
  for (int32_t i = 0; i < ProcArgumentCount; i++)
  {
    if (i > 0) WriteToLogicalName(logicalName, " ");
    WriteValue(logicalName, &ProcArguments[i]);
  }
  WriteToLogicalName(logicalName, ")\n");
}
