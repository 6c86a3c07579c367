// iofun.cpp: printout, read, readline and format on logical names through the
// routers; open and close of files under logical names through the file
// router; remove and rename of files by name.
#include "iofun.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "argacces.h"
#include "evaluatn.h"
#include "extnfunc.h"
#include "filertr.h"
#include "memalloc.h"
#include "pprint.h"
#include "prntutil.h"
#include "router.h"
#include "scanner.h"
#include "symbol.h"
#include "sysdep.h"
#include "utility.h"

namespace
{
const char *const ReadErrorText = "*** READ ERROR ***";

// The least room a line buffer of read and readline grows by.
constexpr size_t LINE_GROWTH = 80;

// At most this many characters follow the "%" of a format directive.
constexpr size_t DIRECTIVE_LIMIT = 80;

// The largest field width or precision a format directive may ask for, so
// that no conversion produces an unbounded text.
constexpr long FIELD_LIMIT = 4096;

void ReportIllegalLogicalName(const char *functionName)
{
  WriteErrorHeader("IOFUN", 1, 0);
  WriteToLogicalName(LN_WERROR, "Illegal logical name used for ");
  WriteToLogicalName(LN_WERROR, functionName);
  WriteToLogicalName(LN_WERROR, " function.\n");
}

// A logical-name argument whose evaluation failed has had its error
// reported and the flags set already.
void RefuseLogicalName(const char *functionName)
{
  if (EvaluationErrorFlag) return;
  ReportIllegalLogicalName(functionName);
  SetHaltFlag(1);
  FlagEvaluationError(1);
}

// A growing text in a pool buffer, given back however the function ends.
class TextAccumulator
{
 public:
  TextAccumulator() = default;
  ~TextAccumulator() { Release(); }
  TextAccumulator(const TextAccumulator &) = delete;
  TextAccumulator &operator=(const TextAccumulator &) = delete;

  void Append(const char *text, size_t count)
  {
    Reserve(length_ + count + 1);
    text_ = AppendCharsToBuffer(text, text_, count, &length_, &size_);
  }
  void Append(const char *text)
  {
    Reserve(length_ + std::strlen(text) + 1);
    text_ = AppendTextToBuffer(text, text_, &length_, &size_);
  }
  void AppendChar(int character)
  {
    Reserve(length_ + 2);
    text_ = AppendCharToBuffer(character, text_, &length_, &size_, size_ + LINE_GROWTH);
  }
  const char *Text() const { return (text_ != nullptr) ? text_ : ""; }
  bool Started() const { return text_ != nullptr; }
  size_t Length() const { return length_; }
  void Release()
  {
    if (text_ != nullptr) ReturnPoolBlock(text_, size_);
    text_ = nullptr;
    length_ = size_ = 0;
  }

 private:
  // Makes room for `needed` characters. The room grows by a share of its
  // size, so a long line or a text of many pieces is built in time linear
  // in its length rather than copied again at every step.
  void Reserve(size_t needed)
  {
    if ((text_ != nullptr) && (needed <= size_)) return;
    size_t grown = GrownBufferSize(size_, LINE_GROWTH);
    if (grown < needed) grown = needed;
    char *block = static_cast<char *>(ResizePoolBlock(text_, size_, grown));
    if (block == nullptr) return;
    if (text_ == nullptr) block[0] = '\0';
    text_ = block;
    size_ = grown;
  }

