// exprnpsr.cpp: parses function calls into expression trees: resolves a call's
// name, hands calls to special parsers, gathers arguments, rewrites "$" sequence
// expansion, and checks calls against their restriction strings.
#include "exprnpsr.h"

#include <climits>
#include <cstring>

#include "argacces.h"
#include "constrnt.h"
#include "dffnxfun.h"
#include "evaluatn.h"
#include "genrcfun.h"
#include "memalloc.h"
#include "moduldef.h"
#include "pprint.h"
#include "prntutil.h"
#include "router.h"
#include "symbol.h"

// Turns the text of function calls into expression trees. ParseNamedCall is the centre: it
// resolves the name, lets a special parser or GatherCallArguments read the arguments, rewrites "$"
// arguments and then checks the call; nested calls come back to it through ParseCallAfterParen.
// Parsers return null on failure after reporting the error, and free the partial tree they own.
// The return and break flags are shared state, saved on a stack around the arguments of each call.
short SequenceOperatorRecognition = 0;
short ReturnAllowed = 0;
short BreakAllowed = 0;

namespace
{
// One saved pair of flags; `below` leads to the pair of the enclosing call.
struct ReturnBreakContext
{
  short returnAllowed;
  short breakAllowed;
  ReturnBreakContext *below;
};
ReturnBreakContext *ContextStack = nullptr;
}  // namespace

// Saves the flags but does not change them; the caller sets the new values afterwards. Every push
// needs one pop on each way out, or later calls restore the wrong pair.
void PushReturnBreakContext(void)
{
  auto *context = static_cast<ReturnBreakContext *>(GetPoolBlock(sizeof(ReturnBreakContext)));
  context->returnAllowed = ReturnAllowed;
  context->breakAllowed = BreakAllowed;
  context->below = ContextStack;
  ContextStack = context;
}

void PopReturnBreakContext(void)
{
  ReturnBreakContext *context = ContextStack;
  // With nothing saved, the flags stay as they are.
  if (context == nullptr) return;
  ReturnAllowed = context->returnAllowed;
  BreakAllowed = context->breakAllowed;
  ContextStack = context->below;
  ReturnPoolBlock(context, sizeof(ReturnBreakContext));
}

// Tells a special parser what held outside the call being parsed, since ParseNamedCall has already
// cleared ReturnAllowed itself by then. Without an enclosing context the answer is 0.
short EnclosingReturnAllowed(void)
{
  return ContextStack == nullptr ? 0 : ContextStack->returnAllowed;
}

short EnclosingBreakAllowed(void)
{
  return ContextStack == nullptr ? 0 : ContextStack->breakAllowed;
}

// Any nonzero value is stored as 1. The previous setting is returned so that a caller can put it
// back later.
int ChangeSequenceOperatorRecognition(int value)
{
  int previous = SequenceOperatorRecognition;
  SequenceOperatorRecognition = static_cast<short>(value ? 1 : 0);
  return previous;
}

int GetSequenceOperatorRecognition(void)
{
  VerifyArgumentCount("get-sequence-operator-recognition", EXACTLY, 0);
  return SequenceOperatorRecognition;
}

// Token kinds that stand for themselves as leaf nodes of a call.
static bool IsLeafToken(int type)
{
  switch (type)
  {
    case FLOAT:
    case INTEGER:
    case SYMBOL:
    case STRING:
    case INSTANCE_NAME:
    case GLOBAL_VARIABLE:
    case MF_GLOBAL_VARIABLE:
    case SF_VARIABLE:
    case MF_VARIABLE:
      return true;
    default:
      return false;
  }
}

static void ReportExpectedExpression()
{
  WriteErrorHeader("EXPRNPSR", 2, 1);
  WriteToLogicalName(LN_WERROR, "Expected a constant, variable, or expression.\n");
}

// For use when the opening parenthesis has not been read yet; ParseCallAfterParen is for when it
// has.
EXPRESSION *ParseParenthesizedCall(const char *logicalName)
{
  struct scanToken token;
  ScanToken(logicalName, &token);
  if (token.type != LEFT_PAREN)
  {
    ReportSyntaxError("function calls");
    return nullptr;
  }
  return ParseCallAfterParen(logicalName);
}

