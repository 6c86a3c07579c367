// Fuzzy-set arithmetic on the exact cases: the standard-function tables and
// sets, copying and compaction, cutting, union and its point storing,
// possibility and the measures built on it, densifying, defuzzification.
#include <cmath>
#include <string>

#include "engine_fixture.h"
#include "fuzzy_sets.h"

using enginetest::ExitCodes;
using enginetest::TextOf;
using fuzzytest::IsValidSet;
using fuzzytest::MakeSet;
using fuzzytest::Points;
using fuzzytest::PointsOf;
using fuzzytest::Set;

class FuzzySets : public enginetest::EngineTest {
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        FillStandardFunctionTables();
    }
};

TEST_F(FuzzySets, StandardTablesHoldTheSCurveAtEighthsAndQuarters)
{
    const double s[] = {0, 0.03125, 0.125, 0.28125, 0.5, 0.71875, 0.875, 0.96875, 1};
    const double pi[] = {0, 0.125, 0.5, 0.875, 1, 0.875, 0.5, 0.125, 0};
    for (int i = 0; i < STANDARD_SET_POINTS; i++) {
        EXPECT_EQ(SFunctionTable[i], s[i]) << i;
        EXPECT_EQ(ZFunctionTable[i], s[8 - i]) << i;
        EXPECT_EQ(PIFunctionTable[i], pi[i]) << i;
    }
    EXPECT_EQ(SFunctionValue(15.0, 10.0, 15.0, 20.0), 0.5);
    EXPECT_EQ(SFunctionValue(9.0, 10.0, 15.0, 20.0), 0.0);
    EXPECT_EQ(SFunctionValue(20.0, 10.0, 15.0, 20.0), 1.0);
}

TEST_F(FuzzySets, StandardSetsHaveNinePointsBetweenTheirFeet)
{
    Set s(BuildStandardFuzzySet(10.0, 0.0, 20.0, S_FUNCTION_CODE));
    ASSERT_EQ(s->n, 9);
    EXPECT_EQ(s->maxn, 9);
    EXPECT_STREQ(s->name->contents, "???");
    for (int i = 0; i < 9; i++) {
        EXPECT_DOUBLE_EQ(s->x[i], 10.0 + 1.25 * i) << i;
        EXPECT_EQ(s->y[i], SFunctionTable[i]) << i;
    }
    EXPECT_EQ(s->x[8], 20.0);

    Set z(BuildStandardFuzzySet(10.0, 0.0, 20.0, Z_FUNCTION_CODE));
    EXPECT_EQ(z->y[0], 1.0);
    EXPECT_EQ(z->y[8], 0.0);

    Set pi(BuildStandardFuzzySet(0.0, 4.0, 10.0, PI_FUNCTION_CODE));
    ASSERT_EQ(pi->n, 9);
    EXPECT_EQ(pi->x[0], 6.0);
    EXPECT_EQ(pi->x[4], 10.0);
    EXPECT_EQ(pi->y[4], 1.0);
    EXPECT_EQ(pi->x[8], 14.0);
    EXPECT_TRUE(IsValidSet(pi.get()));
}

TEST_F(FuzzySets, StandardSetsOfParametersUnitsInTheLastPlaceApartStayIncreasing)
{
    double a = 1e16;
    double c = std::nextafter(std::nextafter(a, 2e16), 2e16);
    Set s(BuildStandardFuzzySet(a, 0.0, c, S_FUNCTION_CODE));
    EXPECT_TRUE(IsValidSet(s.get()));
    EXPECT_EQ(PointsOf(s.get()).front(), std::make_pair(a, 0.0));
    EXPECT_EQ(PointsOf(s.get()).back(), std::make_pair(c, 1.0));

    Set pi(BuildStandardFuzzySet(0.0, std::nextafter(0.0, 1.0) * 2, 1.0, PI_FUNCTION_CODE));
    EXPECT_TRUE(IsValidSet(pi.get()));
}

