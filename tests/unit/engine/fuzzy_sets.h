// fuzzy_sets.h: fuzzy sets for tests: made from point lists, read back as
// point lists, released when they leave scope.
#ifndef FUZZY_SETS_H
#define FUZZY_SETS_H

#include <memory>
#include <utility>
#include <vector>

#include "nelko.h"

namespace fuzzytest {

using Points = std::vector<std::pair<double, double>>;

struct SetReleaser {
    void operator()(struct fuzzy_value *value) const { ReleaseFuzzyValue(value); }
};
using Set = std::unique_ptr<struct fuzzy_value, SetReleaser>;

inline Set MakeSet(const Points &points)
{
    struct fuzzy_value *value = NewFuzzyValue((int32_t)points.size());
    for (const auto &[x, y] : points) {
        value->x[value->n] = x;
        value->y[value->n] = y;
        value->n++;
    }
    return Set(value);
}

inline Points PointsOf(const struct fuzzy_value *value)
{
    Points points;
    for (int32_t i = 0; i < value->n; i++) points.emplace_back(value->x[i], value->y[i]);
    return points;
}

// True when x strictly increases and every membership is in 0.0..1.0.
inline bool IsValidSet(const struct fuzzy_value *value)
{
    if ((value->n < 1) || (value->n > value->maxn)) return false;
    for (int32_t i = 0; i < value->n; i++) {
        if ((value->y[i] < 0.0) || (value->y[i] > 1.0)) return false;
        if ((i > 0) && !(value->x[i] > value->x[i - 1])) return false;
    }
    return true;
}

} // namespace fuzzytest

#endif
