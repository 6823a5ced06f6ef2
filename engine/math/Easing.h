#pragma once
// Easing curves for tweens: each maps the normalised time t in [0, 1] to the progress of the
// value, 0 at t = 0 and 1 at t = 1. Back curves overshoot (go below 0 or above 1 on the way);
// the others stay within [0, 1].

#include <string_view>

namespace corvel {

enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuint,
  OutQuint,
  InOutQuint,
  InSine,
  OutSine,
  InOutSine,
  InBack,
  OutBack,
  InOutBack,
  InBounce,
  OutBounce,
  InOutBounce,
};

// What a tween uses when it states no ease.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// The progress at normalised time t; t is clamped to [0, 1], so the ends are exact.
float Evaluate(Ease ease, float t);

std::string_view EaseName(Ease ease);

}  // namespace corvel