TEST_F(FuzzySets, DuplicatesAreTightAndCompactingATightSetChangesNothing)
{
    Set loose(NewFuzzyValue(12));
    loose->n = 2;
    loose->x[1] = 1.0;
    loose->y[1] = 0.5;
    Set copy(DuplicateFuzzyValue(loose.get()));
    EXPECT_EQ(copy->maxn, 2);
    EXPECT_EQ(PointsOf(copy.get()), PointsOf(loose.get()));

    double *x = copy->x;
    CompactFuzzyValue(copy.get());
    EXPECT_EQ(copy->x, x);

    // Five spare slots are kept, six are not.
    Set five(NewFuzzyValue(7));
    five->n = 2;
    CompactSpareFuzzyValue(five.get());
    EXPECT_EQ(five->maxn, 7);
    CompactSpareFuzzyValue(loose.get());
    EXPECT_EQ(loose->maxn, 2);
    EXPECT_EQ(PointsOf(loose.get()), PointsOf(copy.get()));
}

TEST_F(FuzzySets, CountingAnUnnamedSetsAtomCountsTheQuestionMarks)
{
    Set s(BuildStandardFuzzySet(0.0, 0.0, 1.0, S_FUNCTION_CODE));
    FUZZY_VALUE_HN *atom = InternFuzzyValue(s.get());
    SYMBOL_HN *unnamed = InternSymbol("???");
    int32_t before = unnamed->count;
    IncrementFuzzyValueCount(atom);
    EXPECT_EQ(unnamed->count, before + 1);
    EXPECT_EQ(DecrementFuzzyValueCount(atom), 1);
    EXPECT_EQ(unnamed->count, before);
    EXPECT_EQ(DecrementFuzzyValueCount(nullptr), 0);
    IncrementFuzzyValueCount(nullptr);
}

TEST_F(FuzzySets, ComplementTurnsEveryMembershipOver)
{
    Set s = MakeSet({{0, 0}, {5, 0.25}, {10, 1}});
    ComplementFuzzyValue(s.get());
    EXPECT_EQ(PointsOf(s.get()), (Points{{0, 1}, {5, 0.75}, {10, 0}}));
}

TEST_F(FuzzySets, IntersectingSegmentsFindsCrossingsParallelsAndCollinears)
{
    double x = -1, y = -1;
    EXPECT_EQ(IntersectSegments(0, 0, 10, 1, 0, 1, 10, 0, &x, &y), CROSSING);
    EXPECT_EQ(x, 5.0);
    EXPECT_EQ(y, 0.5);
    // A horizontal segment gives its exact height.
    EXPECT_EQ(IntersectSegments(0, 0, 3, 1, 0, 0.3, 3, 0.3, &x, &y), CROSSING);
    EXPECT_EQ(y, 0.3);
    EXPECT_EQ(IntersectSegments(0, 0.3, 3, 0.3, 0, 0, 3, 1, &x, &y), CROSSING);
    EXPECT_EQ(y, 0.3);
    EXPECT_EQ(IntersectSegments(0, 0, 1, 1, 2, 0, 3, 1, &x, &y), NO_CROSSING);
    EXPECT_EQ(IntersectSegments(0, 0, 1, 1, 2, 2, 3, 3, &x, &y), COLLINEAR);
    EXPECT_EQ(IntersectSegments(0, 0, 1, 1, 5, 0, 6, -1, &x, &y), NO_CROSSING);
}

TEST_F(FuzzySets, CuttingClipsOrRaisesAtTheLevel)
{
    Set triangle = MakeSet({{0, 0}, {5, 1}, {10, 0}});
    Set clipped(ClipFuzzyValue(triangle.get(), 0.4));
    EXPECT_EQ(PointsOf(clipped.get()), (Points{{0, 0}, {2, 0.4}, {8, 0.4}, {10, 0}}));
    EXPECT_EQ(clipped->name, nullptr);

    Set raised(RaiseFuzzyValue(triangle.get(), 0.4));
    EXPECT_EQ(PointsOf(raised.get()), (Points{{2, 0.4}, {5, 1}, {8, 0.4}}));

    // Nothing at or below the level: the set becomes flat at the level.
    Set high = MakeSet({{1, 0.6}, {4, 1}, {6, 0.7}});
    Set flat(ClipFuzzyValue(high.get(), 0.5));
    EXPECT_EQ(PointsOf(flat.get()), (Points{{1, 0.5}}));

    // Clipping at 1.0 and raising at 0.0 copy the set.
    for (int mode : {CLIP_MODE, RAISE_MODE}) {
        Set copy(CutFuzzyValue(triangle.get(), (mode == CLIP_MODE) ? 1.0 : 0.0, mode));
        EXPECT_NE(copy.get(), triangle.get());
        EXPECT_EQ(PointsOf(copy.get()), PointsOf(triangle.get()));
    }
}

