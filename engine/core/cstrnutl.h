/* cstrnutl.h: making constraint records (fresh, copied, from an expression,
   from a function's return letter or an argument restriction letter),
   setting their type flags, and comparing range and cardinality bounds. */
#ifndef CSTRNUTL_H
#define CSTRNUTL_H

#include "constrnt.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The eight types a record allows one by one, and the five it may restrict
   to allowed values, as type codes. */
#define CONSTRAINT_TYPE_COUNT 8
#define RESTRICTABLE_TYPE_COUNT 5
extern const int ConstraintTypes[CONSTRAINT_TYPE_COUNT];
extern const int RestrictableTypes[RESTRICTABLE_TYPE_COUNT];

struct expr;
struct FunctionDefinition;

/* Every type, single fields only, no restriction, range "-oo" to "+oo",
   cardinality 0 to "+oo"; private (bucket -1). */
CONSTRAINT_RECORD *NewConstraintRecord(void);
CONSTRAINT_RECORD *CloneConstraintRecord(CONSTRAINT_RECORD *record);
void SetAllowAnyType(CONSTRAINT_RECORD *record, int flag);
void SetRestrictAnyType(CONSTRAINT_RECORD *record, int flag);
/* Allows the types of one type code; returns whether they were allowed. */
int AllowTypeInConstraint(int type, CONSTRAINT_RECORD *record);

CONSTRAINT_RECORD *ConstraintFromExpression(struct expr *expression);
CONSTRAINT_RECORD *ConstraintFromFunctionResult(struct FunctionDefinition *function);
CONSTRAINT_RECORD *ConstraintFromRestrictionLetter(int letter);

/* The flag that allows one type (codes 0 to 3 and 5 to 8) and the flag that
   restricts one (codes 0 to 3 and 8), by type code; 0 for other codes. */
int TypeAllowedFlag(CONSTRAINT_RECORD *record, int type);
void SetTypeAllowedFlag(CONSTRAINT_RECORD *record, int type, int flag);
int TypeRestrictedFlag(CONSTRAINT_RECORD *record, int type);
void SetTypeRestrictedFlag(CONSTRAINT_RECORD *record, int type, int flag);

/* BOUND_LESS, BOUND_GREATER, BOUND_EQUAL or BOUND_NOT_COMPARABLE. */
int CompareBounds(int type1, void *value1, int type2, void *value2);

/* Whether values of the type must be among the allowed values. */
int TypeIsRestricted(int type, CONSTRAINT_RECORD *record);
/* Makes a type whose restriction leaves no allowed value a type not allowed. */
void RefreshRestrictionFlags(CONSTRAINT_RECORD *record);
void DropValueFromConstraint(int type, void *value, CONSTRAINT_RECORD *record);

/* Frees a private record with its chains and its multifield part. */
void FreeConstraintRecord(CONSTRAINT_RECORD *record);

#ifdef __cplusplus
}
#endif

#endif
