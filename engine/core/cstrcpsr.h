/* cstrcpsr.h: construct loading: reading constructs from a file or any
   logical name, dispatching each to its kind's parser, the shared parse of
   a construct's heading, and keeping constructs in their module lists. */
#ifndef CSTRCPSR_H
#define CSTRCPSR_H

#include "constrct.h"
#include "scanner.h"
#include "symbol.h"

#ifdef __cplusplus
extern "C" {
#endif

struct expr;
struct dataObject;

/* 1 when loaded without error, -1 when loaded with errors, 0 when the file
   could not be opened. */
int LoadConstructFile(const char *fileName);
int LoadConstructsFromSource(const char *logicalName);

/* Parses the construct whose "(" and keyword were read: 0 when it was added,
   1 after an error, -1 when the keyword names no construct kind. */
int ParseConstructByKind(const char *keyword, const char *logicalName);

int SeekConstructStart(const char *logicalName, struct scanToken *token, int errorsReported,
                       int *noErrors);
SYMBOL_HN *ParseConstructHeading(const char *logicalName, struct scanToken *token,
                                 const char *kindName, CONSTRUCT_FINDER find,
                                 CONSTRUCT_DELETER deleteConstruct, const char *progressText,
                                 int fullMessage, int commentAllowed, int moduleSpecifierAllowed);
/* CSTRCPSR 4: "Cannot redefine <kind> <name> while it is in use." */
void ReportCannotRedefine(const char *kindName, const char *name);
void ReportImportExportConflict(const char *kindName, const char *name, const char *otherKindName,
                                const char *otherName);

/* Evaluates an expression while a construct is parsed (a global's initial
   value, a slot's default, a rule's salience or certainty), with the
   construct's pretty form left alone: what the evaluation scans (read,
   explode$, assert-string) is data, not construct text. The result of
   ComputeExpressionValue. */
int ComputeConstructValue(struct expr *expression, struct dataObject *value);

void AppendConstructToModule(struct constructBase *header);
void UnlinkConstructFromModule(struct constructBase *header);

#ifdef __cplusplus
}
#endif

#endif
