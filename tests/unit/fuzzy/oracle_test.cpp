// The fuzzy-set arithmetic checked against an independent library
// (fuzzylite): its terms evaluate both the operands and our results, so a
// set operation is right when the two agree at every point where either
// function can bend. Between such points both are straight lines and beyond
// them both are flat, so agreement there is agreement everywhere.
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <fl/Headers.h>

#include "engine_fixture.h"
#include "fuzzy_sets.h"

using fuzzytest::IsValidSet;
using fuzzytest::MakeSet;
using fuzzytest::Points;
using fuzzytest::PointsOf;
using fuzzytest::Set;

namespace {

// The bound is absolute, which suits memberships because they lie between 0 and 1. It leaves room
// for the rounding of interpolation on both sides.
constexpr double Tolerance = 1e-9;

// Copies the points into a term of the other library, which interpolates linearly between them and
// holds the first and last membership beyond the ends.
fl::Discrete AsTerm(const struct fuzzy_value *value)
{
    std::vector<fl::Discrete::Pair> pairs;
    for (const auto &point : PointsOf(value)) pairs.emplace_back(point.first, point.second);
    return fl::Discrete("set", pairs);
}

// Positions only, in the order of the set. Grid reads the first and last knot, so a list passed to
// it must not be empty.
std::vector<double> Knots(const struct fuzzy_value *value)
{
    return std::vector<double>(value->x, value->x + value->n);
}

// Every knot given, the points where f and g cross between neighbouring
// knots, one point between each pair of neighbours and one beyond each end.
std::vector<double> Grid(std::vector<double> knots, const fl::Term &f, const fl::Term &g)
{
    std::sort(knots.begin(), knots.end());
    // unique drops only equal neighbours, hence the sort before it. The comparison is exact, so
    // knots a rounding error apart both stay.
    knots.erase(std::unique(knots.begin(), knots.end()), knots.end());
    std::vector<double> grid = knots;
    for (size_t i = 1; i < knots.size(); i++) {
        double p = knots[i - 1], q = knots[i];
        double dp = f.membership(p) - g.membership(p), dq = f.membership(q) - g.membership(q);
        // The zero of f - g by linear interpolation, which holds only if knots contains every bend
        // of f and g. For the crossing triangles the difference is 1 at 5 and -1 at 10, giving 5 +
        // 5 * 1 / 2 = 7.5. The strict opposite signs keep the divisor from being zero; a
        // difference of zero at a knot needs no extra point, as the knot is in the grid already.
        if ((dp < 0 && dq > 0) || (dp > 0 && dq < 0)) grid.push_back(p + (q - p) * dp / (dp - dq));
        // The midpoint may repeat a crossing, as 7.5 does for the triangles; a repeated point only
        // costs a second check.
        grid.push_back((p + q) / 2);
    }
    grid.push_back(knots.front() - 1);
    grid.push_back(knots.back() + 1);
    // ExpectPointwise stops at its first mismatch, so in sorted order that is the leftmost one.
    std::sort(grid.begin(), grid.end());
    return grid;
}

struct Pair {
    std::string what;
    Points a, b;
};

// The sets of the exact cases, standard sets, and generated sets whose
// memberships often repeat, touch 0 and 1 and share x positions.
std::vector<Pair> SetPairs()
{
    std::vector<Pair> pairs = {
        {"crossing triangles", {{0, 0}, {5, 1}, {10, 0}}, {{5, 0}, {10, 1}, {15, 0}}},
        {"interleaved",
         {{1, 0.36}, {3, 0.84}, {5, 1}, {7, 0.84}, {9, 0.36}},
         {{0, 0}, {2, 0.64}, {4, 0.96}, {6, 0.96}, {8, 0.64}, {10, 0}}},
        {"touching at zero", {{0, 1}, {5, 0}}, {{5, 0}, {10, 1}}},
        {"a set with itself", {{0, 0}, {5, 0.8}, {10, 0}}, {{0, 0}, {5, 0.8}, {10, 0}}},
        {"common peak", {{0, 0}, {5, 1}, {10, 0}}, {{3, 0}, {5, 1}, {6, 0}}},
        {"one point", {{0, 0}, {5, 1}, {10, 0}}, {{3, 0.3}}},
        {"two single points", {{2, 0.7}}, {{4, 0.2}}},
        {"flat start crossing", {{0, 1}, {4, 0}}, {{3, 0.6}, {6, 1}}},
        {"plateaus", {{0, 0}, {2, 1}, {4, 1}, {6, 1}, {8, 0.2}}, {{0, 0.2}, {10, 0.2}}},
        {"disjoint", {{5, 0}, {7, 1}, {9, 0}}, {{0, 0}, {2, 1}, {5, 0}}},
        {"zero set", {{0, 0}, {9, 0}}, {{1, 0}, {2, 1}, {3, 0.5}}},
        // A falling side that crosses a plateau next to its end and then runs
        // along the plateau's own falling side, a rounding error apart.
        {"nearly collinear after a crossing",
         {{20, 0}, {41.00000018, 0.700000006}, {58.99999982, 0.700000006}, {76.99999730000027, 0.1000000899999909}},
         {{20, 0}, {23.75000065624998, 0.1250000218749994}, {76.24999934375002, 0.1250000218749994}, {80, 0}}},
        {"collinear pieces", {{0, 0}, {4, 0.4}, {10, 1}}, {{2, 0.2}, {6, 0.6}, {8, 0.2}}},
        // A rise from zero that crosses a falling side a rounding error above
        // zero: the crossing rounds onto the knot where the rise begins.
        {"crossing rounded onto a knot", {{0, 0.1}, {2.5, 1e-16}, {5, 0}}, {{2.5, 0}, {3, 0}, {4, 0.5}}},
        // A fall onto a plateau a unit in the last place below the other
        // set's, and the rise from it: the crossings round onto the
        // plateau's ends, the first onto the end of its step.
        {"crossings rounded onto the ends of a plateau",
         {{0.225, 0.523162841796875},
          {0.23201051248357424, 0.432921320630749},
          {0.36798948751642574, 0.432921320630749},
          {0.375, 0.523162841796875}},
         {{0, 0}, {0.1, 0.43292132063074906}, {0.5, 0.43292132063074906}, {0.6, 0}}},
        // Nearly parallel segments whose inexact crossing falls before the
        // knot where they meet.
        {"nearly parallel at a knot",
         {{0.0001, 0.95}, {0.00030000000000000003, 1}, {0.0004, 0.532}, {0.0006500000000000001, 1}, {0.00075, 0}},
         {{0.00038112655404543255, 0.6203277270673758},
          {0.0003816544949169276, 0.6178569637887792},
          {0.0004, 0.6841052550594828},
          {0.0004458637627076812, 0.6178569637887792},
          {0.0004471836148864187, 0.6203277270673758},
          {0.0006879672272932625, 0.6203277270673758},
          {0.0006882431110571077, 0.6175688894289233},
          {0.00075, 1}}},
    };
    FillStandardFunctionTables();
    // S and Z run from a to c and leave b at 0. For PI, b is the half width and c the peak, so 20
    // and 50 give a curve from 30 to 70. The pairs below pick these entries by index, so their
    // order matters.
    const struct {
        const char *what;
        double a, b, c;
        short code;
    } standard[] = {
        {"S 20 80", 20, 0, 80, S_FUNCTION_CODE},
        {"Z 10 30", 10, 0, 30, Z_FUNCTION_CODE},
        {"PI 20 50", 0, 20, 50, PI_FUNCTION_CODE},
    };
    std::vector<Points> standardSets;
    for (const auto &s : standard) {
        Set set(BuildStandardFuzzySet(s.a, s.b, s.c, s.code));
        standardSets.push_back(PointsOf(set.get()));
    }
    pairs.push_back({"S and Z", standardSets[0], standardSets[1]});
    pairs.push_back({"PI and S", standardSets[2], standardSets[0]});
    pairs.push_back({"Z and a triangle", standardSets[1], {{15, 0}, {25, 1}, {35, 0}}});

    // The fixed seed repeats the same sets on each run. The engine's numbers are set by the C++
    // standard, but those of the distributions may differ between standard libraries.
    std::mt19937 random(16);
    const double levels[] = {0, 0.25, 0.5, 0.75, 1};
    auto generate = [&random, &levels](int n) {
        Points points;
        double x = std::uniform_int_distribution<int>(0, 4)(random);
        for (int i = 0; i < n; i++) {
            // About half the memberships come from the five levels, which produces plateaus, zero
            // stretches and full peaks that purely random values would hardly ever give.
            double y = (random() % 2) ? levels[random() % 5]
                                      : std::uniform_real_distribution<double>(0, 1)(random);
            points.emplace_back(x, y);
            // Two steps in three are whole numbers from 1 to 3. Positions stay whole until the
            // first fractional step, so two sets often share knots. A step is at least 0.1, which
            // keeps x strictly increasing.
            x += (random() % 3) ? 1 + random() % 3 : std::uniform_real_distribution<double>(0.1, 2)(random);
        }
        return points;
    };
    for (int i = 0; i < 60; i++) {
        int nA = 1 + random() % 12, nB = 1 + random() % 12;
        // Braces evaluate their elements from left to right, so the first set is drawn before the
        // second. As plain function arguments the order would be unspecified and the sets could
        // change with the compiler.
        pairs.push_back({"generated " + std::to_string(i), generate(nA), generate(nB)});
    }
    return pairs;
}

class FuzzyOracle : public enginetest::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The library treats numbers closer than this as equal when it looks up a position. Some
        // knots of "nearly parallel at a knot" are less than 3e-7 apart, so a coarse setting would
        // merge them and give the wrong membership.
        fl::fuzzylite::setMachEps(1e-12);
    }

    // The result agrees with reference(x) wherever either can bend.
    template <class Reference>
    void ExpectPointwise(const std::string &what, const struct fuzzy_value *result,
                         std::vector<double> knots, const fl::Term &crossing1,
                         const fl::Term &crossing2, Reference reference)
    {
        // A fatal failure returns from this helper alone; the calling test goes on with its next
        // operation. The check comes first so that only a valid set is turned into a term.
        ASSERT_TRUE(IsValidSet(result)) << what << ": " << testing::PrintToString(PointsOf(result));
        fl::Discrete ours = AsTerm(result);
        std::vector<double> resultKnots = Knots(result);
        // The result may bend where no operand does. With its own knots in the grid, a stray bend
        // is tested, while the crossings of the two terms show up a bend that it lacks.
        knots.insert(knots.end(), resultKnots.begin(), resultKnots.end());
        for (double x : Grid(knots, crossing1, crossing2)) {
            ASSERT_NEAR(ours.membership(x), reference(x), Tolerance)
                << what << " at x = " << x << ": " << testing::PrintToString(PointsOf(result));
        }
    }
};

} // namespace

