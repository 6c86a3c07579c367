// commline.cpp: collects characters into commands, evaluates one command text,
// and runs the engine's own interactive command loop.
#include "commline.h"

#include <cstdio>
#include <cstring>

#include <termios.h>
#include <unistd.h>

#include "constrct.h"
#include "cstrcpsr.h"
#include "evaluatn.h"
#include "exprnpsr.h"
#include "filecom.h"
#include "expressn.h"
#include "memalloc.h"
#include "pprint.h"
#include "prcdrfun.h"
#include "prcdrpsr.h"
#include "prntutil.h"
#include "router.h"
#include "scanner.h"
#include "symbol.h"
#include "utility.h"

short EvaluatingTopLevelCommand = 0;

static short TopLevelCallFlag = 0;
static uint32_t CommandCounter = 0;

static char *CommandBuffer = nullptr;
static size_t CommandBufferSize = 0;
static size_t CommandBufferLength = 0;

// A text that is not complete stays so until a line end is added to it (a
// command completes only at a line end), so the loops test the buffer again
// only after a line end or a whole text came in: a long line costs linear time.
static bool CommandMayBeComplete = false;

static COMMAND_LOOP_HOOK AfterPromptHook = nullptr;
static COMMAND_LOOP_HOOK EventHook = ReadStandardInputIntoCommand;

// Set when the default event hook meets the end of standard input.
static bool StandardInputEnded = false;

namespace
{
// Keeps the state of an outer command across a nested ExecuteCommandString (a
// window callback run in the middle of a command): its evaluation flags and the
// pretty-print text it may be gathering.
class OuterCommandState
{
 public:
  OuterCommandState()
      : evaluating_(EvaluatingTopLevelCommand), parsing_(TopLevelCallFlag), saving_(GetPrettyPrintSaving())
  {
    const char *text = GetPrettyPrintText();
    if (text != nullptr && text[0] != '\0')
    {
      size_ = std::strlen(text) + 1;
      text_ = static_cast<char *>(GetPoolBlockLong(size_));
      std::memcpy(text_, text, size_);
    }
  }
  ~OuterCommandState()
  {
    EvaluatingTopLevelCommand = evaluating_;
    TopLevelCallFlag = parsing_;
    if (text_ != nullptr)
    {
      ClearPrettyPrintText();
      SetPrettyPrintSaving(1);
      AppendPrettyPrintText(text_);
      ReturnPoolBlockLong(text_, size_);
    }
    SetPrettyPrintSaving(saving_);
  }
  OuterCommandState(const OuterCommandState &) = delete;
  OuterCommandState &operator=(const OuterCommandState &) = delete;

 private:
  short evaluating_;
  short parsing_;
  int saving_;
  char *text_ = nullptr;
  size_t size_ = 0;
};

// Closes the command's string source however the command ends.
class CommandSource
{
 public:
  explicit CommandSource(const char *name) : name_(name) {}
  ~CommandSource() { Close(); }
  void Close()
  {
    if (open_) EndStringInput(name_);
    open_ = false;
  }
  bool Open(const char *text) { return open_ = BeginStringInput(name_, text, 0) != 0; }
  CommandSource(const CommandSource &) = delete;
  CommandSource &operator=(const CommandSource &) = delete;

 private:
  const char *name_;
  bool open_ = false;
};
}  // namespace

