// miscfun.cpp: the miscellaneous functions. (expansion-call) is what the
// parser wraps around a call that has expand$ arguments: it evaluates them,
// splices their fields into a copy of the call's arguments, checks the new
// count and then makes the call.
#include "miscfun.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "argacces.h"
#include "dffnxfun.h"
#include "expressn.h"
#include "exprnpsr.h"
#include "extnfunc.h"
#include "memalloc.h"
#include "multifld.h"
#include "prntutil.h"
#include "router.h"
#include "symbol.h"
#include "sysdep.h"

namespace
{
// The gensym counter: never reset, not by clear nor by reset.
int32_t GensymCounter = 1;

// Every failure path of the expansion functions goes through here, so a caller that ignores the
// error flag still reads a defined value. Only type and value are set, which is enough for a
// symbol; begin and end keep what they held.
void SetFalse(DATA_OBJECT *result)
{
  result->type = SYMBOL;
  result->value = FalseAtom;
}

// The next gensym text, the counter rising past it.
void NextGensymText(char *text, size_t size)
{
  // The longest text, "gen-2147483648", takes 15 bytes with its terminator, well inside the
  // 32-byte buffers of both callers.
  std::snprintf(text, size, "gen%ld", static_cast<long>(GensymCounter));
  // The addition is done unsigned because signed overflow is undefined: past 2147483647 the
  // counter turns negative instead, and the texts go on as gen-2147483648.
  GensymCounter = static_cast<int32_t>(static_cast<uint32_t>(GensymCounter) + 1u);
}

// Memory figures beyond the range of an integer are given as its largest.
int32_t IntegerFigure(int64_t figure)
{
  // A figure of 3000000000 comes back as 2147483647; without the test the cast would turn it into
  // a negative number.
  return figure > INT32_MAX ? INT32_MAX : static_cast<int32_t>(figure);
}

// Built once per expansion and passed down the recursion, so that the two definitions are looked
// up a single time and all nesting levels collect into the same held list.
struct Expansion
{
  // Matched by address against the value of each call node, not by name.
  struct FunctionDefinition *expand;
  // Takes the place of expand$ in a node whose expansion failed.
  struct FunctionDefinition *setError;
  // The multifields spliced in, held until the call has been made so that
  // the constants taken from them stay alive.
  std::vector<DATA_OBJECT> held;
};

// Expands the expand$ calls of a chain in place, left to right and inside
// nested calls; false when one failed (its node then raises the error when
// the call evaluates it, and the rest of the chain is left as it is).
bool ExpandArguments(EXPRESSION **link, DATA_OBJECT *scratch, Expansion &expansion)
{
  // The walk holds the address of the link rather than the node, so the head of a list and a
  // middle node are replaced in the same way.
  while (*link != nullptr)
  {
    EXPRESSION *node = *link;
    if (node->type != FUNCTION_CALL || node->value != expansion.expand)
    {
      // Descends into the arguments of an ordinary call. A failure inside stops the outer levels
      // too, since each of them returns false at once.
      if (node->argList != nullptr && !ExpandArguments(&node->argList, scratch, expansion)) return false;
      link = &node->nextArg;
      continue;
    }
    // The argument's value is needed before its expression goes; clearing argList afterwards keeps
    // the later free of the node from reaching the same tree twice.
    ComputeExpressionValue(node->argList, scratch);
    FreeExpressionTree(node->argList);
    node->argList = nullptr;
    if (EvaluationErrorFlag || scratch->type != MULTIFIELD)
    {
      // When evaluation has already failed, the error has its own cause, so the type message is
      // given only for a value that is merely not a multifield.
      if (!EvaluationErrorFlag) ReportRestrictionTypeError("expand$", 1);
      // The node stays a function call, now without arguments, to (set-evaluation-error). The
      // flags are cleared below so that the enclosing call can start evaluating and meet the error
      // at this argument.
      node->value = expansion.setError;
      FlagEvaluationError(0);
      SetHaltFlag(0);
      return false;
    }
    // Retained before the fields are read into new nodes; ExpandFuncCall pairs this with one
    // release for each held entry.
    RetainValue(scratch);
    expansion.held.push_back(*scratch);
    auto *fields = static_cast<struct multifieldBlock *>(scratch->value)->fields;
    // The rest of the chain is saved and cut off first, otherwise freeing the node could take the
    // following arguments with it.
    EXPRESSION *rest = node->nextArg;
    node->nextArg = nullptr;
    FreeExpressionTree(node);
    // For (f a (expand$ (create$ b c)) d) the node gives way to b and c, and the chain becomes a b
    // c d. An empty multifield has end below begin, so the argument simply vanishes. The link ends
    // after the last new node, so spliced fields are not scanned again.
    for (int32_t i = scratch->begin; i <= scratch->end; i++)
    {
      *link = NewExpressionNode(fields[i].type, fields[i].value);
      link = &(*link)->nextArg;
    }
    *link = rest;
  }
  return true;
}

void WriteOption(const char *text, const char *value)
{
  WriteToLogicalName(LN_WDISPLAY, text);
  WriteToLogicalName(LN_WDISPLAY, value);
}
}  // namespace

