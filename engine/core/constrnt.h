/* constrnt.h: constraint records (the types, constants, numeric ranges and
   field counts a slot, parameter or variable may take), the shared table of
   records, and the switches of static and dynamic constraint checking. */
#ifndef CONSTRNT_H
#define CONSTRNT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct expr;

/* The flags fill bits 0 to 16 of the first word, allowsAny in bit 0. While
   allowsAny is set the eight type flags after it are ignored and kept clear.
   Range and cardinality are parallel lists of bounds (node k of the minimum
   and maximum chains is interval k); an unbounded end is the symbol "-oo" or
   "+oo". */
struct constraintRecord
  {
   unsigned int allowsAny : 1;
   unsigned int allowsSymbols : 1;
   unsigned int allowsStrings : 1;
   unsigned int allowsFloats : 1;
   unsigned int allowsIntegers : 1;
   unsigned int allowsInstanceNames : 1;
   unsigned int allowsInstanceAddresses : 1;
   unsigned int allowsExternalAddresses : 1;
   unsigned int allowsFactAddresses : 1;
   unsigned int restrictsAny : 1;
   unsigned int restrictsSymbols : 1;
   unsigned int restrictsStrings : 1;
   unsigned int restrictsFloats : 1;
   unsigned int restrictsIntegers : 1;
   unsigned int restrictsInstanceNames : 1;
   unsigned int allowsMultifields : 1;
   unsigned int allowsSingleFields : 1;
   unsigned short imageIndex;
   struct expr *allowedValues;
   struct expr *rangeMin;
   struct expr *rangeMax;
   struct expr *cardinalityMin;
   struct expr *cardinalityMax;
   struct constraintRecord *multifieldPart;
   struct constraintRecord *nextInBucket;
   short bucket;
   /* 32-bit, so that any number of slots can share one record. */
   int32_t useCount;
  };

typedef struct constraintRecord CONSTRAINT_RECORD;

#define CONSTRAINT_HASH_SIZE 167

/* Results of CompareBounds. */
#define BOUND_NOT_COMPARABLE (-1)
#define BOUND_LESS 0
#define BOUND_GREATER 1
#define BOUND_EQUAL 2

void SetupConstraintRecords(void);
CONSTRAINT_RECORD **CurrentConstraintTable(void);

/* The table: an equal record is shared (its use count raised and the given
   one freed); otherwise the record goes in with shared copies of its chains.
   Callers keep only the returned record. */
CONSTRAINT_RECORD *InternConstraintRecord(CONSTRAINT_RECORD *record);
/* One user less; a private record is freed at once, a shared one at 0. */
void ReleaseConstraintRecord(CONSTRAINT_RECORD *record);
int SameConstraintRecords(CONSTRAINT_RECORD *first, CONSTRAINT_RECORD *second);
unsigned short HashConstraintRecord(CONSTRAINT_RECORD *record);

int StaticCheckingEnabled(void);
int DynamicCheckingEnabled(void);
int SetStaticChecking(int flag);
int SetDynamicChecking(int flag);

int GDCCommand(void);
int SDCCommand(void);
int GSCCommand(void);
int SSCCommand(void);

#ifdef __cplusplus
}
#endif

#endif
