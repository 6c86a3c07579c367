// multifun.cpp: the multifield functions. Values are ranges of shared blocks:
// first$, rest$ and subseq$ narrow the range of their argument's own block,
// the functions that change the sequence build a new ephemeral block, and
// every index rule code gives counts from 1 within the value's range.
#include "multifun.h"

#include <cstdint>
#include <cstring>

#include "argacces.h"
#include "evaluatn.h"
#include "expressn.h"
#include "exprnpsr.h"
#include "extnfunc.h"
#include "memalloc.h"
#include "multifld.h"
#include "object.h"
#include "pprint.h"
#include "prcdrfun.h"
#include "prcdrpsr.h"
#include "prntutil.h"
#include "router.h"
#include "scanner.h"
#include "symbol.h"
#include "utility.h"

// The state of one running progn$: the current field and its 1-based index.
typedef struct multifieldLoopFrame
  {
   unsigned short fieldType;
   void *fieldValue;
   int32_t index;
   struct multifieldLoopFrame *next;
  } MULTIFIELD_LOOP_FRAME;

// The innermost running progn$, or null.
static MULTIFIELD_LOOP_FRAME *MultifieldLoopStack = nullptr;

namespace
{
// The language name the current call was made under, so that the other
// names of a function show in its messages.
const char *CalledName()
{
  EXPRESSION *call = CurrentCallExpression;
  if (call == nullptr || call->type != FUNCTION_CALL || call->value == nullptr) return "";
  return FunctionNameText(static_cast<struct FunctionDefinition *>(call->value));
}

EXPRESSION *ArgumentNode(int position)
{
  EXPRESSION *argument = (CurrentCallExpression != nullptr) ? CurrentCallExpression->argList : nullptr;
  for (int i = 1; i < position && argument != nullptr; i++) argument = argument->nextArg;
  return argument;
}

int32_t RangeLength(const DATA_OBJECT *value)
{
  if (value == nullptr) return 0;
  int64_t length = static_cast<int64_t>(value->end) - value->begin + 1;
  return (length < 0) ? 0 : static_cast<int32_t>(length);
}

struct fieldEntry *FieldsOf(const DATA_OBJECT *value)
{
  return static_cast<struct multifieldBlock *>(value->value)->fields;
}

// A void value (a call that returns nothing) adds no field, as it adds none
// when several values are gathered; a field of no type would print as nothing
// and be lost when saved.
int32_t ValueFieldCount(const DATA_OBJECT *value)
{
  if (value->type == RVOID) return 0;
  return (value->type == MULTIFIELD) ? RangeLength(value) : 1;
}

// Copies the field(s) of a value into the block from position `next` on;
// returns the position after them.
int32_t CopyValueFields(struct multifieldBlock *block, int32_t next, const DATA_OBJECT *value)
{
  if (value->type == RVOID) return next;
  if (value->type != MULTIFIELD)
  {
    block->fields[next].type = value->type;
    block->fields[next].value = value->value;
    return next + 1;
  }
  const struct fieldEntry *fields = FieldsOf(value);
  for (int32_t i = value->begin; i <= value->end; i++) block->fields[next++] = fields[i];
  return next;
}

// Copies the source's fields first..last (1-based, within its range).
int32_t CopySourceFields(struct multifieldBlock *block, int32_t next, const DATA_OBJECT *source,
                         int32_t first, int32_t last)
{
  if (source == nullptr || first > last) return next;
  const struct fieldEntry *fields = FieldsOf(source);
  for (int32_t i = first; i <= last; i++) block->fields[next++] = fields[source->begin + i - 1];
  return next;
}

void SetNewBlockResult(DATA_OBJECT *result, struct multifieldBlock *block, int32_t length)
{
  result->type = MULTIFIELD;
  result->value = block;
  result->begin = 0;
  result->end = length - 1;
}

void SetSymbolResult(DATA_OBJECT *result, SYMBOL_HN *symbol)
{
  result->type = SYMBOL;
  result->value = symbol;
}

// The empty result of a failed call; the error flag stays as the failure left it.
void FailWithEmpty(DATA_OBJECT *result)
{
  SetEmptyMultifieldResult(result);
}

// The empty result of a failed range operation, which sets no flag itself.
void FailRangeOperation(DATA_OBJECT *result)
{
  SetEmptyMultifieldResult(result);
  FlagEvaluationError(1);
}

bool ArgumentIsMultifield(int position, DATA_OBJECT *value)
{
  return VerifyArgumentType(CalledName(), position, MULTIFIELD, value) != 0;
}

bool ArgumentIsIndex(int position, int32_t *index)
{
  DATA_OBJECT value;
  if (!VerifyArgumentType(CalledName(), position, INTEGER, &value)) return false;
  *index = ValueToLong(value.value);
  return true;
}

bool CountIs(int relation, int count)
{
  return VerifyArgumentCount(CalledName(), relation, count) != -1;
}

// subseq$ on an evaluated multifield: the argument's own block, narrowed.
void NarrowRange(DATA_OBJECT *result, const DATA_OBJECT *list, int32_t start, int32_t end)
{
  int32_t length = RangeLength(list);
  if (end < 1 || end < start || start > length)
  {
    SetEmptyMultifieldResult(result);
    return;
  }
  if (end > length) end = length;
  if (start < 1) start = 1;
  result->type = MULTIFIELD;
  result->value = list->value;
  result->begin = list->begin + start - 1;
  result->end = list->begin + end - 1;
}

// The new value of replace$ and insert$: the argument at `position` when it
// is the last one (a multifield is spliced in later), else every argument
// from there on gathered into one multifield.
bool GatherNewValue(int position, DATA_OBJECT *value)
{
  EXPRESSION *first = ArgumentNode(position);
  if (first != nullptr && first->nextArg == nullptr) RtnUnknown(position, value);
  else EvaluateIntoMultifield(value, first, 1);
  return !EvaluationErrorFlag;
}
}  // namespace