EXPRESSION *ParseCallAfterParen(const char *logicalName)
{
  struct scanToken token;
  ScanToken(logicalName, &token);
  if (token.type != SYMBOL)
  {
    WriteErrorHeader("EXPRNPSR", 1, 1);
    WriteToLogicalName(LN_WERROR, "A function name must be a symbol\n");
    return nullptr;
  }
  return ParseNamedCall(logicalName, ValueToString(token.value));
}

// Expects the stream to stand just after the name and reads through the closing parenthesis. The
// returned tree belongs to the caller, and its atoms are not retained here.
EXPRESSION *ParseNamedCall(const char *logicalName, const char *name)
{
  // A name with a module prefix is refused before any lookup.
  if (std::strstr(name, "::") != nullptr)
  {
    ReportBadModuleSpecifier();
    return nullptr;
  }

  struct FunctionDefinition *function = LookupFunction(name);
  DEFGENERIC *generic = LookupVisibleDefgeneric(name);
  DEFFUNCTION *deffunction = nullptr;
  // A deffunction is looked for only when the name is neither a function nor a generic function.
  // If it is both of those, the generic function wins.
  if (function == nullptr && generic == nullptr) deffunction = LookupVisibleDeffunction(name);

  EXPRESSION *call;
  if (deffunction != nullptr) call = NewExpressionNode(DEFFUNCTION_CALL, deffunction);
  else if (generic != nullptr) call = NewExpressionNode(GENERIC_CALL, generic);
  else if (function != nullptr) call = NewExpressionNode(FUNCTION_CALL, function);
  else
  {
    WriteErrorHeader("EXPRNPSR", 3, 1);
    WriteToLogicalName(LN_WERROR, "Missing function declaration for ");
    WriteToLogicalName(LN_WERROR, name);
    WriteToLogicalName(LN_WERROR, ".\n");
    return nullptr;
  }

  // "return" and "break" are not allowed inside arguments unless a special parser turns them on
  // again, so the outer permission is saved and both flags are cleared.
  PushReturnBreakContext();
  ReturnAllowed = 0;
  BreakAllowed = 0;

  struct FunctionDefinition *expansionCall = LookupFunction("(expansion-call)");
  struct FunctionDefinition *expand = LookupFunction("expand$");

  // The node type is tested as well because `function` can be set while the call went to a generic
  // function of the same name.
  if (call->type == FUNCTION_CALL && function->parser != nullptr)
  {
    // The special parser takes over the node. When it returns null nothing is freed here, so it
    // must have disposed of the node itself.
    call = function->parser(call, logicalName);
    PopReturnBreakContext();
    if (call == nullptr) return nullptr;
    if (ReplaceSequenceOperators(call->argList, call, expansionCall, expand))
    {
      FreeExpressionTree(call);
      return nullptr;
    }
    // Calls read by a special parser return without the restriction check below; checking their
    // form is up to that parser.
    return call;
  }

  call = GatherCallArguments(call, logicalName);
  // The flags are restored before the result is tested, so a failed parse leaves the stack
  // balanced too.
  PopReturnBreakContext();
  if (call == nullptr) return nullptr;

  if (ReplaceSequenceOperators(call->argList, call, expansionCall, expand))
  {
    FreeExpressionTree(call);
    return nullptr;
  }

  // After the rewrite the real call sits one level down, and its number of arguments depends on
  // how many values the "$" arguments hold at run time, so it cannot be counted now.
  if (call->type == FUNCTION_CALL && expansionCall != nullptr && call->value == expansionCall) return call;

  if (call->type == FUNCTION_CALL && StaticCheckingEnabled())
  {
    if (CheckCallAgainstRestrictions(call, function->restrictions, name))
    {
      FreeExpressionTree(call);
      return nullptr;
    }
  }
  else if (call->type == DEFFUNCTION_CALL)
  {
    // This check returns zero on failure, the reverse of CheckCallAgainstRestrictions. It runs
    // whether or not static checking is on.
    if (!CheckDeffunctionArgCount(deffunction, ArgumentChainLength(call->argList)))
    {
      FreeExpressionTree(call);
      return nullptr;
    }
  }
  return call;
}

