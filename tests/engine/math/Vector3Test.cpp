/*
 * Checks the arithmetic of Vector3, with a few matching cases for Vector2, against values worked
 * out by hand. Results that come straight from simple arithmetic are compared with EXPECT_EQ, and
 * those that pass through roots, angles or many steps with a tolerance. The stepping functions are
 * run in loops that feed each result back in, so that both the single step and the final landing
 * on the target are checked. SignedAngle is checked against Quaternion::AngleAxis, which makes the
 * two agree on the direction of a positive turn.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "tests/engine/math/MathAssertions.h"

namespace corvel {
namespace {

using testing::Near;

TEST(Vector3Test, CrossFollowsTheLeftHandedAxes) {
  EXPECT_EQ(Vector3::Cross(Vector3::Right(), Vector3::Up()), Vector3::Forward());
  EXPECT_EQ(Vector3::Cross(Vector3::Up(), Vector3::Forward()), Vector3::Right());
  // Right, Up, Forward is the cyclic order: each neighbouring pair gives the third. Swapping the
  // operands negates the result, hence Back in the last case.
  EXPECT_EQ(Vector3::Cross(Vector3::Forward(), Vector3::Right()), Vector3::Up());
  EXPECT_EQ(Vector3::Cross(Vector3::Up(), Vector3::Right()), Vector3::Back());
}

TEST(Vector3Test, NormalizedIsUnitOrZeroForTinyVectors) {
  EXPECT_TRUE(Near(Vector3(3.0f, 0.0f, 4.0f).Normalized(), Vector3(0.6f, 0.0f, 0.8f), 1e-6f));
  // A length of 1e-7 counts as zero, so the result is the zero vector and not Right.
  EXPECT_EQ(Vector3(1e-7f, 0.0f, 0.0f).Normalized(), Vector3::Zero());
  Vector3 v(0.0f, -2.0f, 0.0f);
  v.Normalize();
  EXPECT_EQ(v, Vector3::Down());
}

TEST(Vector3Test, AngleIsUnsignedDegreesAndAccurateWhenNearlyParallel) {
  struct Case {
    Vector3 from, to;
    float expected;
  };
  // The last row is atan(0.001) in degrees. The cosine of that angle is about 1 - 5e-7, where
  // floats lie about 6e-8 apart, so an arccosine of it could be off by more than the 1e-4 degrees
  // allowed below.
  const Case cases[] = {
      {Vector3::Right(), Vector3::Up(), 90.0f},
      {Vector3::Forward(), Vector3::Back(), 180.0f},
      {Vector3(1, 2, 3), Vector3(2, 4, 6), 0.0f},
      {Vector3(1, 1, 0), Vector3::Right() * 5.0f, 45.0f},
      {Vector3::Zero(), Vector3::Up(), 0.0f},
      {Vector3(1, 0, 0), Vector3(1, 1e-3f, 0), 0.0572958f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " to " << c.to);
    EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.expected, 1e-4f);
  }
}

TEST(Vector3Test, SignedAngleMatchesTheRotationThatProducesIt) {
  const float angles[] = {-170.0f, -90.0f, -30.0f, 0.0f, 45.0f, 120.0f};
  const Vector3 axes[] = {Vector3::Up(), Vector3::Right(), Vector3(1, 2, -1).Normalized()};
  for (const Vector3& axis : axes) {
    // Only a vector perpendicular to the axis turns by the full angle; any part along the axis
    // would stay put and make the measured angle smaller.
    const Vector3 from = Vector3::ProjectOnPlane(Vector3(0.3f, -0.7f, 1.0f), axis);
    for (float angle : angles) {
      const Vector3 to = Quaternion::AngleAxis(angle, axis) * from;
      EXPECT_NEAR(Vector3::SignedAngle(from, to, axis), angle, 1e-3f) << "about " << axis;
    }
  }
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::Forward(), Vector3::Right(), Vector3::Up()), 90.0f, 1e-5f);
}

TEST(Vector3Test, LerpClampsTButLerpUnclampedExtrapolates) {
  const Vector3 a(0, 0, 0), b(2, 4, -6);
  EXPECT_EQ(Vector3::Lerp(a, b, 0.5f), Vector3(1, 2, -3));
  EXPECT_EQ(Vector3::Lerp(a, b, 2.0f), b);
  EXPECT_EQ(Vector3::Lerp(a, b, -1.0f), a);
  // At t = 2 the line runs on to a + 2 * (b - a) = (4, 8, -12), where Lerp stays at b.
  EXPECT_EQ(Vector3::LerpUnclamped(a, b, 2.0f), Vector3(4, 8, -12));
  EXPECT_EQ(Vector3::LerpUnclamped(a, b, -1.0f), Vector3(-2, -4, 6));
}

TEST(Vector3Test, MoveTowardsTakesEqualStepsAndLandsExactlyOnTarget) {
  const Vector3 target(3.0f, 4.0f, 0.0f);
  Vector3 p;
  for (int step = 1; step <= 4; ++step) {
    // The target is 5 away, so four steps of 1 leave a distance of 1 for the step after the loop.
    p = Vector3::MoveTowards(p, target, 1.0f);
    EXPECT_NEAR(p.Magnitude(), float(step), 1e-5f);
  }
  p = Vector3::MoveTowards(p, target, 1.0f);
  EXPECT_EQ(p, target);
  // With no distance left there is no direction to step in, and the result must still be the
  // target.
  EXPECT_EQ(Vector3::MoveTowards(p, target, 1.0f), target);
}

TEST(Vector3Test, RotateTowardsLimitsTurnAndLengthThenStopsExactly) {
  const Vector3 target = Vector3::Right() * 5.0f;
  Vector3 v = Vector3::Forward() * 2.0f;
  // The limits are 0.1 radians of turn and 0.5 of length per call. Angle returns degrees, hence
  // the conversions below.
  const Vector3 first = Vector3::RotateTowards(v, target, 0.1f, 0.5f);
  EXPECT_NEAR(Vector3::Angle(v, first) * Mathf::Deg2Rad, 0.1f, 1e-5f);
  EXPECT_NEAR(first.Magnitude(), 2.5f, 1e-5f);
  EXPECT_NEAR(first.y, 0.0f, 1e-6f);  // turns in the plane of the two vectors
  int steps = 0;
  // The bound of 100 ends the loop if the target is never reached. The length needs (5 - 2) / 0.5
  // = 6 steps and the turn 16, so the turn decides the count.
  while (v != target && steps < 100) {
    const Vector3 next = Vector3::RotateTowards(v, target, 0.1f, 0.5f);
    ASSERT_LE(Vector3::Angle(v, next) * Mathf::Deg2Rad, 0.1f + 1e-5f);
    ASSERT_LE(std::fabs(next.Magnitude() - v.Magnitude()), 0.5f + 1e-5f);
    v = next;
    ++steps;
  }
  EXPECT_EQ(v, target);
  EXPECT_EQ(steps, 16);  // ceil((pi/2) / 0.1)
}

TEST(Vector3Test, SlerpTurnsDirectionAndBlendsLength) {
  const float h = std::sqrt(0.5f);
  EXPECT_TRUE(Near(Vector3::Slerp(Vector3::Forward(), Vector3::Right(), 0.5f), Vector3(h, 0, h)));
  // Lengths 2 and 4 blend to 3. A straight Lerp would give (2, 0, 1), only about 2.24 long and not
  // at 45 degrees.
  const Vector3 mid = Vector3::Slerp(Vector3::Forward() * 2.0f, Vector3::Right() * 4.0f, 0.5f);
  EXPECT_NEAR(mid.Magnitude(), 3.0f, 1e-5f);
  EXPECT_NEAR(Vector3::Angle(mid, Vector3::Forward()), 45.0f, 1e-3f);
  EXPECT_TRUE(Near(Vector3::Slerp(Vector3::Forward(), Vector3::Right() * 4.0f, 2.0f), Vector3::Right() * 4.0f));
  // Opposite directions still turn through a perpendicular instead of collapsing through zero.
  const Vector3 half = Vector3::Slerp(Vector3::Forward(), Vector3::Back(), 0.5f);
  // Infinitely many perpendiculars qualify, so only the length and the right angle are checked,
  // not the direction taken.
  EXPECT_NEAR(half.Magnitude(), 1.0f, 1e-5f);
  EXPECT_NEAR(Vector3::Dot(half, Vector3::Forward()), 0.0f, 1e-5f);
}

TEST(Vector3Test, ProjectAndProjectOnPlaneSplitTheVector) {
  struct Case {
    Vector3 v, normal, projected;
  };
  // For the normal (1, 1, 0) the dot product is 5 and the squared length 2, so the projection is
  // 2.5 times the normal. A zero normal projects to zero, which leaves the whole vector in the
  // plane part.
  const Case cases[] = {
      {Vector3(2, 3, 4), Vector3::Up(), Vector3(0, 3, 0)},
      {Vector3(2, 3, 4), Vector3(0, -5, 0), Vector3(0, 3, 0)},  // length and sign of the normal don't matter
      {Vector3(2, 3, 4), Vector3(1, 1, 0), Vector3(2.5f, 2.5f, 0)},
      {Vector3(2, 3, 4), Vector3::Zero(), Vector3::Zero()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.v << " on " << c.normal);
    const Vector3 along = Vector3::Project(c.v, c.normal);
    const Vector3 across = Vector3::ProjectOnPlane(c.v, c.normal);
    EXPECT_TRUE(Near(along, c.projected));
    EXPECT_TRUE(Near(along + across, c.v));
    EXPECT_NEAR(Vector3::Dot(across, c.normal), 0.0f, 1e-4f);
  }
}

TEST(Vector3Test, ClampMagnitudeAndReflect) {
  EXPECT_TRUE(Near(Vector3::ClampMagnitude(Vector3(3, 4, 0), 1.0f), Vector3(0.6f, 0.8f, 0)));
  EXPECT_EQ(Vector3::ClampMagnitude(Vector3(0.3f, 0.4f, 0), 1.0f), Vector3(0.3f, 0.4f, 0));
  // v - 2 * dot(v, n) * n with a dot product of -1 adds 2 to y.
  EXPECT_EQ(Vector3::Reflect(Vector3(1, -1, 0), Vector3::Up()), Vector3(1, 1, 0));
}

TEST(Vector3Test, SmoothDampSettlesOnTargetWithoutOvershoot) {
  const Vector3 target(4, 0, -3);
  Vector3 p, velocity;
  for (int i = 0; i < 300; ++i) {
    // The velocity is carried from call to call and must stay the same variable throughout. 300
    // steps of 1/60 s make 5 s, 25 times the smoothing time.
    p = Vector3::SmoothDamp(p, target, velocity, 0.2f, Mathf::Infinity, 1.0f / 60.0f);
    // The dot product turns negative once p lies beyond the target, seen from the origin where it
    // started.
    ASSERT_GE(Vector3::Dot(target - p, target), -1e-4f) << "passed the target at step " << i;
  }
  EXPECT_TRUE(Near(p, target, 1e-3f));
}

TEST(Vector3Test, IndexingAndPrinting) {
  Vector3 v(1.0f, 2.5f, -3.0f);
  EXPECT_EQ(v[0], 1.0f);
  EXPECT_EQ(v[2], -3.0f);
  // The index operator returns a reference, so writing through it changes the named field.
  v[1] = 7.0f;
  EXPECT_EQ(v.y, 7.0f);
  std::ostringstream os;
  os << Vector3(1.0f, 2.5f, -3.0f);
  EXPECT_EQ(os.str(), "(1, 2.5, -3)");
}

TEST(Vector2Test, MoveTowardsAndClampMagnitude) {
  const Vector2 target(3.0f, 4.0f);
  EXPECT_TRUE(Near(Vector2::MoveTowards(Vector2(), target, 1.0f), Vector2(0.6f, 0.8f)));
  // A step as long as the whole distance, 5, lands on the target.
  EXPECT_EQ(Vector2::MoveTowards(Vector2(), target, 5.0f), target);
  EXPECT_TRUE(Near(Vector2::ClampMagnitude(target, 2.5f), Vector2(1.5f, 2.0f)));
  EXPECT_EQ(Vector2::Lerp(Vector2(), target, 3.0f), target);
  EXPECT_EQ(Vector2::LerpUnclamped(Vector2(), target, 2.0f), Vector2(6.0f, 8.0f));
  EXPECT_EQ(Vector2(1e-7f, 0.0f).Normalized(), Vector2::Zero());
}

}  // namespace
}  // namespace corvel
