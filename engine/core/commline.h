/* commline.h: the command buffer and its completeness test, the one-command
   evaluator, the engine's interactive command loop and the batch loop. */
#ifndef COMMLINE_H
#define COMMLINE_H

#ifdef __cplusplus
extern "C" {
#endif

struct dataObject;
struct expr;

/* 1 while ExecuteCommandString evaluates a top-level function call. */
extern short EvaluatingTopLevelCommand;

typedef void (*COMMAND_LOOP_HOOK)(void);

int ExecuteCommandString(const char *text);
/* Evaluates an expression parsed for a command (not installed anywhere),
   holding the constructs it refers to while it runs, so that the command
   cannot delete a construct it goes on to use. */
int EvaluateCommandExpression(struct expr *expression, struct dataObject *result);
/* 1 while such a command holds a construct: a clear would free it under the
   command's remaining calls, so clear is refused until the command ends. */
int CommandHoldsConstructs(void);
/* Counts one more (1) or one fewer (-1) holder of constructs that is not a
   command's expression: a parse whose parts name constructs while code runs
   inside it, or a command holding a class it found while its later
   arguments run. */
void CountConstructHolder(int change);
int TopLevelCallBeingParsed(void);

int AppendCommandChar(int character);
void AppendCommandString(const char *text);
void SetCommandString(const char *text);
const char *GetCommandString(void);
void DiscardCommandBuffer(void);
int CompleteCommand(const char *text);

void PrintPrompt(void);
void SetAfterPromptHook(COMMAND_LOOP_HOOK hook);
COMMAND_LOOP_HOOK SetCommandLoopEventHook(COMMAND_LOOP_HOOK hook);
void ReadStandardInputIntoCommand(void);
void CommandLoop(void);
void RunBatchFileCommands(const char *fileName);

#ifdef __cplusplus
}
#endif

#endif
