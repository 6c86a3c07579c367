// scanner.cpp: the tokens of the rule language read from a logical name: symbols,
// strings, numbers, instance names, variables, wildcards, constraint characters,
// parentheses and end of input.
#include "scanner.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "evaluatn.h"
#include "memalloc.h"
#include "pprint.h"
#include "prntutil.h"
#include "router.h"
#include "symbol.h"
#include "utility.h"

// Turns characters from a logical name into one token per call of ScanToken. It skips white space
// and comments, chooses a reader by the first character, and fills the token with a kind, an
// interned value and a printable text, which is also appended to the pretty-print buffer. The
// symbol and number readers stop at a delimiter and put it back for the next call. One token can
// be pushed back; it sits in a single slot shared by all logical names, so the next scan returns
// it whatever name that scan is given.
static struct scanToken PushedBackToken;
static bool TokenIsPushedBack = false;

namespace
{
// The characters of the token being read: a pool block that grows in steps of
// 80, or of half its size once that is more.
struct WorkBuffer
{
  char *text = nullptr;
  size_t length = 0;
  size_t size = 0;
  void Add(int c) { text = AppendCharToBuffer(c, text, &length, &size, GrownBufferSize(size, 80)); }
  const char *Text() const { return text != nullptr ? text : ""; }
  ~WorkBuffer()
  {
    if (text != nullptr) ReturnPoolBlock(text, size);
  }
};
}  // namespace