void ReportMultifieldIndexError(int32_t first, int32_t last, int32_t length, const char *functionName)
{
  WriteErrorHeader("MULTIFUN", 1, 0);
  WriteToLogicalName(LN_WERROR, "Multifield index ");
  if (first == last) WriteInteger(LN_WERROR, first);
  else
  {
    WriteToLogicalName(LN_WERROR, "range ");
    WriteInteger(LN_WERROR, first);
    WriteToLogicalName(LN_WERROR, "..");
    WriteInteger(LN_WERROR, last);
  }
  WriteToLogicalName(LN_WERROR, " out of range 1..");
  WriteInteger(LN_WERROR, length);
  if (functionName != nullptr)
  {
    WriteToLogicalName(LN_WERROR, " in function ");
    WriteToLogicalName(LN_WERROR, functionName);
  }
  WriteToLogicalName(LN_WERROR, ".\n");
}

static bool RangeIsValid(int32_t first, int32_t last, int32_t length, const char *functionName)
{
  if (last < first || first < 1 || last < 1 || first > length || last > length)
  {
    ReportMultifieldIndexError(first, last, length, functionName);
    return false;
  }
  return true;
}

int MultifieldDeleteRange(DATA_OBJECT *result, DATA_OBJECT *source, int32_t first, int32_t last,
                          const char *functionName)
{
  int32_t length = RangeLength(source);
  if (!RangeIsValid(first, last, length, functionName)) return 0;
  int32_t newLength = length - (last - first + 1);
  struct multifieldBlock *block = NewEphemeralMultifield(newLength);
  int32_t next = CopySourceFields(block, 0, source, 1, first - 1);
  CopySourceFields(block, next, source, last + 1, length);
  SetNewBlockResult(result, block, newLength);
  return 1;
}

