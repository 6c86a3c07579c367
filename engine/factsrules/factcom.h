/* factcom.h: the fact commands (assert, retract, facts, fact-index,
   assert-string, the fact-duplication switch) and fact files (save-facts,
   load-facts). */
#ifndef FACTCOM_H
#define FACTCOM_H

#include <stdint.h>
#include <stdio.h>

#include "evaluatn.h"
#include "expressn.h"
#include "scanner.h"

#ifdef __cplusplus
extern "C" {
#endif

struct defmodule;
struct factRecord;

void SetupFactCommands(void);

/* The cannot-find message for the fact f-index. */
void ReportFactIndexNotFound(int32_t index);

/* An unasserted fact from a parsed fact: its certainty factor and values
   evaluated and checked; null (the record freed) after an error. */
struct factRecord *BuildFactFromTemplateNode(EXPRESSION *templateNode);

void AssertCommand(DATA_OBJECT *result);
void RetractCommand(void);
void FactsCommand(void);
int32_t FactIndexFunction(void);
void AssertStringFunction(DATA_OBJECT *result);
int GetFactDuplicationCommand(void);
int SetFactDuplicationCommand(void);
int SaveFactsCommand(void);
int LoadFactsCommand(void);
EXPRESSION *ParseAssertCall(EXPRESSION *call, const char *logicalName);

/* Lists facts with indexes from start to end, at most max of them (-1:
   no bound), of one module's scope or, for null, of all modules. */
void ListFacts(const char *logicalName, struct defmodule *module, int32_t start, int32_t end,
               int32_t max);
/* -1 when the argument is absent, -2 after an error, else its value. */
int32_t FactsRangeArgument(int position, int argumentCount);

/* Scope 1 writes the facts of local templates, 2 those of visible ones;
   templates, when given, are the expressions naming the templates to save. */
int SaveFactsToFile(const char *fileName, int scope, EXPRESSION *templates);
int LoadFactsFromFile(const char *fileName);
EXPRESSION *ReadFactForLoad(FILE *file, struct scanToken *token);

#ifdef __cplusplus
}
#endif

#endif
