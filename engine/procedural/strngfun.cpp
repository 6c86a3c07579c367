// strngfun.cpp: the string functions, and eval and build, which read one
// expression or one construct from a text through a string source. Texts are
// byte strings; positions given by rule code count bytes from 1.
#include "strngfun.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "argacces.h"
#include "commline.h"
#include "cstrcpsr.h"
#include "evaluatn.h"
#include "expressn.h"
#include "exprnpsr.h"
#include "extnfunc.h"
#include "factmngr.h"
#include "memalloc.h"
#include "objrtmch.h"
#include "pprint.h"
#include "prcdrpsr.h"
#include "prntutil.h"
#include "router.h"
#include "scanner.h"
#include "symbol.h"
#include "utility.h"

// Raised for the duration of each eval, so nested evals read from distinct
// sources.
static int EvalNestingCount = 0;

namespace
{
void SetAtomResult(DATA_OBJECT *result, int type, SYMBOL_HN *atom)
{
  result->type = static_cast<unsigned short>(type);
  result->value = atom;
}

bool LexemeArgument(const char *name, int position, DATA_OBJECT *value)
{
  return VerifyArgumentType(name, position, SYMBOL_OR_STRING, value) != 0;
}

bool IntegerArgument(const char *name, int position, int32_t *number)
{
  DATA_OBJECT value;
  if (!VerifyArgumentType(name, position, INTEGER, &value)) return false;
  *number = ValueToLong(value.value);
  return true;
}

// A pool buffer of exactly the given size, given back however the function ends.
class TextBuffer
{
 public:
  explicit TextBuffer(size_t size) : size_(size), text_(static_cast<char *>(GetPoolBlockLong(size))) {}
  ~TextBuffer() { ReturnPoolBlockLong(text_, size_); }
  TextBuffer(const TextBuffer &) = delete;
  TextBuffer &operator=(const TextBuffer &) = delete;
  char *Text() { return text_; }

 private:
  size_t size_;
  char *text_;
};

// The text an argument of str-cat and sym-cat contributes, or null for a
// value of another type.
const char *ConcatenatedText(const DATA_OBJECT &value)
{
  switch (value.type)
  {
    case FLOAT: return FloatToText(ValueToDouble(value.value));
    case INTEGER: return IntegerToText(ValueToLong(value.value));
    case SYMBOL:
    case STRING:
    case INSTANCE_NAME: return ValueToString(value.value);
    default: return nullptr;
  }
}

// str-cat and sym-cat: the texts of every argument joined, as a string or a
// symbol; the preset result stays when an argument fails.
void ConcatenateArguments(DATA_OBJECT *result, int type, const char *name)
{
  SetAtomResult(result, type, InternSymbol(type == STRING ? "" : "nil"));
  char *buffer = nullptr;
  size_t length = 0, size = 0;
  int count = CallArgumentCount();
  bool failed = false;
  for (int position = 1; position <= count && !failed; position++)
  {
    DATA_OBJECT value;
    RtnUnknown(position, &value);
    const char *text = EvaluationErrorFlag ? nullptr : ConcatenatedText(value);
    if (text != nullptr)
      buffer = AppendTextToBuffer(text, buffer, &length, &size);
    else
    {
      if (!EvaluationErrorFlag)
      {
        ReportArgumentTypeError(name, position, "string, instance name, symbol, float, or integer");
        FlagEvaluationError(1);
      }
      failed = true;
    }
  }
  if (!failed) SetAtomResult(result, type, InternSymbol(buffer != nullptr ? buffer : ""));
  if (buffer != nullptr) ReturnPoolBlock(buffer, size);
}

// upcase and lowcase: the argument's own type with its ASCII letters changed.
void ChangeCase(DATA_OBJECT *result, const char *name, bool upper)
{
  DATA_OBJECT value;
  SetAtomResult(result, STRING, InternSymbol(""));
  if (VerifyArgumentCount(name, EXACTLY, 1) == -1 || !LexemeArgument(name, 1, &value)) return;
  const char *text = ValueToString(value.value);
  size_t length = std::strlen(text);
  TextBuffer changed(length + 1);
  for (size_t i = 0; i <= length; i++)
  {
    char c = text[i];
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    else if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    changed.Text()[i] = c;
  }
  SetAtomResult(result, value.type, InternSymbol(changed.Text()));
}

void ReportEvalError(const char *moduleId, int number, const char *text)
{
  WriteErrorHeader(moduleId, number, 0);
  WriteToLogicalName(LN_WERROR, text);
}
}  // namespace