int MultifieldReplaceRange(DATA_OBJECT *result, DATA_OBJECT *source, int32_t first, int32_t last,
                           DATA_OBJECT *value, const char *functionName)
{
  int32_t length = RangeLength(source);
  if (!RangeIsValid(first, last, length, functionName)) return 0;
  int32_t newLength = length - (last - first + 1) + ValueFieldCount(value);
  struct multifieldBlock *block = NewEphemeralMultifield(newLength);
  int32_t next = CopySourceFields(block, 0, source, 1, first - 1);
  next = CopyValueFields(block, next, value);
  CopySourceFields(block, next, source, last + 1, length);
  SetNewBlockResult(result, block, newLength);
  return 1;
}

int MultifieldInsertAt(DATA_OBJECT *result, DATA_OBJECT *source, int32_t index, DATA_OBJECT *value,
                       const char *functionName)
{
  int32_t length = RangeLength(source);
  if (index < 1)
  {
    ReportMultifieldIndexError(index, index, length + 1, functionName);
    return 0;
  }
  if (index > length + 1) index = length + 1;
  int32_t newLength = length + ValueFieldCount(value);
  struct multifieldBlock *block = NewEphemeralMultifield(newLength);
  int32_t next = CopySourceFields(block, 0, source, 1, index - 1);
  next = CopyValueFields(block, next, value);
  CopySourceFields(block, next, source, index, length);
  SetNewBlockResult(result, block, newLength);
  return 1;
}

int32_t FindValueInMultifield(int type, void *value, DATA_OBJECT *multifield)
{
  const struct fieldEntry *fields = FieldsOf(multifield);
  for (int32_t i = multifield->begin; i <= multifield->end; i++)
    if (fields[i].type == type && fields[i].value == value) return i - multifield->begin + 1;
  return 0;
}

void FirstFunction(DATA_OBJECT *result)
{
  DATA_OBJECT list;
  if (!CountIs(EXACTLY, 1) || !ArgumentIsMultifield(1, &list)) return FailWithEmpty(result);
  *result = list;
  if (RangeLength(&list) > 0) result->end = list.begin;
}

void RestFunction(DATA_OBJECT *result)
{
  DATA_OBJECT list;
  if (!CountIs(EXACTLY, 1) || !ArgumentIsMultifield(1, &list)) return FailWithEmpty(result);
  *result = list;
  if (RangeLength(&list) > 0) result->begin = list.begin + 1;
}

void SubseqFunction(DATA_OBJECT *result)
{
  DATA_OBJECT list;
  int32_t start, end;
  if (!CountIs(EXACTLY, 3) || !ArgumentIsMultifield(1, &list) || !ArgumentIsIndex(2, &start) ||
      !ArgumentIsIndex(3, &end))
    return FailWithEmpty(result);
  NarrowRange(result, &list, start, end);
}

// The indices come first and are tested before the multifield is evaluated.
void MVSubseqFunction(DATA_OBJECT *result)
{
  DATA_OBJECT list;
  int32_t start, end;
  if (!CountIs(EXACTLY, 3) || !ArgumentIsIndex(1, &start) || !ArgumentIsIndex(2, &end))
    return FailWithEmpty(result);
  if (end < 1 || end < start) return SetEmptyMultifieldResult(result);
  if (!ArgumentIsMultifield(3, &list)) return FailWithEmpty(result);
  NarrowRange(result, &list, start, end);
}

void DeleteFunction(DATA_OBJECT *result)
{
  DATA_OBJECT list;
  int32_t first, last;
  if (!CountIs(EXACTLY, 3) || !ArgumentIsMultifield(1, &list) || !ArgumentIsIndex(2, &first) ||
      !ArgumentIsIndex(3, &last))
    return FailRangeOperation(result);
  if (!MultifieldDeleteRange(result, &list, first, last, CalledName())) FailRangeOperation(result);
}

void MVDeleteFunction(DATA_OBJECT *result)
{
  DATA_OBJECT list;
  int32_t index;
  if (!CountIs(EXACTLY, 2) || !ArgumentIsIndex(1, &index) || !ArgumentIsMultifield(2, &list))
    return FailRangeOperation(result);
  if (!MultifieldDeleteRange(result, &list, index, index, CalledName())) FailRangeOperation(result);
}

