/*
 * Checks rounding, truncation and seeded random numbers against fixed results, with the
 * generator's seed as the only state the tests touch.
 */
#include "Cl.Math.h"

#include <gtest/gtest.h>

#include <set>

using namespace Cl::Math;

TEST(Math, RoundSendsHalvesToTheEvenNeighbour)
{
    // 1e10 + 0.5 does not fit 32 bits, so that row also needs the 64-bit result; 10000000000 is
    // its even neighbour.
    const struct {
        double value;
        std::int64_t rounded;
    } cases[] = {{0.5, 0},   {1.5, 2},    {2.5, 2},    {-0.5, 0},  {-1.5, -2},
                 {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {-2.6, -3}, {1e10 + 0.5, 10000000000},
                 {0.0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Round(c.value), c.rounded) << c.value;
}

TEST(Math, TruncCutsTowardZeroAndCeilGoesUp)
{
    EXPECT_EQ(Trunc(2.9), 2);
    EXPECT_EQ(Trunc(-2.9), -2);
    EXPECT_EQ(Ceil(2.1), 3);
    EXPECT_EQ(Ceil(-2.9), -2);
    EXPECT_EQ(Floor(-2.1), -3);
}

TEST(Math, RandomStaysInRangeAndRepeatsForOneSeed)
{
    SetRandSeed(42);
    std::vector<int> first;
    for (int i = 0; i < 200; ++i)
        first.push_back(Random(10));
    // The same seed must restart the same sequence, so draw i is compared with first[i].
    SetRandSeed(42);
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        const int value = Random(10);
        EXPECT_EQ(value, first[static_cast<size_t>(i)]);
        seen.insert(value);
    }
    // 200 draws from ten values reach both ends: 0 is included, 10 is not.
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), 9);
    EXPECT_EQ(Random(0), 0);
    const double real = Random();
    EXPECT_GE(real, 0.0);
    EXPECT_LT(real, 1.0);
}
