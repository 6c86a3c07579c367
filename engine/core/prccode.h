/* prccode.h: procedural bodies with parameters and local variables: parsing
   a parameter list and a body, the procedure frame that holds a call's
   evaluated arguments, the locals of a running body, and the node types that
   read parameters and read and write locals. */
#ifndef PRCCODE_H
#define PRCCODE_H

#include <stdint.h>

#include "evaluatn.h"
#include "symbol.h"

#ifdef __cplusplus
extern "C" {
#endif

struct expr;
struct scanToken;
struct defmodule;

/* Expression types of resolved variable references. The value of each node
   is a bit map of 16-bit words:
   PROC_PARAM      [parameter index, from 1]
   PROC_WILD_PARAM [wildcard index: the number of regular parameters + 1]
   PROC_GET_BIND   [local index * 2, parameter word]; the parameter word is
                   the index of a parameter of the same name * 2, plus 1 for
                   the wildcard, or 0; one argument: a symbol node holding
                   the name, whose next link holds the fallback expression
   PROC_BIND       [local index]; the arguments are the value expressions */
#define PROC_PARAM 65
#define PROC_WILD_PARAM 66
#define PROC_GET_BIND 67
#define PROC_BIND 68

/* Writes the description of the running procedure after an error text
   (for example "deffunction " + name + ".\n"). */
typedef void (*PROCEDURE_PRINTER)(void);

/* Answers about a variable node of a body: 1 resolved (or keep the copy as
   the fallback of a local), 0 not, -1 error. */
typedef int (*VARIABLE_RESOLVER)(struct expr *node, void *data);
/* Asked for each bind call whose first argument is a variable name: 1 means
   the name is not a local, 0 it is, -1 error. */
typedef int (*BIND_CHECK)(struct expr *bindCall, void *data);
/* True when a parameter name is not acceptable (it reports itself). */
typedef int (*PARAMETER_NAME_CHECK)(SYMBOL_HN *name);

/* The wildcard parameter's multifield, built on first use in a frame. */
struct procedureWildcard
  {
   DATA_OBJECT value;
   int32_t index;
  };

/* The saved state of the calling procedure. */
struct procedureFrame
  {
   DATA_OBJECT *arguments;
   struct expr *argumentExpressions;
   int32_t argumentCount;
   struct procedureWildcard *wildcard;
   PROCEDURE_PRINTER printer;
   struct procedureFrame *previous;
  };

/* The evaluated arguments of the innermost call (null when none), and the
   locals of the body being executed (a null value pointer means unbound). */
extern DATA_OBJECT *ProcArguments;
extern int32_t ProcArgumentCount;
extern DATA_OBJECT *ProcLocals;

void RegisterProcedureAccessTypes(void);

/* The token holds the "(" of the list; null with the error flag set after an
   error (the given chain freed too). */
struct expr *ParseParameterList(const char *logicalName, struct scanToken *token, struct expr *parameters,
                                SYMBOL_HN **wildcard, int *minimum, int *maximum, int *error,
                                PARAMETER_NAME_CHECK nameCheck);
/* Parses actions up to a token that is not an action (left in the token
   record) and returns the packed body, or null. */
struct expr *ParseProcedureBody(const char *kindText, const char *logicalName, struct scanToken *token,
                                struct expr *parameters, SYMBOL_HN *wildcard, VARIABLE_RESOLVER resolver,
                                BIND_CHECK bindCheck, int *localCount, void *resolverData);
int ResolveBodyVariables(const char *kindText, struct expr *expression, struct expr *parameters,
                         SYMBOL_HN *wildcard, VARIABLE_RESOLVER resolver, void *resolverData);
struct expr *NewWildcardArgumentExpression(int index);

/* Pushes a frame and evaluates the arguments; after an argument error the
   evaluation-error flag is set and no frame remains. */
void EnterProcedureFrame(struct expr *arguments, int count, const char *procedureName, const char *kindText,
                         PROCEDURE_PRINTER printer);
void LeaveProcedureFrame(void);
void ExecuteActionBody(struct defmodule *module, struct expr *body, int localCount, DATA_OBJECT *result,
                       PROCEDURE_PRINTER printer);
struct expr *GetProcArgumentExpressions(void);
void PrintProcedureArguments(const char *logicalName);

#ifdef __cplusplus
}
#endif

#endif
