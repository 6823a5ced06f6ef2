/*
 * Checks how a keyframed curve is evaluated between, on and beyond its keys, and how its keys are
 * edited. Curves come from factories, from raw keyframes with hand-picked tangents, or from keys
 * added one at a time. Most go through one helper that compares sampled times with expected
 * values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/math/AnimationCurve.h"

namespace corvel {
namespace {

struct Sample {
  float t, expected;
};

void ExpectSamples(const AnimationCurve& curve, std::initializer_list<Sample> samples) {
  for (const Sample& s : samples) EXPECT_NEAR(curve.Evaluate(s.t), s.expected, 1e-5f) << "at " << s.t;
}

TEST(AnimationCurveTest, LinearKeysInterpolateBetweenAndClampOutside) {
  // Leaving out the second argument gives straight segments. At 22.5, a quarter of the way from 1
  // to 0, the value is 0.75.
  const AnimationCurve curve = AnimationCurve::FromKeys({{-90, 1}, {0, 1}, {90, 0}});
  ExpectSamples(curve, {{-180, 1}, {-90, 1}, {-45, 1}, {0, 1}, {22.5f, 0.75f}, {45, 0.5f},
                        {90, 0}, {200, 0}});
  // Keys may be given in any order.
  const AnimationCurve shuffled = AnimationCurve::FromKeys({{90, 0}, {-90, 1}, {0, 1}});
  ExpectSamples(shuffled, {{-45, 1}, {45, 0.5f}});

  ExpectSamples(AnimationCurve::Linear(0, 0, 2, 10), {{-1, 0}, {0.5f, 2.5f}, {1.5f, 7.5f}, {3, 10}});
}

TEST(AnimationCurveTest, SegmentUsesLeftOutTangentAndRightInTangent) {
  // The unused tangents are wild, so picking the wrong side shows up.
  const AnimationCurve curve({Keyframe{0, 0, 50, 1}, Keyframe{1, 0, -1, -50}});
  // Hermite with m0 = 1, m1 = -1 over unit length: h10(0.5) - h11(0.5) = 0.125 + 0.125.
  EXPECT_NEAR(curve.Evaluate(0.5f), 0.25f, 1e-6f);
  EXPECT_NEAR(curve.Evaluate(1e-3f) / 1e-3f, 1.0f, 1e-2f);  // leaves with slope 1
}

TEST(AnimationCurveTest, FlatTangentsEaseAndInfiniteTangentsStep) {
  // With both tangents 0 the segment reduces to 3t^2 - 2t^3, so t = 0.25 gives 0.1875 - 0.03125 =
  // 0.15625.
  ExpectSamples(AnimationCurve::EaseInOut(0, 0, 1, 1), {{0.25f, 0.15625f}, {0.5f, 0.5f}, {0.75f, 0.84375f}});
  const float inf = std::numeric_limits<float>::infinity();
  // An infinite tangent on one side is enough to hold the left value until the next key's exact
  // time.
  const AnimationCurve stepped({Keyframe{0, 2, 0, inf}, Keyframe{1, 5, 0, 0}});
  ExpectSamples(stepped, {{0.5f, 2}, {0.999f, 2}, {1, 5}});
  ExpectSamples(AnimationCurve::Constant(0, 1, 3), {{-1, 3}, {0.5f, 3}, {2, 3}});
}

TEST(AnimationCurveTest, SmoothTangentsUseTheNeighboursSlope) {
  // Points on one line stay on it, including the uneven spacing.
  const AnimationCurve line = AnimationCurve::FromKeys({{0, 0}, {1, 1}, {3, 3}}, false);
  ExpectSamples(line, {{0.5f, 0.5f}, {2, 2}, {2.5f, 2.5f}});
  // The middle key's neighbours are equally high, so the slope across it is (0 - 0) / 2 = 0.
  const AnimationCurve peak = AnimationCurve::FromKeys({{0, 0}, {1, 1}, {2, 0}}, false);
  EXPECT_EQ(peak.keys[1].inTangent, 0.0f);
  EXPECT_EQ(peak.keys[1].outTangent, 0.0f);
  EXPECT_NEAR(peak.Evaluate(0.5f), peak.Evaluate(1.5f), 1e-6f);
}

TEST(AnimationCurveTest, AddKeyKeepsOrderAndRejectsDuplicateTimes) {
  AnimationCurve curve;
  EXPECT_EQ(curve.Evaluate(3), 0.0f);
  // AddKey returns the index where the key landed, so adding time 0 after time 2 also gives 0.
  EXPECT_EQ(curve.AddKey(2, 20), 0);
  EXPECT_EQ(curve.Evaluate(-5), 20.0f);
  EXPECT_EQ(curve.AddKey(0, 0), 0);
  EXPECT_EQ(curve.AddKey(1, 10), 1);
  // A taken time returns -1 and leaves the stored value at 10.
  EXPECT_EQ(curve.AddKey(1, 99), -1);
  ASSERT_EQ(curve.Length(), 3);
  EXPECT_EQ(curve.keys[1].value, 10.0f);
  curve.LinearTangents();
  ExpectSamples(curve, {{0.5f, 5}, {1.5f, 15}});
  curve.RemoveKey(1);
  // Tangents are set again after the removal, since the outer keys now share one segment: (0, 0)
  // to (2, 20) passes 10 at time 1.
  curve.LinearTangents();
  ExpectSamples(curve, {{1, 10}});
}

}  // namespace
}  // namespace corvel