// Appends arguments to `callNode`, which must come without any, and owns the node until it
// returns: on error the node and all arguments gathered so far are freed.
EXPRESSION *GatherCallArguments(EXPRESSION *callNode, const char *logicalName)
{
  EXPRESSION *last = nullptr;
  for (;;)
  {
    AppendPrettyPrintText(" ");
    int error = 0;
    EXPRESSION *argument = ParseOneArgument(logicalName, &error);
    if (error)
    {
      FreeExpressionTree(callNode);
      return nullptr;
    }
    if (argument == nullptr)
    {
      // The two undone pieces are the parenthesis just scanned and the space put in before it, so
      // "(f a )" is kept as "(f a)".
      UndoPrettyPrintAppend();
      UndoPrettyPrintAppend();
      AppendPrettyPrintText(")");
      return callNode;
    }
    if (last == nullptr) callNode->argList = argument;
    else last->nextArg = argument;
    last = argument;
  }
}

// Null has two meanings, told apart by the flag: 0 means the closing parenthesis was reached, 1
// means an error that has already been reported.
EXPRESSION *ParseOneArgument(const char *logicalName, int *errorFlag)
{
  struct scanToken token;
  *errorFlag = 0;
  ScanToken(logicalName, &token);
  if (token.type == RIGHT_PAREN) return nullptr;
  if (IsLeafToken(token.type)) return NewExpressionNode(token.type, token.value);
  if (token.type == LEFT_PAREN)
  {
    EXPRESSION *call = ParseCallAfterParen(logicalName);
    if (call == nullptr) *errorFlag = 1;
    return call;
  }
  ReportExpectedExpression();
  *errorFlag = 1;
  return nullptr;
}

// Here null always means an error, and a closing parenthesis is one too. A caller that has read a
// token already passes it in; with null a fresh one is scanned.
EXPRESSION *ParseOperand(const char *logicalName, struct scanToken *token)
{
  struct scanToken fresh;
  if (token == nullptr)
  {
    ScanToken(logicalName, &fresh);
    token = &fresh;
  }
  if (IsLeafToken(token->type)) return NewExpressionNode(token->type, token->value);
  if (token->type == LEFT_PAREN) return ParseCallAfterParen(logicalName);
  ReportExpectedExpression();
  return nullptr;
}

// Collects actions as arguments of one "progn" call. Reading stops at `endWord` or at the first
// token that cannot start an action, and that token is left in `token` for the caller to judge. An
// empty sequence gives a "progn" without arguments. With `scanFirst` zero, the token passed in is
// used as the first one.
EXPRESSION *ParseActionSequence(const char *logicalName, struct scanToken *token, int scanFirst,
                                const char *endWord)
{
  EXPRESSION *progn = NewExpressionNode(FUNCTION_CALL, LookupFunction("progn"));
  EXPRESSION *last = nullptr;
  bool first = true;
  for (;;)
  {
    if (!first || scanFirst) ScanToken(logicalName, token);
    first = false;
    // This test comes before the leaf test, since the end word is a symbol and would otherwise be
    // taken as an action.
    if (token->type == SYMBOL && endWord != nullptr && std::strcmp(ValueToString(token->value), endWord) == 0)
      break;
    EXPRESSION *action;
    if (IsLeafToken(token->type))
      action = NewExpressionNode(token->type, token->value);
    else if (token->type == LEFT_PAREN)
    {
      action = ParseCallAfterParen(logicalName);
      if (action == nullptr)
      {
        // Overwrites the token that began the failed call, so the caller cannot take it for the
        // one that ended the sequence.
        token->type = UNKNOWN_VALUE;
        FreeExpressionTree(progn);
        return nullptr;
      }
    }
    else
      break;
    if (last == nullptr) progn->argList = action;
    else last->nextArg = action;
    last = action;
    PrettyPrintNewLine();
  }
  if (ReplaceSequenceOperators(progn->argList, progn, LookupFunction("(expansion-call)"),
                               LookupFunction("expand$")))
  {
    FreeExpressionTree(progn);
    return nullptr;
  }
  return progn;
}