TEST_F(FuzzyOracle, StandardSetsMatchTheSZAndPiCurvesAtTheirKnots)
{
    FillStandardFunctionTables();
    // For PI the curve's corners follow from b and c: a half width of 4 around 10 gives 6, 10, 10
    // and 14.
    struct Case {
        double a, b, c;
        short code;
        fl::Term *curve;
    } cases[] = {
        {10, 0, 20, S_FUNCTION_CODE, new fl::SShape("s", 10, 20)},
        {-3.5, 0, 117.25, S_FUNCTION_CODE, new fl::SShape("s", -3.5, 117.25)},
        {10, 0, 20, Z_FUNCTION_CODE, new fl::ZShape("z", 10, 20)},
        {0.001, 0, 0.002, Z_FUNCTION_CODE, new fl::ZShape("z", 0.001, 0.002)},
        {0, 4, 10, PI_FUNCTION_CODE, new fl::PiShape("pi", 6, 10, 10, 14)},
        {0, 30, 50, PI_FUNCTION_CODE, new fl::PiShape("pi", 20, 50, 50, 80)},
    };
    for (Case &c : cases) {
        Set set(BuildStandardFuzzySet(c.a, c.b, c.c, c.code));
        EXPECT_TRUE(IsValidSet(set.get()));
        // Only the set's own knots are compared, because between them the set is straight while
        // the curve is not.
        for (int32_t i = 0; i < set->n; i++) {
            EXPECT_NEAR(set->y[i], c.curve->membership(set->x[i]), 1e-12)
                << c.curve->toString() << " at x = " << set->x[i];
        }
        // The checks above are EXPECT, not ASSERT, so a failure does not leave the loop before the
        // curve is deleted.
        delete c.curve;
    }
}