  char *text_ = nullptr;
  size_t length_ = 0;
  size_t size_ = 0;
};

void SetReadError(DATA_OBJECT *result)
{
  result->type = STRING;
  result->value = InternSymbol(ReadErrorText);
}

void SetEofResult(DATA_OBJECT *result)
{
  result->type = SYMBOL;
  result->value = InternSymbol("EOF");
}

// The logical name of read and readline ("stdin" without an argument), or
// null after the error has been reported.
const char *InputLogicalName(const char *functionName, DATA_OBJECT *result)
{
  if (VerifyArgumentCount(functionName, NO_MORE_THAN, 1) == -1)
  {
    SetReadError(result);
    return nullptr;
  }
  const char *name = LN_STDIN;
  if (CallArgumentCount() == 1) name = LogicalNameArgument(1, LN_STDIN);
  if (name == nullptr)
  {
    RefuseLogicalName(functionName);
    SetReadError(result);
    return nullptr;
  }
  if (!LogicalNameRecognized(name))
  {
    ReportUnknownLogicalName(name);
    SetHaltFlag(1);
    FlagEvaluationError(1);
    SetReadError(result);
    return nullptr;
  }
  return name;
}

// Collects one line of the logical name into the buffer, keeping the input
// count at the buffer's fill position; a backspace takes back a character.
// False when the input ended before the first character. `last` is the
// character that ended the line.
bool ReadLineFromLogicalName(const char *logicalName, TextAccumulator &line, int *last)
{
  int c = ReadCharFromLogicalName(logicalName);
  *last = c;
  if (c == EOF) return false;
  line.Append("");
  while (c != '\n' && c != '\r' && c != EOF && !HaltFlag)
  {
    line.AppendChar(c);
    CommandInputCount = static_cast<int32_t>(line.Length());
    c = ReadCharFromLogicalName(logicalName);
    *last = c;
  }
  return true;
}

// read on "stdin": a line at a time until one holds a token, so empty and
// blank lines are passed over; only the line's first token is used.
void ReadStandardInputToken(struct scanToken *token)
{
  static const char *const SourceName = "read";
  for (;;)
  {
    CommandInputCount = 0;
    TextAccumulator line;
    int last;
    ReadLineFromLogicalName(LN_STDIN, line, &last);
    token->type = END_OF_INPUT;
    if (BeginStringInput(SourceName, line.Text(), 0))
    {
      ScanToken(SourceName, token);
      EndStringInput(SourceName);
    }
    else
      token->type = UNKNOWN_VALUE;
    if (HaltFlag)
    {
      token->type = STRING;
      token->value = InternSymbol(ReadErrorText);
      return;
    }
    if (token->type != END_OF_INPUT) return;
    if (last == EOF) return;
  }
}
}  // namespace

void PrintoutFunction(void)
{
  if (VerifyArgumentCount("printout", AT_LEAST, 1) == -1) return;
  const char *name = LogicalNameArgument(1, LN_STDOUT);
  if (EvaluationErrorFlag) return;
  if (name == nullptr) return RefuseLogicalName("printout");
  if (!LogicalNameRecognized(name))
  {
    ReportUnknownLogicalName(name);
    return;
  }

  int count = CallArgumentCount();
  for (int position = 2; position <= count; position++)
  {
    DATA_OBJECT value;
    RtnUnknown(position, &value);
    if (HaltFlag) return;
    if (value.type == SYMBOL)
    {
      const char *text = ValueToString(value.value);
      if (std::strcmp(text, "crlf") == 0 || std::strcmp(text, "t") == 0) text = "\n";
      else if (std::strcmp(text, "tab") == 0) text = "\t";
      else if (std::strcmp(text, "vtab") == 0) text = "\v";
      WriteToLogicalName(name, text);
    }
    else if (value.type == STRING)
      WriteToLogicalName(name, ValueToString(value.value));
    else
      WriteValue(name, &value);
  }
}

void ReadFunction(DATA_OBJECT *result)
{
  const char *name = InputLogicalName("read", result);
  if (name == nullptr) return;

  // The token read is data, not part of a construct being parsed (a read in
  // a global's initial value or a slot's default), so it stays out of the
  // construct's pretty form.
  int saving = GetPrettyPrintSaving();
  SetPrettyPrintSaving(0);
  struct scanToken token;
  if (std::strcmp(name, LN_STDIN) == 0) ReadStandardInputToken(&token);
  else
    ScanToken(name, &token);
  SetPrettyPrintSaving(saving);
  CommandInputCount = -1;

  switch (token.type)
  {
    case FLOAT:
    case INTEGER:
    case SYMBOL:
    case STRING:
    case INSTANCE_NAME:
      result->type = token.type;
      result->value = token.value;
      break;
    case END_OF_INPUT: SetEofResult(result); break;
    case UNKNOWN_VALUE: SetReadError(result); break;
    default:
      result->type = STRING;
      result->value = InternSymbol(token.printForm);
      break;
  }
}

void ReadlineFunction(DATA_OBJECT *result)
{
  const char *name = InputLogicalName("readline", result);
  if (name == nullptr) return;

  CommandInputCount = 0;
  TextAccumulator line;
  int last;
  bool read = ReadLineFromLogicalName(name, line, &last);
  CommandInputCount = -1;

  if (HaltFlag) SetReadError(result);
  else if (!read) SetEofResult(result);
  else
  {
    result->type = STRING;
    result->value = InternSymbol(line.Text());
  }
}

