/* rulecstr.h: narrowing the constraint records of a rule's variables and
   fields by what the rule says about them, the variable lists that carry
   those records, and the conflicts found on the way (errors RULECSTR). */
#ifndef RULECSTR_H
#define RULECSTR_H

#include "reorder.h"
#include "symbol.h"

#ifdef __cplusplus
extern "C" {
#endif

struct expr;

int CheckUnmatchableField(struct ruleLhsNode *node, int ceNumber);
void ReportUnmatchablePattern(const char *variableName, int ceNumber, int fieldNumber,
                              const char *slotName);
int CheckMultifieldSlotCardinality(struct ruleLhsNode *slot);
int CheckRestrictionGroup(struct ruleLhsNode *field, struct ruleLhsNode *multifieldSlot,
                          struct ruleLhsNode *patternCE);
/* Writes a CE number and, when given, " slot " and the slot's name, else
   " field #" and a field number above 0, to "werror". */
void WriteCEPlace(int ceNumber, const char *slotName, int fieldNumber);
void ReportArgumentTypeConflict(const char *variableName, struct ruleLhsNode *call, int position,
                                int ceNumber, const char *slotName, int fieldNumber);

/* Variable lists: chains through right of nodes naming one variable each,
   owning their records. */
struct ruleLhsNode *IntersectVariableLists(struct ruleLhsNode *first, struct ruleLhsNode *second);
struct ruleLhsNode *UnionVariableLists(struct ruleLhsNode *first, struct ruleLhsNode *second);
struct ruleLhsNode *CollectExpressionVariables(struct ruleLhsNode *call);
struct ruleLhsNode *CollectFieldVariables(struct ruleLhsNode *field);
void FreeVariableList(struct ruleLhsNode *list);

int CheckRhsArgumentTypes(struct expr *actions, struct ruleLhsNode *firstCE);

/* The last occurrence of the variable in a positive top-level pattern of
   the CE list (a pattern address or a slot or field variable), or null. */
struct ruleLhsNode *FindLhsVariableBinding(SYMBOL_HN *name, struct ruleLhsNode *firstCE);

#ifdef __cplusplus
}
#endif

#endif