TEST_F(FuzzyOracle, ComplementClipRaiseAndUnionAgreePointwise)
{
    for (const Pair &pair : SetPairs()) {
        Set a = MakeSet(pair.a), b = MakeSet(pair.b);
        fl::Discrete termA = AsTerm(a.get()), termB = AsTerm(b.get());
        // The knots of both sets serve every operation below, since Grid finds crossings correctly
        // only if both terms are straight between neighbours.
        std::vector<double> knots = Knots(a.get());
        for (double x : Knots(b.get())) knots.push_back(x);

        // The complement is made in place, so it works on a duplicate; a is still needed unchanged
        // for the clips, the raises and the union.
        Set complement(DuplicateFuzzyValue(a.get()));
        ComplementFuzzyValue(complement.get());
        ExpectPointwise(pair.what + ": complement", complement.get(), knots, termA, termB,
                        [&](double x) { return 1.0 - termA.membership(x); });

        for (double level : {0.0, 0.2, 0.5, 0.75, 1.0}) {
            // A constant term as the second function makes Grid add the points where a passes
            // through the level, which is where the result bends. A side rising from 0 at 0 to 1
            // at 5 meets level 0.5 at 2.5.
            fl::Constant flat("level", level);
            std::string at = " at " + std::to_string(level);
            Set clipped(ClipFuzzyValue(a.get(), level));
            ExpectPointwise(pair.what + ": clip" + at, clipped.get(), knots, termA, flat,
                            [&](double x) { return fl::Minimum().compute(termA.membership(x), level); });
            Set raised(RaiseFuzzyValue(a.get(), level));
            ExpectPointwise(pair.what + ": raise" + at, raised.get(), knots, termA, flat,
                            [&](double x) { return fl::Maximum().compute(termA.membership(x), level); });
        }

        // The larger of two straight lines bends where they cross: the union of the crossing
        // triangles has a valley of 0.5 at 7.5.
        Set united(funion(a.get(), b.get()));
        ExpectPointwise(pair.what + ": union", united.get(), knots, termA, termB, [&](double x) {
            return fl::Maximum().compute(termA.membership(x), termB.membership(x));
        });
    }
    // Besides giving the right sets, the operations must have left no text under werror. The check
    // covers all pairs together.
    EXPECT_EQ(enginetest::TextOf("werror"), "");
}

