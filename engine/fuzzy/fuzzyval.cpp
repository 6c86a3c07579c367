// fuzzyval.cpp: fuzzy-set records and the atom-table hooks for fuzzy values:
// hashing, equality, copying, release and reference counting.
#include "fuzzyval.h"

#include <cstring>

#include "memalloc.h"

double *AllocDoubles(int count)
{
    size_t bytes = sizeof(double) * (size_t)((count > 0) ? count : 1);
    return (double *)GetZeroedPoolBlock(bytes);
}

void FreeDoubles(double *array, int count)
{
    if (array == nullptr) return;
    ReturnPoolBlock(array, sizeof(double) * (size_t)((count > 0) ? count : 1));
}

struct fuzzy_value *DuplicateFuzzyValue(const struct fuzzy_value *value)
{
    struct fuzzy_value *copy = NewPoolRecord(fuzzy_value);
    copy->name = value->name;
    copy->maxn = value->n;
    copy->n = value->n;
    copy->x = AllocDoubles(value->n);
    copy->y = AllocDoubles(value->n);
    if (value->n > 0) {
        std::memcpy(copy->x, value->x, sizeof(double) * (size_t)value->n);
        std::memcpy(copy->y, value->y, sizeof(double) * (size_t)value->n);
    }
    return copy;
}

void ReleaseFuzzyValue(struct fuzzy_value *value)
{
    if (value == nullptr) return;
    FreeDoubles(value->x, value->maxn);
    FreeDoubles(value->y, value->maxn);
    FreePoolRecord(fuzzy_value, value);
}

int FuzzyValuesEqual(const struct fuzzy_value *first, const struct fuzzy_value *second)
{
    if ((first->name != second->name) || (first->n != second->n)) return 0;
    for (int i = 0; i < first->n; i++) {
        if ((first->x[i] != second->x[i]) || (first->y[i] != second->y[i])) return 0;
    }
    return 1;
}

// The name's text hash plus the low 32 bits of every membership value.
unsigned long FuzzyValueHash(const struct fuzzy_value *value, unsigned long range)
{
    uint32_t sum = 0;
    if (value->name != nullptr) sum = (uint32_t)SymbolTextHash(value->name->contents, range);
    for (int i = 0; i < value->n; i++) {
        uint64_t bits;
        std::memcpy(&bits, &value->y[i], sizeof(bits));
        sum += (uint32_t)(bits & 0xFFFFFFFFu);
    }
    return sum % range;
}

// Fuzzy-set expressions are made by the fuzzy templates, which the engine
// does not hold yet: no set can be built, and the request fails.
struct fuzzy_value *BuildFuzzyValueFromExpression(struct expr *, int *error)
{
    *error = 1;
    return nullptr;
}

void IncrementFuzzyValueCount(FUZZY_VALUE_HN *atom)
{
    if (atom == nullptr) return;
    atom->count++;
    if (atom->contents->name != nullptr) atom->contents->name->count++;
}

int DecrementFuzzyValueCount(FUZZY_VALUE_HN *atom)
{
    if (atom == nullptr) return 0;
    if (atom->contents->name != nullptr) DropSymbolReference(atom->contents->name);
    DropFuzzyValueReference(atom);
    return 1;
}
