// fuzzy_bench_sets.h: the point lists of the fuzzy-set benchmarks, shared by
// our own and the oracle library's: two wavy sets over 0..1000 whose points
// interleave, so that their segments cross often.
#ifndef FUZZY_BENCH_SETS_H
#define FUZZY_BENCH_SETS_H

#include <cmath>
#include <utility>
#include <vector>

namespace fuzzybench {

constexpr double UniverseFrom = 0.0;
constexpr double UniverseTo = 1000.0;

inline std::vector<std::pair<double, double>> WavySet(int n, double phase)
{
    std::vector<std::pair<double, double>> points;
    double step = (UniverseTo - UniverseFrom) / n;
    for (int i = 0; i < n; i++) {
        double x = UniverseFrom + step * (i + phase);
        points.emplace_back(x, 0.5 + 0.5 * std::sin(i * 0.7 + phase * 3.0));
    }
    return points;
}

} // namespace fuzzybench

#endif