// ExpandFuncCall finds expand$ and (set-evaluation-error) by the names given here, so a change of
// either name must be made in both places.
void RegisterMiscFunctions(void)
{
  RegisterRestrictedFunction("gensym", 'w', NELKO_FN(GensymFunction), "GensymFunction", "00");
  RegisterRestrictedFunction("gensym*", 'w', NELKO_FN(GensymStarFunction), "GensymStarFunction", "00");
  RegisterRestrictedFunction("setgen", 'l', NELKO_FN(SetgenFunction), "SetgenFunction", "11i");
  RegisterRestrictedFunction("system", 'v', NELKO_FN(gensystem), "gensystem", "1*k");
  RegisterRestrictedFunction("length", 'l', NELKO_FN(LengthFunction), "LengthFunction", "11q");
  RegisterRestrictedFunction("length$", 'l', NELKO_FN(LengthFunction), "LengthFunction", "11q");
  RegisterRestrictedFunction("time", 'd', NELKO_FN(gentime), "gentime", "00");
  RegisterRestrictedFunction("random", 'l', NELKO_FN(RandomFunction), "RandomFunction", "00");
  RegisterRestrictedFunction("seed", 'v', NELKO_FN(SeedFunction), "SeedFunction", "11i");
  RegisterRestrictedFunction("conserve-mem", 'v', NELKO_FN(ConserveMemCommand), "ConserveMemCommand", "11w");
  RegisterRestrictedFunction("release-mem", 'l', NELKO_FN(ReleaseMemCommand), "ReleaseMemCommand", "00");
  RegisterRestrictedFunction("mem-used", 'l', NELKO_FN(MemUsedCommand), "MemUsedCommand", "00");
  RegisterRestrictedFunction("mem-requests", 'l', NELKO_FN(MemRequestsCommand), "MemRequestsCommand", "00");
  RegisterRestrictedFunction("options", 'v', NELKO_FN(OptionsCommand), "OptionsCommand", "00");
  RegisterRestrictedFunction("(expansion-call)", 'u', NELKO_FN(ExpandFuncCall), "ExpandFuncCall", nullptr);
  RegisterRestrictedFunction("expand$", 'u', NELKO_FN(DummyExpandFuncMultifield), "DummyExpandFuncMultifield",
                             "11m");
  SetFunctionExpansionFlags("expand$", 0, 0);
  RegisterRestrictedFunction("(set-evaluation-error)", 'w', NELKO_FN(CauseEvaluationError), "CauseEvaluationError",
                             nullptr);
  RegisterRestrictedFunction("set-sequence-operator-recognition", 'b', NELKO_FN(SetSORCommand), "SetSORCommand",
                             "11w");
  RegisterRestrictedFunction("get-sequence-operator-recognition", 'b', NELKO_FN(GetSequenceOperatorRecognition),
                             "GetSequenceOperatorRecognition", "00");
  RegisterRestrictedFunction("get-function-restrictions", 's', NELKO_FN(GetFunctionRestrictions),
                             "GetFunctionRestrictions", "11w");
  RegisterRestrictedFunction("create$", 'm', NELKO_FN(CreateFunction), "CreateFunction", nullptr);
  RegisterRestrictedFunction("mv-append", 'm', NELKO_FN(CreateFunction), "CreateFunction", nullptr);
  RegisterRestrictedFunction("apropos", 'v', NELKO_FN(AproposCommand), "AproposCommand", "11w");
}

