/*
 * Maps normalised time to progress with one formula per curve. Evaluate settles both ends and NaN
 * first, so the formulas only see t strictly between 0 and 1. Many Out curves are the In curve
 * mirrored through u = 1 - t, and the InOut ones pass through 0.5 at the middle.
 */
#include "engine/math/Easing.h"

#include <cmath>

namespace corvel {
namespace {

// The usual overshoot of the back curves (about 10 % past the end).
constexpr float kBack = 1.70158f;
// Each half of InOutBack is scaled by 0.5, which would halve the overshoot to about 5 %; the
// larger factor brings it back to about 10 %.
constexpr float kBackInOut = kBack * 1.525f;
constexpr float kHalfPi = 1.57079632679f;

// Four parabolic arcs with the same curvature n. Each later branch shifts t to the centre of its
// arc and adds the height of its lowest point, so neighbouring arcs meet at 1: at t = 2 / d the
// second gives 0.25 + 0.75 and the third 0.0625 + 0.9375.
float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// Negative until t reaches kBack / (kBack + 1), about 0.63, which is the pull back before the
// start.
float InBack(float t) { return t * t * ((kBack + 1) * t - kBack); }

float Pow5(float t) { return t * t * t * t * t; }

}  // namespace

float Evaluate(Ease ease, float t) {
  if (!(t > 0)) return 0;  // also NaN
  if (t >= 1) return 1;
  const float u = 1 - t;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - u * u;
    // The factor makes the halves meet: at t = 0.5 both sides give 0.5. The 4 of the cubic and the
    // 16 of the quintic do the same for their powers.
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * u * u;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - u * u * u;
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - 4 * u * u * u;
    case Ease::InQuint: return Pow5(t);
    case Ease::OutQuint: return 1 - Pow5(u);
    case Ease::InOutQuint: return t < 0.5f ? 16 * Pow5(t) : 1 - 16 * Pow5(u);
    case Ease::InSine: return 1 - std::cos(t * kHalfPi);
    case Ease::OutSine: return std::sin(t * kHalfPi);
    case Ease::InOutSine: return 0.5f * (1 - std::cos(t * 2 * kHalfPi));
    case Ease::InBack: return InBack(t);
    case Ease::OutBack: return 1 - InBack(u);
    case Ease::InOutBack: {
      const float s = t * 2;
      if (s < 1) return 0.5f * s * s * ((kBackInOut + 1) * s - kBackInOut);
      // Runs from -1 to 0 over the second half, mirroring the first; at s = 1 both branches give
      // 0.5.
      const float r = s - 2;
      return 0.5f * (r * r * ((kBackInOut + 1) * r + kBackInOut) + 2);
    }
    case Ease::InBounce: return 1 - OutBounce(u);
    case Ease::OutBounce: return OutBounce(t);
    // Each half plays the bounce at double speed and half height: t = 0.25 gives 0.5 * (1 -
    // OutBounce(0.5)), about 0.117.
    case Ease::InOutBounce: return t < 0.5f ? 0.5f * (1 - OutBounce(1 - 2 * t)) : 0.5f * (1 + OutBounce(2 * t - 1));
  }
  // Reached only by a value outside the enumerators, which then eases linearly.
  return t;
}

std::string_view EaseName(Ease ease) {
  switch (ease) {
    case Ease::Linear: return "Linear";
    case Ease::InQuad: return "InQuad";
    case Ease::OutQuad: return "OutQuad";
    case Ease::InOutQuad: return "InOutQuad";
    case Ease::InCubic: return "InCubic";
    case Ease::OutCubic: return "OutCubic";
    case Ease::InOutCubic: return "InOutCubic";
    case Ease::InQuint: return "InQuint";
    case Ease::OutQuint: return "OutQuint";
    case Ease::InOutQuint: return "InOutQuint";
    case Ease::InSine: return "InSine";
    case Ease::OutSine: return "OutSine";
    case Ease::InOutSine: return "InOutSine";
    case Ease::InBack: return "InBack";
    case Ease::OutBack: return "OutBack";
    case Ease::InOutBack: return "InOutBack";
    case Ease::InBounce: return "InBounce";
    case Ease::OutBounce: return "OutBounce";
    case Ease::InOutBounce: return "InOutBounce";
  }
  // The views refer to string literals, so callers may keep them for the life of the program.
  return "?";
}

}  // namespace corvel
