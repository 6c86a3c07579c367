// fuzzyval.cpp: fuzzy-set records (allocation, copying, compaction, release),
// the atom-table hooks for fuzzy values, and the standard S, Z and PI sets.
#include "fuzzyval.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "memalloc.h"

double SFunctionTable[STANDARD_SET_POINTS];
double ZFunctionTable[STANDARD_SET_POINTS];
double PIFunctionTable[STANDARD_SET_POINTS];

double *AllocDoubles(int32_t count)
{
    size_t bytes = sizeof(double) * (size_t)((count > 0) ? count : 1);
    return (double *)GetZeroedPoolBlock(bytes);
}

void FreeDoubles(double *array, int32_t count)
{
    if (array == nullptr) return;
    ReturnPoolBlock(array, sizeof(double) * (size_t)((count > 0) ? count : 1));
}

struct fuzzy_value *NewFuzzyValue(int32_t maxn)
{
    struct fuzzy_value *value = NewPoolRecord(fuzzy_value);
    value->name = nullptr;
    value->maxn = maxn;
    value->n = 0;
    value->x = AllocDoubles(maxn);
    value->y = AllocDoubles(maxn);
    return value;
}

struct fuzzy_value *DuplicateFuzzyValue(const struct fuzzy_value *value)
{
    struct fuzzy_value *copy = NewFuzzyValue(value->n);
    copy->name = value->name;
    copy->n = value->n;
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

// Moves the points into arrays of exactly maxn slots (at least n).
static void ResizeFuzzyValue(struct fuzzy_value *value, int32_t maxn)
{
    double *x = AllocDoubles(maxn);
    double *y = AllocDoubles(maxn);
    if (value->n > 0) {
        std::memcpy(x, value->x, sizeof(double) * (size_t)value->n);
        std::memcpy(y, value->y, sizeof(double) * (size_t)value->n);
    }
    FreeDoubles(value->x, value->maxn);
    FreeDoubles(value->y, value->maxn);
    value->x = x;
    value->y = y;
    value->maxn = maxn;
}

void CompactFuzzyValue(struct fuzzy_value *value)
{
    if (value->maxn != value->n) ResizeFuzzyValue(value, value->n);
}

void CompactSpareFuzzyValue(struct fuzzy_value *value)
{
    if (value->maxn - value->n > 5) CompactFuzzyValue(value);
}

void GrowFuzzyValue(struct fuzzy_value *value, int32_t maxn)
{
    if (maxn > value->maxn) ResizeFuzzyValue(value, maxn);
}

int FuzzyValuesEqual(const struct fuzzy_value *first, const struct fuzzy_value *second)
{
    return (first->name == second->name) && SameFuzzyPoints(first, second);
}

int SameFuzzyPoints(const struct fuzzy_value *first, const struct fuzzy_value *second)
{
    if (first->n != second->n) return 0;
    for (int32_t i = 0; i < first->n; i++) {
        if ((first->x[i] != second->x[i]) || (first->y[i] != second->y[i])) return 0;
    }
    return 1;
}

namespace {

constexpr double MembershipTolerance = 1e-6;

// The membership of the set at v: flat beyond its first and last points and
// straight between neighbouring points.
double MembershipAt(const struct fuzzy_value *set, double v)
{
    const double *x = set->x, *y = set->y;
    const int32_t n = set->n;
    if (v <= x[0]) return y[0];
    if (v >= x[n - 1]) return y[n - 1];
    int32_t right = (int32_t)(std::upper_bound(x, x + n, v) - x);
    int32_t left = right - 1;
    if (v == x[left]) return y[left];
    return y[left] + (y[right] - y[left]) * (v - x[left]) / (x[right] - x[left]);
}

// Whether the other set passes within the tolerance of every point of set.
bool PointsOnSet(const struct fuzzy_value *set, const struct fuzzy_value *other)
{
    for (int32_t i = 0; i < set->n; i++) {
        if (std::fabs(set->y[i] - MembershipAt(other, set->x[i])) > MembershipTolerance) return false;
    }
    return true;
}

} // namespace

// Both are straight between their points and flat beyond them, so they are
// furthest apart at a point of one of them.
int SameFuzzyMembership(const struct fuzzy_value *first, const struct fuzzy_value *second)
{
    if (SameFuzzyPoints(first, second)) return 1;
    return PointsOnSet(first, second) && PointsOnSet(second, first);
}

// The name's text hash plus the low 32 bits of every membership value.
unsigned long FuzzyValueHash(const struct fuzzy_value *value, unsigned long range)
{
    uint32_t sum = 0;
    if (value->name != nullptr) sum = (uint32_t)SymbolTextHash(value->name->contents, range);
    for (int32_t i = 0; i < value->n; i++) {
        uint64_t bits;
        std::memcpy(&bits, &value->y[i], sizeof(bits));
        sum += (uint32_t)(bits & 0xFFFFFFFFu);
    }
    return sum % range;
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

double SFunctionValue(double v, double a, double b, double c)
{
    double d = (c - a) * (c - a);
    if (v <= a) return 0.0;
    if (v <= b) return 2.0 * (v - a) * (v - a) / d;
    if (v < c) return 1.0 - 2.0 * (v - c) * (v - c) / d;
    return 1.0;
}

void FillStandardFunctionTables(void)
{
    for (int i = 0; i < STANDARD_SET_POINTS; i++) {
        SFunctionTable[i] = SFunctionValue(i / 8.0, 0.0, 0.5, 1.0);
    }
    SFunctionTable[0] = 0.0;
    SFunctionTable[8] = 1.0;
    for (int i = 0; i < STANDARD_SET_POINTS; i++) ZFunctionTable[i] = SFunctionTable[8 - i];

    PIFunctionTable[0] = 0.0;
    for (int i = 1; i <= 3; i++) PIFunctionTable[i] = SFunctionValue(i / 4.0, 0.0, 0.5, 1.0);
    PIFunctionTable[4] = 1.0;
    for (int i = 5; i <= 7; i++) PIFunctionTable[i] = PIFunctionTable[8 - i];
    PIFunctionTable[8] = 0.0;
}

// Stores the 9 computed points, keeping x strictly increasing: the running
// sums can repeat or pass the next fixed point (a foot, the centre, the
// shoulder) when the parameters are a few units in the last place apart,
// and such inner points are left out. The first point always stays, and the
// last whenever it lies right of it, since they give the flat extensions.
static struct fuzzy_value *StoreStandardPoints(const double *x, const double *table, int centre)
{
    struct fuzzy_value *value = NewFuzzyValue(STANDARD_SET_POINTS);
    value->name = InternSymbol("???");
    const int last = STANDARD_SET_POINTS - 1;
    int32_t n = 0;
    for (int i = 0; i <= last; i++) {
        if (i > 0) {
            int next = ((centre > 0) && (i < centre)) ? centre : last;
            if (x[i] <= value->x[n - 1]) continue;
            if ((i != last) && (x[i] >= x[next])) continue;
        }
        value->x[n] = x[i];
        value->y[n] = table[i];
        n++;
    }
    value->n = n;
    return value;
}

struct fuzzy_value *BuildStandardFuzzySet(double a, double b, double c, short code)
{
    double x[STANDARD_SET_POINTS];
    if (code == PI_FUNCTION_CODE) {
        double step = b / 4.0;
        x[0] = c - b;
        x[4] = c;
        x[8] = c + b;
        double sum = x[0];
        for (int i = 1; i <= 3; i++) x[i] = (sum += step);
        sum = c;
        for (int i = 5; i <= 7; i++) x[i] = (sum += step);
        return StoreStandardPoints(x, PIFunctionTable, 4);
    }
    double step = (c - a) / 8.0;
    x[0] = a;
    x[8] = c;
    double sum = a;
    for (int i = 1; i <= 7; i++) x[i] = (sum += step);
    return StoreStandardPoints(x, (code == Z_FUNCTION_CODE) ? ZFunctionTable : SFunctionTable, 0);
}
