/* cstrnchk.h: checking values, expressions and argument chains against
   constraint records, and the messages of violations. */
#ifndef CSTRNCHK_H
#define CSTRNCHK_H

#include <stdint.h>

#include "constrnt.h"
#include "evaluatn.h"

#ifdef __cplusplus
extern "C" {
#endif

struct expr;

/* Violation codes; 0 means none. */
#define NO_VIOLATION 0
#define TYPE_VIOLATION 1
#define RANGE_VIOLATION 2
#define ALLOWED_VALUES_VIOLATION 3
#define FUNCTION_RETURN_TYPE_VIOLATION 4
#define CARDINALITY_VIOLATION 5

/* Single tests: 1 passes, 0 fails. A null record passes. */
int CheckAllowedType(int type, CONSTRAINT_RECORD *record);
int CheckAllowedValue(int type, void *value, CONSTRAINT_RECORD *record);
int CheckInRange(int type, void *value, CONSTRAINT_RECORD *record);
int CheckFieldCount(int32_t count, CONSTRAINT_RECORD *record);
int CheckFieldCountRange(int32_t least, int32_t most, CONSTRAINT_RECORD *record);
int CheckReturnLetter(int letter, CONSTRAINT_RECORD *record);

/* Combined checks: a violation code. */
int CheckAtomConstraints(int type, void *value, CONSTRAINT_RECORD *record);
int CheckValueConstraints(DATA_OBJECT *value, CONSTRAINT_RECORD *record);
int CheckArgumentChainConstraints(struct expr *chain, CONSTRAINT_RECORD *record);
int CheckExpressionTreeConstraints(struct expr *chain, CONSTRAINT_RECORD *record);

/* True when the record allows no value at all; false for none. */
int ConstraintAdmitsNothing(CONSTRAINT_RECORD *record);

void ReportConstraintViolation(const char *what, const char *where, int commandFlag, int patternNumber,
                               const char *slotName, int fieldNumber, int violation,
                               CONSTRAINT_RECORD *record, int prelude);

#ifdef __cplusplus
}
#endif

#endif
