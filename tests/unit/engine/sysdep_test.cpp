// The system random numbers: the 32-bit Mersenne Twister's outputs reduced
// to 0..32767, draw for draw as the standard library's generator gives
// them, from any seed and across several refills of its state.
#include <climits>
#include <random>

#include <gtest/gtest.h>

#include "sysdep.h"

namespace {

TEST(SystemRandom, DrawsTheStandardTwisterReducedTo15Bits)
{
    for (int seed : {0, 1, 5489, 12345, -1, INT_MIN, INT_MAX}) {
        SystemSeedRandom(seed);
        std::mt19937 reference(static_cast<std::mt19937::result_type>(seed));
        for (int draw = 0; draw < 3 * 624 + 5; draw++)
            ASSERT_EQ(SystemRandom(), static_cast<int>(reference() % 32768u)) << "seed " << seed << " draw " << draw;
    }
}

TEST(SystemRandom, SeedingAgainRestartsTheSequence)
{
    SystemSeedRandom(7);
    int first = SystemRandom();
    for (int draw = 0; draw < 700; draw++) SystemRandom();
    SystemSeedRandom(7);
    EXPECT_EQ(SystemRandom(), first);
}

} // namespace