static bool IsCallNode(EXPRESSION *node)
{
  return node->type == FUNCTION_CALL || node->type == GENERIC_CALL || node->type == DEFFUNCTION_CALL;
}

// Gives an empty text for generic function and deffunction calls, so a message about them carries
// no name.
static const char *CalledFunctionName(EXPRESSION *callNode)
{
  if (callNode->type != FUNCTION_CALL || callNode->value == nullptr) return "";
  return FunctionNameText(static_cast<struct FunctionDefinition *>(callNode->value));
}

static void ReportSequenceOperatorMisuse(EXPRESSION *callNode)
{
  WriteErrorHeader("EXPRNPSR", 4, 0);
  WriteToLogicalName(LN_WERROR, "$ Sequence operator not a valid argument for ");
  WriteToLogicalName(LN_WERROR, CalledFunctionName(callNode));
  WriteToLogicalName(LN_WERROR, ".\n");
}

// Rewrites in place and returns 1 after reporting a misuse. For example (f $?a b) becomes an
// expansion call whose single argument is f with (expand$ ?a) and b. The address of `callNode`
// stays the root of the result, so callers keep their pointer.
int ReplaceSequenceOperators(EXPRESSION *arguments, EXPRESSION *callNode,
                             struct FunctionDefinition *expansionCallFunction,
                             struct FunctionDefinition *expandFunction)
{
  for (EXPRESSION *node = arguments; node != nullptr; node = node->nextArg)
  {
    // With recognition off, a multifield variable is passed as one ordinary value. Global
    // multifield variables are not affected by this switch.
    if (!SequenceOperatorRecognition && node->type == MF_VARIABLE) node->type = SF_VARIABLE;
    bool isExpansion = node->type == MF_VARIABLE || node->type == MF_GLOBAL_VARIABLE ||
                       (node->type == FUNCTION_CALL && expandFunction != nullptr && node->value == expandFunction);
    if (isExpansion)
    {
      // Generic function and deffunction calls are not refused here; only function records carry
      // the sequenceuseok permission.
      bool refused = callNode->type == FUNCTION_CALL && (callNode->value == nullptr ||
                     !static_cast<struct FunctionDefinition *>(callNode->value)->sequenceuseok);
      // Without the expansion functions registered no call can take "$" arguments.
      if (refused || expansionCallFunction == nullptr || expandFunction == nullptr)
      {
        ReportSequenceOperatorMisuse(callNode);
        return 1;
      }
      // A second "$" argument of the same call finds the node already converted, so the call is
      // wrapped once.
      if (!(callNode->type == FUNCTION_CALL && callNode->value == expansionCallFunction))
      {
        // The original call moves to a new inner node and the old node becomes the wrapper.
        // Sibling links of the arguments are untouched, so the loop can continue along them.
        EXPRESSION *inner = NewExpressionNode(callNode->type, callNode->value);
        inner->argList = callNode->argList;
        callNode->type = FUNCTION_CALL;
        callNode->value = expansionCallFunction;
        callNode->argList = inner;
      }
      if (node->type == MF_VARIABLE || node->type == MF_GLOBAL_VARIABLE)
      {
        // The inner variable gets the single-value type, so the walk into its new parent below
        // does not take it for another expansion.
        EXPRESSION *variable =
            NewExpressionNode(node->type == MF_VARIABLE ? SF_VARIABLE : GLOBAL_VARIABLE, node->value);
        node->type = FUNCTION_CALL;
        node->value = expandFunction;
        node->argList = variable;
      }
    }
    if (node->argList != nullptr)
    {
      // Arguments below a node that is not a call are charged to the nearest enclosing call, which
      // is the one that would be wrapped or refused.
      EXPRESSION *enclosing = IsCallNode(node) ? node : callNode;
      if (ReplaceSequenceOperators(node->argList, enclosing, expansionCallFunction, expandFunction)) return 1;
    }
  }
  return 0;
}

// A count is a single character, so a written limit goes no higher than 9. `out` is left unset
// when false is returned.
static bool ReadCountChar(char c, int unlimited, int *out)
{
  if (c >= '0' && c <= '9')
  {
    *out = c - '0';
    return true;
  }
  if (c == '*')
  {
    *out = unlimited;
    return true;
  }
  return false;
}

