// The easing curves: exact ends, known middles, the shape each promises (rising, overshooting or
// bouncing) and no jumps between the pieces of the piecewise ones.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/math/Easing.h"

namespace corvel {
namespace {

enum class Shape { Rising, Overshoots, Bounces };

struct Case {
  Ease ease;
  float quarter, half;
  Shape shape;
};

const Case kCases[] = {
    {Ease::Linear, 0.25f, 0.5f, Shape::Rising},
    {Ease::InQuad, 0.0625f, 0.25f, Shape::Rising},
    {Ease::OutQuad, 0.4375f, 0.75f, Shape::Rising},
    {Ease::InOutQuad, 0.125f, 0.5f, Shape::Rising},
    {Ease::InCubic, 0.015625f, 0.125f, Shape::Rising},
    {Ease::OutCubic, 0.578125f, 0.875f, Shape::Rising},
    {Ease::InOutCubic, 0.0625f, 0.5f, Shape::Rising},
    {Ease::InQuint, 0.0009765625f, 0.03125f, Shape::Rising},
    {Ease::OutQuint, 0.7626953f, 0.96875f, Shape::Rising},
    {Ease::InOutQuint, 0.015625f, 0.5f, Shape::Rising},
    {Ease::InSine, 0.0761205f, 0.2928932f, Shape::Rising},
    {Ease::OutSine, 0.3826834f, 0.7071068f, Shape::Rising},
    {Ease::InOutSine, 0.1464466f, 0.5f, Shape::Rising},
    {Ease::InBack, -0.0641366f, -0.0876975f, Shape::Overshoots},
    {Ease::OutBack, 0.8174097f, 1.0876975f, Shape::Overshoots},
    {Ease::InOutBack, -0.0996818f, 0.5f, Shape::Overshoots},
    {Ease::InBounce, 0.0273438f, 0.234375f, Shape::Bounces},
    {Ease::OutBounce, 0.4726563f, 0.765625f, Shape::Bounces},
    {Ease::InOutBounce, 0.1171875f, 0.5f, Shape::Bounces},
};

TEST(EasingTest, EndsAreExactAndMiddlesMatchTheCurves) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(EaseName(c.ease));
    EXPECT_EQ(Evaluate(c.ease, 0), 0);
    EXPECT_EQ(Evaluate(c.ease, 1), 1);
    EXPECT_EQ(Evaluate(c.ease, -0.5f), 0);
    EXPECT_EQ(Evaluate(c.ease, 1.5f), 1);
    EXPECT_NEAR(Evaluate(c.ease, 0.25f), c.quarter, 1e-5f);
    EXPECT_NEAR(Evaluate(c.ease, 0.5f), c.half, 1e-5f);
  }
}

TEST(EasingTest, EachCurveKeepsItsShapeWithoutJumps) {
  constexpr int kSteps = 2000;
  for (const Case& c : kCases) {
    SCOPED_TRACE(EaseName(c.ease));
    float previous = 0, lowest = 0, highest = 0, biggestStep = 0;
    bool falls = false;
    for (int i = 1; i <= kSteps; ++i) {
      const float v = Evaluate(c.ease, static_cast<float>(i) / kSteps);
      if (v < previous - 1e-6f) falls = true;
      biggestStep = std::max(biggestStep, std::fabs(v - previous));
      lowest = std::min(lowest, v);
      highest = std::max(highest, v);
      previous = v;
    }
    // The steepest slope of any curve is 11 (the in-out bounce): a bigger step is a seam
    // between pieces that do not meet.
    EXPECT_LT(biggestStep, 12.0f / kSteps);
    switch (c.shape) {
      case Shape::Rising:
        EXPECT_FALSE(falls);
        EXPECT_GE(lowest, 0);
        EXPECT_LE(highest, 1);
        break;
      case Shape::Overshoots:
        // About a tenth past the range, on the side(s) the curve starts or ends.
        EXPECT_NEAR(std::max(-lowest, highest - 1), 0.1f, 0.005f);
        break;
      case Shape::Bounces:
        EXPECT_TRUE(falls);
        EXPECT_GE(lowest, 0);
        EXPECT_LE(highest, 1 + 1e-6f);
        break;
    }
  }
  // The ease-out bounce settles on 1 from below, with its last bounce ending there.
  EXPECT_NEAR(Evaluate(Ease::OutBounce, 0.9999f), 1, 1e-3f);
  EXPECT_NEAR(Evaluate(Ease::OutBounce, 1 / 2.75f), 1, 1e-5f);
}

TEST(EasingTest, TheDefaultIsQuadraticEaseOut) { EXPECT_EQ(kDefaultEase, Ease::OutQuad); }

}  // namespace
}  // namespace corvel
