#pragma once
// Colour over normalised time [0, 1]: colour keys give rgb, alpha keys give a, each blended
// linearly between neighbouring keys and held beyond the first and last key.

#include <vector>

#include "engine/math/Color.h"

namespace corvel {

struct GradientColorKey {
  Color color;  // its alpha is ignored; alpha comes from the alpha keys
  float time = 0.0f;
};

struct GradientAlphaKey {
  float alpha = 1.0f;
  float time = 0.0f;
};

class Gradient {
public:
  // Need not be sorted. Without colour keys the colour is white; without alpha keys alpha is 1.
  std::vector<GradientColorKey> colorKeys;
  std::vector<GradientAlphaKey> alphaKeys;

  Gradient() = default;
  Gradient(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas);

  // Two-key gradient from a to b, alpha included.
  static Gradient Between(const Color& a, const Color& b);

  void SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas);
  // t is clamped to [0, 1].
  Color Evaluate(float t) const;
};

}  // namespace corvel
