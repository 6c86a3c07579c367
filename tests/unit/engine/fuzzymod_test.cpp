// Modifiers applied to fuzzy sets through system functions: the set is
// named after the modifier, densified, and each membership replaced by the
// function's value, clamped to 0.0..1.0.
#include <cmath>

#include "fuzzy_sets.h"
#include "language_fixture.h"

using fuzzytest::MakeSet;
using fuzzytest::Set;

// Applies modifiers backed by the engine's own sqrt, exp and log functions to small fuzzy sets,
// and checks the resulting points, the set's name and the state of the evaluator.
class FuzzyModifiers : public enginetest::LanguageTest {};

TEST_F(FuzzyModifiers, ASystemFunctionReshapesTheDensifiedMemberships)
{
    struct modifier somewhat = {InternSymbol("somewhat"), LookupFunction("sqrt"), nullptr, nullptr};
    Set hot = MakeSet({{0, 0}, {10, 1}});
    hot->name = InternSymbol("hot");
    // Running the function may change the current call, so the modifier has to put the caller's
    // expression back.
    struct expr *call = CurrentCallExpression;
    ApplyModifier(&somewhat, hot.get());
    EXPECT_EQ(CurrentCallExpression, call);
    EXPECT_STREQ(hot->name->contents, "somewhat hot");
    // A rise from 0 to 1 is split into membership steps of 0.1, giving points at x = 0 to 10 with
    // i / 10 as input to the square root.
    ASSERT_EQ(hot->n, 11);
    for (int32_t i = 0; i < hot->n; i++) {
        EXPECT_DOUBLE_EQ(hot->x[i], i) << i;
        EXPECT_DOUBLE_EQ(hot->y[i], std::sqrt(i / 10.0)) << i;
    }
    EXPECT_EQ(enginetest::TextOf("werror"), "");
}

TEST_F(FuzzyModifiers, ResultsOutsideTheUnitIntervalAreClamped)
{
    struct modifier grow = {InternSymbol("grow"), LookupFunction("exp"), nullptr, nullptr};
    Set cold = MakeSet({{0, 0.05}, {5, 0}});
    ModifyMemberships(&grow, cold.get());
    // exp(0.05) is about 1.05 and is cut to 1.0, while exp(0) is exactly 1.
    EXPECT_EQ(cold->y[0], 1.0);
    EXPECT_EQ(cold->y[1], 1.0);

    struct modifier shrink = {InternSymbol("shrink"), LookupFunction("log"), nullptr, nullptr};
    Set warm = MakeSet({{0, 0.5}, {5, 1}});
    ModifyMemberships(&shrink, warm.get());
    // log(0.5) is about -0.69 and is raised to 0.0; log(1) is already 0.
    EXPECT_EQ(warm->y[0], 0.0);
    EXPECT_EQ(warm->y[1], 0.0);
}