int OpenFunction(void)
{
  int count = VerifyArgumentRange("open", 2, 3);
  if (count == -1) return 0;
  // A refused file name answers FALSE and, as for load and save, leaves the
  // flags alone, so the actions after it still run.
  const char *fileName = FileNameArgument("open", 1);
  if (fileName == nullptr) return 0;
  const char *logicalName = LogicalNameArgument(2, nullptr);
  if (logicalName == nullptr)
  {
    RefuseLogicalName("open");
    return 0;
  }
  if (IsOpenLogicalName(logicalName))
  {
    SetHaltFlag(1);
    FlagEvaluationError(1);
    WriteErrorHeader("IOFUN", 2, 0);
    WriteToLogicalName(LN_WERROR, "Logical name ");
    WriteToLogicalName(LN_WERROR, logicalName);
    WriteToLogicalName(LN_WERROR, " already in use.\n");
    return 0;
  }

  const char *mode = "r";
  if (count == 3)
  {
    DATA_OBJECT value;
    if (!VerifyArgumentType("open", 3, STRING, &value)) return 0;
    mode = ValueToString(value.value);
    if (std::strcmp(mode, "r") != 0 && std::strcmp(mode, "r+") != 0 && std::strcmp(mode, "w") != 0 &&
        std::strcmp(mode, "a") != 0)
    {
      SetHaltFlag(1);
      FlagEvaluationError(1);
      ReportArgumentTypeError("open", 3, "string with value \"r\", \"r+\", \"w\", or \"a\"");
      return 0;
    }
  }
  return OpenFileUnderName(fileName, mode, logicalName);
}

int CloseFunction(void)
{
  int count = VerifyArgumentCount("close", NO_MORE_THAN, 1);
  if (count == -1) return 0;
  if (count == 0) return CloseEveryFile();
  const char *logicalName = LogicalNameArgument(1, nullptr);
  if (logicalName == nullptr)
  {
    RefuseLogicalName("close");
    return 0;
  }
  return CloseFileUnderName(logicalName);
}

int RemoveFunction(void)
{
  if (VerifyArgumentCount("remove", EXACTLY, 1) == -1) return 0;
  const char *fileName = FileNameArgument("remove", 1);
  if (fileName == nullptr) return 0;
  return SystemRemoveFile(fileName);
}

int RenameFunction(void)
{
  if (VerifyArgumentCount("rename", EXACTLY, 2) == -1) return 0;
  const char *oldName = FileNameArgument("rename", 1);
  if (oldName == nullptr) return 0;
  const char *newName = FileNameArgument("rename", 2);
  if (newName == nullptr) return 0;
  return SystemRenameFile(oldName, newName);
}

