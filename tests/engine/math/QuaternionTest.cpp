/*
 * Checks rotations: building them from Euler angles, an axis or directions, reading them back,
 * blending and comparing them. Many tests judge a quaternion by what it does to a vector or by the
 * angle to another one, because q and -q are the same rotation with different components. Exact
 * comparison is kept for cases where the stored components themselves matter. Angles are in
 * degrees throughout, and products apply the right-hand factor first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Quaternion.h"
#include "tests/engine/math/MathAssertions.h"

namespace corvel {
namespace {

using testing::Near;
using testing::SameAngle;
using testing::SameRotation;

// Flipping all four signs gives the other quaternion for the same rotation, used to test code that
// must ignore or preserve the sign.
Quaternion Negated(const Quaternion& q) { return {-q.x, -q.y, -q.z, -q.w}; }

TEST(QuaternionTest, EulerTurnsDirectionsTheEngineWay) {
  struct Case {
    Vector3 euler, input, expected;
  };
  const Case cases[] = {
      {{90, 0, 0}, Vector3::Forward(), Vector3::Down()},   // positive pitch looks down
      {{-90, 0, 0}, Vector3::Forward(), Vector3::Up()},
      {{90, 0, 0}, Vector3::Up(), Vector3::Forward()},
      {{0, 90, 0}, Vector3::Forward(), Vector3::Right()},  // positive yaw turns right
      {{0, -90, 0}, Vector3::Forward(), Vector3::Left()},
      {{0, 90, 0}, Vector3::Right(), Vector3::Back()},
      {{0, 180, 0}, Vector3::Forward(), Vector3::Back()},
      {{0, 0, 90}, Vector3::Right(), Vector3::Up()},
      // These tell the order apart: roll first, then pitch, then yaw.
      {{90, 90, 0}, Vector3::Forward(), Vector3::Down()},
      {{0, 90, 90}, Vector3::Up(), Vector3::Forward()},
      {{90, 0, 90}, Vector3::Right(), Vector3::Forward()},
  };
  // As an example of the order, Euler(90, 90, 0) pitches forward to down, and the yaw then leaves
  // down alone. Yawing first would give right, which a pitch about the x axis leaves alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "Euler" << c.euler << " * " << c.input);
    EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.input, c.expected, 1e-5f));
  }
}

TEST(QuaternionTest, EulerIsYawTimesPitchTimesRoll) {
  const Vector3 angles[] = {{30, 40, 50}, {-80, 170, -15}, {12, -135, 260}, {89, 1, 2}};
  const Vector3 v(0.3f, -1.2f, 2.0f);
  for (const Vector3& e : angles) {
    SCOPED_TRACE(::testing::Message() << "Euler" << e);
    // The vector holds pitch in x, yaw in y and roll in z, so its component order is not the order
    // of application.
    const Quaternion yaw = Quaternion::AngleAxis(e.y, Vector3::Up());
    const Quaternion pitch = Quaternion::AngleAxis(e.x, Vector3::Right());
    const Quaternion roll = Quaternion::AngleAxis(e.z, Vector3::Forward());
    const Quaternion q = Quaternion::Euler(e);
    EXPECT_TRUE(Near(q, yaw * pitch * roll, 1e-5f));
    // Composition applies the right-hand factor first.
    EXPECT_TRUE(Near(q * v, yaw * (pitch * (roll * v)), 1e-4f));
  }
}

TEST(QuaternionTest, EulerAnglesReadsBackIntoZeroTo360) {
  struct Case {
    Vector3 in, expected;
  };
  // Whole turns are lost on the way through a quaternion: 750 - 720 reads back as 30, and -400 as
  // 320.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0}},       {{-30, -45, -10}, {330, 315, 350}},
      {{10, -90, 0}, {10, 270, 0}}, {{0, 360, 0}, {0, 0, 0}},
      {{0, 750, 0}, {0, 30, 0}},    {{45, 400, -400}, {45, 40, 320}},
      {{-1e-4f, 0, 0}, {359.9999f, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "Euler" << c.in);
    const Vector3 out = Quaternion::Euler(c.in).EulerAngles();
    for (int i = 0; i < 3; ++i) {
      // The range needs its own check, because SameAngle works modulo 360 and would accept 360 in
      // place of 0. It also lets the tiny negative pitch read back as either 0 or just under 360.
      EXPECT_GE(out[i], 0.0f) << out;
      EXPECT_LT(out[i], 360.0f) << out;
      EXPECT_TRUE(SameAngle(out[i], c.expected[i])) << "axis " << i;
    }
  }
}

TEST(QuaternionTest, EulerAnglesRoundTripsAwayFromGimbalLock) {
  // Strictly between -90 and 90 degrees of pitch, a rotation has only one set of angles modulo
  // 360, so each angle can be compared with its input. Beyond that range only the rebuilt rotation
  // can be.
  const float pitches[] = {-85, -45, -10, 0, 15, 60, 85};
  const float yaws[] = {-170, -90, 0, 30, 135, 180, 270};
  const float rolls[] = {-120, 0, 45, 179};
  for (float x : pitches)
    for (float y : yaws)
      for (float z : rolls) {
        SCOPED_TRACE(::testing::Message() << "Euler(" << x << ", " << y << ", " << z << ")");
        const Quaternion q = Quaternion::Euler(x, y, z);
        const Vector3 back = q.EulerAngles();
        EXPECT_TRUE(SameAngle(back.x, x));
        EXPECT_TRUE(SameAngle(back.y, y));
        EXPECT_TRUE(SameAngle(back.z, z));
        EXPECT_TRUE(SameRotation(Quaternion::Euler(back), q));
      }
}

TEST(QuaternionTest, EulerAnglesOutsideThePitchRangeOrAtGimbalLockRebuildTheRotation) {
  // A pitch of 120 is the same rotation as pitch 60 with yaw and roll both 180, so the input
  // angles need not come back. At pitch 90, yaw and roll turn about the same line: (90, 30, 20)
  // equals (90, 10, 0).
  const Vector3 cases[] = {{120, 0, 0}, {200, 30, 10}, {90, 30, 0}, {90, 30, 20}, {-90, 30, 20}};
  for (const Vector3& e : cases) {
    SCOPED_TRACE(::testing::Message() << "Euler" << e);
    const Quaternion q = Quaternion::Euler(e);
    const Vector3 back = q.EulerAngles();
    // In the 0 to 360 form, a pitch between -90 and 90 shows up as at most 90 or at least 270.
    EXPECT_TRUE(back.x <= 90.0f || back.x >= 270.0f) << back;
    EXPECT_TRUE(SameRotation(Quaternion::Euler(back), q));
  }
  // At gimbal lock the whole turn about the vertical goes to yaw.
  EXPECT_TRUE(Near(Quaternion::Euler(90, 30, 0).EulerAngles(), Vector3(90, 30, 0), 1e-3f));
}

TEST(QuaternionTest, LookRotationRecoversForwardAndUp) {
  struct Case {
    Vector3 forward, up;
  };
  // The inputs are deliberately neither unit length nor perpendicular, and the last forward is
  // almost parallel to up, where little of up remains to orient by.
  const Case cases[] = {
      {Vector3::Forward(), Vector3::Up()},   {Vector3::Right(), Vector3::Up()},
      {Vector3(1, 1, 1), Vector3::Up()},     {Vector3(-3, 0.5f, -2), Vector3(0.2f, 1, 0.1f)},
      {Vector3::Forward(), Vector3::Right()}, {Vector3(1, 2, 3), Vector3(0, 0, -1)},
      {Vector3(0, -1, 1e-3f), Vector3::Up()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "forward " << c.forward << " up " << c.up);
    const Quaternion q = Quaternion::LookRotation(c.forward, c.up);
    // The dot product of a quaternion with itself is its squared length.
    EXPECT_NEAR(std::sqrt(Quaternion::Dot(q, q)), 1.0f, 1e-5f);
    EXPECT_TRUE(Near(q * Vector3::Forward(), c.forward.Normalized(), 1e-5f));
    // Up can only be met as far as it is perpendicular to forward. For forward (1, 1, 1) and up
    // (0, 1, 0), the projection is (-1/3, 2/3, -1/3) before normalising.
    const Vector3 expectedUp = Vector3::ProjectOnPlane(c.up, c.forward).Normalized();
    EXPECT_TRUE(Near(q * Vector3::Up(), expectedUp, 1e-4f));
  }
}

TEST(QuaternionTest, LookRotationAgreesWithYawAndPitch) {
  // Roll is 0 in each case because a forward direction alone carries no roll, so it could not be
  // recovered.
  const Vector3 angles[] = {{0, 90, 0}, {30, 50, 0}, {-60, -120, 0}, {10, 180, 0}};
  for (const Vector3& e : angles) {
    const Quaternion q = Quaternion::Euler(e);
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(q * Vector3::Forward()), q)) << e;
  }
}

TEST(QuaternionTest, LookRotationHandlesDegenerateInput) {
  // A zero forward gives no direction to look in, and the result is the identity, component for
  // component.
  EXPECT_TRUE(ExactlyEqual(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity()));
  // Forward parallel to up, or no up at all: still looks along forward.
  const Vector3 forwards[] = {Vector3::Up(), Vector3::Down(), Vector3(0, 3, 0)};
  // Only forward is checked, since an up parallel to it leaves the roll undetermined. The (0, 3,
  // 0) entry shows that length does not matter.
  for (const Vector3& f : forwards) {
    const Quaternion q = Quaternion::LookRotation(f, Vector3::Up());
    EXPECT_TRUE(Near(q * Vector3::Forward(), f.Normalized(), 1e-5f)) << f;
  }
  // For straight down with the default up, the free roll is settled to match a plain pitch of 90
  // degrees.
  EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::Down()), Quaternion::Euler(90, 0, 0)));
  const Quaternion noUp = Quaternion::LookRotation(Vector3::Right(), Vector3::Zero());
  EXPECT_TRUE(Near(noUp * Vector3::Forward(), Vector3::Right(), 1e-5f));
}

TEST(QuaternionTest, FromToRotationTakesTheShortestTurn) {
  struct Case {
    Vector3 from, to;
  };
  // Opposite vectors can be joined by a half turn about any perpendicular axis, so the checks
  // below look at where the vector lands and how far it turned, not at the axis.
  const Case cases[] = {
      {Vector3::Forward(), Vector3::Right()},    {Vector3::Up(), Vector3(1, 1, 0)},
      {Vector3::Forward(), Vector3::Back()},     {Vector3(1, 2, 3), Vector3(-1, -2, -3)},
      {Vector3(2, 0, 0), Vector3(5, 0, 0)},      {Vector3(0.3f, -0.2f, 0.9f), Vector3(0.31f, -0.2f, 0.9f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " to " << c.to);
    const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
    // Both sides are normalised because a rotation keeps length: (2, 0, 0) cannot become (5, 0,
    // 0), only point the same way.
    EXPECT_TRUE(Near(q * c.from.Normalized(), c.to.Normalized(), 1e-5f));
    // Matching the angle between the vectors rules out an extra twist about the target direction,
    // which the landing check alone would miss.
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), q), Vector3::Angle(c.from, c.to), 1e-3f);
  }
  EXPECT_TRUE(ExactlyEqual(Quaternion::FromToRotation(Vector3::Zero(), Vector3::Up()),
                           Quaternion::Identity()));
}

TEST(QuaternionTest, InverseUndoesTheRotation) {
  const Quaternion q = Quaternion::Euler(25, -140, 70);
  const Vector3 v(1, -2, 3);
  // The brackets turn v by q first. Without them the two quaternions would be multiplied together
  // before touching the vector.
  EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * v), v, 1e-5f));
  EXPECT_TRUE(SameRotation(q * Quaternion::Inverse(q), Quaternion::Identity()));
}

TEST(QuaternionTest, SlerpHalfwayClampingAndShortestPath) {
  const Quaternion a = Quaternion::Identity();
  const Quaternion b = Quaternion::Euler(0, 90, 0);
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)));
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 2.0f), b));
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, -1.0f), a));
  // Without clamping, t scales the 90 degree turn itself: 2 gives 180 and -1 gives -90.
  EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, 2.0f), Quaternion::Euler(0, 180, 0)));
  EXPECT_TRUE(SameRotation(Quaternion::SlerpUnclamped(a, b, -1.0f), Quaternion::Euler(0, -90, 0)));
  // -b is the same rotation; the blend must not go the long way round.
  EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, Negated(b), 0.5f), Quaternion::Euler(0, 45, 0)));
}

TEST(QuaternionTest, SlerpTurnsAtConstantSpeed) {
  const Quaternion a = Quaternion::Euler(10, 20, 30);
  // 160 degrees is wide enough to expose uneven speed but under 180, so the direct arc is still
  // the shortest. At t = 0.25 a constant speed gives 40 degrees, where a normalised linear blend
  // would give about 34.5.
  const Quaternion b = a * Quaternion::AngleAxis(160, Vector3(1, 2, -1));
  for (float t : {0.1f, 0.25f, 0.7f, 0.9f})
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Slerp(a, b, t)), 160.0f * t, 1e-2f) << t;
}

TEST(QuaternionTest, LerpClampsTButLerpUnclampedExtrapolates) {
  const Quaternion a = Quaternion::Identity();
  // The small angle keeps the linear blend close to uniform, so extrapolation can be held to a
  // narrow tolerance: t = 2 yields about 19.9 degrees instead of 20.
  const Quaternion b = Quaternion::AngleAxis(10, Vector3::Up());
  EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 2.0f), b));
  EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, -1.0f), a));
  EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 0.5f), Quaternion::AngleAxis(5, Vector3::Up())));
  const Quaternion beyond = Quaternion::LerpUnclamped(a, b, 2.0f);
  float angle = 0.0f;
  Vector3 axis;
  beyond.ToAngleAxis(angle, axis);
  // Extrapolating components changes the length, so this confirms that the result is normalised
  // again.
  EXPECT_NEAR(std::sqrt(Quaternion::Dot(beyond, beyond)), 1.0f, 1e-5f);
  EXPECT_NEAR(angle, 20.0f, 0.5f);  // normalised linear extrapolation is only roughly uniform
  EXPECT_TRUE(Near(axis, Vector3::Up(), 1e-5f));
}

TEST(QuaternionTest, RotateTowardsStepsByTheLimitAndStopsExactlyOnTarget) {
  // Stored with w < 0, so finishing through a shortest-path blend would hand back -target.
  const Quaternion target = Negated(Quaternion::Euler(30, 120, -40));
  // This guards the setup: with a positive dot product the sign of the target would no longer be
  // put to the test.
  ASSERT_LT(Quaternion::Dot(Quaternion::Identity(), target), 0.0f);
  Quaternion q = Quaternion::Identity();
  const float total = Quaternion::Angle(q, target);
  // Rounding up counts the last, shorter step, so a total of 20 degrees would take 7, 7 and 6.
  const int expectedSteps = static_cast<int>(std::ceil(total / 7.0f));
  int steps = 0;
  // The loop needs ExactlyEqual because == would also accept -target. A turn is at most 180
  // degrees, or 26 steps, so the cap of 100 only ends a run that fails to arrive.
  while (!ExactlyEqual(q, target) && steps < 100) {
    const Quaternion next = Quaternion::RotateTowards(q, target, 7.0f);
    // The small slack covers rounding in the measured angle.
    ASSERT_LE(Quaternion::Angle(q, next), 7.0f + 1e-2f);
    q = next;
    ++steps;
  }
  EXPECT_EQ(steps, expectedSteps);
  // Already being on target must return it unchanged, including its sign.
  EXPECT_TRUE(ExactlyEqual(Quaternion::RotateTowards(target, target, 7.0f), target));
}

TEST(QuaternionTest, AngleIsTheShortestTurnAndKeepsSmallAngles) {
  struct Case {
    Quaternion a, b;
    float expected;
  };
  // 270 degrees one way is 90 the other. The 0.05 degree row needs care with precision: its
  // half-angle cosine is so near 1 that a float arccosine would give about 0.056, outside the
  // tolerance.
  const Case cases[] = {
      {Quaternion::Identity(), Quaternion::AngleAxis(90, Vector3::Up()), 90.0f},
      {Quaternion::Identity(), Quaternion::AngleAxis(-90, Vector3::Right()), 90.0f},
      {Quaternion::Identity(), Quaternion::AngleAxis(270, Vector3::Up()), 90.0f},
      {Quaternion::Identity(), Quaternion::AngleAxis(180, Vector3::Forward()), 180.0f},
      {Quaternion::Euler(5, 6, 7), Quaternion::Euler(5, 6, 7), 0.0f},
      {Quaternion::Identity(), Quaternion::AngleAxis(0.05f, Vector3::Up()), 0.05f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << " to " << c.b);
    EXPECT_NEAR(Quaternion::Angle(c.a, c.b), c.expected, 1e-3f);
  }
}

TEST(QuaternionTest, EqualityMeansSameRotation) {
  const Quaternion q = Quaternion::Euler(10, 20, 30);
  // Equality ignores the overall sign, while ExactlyEqual tells the two forms apart. A single
  // degree of yaw is already enough to make rotations unequal.
  EXPECT_EQ(q, Negated(q));
  EXPECT_FALSE(ExactlyEqual(q, Negated(q)));
  EXPECT_NE(q, Quaternion::Euler(10, 21, 30));
}

TEST(QuaternionTest, ToAngleAxisInvertsAngleAxis) {
  float angle = 0.0f;
  Vector3 axis;
  Quaternion::AngleAxis(70, Vector3(1, 2, 2)).ToAngleAxis(angle, axis);
  EXPECT_NEAR(angle, 70.0f, 1e-4f);
  // The axis (1, 2, 2) has length 3, so AngleAxis accepts it unnormalised and the unit axis comes
  // back.
  EXPECT_TRUE(Near(axis, Vector3(1, 2, 2) / 3.0f, 1e-5f));
  Quaternion::Identity().ToAngleAxis(angle, axis);
  // The identity turns about no particular axis, so only the angle is checked.
  EXPECT_EQ(angle, 0.0f);
}

}  // namespace
}  // namespace corvel