TEST_F(FuzzySets, UnionTakesTheUpperEnvelope)
{
    struct Case {
        Points a, b, expected;
    } cases[] = {
        // Two overlapping triangles cross once.
        {{{0, 0}, {5, 1}, {10, 0}}, {{5, 0}, {10, 1}, {15, 0}},
         {{0, 0}, {5, 1}, {7.5, 0.5}, {10, 1}, {15, 0}}},
        // A one-point set raises the other set to its level.
        {{{0, 0}, {5, 1}, {10, 0}}, {{3, 0.3}}, {{1.5, 0.3}, {5, 1}, {8.5, 0.3}}},
        // Two one-point sets: the higher.
        {{{3, 0.3}}, {{7, 0.6}}, {{7, 0.6}}},
        // Disjoint sets are joined end to end, their common point once.
        {{{5, 0}, {7, 1}, {9, 0}}, {{0, 0}, {2, 1}, {5, 0}},
         {{0, 0}, {2, 1}, {5, 0}, {7, 1}, {9, 0}}},
        // A set that is 0 everywhere adds nothing.
        {{{0, 0}, {9, 0}}, {{1, 0}, {2, 1}, {3, 0.5}}, {{1, 0}, {2, 1}, {3, 0.5}}},
        // A flat run at the top and a flat tail collapse to their ends.
        {{{0, 0}, {2, 1}, {4, 1}, {6, 1}, {8, 0.2}}, {{0, 0.2}, {10, 0.2}},
         {{0.4, 0.2}, {2, 1}, {6, 1}, {8, 0.2}}},
    };
    for (const Case &c : cases) {
        Set a = MakeSet(c.a), b = MakeSet(c.b);
        Set u(funion(a.get(), b.get()));
        EXPECT_EQ(PointsOf(u.get()), c.expected);
        EXPECT_TRUE(IsValidSet(u.get()));
    }
    EXPECT_EQ(TextOf("werror"), "");
}

TEST_F(FuzzySets, UnionOfInterleavedSetsGrowsPastItsFirstAllocation)
{
    // Every segment of one set crosses two of the other: 17 points, one
    // more than the first allocation of (3*6-1)/2 + (3*5-1)/2 + 1.
    Set a = MakeSet({{1, 0.36}, {3, 0.84}, {5, 1}, {7, 0.84}, {9, 0.36}});
    Set b = MakeSet({{0, 0}, {2, 0.64}, {4, 0.96}, {6, 0.96}, {8, 0.64}, {10, 0}});
    Set u(funion(a.get(), b.get()));
    EXPECT_EQ(u->n, 17);
    EXPECT_TRUE(IsValidSet(u.get()));
    EXPECT_EQ(TextOf("werror"), "");
    EXPECT_TRUE(ExitCodes().empty());
    Set swapped(funion(b.get(), a.get()));
    EXPECT_EQ(swapped->n, 17);
}

TEST_F(FuzzySets, StoringUnionPointsMergesFlatRunsAndRefusesBackwardPoints)
{
    Set s(NewFuzzyValue(8));
    STORE_UNION_POINT(s.get(), 0, 0.2);
    STORE_UNION_POINT(s.get(), 1, 0.2); // the flat start moves right
    EXPECT_EQ(PointsOf(s.get()), (Points{{1, 0.2}}));
    STORE_UNION_POINT(s.get(), 2, 1.5); // clamped
    STORE_UNION_POINT(s.get(), 3, 1);
    STORE_UNION_POINT(s.get(), 4, 1); // extends the flat run
    EXPECT_EQ(PointsOf(s.get()), (Points{{1, 0.2}, {2, 1}, {4, 1}}));
    EXPECT_EQ(TextOf("werror"), "");

    STORE_UNION_POINT(s.get(), 4, 1.0 - 5e-7); // same x, same membership within 1e-6
    STORE_UNION_POINT(s.get(), 4.0 - 5e-7, 0.0); // smaller x within 1e-6
    EXPECT_EQ(TextOf("werror"), "");
    STORE_UNION_POINT(s.get(), 4, 0.5);
    STORE_UNION_POINT(s.get(), 3, 0.5);
    EXPECT_EQ(TextOf("werror"), "[FUZZYUTL] Attempt to insert points with same x values in 'funion'\n"
                                "           WARNING: Possible internal error\n"
                                "[FUZZYUTL] Attempt to insert point with smaller x value in 'funion'\n"
                                "           WARNING: Possible internal error\n");
    EXPECT_EQ(s->n, 3);

    // A full record is the internal error that the union never reaches.
    enginetest::Writes().clear();
    Set full = MakeSet({{0, 0}});
    STORE_UNION_POINT(full.get(), 1, 1);
    EXPECT_NE(TextOf("werror").find("ID = FUZZYUTL - STORE_UNION_POINT routine903"),
              std::string::npos);
    EXPECT_EQ(ExitCodes(), (std::vector<int>{2}));
}