namespace
{
// One directive of a format control text, as the scan finds it after a "%".
struct FormatDirective
{
  enum Kind
  {
    Escape,      // %n %r %t %v %%: one character of output
    Text,        // no conversion character: the copied characters are output
    Conversion,  // a directive ending in a conversion character
  } kind;
  char character;     // Escape: the character; Conversion: the conversion
  const char *start;  // Text: the copied characters; Conversion: the "%"
  size_t length;
};

bool IsConversionCharacter(char c)
{
  return c != '\0' && std::strchr("cdefgosux", c) != nullptr;
}

// Scans the directive whose "%" is at `text`; `next` is set after it.
FormatDirective ScanFormatDirective(const char *text, const char **next)
{
  FormatDirective directive;
  const char *p = text + 1;
  switch (*p)
  {
    case 'n': directive = {FormatDirective::Escape, '\n', nullptr, 0}; *next = p + 1; return directive;
    case 'r': directive = {FormatDirective::Escape, '\r', nullptr, 0}; *next = p + 1; return directive;
    case 't': directive = {FormatDirective::Escape, '\t', nullptr, 0}; *next = p + 1; return directive;
    case 'v': directive = {FormatDirective::Escape, '\v', nullptr, 0}; *next = p + 1; return directive;
    case '%': directive = {FormatDirective::Escape, '%', nullptr, 0}; *next = p + 1; return directive;
    default: break;
  }
  size_t copied = 0;
  while (*p != '\0' && *p != '%' && copied < DIRECTIVE_LIMIT)
  {
    char c = *p++;
    copied++;
    if (IsConversionCharacter(c))
    {
      *next = p;
      return {FormatDirective::Conversion, c, text, static_cast<size_t>(p - text)};
    }
  }
  *next = p;
  return {FormatDirective::Text, '\0', text + 1, copied};
}

// The parts of a conversion directive that are accepted: flags out of
// "-+ #0", a field width, a precision and one length letter l.
struct ConversionParts
{
  char flags[8];
  long width;      // -1 when none
  long precision;  // -1 when none
  bool longFlag;
};

bool ReadFieldNumber(const char **p, const char *end, long *number)
{
  *number = 0;
  while (*p < end && **p >= '0' && **p <= '9')
  {
    *number = *number * 10 + (**p - '0');
    if (*number > FIELD_LIMIT) return false;
    (*p)++;
  }
  return true;
}

bool ParseConversion(const FormatDirective &directive, ConversionParts *parts)
{
  const char *p = directive.start + 1;
  const char *end = directive.start + directive.length - 1;
  size_t flagCount = 0;
  std::memset(parts->flags, 0, sizeof parts->flags);
  while (p < end && std::strchr("-+ #0", *p) != nullptr)
  {
    // Repeated flags mean no more than one of each.
    if (std::strchr(parts->flags, *p) == nullptr) parts->flags[flagCount++] = *p;
    p++;
  }
  parts->width = -1;
  parts->precision = -1;
  if (p < end && *p >= '0' && *p <= '9' && !ReadFieldNumber(&p, end, &parts->width)) return false;
  if (p < end && *p == '.')
  {
    p++;
    if (!ReadFieldNumber(&p, end, &parts->precision)) return false;
  }
  parts->longFlag = false;
  if (p < end && *p == 'l')
  {
    parts->longFlag = true;
    p++;
  }
  return p == end;
}

void ReportFormatError()
{
  WriteToLogicalName(LN_WERROR, " Error in format, the conversion character");
  WriteToLogicalName(LN_WERROR, " for formatted output is not valid\n");
  FlagEvaluationError(1);
}

// Builds the C library's directive from the accepted parts. Integer
// conversions always take a long. The "#" and "0" flags and a precision are
// kept only for the conversions they have a meaning for, so that every
// directive handed on is one the C library defines.
void BuildLibraryDirective(const ConversionParts &parts, char conversion, char *out,
                               size_t size)
{
  char flags[sizeof parts.flags] = "";
  size_t count = 0;
  for (const char *flag = parts.flags; *flag != '\0'; flag++)
  {
    if (*flag == '#' && std::strchr("oxefg", conversion) == nullptr) continue;
    if (*flag == '0' && std::strchr("douxefg", conversion) == nullptr) continue;
    flags[count++] = *flag;
  }
  char width[24] = "", precision[24] = "";
  if (parts.width >= 0) std::snprintf(width, sizeof width, "%ld", parts.width);
  if (parts.precision >= 0 && conversion != 'c')
    std::snprintf(precision, sizeof precision, ".%ld", parts.precision);
  bool integer = std::strchr("doux", conversion) != nullptr;
  std::snprintf(out, size, "%%%s%s%s%s%c", flags, width, precision, integer ? "l" : "", conversion);
}

template <typename Argument>
void AppendFormatted(TextAccumulator &output, const char *directive, Argument argument)
{
  int needed = std::snprintf(nullptr, 0, directive, argument);
  if (needed < 0) return;
  size_t size = static_cast<size_t>(needed) + 1;
  char *piece = static_cast<char *>(GetPoolBlockLong(size));
  std::snprintf(piece, size, directive, argument);
  output.Append(piece, static_cast<size_t>(needed));
  ReturnPoolBlockLong(piece, size);
}

// Formats the argument at `position` by the directive; false after an error.
bool FormatOneConversion(TextAccumulator &output, const FormatDirective &directive, int position)
{
  ConversionParts parts;
  if (!ParseConversion(directive, &parts))
  {
    ReportFormatError();
    return false;
  }
  char library[64];
  BuildLibraryDirective(parts, directive.character, library, sizeof library);

  DATA_OBJECT value;
  switch (directive.character)
  {
    case 'c':
    case 's':
    {
      if (!VerifyArgumentType("format", position, SYMBOL_OR_STRING, &value)) return false;
      const char *text = ValueToString(value.value);
      if (directive.character == 'c')
        AppendFormatted(output, library, static_cast<int>(static_cast<unsigned char>(text[0])));
      else
        AppendFormatted(output, library, text);
      return true;
    }
    case 'd':
    case 'o':
    case 'u':
    case 'x':
    {
      if (!VerifyArgumentType("format", position, INTEGER_OR_FLOAT, &value)) return false;
      int32_t number =
          (value.type == INTEGER) ? ValueToLong(value.value) : FloatToInteger(ValueToDouble(value.value));
      // Every integer conversion is done on the 32-bit value.
      if (directive.character == 'd') AppendFormatted(output, library, static_cast<long>(number));
      else AppendFormatted(output, library, static_cast<unsigned long>(static_cast<uint32_t>(number)));
      return true;
    }
    case 'e':
    case 'f':
    case 'g':
    {
      if (!VerifyArgumentType("format", position, INTEGER_OR_FLOAT, &value)) return false;
      double number =
          (value.type == FLOAT) ? ValueToDouble(value.value) : static_cast<double>(ValueToLong(value.value));
      AppendFormatted(output, library, number);
      return true;
    }
    default:
      ReportFormatError();
      return false;
  }
}

// The control text of format, or null after an error: a string whose
// conversions are as many as the arguments after it, each of an accepted form.
const char *CheckFormatControlString(int argumentCount)
{
  DATA_OBJECT value;
  if (!VerifyArgumentType("format", 2, STRING, &value)) return nullptr;
  const char *control = ValueToString(value.value);
  int conversions = 0;
  bool acceptable = true;
  for (const char *p = std::strchr(control, '%'); p != nullptr; p = std::strchr(p, '%'))
  {
    FormatDirective directive = ScanFormatDirective(p, &p);
    if (directive.kind != FormatDirective::Conversion) continue;
    conversions++;
    ConversionParts parts;
    if (!ParseConversion(directive, &parts)) acceptable = false;
  }
  if (conversions != argumentCount - 2)
  {
    ReportArgumentCountError("format", EXACTLY, conversions + 2);
    FlagEvaluationError(1);
    return nullptr;
  }
  if (!acceptable)
  {
    ReportFormatError();
    return nullptr;
  }
  return control;
}
}  // namespace

