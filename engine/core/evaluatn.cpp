// evaluatn.cpp: the evaluator's flags and depth, the per-type handler table,
// and counting values up and down by type.
#include "evaluatn.h"

#include "fuzzyval.h"
#include "multifld.h"
#include "prntutil.h"
#include "router.h"
#include "symbol.h"

struct primitiveTypeRecord *PrimitiveTypeTable[PRIMITIVE_TYPE_TABLE_SIZE] = {};

short EvaluationErrorFlag = 0;
short HaltFlag = 0;
short EvaluationDepth = 0;
struct expr *CurrentCallExpression = nullptr;

void RegisterPrimitiveType(struct primitiveTypeRecord *record, int typeCode)
{
    if ((typeCode < 0) || (typeCode >= PRIMITIVE_TYPE_TABLE_SIZE) ||
        (PrimitiveTypeTable[typeCode] != nullptr)) {
        ReportInternalError("EVALUATN", 5);
        TerminateEngine(7);
        return;
    }
    PrimitiveTypeTable[typeCode] = record;
}

struct primitiveTypeRecord *PrimitiveTypeRecordOf(int typeCode)
{
    if ((typeCode < 0) || (typeCode >= PRIMITIVE_TYPE_TABLE_SIZE)) return nullptr;
    return PrimitiveTypeTable[typeCode];
}

void FlagEvaluationError(int value)
{
    EvaluationErrorFlag = (short)value;
    if (value == 1) HaltFlag = 1;
}

int EvaluationErrorRaised(void) { return EvaluationErrorFlag; }

void SetHaltFlag(int value) { HaltFlag = (short)value; }

int HaltRequested(void) { return HaltFlag; }

void RetainAtom(int type, void *value)
{
    switch (type) {
    case FLOAT:
        ((FLOAT_HN *)value)->count++;
        return;
    case INTEGER:
        ((INTEGER_HN *)value)->count++;
        return;
    case SYMBOL:
    case STRING:
    case INSTANCE_NAME:
    case GLOBAL_VARIABLE:
        ((SYMBOL_HN *)value)->count++;
        return;
    case BIT_MAP:
        ((BITMAP_HN *)value)->count++;
        return;
    case MULTIFIELD:
        RetainMultifieldValues((struct multifieldBlock *)value);
        return;
    case RVOID:
        return;
    case FUZZY_VALUE:
        IncrementFuzzyValueCount((FUZZY_VALUE_HN *)value);
        return;
    default:
        break;
    }
    struct primitiveTypeRecord *record = PrimitiveTypeRecordOf(type);
    if (record == nullptr) return;
    if (record->flags & BIT_MAP_VALUE_FLAG) {
        ((BITMAP_HN *)value)->count++;
    } else if (record->incrementBusyCount != nullptr) {
        record->incrementBusyCount(value);
    }
}

void ReleaseAtom(int type, void *value)
{
    switch (type) {
    case FLOAT:
        DropFloatReference((FLOAT_HN *)value);
        return;
    case INTEGER:
        DropIntegerReference((INTEGER_HN *)value);
        return;
    case SYMBOL:
    case STRING:
    case INSTANCE_NAME:
    case GLOBAL_VARIABLE:
        DropSymbolReference((SYMBOL_HN *)value);
        return;
    case BIT_MAP:
        DropBitMapReference((BITMAP_HN *)value);
        return;
    case MULTIFIELD:
        ReleaseMultifieldValues((struct multifieldBlock *)value);
        return;
    case RVOID:
        return;
    case FUZZY_VALUE:
        DecrementFuzzyValueCount((FUZZY_VALUE_HN *)value);
        return;
    default:
        break;
    }
    struct primitiveTypeRecord *record = PrimitiveTypeRecordOf(type);
    if (record == nullptr) return;
    if (record->flags & BIT_MAP_VALUE_FLAG) {
        DropBitMapReference((BITMAP_HN *)value);
    } else if (record->decrementBusyCount != nullptr) {
        record->decrementBusyCount(value);
    }
}