TEST_F(FuzzyOracle, PossibilityIsTheGridMaximumOfTheMinimum)
{
    for (const Pair &pair : SetPairs()) {
        Set a = MakeSet(pair.a), b = MakeSet(pair.b);
        fl::Discrete termA = AsTerm(a.get()), termB = AsTerm(b.get());
        std::vector<double> knots = Knots(a.get());
        for (double x : Knots(b.get())) knots.push_back(x);
        double highest = 0.0;
        // The minimum of two piecewise straight functions peaks at a knot or a crossing, so the
        // grid holds the exact maximum. For the crossing triangles it is 0.5 at 7.5; the knots
        // alone would give 0.
        for (double x : Grid(knots, termA, termB)) {
            highest = std::max(highest, fl::Minimum().compute(termA.membership(x), termB.membership(x)));
        }
        EXPECT_NEAR(FuzzyPossibility(a.get(), b.get()), highest, Tolerance) << pair.what;
        // The minimum does not depend on the order of its operands, so neither may the result.
        EXPECT_NEAR(FuzzyPossibility(b.get(), a.get()), highest, Tolerance) << pair.what;
    }
}

TEST_F(FuzzyOracle, MomentDefuzzifyIsTheCentroid)
{
    const int resolution = 100000;
    fl::Centroid centroid(resolution);
    for (const Pair &pair : SetPairs()) {
        for (const Points *points : {&pair.a, &pair.b}) {
            Set set = MakeSet(*points);
            // A universe reaching past both ends of the set, and one that ends at them.
            double from = set->x[0], to = set->x[set->n - 1];
            // The end memberships continue into the margin, so a set that ends above zero gains
            // area there and its centroid can move.
            for (double margin : {0.0, 3.0}) {
                // A single point without a margin spans no width and has no centroid to compare.
                // With margin 3 it is a flat stretch 6 wide.
                if (to - from + 2 * margin <= 0) continue;
                fl::Discrete term = AsTerm(set.get());
                double expected = centroid.defuzzify(&term, from - margin, to + margin);
                // Without area the library divides zero by zero. The expected value is then the
                // middle of the universe, 4.5 for the zero set from 0 to 9; equal margins on both
                // sides do not move it.
                if (std::isnan(expected)) expected = (from + to) / 2; // no area
                // The bound grows with the width of the universe, as the error of the numerical
                // integration does: a width of 16 allows 1.6e-5.
                EXPECT_NEAR(MomentDefuzzify(set.get(), from - margin, to + margin), expected,
                            1e-6 * (to - from + 2 * margin))
                    << pair.what << ": " << testing::PrintToString(*points) << " margin " << margin;
            }
        }
    }
}