TEST_F(FuzzySets, DisjointSetsAreFoundByTheirZeroEnds)
{
    struct Case {
        Points a, b;
        short disjoint;
    } cases[] = {
        {{{0, 1}, {5, 0}}, {{5, 0}, {10, 1}}, 1},  // A falls to 0 where B rises from 0
        {{{5, 0}, {10, 1}}, {{0, 1}, {5, 0}}, 1},  // the same, swapped
        {{{0, 1}, {5, 0}}, {{4, 0}, {10, 1}}, 0},  // they overlap on 4..5
        {{{0, 0}, {5, 0}}, {{0, 1}, {10, 1}}, 1},  // A is 0 everywhere
        {{{0, 1}, {5, 1}}, {{7, 0}}, 1},           // B is 0 everywhere
        {{{0, 1}, {5, 0.2}}, {{6, 0}, {9, 1}}, 0}, // A's flat tail reaches B
    };
    for (const Case &c : cases) {
        Set a = MakeSet(c.a), b = MakeSet(c.b);
        EXPECT_EQ(FuzzySetsDisjoint(a->x, a->y, b->x, b->y, a->n, b->n), c.disjoint)
            << testing::PrintToString(c.a) << " " << testing::PrintToString(c.b);
        if (c.disjoint) {
            EXPECT_EQ(FuzzyPossibility(a.get(), b.get()), 0.0);
        }
    }
}

TEST_F(FuzzySets, PossibilityIsTheHeightOfTheIntersection)
{
    struct Case {
        Points a, b;
        double possibility;
    } cases[] = {
        {{{0, 0}, {5, 1}, {10, 0}}, {{5, 0}, {10, 1}, {15, 0}}, 0.5},
        {{{0, 0}, {5, 0.8}, {10, 0}}, {{0, 0}, {5, 0.8}, {10, 0}}, 0.8}, // with itself
        {{{0, 0}, {5, 1}, {10, 0}}, {{3, 0}, {5, 1}, {6, 0}}, 1.0},     // a common peak
        {{{0, 0}, {5, 1}, {10, 0}}, {{2, 0.3}}, 0.3},
        {{{2, 0.7}}, {{0, 0}, {5, 0.6}, {10, 0}}, 0.6},
        {{{2, 0.7}}, {{4, 0.2}}, 0.2},
        // B's flat start crosses A's falling edge.
        {{{0, 1}, {4, 0}}, {{3, 0.6}, {6, 1}}, 0.6},
        // An end point of one set on the other's segment.
        {{{0, 0}, {4, 0.5}, {8, 0}}, {{4, 0.5}, {9, 1}}, 0.5},
    };
    for (const Case &c : cases) {
        Set a = MakeSet(c.a), b = MakeSet(c.b);
        EXPECT_DOUBLE_EQ(FuzzyPossibility(a.get(), b.get()), c.possibility)
            << testing::PrintToString(c.a) << " " << testing::PrintToString(c.b);
        EXPECT_DOUBLE_EQ(FuzzyPossibility(b.get(), a.get()), c.possibility);
    }
}

