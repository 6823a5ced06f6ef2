/*
 * Checks the random generator with fixed seeds, so a failure repeats on the next run. The first
 * test compares generators draw by draw; the others draw 20000 times and look at bounds, spread
 * and averages. Each test builds its own generators, so no state passes between tests.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvel {
namespace {

TEST(RandomTest, SameSeedSameSequenceAndReseedRestarts) {
  Random a(7), b(7);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(a.Range(0, 1000000), b.Range(0, 1000000));
  Random c(7);
  // This draw moves c off its start, so the comparison below tells whether Reseed really goes back
  // to the beginning.
  c.Range(0, 10);
  c.Reseed(7);
  Random fresh(7);
  EXPECT_EQ(c.Value(), fresh.Value());
  EXPECT_EQ(c.Seed(), 7);
}

TEST(RandomTest, RangesAndValueStayInBounds) {
  Random rng(11);
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 20000; ++i) {
    int n = rng.Range(-2, 3);
    ASSERT_GE(n, -2);
    // Whole numbers stop short of the upper bound, so 2 is the highest; the float overload below
    // may return its upper bound.
    ASSERT_LT(n, 3);
    sawLow |= n == -2;
    sawHigh |= n == 2;
    float f = rng.Range(1.5f, 2.5f);
    ASSERT_GE(f, 1.5f);
    ASSERT_LE(f, 2.5f);
    float v = rng.Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
  }
  EXPECT_TRUE(sawLow && sawHigh);
  EXPECT_EQ(rng.Range(5, 5), 5);
  EXPECT_EQ(rng.Range(5, 1), 5);
}

TEST(RandomTest, CircleAndSphereShapes) {
  Random rng(3);
  int quadrants[4] = {};
  double sx = 0, sy = 0, sz = 0;
  const int draws = 20000;
  for (int i = 0; i < draws; ++i) {
    RandomVector2 c = rng.InsideUnitCircle();
    ASSERT_LE(c.x * c.x + c.y * c.y, 1.0f);
    // Negative x adds 1 and negative y adds 2, so (-0.5, 0.5) counts in slot 1 and (-0.5, -0.5) in
    // slot 3.
    ++quadrants[(c.x < 0 ? 1 : 0) + (c.y < 0 ? 2 : 0)];

    RandomVector3 s = rng.OnUnitSphere();
    ASSERT_NEAR(std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z), 1.0f, 1e-5f);
    sx += s.x;
    sy += s.y;
    sz += s.z;
  }
  for (int q : quadrants) EXPECT_GT(q, draws / 4 * 9 / 10);
  // A uniform sphere averages to its centre; a bias towards a pole or an axis would not.
  EXPECT_NEAR(sx / draws, 0.0, 0.03);
  EXPECT_NEAR(sy / draws, 0.0, 0.03);
  EXPECT_NEAR(sz / draws, 0.0, 0.03);
}

TEST(RandomTest, ChanceExtremesAreExactAndMiddleIsRoughlyRight) {
  Random rng(17);
  int hits = 0;
  const int draws = 20000;
  for (int i = 0; i < draws; ++i) {
    ASSERT_FALSE(rng.Chance(0.0f));
    ASSERT_TRUE(rng.Chance(1.0f));
    hits += rng.Chance(0.25f);
  }
  // The tolerance allows roughly 4600 to 5400 hits out of 20000.
  EXPECT_NEAR(static_cast<double>(hits) / draws, 0.25, 0.02);
}

}  // namespace
}  // namespace corvel