void ReplaceFunction(DATA_OBJECT *result)
{
  DATA_OBJECT list, value;
  int32_t first, last;
  if (!CountIs(AT_LEAST, 4) || !ArgumentIsMultifield(1, &list) || !ArgumentIsIndex(2, &first) ||
      !ArgumentIsIndex(3, &last) || !GatherNewValue(4, &value))
    return FailRangeOperation(result);
  if (!MultifieldReplaceRange(result, &list, first, last, &value, CalledName()))
    FailRangeOperation(result);
}

void MVReplaceFunction(DATA_OBJECT *result)
{
  DATA_OBJECT list, value;
  int32_t index;
  if (!CountIs(EXACTLY, 3) || !ArgumentIsIndex(1, &index) || !ArgumentIsMultifield(2, &list))
    return FailRangeOperation(result);
  RtnUnknown(3, &value);
  if (EvaluationErrorFlag) return FailRangeOperation(result);
  if (!MultifieldReplaceRange(result, &list, index, index, &value, CalledName()))
    FailRangeOperation(result);
}

void InsertFunction(DATA_OBJECT *result)
{
  DATA_OBJECT list, value;
  int32_t index;
  if (!CountIs(AT_LEAST, 3) || !ArgumentIsMultifield(1, &list) || !ArgumentIsIndex(2, &index) ||
      !GatherNewValue(3, &value))
    return FailRangeOperation(result);
  if (!MultifieldInsertAt(result, &list, index, &value, CalledName())) FailRangeOperation(result);
}

void ExplodeFunction(DATA_OBJECT *result)
{
  DATA_OBJECT text;
  if (!CountIs(EXACTLY, 1) || !VerifyArgumentType(CalledName(), 1, STRING, &text))
    return FailWithEmpty(result);
  struct multifieldBlock *block = ParseTextIntoMultifield(ValueToString(text.value));
  SetNewBlockResult(result, block, block->fieldCount);
}

namespace
{
// Room for the printed form of a field without a text of its own.
constexpr size_t PRINTED_FORM_SIZE = 256;

// The printed form of an atom without a text of its own, in `printed`.
void PrintedForm(int type, void *value, char *printed)
{
  static const char *const Destination = "implode$-field";
  printed[0] = '\0';
  if (!BeginStringOutput(Destination, printed, PRINTED_FORM_SIZE)) return;
  WriteAtom(Destination, type, value);
  EndStringOutput(Destination);
}

// Writes the imploded text of one field at `out` (when it is not null) and
// returns its length, so that the same walk measures and then writes.
size_t ImplodedField(const struct fieldEntry &field, char *out)
{
  const char *text;
  char printed[PRINTED_FORM_SIZE];
  const char *open = "";
  const char *close = "";
  switch (field.type)
  {
    case FLOAT: text = FloatToText(ValueToDouble(field.value)); break;
    case INTEGER: text = IntegerToText(ValueToLong(field.value)); break;
    case STRING:
    {
      // Between double quotes, a backslash before every inner double quote.
      size_t length = 2;
      for (const char *c = ValueToString(field.value); *c != '\0'; c++) length += (*c == '"') ? 2 : 1;
      if (out != nullptr)
      {
        *out++ = '"';
        for (const char *c = ValueToString(field.value); *c != '\0'; c++)
        {
          if (*c == '"') *out++ = '\\';
          *out++ = *c;
        }
        *out = '"';
      }
      return length;
    }
    case INSTANCE_NAME:
      text = ValueToString(field.value);
      open = "[";
      close = "]";
      break;
    case INSTANCE_ADDRESS:
    {
      // The instance's name in brackets, as an instance name is written.
      const INSTANCE_REC *instance = static_cast<const INSTANCE_REC *>(field.value);
      if (instance->name == nullptr)
      {
        PrintedForm(field.type, field.value, printed);
        text = printed;
        break;
      }
      text = ValueToString(instance->name);
      open = "[";
      close = "]";
      break;
    }
    case SYMBOL: text = ValueToString(field.value); break;
    default:
      PrintedForm(field.type, field.value, printed);
      text = printed;
      break;
  }
  size_t openLength = std::strlen(open), textLength = std::strlen(text), closeLength = std::strlen(close);
  if (out != nullptr)
  {
    std::memcpy(out, open, openLength);
    std::memcpy(out + openLength, text, textLength);
    std::memcpy(out + openLength + textLength, close, closeLength);
  }
  return openLength + textLength + closeLength;
}
}  // namespace