int ExecuteCommandString(const char *text)
{
  char name[32];
  std::snprintf(name, sizeof name, "command%lu", static_cast<unsigned long>(++CommandCounter));
  if (text == nullptr) return 0;

  OuterCommandState outer;

  CommandSource source(name);
  if (!source.Open(text)) return 0;

  struct scanToken token;
  ScanToken(name, &token);
  switch (token.type)
  {
    case SYMBOL:
    case STRING:
    case FLOAT:
    case INTEGER:
      source.Close();
      WriteAtom(LN_STDOUT, token.type, token.value);
      WriteToLogicalName(LN_STDOUT, "\n");
      return 1;

    case GLOBAL_VARIABLE:
    {
      source.Close();
      EXPRESSION *variable = NewExpressionNode(GLOBAL_VARIABLE, token.value);
      DATA_OBJECT result;
      ComputeExpressionValue(variable, &result);
      FreeExpressionTree(variable);
      WriteValue(LN_STDOUT, &result);
      WriteToLogicalName(LN_STDOUT, "\n");
      return 1;
    }

    case LEFT_PAREN:
      break;

    default:
      WriteErrorHeader("COMMLINE", 1, 0);
      WriteToLogicalName(LN_WERROR, "Expected a '(', constant, or global variable\n");
      return 0;
  }

  ScanToken(name, &token);
  if (token.type != SYMBOL)
  {
    WriteErrorHeader("COMMLINE", 2, 0);
    WriteToLogicalName(LN_WERROR, "Expected a command.\n");
    return 0;
  }
  const char *command = ValueToString(token.value);

  int constructResult = ParseConstructByKind(command, name);
  if (constructResult != -1)
  {
    source.Close();
    if (constructResult == 1)
    {
      WriteToLogicalName(LN_WERROR, "\nERROR:\n");
      WriteLongText(LN_WERROR, GetPrettyPrintText());
      WriteToLogicalName(LN_WERROR, "\n");
    }
    DiscardPrettyPrintBuffer();
    return constructResult;
  }

  TopLevelCallFlag = 1;
  EXPRESSION *call = ParseNamedCall(name, command);
  TopLevelCallFlag = 0;
  FlushBindNameList();
  if (call == nullptr) return 0;

  DATA_OBJECT result;
  EvaluatingTopLevelCommand = 1;
  EvaluateCommandExpression(call, &result);
  EvaluatingTopLevelCommand = 0;
  FreeExpressionTree(call);
  if (result.type != RVOID)
  {
    WriteValue(LN_STDOUT, &result);
    WriteToLogicalName(LN_STDOUT, "\n");
  }
  return 1;
}

// Commands in evaluation (nested through eval or load) whose expressions
// hold constructs.
static int CommandsHoldingConstructs = 0;

int EvaluateCommandExpression(struct expr *expression, DATA_OBJECT *result)
{
  // A command that holds no construct may clear; after a clear the
  // constructs are gone, and with them the counts.
  uint32_t clears = ClearCount();
  int holds = RetainExpressionConstructs(expression);
  CommandsHoldingConstructs += holds;
  // The command holds its atoms too: one it found already made may have been
  // made deeper, and once the fact or value that held it goes, a clean-up
  // inside the command would free it under the command's later calls.
  RetainExpressionLiterals(expression);
  int error = ComputeExpressionValue(expression, result);
  ReleaseExpressionLiterals(expression);
  CommandsHoldingConstructs -= holds;
  if (ClearCount() == clears) ReleaseExpressionConstructs(expression);
  return error;
}

void CountConstructHolder(int change)
{
  CommandsHoldingConstructs += change;
}

int CommandHoldsConstructs(void)
{
  return CommandsHoldingConstructs > 0;
}

int TopLevelCallBeingParsed(void)
{
  return TopLevelCallFlag;
}

static void SyncCommandInputCount()
{
  CommandInputCount = static_cast<int32_t>(CommandBufferLength);
}

int AppendCommandChar(int character)
{
  size_t before = CommandBufferLength;
  CommandBuffer = AppendCharToBuffer(character, CommandBuffer, &CommandBufferLength, &CommandBufferSize,
                                     GrownBufferSize(CommandBufferSize, 80));
  if (character == '\n' || character == '\r') CommandMayBeComplete = true;
  SyncCommandInputCount();
  return CommandBufferLength != before;
}

void AppendCommandString(const char *text)
{
  CommandBuffer = AppendTextToBuffer(text, CommandBuffer, &CommandBufferLength, &CommandBufferSize);
  CommandMayBeComplete = true;
  SyncCommandInputCount();
}

void SetCommandString(const char *text)
{
  DiscardCommandBuffer();
  AppendCommandString(text);
}

const char *GetCommandString(void)
{
  return CommandBuffer;
}

void DiscardCommandBuffer(void)
{
  if (CommandBuffer != nullptr) ReturnPoolBlock(CommandBuffer, CommandBufferSize);
  CommandBuffer = nullptr;
  CommandBufferSize = 0;
  CommandBufferLength = 0;
  CommandInputCount = 0;
}

static bool IsBlank(char c)
{
  return c == ' ' || c == '\t' || c == '\f';
}