TEST_F(FuzzyOracle, MaximumDefuzzifyIsTheMeanOfMaximumForOnePeakOrPlateau)
{
    const int resolution = 200000;
    fl::MeanOfMaximum meanOfMaximum(resolution);
    FillStandardFunctionTables();
    Set pi(BuildStandardFuzzySet(0, 20, 50, PI_FUNCTION_CODE));
    Set triangle = MakeSet({{0, 0}, {5, 1}, {10, 0}});
    // Clipping at 0.4 cuts the triangle to a plateau from 2 to 8, whose mean is again 5.
    Set clipped(ClipFuzzyValue(triangle.get(), 0.4));
    const Points cases[] = {
        {{0, 0}, {10, 1}, {20, 0}},
        {{0, 0}, {10, 1}, {20, 1}, {30, 0}},
        {{0, 0.2}, {13, 0.9}, {15, 0.4}, {40, 0.1}},
        {{10, 0.5}, {12, 0.75}, {14, 0.75}, {16, 0.75}, {30, 0}},
        PointsOf(pi.get()),
        PointsOf(clipped.get()),
    };
    for (const Points &points : cases) {
        Set set = MakeSet(points);
        // Each case ends below its maximum, so the flat stretches added on both sides do not count
        // towards the mean.
        double from = set->x[0] - 5, to = set->x[set->n - 1] + 5;
        fl::Discrete term = AsTerm(set.get());
        // The library samples the universe at evenly spaced points, so it finds the edges of a
        // plateau only to within a step. Two steps are allowed: 3e-4 for the first case, whose
        // universe is 30 wide.
        EXPECT_NEAR(MaximumDefuzzify(set.get(), from, to), meanOfMaximum.defuzzify(&term, from, to),
                    2 * (to - from) / resolution)
            << testing::PrintToString(points);
    }
}
