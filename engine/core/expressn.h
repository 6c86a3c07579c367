/* expressn.h: expression nodes, their packed form, the hashed-expression table
   and the tree utilities (copy, compare, count, print, conjoin, restriction check). */
#ifndef EXPRESSN_H
#define EXPRESSN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct FunctionDefinition;

/* One node of an expression tree. */
struct expr
  {
   unsigned short type;
   void *value;
   struct expr *argList;
   struct expr *nextArg;
  };

typedef struct expr EXPRESSION;

#define EXPRESSION_HASH_SIZE 503

/* An entry of the shared-expression table. */
struct hashedExpressionEntry
  {
   unsigned short hashval;
   uint32_t count;
   EXPRESSION *exp;
   struct hashedExpressionEntry *next;
   int32_t imageIndex;
   /* The entry before this one in its bucket (null for the first). */
   struct hashedExpressionEntry *previous;
  };

/* The function records of "and", "or", "eq", "neq" and "not". */
extern struct FunctionDefinition *FunctionRecordOfAnd;
extern struct FunctionDefinition *FunctionRecordOfOr;
extern struct FunctionDefinition *FunctionRecordOfEq;
extern struct FunctionDefinition *FunctionRecordOfNeq;
extern struct FunctionDefinition *FunctionRecordOfNot;

void CreateExpressionTable(void);
void InitExpressionPointers(void);
struct hashedExpressionEntry **CurrentExpressionTable(void);

EXPRESSION *NewExpressionNode(int type, void *value);
void FreeExpressionTree(EXPRESSION *chain);
EXPRESSION *DuplicateExpression(EXPRESSION *chain);
EXPRESSION *FlattenExpression(EXPRESSION *chain);
void FreePackedExpression(EXPRESSION *packed);
void RetainExpressionAtoms(EXPRESSION *chain);
void ReleaseExpressionAtoms(EXPRESSION *chain);
/* Count up and down only the constructs the nodes refer to (calls of
   deffunctions and generic functions, defglobal references and the like),
   leaving atoms alone. Retaining says whether any construct was counted. */
int RetainExpressionConstructs(EXPRESSION *chain);
void ReleaseExpressionConstructs(EXPRESSION *chain);
/* Count up and down only the atoms the nodes hold, leaving constructs alone. */
void RetainExpressionLiterals(EXPRESSION *chain);
void ReleaseExpressionLiterals(EXPRESSION *chain);

EXPRESSION *InternExpression(EXPRESSION *chain);
void ReleaseInternedExpression(EXPRESSION *chain);
int32_t InternedExpressionNumber(EXPRESSION *chain);
unsigned ExpressionTreeHash(EXPRESSION *chain);

int ExpressionsEqual(EXPRESSION *first, EXPRESSION *second);
int ArgumentChainLength(EXPRESSION *chain);
long CountExpressionNodes(EXPRESSION *chain);
int TypeIsConstant(int type);
int ChainIsConstant(EXPRESSION *chain);
int ExpressionUsesVariables(EXPRESSION *chain, int globals);
EXPRESSION *ConjoinExpressions(EXPRESSION *first, EXPRESSION *second);
EXPRESSION *JoinExpressionChains(EXPRESSION *first, EXPRESSION *second);
void WriteExpression(const char *logicalName, EXPRESSION *chain);
int ArgumentViolatesRestriction(EXPRESSION *argument, int letter);

#ifdef __cplusplus
}
#endif

#endif