// The fields' printed forms joined by single blanks: strings in double quotes
// with their inner double quotes escaped, instance names in brackets. The
// fields are walked twice, to measure and then to write into a buffer of
// exactly that size.
SYMBOL_HN *ImplodeFunction(void)
{
  DATA_OBJECT list;
  if (!CountIs(EXACTLY, 1) || !ArgumentIsMultifield(1, &list)) return InternSymbol("");
  if (RangeLength(&list) == 0) return InternSymbol("");
  const struct fieldEntry *fields = FieldsOf(&list);
  // Each field is followed by one blank; the last blank becomes the terminator.
  size_t size = 0;
  for (int32_t i = list.begin; i <= list.end; i++) size += ImplodedField(fields[i], nullptr) + 1;
  char *buffer = static_cast<char *>(GetPoolBlockLong(size));
  char *out = buffer;
  for (int32_t i = list.begin; i <= list.end; i++)
  {
    out += ImplodedField(fields[i], out);
    *out++ = ' ';
  }
  buffer[size - 1] = '\0';
  SYMBOL_HN *text = InternSymbol(buffer);
  ReturnPoolBlockLong(buffer, size);
  return text;
}

void NthFunction(DATA_OBJECT *result)
{
  DATA_OBJECT list;
  int32_t index;
  SetSymbolResult(result, InternSymbol("nil"));
  if (!CountIs(EXACTLY, 2) || !ArgumentIsIndex(1, &index) || !ArgumentIsMultifield(2, &list)) return;
  if (index < 1 || index > RangeLength(&list)) return;
  const struct fieldEntry &field = FieldsOf(&list)[list.begin + index - 1];
  result->type = field.type;
  result->value = field.value;
}

void MemberFunction(DATA_OBJECT *result)
{
  DATA_OBJECT value, list;
  SetSymbolResult(result, FalseAtom);
  if (!CountIs(EXACTLY, 2)) return;
  RtnUnknown(1, &value);
  if (EvaluationErrorFlag) return;
  switch (value.type)
  {
    case FLOAT:
    case INTEGER:
    case SYMBOL:
    case STRING:
    case EXTERNAL_ADDRESS:
    case INSTANCE_ADDRESS:
    case INSTANCE_NAME:
      break;
    default:
      ReportArgumentTypeError(CalledName(), 1, "primitive data type");
      FlagEvaluationError(1);
      return;
  }
  if (!ArgumentIsMultifield(2, &list)) return;
  int32_t position = FindValueInMultifield(value.type, value.value, &list);
  if (position == 0) return;
  result->type = INTEGER;
  result->value = InternInteger(position);
}

int SubsetpFunction(void)
{
  DATA_OBJECT subset, superset;
  if (!CountIs(EXACTLY, 2) || !ArgumentIsMultifield(1, &subset) || !ArgumentIsMultifield(2, &superset))
    return 0;
  const struct fieldEntry *fields = FieldsOf(&subset);
  for (int32_t i = subset.begin; i <= subset.end; i++)
    if (FindValueInMultifield(fields[i].type, fields[i].value, &superset) == 0) return 0;
  return 1;
}

