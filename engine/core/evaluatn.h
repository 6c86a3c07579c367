/* evaluatn.h: the value record, the value type codes, the evaluator's flags
   and depth, the per-type handler table, and counting values up and down. */
#ifndef EVALUATN_H
#define EVALUATN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct expr;

/* Type codes shared by tokens, expression nodes and values. */
#define FLOAT 0
#define INTEGER 1
#define SYMBOL 2
#define STRING 3
#define MULTIFIELD 4
#define EXTERNAL_ADDRESS 5
#define FACT_ADDRESS 6
#define INSTANCE_ADDRESS 7
#define INSTANCE_NAME 8
#define FUNCTION_CALL 10
#define GENERIC_CALL 11
#define DEFFUNCTION_CALL 12
#define GLOBAL_VARIABLE 13
#define MF_GLOBAL_VARIABLE 14
#define SF_VARIABLE 15
#define MF_VARIABLE 16
#define SF_WILDCARD 17
#define MF_WILDCARD 18
#define BIT_MAP 19
#define FUZZY_SET_EXPRESSION 70
#define S_FUNCTION 71
#define Z_FUNCTION 72
#define PI_FUNCTION 73
#define NOT_CONSTRAINT 90
#define AND_CONSTRAINT 91
#define OR_CONSTRAINT 92
#define PREDICATE_CONSTRAINT 93
#define RETURN_VALUE_CONSTRAINT 94
#define LEFT_PAREN 100
#define RIGHT_PAREN 101
#define END_OF_INPUT 102
#define UNKNOWN_VALUE 103
#define RVOID 105
#define INTEGER_OR_FLOAT 110
#define SYMBOL_OR_STRING 111
#define INSTANCE_OR_INSTANCE_NAME 112
#define FUZZY_VALUE 203

/* The value record through which functions take arguments and give results.
   begin and end select a 0-based inclusive range of a multifield. */
struct dataObject {
    void *supplementalInfo;
    unsigned short type;
    void *value;
    int32_t begin;
    int32_t end;
    struct dataObject *next;
};

typedef struct dataObject DATA_OBJECT;

/* The handler record of one type code. The flag word holds the type code in
   bits 0 to 12 and the flags below. */
#define TYPE_CODE_MASK 0x1FFF
#define SELF_EVALUATING_FLAG 0x2000
#define BIT_MAP_VALUE_FLAG 0x4000
#define COMPLEXITY_FLAG 0x8000

struct primitiveTypeRecord {
    unsigned short flags;
    void (*shortPrint)(const char *logicalName, void *value);
    void (*longPrint)(const char *logicalName, void *value);
    int (*deleteEntity)(void *value);
    int (*evaluate)(void *value, DATA_OBJECT *result);
    void *(*getNext)(void *value);
    void (*decrementBusyCount)(void *value);
    void (*incrementBusyCount)(void *value);
    void (*spareOperations[4])(void);
};

#define PRIMITIVE_TYPE_TABLE_SIZE 256

extern struct primitiveTypeRecord *PrimitiveTypeTable[PRIMITIVE_TYPE_TABLE_SIZE];

extern short EvaluationErrorFlag;
extern short HaltFlag;
extern int32_t EvaluationDepth;
extern struct expr *CurrentCallExpression;

void RegisterPrimitiveType(struct primitiveTypeRecord *record, int typeCode);
struct primitiveTypeRecord *PrimitiveTypeRecordOf(int typeCode);

void FlagEvaluationError(int value);
int EvaluationErrorRaised(void);
void SetHaltFlag(int value);
int HaltRequested(void);

void RetainAtom(int type, void *value);
void ReleaseAtom(int type, void *value);

/* Evaluation: the value of an expression, the depth of returned values,
   printing values, and calls by name from outside the language. */
#define ValueToString(v) (((struct symbolHashNode *) (v))->contents)
#define ValueToDouble(v) (((struct floatHashNode *) (v))->contents)
#define ValueToLong(v) (((struct integerHashNode *) (v))->contents)

int ComputeExpressionValue(struct expr *node, DATA_OBJECT *result);
void RetainValue(DATA_OBJECT *value);
void ReleaseValue(DATA_OBJECT *value);
void PropagateValueDepth(DATA_OBJECT *value);
void PropagateAtomDepth(int type, void *value);
void FreeValueChain(DATA_OBJECT *first);
void WriteValue(const char *logicalName, DATA_OBJECT *value);
void TransferValue(DATA_OBJECT *destination, DATA_OBJECT *source);
struct expr *ExpressionFromValue(DATA_OBJECT *value);
int CallFunctionByName(const char *name, const char *argumentText, DATA_OBJECT *result);
unsigned short AtomHashValue(int type, void *value, int position);

/* A float as a NELKO integer: truncated toward zero, saturated at the 32-bit
   bounds, 0 for NaN. */
int32_t FloatToInteger(double number);

#ifdef __cplusplus
}
#endif

#endif