TEST_F(FuzzySets, SimilarityScalesThePossibilityByTheNecessity)
{
    // Against a flat set at 0.9, A's necessity is its lowest membership.
    Set flat = MakeSet({{0, 0.9}});
    struct Case {
        double lowest, necessity, similarity;
    } cases[] = {
        {0.3, 0.3, 0.72},
        {0.6, 0.6, 0.9},
        {0.5, 0.5, 0.9}, // exactly 0.5 takes the scaled branch, (0.5 + 0.5) * P
    };
    for (const Case &c : cases) {
        Set a = MakeSet({{0, c.lowest}, {10, 1}});
        EXPECT_DOUBLE_EQ(FuzzyPossibility(a.get(), flat.get()), 0.9);
        EXPECT_DOUBLE_EQ(FuzzyNecessity(a.get(), flat.get()), c.necessity);
        EXPECT_DOUBLE_EQ(FuzzySimilarity(a.get(), flat.get()), c.similarity);
        EXPECT_EQ(a->y[0], c.lowest); // the complement was taken of a copy
    }
}

TEST_F(FuzzySets, DensifyingLeavesNoMembershipStepAboveATenth)
{
    Set s = MakeSet({{0, 0}, {10, 1}, {11, 0.95}, {20, 0.65}});
    DensifyFuzzyValue(s.get());
    EXPECT_TRUE(IsValidSet(s.get()));
    EXPECT_EQ(s->maxn, s->n);
    // 9 points inside 0..10, none inside 10..11, 2 inside 11..20.
    ASSERT_EQ(s->n, 4 + 9 + 2);
    EXPECT_DOUBLE_EQ(s->x[1], 1.0);
    EXPECT_DOUBLE_EQ(s->y[1], 0.1);
    EXPECT_DOUBLE_EQ(s->x[12], 14.0);
    EXPECT_DOUBLE_EQ(s->y[12], 0.85);
    for (int32_t i = 1; i < s->n; i++) EXPECT_LE(std::fabs(s->y[i] - s->y[i - 1]), 0.1 + 1e-12);
    EXPECT_EQ(PointsOf(s.get()).back(), std::make_pair(20.0, 0.65));

    Set one = MakeSet({{3, 0.5}});
    DensifyFuzzyValue(one.get());
    EXPECT_EQ(PointsOf(one.get()), (Points{{3, 0.5}}));
}

TEST_F(FuzzySets, MomentDefuzzifyIsTheCentroidWithTheFlatExtensions)
{
    struct Case {
        Points set;
        double from, to, expected;
        const char *text;
    } cases[] = {
        {{{0, 0}, {10, 1}, {20, 0}}, 0, 100, 10.0, "10.0"},
        {{{10, 1}, {20, 0}}, 0, 100, 7.777777777777778, "7.777777777777778"},
        {{{40, 0.5}}, 0, 100, 50.0, "50.0"},
        {{{12, 0}, {25, 0}}, 10, 30, 20.0, "20.0"},
    };
    for (const Case &c : cases) {
        Set s = MakeSet(c.set);
        double centroid = MomentDefuzzify(s.get(), c.from, c.to);
        EXPECT_EQ(centroid, c.expected) << testing::PrintToString(c.set);
        EXPECT_STREQ(FloatToText(centroid), c.text);
    }
}

TEST_F(FuzzySets, MaximumDefuzzifyAveragesPlateauEndsPeaksAndEdges)
{
    struct Case {
        Points set;
        double from, to, expected;
    } cases[] = {
        {{{0, 0}, {10, 1}, {20, 1}, {30, 0}}, 0, 100, 15.0},
        {{{0, 1}, {10, 0}}, 0, 100, 0.0},
        {{{0, 0}, {10, 1}, {20, 0}, {30, 1}, {40, 0}}, 0, 100, 20.0},
        {{{5, 1}, {10, 0}}, 0, 100, 2.5},   // a plateau from the lower edge
        {{{0, 0}, {90, 1}}, 0, 100, 95.0},  // a plateau up to the upper edge
        {{{20, 1}, {60, 1}}, 0, 100, 50.0}, // a plateau over the whole universe
        {{{40, 0.5}}, 0, 100, 50.0},
        {{{10, 0}, {20, 0}}, 0, 30, 15.0},
    };
    for (const Case &c : cases) {
        Set s = MakeSet(c.set);
        EXPECT_EQ(MaximumDefuzzify(s.get(), c.from, c.to), c.expected)
            << testing::PrintToString(c.set);
    }
}
