/*
 * Checks that a gradient blends its colour keys and its alpha keys as two separate tracks, holding
 * the end keys outside their times.
 */
#include <gtest/gtest.h>

#include "engine/math/Gradient.h"
#include "tests/engine/math/MathAssertions.h"

namespace corvel {
namespace {

using testing::Near;

TEST(GradientTest, BlendsColourLinearlyAndClampsTime) {
  const Gradient g({{Color::Red(), 0.0f}, {Color::Blue(), 1.0f}}, {});
  EXPECT_TRUE(Near(g.Evaluate(0.25f), Color(0.75f, 0, 0.25f, 1)));
  EXPECT_TRUE(Near(g.Evaluate(-1.0f), Color::Red()));
  EXPECT_TRUE(Near(g.Evaluate(2.0f), Color::Blue()));
}

TEST(GradientTest, AlphaComesOnlyFromAlphaKeys) {
  // Alpha keys are alpha first, then time: 1 at time 0 falling to 0 at time 0.5. The colour key's
  // own alpha of 0 is ignored.
  const Gradient g({{Color(1, 1, 1, 0), 0.0f}}, {{1.0f, 0.0f}, {0.0f, 0.5f}});
  EXPECT_NEAR(g.Evaluate(0.25f).a, 0.5f, 1e-6f);
  EXPECT_NEAR(g.Evaluate(0.75f).a, 0.0f, 1e-6f);
  EXPECT_TRUE(Near(Gradient().Evaluate(0.3f), Color::White()));
}

TEST(GradientTest, HoldsEndKeysAndAcceptsUnsortedKeys) {
  Gradient g;
  // The keys are assigned out of order, and time 0.5 lies midway between 0.2 and 0.8, giving half
  // green.
  g.colorKeys = {{Color::Green(), 0.8f}, {Color::Black(), 0.2f}};
  EXPECT_TRUE(Near(g.Evaluate(0.0f), Color::Black()));
  EXPECT_TRUE(Near(g.Evaluate(0.5f), Color(0, 0.5f, 0, 1)));
  EXPECT_TRUE(Near(g.Evaluate(1.0f), Color::Green()));
  EXPECT_TRUE(Near(Gradient::Between(Color::Clear(), Color::White()).Evaluate(0.5f), Color(0.5f, 0.5f, 0.5f, 0.5f)));
}

}  // namespace
}  // namespace corvel