namespace
{
// Pops the innermost loop frame, also on every error path.
class LoopFrame
{
 public:
  LoopFrame() : frame_(NewPoolRecord(multifieldLoopFrame))
  {
    frame_->fieldType = SYMBOL;
    frame_->fieldValue = FalseAtom;
    frame_->index = 0;
    frame_->next = MultifieldLoopStack;
    MultifieldLoopStack = frame_;
  }
  ~LoopFrame()
  {
    MultifieldLoopStack = frame_->next;
    FreePoolRecord(multifieldLoopFrame, frame_);
  }
  LoopFrame(const LoopFrame &) = delete;
  LoopFrame &operator=(const LoopFrame &) = delete;
  MULTIFIELD_LOOP_FRAME *operator->() { return frame_; }

 private:
  MULTIFIELD_LOOP_FRAME *frame_;
};

bool LoopMustStop()
{
  return HaltFlag || BreakFlag || ReturnFlag;
}
}  // namespace

// Runs the actions once per field. Like the other loops it evaluates the
// actions one level deeper and cleans up between them, so a long walk does
// not gather its garbage; the result keeps the value of the last action.
void MultifieldPrognFunction(DATA_OBJECT *result)
{
  LoopFrame frame;
  SetSymbolResult(result, FalseAtom);
  DATA_OBJECT list;
  if (!VerifyArgumentType("progn$", 1, MULTIFIELD, &list)) return;
  EXPRESSION *actions = CurrentCallExpression->argList->nextArg;
  const struct fieldEntry *fields = FieldsOf(&list);
  for (int32_t i = list.begin; i <= list.end; i++)
  {
    frame->fieldType = fields[i].type;
    frame->fieldValue = fields[i].value;
    frame->index = i - list.begin + 1;
    for (EXPRESSION *action = actions; action != nullptr; action = action->nextArg)
    {
      EvaluationDepth++;
      ComputeExpressionValue(action, result);
      EvaluationDepth--;
      PropagateValueDepth(result);
      PeriodicCleanup(0, 1);
      if (LoopMustStop())
      {
        BreakFlag = 0;
        if (HaltFlag) SetSymbolResult(result, FalseAtom);
        return;
      }
    }
  }
  BreakFlag = 0;
}

static MULTIFIELD_LOOP_FRAME *LoopFrameOfCall()
{
  EXPRESSION *argument = ArgumentNode(1);
  int32_t depth = (argument != nullptr && argument->type == INTEGER) ? ValueToLong(argument->value) : 0;
  MULTIFIELD_LOOP_FRAME *frame = MultifieldLoopStack;
  for (int32_t i = 0; i < depth && frame != nullptr; i++) frame = frame->next;
  return frame;
}

void GetMvPrognField(DATA_OBJECT *result)
{
  MULTIFIELD_LOOP_FRAME *frame = LoopFrameOfCall();
  if (frame == nullptr) return SetSymbolResult(result, FalseAtom);
  result->type = frame->fieldType;
  result->value = frame->fieldValue;
}

int32_t GetMvPrognIndex(void)
{
  MULTIFIELD_LOOP_FRAME *frame = LoopFrameOfCall();
  return (frame != nullptr) ? frame->index : 0;
}