int CompleteCommand(const char *text)
{
  if (text == nullptr) return 0;
  int depth = 0;
  bool started = false, stray = false;
  const char *p = text;
  for (;;)
  {
    char c = *p;
    if (c == '\0') return 0;
    if (IsBlank(c))
    {
      while (IsBlank(*p)) p++;
    }
    else if (c == '\n' || c == '\r')
    {
      if (stray) return -1;
      if (started && depth == 0) return 1;
      p++;
      while (IsBlank(*p)) p++;
    }
    else if (c == '"')
    {
      p++;
      while (*p != '\0' && *p != '"')
      {
        if (*p == '\\' && p[1] != '\0') p++;
        p++;
      }
      if (*p == '\0') continue;
      p++;
      if (depth == 0) started = true;
    }
    else if (c == '(')
    {
      if (depth > 0 || !started)
      {
        depth++;
        started = true;
      }
      p++;
    }
    else if (c == ')')
    {
      if (depth > 0) depth--;
      else if (!started) stray = true;
      p++;
    }
    else if (c == ';')
    {
      while (*p != '\0' && *p != '\n' && *p != '\r') p++;
      if (started && depth == 0 && *p != '\0') return stray ? -1 : 1;
      if (*p != '\0') p++;
    }
    else if (depth == 0 && c >= 32 && c <= 126)
    {
      while (*p != '\0' && *p != '\n' && *p != '\r') p++;
      if (*p == '\0') return 0;
      return stray ? -1 : 1;
    }
    else
      p++;
  }
}

void PrintPrompt(void)
{
  WriteToLogicalName(LN_WNELKO, "NELKO> ");
  if (AfterPromptHook != nullptr) AfterPromptHook();
}

void SetAfterPromptHook(COMMAND_LOOP_HOOK hook)
{
  AfterPromptHook = hook;
}

COMMAND_LOOP_HOOK SetCommandLoopEventHook(COMMAND_LOOP_HOOK hook)
{
  COMMAND_LOOP_HOOK previous = EventHook;
  EventHook = hook;
  return previous;
}

void ReadStandardInputIntoCommand(void)
{
  int c = ReadCharFromLogicalName(LN_STDIN);
  if (c == EOF)
  {
    StandardInputEnded = true;
    c = '\n';
  }
  AppendCommandChar(c);
}

// Drops what a terminal user typed ahead of a halt; a pipe keeps its input.
static void DiscardPendingStandardInput()
{
  if (isatty(STDIN_FILENO)) tcflush(STDIN_FILENO, TCIFLUSH);
}

static void ClearCommandFlags()
{
  SetHaltFlag(0);
  FlagEvaluationError(0);
}

// What both loops do after a character arrived: recover from a halt, and run
// a command once it is complete. Returns true when a command ran.
static bool HandleCollectedInput()
{
  if (HaltFlag)
  {
    ClearCommandFlags();
    DiscardCommandBuffer();
    DiscardPendingStandardInput();
    WriteToLogicalName(LN_WNELKO, "\n");
    PrintPrompt();
  }

  bool test = CommandMayBeComplete;
  CommandMayBeComplete = false;
  if (CommandInputCount > 0 && test && CompleteCommand(CommandBuffer) != 0)
  {
    ClearPrettyPrintText();
    SetPrettyPrintSaving(0);
    CommandInputCount = -1;
    ExecuteCommandString(CommandBuffer);
    ClearPrettyPrintText();
    ClearCommandFlags();
    DiscardCommandBuffer();
    DiscardTopLevelBindings();
    PeriodicCleanup(1, 0);
    return true;
  }
  return false;
}

void CommandLoop(void)
{
  WriteToLogicalName(LN_WNELKO, "         NELKO (V6.00)\n");
  ClearCommandFlags();
  PeriodicCleanup(1, 0);
  PrintPrompt();
  CommandInputCount = 0;

  for (;;)
  {
    if (BatchActive())
    {
      int c = ReadBatchChar(LN_STDIN, 1);
      if (c != -1) AppendCommandChar(c);
      else EventHook();
    }
    else
      EventHook();

    if (HandleCollectedInput()) PrintPrompt();

    // At the end of its input, piped or typed on a terminal, the program
    // ends through the engine's exit sequence with success, as terminal
    // programs do (else the loop would spin on piped input for ever).
    if (StandardInputEnded) TerminateEngine(0);
  }
}

void RunBatchFileCommands(const char *fileName)
{
  if (!OpenBatch(fileName)) return;
  ClearCommandFlags();
  PeriodicCleanup(1, 0);
  CommandInputCount = 0;
  while (BatchActive())
  {
    int c = ReadBatchChar(LN_STDIN, 1);
    AppendCommandChar(c == -1 ? '\n' : c);
    HandleCollectedInput();
  }
  // An unfinished command at the end of the file is dropped.
  DiscardCommandBuffer();
}