// The text may belong to a symbol that already exists, in which case that symbol is returned;
// GensymStarFunction is the one that checks.
void *GensymFunction(void)
{
  char text[32];
  VerifyArgumentCount("gensym", EXACTLY, 0);
  NextGensymText(text, sizeof text);
  return InternSymbol(text);
}

void *GensymStarFunction(void)
{
  char text[32];
  VerifyArgumentCount("gensym*", EXACTLY, 0);
  // With the counter at 5 and gen5 and gen6 already known, the loop stops at gen7 and leaves the
  // counter at 8.
  do NextGensymText(text, sizeof text);
  while (LookUpSymbol(text) != nullptr);
  return InternSymbol(text);
}

// Any failure returns the counter unchanged. A lower number than the current one is accepted, so
// gensym can then repeat earlier texts; after (setgen 100) the next one is gen100.
int32_t SetgenFunction(void)
{
  DATA_OBJECT value;
  if (VerifyArgumentCount("setgen", EXACTLY, 1) == -1) return GensymCounter;
  if (!VerifyArgumentType("setgen", 1, INTEGER, &value)) return GensymCounter;
  int32_t wanted = ValueToLong(value.value);
  if (wanted < 1)
  {
    ReportArgumentTypeError("setgen", 1, "number (greater than or equal to 1)");
    return GensymCounter;
  }
  GensymCounter = wanted;
  return GensymCounter;
}

// Serves length and length$, with messages that say length$ for both. A failure gives -1, which no
// real length can be.
int32_t LengthFunction(void)
{
  if (VerifyArgumentCount("length$", EXACTLY, 1) == -1) return -1;
  DATA_OBJECT value;
  // Fetched without a type check because three types are accepted; text is measured in bytes, a
  // multifield by its range, so begin 2 and end 4 give 3 and an empty one, 0 to -1, gives 0.
  RtnUnknown(1, &value);
  if (value.type == STRING || value.type == SYMBOL)
    return static_cast<int32_t>(std::strlen(ValueToString(value.value)));
  if (value.type == MULTIFIELD) return value.end - value.begin + 1;
  FlagEvaluationError(1);
  ReportRestrictionTypeError("length$", 1);
  return -1;
}

int32_t RandomFunction(void)
{
  if (VerifyArgumentCount("random", EXACTLY, 0) == -1) return 0;
  return SystemRandom();
}

void SeedFunction(void)
{
  DATA_OBJECT value;
  if (VerifyArgumentCount("seed", EXACTLY, 1) == -1) return;
  if (!VerifyArgumentType("seed", 1, INTEGER, &value)) return;
  // Only the low 16 bits count: 65537 seeds like 1, and -1 like 65535.
  SystemSeedRandom(static_cast<uint16_t>(ValueToLong(value.value)));
}

void ConserveMemCommand(void)
{
  DATA_OBJECT value;
  if (VerifyArgumentCount("conserve-mem", EXACTLY, 1) == -1) return;
  if (!VerifyArgumentType("conserve-mem", 1, SYMBOL, &value)) return;
  const char *text = ValueToString(value.value);
  // The comparison is case-sensitive; any other symbol is reported and the setting stays as it
  // was.
  if (std::strcmp(text, "on") == 0) SetMemoryConservation(1);
  else if (std::strcmp(text, "off") == 0) SetMemoryConservation(0);
  else ReportArgumentTypeError("conserve-mem", 1, "symbol with value on or off");
}