namespace
{
bool IsPrognDollarCall(EXPRESSION *node)
{
  static struct FunctionDefinition *PrognDollar = nullptr;
  if (PrognDollar == nullptr) PrognDollar = LookupFunction("progn$");
  return node->type == FUNCTION_CALL && node->value == PrognDollar;
}

// Turns the references of the loop variable ?v in the chain into reads of the
// loop frame `depth` levels out: ?v into (get-progn$-field), ?v-index into
// (get-progn$-index). A nested progn$ counts one level more.
void ReplaceLoopFieldVariables(SYMBOL_HN *variable, EXPRESSION *chain, int32_t depth)
{
  const char *name = ValueToString(variable);
  size_t length = std::strlen(name);
  for (EXPRESSION *node = chain; node != nullptr; node = node->nextArg)
  {
    if (node->type == SF_VARIABLE)
    {
      const char *reference = ValueToString(node->value);
      if (std::strncmp(reference, name, length) != 0) continue;
      const char *function;
      if (reference[length] == '\0') function = "(get-progn$-field)";
      else if (std::strcmp(reference + length, "-index") == 0) function = "(get-progn$-index)";
      else continue;
      node->type = FUNCTION_CALL;
      node->value = LookupFunction(function);
      node->argList = NewExpressionNode(INTEGER, InternInteger(depth));
    }
    else if (node->argList != nullptr)
      ReplaceLoopFieldVariables(variable, node->argList, IsPrognDollarCall(node) ? depth + 1 : depth);
  }
}

bool BindsName(struct bindNameNode *list, SYMBOL_HN *name)
{
  for (; list != nullptr; list = list->next)
    if (list->name == name) return true;
  return false;
}

EXPRESSION *FailLoopParse(EXPRESSION *callNode, EXPRESSION *listExpression, bool syntaxError)
{
  if (syntaxError) ReportSyntaxError("progn$");
  FreeExpressionTree(listExpression);
  FreeExpressionTree(callNode);
  return nullptr;
}

// Reads the multifield expression, and the loop variable when it is written
// (?v expression); null after an error, which has been reported.
EXPRESSION *ParseLoopHead(const char *logicalName, SYMBOL_HN **variable, bool *syntaxError)
{
  struct scanToken token;
  *variable = nullptr;
  *syntaxError = false;
  AppendPrettyPrintText(" ");
  ScanToken(logicalName, &token);
  if (token.type != LEFT_PAREN) return ParseOperand(logicalName, &token);

  ScanToken(logicalName, &token);
  if (token.type == SYMBOL) return ParseNamedCall(logicalName, ValueToString(token.value));
  if (token.type != SF_VARIABLE)
  {
    *syntaxError = true;
    return nullptr;
  }
  *variable = static_cast<SYMBOL_HN *>(token.value);
  AppendPrettyPrintText(" ");
  EXPRESSION *list = ParseOperand(logicalName, nullptr);
  if (list == nullptr) return nullptr;
  ScanToken(logicalName, &token);
  if (token.type != RIGHT_PAREN)
  {
    FreeExpressionTree(list);
    *syntaxError = true;
    return nullptr;
  }
  // The head as written, then one blank before the actions' line.
  AppendPrettyPrintText(" ");
  return list;
}
}  // namespace

// (progn$ <multifield-expression> <action>*) or
// (progn$ (?v <multifield-expression>) <action>*).
static EXPRESSION *ParseMultifieldLoopCall(EXPRESSION *callNode, const char *logicalName)
{
  SYMBOL_HN *variable;
  bool syntaxError;
  EXPRESSION *list = ParseLoopHead(logicalName, &variable, &syntaxError);
  if (list == nullptr) return FailLoopParse(callNode, nullptr, syntaxError);
  if (ArgumentViolatesRestriction(list, 'm')) return FailLoopParse(callNode, list, true);

  // break is valid in the actions; return exactly where it was valid around
  // the call.
  ReturnAllowed = EnclosingReturnAllowed();
  BreakAllowed = 1;

  struct bindNameNode *enclosingNames = GetBindNameList();
  SetBindNameList(nullptr);
  RaisePrettyPrintIndent(3);
  PrettyPrintNewLine();
  struct scanToken token;
  EXPRESSION *actions = ParseActionSequence(logicalName, &token, 1, nullptr);
  LowerPrettyPrintIndent(3);
  if (actions != nullptr && token.type != RIGHT_PAREN)
  {
    FreeExpressionTree(actions);
    actions = nullptr;
    ReportSyntaxError("progn$");
  }
  if (actions == nullptr)
  {
    FlushBindNameList();
    SetBindNameList(enclosingNames);
    return FailLoopParse(callNode, list, false);
  }
  // The closing parenthesis directly after the last action.
  UndoPrettyPrintAppend();
  UndoPrettyPrintAppend();
  AppendPrettyPrintText(")");

  callNode->argList = list;
  list->nextArg = actions->argList;
  actions->argList = nullptr;
  FreeExpressionTree(actions);

  if (variable != nullptr && BindsName(GetBindNameList(), variable))
  {
    FlushBindNameList();
    SetBindNameList(enclosingNames);
    WriteErrorHeader("MULTIFUN", 2, 0);
    WriteToLogicalName(LN_WERROR, "Cannot rebind field variable in function progn$.\n");
    FreeExpressionTree(callNode);
    return nullptr;
  }

  struct bindNameNode *names = GetBindNameList();
  if (names == nullptr) SetBindNameList(enclosingNames);
  else
  {
    while (names->next != nullptr) names = names->next;
    names->next = enclosingNames;
  }

  if (variable != nullptr) ReplaceLoopFieldVariables(variable, list->nextArg, 0);
  return callNode;
}

