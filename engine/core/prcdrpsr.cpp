// prcdrpsr.cpp: the special parsers of the control functions, which build the
// argument layouts the run-time functions expect and decide where return and
// break are allowed, and the bind-name list, in the order the names were
// first met in the body being parsed.
#include "prcdrpsr.h"

#include <cstring>

#include "constrnt.h"
#include "cstrnops.h"
#include "cstrnutl.h"
#include "evaluatn.h"
#include "expressn.h"
#include "exprnpsr.h"
#include "extnfunc.h"
#include "globldef.h"
#include "memalloc.h"
#include "pprint.h"
#include "prntutil.h"
#include "router.h"
#include "scanner.h"
#include "symbol.h"

// Head of the list, which owns its nodes and their constraint records. Positions count from 1 and
// follow first appearance, but they can still shift while a body is being parsed, because
// ParseLoopForCount puts a loop's names in front of those already there.
static struct bindNameNode *BindNameList = nullptr;

struct bindNameNode *GetBindNameList(void)
{
  return BindNameList;
}

// Replaces the head and frees nothing. A caller that sets a new list must keep the old head from
// GetBindNameList and put it back or join it on, as ParseLoopForCount does.
void SetBindNameList(struct bindNameNode *list)
{
  BindNameList = list;
}

static void FreeBindNameNode(struct bindNameNode *node)
{
  // The constraint can be null here, for a name bound without a value.
  ReleaseConstraintRecord(node->constraint);
  FreePoolRecord(bindNameNode, node);
}

void FlushBindNameList(void)
{
  while (BindNameList != nullptr)
  {
    struct bindNameNode *next = BindNameList->next;
    FreeBindNameNode(BindNameList);
    BindNameList = next;
  }
}

int BindNameListEmpty(void)
{
  return BindNameList == nullptr;
}

// Names are compared by address, so the argument must be the interned symbol. With ?x and ?y bound
// in that order, ?y gives 2; 0 is left free to mean that the name is not bound.
int BindNameIndex(SYMBOL_HN *name)
{
  int position = 1;
  for (struct bindNameNode *node = BindNameList; node != nullptr; node = node->next, position++)
    if (node->name == name) return position;
  return 0;
}

// Null has two meanings: the name is not in the list, or it is there without a constraint.
// BindNameIndex tells them apart.
struct constraintRecord *LookupBindNameConstraints(SYMBOL_HN *name)
{
  for (struct bindNameNode *node = BindNameList; node != nullptr; node = node->next)
    if (node->name == name) return node->constraint;
  return nullptr;
}

// Counts nodes, not distinct names: a name bound both inside a loop-for-count and before it has
// two nodes once the lists are joined.
int CountBindNames(void)
{
  int count = 0;
  for (struct bindNameNode *node = BindNameList; node != nullptr; node = node->next) count++;
  return count;
}

// Takes over the constraint, which is either stored in the node or released after it has been
// merged. A name met again keeps its first position, so adding x, y, x returns 1, 2, 1.
int AddBindName(SYMBOL_HN *name, struct constraintRecord *constraint)
{
  int position = 1;
  struct bindNameNode **link = &BindNameList;
  for (; *link != nullptr; link = &(*link)->next, position++)
  {
    struct bindNameNode *node = *link;
    if (node->name != name) continue;
    // A further bind without a value passes null and leaves the stored constraint as it is.
    if (constraint != nullptr)
    {
      // The union is built before its two sources are released, since it reads both of them.
      CONSTRAINT_RECORD *joined = ConstraintUnion(node->constraint, constraint);
      ReleaseConstraintRecord(node->constraint);
      ReleaseConstraintRecord(constraint);
      node->constraint = joined;
    }
    return position;
  }
  struct bindNameNode *node = NewPoolRecord(bindNameNode);
  node->name = name;
  node->constraint = constraint;
  node->next = nullptr;
  *link = node;
  return position;
}

// Takes out the first node with this name. Following the link rather than the node lets the head
// be removed like the others. Names behind it move down by one, so positions fetched earlier no
// longer hold.
void RemoveBindName(SYMBOL_HN *name)
{
  for (struct bindNameNode **link = &BindNameList; *link != nullptr; link = &(*link)->next)
  {
    struct bindNameNode *node = *link;
    if (node->name != name) continue;
    *link = node->next;
    FreeBindNameNode(node);
    return;
  }
}