SYMBOL_HN *FormatFunction(void)
{
  SYMBOL_HN *empty = InternSymbol("");
  int count = VerifyArgumentCount("format", AT_LEAST, 2);
  if (count == -1) return empty;
  const char *name = LogicalNameArgument(1, LN_STDOUT);
  if (EvaluationErrorFlag) return empty;
  if (name == nullptr)
  {
    RefuseLogicalName("format");
    return empty;
  }
  bool printing = std::strcmp(name, "nil") != 0;
  if (printing && !LogicalNameRecognized(name))
  {
    ReportUnknownLogicalName(name);
    return empty;
  }
  const char *control = CheckFormatControlString(count);
  if (control == nullptr) return empty;

  TextAccumulator output;
  int position = 3;
  for (const char *p = control; *p != '\0';)
  {
    const char *percent = std::strchr(p, '%');
    size_t run = (percent != nullptr) ? static_cast<size_t>(percent - p) : std::strlen(p);
    output.Append(p, run);
    p += run;
    if (*p != '%') break;
    FormatDirective directive = ScanFormatDirective(p, &p);
    switch (directive.kind)
    {
      case FormatDirective::Escape: output.Append(&directive.character, 1); break;
      case FormatDirective::Text: output.Append(directive.start, directive.length); break;
      case FormatDirective::Conversion:
        if (!FormatOneConversion(output, directive, position++)) return empty;
        break;
    }
  }

  SYMBOL_HN *result = InternSymbol(output.Text());
  if (printing) WriteToLogicalName(name, ValueToString(result));
  return result;
}

void RegisterIOFunctions(void)
{
  RegisterRestrictedFunction("printout", 'v', NELKO_FN(PrintoutFunction), "PrintoutFunction", "1*");
  RegisterRestrictedFunction("read", 'u', NELKO_FN(ReadFunction), "ReadFunction", "*1");
  RegisterRestrictedFunction("open", 'b', NELKO_FN(OpenFunction), "OpenFunction", "23*k");
  RegisterRestrictedFunction("close", 'b', NELKO_FN(CloseFunction), "CloseFunction", "*1");
  RegisterRestrictedFunction("remove", 'b', NELKO_FN(RemoveFunction), "RemoveFunction", "11k");
  RegisterRestrictedFunction("rename", 'b', NELKO_FN(RenameFunction), "RenameFunction", "22k");
  RegisterRestrictedFunction("format", 's', NELKO_FN(FormatFunction), "FormatFunction", "2**us");
  RegisterRestrictedFunction("readline", 'k', NELKO_FN(ReadlineFunction), "ReadlineFunction", "*1");
}