void RegisterMultifieldFunctions(void)
{
  RegisterRestrictedFunction("first$", 'm', NELKO_FN(FirstFunction), "FirstFunction", "11m");
  RegisterRestrictedFunction("rest$", 'm', NELKO_FN(RestFunction), "RestFunction", "11m");
  RegisterRestrictedFunction("subseq$", 'm', NELKO_FN(SubseqFunction), "SubseqFunction", "33im");
  RegisterRestrictedFunction("delete$", 'm', NELKO_FN(DeleteFunction), "DeleteFunction", "33im");
  RegisterRestrictedFunction("replace$", 'm', NELKO_FN(ReplaceFunction), "ReplaceFunction", "4**mii");
  RegisterRestrictedFunction("insert$", 'm', NELKO_FN(InsertFunction), "InsertFunction", "3**mi");
  RegisterRestrictedFunction("explode$", 'm', NELKO_FN(ExplodeFunction), "ExplodeFunction", "11s");
  RegisterRestrictedFunction("implode$", 's', NELKO_FN(ImplodeFunction), "ImplodeFunction", "11m");
  RegisterRestrictedFunction("nth$", 'u', NELKO_FN(NthFunction), "NthFunction", "22*im");
  RegisterRestrictedFunction("member$", 'u', NELKO_FN(MemberFunction), "MemberFunction", "22*um");
  RegisterRestrictedFunction("subsetp", 'b', NELKO_FN(SubsetpFunction), "SubsetpFunction", "22*mm");
  RegisterRestrictedFunction("progn$", 'u', NELKO_FN(MultifieldPrognFunction), "MultifieldPrognFunction",
                             nullptr);
  RegisterRestrictedFunction("str-implode", 's', NELKO_FN(ImplodeFunction), "ImplodeFunction", "11m");
  RegisterRestrictedFunction("str-explode", 'm', NELKO_FN(ExplodeFunction), "ExplodeFunction", "11s");
  RegisterRestrictedFunction("subset", 'b', NELKO_FN(SubsetpFunction), "SubsetpFunction", "22*mm");
  RegisterRestrictedFunction("nth", 'u', NELKO_FN(NthFunction), "NthFunction", "22*im");
  RegisterRestrictedFunction("mv-replace", 'm', NELKO_FN(MVReplaceFunction), "MVReplaceFunction", "33*im");
  RegisterRestrictedFunction("member", 'u', NELKO_FN(MemberFunction), "MemberFunction", "22*um");
  RegisterRestrictedFunction("mv-subseq", 'm', NELKO_FN(MVSubseqFunction), "MVSubseqFunction", "33*iim");
  RegisterRestrictedFunction("mv-delete", 'm', NELKO_FN(MVDeleteFunction), "MVDeleteFunction", "22*im");
  AttachFunctionParser("progn$", ParseMultifieldLoopCall);
  SetFunctionExpansionFlags("progn$", 0, 0);
  RegisterRestrictedFunction("(get-progn$-field)", 'u', NELKO_FN(GetMvPrognField), "GetMvPrognField", "00");
  RegisterRestrictedFunction("(get-progn$-index)", 'l', NELKO_FN(GetMvPrognIndex), "GetMvPrognIndex", "00");
}