void StrCatFunction(DATA_OBJECT *result)
{
  ConcatenateArguments(result, STRING, "str-cat");
}

void SymCatFunction(DATA_OBJECT *result)
{
  ConcatenateArguments(result, SYMBOL, "sym-cat");
}

int32_t StrLengthFunction(void)
{
  DATA_OBJECT value;
  if (VerifyArgumentCount("str-length", EXACTLY, 1) == -1 || !LexemeArgument("str-length", 1, &value))
    return -1;
  return static_cast<int32_t>(std::strlen(ValueToString(value.value)));
}

// Byte by byte as unsigned values, over at most n bytes when a non-negative
// third argument n is given.
int32_t StrCompareFunction(void)
{
  DATA_OBJECT first, second;
  int count = VerifyArgumentRange("str-compare", 2, 3);
  if (count == -1) return 0;
  if (!LexemeArgument("str-compare", 1, &first) || !LexemeArgument("str-compare", 2, &second)) return 0;
  int comparison;
  int32_t limit = -1;
  if (count == 3 && !IntegerArgument("str-compare", 3, &limit)) return 0;
  if (limit < 0) comparison = std::strcmp(ValueToString(first.value), ValueToString(second.value));
  else
    comparison = std::strncmp(ValueToString(first.value), ValueToString(second.value),
                              static_cast<size_t>(limit));
  return (comparison < 0) ? -1 : (comparison > 0) ? 1 : 0;
}

void UpcaseFunction(DATA_OBJECT *result)
{
  ChangeCase(result, "upcase", true);
}

void LowcaseFunction(DATA_OBJECT *result)
{
  ChangeCase(result, "lowcase", false);
}

// The bytes start..end (1-based, inclusive) of the text, clipped to it.
SYMBOL_HN *SubStringFunction(void)
{
  int32_t start, end;
  DATA_OBJECT value;
  if (VerifyArgumentCount("sub-string", EXACTLY, 3) == -1 || !IntegerArgument("sub-string", 1, &start) ||
      !IntegerArgument("sub-string", 2, &end) || !LexemeArgument("sub-string", 3, &value))
    return InternSymbol("");
  const char *text = ValueToString(value.value);
  int64_t length = static_cast<int64_t>(std::strlen(text));
  int64_t first = static_cast<int64_t>(start) - 1;
  int64_t last = static_cast<int64_t>(end) - 1;
  if (first < 0) first = 0;
  if (last > length) last = length;
  if (first > last) return InternSymbol("");
  // A position equal to the length is the end of the text and adds nothing.
  if (last >= length) last = length - 1;
  size_t count = (last >= first) ? static_cast<size_t>(last - first + 1) : 0;
  TextBuffer piece(count + 1);
  std::memcpy(piece.Text(), text + first, count);
  piece.Text()[count] = '\0';
  return InternSymbol(piece.Text());
}

void StrIndexFunction(DATA_OBJECT *result)
{
  DATA_OBJECT needle, haystack;
  SetAtomResult(result, SYMBOL, FalseAtom);
  if (VerifyArgumentCount("str-index", EXACTLY, 2) == -1 || !LexemeArgument("str-index", 1, &needle) ||
      !LexemeArgument("str-index", 2, &haystack))
    return;
  const char *within = ValueToString(haystack.value);
  const char *wanted = ValueToString(needle.value);
  int32_t position;
  if (wanted[0] == '\0') position = static_cast<int32_t>(std::strlen(within)) + 1;
  else
  {
    const char *found = std::strstr(within, wanted);
    if (found == nullptr) return;
    position = static_cast<int32_t>(found - within) + 1;
  }
  result->type = INTEGER;
  result->value = InternInteger(position);
}