namespace
{

// The type is tested first, so the value is read as text only when the token is a symbol.
bool IsSymbol(const struct scanToken &token, const char *text)
{
  return token.type == SYMBOL && std::strcmp(ValueToString(token.value), text) == 0;
}

// Raises the pretty-print indentation of an action list for its lifetime.
class IndentedActions
{
 public:
  // Because the destructor lowers the indentation, each error return in a parser restores it as
  // well.
  IndentedActions() { RaisePrettyPrintIndent(3); }
  ~IndentedActions() { LowerPrettyPrintIndent(3); }
  IndentedActions(const IndentedActions &) = delete;
  IndentedActions &operator=(const IndentedActions &) = delete;
};

// Puts the closing parenthesis right after the last item: takes back the
// ")" just read and the line break before it.
void CloseAfterLastItem()
{
  // Exactly two appends are taken back, so a separator must have been written just before the ")"
  // was scanned. This is why ParseReturn and ParseBreak append a blank before they scan for it.
  UndoPrettyPrintAppend();
  UndoPrettyPrintAppend();
  AppendPrettyPrintText(")");
}

// Frees the call with everything already linked below it. A node not yet linked to the call has to
// be freed by the caller first.
EXPRESSION *Fail(EXPRESSION *top)
{
  FreeExpressionTree(top);
  return nullptr;
}

EXPRESSION *SyntaxError(EXPRESSION *top, const char *what)
{
  ReportSyntaxError(what);
  return Fail(top);
}

// Parses actions up to ")" (or the end word), the return and break flags
// given for them; the token that ended them is left in `token`.
EXPRESSION *ParseActions(const char *logicalName, struct scanToken *token, int scanFirst, const char *endWord,
                         short returnAllowed, short breakAllowed)
{
  // The flags hold for this one action list and are 0 afterwards, so a parser with several lists
  // must pass the values again for each, as ParseIf does for the else actions.
  ReturnAllowed = returnAllowed;
  BreakAllowed = breakAllowed;
  EXPRESSION *actions = ParseActionSequence(logicalName, token, scanFirst, endWord);
  ReturnAllowed = 0;
  BreakAllowed = 0;
  return actions;
}

// The start of the actions of while and loop-for-count: the symbol "do", or
// the "(" of the first action. False when neither comes.
bool StartLoopActions(const char *logicalName, struct scanToken *token, int *scanFirst)
{
  AppendPrettyPrintText(" ");
  ScanToken(logicalName, token);
  // After "do" the next token is still unread, so scanFirst is 1. A "(" has already been read and
  // belongs to the first action, so scanFirst is 0 and the printed text is rearranged to put that
  // "(" on a new line.
  if (IsSymbol(*token, "do"))
  {
    PrettyPrintNewLine();
    *scanFirst = 1;
    return true;
  }
  if (token->type != LEFT_PAREN) return false;
  UndoPrettyPrintAppend();
  UndoPrettyPrintAppend();
  PrettyPrintNewLine();
  AppendPrettyPrintText("(");
  *scanFirst = 0;
  return true;
}

// The first argument of if, while and switch: one operand after a blank.
EXPRESSION *ParseFirstOperand(EXPRESSION *top, const char *logicalName)
{
  AppendPrettyPrintText(" ");
  // The operand is linked at once, so a later Fail on the call frees it too.
  top->argList = ParseOperand(logicalName, nullptr);
  return top->argList;
}

// Builds the chain that IfFunction walks: condition, then actions, and else actions if given. For
// example, (if c then a b else d) becomes c, one node for a and b, one node for d.
EXPRESSION *ParseIf(EXPRESSION *top, const char *logicalName)
{
  EXPRESSION *condition = ParseFirstOperand(top, logicalName);
  if (condition == nullptr) return Fail(top);

  IndentedActions indent;
  PrettyPrintNewLine();
  struct scanToken token;
  ScanToken(logicalName, &token);
  if (!IsSymbol(token, "then")) return SyntaxError(top, "if function");

  // An if is no loop, so break is allowed in its branches only where it is allowed around the if.
  short returnAllowed = EnclosingReturnAllowed(), breakAllowed = EnclosingBreakAllowed();
  PrettyPrintNewLine();
  EXPRESSION *thenActions = ParseActions(logicalName, &token, 1, "else", returnAllowed, breakAllowed);
  if (thenActions == nullptr) return Fail(top);
  condition->nextArg = thenActions;

  if (IsSymbol(token, "else"))
  {
    PrettyPrintNewLine();
    EXPRESSION *elseActions = ParseActions(logicalName, &token, 1, nullptr, returnAllowed, breakAllowed);
    if (elseActions == nullptr) return Fail(top);
    thenActions->nextArg = elseActions;
  }
  // Reached with or without an else part. The token is the one that ended the last action list, so
  // a second "else" is rejected here.
  if (token.type != RIGHT_PAREN) return SyntaxError(top, "if function");
  CloseAfterLastItem();
  return top;
}

EXPRESSION *ParseWhile(EXPRESSION *top, const char *logicalName)
{
  EXPRESSION *condition = ParseFirstOperand(top, logicalName);
  if (condition == nullptr) return Fail(top);

  IndentedActions indent;
  struct scanToken token;
  int scanFirst;
  if (!StartLoopActions(logicalName, &token, &scanFirst)) return SyntaxError(top, "while function");
  // The loop itself makes break valid in its body, whatever surrounds it, while return still
  // depends on the enclosing context.
  EXPRESSION *actions = ParseActions(logicalName, &token, scanFirst, nullptr, EnclosingReturnAllowed(), 1);
  if (actions == nullptr) return Fail(top);
  condition->nextArg = actions;
  if (token.type != RIGHT_PAREN) return SyntaxError(top, "while function");
  CloseAfterLastItem();
  return top;
}

// Turns every reference to the loop variable into a call that reads the
// counter `depth` loops up; inside a nested loop-for-count one more level up.
void ReplaceLoopCountVariables(SYMBOL_HN *variable, EXPRESSION *chain, int32_t depth,
                               struct FunctionDefinition *loopForCount, struct FunctionDefinition *getLoopCount)
{
  // For an outer variable ?i and a nested loop over ?j, ?i in the inner body becomes
  // (get-loop-count) with 1, and ?j there has 0. The inner loop is parsed first, so its own
  // references are already replaced when the outer pass runs, and an inner variable of the same
  // name hides the outer one.
  for (EXPRESSION *node = chain; node != nullptr; node = node->nextArg)
  {
    if (node->type == SF_VARIABLE && node->value == variable)
    {
      // The node is changed in place, so its link to the next argument stays valid.
      node->type = FUNCTION_CALL;
      node->value = getLoopCount;
      // GetLoopCount reads this number straight from the argument node, so it must be an integer
      // constant.
      node->argList = NewExpressionNode(INTEGER, InternInteger(depth));
    }
    else if (node->argList != nullptr)
    {
      // The extra level also covers the nested loop's bounds, because LoopForCountFunction pushes
      // its counter before it evaluates them.
      bool nestedLoop = node->type == FUNCTION_CALL && node->value == loopForCount;
      ReplaceLoopCountVariables(variable, node->argList, nestedLoop ? depth + 1 : depth, loopForCount,
                                getLoopCount);
    }
  }
}

// The range of loop-for-count: start and end expressions, and the loop
// variable when one is named. False after an error was reported.
bool ParseLoopRange(const char *logicalName, EXPRESSION **start, EXPRESSION **end, SYMBOL_HN **variable)
{
  *start = *end = nullptr;
  *variable = nullptr;
  // Accepts four forms: a plain end value, a call giving the end, (?v end) and (?v start end). On
  // failure the expressions parsed so far may remain in start and end, and the caller must free
  // them.
  AppendPrettyPrintText(" ");
  struct scanToken token;
  ScanToken(logicalName, &token);
  if (token.type != LEFT_PAREN)
  {
    *end = ParseOperand(logicalName, &token);
    if (*end == nullptr) return false;
  }
  else
  {
    ScanToken(logicalName, &token);
    // A symbol after "(" means that the parenthesis opened a function call, whose value is the
    // end.
    if (token.type == SYMBOL)
    {
      *end = ParseNamedCall(logicalName, ValueToString(token.value));
      if (*end == nullptr) return false;
    }
    else if (token.type == SF_VARIABLE)
    {
      *variable = static_cast<SYMBOL_HN *>(token.value);
      AppendPrettyPrintText(" ");
      EXPRESSION *first = ParseOperand(logicalName, nullptr);
      if (first == nullptr) return false;
      AppendPrettyPrintText(" ");
      ScanToken(logicalName, &token);
      // A single operand after the variable is the end, not the start: (?i 5) runs from 1 to 5,
      // (?i 2 5) from 2 to 5.
      if (token.type == RIGHT_PAREN)
      {
        UndoPrettyPrintAppend();
        UndoPrettyPrintAppend();
        AppendPrettyPrintText(")");
        *end = first;
      }
      else
      {
        *start = first;
        *end = ParseOperand(logicalName, &token);
        if (*end == nullptr) return false;
        AppendPrettyPrintText(" ");
        ScanToken(logicalName, &token);
        if (token.type != RIGHT_PAREN)
        {
          ReportSyntaxError("loop-for-count function");
          return false;
        }
        CloseAfterLastItem();
      }
    }
    else
    {
      ReportSyntaxError("loop-for-count function");
      return false;
    }
  }
  // A start node is always supplied, because LoopForCountFunction expects the actions as the third
  // argument.
  if (*start == nullptr) *start = NewExpressionNode(INTEGER, InternInteger(1));
  if (ArgumentViolatesRestriction(*start, 'i') || ArgumentViolatesRestriction(*end, 'i'))
  {
    ReportSyntaxError("loop-for-count function");
    return false;
  }
  return true;
}

EXPRESSION *ParseLoopForCount(EXPRESSION *top, const char *logicalName)
{
  EXPRESSION *start, *end;
  SYMBOL_HN *variable;
  bool ranged = ParseLoopRange(logicalName, &start, &end, &variable);
  // Linked before the result is tested, so that Fail also frees what a failed range left behind.
  if (start != nullptr)
  {
    top->argList = start;
    start->nextArg = end;
  }
  else
    top->argList = end;
  if (!ranged) return Fail(top);

  IndentedActions indent;
  struct scanToken token;
  int scanFirst;
  if (!StartLoopActions(logicalName, &token, &scanFirst)) return SyntaxError(top, "loop-for-count function");

  // The body is parsed with an empty list, so finding the loop variable in it afterwards proves
  // that the body binds it; a bind of the same name before the loop does not count. Binds in
  // nested loops do count, as their names have been joined to this list by then.
  struct bindNameNode *enclosing = GetBindNameList();
  SetBindNameList(nullptr);
  EXPRESSION *actions = ParseActions(logicalName, &token, scanFirst, nullptr, EnclosingReturnAllowed(), 1);
  bool closed = actions != nullptr && token.type == RIGHT_PAREN;
  bool rebound = closed && variable != nullptr && BindNameIndex(variable) != 0;
  // The enclosing list must be back in place before any return, or its names would be lost. The
  // actions are not linked to the call yet and are freed separately.
  if (!closed || rebound)
  {
    FlushBindNameList();
    SetBindNameList(enclosing);
    FreeExpressionTree(actions);
    if (rebound)
    {
      WriteErrorHeader("PRCDRPSR", 1, 1);
      WriteToLogicalName(LN_WERROR, "Cannot rebind loop variable in function loop-for-count.\n");
      return Fail(top);
    }
    if (actions == nullptr) return Fail(top);
    return SyntaxError(top, "loop-for-count function");
  }
  end->nextArg = actions;
  CloseAfterLastItem();

  // The names bound in the loop come first; the enclosing body's follow.
  if (BindNameList == nullptr) BindNameList = enclosing;
  else
  {
    // A name that stood at position 1 before the loop stands at 2 after a loop that binds one
    // name, so positions are final only when the whole body has been parsed.
    struct bindNameNode *last = BindNameList;
    while (last->next != nullptr) last = last->next;
    last->next = enclosing;
  }

  // Only the actions are searched. A variable of the same name in the loop's own bounds belongs to
  // an outer loop or to the body around it. The value of the call node is the loop-for-count
  // definition, used to recognise nested loops.
  if (variable != nullptr)
    ReplaceLoopCountVariables(variable, actions, 0, static_cast<struct FunctionDefinition *>(top->value),
                              LookupFunction("(get-loop-count)"));
  return top;
}

EXPRESSION *ParseProgn(EXPRESSION *top, const char *logicalName)
{
  // The action sequence takes the place of the progn call, so the call node is dropped at once and
  // later errors free the actions instead.
  FreeExpressionTree(top);
  IndentedActions indent;
  PrettyPrintNewLine();
  struct scanToken token;
  EXPRESSION *actions =
      ParseActions(logicalName, &token, 1, nullptr, EnclosingReturnAllowed(), EnclosingBreakAllowed());
  if (actions == nullptr) return nullptr;
  if (token.type != RIGHT_PAREN) return SyntaxError(actions, "progn function");
  CloseAfterLastItem();
  return actions;
}

EXPRESSION *ParseReturn(EXPRESSION *top, const char *logicalName)
{
  if (!EnclosingReturnAllowed())
  {
    WriteErrorHeader("PRCDRPSR", 2, 1);
    WriteToLogicalName(LN_WERROR, "The return function is not valid in this context.\n");
    return Fail(top);
  }
  AppendPrettyPrintText(" ");
  int error;
  EXPRESSION *value = ParseOneArgument(logicalName, &error);
  // The error flag has to be tested before the value, since null without an error means a bare
  // (return). Its ")" has then been read already, and ReturnFunction yields a void value.
  if (error) return Fail(top);
  if (value == nullptr)
  {
    CloseAfterLastItem();
    return top;
  }
  top->argList = value;
  AppendPrettyPrintText(" ");
  struct scanToken token;
  ScanToken(logicalName, &token);
  if (token.type != RIGHT_PAREN) return SyntaxError(top, "return function");
  CloseAfterLastItem();
  return top;
}

EXPRESSION *ParseBreak(EXPRESSION *top, const char *logicalName)
{
  if (!EnclosingBreakAllowed())
  {
    WriteErrorHeader("PRCDRPSR", 2, 1);
    WriteToLogicalName(LN_WERROR, "The break function not valid in this context.\n");
    return Fail(top);
  }
  AppendPrettyPrintText(" ");
  struct scanToken token;
  ScanToken(logicalName, &token);
  if (token.type != RIGHT_PAREN) return SyntaxError(top, "break function");
  CloseAfterLastItem();
  return top;
}

// The comparison is of expressions, not of their results: 2 and (+ 1 1) count as different cases.
// The nextArg links are left out, because an earlier case value is already linked to its actions
// and the new one is not.
bool SameCaseValue(const EXPRESSION *first, const EXPRESSION *second)
{
  return first->type == second->type && first->value == second->value &&
         ExpressionsEqual(first->argList, second->argList);
}

// Builds the test followed by pairs of case value and actions, the layout that SwitchFunction
// steps through two nodes at a time.
EXPRESSION *ParseSwitch(EXPRESSION *top, const char *logicalName)
{
  EXPRESSION *test = ParseFirstOperand(top, logicalName);
  if (test == nullptr) return Fail(top);

  // A switch does not catch break; the flag goes on to the loop around it, so break is allowed
  // only if that context allows it.
  short returnAllowed = EnclosingReturnAllowed(), breakAllowed = EnclosingBreakAllowed();
  IndentedActions indent;
  EXPRESSION *last = test;
  int cases = 0;
  bool defaulted = false;
  struct scanToken token;
  for (;;)
  {
    PrettyPrintNewLine();
    ScanToken(logicalName, &token);
    if (token.type == RIGHT_PAREN)
    {
      if (cases < 2) return SyntaxError(top, "switch function");
      CloseAfterLastItem();
      return top;
    }
    // Nothing but the closing ")" may follow a default clause. SwitchFunction takes a default as
    // soon as it reaches it, so later cases would never run.
    if (defaulted || token.type != LEFT_PAREN) return SyntaxError(top, "switch function");

    ScanToken(logicalName, &token);
    EXPRESSION *value;
    if (IsSymbol(token, "case"))
    {
      AppendPrettyPrintText(" ");
      value = ParseOperand(logicalName, nullptr);
      if (value == nullptr) return Fail(top);
      // Steps from value to value over the actions between them. This is sound because each
      // earlier clause has had its actions linked before the next one is read.
      for (EXPRESSION *earlier = test->nextArg; earlier != nullptr; earlier = earlier->nextArg->nextArg)
      {
        if (!SameCaseValue(earlier, value)) continue;
        FreeExpressionTree(value);
        WriteErrorHeader("PRCDRPSR", 3, 1);
        WriteToLogicalName(LN_WERROR, "Duplicate case found in switch function.\n");
        return Fail(top);
      }
      AppendPrettyPrintText(" ");
      ScanToken(logicalName, &token);
      if (!IsSymbol(token, "then"))
      {
        // The value is not in the chain yet, so Fail would not free it.
        FreeExpressionTree(value);
        return SyntaxError(top, "switch function");
      }
      cases++;
    }
    else if (IsSymbol(token, "default") && cases >= 2)
    {
      // A void node stands in the place of the case value; SwitchFunction runs its actions without
      // comparing anything.
      value = NewExpressionNode(RVOID, nullptr);
      defaulted = true;
    }
    else
      return SyntaxError(top, "switch function");

    // Linked before the actions are parsed, so an error in them frees the value together with the
    // call.
    last->nextArg = value;
    last = value;
    EXPRESSION *actions;
    {
      // The inner block ends the clause indentation before the next clause begins its own line.
      IndentedActions clauseIndent;
      PrettyPrintNewLine();
      actions = ParseActions(logicalName, &token, 1, nullptr, returnAllowed, breakAllowed);
    }
    if (actions == nullptr) return Fail(top);
    last->nextArg = actions;
    last = actions;
    if (token.type != RIGHT_PAREN) return SyntaxError(top, "switch function");
    CloseAfterLastItem();
  }
}

EXPRESSION *ParseBind(EXPRESSION *top, const char *logicalName)
{
  AppendPrettyPrintText(" ");
  struct scanToken token;
  ScanToken(logicalName, &token);
  EXPRESSION *target;
  // The name is kept as a symbol node, not a variable node, so that evaluating the target gives
  // BindFunction the name itself rather than the variable's value.
  if (token.type == SF_VARIABLE || (token.type == MF_VARIABLE && !SequenceOperatorRecognition))
    target = NewExpressionNode(SYMBOL, token.value);
  else if (token.type == GLOBAL_VARIABLE)
  {
    target = NewExpressionNode(GLOBAL_VARIABLE, token.value);
    // The target is not linked to the call yet, so a failure has to free it separately.
    if (!ResolveGlobalVariableNode(target))
    {
      FreeExpressionTree(target);
      return Fail(top);
    }
  }
  else
    return SyntaxError(top, "bind function");
  top->argList = target;

  // A temporary call node collects the values apart from the target. They are then moved behind
  // the target, and the argument link is cleared so that freeing the temporary node leaves them
  // alone.
  EXPRESSION *values = GatherCallArguments(NewExpressionNode(FUNCTION_CALL, top->value), logicalName);
  if (values == nullptr) return Fail(top);
  target->nextArg = values->argList;
  values->argList = nullptr;
  FreeExpressionTree(values);

  // Globals are not entered, as they are no locals of the body. A bind without values still enters
  // its name, with a null constraint. AddBindName takes over the constraint, so it is not released
  // here.
  if (target->type == SYMBOL)
  {
    CONSTRAINT_RECORD *constraint = target->nextArg != nullptr ? ConstraintFromExpression(target->nextArg) : nullptr;
    AddBindName(static_cast<SYMBOL_HN *>(target->value), constraint);
  }
  return top;
}

}  // namespace

// RegisterProceduralFunctions calls this after registering the functions the parsers are attached
// to. The function (get-loop-count) gets no parser, since ReplaceLoopCountVariables builds its
// calls directly.
void ProceduralFunctionParsers(void)
{
  AttachFunctionParser("bind", ParseBind);
  AttachFunctionParser("progn", ParseProgn);
  AttachFunctionParser("if", ParseIf);
  AttachFunctionParser("while", ParseWhile);
  AttachFunctionParser("loop-for-count", ParseLoopForCount);
  AttachFunctionParser("return", ParseReturn);
  AttachFunctionParser("break", ParseBreak);
  AttachFunctionParser("switch", ParseSwitch);
}