int32_t ReleaseMemCommand(void)
{
  if (VerifyArgumentCount("release-mem", EXACTLY, 0) == -1) return 0;
  // The result is the figure returned by the release, limited to the integer range.
  return IntegerFigure(ReleasePooledMemory(-1, 0));
}

int32_t MemUsedCommand(void)
{
  if (VerifyArgumentCount("mem-used", EXACTLY, 0) == -1) return 0;
  return IntegerFigure(MemoryBytesInUse());
}

int32_t MemRequestsCommand(void)
{
  if (VerifyArgumentCount("mem-requests", EXACTLY, 0) == -1) return 0;
  return IntegerFigure(MemoryRequestCount());
}

// The report is fixed text, not read from the build or the running system, so a changed feature
// needs its row changed by hand.
void OptionsCommand(void)
{
  static const char *const On = "ON\n";
  static const char *const Off = "OFF\n";
  static const struct
  {
    const char *text;
    const char *value;
  } Report[] = {
      {"ANSI Compiler is ", On},
      {"Defrule construct is ", On},
      {"  Conflict resolution strategies are ", On},
      {"  Dynamic salience is ", On},
      {"  Incremental reset is ", On},
      {"  Logical dependencies (truth maintenance) are ", On},
      {"Defmodule construct is ", On},
      {"Deftemplate construct is ", On},
      {"  Deffacts construct is ", On},
      {"Defglobal construct is ", On},
      {"Deffunction construct is ", On},
      {"Defgeneric/Defmethod constructs are ", On},
      {"  Imperative methods are ", On},
      {"Object System is ", On},
      {"  Definstances construct is ", On},
      {"  Imperative (around/shadowed) message-handlers are ", On},
      {"  Auxiliary (before/after) message-handlers are ", On},
      {"  Instance-set queries are ", On},
      {"  Direct pattern-matching on instances is ", On},
      {"  Binary loading of instances is ", On},
      {"  Binary saving of instances is ", On},
      {"Extended math package is ", On},
      {"Text processing package is ", On},
      {"Help system is ", On},
  };
  // Kept apart from the first table because the bload line, whose value is neither ON nor OFF, is
  // printed between them.
  static const struct
  {
    const char *text;
    const char *value;
  } Rest[] = {
      {"EMACS Editor is ", Off},
      {"Construct compiler is ", On},
      {"Basic I/O is ", On},
      {"Extended I/O is ", On},
      {"String function package is ", On},
      {"Multifield function package is ", On},
      {"Debugging functions are ", On},
      {"Block memory is ", Off},
      {"Window Interface flag is ", Off},
      {"Short link names are ", Off},
      {"Developer flag is ", Off},
      {"Run time module is ", Off},
  };
  if (VerifyArgumentCount("options", EXACTLY, 0) == -1) return;
  WriteToLogicalName(LN_WDISPLAY, "Machine type: ");
  WriteOption("IBM PC with Microsoft C", "\n");
  for (const auto &line : Report) WriteOption(line.text, line.value);
  WriteToLogicalName(LN_WDISPLAY, "Bload capability is ");
  WriteOption("BLOAD AND BSAVE", "\n");
  for (const auto &line : Rest) WriteOption(line.text, line.value);
}

