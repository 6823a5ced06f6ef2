#pragma once
// Assertions for the math tests that print both values on failure.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Math.h"

namespace corvel::testing {

// Per-component tolerance, through the type's own ApproxEqual.
template <typename T>
::testing::AssertionResult Near(const T& actual, const T& expected, float eps = 1e-4f) {
  if (ApproxEqual(actual, expected, eps)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is not within " << eps << " of " << expected;
}

// Same rotation (q and -q alike), within maxDegrees.
inline ::testing::AssertionResult SameRotation(const Quaternion& actual, const Quaternion& expected,
                                               float maxDegrees = 0.01f) {
  const float angle = Quaternion::Angle(actual, expected);
  if (angle <= maxDegrees) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is " << angle << " degrees from " << expected;
}

// Equal as angles, i.e. modulo 360.
inline ::testing::AssertionResult SameAngle(float actual, float expected, float eps = 1e-3f) {
  if (std::fabs(Mathf::DeltaAngle(actual, expected)) <= eps) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is not the angle " << expected;
}

}  // namespace corvel::testing