// Parses the first expression of the text and evaluates it; what follows it
// is ignored. Local variables cannot be reached from here.
void EvalFunction(DATA_OBJECT *result)
{
  DATA_OBJECT text;
  SetAtomResult(result, SYMBOL, FalseAtom);
  if (VerifyArgumentCount("eval", EXACTLY, 1) == -1 || !LexemeArgument("eval", 1, &text)) return;

  char sourceName[32];
  std::snprintf(sourceName, sizeof sourceName, "Eval-%d", ++EvalNestingCount);
  if (!BeginStringInput(sourceName, ValueToString(text.value), 0))
  {
    EvalNestingCount--;
    return;
  }

  int saving = GetPrettyPrintSaving();
  SetPrettyPrintSaving(0);
  struct bindNameNode *enclosingNames = GetBindNameList();
  SetBindNameList(nullptr);
  EXPRESSION *expression = ParseOperand(sourceName, nullptr);
  SetPrettyPrintSaving(saving);
  FlushBindNameList();
  SetBindNameList(enclosingNames);

  if (expression == nullptr) FlagEvaluationError(1);
  else if (expression->type == MF_GLOBAL_VARIABLE)
  {
    ReportEvalError("MISCFUN", 1, "expand$ must be used in the argument list of a function call.\n");
    FlagEvaluationError(1);
  }
  else if (ExpressionUsesVariables(expression, 0))
  {
    ReportEvalError("STRNGFUN", 2, "Some variables could not be accessed by the eval function.\n");
    SetHaltFlag(1);
    FlagEvaluationError(1);
  }
  else
    EvaluateCommandExpression(expression, result);

  EvalNestingCount--;
  FreeExpressionTree(expression);
  EndStringInput(sourceName);
}

// Parses one construct from the text and adds it: TRUE when it was added.
int BuildFunction(void)
{
  static const char *const SourceName = "build";
  DATA_OBJECT text;
  if (VerifyArgumentCount("build", EXACTLY, 1) == -1 || !LexemeArgument("build", 1, &text)) return 0;
  // No construct is added while a fact or instance change is being matched.
  if (PatternMatchingInProgress || ObjectNetworkActionInProgress()) return 0;
  if (!BeginStringInput(SourceName, ValueToString(text.value), 0)) return 0;

  // A construct built while another is parsed (from a default value) keeps
  // the outer construct's text apart from its own, from its first token on.
  struct prettyPrintBuffer *outer = SetPrettyPrintBufferAside();
  int outcome = -1;
  struct scanToken token;
  ScanToken(SourceName, &token);
  if (token.type == LEFT_PAREN) ScanToken(SourceName, &token);
  else token.type = UNKNOWN_VALUE;
  if (token.type == SYMBOL)
  {
    // The parse gives the halt flag back as it was, so the caller goes on
    // after a failed build; the error flag an error left would make the
    // caller's later functions give up without a word, so it goes back too.
    int errorBefore = EvaluationErrorFlag;
    outcome = ParseConstructByKind(ValueToString(token.value), SourceName);
    FlagEvaluationError(errorBefore);
  }
  EndStringInput(SourceName);
  if (outcome == 1)
  {
    WriteToLogicalName(LN_WERROR, "\nERROR:\n");
    WriteLongText(LN_WERROR, GetPrettyPrintText());
    WriteToLogicalName(LN_WERROR, "\n");
  }
  RestorePrettyPrintBuffer(outer);
  return outcome == 0;
}

void RegisterStringFunctions(void)
{
  RegisterRestrictedFunction("str-cat", 'k', NELKO_FN(StrCatFunction), "StrCatFunction", "1*");
  RegisterRestrictedFunction("sym-cat", 'k', NELKO_FN(SymCatFunction), "SymCatFunction", "1*");
  RegisterRestrictedFunction("str-length", 'l', NELKO_FN(StrLengthFunction), "StrLengthFunction", "11j");
  RegisterRestrictedFunction("str-compare", 'l', NELKO_FN(StrCompareFunction), "StrCompareFunction",
                             "23*jji");
  RegisterRestrictedFunction("upcase", 'j', NELKO_FN(UpcaseFunction), "UpcaseFunction", "11j");
  RegisterRestrictedFunction("lowcase", 'j', NELKO_FN(LowcaseFunction), "LowcaseFunction", "11j");
  RegisterRestrictedFunction("sub-string", 's', NELKO_FN(SubStringFunction), "SubStringFunction", "33*iij");
  RegisterRestrictedFunction("str-index", 'u', NELKO_FN(StrIndexFunction), "StrIndexFunction", "22j");
  RegisterRestrictedFunction("eval", 'u', NELKO_FN(EvalFunction), "EvalFunction", "11k");
  RegisterRestrictedFunction("build", 'b', NELKO_FN(BuildFunction), "BuildFunction", "11k");
}