// The wrapped call is the wrapper's first argument. Expansion works on a duplicate of its
// arguments, so the stored expression keeps its expand$ calls and can be evaluated again with
// other values.
void ExpandFuncCall(DATA_OBJECT *result)
{
  EXPRESSION *wrapped = CurrentCallExpression->argList;
  SetFalse(result);
  if (wrapped == nullptr) return;

  Expansion expansion{LookupFunction("expand$"), LookupFunction("(set-evaluation-error)"), {}};
  EXPRESSION *arguments = DuplicateExpression(wrapped->argList);
  DATA_OBJECT scratch;
  // The result is not needed here: after a failure the list holds a (set-evaluation-error) call,
  // which raises the error when the new call evaluates its arguments.
  ExpandArguments(&arguments, &scratch, expansion);
  EXPRESSION *call = NewExpressionNode(wrapped->type, wrapped->value);
  call->argList = arguments;

  // The number of arguments is known only now, after splicing, so it is checked at each call.
  // Types of call other than the two below go ahead without a count check here.
  int count = ArgumentChainLength(arguments);
  bool fits = true;
  if (wrapped->type == FUNCTION_CALL)
  {
    auto *function = static_cast<struct FunctionDefinition *>(wrapped->value);
    fits = CheckRestrictionCount(FunctionNameText(function), function->restrictions, count) != 0;
  }
  else if (wrapped->type == DEFFUNCTION_CALL)
  {
    fits = CheckDeffunctionArgCount(static_cast<DEFFUNCTION *>(wrapped->value), count) != 0;
    if (!fits) FlagEvaluationError(1);
  }
  if (fits) ComputeExpressionValue(call, result);
  else SetFalse(result);
  // The copy is freed and the held multifields released only after the call, since its constants
  // come from them.
  FreeExpressionTree(call);
  for (DATA_OBJECT &held : expansion.held) ReleaseValue(&held);
}

// Reached when an expand$ node is itself evaluated instead of being spliced away by
// ExpandArguments.
void DummyExpandFuncMultifield(DATA_OBJECT *result)
{
  SetFalse(result);
  FlagEvaluationError(1);
  WriteErrorHeader("MISCFUN", 1, 0);
  WriteToLogicalName(LN_WERROR, "expand$ must be used in the argument list of a function call.\n");
}

// ExpandArguments puts a call to this where an expand$ failed; the flag set here is what makes the
// enclosing call fail.
void *CauseEvaluationError(void)
{
  FlagEvaluationError(1);
  return FalseAtom;
}

int SetSORCommand(void)
{
  DATA_OBJECT value;
  if (VerifyArgumentCount("set-sequence-operator-recognition", EXACTLY, 1) == -1 ||
      !VerifyArgumentType("set-sequence-operator-recognition", 1, SYMBOL, &value))
    return SequenceOperatorRecognition;
  // Symbols are compared by address, and everything except FALSE switches recognition on, even a
  // symbol such as off.
  return ChangeSequenceOperatorRecognition(value.value != FalseAtom);
}

void *GetFunctionRestrictions(void)
{
  DATA_OBJECT value;
  if (VerifyArgumentCount("get-function-restrictions", EXACTLY, 1) == -1 ||
      !VerifyArgumentType("get-function-restrictions", 1, SYMBOL, &value))
    return InternSymbol("");
  struct FunctionDefinition *function = LookupFunction(ValueToString(value.value));
  if (function == nullptr)
  {
    ReportCannotFind("function", ValueToString(value.value));
    FlagEvaluationError(1);
    return InternSymbol("");
  }
  // A function registered without restrictions, such as create$, shows as 0**, while random shows
  // its own 00.
  return InternSymbol(function->restrictions != nullptr ? function->restrictions : "0**");
}

// Also runs mv-append. The argument chain is handed over unevaluated, and gathering it into one
// multifield does all the work.
void CreateFunction(DATA_OBJECT *result)
{
  EvaluateIntoMultifield(result, CurrentCallExpression->argList, 1);
}

void AproposCommand(void)
{
  DATA_OBJECT value;
  if (VerifyArgumentCount("apropos", EXACTLY, 1) == -1 || !VerifyArgumentType("apropos", 1, SYMBOL, &value)) return;
  const char *text = ValueToString(value.value);
  size_t length = std::strlen(text);
  // Each step passes the previous match back in to continue from it; null starts the search, and a
  // null result ends it.
  for (SYMBOL_HN *symbol = NextMatchingSymbol(text, length, nullptr, 1); symbol != nullptr;
       symbol = NextMatchingSymbol(text, length, symbol, 1))
  {
    WriteToLogicalName(LN_WDISPLAY, ValueToString(symbol));
    WriteToLogicalName(LN_WDISPLAY, "\n");
  }
}