static bool IsLetter(int c)
{
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

static bool IsDigit(int c)
{
  return c >= '0' && c <= '9';
}

static bool IsPrintable(int c)
{
  return c >= 32 && c <= 126;
}

// Ends a symbol or number. End of input, control characters and bytes above 126 count too, while
// >, = and ? do not, so a>b is one symbol but a<b stops after a.
static bool IsDelimiter(int c)
{
  switch (c)
  {
    case ' ':
    case '"':
    case '&':
    case '(':
    case ')':
    case ';':
    case '<':
    case '|':
    case '~':
      return true;
    default:
      return !IsPrintable(c);
  }
}

// A '<' right after "::" goes on the symbol: a construct named <x in module
// M is written M::<x in its pretty form and in saved files, which must read
// back as that one name.
static bool ContinuesQualifiedName(int c, const WorkBuffer &buffer)
{
  return (c == '<') && (buffer.length >= 2) && (buffer.text[buffer.length - 1] == ':') &&
         (buffer.text[buffer.length - 2] == ':');
}

// Reads the rest of a symbol into the buffer (which already holds `count`
// characters); sets the token's kind (2, or 8 for an instance name) and atom.
static void ReadSymbol(const char *logicalName, WorkBuffer &buffer, size_t count, struct scanToken *token)
{
  int c = ReadCharFromLogicalName(logicalName);
  while (IsPrintable(c) && (!IsDelimiter(c) || ContinuesQualifiedName(c, buffer)))
  {
    buffer.Add(c);
    count++;
    c = ReadCharFromLogicalName(logicalName);
  }
  UnreadCharToLogicalName(c, logicalName);
  const char *text = buffer.Text();
  size_t length = std::strlen(text);
  // More than two characters are needed, so [a] gives the instance name a while [] stays a symbol.
  if (count > 2 && text[0] == '[' && text[length - 1] == ']')
  {
    std::string inner(text + 1, length - 2);
    token->type = INSTANCE_NAME;
    token->value = InternSymbol(inner.c_str());
  }
  else
  {
    token->type = SYMBOL;
    token->value = InternSymbol(text);
  }
  // Points at the interned text, since the work buffer is freed when the caller returns.
  token->printForm = ValueToString(token->value);
}

static void ReadString(const char *logicalName, struct scanToken *token)
{
  WorkBuffer buffer;
  int c = ReadCharFromLogicalName(logicalName);
  while (c != '"' && c != EOF)
  {
    // A backslash takes the next character as it stands: \" gives a quote that does not end the
    // string, and \n gives the letter n, not a line end.
    if (c == '\\')
    {
      c = ReadCharFromLogicalName(logicalName);
      if (c == EOF) break;
    }
    buffer.Add(c);
    c = ReadCharFromLogicalName(logicalName);
  }
  // An unfinished string is still returned as a token, holding what was read up to the end.
  if (c == EOF) WriteToLogicalName(LN_WERROR, "\nEncountered End-Of-File while scanning a string\n");
  token->type = STRING;
  token->value = InternSymbol(buffer.Text());
  token->printForm = QuotedStringText(ValueToString(token->value));
}

// Converts a decimal integer text, accumulating in 32 bits (wrapping).
static int32_t IntegerOfText(const char *text)
{
  bool negative = false;
  if (*text == '+' || *text == '-')
  {
    negative = (*text == '-');
    text++;
  }
  uint32_t value = 0;
  // Unsigned arithmetic makes overflow wrap by definition: 4294967297 gives 1, and -5 becomes 0 -
  // 5 = 4294967291, which the cast turns into -5.
  for (; IsDigit(*text); text++) value = value * 10u + static_cast<uint32_t>(*text - '0');
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

// The part of a number reached so far; -1.5e+3 goes through Integer for -1, Fraction for .5,
// Exponent for e and ExponentDigits for +3. Symbol means that the characters no longer fit a
// number.
enum class NumberState
{
  Start,
  Integer,
  Fraction,
  Exponent,
  ExponentDigits,
  Symbol
};

static void ReadNumber(const char *logicalName, struct scanToken *token)
{
  WorkBuffer buffer;
  NumberState state = NumberState::Start;
  // digitSeen records a digit before the exponent, without which text such as +, . or .e5 is a
  // symbol.
  bool digitSeen = false, isFloat = false;
  int last = 0;
  int c;
  for (;;)
  {
    c = ReadCharFromLogicalName(logicalName);
    bool ending = IsDelimiter(c);
    bool digit = IsDigit(c), sign = (c == '+' || c == '-'), dot = (c == '.'), exp = (c == 'e' || c == 'E');
    if (ending)
    {
      // An exponent without digits makes the whole text a symbol, as in 1e here and 1e+ on the
      // next line, even though a digit came earlier.
      if (state == NumberState::Exponent) digitSeen = false;
      if (state == NumberState::ExponentDigits && (last == '+' || last == '-')) digitSeen = false;
      break;
    }
    switch (state)
    {
      case NumberState::Start:
        if (digit) digitSeen = true, state = NumberState::Integer;
        else if (sign) state = NumberState::Integer;
        else if (dot) isFloat = true, state = NumberState::Fraction;
        else if (exp) isFloat = true, state = NumberState::Exponent;
        else state = NumberState::Symbol;
        break;
      case NumberState::Integer:
        if (digit) digitSeen = true;
        else if (dot) isFloat = true, state = NumberState::Fraction;
        else if (exp) isFloat = true, state = NumberState::Exponent;
        else state = NumberState::Symbol;
        break;
      case NumberState::Fraction:
        if (digit) digitSeen = true;
        else if (exp) state = NumberState::Exponent;
        else state = NumberState::Symbol;
        break;
      case NumberState::Exponent:
        if (digit || sign) state = NumberState::ExponentDigits;
        else state = NumberState::Symbol;
        break;
      case NumberState::ExponentDigits:
        if (!digit) state = NumberState::Symbol;
        break;
      case NumberState::Symbol:
        break;
    }
    // Added before the test below, so the character that broke the number is already in the buffer
    // when ReadSymbol takes over: for 12ab it gets 12a and reads on from b.
    buffer.Add(c);
    last = c;
    if (state == NumberState::Symbol)
    {
      ReadSymbol(logicalName, buffer, std::strlen(buffer.Text()), token);
      return;
    }
  }
  UnreadCharToLogicalName(c, logicalName);
  const char *text = buffer.Text();
  if (!digitSeen)
  {
    token->type = SYMBOL;
    token->value = InternSymbol(text);
    token->printForm = ValueToString(token->value);
  }
  else if (isFloat)
  {
    double number = std::strtod(text, nullptr);
    token->type = FLOAT;
    token->value = InternFloat(number);
    token->printForm = FloatToText(number);
  }
  else
  {
    int32_t number = IntegerOfText(text);
    token->type = INTEGER;
    token->value = InternInteger(number);
    token->printForm = IntegerToText(number);
  }
}

// Reads a variable name after "?" or "$?" and makes the token a variable of
// `localKind`, or a global variable of `globalKind` for a name written *x*.
static void ReadVariable(const char *logicalName, struct scanToken *token, int localKind, int globalKind,
                         const char *prefix)
{
  WorkBuffer buffer;
  ReadSymbol(logicalName, buffer, 0, token);
  const char *text = buffer.Text();
  size_t length = std::strlen(text);
  // The length test keeps a lone * from serving as both ends, so ?* is a local variable named *.
  if (text[0] == '*' && length > 1 && text[length - 1] == '*')
  {
    std::string name(text + 1, length - 2);
    token->type = static_cast<unsigned short>(globalKind);
    token->value = InternSymbol(name.c_str());
  }
  else
  {
    token->type = static_cast<unsigned short>(localKind);
    token->value = InternSymbol(text);
  }
  // The print form keeps the asterisks that the value drops, so ?*x* prints as written.
  token->printForm = ConcatenateToSymbolText(prefix, text);
}

static void SetSingleCharacterToken(struct scanToken *token, int type, const char *text)
{
  token->type = static_cast<unsigned short>(type);
  token->value = InternSymbol(text);
  token->printForm = ValueToString(token->value);
}

void AppendTokenToPrettyPrint(struct scanToken *token)
{
  if (token->type == INSTANCE_NAME)
  {
    AppendPrettyPrintText(ConcatenateToSymbolText(ConcatenateToSymbolText("[", token->printForm), "]"));
  }
  else
    AppendPrettyPrintText(token->printForm);
}

void ScanToken(const char *logicalName, struct scanToken *token)
{
  if (TokenIsPushedBack)
  {
    DuplicateTokenRecord(token, &PushedBackToken);
    TokenIsPushedBack = false;
    // PushBackToken took the text out of the pretty-print buffer, so it is appended again.
    AppendTokenToPrettyPrint(token);
    return;
  }

  // These values remain when an unprintable character is met: only the print form changes, and the
  // value stays null.
  token->type = UNKNOWN_VALUE;
  token->value = nullptr;
  token->printForm = "unknown";

  int c = ReadCharFromLogicalName(logicalName);
  for (;;)
  {
    if (c == ' ' || c == '\n' || c == '\f' || c == '\r' || c == '\t')
      c = ReadCharFromLogicalName(logicalName);
    else if (c == ';')
    {
      do c = ReadCharFromLogicalName(logicalName);
      while (c != '\n' && c != '\r' && c != EOF);
      // At the end of input c is kept as it is, so a comment on the last line still leads to the
      // end token.
      if (c != EOF) c = ReadCharFromLogicalName(logicalName);
    }
    else
      break;
  }

  if (IsLetter(c))
  {
    UnreadCharToLogicalName(c, logicalName);
    WorkBuffer buffer;
    ReadSymbol(logicalName, buffer, 0, token);
    token->type = SYMBOL;
  }
  else if (IsDigit(c) || c == '+' || c == '-' || c == '.')
  {
    UnreadCharToLogicalName(c, logicalName);
    ReadNumber(logicalName, token);
  }
  else if (c == 0 || c == 3 || c == EOF)
  {
    token->type = END_OF_INPUT;
    token->value = InternSymbol("stop");
    token->printForm = "";
  }
  else if (c == '"')
    ReadString(logicalName, token);
  else if (c == '$')
  {
    int d = ReadCharFromLogicalName(logicalName);
    if (d == '?')
    {
      int e = ReadCharFromLogicalName(logicalName);
      UnreadCharToLogicalName(e, logicalName);
      if (IsLetter(e) || e == '*')
        ReadVariable(logicalName, token, MF_VARIABLE, MF_GLOBAL_VARIABLE, "$?");
      else
        SetSingleCharacterToken(token, MF_WILDCARD, "$?");
    }
    else
    {
      WorkBuffer buffer;
      // The $ was consumed, so it goes into the buffer by hand and is counted; d goes back for
      // ReadSymbol to read.
      buffer.Add('$');
      UnreadCharToLogicalName(d, logicalName);
      ReadSymbol(logicalName, buffer, 1, token);
      token->type = SYMBOL;
    }
  }
  else if (c == '?')
  {
    int d = ReadCharFromLogicalName(logicalName);
    UnreadCharToLogicalName(d, logicalName);
    if (IsLetter(d) || d == '*')
      ReadVariable(logicalName, token, SF_VARIABLE, GLOBAL_VARIABLE, "?");
    else
      SetSingleCharacterToken(token, SF_WILDCARD, "?");
  }
  else if (c == '&')
    SetSingleCharacterToken(token, AND_CONSTRAINT, "&");
  else if (c == '|')
    SetSingleCharacterToken(token, OR_CONSTRAINT, "|");
  else if (c == '~')
    SetSingleCharacterToken(token, NOT_CONSTRAINT, "~");
  else if (c == '(')
    SetSingleCharacterToken(token, LEFT_PAREN, "(");
  else if (c == ')')
    SetSingleCharacterToken(token, RIGHT_PAREN, ")");
  else if (c == '<')
  {
    WorkBuffer buffer;
    // The < is a delimiter, so ReadSymbol would stop on it at once; placing it in the buffer first
    // allows symbols such as <=.
    buffer.Add('<');
    ReadSymbol(logicalName, buffer, 1, token);
    token->type = SYMBOL;
  }
  else if (IsPrintable(c))
  {
    UnreadCharToLogicalName(c, logicalName);
    WorkBuffer buffer;
    // The one branch that leaves the kind to ReadSymbol, which is how [a] comes out as an instance
    // name.
    ReadSymbol(logicalName, buffer, 0, token);
  }
  else
    token->printForm = "<<<unprintable character>>>";

  AppendTokenToPrettyPrint(token);
}

void PushBackToken(struct scanToken *token)
{
  // The token's text leaves the pretty-print buffer even when the token is the
  // end of input, which is not kept, so that a caller undoing its own append
  // next removes that append and not the token's.
  UndoPrettyPrintAppend();
  // Nothing is stored for the end of input, so the next scan reads the logical name again.
  if (token->type == END_OF_INPUT) return;
  DuplicateTokenRecord(&PushedBackToken, token);
  TokenIsPushedBack = true;
}

void DropPushedBackToken(void)
{
  // Only the stored token is forgotten; its text left the pretty-print buffer when it was pushed
  // back.
  TokenIsPushedBack = false;
}

void DuplicateTokenRecord(struct scanToken *destination, struct scanToken *source)
{
  destination->type = source->type;
  destination->value = source->value;
  destination->printForm = source->printForm;
}
