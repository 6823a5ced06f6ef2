/*
 * Checks the scalar helpers: blending, wrapping, angle differences, stepping towards a target,
 * damping, rounding and comparison. Most tests run a table of inputs and expected results, with a
 * trace message that names the failing row. The rows concentrate on the edges, such as reversed or
 * equal ends, negative inputs, exact multiples and ties.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Mathf.h"

namespace corvel {
namespace {

TEST(MathfTest, LerpClampsTButLerpUnclampedExtrapolates) {
  struct Case {
    float a, b, t, clamped, unclamped;
  };
  // The unclamped result is a + (b - a) * t, so going from 10 to 0 at t = 2 gives -10, while the
  // clamped form stops at 0.
  const Case cases[] = {
      {0.0f, 10.0f, 0.5f, 5.0f, 5.0f},   {0.0f, 10.0f, -0.5f, 0.0f, -5.0f},
      {0.0f, 10.0f, 1.5f, 10.0f, 15.0f}, {10.0f, 0.0f, 2.0f, 0.0f, -10.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << " -> " << c.b << " at " << c.t);
    EXPECT_FLOAT_EQ(Mathf::Lerp(c.a, c.b, c.t), c.clamped);
    EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(c.a, c.b, c.t), c.unclamped);
  }
}

TEST(MathfTest, InverseLerpIsClampedAndSafeForEqualEnds) {
  struct Case {
    float a, b, v, expected;
  };
  // Reversed ends work too: (2.5 - 10) / (0 - 10) = 0.75. Equal ends give 0 instead of dividing
  // zero by zero.
  const Case cases[] = {
      {0.0f, 10.0f, 5.0f, 0.5f}, {10.0f, 0.0f, 2.5f, 0.75f}, {0.0f, 10.0f, -5.0f, 0.0f},
      {0.0f, 10.0f, 20.0f, 1.0f}, {3.0f, 3.0f, 3.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.v << " in [" << c.a << ", " << c.b << "]");
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(c.a, c.b, c.v), c.expected);
  }
}

TEST(MathfTest, RepeatWrapsNegativesFromTheTop) {
  struct Case {
    float t, length, expected;
  };
  // The result lies in [0, length): -4.5 moves up by two lengths of 3 to 1.5, and the exact
  // multiple -3 gives 0, not 3.
  const Case cases[] = {
      {5.0f, 3.0f, 2.0f},    {-1.0f, 3.0f, 2.0f},     {-3.0f, 3.0f, 0.0f},   {-4.5f, 3.0f, 1.5f},
      {370.0f, 360.0f, 10.0f}, {-10.0f, 360.0f, 350.0f}, {0.0f, 3.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "Repeat(" << c.t << ", " << c.length << ")");
    EXPECT_FLOAT_EQ(Mathf::Repeat(c.t, c.length), c.expected);
  }
}

TEST(MathfTest, PingPongBouncesBetweenZeroAndLength) {
  // With length 2 the pattern repeats every 4, so 3 is on the way back at 1 and 5 is on the way up
  // at 1. Negative input mirrors, so -1 also gives 1.
  const float ts[] = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, -1.0f};
  const float expected[] = {0.0f, 1.0f, 2.0f, 1.0f, 0.0f, 1.0f, 1.0f};
  for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(Mathf::PingPong(ts[i], 2.0f), expected[i]) << ts[i];
}

TEST(MathfTest, DeltaAngleTakesTheShortWayRound) {
  struct Case {
    float from, to, expected;
  };
  // Whole turns drop out and the result lies in (-180, 180]: 190 becomes -170, while an exact half
  // turn stays positive.
  const Case cases[] = {
      {10.0f, 350.0f, -20.0f}, {350.0f, 10.0f, 20.0f}, {0.0f, 180.0f, 180.0f},
      {0.0f, 190.0f, -170.0f}, {720.0f, 30.0f, 30.0f}, {-170.0f, 170.0f, -20.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
    EXPECT_NEAR(Mathf::DeltaAngle(c.from, c.to), c.expected, 1e-4f);
  }
  // The blends built on it cross 0/360 instead of sweeping back across the circle.
  EXPECT_NEAR(Mathf::Repeat(Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f), 0.0f, 1e-4f);
  EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f);
  // The gap is 20 degrees, so a limit of 30 arrives, and the result is the target as given, 10
  // rather than 370.
  EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 30.0f), 10.0f);
}

TEST(MathfTest, MoveTowardsNeverOvershoots) {
  struct Case {
    float current, target, maxDelta, expected;
  };
  const Case cases[] = {
      {0.0f, 10.0f, 3.0f, 3.0f},  {0.0f, 10.0f, 20.0f, 10.0f}, {10.0f, 0.0f, 3.0f, 7.0f},
      {5.0f, 5.0f, 1.0f, 5.0f},   {0.0f, 10.0f, -2.0f, -2.0f},  // negative delta backs away
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.current << " -> " << c.target << " by " << c.maxDelta);
    // The comparison is exact because arriving must return the target itself, with no rounding
    // left over.
    EXPECT_EQ(Mathf::MoveTowards(c.current, c.target, c.maxDelta), c.expected);
  }
}

TEST(MathfTest, SmoothDampApproachesWithoutOvershootAndRespectsMaxSpeed) {
  float x = 0.0f, velocity = 0.0f;
  const float dt = 1.0f / 60.0f;
  for (int i = 0; i < 300; ++i) {
    // SmoothDamp updates velocity through the reference, so the same variable has to be passed on
    // every step of one motion.
    const float next = Mathf::SmoothDamp(x, 10.0f, velocity, 0.3f, Mathf::Infinity, dt);
    ASSERT_GE(next, x) << "step " << i;
    ASSERT_LE(next, 10.0f) << "step " << i;
    x = next;
  }
  EXPECT_NEAR(x, 10.0f, 1e-3f);

  // With a speed limit of 2 units/s it cannot cover more than about 2 units per second.
  x = 0.0f;
  // Speed left from the first run would otherwise carry into this one.
  velocity = 0.0f;
  // 120 steps of 1/60 s make 2 seconds, so the cap allows about 4 units. The lower bound of 3
  // leaves room for speeding up from rest.
  for (int i = 0; i < 120; ++i) x = Mathf::SmoothDamp(x, 100.0f, velocity, 0.3f, 2.0f, dt);
  EXPECT_GT(x, 3.0f);
  EXPECT_LE(x, 4.1f);
}

TEST(MathfTest, RoundToIntSendsHalvesToEven) {
  const float in[] = {2.5f, 3.5f, -2.5f, -1.5f, -0.5f, 2.4f, 2.6f, -2.6f};
  const int out[] = {2, 4, -2, -2, 0, 2, 3, -3};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Mathf::RoundToInt(in[i]), out[i]) << in[i];
  EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
  EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
  // Zero counts as positive, so Sign does not return 0 here.
  EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
  EXPECT_EQ(Mathf::Sign(-0.1f), -1.0f);
}

TEST(MathfTest, ApproximatelyIsRelative) {
  EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
  EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
  // The tolerance grows with the operands: 0.5 is negligible beside a million, yet 1e-6 is too far
  // from zero.
  EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
  EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-6f));
}

}  // namespace
}  // namespace corvel
