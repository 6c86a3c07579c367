/* extnfunc.h: the registry of language functions: registration, lookup by name,
   special parsers, restriction strings and their letters. */
#ifndef EXTNFUNC_H
#define EXTNFUNC_H

#include "expressn.h"
#include "symbol.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A registered function is stored under this generic type; the evaluator calls
   it with the signature its return-type letter implies. */
typedef void (*NelkoFunction)(void);
#define NELKO_FN(f) ((NelkoFunction)(f))

/* A special parser gets the call node and the input's logical name and returns
   the finished call node, or null after freeing it. */
typedef struct expr *(*FunctionParser)(struct expr *callNode, const char *logicalName);

struct FunctionDefinition
  {
   SYMBOL_HN *callFunctionName;
   const char *actualFunctionName;
   char returnValueType;
   NelkoFunction functionPointer;
   FunctionParser parser;
   const char *restrictions;
   short overloadable;
   short sequenceuseok;
   short imageIndex;
   struct FunctionDefinition *next;
  };

struct functionHashCell
  {
   struct FunctionDefinition *fdPtr;
   struct functionHashCell *next;
  };

#define FUNCTION_HASH_SIZE 51

int RegisterRestrictedFunction(const char *name, int returnLetter, NelkoFunction function,
                               const char *implementationName, const char *restrictions);
int RegisterFunction(const char *name, int returnLetter, NelkoFunction function,
                     const char *implementationName);
int AttachFunctionParser(const char *name, FunctionParser parser);
int RemoveFunctionParser(const char *name);
int SetFunctionExpansionFlags(const char *name, int sequenceExpansion, int overloadable);
struct FunctionDefinition *LookupFunction(const char *name);
struct FunctionDefinition *FunctionRegistryHead(void);
void InstallFunctionList(struct FunctionDefinition *list);
int RestrictionLetterForArgument(struct FunctionDefinition *function, int position);
const char *RestrictionLetterText(int letter);
const char *FunctionNameText(struct FunctionDefinition *function);

#ifdef __cplusplus
}
#endif

#endif