// Returns 1 after reporting the first violation. The string holds minimum, maximum, a default
// letter and then one letter per position. With "13*is" one to three arguments are allowed, the
// first is checked against 'i', the second against 's' and the third against 'u'.
int CheckCallAgainstRestrictions(EXPRESSION *callNode, const char *restrictions, const char *name)
{
  if (restrictions == nullptr) return 0;
  int minimum, maximum;
  // A string without readable counts switches off all checks, types included. Returning here also
  // keeps an empty string from being read past its end.
  if (!ReadCountChar(restrictions[0], -1, &minimum)) return 0;
  // '*' as the maximum sets no bound, as the run-time count check has none.
  if (!ReadCountChar(restrictions[1], INT_MAX, &maximum)) return 0;

  int count = ArgumentChainLength(callNode->argList);
  // Equal limits get the "exactly" message. With '*' the limits are -1 and INT_MAX, which no
  // argument count can violate.
  if (minimum == maximum)
  {
    if (count != minimum)
    {
      ReportArgumentCountError(name, EXACTLY, minimum);
      return 1;
    }
  }
  else if (count < minimum)
  {
    ReportArgumentCountError(name, AT_LEAST, minimum);
    return 1;
  }
  else if (count > maximum)
  {
    ReportArgumentCountError(name, NO_MORE_THAN, maximum);
    return 1;
  }

  int defaultLetter = 'u';
  const char *letters = "";
  // The per-position letters begin at index 3, which may be looked at only if index 2 is not the
  // terminator.
  if (restrictions[2] != '\0')
  {
    if (restrictions[2] != '*') defaultLetter = restrictions[2];
    letters = restrictions + 3;
  }
  int position = 1;
  for (EXPRESSION *argument = callNode->argList; argument != nullptr; argument = argument->nextArg, position++)
  {
    int letter = defaultLetter;
    if (*letters != '\0')
    {
      // A '*' keeps the default for this position but still uses up its place. Once the letters
      // run out, the default applies to all further arguments.
      if (*letters != '*') letter = *letters;
      letters++;
    }
    if (ArgumentViolatesRestriction(argument, letter))
    {
      ReportArgumentTypeError(name, position, RestrictionLetterText(letter));
      return 1;
    }
  }
  return 0;
}

// Reads constants from a text into a chain the caller must free. Null text or text without tokens
// gives null with the flag at 0, so success has to be judged by the flag and not by the result.
EXPRESSION *ReadConstantArgumentList(const char *text, int *errorFlag)
{
  static const char *const SourceName = "***NELKOFNXARGS***";
  *errorFlag = 0;
  if (text == nullptr) return nullptr;
  // If the string source cannot be opened there is nothing to close. After this point both ways
  // out must call EndStringInput.
  if (!BeginStringInput(SourceName, text, 0))
  {
    WriteErrorHeader("EXPRNPSR", 6, 0);
    WriteToLogicalName(LN_WERROR, "Cannot read arguments for external call.\n");
    *errorFlag = 1;
    return nullptr;
  }
  EXPRESSION *head = nullptr, *last = nullptr;
  struct scanToken token;
  for (;;)
  {
    ScanToken(SourceName, &token);
    if (token.type == END_OF_INPUT) break;
    if (token.type == SYMBOL || token.type == STRING || token.type == FLOAT || token.type == INTEGER ||
        token.type == INSTANCE_NAME)
    {
      EXPRESSION *node = NewExpressionNode(token.type, token.value);
      if (last == nullptr) head = node;
      else last->nextArg = node;
      last = node;
      continue;
    }
    WriteErrorHeader("EXPRNPSR", 7, 0);
    WriteToLogicalName(LN_WERROR, "Only constant arguments allowed for external NELKO function call.\n");
    // The constants read before the bad token are dropped, so the caller never gets a partial
    // list.
    FreeExpressionTree(head);
    EndStringInput(SourceName);
    *errorFlag = 1;
    return nullptr;
  }
  EndStringInput(SourceName);
  return head;
}
